// The calibration-table dialog (183), reached from the sensor dialog's hidden button 1007.
#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "platform/ui/dialogtemplate.h"
#include "scripted.h"
#include "setup/sensorset.h"
#include "setup/sensorsetdlg.h"

#include <QCoreApplication>
#include <QFile>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class CalibrationDlgTest : public testing::Test {
protected:
    void SetUp() override { QFile::remove(QString::fromStdString(CQEL_VZIVDoc::SettingsPath())); }
    void TearDown() override { QFile::remove(QString::fromStdString(CQEL_VZIVDoc::SettingsPath())); }
    // Does nothing unless QEL_GRAB_DIR names a folder and the dialog has its window. The result of
    // the save is ignored, so a picture that can't be written fails no test.
    static void Grab(CDialog& dlg, const char* name) {
        const QString dir = qEnvironmentVariable("QEL_GRAB_DIR");
        if (!dir.isEmpty() && dlg.GetSafeHwnd())
            dlg.GetSafeHwnd()->grab().save(dir + "/" + name);
    }
    // Gives null for a dialog of another type. A resize replaces the grid, so ask again after one
    // instead of keeping the earlier pointer.
    static CGridCtrl* Grid(CDialog& dlg) {
        auto* set = dynamic_cast<CSensorSet*>(&dlg);
        return set ? set->m_pGrid.data() : nullptr;
    }
    // Shows the sensor dialog of `doc` and, from its button 1007, the calibration table, which
    // `table` drives; the sensor dialog then closes with `sensorButton`.
    static void ShowTable(CQEL_VZIVDoc& doc, ScriptedUi& ui, std::function<void(CDialog&)> table,
                          int sensorButton = IDCANCEL) {
        // Answers are used in the order they are queued: the sensor dialog opens first, so its
        // action goes in before the table's.
        ui.Dialog([sensorButton](CDialog& dlg) {
            EXPECT_FALSE(dlg.GetDlgItem(1007)->IsWindowVisible()); // hidden in both forms
            // The table runs modally inside this call and takes the second answer; the sensor
            // dialog's own button is pressed only after the table has closed.
            dlg.SendNotify(1007, BN_CLICKED);
            dlg.GetDlgItem(sensorButton)->Click();
        });
        ui.Dialog(std::move(table));
        doc.m_SensorSetDlg.DoModal();
    }
};

} // namespace

TEST_F(CalibrationDlgTest, TemplateHoldsTheParameterStripAndButtons) {
    const platform::DialogTemplate* t = platform::DialogTemplates::Find(CSensorSet::IDD);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->caption, "传感器参数设置");
    EXPECT_EQ(t->cx, 388);
    EXPECT_EQ(t->cy, 345);
    struct Item {
        int id;
        const char* text;
        bool hidden;
    };
    for (const Item& i :
         {Item{1531, "线性方程参数1:", false}, Item{1224, "", false}, Item{1532, "线性方程参数2:", true},
          Item{1225, "", true}, Item{1220, "频率位移对照表", true}, Item{IDOK, "确定", false},
          Item{IDCANCEL, "取消", false}}) {
        const platform::DlgItemTemplate* item = t->Item(i.id);
        ASSERT_NE(item, nullptr) << i.id;
        EXPECT_EQ(item->text, i.text) << i.id;
        EXPECT_EQ((item->style & platform::ctl::Hidden) != 0, i.hidden) << i.id;
    }
}

