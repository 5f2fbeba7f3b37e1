// The view inside the program's main frame: documents made through the template, each view in
// its child frame. What depends on the frame: the touch-keyboard time entry, the warning about a
// level of more than 500 readings (only while the view's window is active) and the recording
// sheet generated into a manual-record document's view.
#include "document/qel_vzivdoc.h"
#include "execution/recordsheet.h"
#include "graph/graph.h"
#include "grid/gridctrl.h"
#include "programsetup.h"
#include "scripted.h"
#include "shell/childframe.h"
#include "shell/langfile.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QDir>
#include <QMdiArea>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A compression test with two settlement gauges.
void SetChannels(CQEL_VZIVDoc& doc) {
    // All sixteen channels are written, not just the first two, so nothing the document held
    // before stays switched on. The sensor setup and the record must name the same channels.
    for (int ch = 0; ch < 16; ++ch) {
        doc.m_SensorSetDlg.m_bChannel[ch] = ch < 2;
        doc.m_SensorSetDlg.m_byDirection[ch] = 1;
        doc.m_TestData.m_bChannelUsed[ch] = ch < 2;
        doc.m_TestData.m_cChannelCode[ch] = ch < 2 ? '2' : '0';
        doc.m_TestData.m_cChannelFlag[ch] = ch < 2 ? 'T' : 'F';
    }
}

// Readings of the given control loads, a minute apart from 14:00:00.
void SetRows(CQEL_VZIVDoc& doc, const std::vector<float>& loads) {
    CTestData& r = doc.m_TestData;
    r.m_vData.clear();
    for (size_t i = 0; i < loads.size(); ++i) {
        Data_Struct row;
        row.m_fControlLoad = row.m_fLoad = loads[i];
        char t[32];
        // The remainder by 10 keeps the hour between 14 and 23, so the stamps stay valid and
        // rising for up to 600 readings: reading 65 is 15:05:00, and the last of 515 readings is
        // 22:34:00.
        std::snprintf(t, sizeof t, "2024-05-01 %02d:%02d:00", 14 + int(i) / 60 % 10, int(i) % 60);
        row.m_strTime = t;
        row.m_fOilPressure = loads[i] / 100.0f;
        // Both gauges read the same and creep by 0.01 per reading: 1.00 for the first, 1.04 for
        // the fifth.
        row.m_fDisp[0] = row.m_fDisp[1] = 1.0f + 0.01f * float(i);
        r.m_vData.push_back(row);
    }
    // The derived tables come from the rows, so they are rebuilt once all rows are in.
    r.RebuildTables();
}

// Starts the whole program for each test in a temporary folder and puts the program-wide state
// back afterwards, so that no test sees another's hooks or flags.
class FrameFixture : public ::testing::Test {
protected:
    // The folders and the desktop are set before the program starts. The hooks are copied last, so
    // the copy holds whatever start-up and the view's installation put there.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        testsetup::UseOwnFolders(m_dir.path());
        testsetup::UseChineseDesktop();
        theApp.m_bInteractive = 1;
        ASSERT_TRUE(theApp.InitInstance({}));
        view::InstallIntoProgram();
        m_savedHooks = CMultiDocTemplate::GetHooks();
    }
    // Hooks, seed and the manual-record flag outlive a test, so they are reset here even for tests
    // that did not touch them. The program ends before the temporary folder goes with the fixture.
    void TearDown() override {
        CMultiDocTemplate::GetHooks() = m_savedHooks;
        runctl::GetSheetHooks() = {};
        runctl::SetSheetSeed(std::nullopt);
        theApp.m_bManualRecord = 0;
        theApp.ExitInstance();
        testsetup::LeaveDesktop();
    }
    // A new document made through the template: `fill` sets it up as the document's own new
    // step would; the view is made before and follows it in its first update.
    CQEL_VZIVDoc* NewDoc(std::function<void(CQEL_VZIVDoc&)> fill) {
        // The filler is captured by value and takes the place of the usual new-document step;
        // returning true lets the creation go on.
        CMultiDocTemplate::GetHooks().newDocument = [fill](CQEL_VZIVDoc& doc) {
            fill(doc);
            return true;
        };
        // An empty name asks for a new document. The hook runs inside this call, so the saved one
        // can go back straight after it. Callers check the result for null.
        CQEL_VZIVDoc* doc = theApp.m_pDocTemplate->OpenDocumentFile(QString());
        CMultiDocTemplate::GetHooks().newDocument = m_savedHooks.newDocument;
        return doc;
    }
    CQEL_VZIVView* ViewOf(CQEL_VZIVDoc* doc) {
        // Gives null when the document's view is of another class, so callers assert the result
        // before using it.
        return qobject_cast<CQEL_VZIVView*>(theApp.m_pDocTemplate->GetView(doc));
    }
    void Activate(CQEL_VZIVDoc* doc) {
        theApp.GetMainFrame()->GetMDIClient()->setActiveSubWindow(theApp.m_pDocTemplate->GetFrame(doc));
    }
    // Compares the whole text of the top head row, line breaks included, and gives the first
    // match, or -1 when there is none.
    static int ColumnOf(CGridCtrl* g, const QString& head) {
        for (int c = 0; c < g->GetColumnCount(); ++c)
            if (g->GetItemText(0, c) == head)
                return c;
        return -1;
    }

    QTemporaryDir m_dir;
    CMultiDocTemplate::Hooks m_savedHooks;
};

} // namespace

