// Undo history and the modification log of a document.
#include "document/docui.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "scripted.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixture for tests that open a recorded document, change it behind a snapshot and check what undo
// and the modification log make of the change. The clock, the docui hooks and the label language
// are shared by the whole process, so SetUp pins the clock and TearDown puts the shared state
// back. The hooks of CQEL_VZIVDoc are not among them: a test that replaces those restores them
// itself.
class UndoLogTest : public testing::Test {
protected:
    void SetUp() override {
        // The fixed time makes log entries predictable: the export test expects 10:15:30 in every
        // entry line.
        platform::InstallClock(
            std::make_shared<platform::SimulatedClock>(QDateTime(QDate(2024, 3, 7), QTime(10, 15, 30))));
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override {
        platform::InstallClock(std::make_shared<platform::SystemClock>());
        // The hooks installed by tests capture local variables by reference. Left in place, they
        // would reach into a finished test's stack when a later document calls them.
        docui::ViewHooks() = {};
        docui::CurveHooks() = {};
        docui::ShellHooks() = {};
        labels::SetUiLanguageSource({});
        labels::ResetToCreationTexts();
    }
    static std::string Fixture(const std::string& name) { return std::string(QEL_FIXTURES_DIR) + "/" + name; }
    // EXPECT is used because gtest's ASSERT macros need a function returning void. A failed open
    // therefore still returns the document, and the calling test goes on with it.
    std::unique_ptr<CQEL_VZIVDoc> Open(const std::string& fixture) {
        auto doc = std::make_unique<CQEL_VZIVDoc>();
        EXPECT_TRUE(doc->OnOpenDocument(Fixture(fixture)));
        return doc;
    }
    // Compares exactly, without a tolerance, since undo should give back stored values and not
    // recomputed ones. The size check leaves this helper before the loop could index past the
    // shorter vector, but the calling test continues.
    static void ExpectSameRows(const RowVector& a, const RowVector& b) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].m_fControlLoad, b[i].m_fControlLoad) << i;
            EXPECT_EQ(a[i].m_nMinute, b[i].m_nMinute) << i;
            EXPECT_EQ(a[i].m_strTime, b[i].m_strTime) << i;
            EXPECT_EQ(a[i].m_fLoad, b[i].m_fLoad) << i;
            EXPECT_EQ(a[i].m_fOilPressure, b[i].m_fOilPressure) << i;
            for (int g = 0; g < 16; ++g)
                EXPECT_EQ(a[i].m_fDisp[g], b[i].m_fDisp[g]) << i << " gauge " << g;
            for (int p = 0; p < 8; ++p)
                EXPECT_EQ(a[i].m_fPressure[p], b[i].m_fPressure[p]) << i << " pressure " << p;
        }
    }
    // Passing a UI object asks whether the command is available; the tests run the same command by
    // passing null instead.
    static bool Enabled(CQEL_VZIVDoc& doc, unsigned id) {
        platform::CTestCmdUI ui(id);
        doc.OnCmdMsg(id, &ui);
        return ui.m_bEnabled;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(UndoLogTest, DataUndoPutsBackEveryRowFieldAndTable) {
    auto doc = Open("vz5a/save_429.qel");
    const CTestData before = doc->m_TestData.Snapshot();
    EXPECT_EQ(doc->SaveUndo(UNDO_DATA), 0);
    doc->m_TestData.m_vData[0].m_fDisp[1] += 0.5f;
    doc->m_TestData.m_vData[1].m_nMinute = 7;
    // The tables are rebuilt from the edited rows, so they no longer fit the snapshot either. Undo
    // has to bring back rows and tables together.
    doc->m_TestData.RebuildTables();
    doc->OnEditUndo();
    ExpectSameRows(doc->m_TestData.m_vData, before.m_vData);
    ASSERT_EQ(doc->m_TestData.m_vXtable.size(), before.m_vXtable.size());
    for (std::size_t i = 0; i < before.m_vXtable.size(); ++i) {
        EXPECT_EQ(doc->m_TestData.m_vXtable[i].m_fIncrement, before.m_vXtable[i].m_fIncrement);
        EXPECT_EQ(doc->m_TestData.m_vXtable[i].m_fTotal, before.m_vXtable[i].m_fTotal);
        EXPECT_EQ(doc->m_TestData.m_vXtable[i].m_fLevel, before.m_vXtable[i].m_fLevel);
    }
    ASSERT_EQ(doc->m_TestData.m_vZtable.size(), before.m_vZtable.size());
    for (std::size_t i = 0; i < before.m_vZtable.size(); ++i) {
        EXPECT_EQ(doc->m_TestData.m_vZtable[i].m_fLoad, before.m_vZtable[i].m_fLoad);
        EXPECT_EQ(doc->m_TestData.m_vZtable[i].m_fTotalDisp, before.m_vZtable[i].m_fTotalDisp);
    }
    EXPECT_TRUE(doc->m_Undo.m_Order.empty());
    // 32981 is the undo command. With its one snapshot used up, there is nothing left to take
    // back.
    EXPECT_FALSE(Enabled(*doc, 32981));
    EXPECT_FALSE(Enabled(*doc, 32984));
}

// SaveUndo returns 0 when it records a snapshot and 1 when it records nothing, either because the
// data equals the newest snapshot or because the kind is unknown, like 99 below.
TEST_F(UndoLogTest, EqualSnapshotsAreRecordedOnceAndGaugesAlwaysCount) {
    auto doc = Open("vz5a/save_429.qel");
    EXPECT_EQ(doc->SaveUndo(UNDO_DATA), 0);
    EXPECT_EQ(doc->SaveUndo(UNDO_DATA), 1);
    EXPECT_TRUE(Enabled(*doc, 32981));
    // With the eight pressure channels a gauge-only edit is still a change.
    doc->m_bNoExtraPressure = 0;
    doc->m_TestData.m_vData[2].m_fDisp[3] += 0.01f;
    EXPECT_FALSE(doc->IsDataSameAsUndoTop());
    EXPECT_EQ(doc->SaveUndo(UNDO_DATA), 0);
    // Two snapshots remain from four calls: the first one and the one after the gauge edit. The
    // repeat and the unknown kind added nothing, so the order list holds two entries as well.
    EXPECT_EQ(doc->m_Undo.m_Data.size(), 2u);
    EXPECT_EQ(doc->SaveUndo(99), 1);
    EXPECT_EQ(doc->m_Undo.m_Order.size(), 2u);
}

TEST_F(UndoLogTest, ViewUndoTakesBackRowsAndSignTogether) {
    auto doc = Open("vz5a/save_429.qel");
    uint8_t sign = 0;
    // The local variable stands in for the view's sign flag, so the test can see both what the
    // snapshot reads and what undo writes back.
    docui::ViewHooks().signFlag = [&](CQEL_VZIVDoc&) { return sign; };
    docui::ViewHooks().setSignFlag = [&](CQEL_VZIVDoc&, uint8_t f) { sign = f; };
    const auto rows = doc->m_TestData.Snapshot().m_vData;
    EXPECT_EQ(doc->SaveUndo(UNDO_VIEW), 0);
    // One view snapshot pushes two entries, the rows first and the view on top. A single undo must
    // consume both; stopping after the top one would restore the sign but leave the rows negated.
    EXPECT_EQ(doc->m_Undo.m_Order, (std::vector<int>{UNDO_DATA, UNDO_VIEW}));
    for (Data_Struct& r : doc->m_TestData.m_vData)
        r.m_fDisp[0] = -r.m_fDisp[0];
    sign = 1;
    doc->OnEditUndo();
    EXPECT_EQ(sign, 0);
    EXPECT_TRUE(doc->m_Undo.m_Order.empty());
    ExpectSameRows(doc->m_TestData.m_vData, rows);
}

TEST_F(UndoLogTest, MarksComeBackWithTheirLabels) {
    auto doc = Open("vz5a/save_429.qel");
    std::vector<docui::CurveMark> marks = {{100, 1.5f, "A"}, {200, 2.5f, "B"}};
    docui::CurveHooks().getMarks = [&](CQEL_VZIVDoc&) { return marks; };
    docui::CurveHooks().setMarks = [&](CQEL_VZIVDoc&, const std::vector<docui::CurveMark>& m) { marks = m; };
    EXPECT_EQ(doc->SaveUndo(UNDO_MARK), 0);
    // Drops mark B after the snapshot. The hook reads and writes this same vector, so B can return
    // only through the setter called by undo.
    marks.pop_back();
    doc->OnEditUndo();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[1].strLabel, "B");
    EXPECT_EQ(marks[1].fSettlement, 2.5f);
}

