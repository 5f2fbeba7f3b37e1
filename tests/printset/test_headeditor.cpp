// The table-head editor and its key picker, name dialog and duplicate notice.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "print/dlgseldefname.h"
#include "print/dlgselecthead.h"
#include "print/dlgtableheadcustom.h"
#include "scripted.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test its own empty home folder through the environment variable, so head files saved
// by one test are not found by the next. The folder is removed with the fixture.
class HeadEditorTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        qputenv("QEL_VZIV_HOME", m_home.path().toUtf8());
    }
    void TearDown() override { qunsetenv("QEL_VZIV_HOME"); }
    // Reads the text shown in cell k, counted row by row with three cells to a row. The cast holds
    // only for the head editor, so no other dialog may be passed.
    static QString Label(CDialog& d, int k) {
        auto& e = static_cast<CDLGTableHeadCustom&>(d);
        return d.GetDlgItemText(e.m_nLabelIds[k]);
    }
    QTemporaryDir m_home;
};

// A mode with one item in one cell: the first entry of row 0 marks the cell as used and the fourth
// is the row's count. The number of keys has to match the used cells.
Data_SelDef_Head Mode(const std::string& name) {
    Data_SelDef_Head m;
    m.m_strName = name;
    m.m_Keys = {"工程名称"};
    m.m_Values = {name};
    m.m_Layout[0][0] = 1;
    m.m_Layout[0][3] = 1;
    return m;
}

} // namespace

TEST_F(HeadEditorTest, FirstOpeningOffersNineTickedCellsAndOkHandsThemBack) {
    ScriptedUi ui;
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.m_strProjectName = "大桥";
    CDLGTableHeadCustom editor(&doc, 0);
    QStringList labels;
    // The script is queued first and runs while DoModal has the dialog open. The labels have to be
    // collected inside it, and it must close the dialog itself.
    ui.Dialog([&](CDialog& d) {
        for (int k = 0; k < 9; ++k)
            labels << Label(d, k);
        EXPECT_EQ(d.GetWindowText(), QStringLiteral("总表表头自定义"));
        d.GetDlgItem(IDOK)->Click();
    });
    ASSERT_EQ(editor.DoModal(), IDOK);
    EXPECT_EQ(labels, (QStringList{"工程名称", "检测单位", "试桩编号", "试点编号", "桩径", "承载力特征值",
                                   "检测日期", "检测标准", "桩长"}));
    ASSERT_EQ(editor.m_SelKeys.size(), 9u);
    EXPECT_EQ(editor.m_SelKeys[5], "承载力特征值");
    EXPECT_EQ(editor.m_SelValues[0], "大桥");
    // The fourth entry of a layout row counts its ticked cells: three in each of the first three
    // rows, 3 x 3 = 9 in all, and none below.
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(editor.m_Layout[r][3], r < 3 ? 3 : 0) << r;
    EXPECT_EQ(doc.m_HeadZB.m_CellKeys.size(), 9u);
}

TEST_F(HeadEditorTest, RowsAddedUpToTenWrapTheKeyList) {
    ScriptedUi ui;
    CQEL_VZIVDoc doc;
    CDLGTableHeadCustom editor(&doc, 1);
    ui.Dialog([&](CDialog& d) {
        auto& e = static_cast<CDLGTableHeadCustom&>(d);
        // The editor opens with three rows, so seven clicks reach ten and the eighth must change
        // nothing.
        for (int i = 0; i < 8; ++i)
            d.GetDlgItem(1355)->Click();
        EXPECT_EQ(e.m_nRows, 10);
        // Ten rows have 30 cells but there are 23 keys. Cells 9 to 22 show the key of their own
        // index, and cells 23 to 29 start over with keys 0 to 6.
        for (int k = 9; k < 23; ++k)
            EXPECT_EQ(Label(d, k).toStdString(), e.m_Keys[k]) << k;
        for (int k = 23; k < 30; ++k)
            EXPECT_EQ(Label(d, k).toStdString(), e.m_Keys[k - 23]) << k;
        // Twelve removals from ten rows would go below zero; the last row cannot be removed.
        for (int i = 0; i < 12; ++i)
            d.GetDlgItem(1005)->Click();
        EXPECT_EQ(e.m_nRows, 1);
        d.GetDlgItem(IDCANCEL)->Click();
    });
    EXPECT_EQ(editor.DoModal(), IDCANCEL);
}

