// Editing a test as a user does: a reading typed into the detail table, taken back with Undo,
// typed again and saved with Ctrl+S (pressed in the cell's editor) over the file, and the file
// opened again.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "grid/gridctrl.h"
#include "view/qel_vzivview.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTabBar>
#include <QFile>
#include <QTest>
#include <QFileInfo>
#include <cstring>

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class EditJourney : public Journey {
protected:
    // The two-group cyclic horizontal test opened by File > Open with its minute-0 readings hidden.
    void OpenCyclicWithMinuteZeroHidden() {
        ASSERT_TRUE(Start());
        ui.Path(Copy("vz6/vz6_501_cyclic_two_groups.qel"));
        ui.Box(IDNO); // 是否显示加/卸载第0分钟读数?
        ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    }
};

} // namespace

// A compression test whose gauges 5-6 measure uplift and whose channels 15-16 are in no group.
// After the edit, Undo, the edit again and Ctrl+S, the file differs from the one opened only in
// the four bytes of that reading: channel directions, codes and everything else as they were.
TEST_F(EditJourney, EditUndoEditAgainSaveAndReopen) {
    const QString path = Copy("vz5a/save_429_channel_groups.qel", "groups.QEL");
    const QByteArray original = ReadAll(path);
    ASSERT_FALSE(original.isEmpty());
    ASSERT_TRUE(Start({path}));
    CGridCtrl* grid = DetailGrid();
    ASSERT_TRUE(grid);
    const int col = ColumnOf(grid, QStringLiteral("表1"), 1);
    ASSERT_GE(col, 0);
    EXPECT_EQ(ColumnOf(grid, QStringLiteral("上拔(mm)")), col - 2) << "gauges 5-6 head their group";
    const int row = 2 + 1; // the second reading
    const QString before = Text(grid, row, col);
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO)) << "nothing to take back yet";

    TypeIntoCell(grid, row, col, QStringLiteral("7.25"));
    EXPECT_EQ(Text(DetailGrid(), row, col), QStringLiteral("7.25"));
    EXPECT_TRUE(IsEnabled(cmd::ID_EDIT_UNDO)) << "the edit can be taken back";

    ASSERT_TRUE(Command(cmd::ID_EDIT_UNDO));
    EXPECT_EQ(Text(DetailGrid(), row, col), before) << "Undo puts the reading back";
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO));
    // The program keeps no redo history (its redo command is always greyed): the user makes the
    // edit again.
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_REDO));
    {
        // The user first clicks the reading below, then comes back to the cell.
        QRect other;
        ASSERT_TRUE(DetailGrid()->GetCellRect(row + 1, col, &other));
        QTest::mouseClick(DetailGrid()->viewport(), Qt::LeftButton, Qt::NoModifier, other.center());
        Pump(QApplication::doubleClickInterval() + 50);
    }
    EXPECT_TRUE(IsEnabled(cmd::ID_FILE_SAVE));
    EXPECT_TRUE(IsEnabled(cmd::ID_FILE_SAVE_AS));
    // Typed again, and Ctrl+S pressed while the cell's editor is still open: the reading typed is
    // what is saved.
    TypeIntoCell(DetailGrid(), row, col, QStringLiteral("7.25"), false);
    ASSERT_NE(Focused(), DetailGrid()) << "the cell's editor is open";
    ui.Box(IDYES); // "是否要覆盖文件: ... ?"
    Keys(QKeySequence(QStringLiteral("Ctrl+S")));
    Pump();
    EXPECT_EQ(Text(DetailGrid(), row, col), QStringLiteral("7.25"));
    ASSERT_EQ(ui.Texts().size(), 1);
    EXPECT_TRUE(ui.Texts()[0].startsWith(QStringLiteral("是否要覆盖文件"))) << ui.Texts()[0].toStdString();

    const QByteArray saved = ReadAll(path);
    ASSERT_EQ(saved.size(), original.size());
    std::vector<int> differ;
    for (int i = 0; i < saved.size(); ++i)
        if (saved[i] != original[i])
            differ.push_back(i);
    ASSERT_FALSE(differ.empty()) << "the edit was saved";
    EXPECT_LE(differ.back() - differ.front(), 3) << "only one value differs (bytes " << differ.front() << " to "
                                                  << differ.back() << ")";
    bool found = false;
    for (int at = std::max(0, differ.back() - 3); at <= differ.front() && !found; ++at) {
        float now = 0;
        std::memcpy(&now, saved.constData() + at, 4);
        found = now == 7.25f;
    }
    EXPECT_TRUE(found) << "the differing bytes hold the reading typed";

    // Closed and opened again: the edit is there, the groups as they were.
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    Pump();
    EXPECT_FALSE(ActiveDoc());
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    Pump();
    grid = DetailGrid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(ColumnOf(grid, QStringLiteral("表1"), 1), col);
    EXPECT_EQ(ColumnOf(grid, QStringLiteral("上拔(mm)")), col - 2);
    EXPECT_EQ(Text(grid, row, col), QStringLiteral("7.25"));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc);
    for (int ch : {4, 5})
        EXPECT_EQ(doc->GetChannelDirection(ch), 0) << ch;
    for (int ch : {14, 15})
        EXPECT_EQ(doc->m_SensorSetDlg.m_byDirection[ch], 2) << ch;
}