TEST_F(FrameFixture, TouchKeyboardTimesAreDigitsOnly) {
    CQEL_VZIVDoc* doc = NewDoc([](CQEL_VZIVDoc& d) {
        d.m_bAnalysisDoc = 1;
        d.m_DataSetDlg.m_CheckTime = 1;
        d.m_DataSetDlg.m_CheckP = 1;
        SetChannels(d);
        SetRows(d, {200, 200, 200, 300, 300});
    });
    ASSERT_TRUE(doc);
    CQEL_VZIVView* v = ViewOf(doc);
    ASSERT_TRUE(v);
    theApp.GetMainFrame()->m_bSoftKeyboard = 1;
    CGridCtrl* g = v->m_pGridDetail;
    const int timeCol = ColumnOf(g, QStringLiteral("观测时间"));
    ASSERT_GE(timeCol, 0);
    // The cases share one document, so each starts from the time the last accepted one left. The
    // first moves the reading from 14:01:00 to 08:20:05 on the following day, and the second keeps
    // that day. "8:2005" has an allowed length and is refused for its colon; "126005" is refused
    // for minute 60.
    struct Case {
        // Five digits are h mm ss and six are hh mm ss: 82005 is 08:20:05.
        const char* typed;
        const char* stored;  // time of the second reading afterwards
        const char* message; // the refusal, or nothing
    } cases[] = {
        {"82005", "2024-05-02 08:20:05", nullptr},
        {"142005", "2024-05-02 14:20:05", nullptr},
        {"240000", nullptr, "修改失败！小时不能大于23，即：输入的第二位不能大于3！"},
        {"300000", nullptr, "修改失败！小时不能大于23，即：输入的第一位不能大于2！"},
        {"1234567", nullptr,
         "修改失败！输入的时间的长度不正确，长度为5或6，例如，要显示时间 08:20:05，则要输入08:20:05！"},
        {"8:2005", nullptr, "修改失败！输入的内容只能为数字，例如，要显示时间 08:20:05，则要输入08:20:05！"},
        {"126005", nullptr, "修改失败！输入只能为数字且分钟输入不能大于59且不能小于0，例如： 23:20:05"},
    };
    int snapshots = 0;
    // Counts the snapshots instead of taking them; the comma expression returns 0. The hook refers
    // to a local counter, so it is cleared before the test ends.
    view::GetEditHooks().saveUndo = [&snapshots](CQEL_VZIVDoc&, int) { return ++snapshots, 0; };
    for (const Case& c : cases) {
        ScriptedUi ui;
        if (c.message)
            ui.Box(IDOK);
        // Grid row 3 is reading 1, because two head rows come first. Time, cell text and snapshot
        // count are noted before the edit to compare with afterwards.
        const std::string before = doc->m_TestData.m_vData[1].m_strTime;
        const QString shown = g->GetItemText(3, timeCol);
        const int snapshotsBefore = snapshots;
        // The typed text is put into the cell first, as an in-place editor would leave it; the
        // end-of-edit handler then accepts it or must restore the old text.
        g->SetItemText(3, timeCol, QString::fromUtf8(c.typed));
        v->OnGridEndEdit(3, timeCol);
        if (c.message) {
            EXPECT_EQ(ui.Texts(), QStringList{QString::fromUtf8(c.message)}) << c.typed;
            EXPECT_EQ(doc->m_TestData.m_vData[1].m_strTime, before) << c.typed;
            EXPECT_EQ(g->GetItemText(3, timeCol), shown) << c.typed;
            EXPECT_EQ(snapshots, snapshotsBefore) << c.typed;
        } else {
            EXPECT_TRUE(ui.Texts().isEmpty()) << c.typed;
            EXPECT_EQ(doc->m_TestData.m_vData[1].m_strTime, c.stored) << c.typed;
            // The cell shows only the time, the last eight characters of the stored stamp.
            EXPECT_EQ(g->GetItemText(3, timeCol), QString::fromUtf8(c.stored).right(8)) << c.typed;
            EXPECT_EQ(snapshots, snapshotsBefore + 1) << c.typed;
        }
    }
    view::GetEditHooks().saveUndo = nullptr;
    theApp.GetMainFrame()->m_bSoftKeyboard = 0;
    ScriptedUi ui;
    // The answer is queued before the close, which asks about saving.
    ui.Box(IDNO); // the changed readings are not saved
    EXPECT_TRUE(theApp.m_pDocTemplate->CloseDocument(doc));
}