TEST_F(HeadEditorTest, NoTickedShownCellKeepsTheEditorOpen) {
    ScriptedUi ui;
    CQEL_VZIVDoc doc;
    CDLGTableHeadCustom editor(&doc, 0);
    ui.Dialog([&](CDialog& d) {
        d.GetDlgItem(1355)->Click(); // a fourth row, ticked, then hidden again
        d.GetDlgItem(1005)->Click();
        auto& e = static_cast<CDLGTableHeadCustom&>(d);
        // Unticks the nine cells still shown. The ticks of the hidden fourth row must not count,
        // so OK finds nothing selected.
        for (int k = 0; k < 9; ++k)
            d.GetDlgItem(e.m_nCheckIds[k])->Click();
        d.GetDlgItem(IDOK)->Click();
        d.GetDlgItem(IDCANCEL)->Click();
    });
    ui.Box(IDOK);
    // The refused OK shows the message and leaves the editor open, so it is the Cancel after it
    // that ends the dialog. Nothing has reached the document by then.
    EXPECT_EQ(editor.DoModal(), IDCANCEL);
    EXPECT_EQ(ui.Texts(), QStringList{"您表头包含的选项少于1，请重新勾选！"});
    EXPECT_TRUE(doc.m_HeadZB.m_CellKeys.empty());
}

TEST_F(HeadEditorTest, SavingUnderAnExistingNameMovesTheModeToTheEnd) {
    ScriptedUi ui;
    CQEL_VZIVDoc doc;
    doc.m_HeadXB.m_Modes = {Mode("A"), Mode("B")};
    doc.SaveHeadModesXB();
    // Cleared after saving, so the two modes the editor lists must come from the file.
    doc.m_HeadXB.m_Modes.clear();
    CDLGTableHeadCustom editor(&doc, 1);
    ui.Dialog([&](CDialog& d) {
        EXPECT_EQ(d.GetDlgItem(1162)->GetCount(), 2);
        d.GetDlgItem(100)->Click();
        d.GetDlgItem(IDCANCEL)->Click();
    });
    // Answers the name dialog that the click on button 100 opens inside the first script. Dialog
    // scripts are used up in the order they were queued.
    ui.Dialog([](CDialog& d) {
        d.SetDlgItemText(2044, "A");
        d.GetDlgItem(IDOK)->Click();
    });
    editor.DoModal();
    ASSERT_EQ(doc.m_HeadXB.m_Modes.size(), 2u);
    EXPECT_EQ(doc.m_HeadXB.m_Modes[0].m_strName, "B");
    EXPECT_EQ(doc.m_HeadXB.m_Modes[1].m_strName, "A");
    // The new A holds the nine ticked cells of the editor and not the single key of the old one:
    // it was replaced, not just moved.
    EXPECT_EQ(doc.m_HeadXB.m_Modes[1].m_Keys.size(), 9u);
    // Loading into an emptied list shows that the mode was saved to the file although the editor
    // was cancelled.
    doc.m_HeadXB.m_Modes.clear();
    doc.LoadHeadModesXB();
    EXPECT_EQ(doc.m_HeadXB.m_Modes.size(), 2u);
}