// A jack's load typed into its cell changes the row's total load and, with it, the oil pressure
// worked out from that load; closing the test then asks to save the change (it is not dropped
// without a word).
TEST_F(EditJourney, AJackLoadTypedIntoItsCellChangesTheTotalAndIsAskedAboutOnClose) {
    const QString path = Copy("vz6/vz6_501_12_levels.qel", "jacks.qel");
    ASSERT_TRUE(Start({path}));
    CGridCtrl* grid = DetailGrid();
    ASSERT_TRUE(grid);
    const int jack = ColumnOf(grid, QStringLiteral("1#荷重"), 1);
    const int total = ColumnOf(grid, QStringLiteral("合力"), 1);
    const int oil = ColumnOf(grid, QStringLiteral("油压\r\n(MPa)"));
    ASSERT_GT(jack, 0);
    ASSERT_GT(total, 0);
    ASSERT_GT(oil, 0);
    const int row = 7; // 08:15:00 of the 80 kN level
    ASSERT_EQ(Text(grid, row, 1), QStringLiteral("08:15:00"));
    const QString totalBefore = Text(grid, row, total);
    const QString oilBefore = Text(grid, row, oil);
    TypeIntoCell(grid, row, jack, QStringLiteral("60.8"));
    grid = DetailGrid();
    EXPECT_EQ(Text(grid, row, jack), QStringLiteral("60.8"));
    EXPECT_NE(Text(grid, row, total), totalBefore);
    EXPECT_NE(Text(grid, row, oil), oilBefore) << "the oil pressure follows the load";
    ASSERT_TRUE(ActiveDoc()->IsDataChanged());

    ui.Box(IDNO); // "数据已修改,是否保存实验编号为:... 的文件?"
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    Pump();
    ASSERT_EQ(ui.Texts().size(), 1);
    EXPECT_TRUE(ui.Texts()[0].startsWith(QStringLiteral("数据已修改"))) << ui.Texts()[0].toStdString();
}

// A file that carries no oil pressures shows them worked out from the loads; opened and closed
// without an edit, it asks nothing (it was not changed), while an edit is still asked about.
TEST_F(EditJourney, AFileWithoutOilPressuresClosesWithoutAQuestionUnlessEdited) {
    const QString path = Copy("orgbox/org_plain_cn.org", "plain.org");
    const QByteArray before = ReadAll(path);
    ASSERT_TRUE(Start({path}));
    CGridCtrl* grid = DetailGrid();
    ASSERT_TRUE(grid);
    const int oil = ColumnOf(grid, QStringLiteral("油压\r\n(MPa)"));
    ASSERT_GT(oil, 0);
    EXPECT_EQ(Text(grid, 2, oil), QString()) << "the file carries no jack: no oil pressure is worked out";
    EXPECT_FALSE(ActiveDoc()->IsDataChanged());
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    Pump();
    EXPECT_FALSE(ActiveDoc());
    EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(ReadAll(path), before);

    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    grid = DetailGrid();
    ASSERT_TRUE(grid);
    const int gauge = ColumnOf(grid, QStringLiteral("表1"), 1);
    ASSERT_GT(gauge, 0);
    TypeIntoCell(grid, 2, gauge, QStringLiteral("0.55"));
    EXPECT_TRUE(ActiveDoc()->IsDataChanged());
    ui.Box(IDNO); // "数据已修改,是否保存实验编号为:... 的文件?"
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    Pump();
    ASSERT_EQ(ui.Texts().size(), 1);
    EXPECT_TRUE(ui.Texts()[0].startsWith(QStringLiteral("数据已修改")));
}