TEST_F(UndoLogTest, UndoWaitsWhileADataBoxRecords) {
    for (int kind : {UNDO_DATA, UNDO_VIEW}) {
        SCOPED_TRACE(kind);
        auto doc = Open("vz5a/save_429.qel");
        doc->m_bLiveTest = 1;
        doc->m_bTestStarted = 1;
        // The snapshot holds the three rows of the opened file. Restoring it after the next
        // reading has arrived would throw that reading away.
        EXPECT_EQ(doc->SaveUndo(kind), 0);
        // The test thread appends a reading after the snapshot.
        Data_Struct row = doc->m_TestData.m_vData.back();
        row.m_strTime = "2024-03-07 11:00:00";
        doc->m_TestData.m_vData.push_back(row);
        EXPECT_FALSE(Enabled(*doc, 32981));
        doc->OnEditUndo();
        // Four rows show that the direct call was refused too, and not just the menu item
        // disabled. Had undo run, three would be left.
        EXPECT_EQ(doc->m_TestData.m_vData.size(), 4u);
        // A manual-record document has no data box: undo works there.
        doc->m_bManualRecordDoc = 1;
        EXPECT_TRUE(Enabled(*doc, 32981));
        doc->OnEditUndo();
        EXPECT_EQ(doc->m_TestData.m_vData.size(), 3u);
        EXPECT_TRUE(doc->m_Undo.m_Order.empty());
    }
    // A setup snapshot newest: undo stays open while the box records.
    auto doc = Open("vz5a/save_429.qel");
    doc->m_bLiveTest = 1;
    doc->m_bTestStarted = 1;
    EXPECT_EQ(doc->SaveUndo(UNDO_SENSOR), 0);
    EXPECT_TRUE(Enabled(*doc, 32981));
}