TEST_F(FrameFixture, LevelOfMoreThanFiveHundredReadingsWarnsOnceWhileItsWindowIsActive) {
    // A running test whose last level has 510 readings: the curves flag it.
    CQEL_VZIVDoc* big = NewDoc([](CQEL_VZIVDoc& d) {
        d.m_bLiveTest = 1;
        SetChannels(d);
        // Five readings at 100 and 510 at 200 make 515 rows, with only the second level past 500.
        std::vector<float> loads(5, 100.0f);
        loads.insert(loads.end(), 510, 200.0f);
        SetRows(d, loads);
    });
    ASSERT_TRUE(big);
    CQEL_VZIVView* v = ViewOf(big);
    ASSERT_TRUE(v);
    // The flag carries the finding from the curves to the timer: building the series raises it,
    // and timer 1 reports it and clears it.
    v->m_Graph[0]->BuildSeries(&big->m_TestData);
    ASSERT_EQ(big->m_bOver500Rows, 1) << "the curves set the flag past the 500th reading";

    CQEL_VZIVDoc* other = NewDoc([](CQEL_VZIVDoc& d) { SetChannels(d); });
    ASSERT_TRUE(other);
    Activate(other);
    {
        ScriptedUi ui;
        // The handler is called directly, so the test does not wait for the clock. The flag must
        // survive this call, or the warning would be lost rather than postponed.
        v->OnTimer(1);
        EXPECT_TRUE(ui.Texts().isEmpty()) << "another document's window is active";
        EXPECT_EQ(big->m_bOver500Rows, 1);
    }
    Activate(big);
    {
        ScriptedUi ui;
        ui.Box(IDOK);
        v->OnTimer(1);
        EXPECT_EQ(ui.Texts(), QStringList{QStringLiteral("该实验有单级数据的条数超过500条！")});
        EXPECT_EQ(big->m_bOver500Rows, 0);
        EXPECT_TRUE(v->m_pTimers[1]->isActive());
        // The interval is in milliseconds, so timer 1 runs every ten seconds.
        EXPECT_EQ(v->m_pTimers[1]->interval(), 10000);
        // The flag is now 0, so a second tick shows nothing and the one queued answer is enough.
        v->OnTimer(1);
        EXPECT_EQ(ui.Texts().size(), 1) << "once";
    }
}