// Chart > "设定坐标尺寸" with a settlement axis set by hand, Save, close and open again: the
// first three curves show the axis that was set, in both file layouts.
TEST_F(EditJourney, ASettlementAxisSetByHandIsShownAgainAfterSaveAndReopen) {
    for (const char* fixture : {"vz6/vz6_501_12_levels.qel", "vz5a/save_429.qel"}) {
        SCOPED_TRACE(fixture);
        const QString path = Copy(fixture, "axis.qel");
        ASSERT_TRUE(Start({path}));
        ASSERT_TRUE(Command(cmd::ID_CHART_QS));
        ui.Dialog([](CDialog& dlg) {
            dlg.GetDlgItem(1271)->Click(); // user-defined axis
            dlg.SetDlgItemText(1202, "20");
            dlg.GetDlgItem(IDOK)->Click();
        });
        ASSERT_TRUE(Command(32996));
        for (int i = 0; i < 3; ++i)
            ASSERT_FLOAT_EQ(ActiveView()->m_Graph[i]->m_fYMax, 20.0f) << i;
        ASSERT_TRUE(SaveOverAndReopen(path));
        Pump(50);
        ASSERT_TRUE(ActiveView());
        for (int i = 0; i < 3; ++i) {
            const CGraph* curve = ActiveView()->m_Graph[i];
            EXPECT_FLOAT_EQ(curve->m_fYMax, 20.0f) << "curve " << i;
            EXPECT_TRUE(curve->m_bUserAxis) << "curve " << i;
        }
        TearDown();
        SetUp();
    }
}

// With the touch keypads switched on, an observation time is set on the time keypad and a reading
// on the number keypad: the time the keypad gives ("08:16:00") becomes the reading's time of day,
// the date kept, and the number becomes the gauge reading; Undo takes the two back one by one.
TEST_F(EditJourney, TimeAndReadingSetOnTheTouchKeypadsAreTaken) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel", "touch.qel")}));
    ASSERT_TRUE(Command(32929)); // 触摸屏键盘
    CGridCtrl* grid = DetailGrid();
    ASSERT_TRUE(grid);
    const int timeCol = ColumnOf(grid, QStringLiteral("观测时间"));
    const int gauge = ColumnOf(grid, QStringLiteral("表1"), 1);
    ASSERT_EQ(timeCol, 1);
    ASSERT_GT(gauge, 0);
    const int row = 7; // 08:15:00 of the 80 kN level
    ASSERT_EQ(Text(grid, row, timeCol), QStringLiteral("08:15:00"));
    CQEL_VZIVDoc* doc = ActiveDoc();
    const int data = row - 2 - int(doc->m_TestData.m_vRawData.size());
    const std::string stored = doc->m_TestData.m_vData[data].m_strTime;
    ASSERT_EQ(stored.substr(11), "08:15:00");
    const QString gaugeBefore = Text(grid, row, gauge);

    // A click on the current cell opens its keypad.
    auto openKeypad = [&](int col) {
        ClickCell(DetailGrid(), row, col);
        QRect cell;
        DetailGrid()->GetCellRect(row, col, &cell);
        QTest::mouseClick(DetailGrid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center(),
                          QApplication::doubleClickInterval() + 50);
        Pump();
    };
    ui.Dialog(IDCANCEL); // the number keypad the hour field opens as it takes the focus
    ui.Dialog([](CDialog& dlg) {
        dlg.SetDlgItemText(1241, "8");
        dlg.SetDlgItemText(1242, "16");
        dlg.SetDlgItemText(1243, "0");
        dlg.GetDlgItem(IDOK)->Click();
    });
    openKeypad(timeCol);
    EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(Text(DetailGrid(), row, timeCol), QStringLiteral("08:16:00"));
    EXPECT_EQ(doc->m_TestData.m_vData[data].m_strTime, stored.substr(0, 11) + "08:16:00");

    ui.Dialog([](CDialog& dlg) {
        dlg.SetDlgItemText(1017, "0.35");
        dlg.GetDlgItem(1213)->Click();
    });
    openKeypad(gauge);
    EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(Text(DetailGrid(), row, gauge), QStringLiteral("0.35"));

    ASSERT_TRUE(Command(cmd::ID_EDIT_UNDO));
    EXPECT_EQ(Text(DetailGrid(), row, gauge), gaugeBefore);
    EXPECT_EQ(Text(DetailGrid(), row, timeCol), QStringLiteral("08:16:00"));
    ASSERT_TRUE(Command(cmd::ID_EDIT_UNDO));
    EXPECT_EQ(Text(DetailGrid(), row, timeCol), QStringLiteral("08:15:00"));
    EXPECT_EQ(doc->m_TestData.m_vData[data].m_strTime, stored);
    EXPECT_FALSE(doc->IsDataChanged());
}