TEST_F(UndoLogTest, SensorUndoRestoresChannelsAndRecordCodes) {
    auto doc = Open("vz5a/save_429.qel");
    CSensorSetDlg& s = doc->m_SensorSetDlg;
    // This points at the live dialog, not at a copy. The values must be copied into the arrays
    // before the edits below, or the final checks would compare the dialog with itself.
    const CSensorSetDlg* before = &s;
    int channels[16];
    uint8_t dirs[16];
    float corrections[16];
    for (int i = 0; i < 16; ++i) {
        channels[i] = before->m_bChannel[i];
        dirs[i] = before->m_byDirection[i];
        corrections[i] = before->m_fCorrection[i];
    }
    EXPECT_EQ(doc->SaveUndo(UNDO_SENSOR), 0);
    s.m_bChannel[6] = 1;
    s.m_byDirection[0] = 0;
    s.m_fCorrection[2] = 0.3f;
    // The record keeps its own channel codes beside the sensor setup. This matches the direction
    // set to 0 above, so undo has to correct both places.
    doc->m_TestData.m_cChannelCode[0] = '3';
    doc->OnEditUndo();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(s.m_bChannel[i], channels[i]) << i;
        EXPECT_EQ(s.m_byDirection[i], dirs[i]) << i;
        EXPECT_EQ(s.m_fCorrection[i], corrections[i]) << i;
        // The codes follow from the setup: direction 1 gives '2' and any other direction '3'; the
        // flag is 'T' for a channel in use and 'F' otherwise.
        EXPECT_EQ(doc->m_TestData.m_cChannelCode[i], dirs[i] == 1 ? '2' : '3') << i;
        EXPECT_EQ(doc->m_TestData.m_cChannelFlag[i], channels[i] ? 'T' : 'F') << i;
    }
}