TEST_F(CalibrationDlgTest, GridShowsEveryPointAndOkReadsEditsBack) {
    CQEL_VZIVDoc doc;
    ScriptedUi ui;
    ShowTable(doc, ui, [](CDialog& dlg) {
        dlg.ShowWindow(true);
        QCoreApplication::sendPostedEvents(); // the scroll bars are laid out
        Grab(dlg, "dialog183.png");
        EXPECT_EQ(dlg.GetWindowText(), "传感器参数设置");
        CGridCtrl* grid = Grid(dlg);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetDlgCtrlID(), 100);
        // The sixteen gauges are wider than the dialog: the grid scrolls to the last one.
        EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0);
        EXPECT_TRUE(grid->horizontalScrollBar()->isVisible());
        // Two heading rows and 21 points (0 to 20), so point p is in row p + 2. The columns are
        // the point numbers and a pair for each of 16 gauges: gauge index g has S in column 1 + 2g
        // and F in 2 + 2g, which puts #16 (g = 15) in columns 31 and 32.
        EXPECT_EQ(grid->GetRowCount(), 23);
        EXPECT_EQ(grid->GetColumnCount(), 33);
        // The grid ends 100 pixels above the bottom of the client area, the strip below it.
        EXPECT_EQ(grid->geometry().top(), 4);
        // QRect::bottom() is top + height - 1, hence the added 1.
        EXPECT_EQ(grid->geometry().bottom() + 1, dlg.GetClientRect().height() - 100);
        EXPECT_GT(dlg.GetDlgItem(1224)->GetClientRectInDialog().top(), grid->geometry().bottom());
        struct Cell {
            int row, col;
            const char* text;
        };
        for (const Cell& c :
             {Cell{0, 0, ""}, Cell{0, 1, "#1"}, Cell{0, 31, "#16"}, Cell{1, 0, "编号"}, Cell{1, 1, "S"},
              Cell{1, 2, "F"}, Cell{2, 0, "0"}, Cell{22, 0, "20"}, Cell{2, 1, "50.0"}, Cell{2, 2, "11868"},
              Cell{12, 3, "25.0"}, Cell{12, 4, "15498"}, Cell{22, 31, "0.0"}, Cell{22, 32, "19935"}})
            EXPECT_EQ(grid->GetItemText(c.row, c.col), QString::fromUtf8(c.text)) << c.row << "," << c.col;
        // Gauge headings span their S and F columns and are locked, as is the point column.
        EXPECT_FALSE(grid->IsCellEditable(0, 1));
        EXPECT_FALSE(grid->IsCellEditable(0, 2));
        EXPECT_FALSE(grid->IsCellEditable(5, 0));
        EXPECT_TRUE(grid->IsCellEditable(5, 1));
        EXPECT_EQ(dlg.GetDlgItemText(1224), "162.17");
        EXPECT_FALSE(dlg.GetDlgItem(1225)->IsWindowVisible());

        grid->SetItemText(12, 3, "7.5");    // gauge 2#, point 10, displacement
        grid->SetItemText(22, 32, "20100"); // gauge 16#, point 20, frequency
        dlg.SetDlgItemText(1224, "150.5");
        dlg.GetDlgItem(IDOK)->Click();
    });
    const CSensorSet& t = doc.m_SensorSetDlg.m_SensorSet;
    // Row 12, column 3 is index [1][10] by the layout above. The values compared here have exact
    // binary forms, so plain equality holds.
    EXPECT_EQ(t.m_fDisplacement[1][10], 7.5f);
    EXPECT_EQ(t.m_fFrequency[15][20], 20100.0f);
    // The neighbouring point keeps its starting value: 50 - 9 * 2.5 = 27.5.
    EXPECT_EQ(t.m_fDisplacement[1][9], 27.5f);
    EXPECT_EQ(t.m_paraData1, 150.5f);

    // Cancel reads nothing back.
    ShowTable(doc, ui, [](CDialog& dlg) {
        // The sensor dialog was closed with Cancel the first time, yet the edit is still here: OK
        // in the table takes effect on its own.
        EXPECT_EQ(Grid(dlg)->GetItemText(12, 3), "7.5");
        Grid(dlg)->SetItemText(12, 3, "1");
        dlg.SetDlgItemText(1224, "1");
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    EXPECT_EQ(t.m_fDisplacement[1][10], 7.5f);
    EXPECT_EQ(t.m_paraData1, 150.5f);
}

TEST_F(CalibrationDlgTest, ResizeRebuildsTheGridFromTheTable) {
    CQEL_VZIVDoc doc;
    ScriptedUi ui;
    ShowTable(doc, ui, [](CDialog& dlg) {
        Grid(dlg)->SetItemText(2, 1, "9.9"); // not yet confirmed
        dlg.ShowWindow(true);                // shown windows get their size changes at once
        EXPECT_EQ(Grid(dlg)->GetItemText(2, 1), "9.9");
        const QRect before = dlg.GetSafeHwnd()->geometry();
        // 80 pixels wider and 60 taller; the new height moves the grid's bottom edge, which is
        // checked below.
        dlg.MoveWindow(before.adjusted(0, 0, 80, 60));
        ASSERT_EQ(dlg.GetClientRect().height(), before.height() + 60);
        CGridCtrl* grid = Grid(dlg);
        ASSERT_NE(grid, nullptr);
        // The rebuild fills the cells from the stored table, so the unconfirmed 9.9 is dropped.
        EXPECT_EQ(grid->GetItemText(2, 1), "50.0");
        EXPECT_EQ(grid->geometry().bottom() + 1, dlg.GetClientRect().height() - 100);
        // The old grid must be gone from the window by now, not merely hidden behind the new one.
        EXPECT_EQ(dlg.GetSafeHwnd()->findChildren<CGridCtrl*>().size(), 1);
        dlg.GetDlgItem(IDOK)->Click();
    });
    // OK reads the rebuilt grid, so the stored value is still the starting one.
    EXPECT_EQ(doc.m_SensorSetDlg.m_SensorSet.m_fDisplacement[0][0], 50.0f);
}