// Readings copied from a spreadsheet and pasted into a row of the detail table (Ctrl+V) are all
// taken, each as if typed, and nothing else of the row changes; cutting a row of readings
// (Ctrl+X) is refused once and leaves every reading of the row as it was, its load and oil
// pressure included.
TEST_F(EditJourney, PastedReadingsAreAllTakenAndACutRowKeepsItsReadings) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel", "paste.qel")}));
    CGridCtrl* grid = DetailGrid();
    ASSERT_TRUE(grid);
    const int gauge = ColumnOf(grid, QStringLiteral("表1"), 1);
    const int load = ColumnOf(grid, QStringLiteral("合力"), 1);
    const int oil = ColumnOf(grid, QStringLiteral("油压\r\n(MPa)"));
    ASSERT_GT(gauge, 0);
    ASSERT_GT(load, 0);
    ASSERT_GT(oil, 0);
    CQEL_VZIVDoc* doc = ActiveDoc();
    const int first = 2 + int(doc->m_TestData.m_vRawData.size());
    // The keys as the window system gives them: Ctrl+V carries the control character.
    auto ctrlKey = [&](Qt::Key key, char16_t control) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, QString(QChar(control)));
        QApplication::sendEvent(Focused(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier, QString(QChar(control)));
        QApplication::sendEvent(Focused(), &release);
        Pump();
    };

    const int row = 7; // 08:15:00 of the 80 kN level
    const Data_Struct before = doc->m_TestData.m_vData[row - first];
    const QStringList rowBefore = Row(grid, row);
    QApplication::clipboard()->setText(QStringLiteral("0.35\t0.36\t0.37\t0.38\n"));
    ClickCell(grid, row, gauge);
    ASSERT_EQ(Focused(), grid);
    ctrlKey(Qt::Key_V, 0x16);
    EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join(" | ").toStdString();
    QStringList expected = rowBefore;
    for (int k = 0; k < 4; ++k)
        expected[gauge + k] = QStringLiteral("0.3%1").arg(5 + k);
    const QStringList rowAfter = Row(DetailGrid(), row);
    for (int c = 0; c < gauge + 4; ++c)
        EXPECT_EQ(rowAfter[c], expected[c]) << "column " << c;
    const Data_Struct& pasted = doc->m_TestData.m_vData[row - first];
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(pasted.m_fDisp[k], 0.35f + 0.01f * k) << "gauge " << k + 1;
    EXPECT_EQ(pasted.m_fLoad, before.m_fLoad);
    EXPECT_EQ(pasted.m_fOilPressure, before.m_fOilPressure);

    // The row below, selected by a click, cut: readings cannot be blank.
    const int cut = row + 1;
    const Data_Struct cutBefore = doc->m_TestData.m_vData[cut - first];
    const QStringList cutRowBefore = Row(DetailGrid(), cut);
    ClickCell(DetailGrid(), cut, gauge);
    ui.Box(IDOK);
    ctrlKey(Qt::Key_X, 0x18);
    EXPECT_EQ(ui.Texts().size(), 1) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(Row(DetailGrid(), cut), cutRowBefore);
    const Data_Struct& cutAfter = doc->m_TestData.m_vData[cut - first];
    EXPECT_EQ(cutAfter.m_fLoad, cutBefore.m_fLoad);
    EXPECT_EQ(cutAfter.m_fOilPressure, cutBefore.m_fOilPressure);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(cutAfter.m_fPressure[k], cutBefore.m_fPressure[k]) << "jack " << k + 1;
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(cutAfter.m_fDisp[k], cutBefore.m_fDisp[k]) << "gauge " << k + 1;
    ui.Box(IDNO); // "数据已修改,是否保存...": the pasted readings are not saved
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
}