// A picture of the editor after two rows were added (QEL_GRAB_DIR names the folder).
TEST_F(HeadEditorTest, PictureOfTheEditorWithFiveRows) {
    if (!qEnvironmentVariableIsSet("QEL_GRAB_DIR"))
        GTEST_SKIP() << "QEL_GRAB_DIR not set";
    ScriptedUi ui;
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.m_strProjectName = "跨江大桥试桩工程";
    doc.m_HeadZB.m_Modes = {Mode("桩基模式")};
    doc.SaveHeadModesZB();
    CDLGTableHeadCustom editor(&doc, 0);
    ui.Dialog([&](CDialog& d) {
        d.GetDlgItem(1355)->Click();
        d.GetDlgItem(1355)->Click();
        d.GetSafeHwnd()->show();
        d.GetSafeHwnd()->grab().save(qEnvironmentVariable("QEL_GRAB_DIR") + "/editor.png");
        d.GetDlgItem(IDCANCEL)->Click();
    });
    editor.DoModal();
    std::vector<std::string> keys, values;
    doc.BuildHeadCatalogue(keys, values, true);
    CDlgSelectHead picker(keys);
    ui.Dialog([&](CDialog& d) {
        auto& p = static_cast<CDlgSelectHead&>(d);
        // The point lies in the second column, (200 - 10) / 180 = 1, and the second row, (60 - 10)
        // / 40 = 1.
        p.OnMouseMove(QPoint(200, 60));
        d.GetSafeHwnd()->show();
        d.GetSafeHwnd()->grab().save(qEnvironmentVariable("QEL_GRAB_DIR") + "/picker.png");
        MSG msg{WM_KEYDOWN, VK_ESCAPE};
        d.RouteKey(msg);
    });
    picker.DoModal();
}

TEST_F(HeadEditorTest, PickerAnswersByCell) {
    CQEL_VZIVDoc doc;
    std::vector<std::string> keys, values;
    doc.BuildHeadCatalogue(keys, values, true);
    ASSERT_EQ(keys.size(), 23u);
    struct Case {
        QPoint point;
        int expected;
    };
    // Cells are 180 x 40 from (10, 10); the ninth row holds "自定义" and two empty cells.
    const Case cases[] = {
        {{15, 15}, 0}, {{190, 15}, 1}, {{370, 335}, -2}, {{15, 335}, -1}, {{370, 295}, -2}, {{550, 15}, -3},
    };
    // The cell follows from the point: (190, 15) lies exactly on the left edge of column 1 and
    // answers 1. (15, 335) is row 325 / 40 = 8, the custom entry, and answers -1. (370, 295) is
    // row 7, column 2, so index 23, one past the last key, and answers -2. (550, 15) gives column
    // 3, which does not exist.
    for (const Case& c : cases) {
        ScriptedUi ui;
        CDlgSelectHead picker(keys);
        // The 23 keys and two further entries make 25, which take nine rows of three.
        EXPECT_EQ(picker.m_nCount, 25);
        EXPECT_EQ(picker.m_nRows, 9);
        ui.Dialog([&](CDialog& d) {
            auto& p = static_cast<CDlgSelectHead&>(d);
            p.OnLButtonDown(c.point);
            if (c.expected == -3) { // outside the grid: nothing, then Escape
                MSG msg{WM_KEYDOWN, VK_ESCAPE};
                d.RouteKey(msg);
            }
        });
        EXPECT_EQ(picker.DoModal(), c.expected) << c.point.x() << "," << c.point.y();
    }
}

TEST_F(HeadEditorTest, NameDialogRefusesAnEmptyName) {
    ScriptedUi ui;
    CDlgSelDefName dlg(QStringLiteral("自定义模式名称"), QStringLiteral("模式名称:"));
    ui.Dialog([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(2044), QString());
        // The empty name brings up the message and leaves the dialog open. Two spaces are then
        // accepted and kept untrimmed, so one scripted box is enough.
        d.GetDlgItem(IDOK)->Click();
        d.SetDlgItemText(2044, "  ");
        d.GetDlgItem(IDOK)->Click();
    });
    ui.Box(IDOK);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strName, QStringLiteral("  "));
    EXPECT_EQ(ui.Texts(), QStringList{"您的输入为空！"});
}