TEST_F(FrameFixture, GeneratedSheetFillsTheViewAndLocksOnlyIntervalPressureAndAverages) {
    // A fixed seed makes the generated readings the same in each run.
    runctl::SetSheetSeed(20261212u);
    theApp.m_bManualRecord = 1;
    CQEL_VZIVDoc* doc = NewDoc([](CQEL_VZIVDoc& d) {
        d.m_bManualRecordDoc = 1;
        d.m_bLiveTest = 1;
        d.m_DataSetDlg.m_CheckTime = 1;
        d.m_DataSetDlg.m_CheckP = 1;
        SetChannels(d);
        for (int c = 0; c < 2; ++c)
            d.m_bChannelOn[c] = 1;
        d.m_SensorSetDlg.m_fLoadMaxDisp = 20.0f;
        d.m_SensorSetDlg.m_fUnloadFinalDisp = 5.0f;
        CDataSetDlg& s = d.m_DataSetDlg;
        s.m_nSelectType = 0;
        s.m_nStandard = 0;
        s.m_bCustomLoad = 0;
        s.m_nLoadMode = 1;
        // A first load of 200 and steps of 200 reach 600 in three levels: 200, 400 and 600. The
        // sheet is expected to begin at 200 and, after unloading, end at 0.
        s.m_fFirstLoad = 200;
        s.m_fSingleLoad = 200;
        s.m_fMaxLoad = 600;
        s.m_nLoadGread = 3;
        s.m_nUnloadGread = 3;
        s.m_nFastLoad = 1;
        s.m_nMaintainTime = 30;
        s.m_nPerUnloadTime = 30;
        s.m_nLastTime = 60;
        // One jack of 63 MPa and 6300 kN gives, in plain proportion, 1 MPa per 100 kN.
        s.m_ConversionDlg.m_fqianstress = 63.0f;
        s.m_ConversionDlg.m_fqianpress = 6300.0f;
        s.m_ConversionDlg.m_iqiannumber = 1;
        for (int i = 0; i < 20; ++i)
            d.m_TestData.m_nLoadTime[i] = d.m_TestData.m_nMaxLevelTime[i] = d.m_TestData.m_nUnloadTime[i] =
                i < 1 ? 5 : 15;
        d.m_InitSetDlg.m_Time = 46368.0;
    });
    ASSERT_TRUE(doc);
    CQEL_VZIVView* v = ViewOf(doc);
    ASSERT_TRUE(v);
    CGridCtrl* g = v->m_pGridDetail;
    EXPECT_EQ(g->GetRowCount(), 150) << "the empty sheet of a manual record";
    // The first row below the heads and the last row stand for the whole empty sheet.
    for (int r : {2, 149})
        for (int c = 0; c < g->GetColumnCount(); ++c)
            ASSERT_FALSE(g->IsCellEditable(r, c)) << "locked until it is generated: " << r << ", " << c;
    bool curvesShown = false;
    // The installed hook is kept and called from the wrapper, so the real refresh still happens
    // while the test notes that it was asked for.
    const auto refresh = runctl::GetSheetHooks().refreshCurves;
    runctl::GetSheetHooks().refreshCurves = [&](CQEL_VZIVDoc& d, int mode) {
        curvesShown = true;
        refresh(d, mode);
    };
    runctl::OnStartGenerate(*doc);
    EXPECT_TRUE(curvesShown);
    EXPECT_EQ(v->m_tabCurves->currentIndex(), 0) << "the first curve is shown";

    const int rows = int(doc->m_TestData.m_vData.size());
    ASSERT_GT(rows, 10);
    EXPECT_EQ(g->GetRowCount(), rows + 2) << "a line per reading below the two head rows";
    EXPECT_EQ(v->m_pGridSummary->GetRowCount() - 2, int(doc->m_TestData.m_vZtable.size()));
    EXPECT_EQ(g->GetItemText(2, 0), QStringLiteral("200"));
    EXPECT_EQ(g->GetItemText(rows + 1, 0), QStringLiteral("0"));

    // Locks of a recorded test: interval and oil pressure, and the averages.
    const int interval = ColumnOf(g, QStringLiteral("间隔时间\r\n(min)"));
    const int pressure = ColumnOf(g, QStringLiteral("油压\r\n(MPa)"));
    ASSERT_EQ(v->m_nTableMode, 3);
    ASSERT_EQ(interval, 2);
    ASSERT_EQ(pressure, 3);
    for (int r : {2, rows / 2, rows + 1}) {
        for (int c = 0; c < g->GetColumnCount(); ++c) {
            // Columns run base, gauges, averages, so every column from the end of the gauges on is
            // an average. The loads, the times and the gauge readings stay editable.
            const bool locked = c == interval || c == pressure || c >= v->BaseColumns() + v->m_nGaugeCols;
            EXPECT_EQ(g->IsCellEditable(r, c), !locked) << "row " << r << " column " << c;
        }
    }
    EXPECT_EQ(g->GetColumnCount() - (v->BaseColumns() + v->m_nGaugeCols), 3);
    const QString dir = QStringLiteral(QEL_BINARY_DIR "/grabs");
    QDir().mkpath(dir);
    v->resize(1200, 700);
    EXPECT_TRUE(v->grab().save(dir + "/view_generated_sheet.png"));
    ScriptedUi ui;
    ui.Box(IDNO); // the sheet is not saved
    EXPECT_TRUE(theApp.m_pDocTemplate->CloseDocument(doc));
}

// Closing a document frees it at once while its frame waits for the event loop: the view's
// timers (the live clock and refresh reads the document every second) stop with the close.
TEST_F(FrameFixture, ClosedDocumentsViewRunsNoTimerBeforeItsFrameGoes) {
    CQEL_VZIVDoc* doc = NewDoc([](CQEL_VZIVDoc& d) {
        d.m_bLiveTest = 1;
        d.m_bTestStarted = 1;
        SetChannels(d);
        SetRows(d, {200, 200, 300});
    });
    ASSERT_TRUE(doc);
    // This pointer turns null by itself when the frame is deleted, which lets the test tell a
    // frame still waiting for deletion from one already gone.
    QPointer<QWidget> frame = theApp.m_pDocTemplate->GetFrame(doc);
    ASSERT_TRUE(frame);
    const QList<QTimer*> timers = frame->findChildren<QTimer*>();
    ASSERT_FALSE(timers.isEmpty());
    // At least one timer must run before the close, or the final check would prove nothing.
    EXPECT_TRUE(std::any_of(timers.begin(), timers.end(), [](QTimer* t) { return t->isActive(); }));
    ASSERT_TRUE(theApp.m_pDocTemplate->CloseDocument(doc));
    ASSERT_TRUE(frame) << "the frame is deleted later";
    // The timers are looked up again because the close may have deleted some of those in the
    // earlier list.
    for (QTimer* t : frame->findChildren<QTimer*>())
        EXPECT_FALSE(t->isActive());
}