// A reading's editor opened and closed with Enter, nothing typed, changes nothing: a jack's load
// of 40.75 kN shown as 40.8 keeps its 40.75, the row's total and oil pressure stay, and the test
// has nothing to take back or save.
TEST_F(EditJourney, AReadingsEditorClosedUntouchedChangesNothing) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel", "untouched.qel")}));
    CGridCtrl* grid = DetailGrid();
    ASSERT_TRUE(grid);
    CQEL_VZIVDoc* doc = ActiveDoc();
    const int first = 2 + int(doc->m_TestData.m_vRawData.size());
    const int row = 8; // 08:30:00 of the 80 kN level
    const Data_Struct before = doc->m_TestData.m_vData[row - first];
    ASSERT_FLOAT_EQ(before.m_fPressure[0], 40.75f);
    const QStringList rowBefore = Row(grid, row);
    for (const QString& head : {QStringLiteral("1#荷重"), QStringLiteral("合力"), QStringLiteral("表1")}) {
        SCOPED_TRACE(head.toStdString());
        const int col = ColumnOf(DetailGrid(), head, 1);
        ASSERT_GT(col, 0);
        ClickCell(DetailGrid(), row, col);
        QRect cell;
        DetailGrid()->GetCellRect(row, col, &cell);
        QTest::mouseClick(DetailGrid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center(),
                          QApplication::doubleClickInterval() + 50);
        Pump();
        ASSERT_NE(Focused(), DetailGrid()) << "the cell's editor is open";
        QTest::keyClick(Focused(), Qt::Key_Return);
        Pump();
        EXPECT_EQ(Row(DetailGrid(), row), rowBefore);
        const Data_Struct& now = doc->m_TestData.m_vData[row - first];
        EXPECT_EQ(now.m_fPressure[0], before.m_fPressure[0]);
        EXPECT_EQ(now.m_fPressure[1], before.m_fPressure[1]);
        EXPECT_EQ(now.m_fLoad, before.m_fLoad);
        EXPECT_EQ(now.m_fOilPressure, before.m_fOilPressure);
        EXPECT_EQ(now.m_fDisp[0], before.m_fDisp[0]);
        EXPECT_FALSE(doc->IsDataChanged());
        EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO));
    }
}

// A click on a heading of the detail or the summary table (twice, as if to sort) leaves the rows
// in the order of the record, so a reading typed afterwards lands on the row it was typed in.
TEST_F(EditJourney, AHeadingClickLeavesTheRowsInTheRecordsOrder) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel", "heads.qel")}));
    CQEL_VZIVView* view = ActiveView();
    ASSERT_TRUE(view);
    auto rows = [](CGridCtrl* grid) {
        std::vector<QStringList> all;
        for (int r = 0; r < grid->GetRowCount(); ++r)
            all.push_back(Row(grid, r));
        return all;
    };
    auto clickHead = [](CGridCtrl* grid, int row, int col) {
        QRect cell;
        ASSERT_TRUE(grid->GetCellRect(row, col, &cell));
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center(),
                              QApplication::doubleClickInterval() + 50);
            Pump();
        }
    };
    CGridCtrl* detail = DetailGrid();
    const int interval = ColumnOf(detail, QStringLiteral("间隔时间\r\n(min)"));
    const int gauge = ColumnOf(detail, QStringLiteral("表1"), 1);
    ASSERT_GT(interval, 0);
    ASSERT_GT(gauge, 0);
    const auto detailBefore = rows(detail);
    clickHead(detail, 0, interval);
    clickHead(detail, 1, gauge);
    EXPECT_EQ(rows(DetailGrid()), detailBefore);

    view->m_tabTables->setCurrentIndex(1);
    Pump();
    CGridCtrl* summary = SummaryGrid();
    ASSERT_TRUE(summary->isVisible());
    const auto summaryBefore = rows(summary);
    clickHead(summary, 1, 3);
    EXPECT_EQ(rows(SummaryGrid()), summaryBefore);
    view->m_tabTables->setCurrentIndex(0);
    Pump();

    const int row = 7; // 08:15:00 of the 80 kN level
    ASSERT_EQ(Text(DetailGrid(), row, 1), QStringLiteral("08:15:00"));
    TypeIntoCell(DetailGrid(), row, gauge, QStringLiteral("9.99"));
    CQEL_VZIVDoc* doc = ActiveDoc();
    const int first = 2 + int(doc->m_TestData.m_vRawData.size());
    const Data_Struct& typed = doc->m_TestData.m_vData[row - first];
    EXPECT_EQ(typed.m_strTime.substr(11), "08:15:00");
    EXPECT_FLOAT_EQ(typed.m_fDisp[0], 9.99f);
    EXPECT_EQ(Text(DetailGrid(), row, 1), QStringLiteral("08:15:00"));
    EXPECT_EQ(Text(DetailGrid(), row, gauge), QStringLiteral("9.99"));
    ui.Box(IDNO); // "数据已修改,是否保存...": the reading is not saved
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
}