TEST_F(UndoLogTest, LogEntriesReachBothRecordsAndTheExport) {
    auto doc = Open("vz5a/save_429.qel");
    doc->m_TestData.m_vLog.clear();
    doc->m_SavedData.m_vLog.clear();
    CDataSetDlg old;
    old.CopyFrom(doc->m_DataSetDlg);
    old.m_fFirstLoad = 200;
    old.m_fMaxLoad = 1000;
    old.m_fSingleLoad = 100;
    old.m_nLoadTime[2] = 15;
    // Making the document equal to the old scheme first leaves exactly the four fields set below
    // as differences, hence exactly four log entries.
    doc->m_DataSetDlg.CopyFrom(old);
    doc->m_DataSetDlg.m_fFirstLoad = 240;
    doc->m_DataSetDlg.m_fMaxLoad = 1200;
    doc->m_DataSetDlg.m_fSingleLoad = 120;
    doc->m_DataSetDlg.m_nLoadTime[2] = 20;
    doc->LogDataChanges(old);
    for (const CTestData* r : {&doc->m_TestData, &doc->m_SavedData}) {
        ASSERT_EQ(r->m_vLog.size(), 4u);
        // Entry texts are stored as GBK bytes, so the UTF-8 literal is converted before comparing.
        EXPECT_STREQ(r->m_vLog[0].m_szText, platform::text::Utf8ToGbk("首级荷载").c_str());
        EXPECT_EQ(r->m_vLog[0].m_fOld, 200.0f);
        EXPECT_EQ(r->m_vLog[0].m_fNew, 240.0f);
        EXPECT_STREQ(r->m_vLog[3].m_szText, platform::text::Utf8ToGbk("加载定时").c_str());
    }

    const std::string dir = m_dir.path().toStdString();
    docui::ShellHooks().fileDialog = [&](bool open, const std::string& ext, const std::string& name,
                                         const std::string& filter) -> std::optional<std::string> {
        EXPECT_FALSE(open);
        EXPECT_EQ(ext, "txt");
        EXPECT_EQ(name, "log");
        EXPECT_EQ(filter, "(*.txt)|*.TXT||");
        // The chosen name has no extension, yet the file is read back as log.txt: the export adds
        // the extension itself.
        return dir + "/log";
    };
    doc->OnCmdMsg(32986, nullptr);
    QFile f(QString::fromStdString(dir + "/log.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string bytes = f.readAll().toStdString();
    // Five lines, a header and four entries, of 80 bytes plus CR and LF each: 5 * 82 = 410.
    ASSERT_EQ(bytes.size(), 410u);
    // Builds an expected line. Padding is counted after conversion because the width is in GBK
    // bytes, two for a Chinese character. The text must not exceed 80 bytes, or the unsigned
    // subtraction wraps around.
    auto line = [](const std::string& utf8) {
        std::string gbk = platform::text::Utf8ToGbk(utf8);
        return gbk + std::string(80 - gbk.size(), ' ') + "\r\n";
    };
    // 28 bytes of label pairs and 2 for the last label's second character make 30, plus 6 tabs:
    // 36, so the header line gets 44 spaces of padding.
    EXPECT_EQ(platform::text::Utf8ToGbk("序号\t修改内容\t\t\t修改时间\t原始值\t新值").size(), 36u);
    // Both values are right-aligned to nine characters with two decimals, so 200 gets three
    // leading spaces and 1000 two. A space follows the new value before the padding starts.
    EXPECT_EQ(bytes, line("序号\t修改内容\t\t\t修改时间\t原始值\t新值") +
                         line("0\t首级荷载\t\t\t10:15:30\t   200.00\t   240.00 ") +
                         line("1\t最大荷载值\t\t\t10:15:30\t  1000.00\t  1200.00 ") +
                         line("2\t单级加荷值\t\t\t10:15:30\t   100.00\t   120.00 ") +
                         line("3\t加载定时\t\t\t10:15:30\t    15.00\t    20.00 "));

    // An empty log: the header only.
    doc->m_TestData.m_vLog.clear();
    EXPECT_EQ(doc->FormatLogExport(), line("序号\t修改内容\t\t\t修改时间\t原始值\t新值"));
}

TEST_F(UndoLogTest, EnglishLabelsAreCutTo31Bytes) {
    labels::SetUiLanguageSource([] { return 1; });
    CQEL_VZIVDoc doc;
    CDataSetDlg old;
    old.CopyFrom(doc.m_DataSetDlg);
    // Adding to the current value guarantees a difference whatever the default is.
    doc.m_DataSetDlg.m_fSubsideMultiply = old.m_fSubsideMultiply + 1;
    doc.LogDataChanges(old);
    ASSERT_EQ(doc.m_TestData.m_vLog.size(), 1u);
    // The label is longer than an entry's text can hold; these are its first 31 bytes, ending
    // inside a word.
    EXPECT_STREQ(doc.m_TestData.m_vLog[0].m_szText, "Settlement Multiples Between Le");
    // Entries keep the label of the language they were made in.
    labels::SetUiLanguageSource([] { return 0; });
    CSensorSetDlg oldSensors;
    oldSensors.CopyFrom(doc.m_SensorSetDlg);
    doc.m_SensorSetDlg.m_fCorrection[0] = 0.2f;
    doc.LogSensorChanges(oldSensors);
    ASSERT_EQ(doc.m_TestData.m_vLog.size(), 2u);
    EXPECT_STREQ(doc.m_TestData.m_vLog[0].m_szText, "Settlement Multiples Between Le");
    // Sensor entries carry the channel number in front of the label, here channel 0.
    EXPECT_STREQ(doc.m_TestData.m_vLog[1].m_szText, platform::text::Utf8ToGbk("0号:位移值修订").c_str());
}

TEST_F(UndoLogTest, DataSettingLogsEachChangedValueOnce) {
    auto doc = Open("vz5a/save_429.qel");
    doc->m_TestData.m_vLog.clear();
    doc->m_SavedData.m_vLog.clear();
    doc->m_bTestStarted = 1;
    doc->m_DataSetDlg.m_fMaxLoad = 1000;
    doc->m_DataSetDlg.m_fFirstLoad = 200;
    doc->m_DataSetDlg.m_fSingleLoad = 100;
    doc->m_DataSetDlg.m_nLoadTime[2] = 15;
    std::vector<int> sent; // the run commands' copy of the send type
    // TearDown does not reset these hooks, and the one set next captures a local vector, so the
    // previous set is kept and put back at the end.
    const auto keptHooks = CQEL_VZIVDoc::GetHooks();
    CQEL_VZIVDoc::GetHooks().sendTypeChanged = [&sent](int type) { sent.push_back(type); };
    ScriptedUi ui;
    // The script is queued here and runs when the command below opens the dialog.
    ui.Dialog([](CDialog& dlg) {
        static_cast<CDataSetDlg&>(dlg).sendType = 2;
        CDlgItem* standard = dlg.GetDlgItem(1604);
        standard->SetCurSel(standard->GetCount() - 1); // the custom standard
        // Selecting an entry from code does not send the change notification, as in Win32, so it
        // is sent by hand to make the dialog react to the new standard.
        dlg.SendNotify(1604, CBN_SELCHANGE);
        // The time is typed as 15 here and as 20 further down. The log is to show one entry from
        // 15 to 20, with no trace of the steps between.
        dlg.SetDlgItemText(1574 + 2, "15");
        // Only the maximum load is typed. The first load of 240 and the single load of 120 checked
        // below follow in the dialog, a fifth and a tenth of 1200.
        dlg.SetDlgItemText(1595, "1200");
        dlg.SetDlgItemText(1574 + 2, "20");
        dlg.GetDlgItem(IDOK)->Click();
    });
    doc->OnCmdMsg(32827, nullptr);
    const auto& log = doc->m_TestData.m_vLog;
    std::vector<std::string> texts;
    for (const Log_Struct& e : log)
        texts.push_back(platform::text::GbkToUtf8(e.m_szText));
    // The order is that of the log's own comparison and not of typing: the time was edited first
    // but comes last.
    EXPECT_EQ(texts, (std::vector<std::string>{"首级荷载", "最大荷载值", "单级加荷值", "加载定时"}));
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].m_fNew, 240.0f);
    EXPECT_EQ(log[1].m_fNew, 1200.0f);
    EXPECT_EQ(log[2].m_fNew, 120.0f);
    EXPECT_EQ(log[3].m_fOld, 15.0f);
    EXPECT_EQ(log[3].m_fNew, 20.0f);
    EXPECT_EQ(doc->m_SavedData.m_vLog.size(), 4u);
    EXPECT_EQ(doc->m_TestData.m_nLoadTime[2], 20);
    EXPECT_EQ(doc->m_Undo.m_Order, std::vector<int>{UNDO_SETTINGS});
    EXPECT_EQ(sent, std::vector<int>{2});

    // Confirmed unchanged: no snapshot, no entry.
    ui.Dialog(IDOK);
    doc->OnCmdMsg(32827, nullptr);
    EXPECT_EQ(doc->m_TestData.m_vLog.size(), 4u);
    EXPECT_EQ(doc->m_Undo.m_Order, std::vector<int>{UNDO_SETTINGS});

    // Cancelled after the dialog changed the column switches: everything goes back.
    const int checkTime = doc->m_DataSetDlg.m_CheckTime;
    const int checkP = doc->m_DataSetDlg.m_CheckP;
    ui.Dialog([](CDialog& dlg) {
        auto& scheme = static_cast<CDataSetDlg&>(dlg);
        // The script writes to the scheme's fields directly, past the controls, so cancelling has
        // to restore the values themselves.
        scheme.m_CheckTime = !scheme.m_CheckTime;
        scheme.m_CheckP = !scheme.m_CheckP;
        scheme.m_nNoStress = 1;
        scheme.m_fMaxLoad = 5;
        scheme.sendType = 3;
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    doc->OnCmdMsg(32827, nullptr);
    EXPECT_EQ(doc->m_DataSetDlg.m_CheckTime, checkTime);
    EXPECT_EQ(doc->m_DataSetDlg.m_CheckP, checkP);
    EXPECT_EQ(doc->m_DataSetDlg.m_nNoStress, 0);
    EXPECT_EQ(doc->m_DataSetDlg.m_fMaxLoad, 1200.0f);
    EXPECT_EQ(doc->m_DataSetDlg.sendType, 2);
    // What counts is the last type sent, which must match the restored scheme; how often it was
    // sent during the cancelled dialog is left open.
    EXPECT_EQ(sent.back(), 2);
    EXPECT_EQ(doc->m_Undo.m_Order, std::vector<int>{UNDO_SETTINGS});

    // Undoing the scheme tells the run commands again.
    const std::size_t before = sent.size();
    doc->OnCmdMsg(32981, nullptr);
    EXPECT_EQ(doc->m_DataSetDlg.m_fMaxLoad, 1000.0f);
    EXPECT_EQ(sent.size(), before + 1);
    CQEL_VZIVDoc::GetHooks() = keptHooks;
}

// A reading deleted while a DBJ15-60 standard leaves each level's minute-0 reading out of the
// shown rows, the standard then changed to one that shows every row, and both taken back: every
// recorded reading is there again, in its place (a save writes them all).
TEST_F(UndoLogTest, DeletedReadingUndoneAfterAChangeOfStandardComesBackWithItsLevel) {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    doc->m_nVZ6Mode = 1;
    doc->BuildStandardCatalogue();
    doc->m_InitSetDlg.m_nExpType = 0;
    doc->m_bAnalysisDoc = 1;
    // Selects standard 0 and keeps its index for the later switch; the next line confirms that it
    // leaves no readings out.
    const int shownAll = doc->m_DataSetDlg.m_nStandard = 0;
    ASSERT_FALSE(doc->IsDBJ1560Standard());
    int dbj = 0;
    while (dbj < int(doc->m_ExpList[0].m_GuiFanList.size())) {
        // IsDBJ1560Standard judges the standard currently selected, so each candidate is selected
        // before asking. The loop ends with the found one still in force.
        doc->m_DataSetDlg.m_nStandard = dbj;
        if (doc->IsDBJ1560Standard())
            break;
        ++dbj;
    }
    ASSERT_TRUE(doc->IsDBJ1560Standard());
    for (int ch = 0; ch < 4; ++ch) {
        doc->m_SensorSetDlg.m_bChannel[ch] = 1;
        doc->m_SensorSetDlg.m_byDirection[ch] = 1;
    }
    CTestData& t = doc->m_TestData;
    // Level 100 has readings at minutes 0, 5 and 15, level 200 at minutes 0 and 5. Without the two
    // at minute 0, the rows shown are 08:05, 08:15 and 08:25.
    const std::pair<float, const char*> readings[] = {{100.0f, "08:00:00"},
                                                      {100.0f, "08:05:00"},
                                                      {100.0f, "08:15:00"},
                                                      {200.0f, "08:20:00"},
                                                      {200.0f, "08:25:00"}};
    for (const auto& [load, time] : readings) {
        Data_Struct row;
        row.m_fControlLoad = row.m_fLoad = load;
        row.m_strTime = std::string("2024-03-07 ") + time;
        for (int ch = 0; ch < 4; ++ch)
            row.m_fDisp[ch] = load / 1000.0f;
        t.m_vData.push_back(row);
    }
    t.m_strTestDate = "2024-03-07";
    t.RebuildTables();
    ASSERT_TRUE(t.m_bDBJFiltered);
    // CompleteRows also returns the readings left out of m_vData, so it gives all five, and the
    // comparison at the end can notice a lost hidden one.
    const RowVector before = t.CompleteRows();
    ASSERT_EQ(before.size(), 5u);
    ASSERT_EQ(t.m_vData.size(), 3u); // each level's minute-0 reading left out

    // The 200 kN level's only shown reading deleted (its minute-0 reading goes with the level).
    doc->SaveUndo(UNDO_DATA);
    // Index 2 counts shown rows, so this is the 08:25 reading and not the third one recorded.
    t.m_vData.erase(t.m_vData.begin() + 2);
    t.RebuildTables();
    // The loading scheme confirmed with a standard that shows every row, and both taken back.
    doc->SaveUndo(UNDO_SETTINGS);
    doc->m_DataSetDlg.m_nStandard = shownAll;
    t.Recalculate();
    doc->OnEditUndo();
    ASSERT_EQ(doc->m_DataSetDlg.m_nStandard, dbj);
    doc->OnEditUndo();

    ExpectSameRows(t.CompleteRows(), before);
}