// A load pasted (Ctrl+V) into the lower part of a level's control-load cell, which spans the
// level's readings, is the level's new load: every reading of the level takes it and the summary
// shows the level at that load, as when it is typed into the cell.
TEST_F(EditJourney, ALoadPastedIntoALevelsCellChangesTheWholeLevel) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel", "level.qel")}));
    CGridCtrl* grid = DetailGrid();
    ASSERT_TRUE(grid);
    CQEL_VZIVDoc* doc = ActiveDoc();
    const int first = 2 + int(doc->m_TestData.m_vRawData.size());
    int top = -1, bottom = -1;
    for (int r = first; r < grid->GetRowCount(); ++r)
        if (doc->m_TestData.m_vData[r - first].m_fControlLoad == 160.0f) {
            top = top < 0 ? r : top;
            bottom = r;
        } else if (top >= 0) {
            break;
        }
    ASSERT_GT(bottom, top);
    QApplication::clipboard()->setText(QStringLiteral("170"));
    ClickCell(grid, bottom, 0); // the level's last reading, inside the merged cell
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
    QApplication::sendEvent(Focused(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
    QApplication::sendEvent(Focused(), &release);
    Pump();
    EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join(" | ").toStdString();
    for (int r = top; r <= bottom; ++r)
        EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[r - first].m_fControlLoad, 170.0f) << "line " << r;
    EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[bottom + 1 - first].m_fControlLoad, 240.0f);
    EXPECT_EQ(Text(DetailGrid(), top, 0), QStringLiteral("170.0"));
    EXPECT_EQ(Text(SummaryGrid(), 3, 1), QStringLiteral("170.0"));
    EXPECT_EQ(SummaryGrid()->GetRowCount(), 18);
    ui.Box(IDNO); // "数据已修改,是否保存...": not saved
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
}

namespace {
// Counts the paint events a widget gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

// A horizontal multi-cycle test shows its first curve while a reading row is picked, not the
// s-lgt curve: a reading typed beside it is drawn on it at once, the point at the new average.
TEST_F(EditJourney, ACyclicTestsCurveIsDrawnAgainWhenAReadingIsTyped) {
    ASSERT_NO_FATAL_FAILURE(OpenCyclicWithMinuteZeroHidden());
    CGridCtrl* grid = DetailGrid();
    ASSERT_TRUE(grid);
    const int gauge = ColumnOf(grid, QStringLiteral("表1"), 1);
    ASSERT_GT(gauge, 0);
    int row = grid->GetRowCount() - 1; // the last reading line
    while (row > 2 && Text(grid, row, gauge).isEmpty())
        --row;
    TypeIntoCell(grid, row, gauge, QStringLiteral("2.5"), false);
    CGraph* shown = ShownCurve();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown, ActiveView()->m_Graph[0]) << "the picked row shows the first curve";
    PaintCounter counter;
    shown->installEventFilter(&counter);
    QTest::keyClick(Focused(), Qt::Key_Return);
    Pump(50);
    shown->removeEventFilter(&counter);
    EXPECT_EQ(Text(DetailGrid(), row, gauge), QStringLiteral("2.50"));
    EXPECT_GT(counter.paints, 0) << "the curve beside the table still shows the reading as it was";
    ui.Box(IDNO); // 数据已修改,是否保存...
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
}

// Copy and paste in the detail table: a click on a reading picks that cell alone, so Ctrl+C
// copies that reading and Ctrl+V on another reading's cell writes it there and nowhere else. A
// line of a whole row (time, interval, oil pressure, load, readings) pasted on a reading's cell
// does not fit those columns: it is refused as a whole with one message, and no cell of the row,
// no reading and no undo step comes of it; so is a block whose last text is a word.
TEST_F(EditJourney, ACellIsCopiedAloneAndAPasteThatDoesNotFitIsRefusedWhole) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel", "copy.qel")}));
    CGridCtrl* grid = DetailGrid();
    ASSERT_TRUE(grid);
    const int gauge = ColumnOf(grid, QStringLiteral("表1"), 1);
    ASSERT_GT(gauge, 0);
    CQEL_VZIVDoc* doc = ActiveDoc();
    const int first = 2 + int(doc->m_TestData.m_vRawData.size());
    auto ctrlKey = [&](Qt::Key key, char16_t control) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, QString(QChar(control)));
        QApplication::sendEvent(Focused(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier, QString(QChar(control)));
        QApplication::sendEvent(Focused(), &release);
        Pump();
    };

    const int from = first + 4, to = first + 6;
    const QString reading = Text(grid, from, gauge);
    ASSERT_NE(reading, Text(grid, to, gauge));
    ClickCell(grid, from, gauge);
    ASSERT_EQ(Focused(), grid);
    ctrlKey(Qt::Key_C, 0x03);
    EXPECT_EQ(QApplication::clipboard()->text(), reading) << "the cell alone is copied";

    QStringList expected = Row(DetailGrid(), to);
    expected[gauge] = reading;
    ClickCell(DetailGrid(), to, gauge);
    ctrlKey(Qt::Key_V, 0x16);
    EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join(" | ").toStdString();
    const QStringList pasted = Row(DetailGrid(), to);
    for (int c = 0; c < gauge + 4; ++c) // the averages after the gauges follow the new reading
        EXPECT_EQ(pasted[c], expected[c]) << "column " << c;
    EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[to - first].m_fDisp[0], reading.toFloat());
    ASSERT_TRUE(Command(cmd::ID_EDIT_UNDO)); // back to the test as opened
    ASSERT_FALSE(doc->IsDataChanged());

    // A whole row's line (as a row copy gives it) and a block ending in a word, on 表1.
    const QString rowLine = Row(DetailGrid(), from).mid(1).join('\t');
    int row = first + 7;
    for (const QString& text : {rowLine, QStringLiteral("0.35\t0.36\tabc")}) {
        SCOPED_TRACE(text.toStdString());
        ++row; // a cell of its own, so the click does not open the focused cell's editor
        const QStringList before = Row(DetailGrid(), row);
        const Data_Struct stored = doc->m_TestData.m_vData[row - first];
        QApplication::clipboard()->setText(text);
        ClickCell(DetailGrid(), row, gauge);
        const qsizetype shown = ui.Texts().size();
        ui.Box(IDOK);
        ctrlKey(Qt::Key_V, 0x16);
        EXPECT_EQ(ui.Texts().mid(shown), QStringList{QStringLiteral("请输入一个数。")});
        EXPECT_EQ(Row(DetailGrid(), row), before);
        const Data_Struct& now = doc->m_TestData.m_vData[row - first];
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(now.m_fDisp[k], stored.m_fDisp[k]) << "gauge " << k + 1;
        EXPECT_EQ(now.m_fLoad, stored.m_fLoad);
        EXPECT_EQ(now.m_fOilPressure, stored.m_fOilPressure);
        EXPECT_FALSE(doc->IsDataChanged());
        EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO));
    }
}

// Words pasted into a reading's cell from a text editor ("nan", "inf") are no numbers: each is
// refused with the message and the reading, the row and the test stay as they were.
TEST_F(EditJourney, APastedWordIsRefusedAndTheReadingKept) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel", "words.qel")}));
    CGridCtrl* grid = DetailGrid();
    ASSERT_TRUE(grid);
    const int gauge = ColumnOf(grid, QStringLiteral("表1"), 1);
    ASSERT_GT(gauge, 0);
    CQEL_VZIVDoc* doc = ActiveDoc();
    const int first = 2 + int(doc->m_TestData.m_vRawData.size());
    int row = first + 3;
    for (const char* word : {"nan", "inf", "-inf", "NaN", "infinity"}) {
        SCOPED_TRACE(word);
        ++row; // a cell of its own, so the click does not open the focused cell's editor
        const float reading = doc->m_TestData.m_vData[row - first].m_fDisp[0];
        const QStringList rowBefore = Row(DetailGrid(), row);
        QApplication::clipboard()->setText(QString::fromLatin1(word));
        ClickCell(DetailGrid(), row, gauge);
        ASSERT_EQ(Focused(), DetailGrid());
        const qsizetype shown = ui.Texts().size();
        ui.Box(IDOK);
        // Ctrl+V as the window system gives it, with its control character.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(Focused(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(Focused(), &release);
        Pump();
        EXPECT_EQ(ui.Texts().mid(shown), QStringList{QStringLiteral("请输入一个数。")});
        EXPECT_EQ(Row(DetailGrid(), row), rowBefore);
        EXPECT_EQ(doc->m_TestData.m_vData[row - first].m_fDisp[0], reading);
    }
    EXPECT_FALSE(doc->IsDataChanged());
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO));
}

// A horizontal multi-cycle test with its minute-0 readings hidden, whose loaded readings of one
// half-cycle differ by 0.05 kN (40.0 at minute 0, 40.05 at minute 4): the table shows the
// minute-4 reading, and a reading typed on any line lands in the row that line shows, as a line
// deleted takes away that row.
TEST_F(EditJourney, AReadingTypedInACyclicTestLandsInTheRowItsLineShows) {
    ASSERT_NO_FATAL_FAILURE(OpenCyclicWithMinuteZeroHidden());
    CQEL_VZIVDoc* doc = ActiveDoc();
    auto& rows = doc->m_TestData.m_vData;
    ASSERT_GT(rows.size(), 8u);
    ASSERT_FLOAT_EQ(rows[0].m_fControlLoad, rows[1].m_fControlLoad);
    rows[1].m_fControlLoad += 0.05f;
    ActiveView()->RefillTables(true);
    CGridCtrl* grid = DetailGrid();
    const int gauge = ColumnOf(grid, QStringLiteral("表1"), 1);
    ASSERT_GT(gauge, 0);
    const int first = 2 + int(doc->m_TestData.m_vRawData.size());
    // Lines show rows 1, 3, 5, 7, ...: the minute-4 readings of each half-cycle.
    for (int line = 0; line < 4; ++line) {
        SCOPED_TRACE(line);
        const int row = 2 * line + 1;
        std::vector<float> before;
        for (const Data_Struct& r : rows)
            before.push_back(r.m_fDisp[0]);
        const QString typed = QStringLiteral("3.%1").arg(line + 1);
        TypeIntoCell(DetailGrid(), first + line, gauge, typed);
        EXPECT_EQ(Text(DetailGrid(), first + line, gauge), typed + "0");
        for (int i = 0; i < int(rows.size()); ++i)
            EXPECT_FLOAT_EQ(rows[i].m_fDisp[0], i == row ? typed.toFloat() : before[i]) << "row " << i;
    }
    // Edit > 删除当前行 on the level's last line (2↓) takes away the row that line shows.
    const std::vector<Data_Struct> before(rows.begin(), rows.end());
    ClickCell(DetailGrid(), first + 3, gauge);
    ASSERT_TRUE(Command(32819));
    ASSERT_EQ(rows.size(), before.size() - 1);
    for (int i = 0; i < int(rows.size()); ++i)
        EXPECT_EQ(rows[i].m_strTime, before[i < 7 ? i : i + 1].m_strTime) << "row " << i;
    ui.Box(IDNO); // 数据已修改,是否保存...
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
}
