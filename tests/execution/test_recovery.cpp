// Continuing an interrupted test: the autosave of a running test, the recover command with the
// free-node dialog, the open of the autosave and the test thread carrying on from its last row.
#include "document/docui.h"
#include "document/recoveryhooks.h"
#include "execution/recovernet.h"
#include "execution/recovery.h"
#include "execution/runcommands.h"
#include "execution/testrun.h"
#include "platform/ui/menu.h"
#include "resource.h"
#include "setup/standardcatalogue.h"
#include "runfixture.h"
#include "scripted.h"
#include "shell/multidoctemplate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>

namespace {

RowVector Rows(const std::vector<float>& controlLoads) {
    RowVector rows;
    for (float load : controlLoads) {
        Data_Struct r;
        r.m_fControlLoad = load;
        rows.push_back(r);
    }
    return rows;
}

} // namespace

// The held step again, then on by the newest fall of the control load, whatever unloading levels
// the scheme lists.
TEST(Recovery, UnloadingStepsCarryOnFromTheRecordedStep) {
    const struct {
        std::vector<float> loads;
        int steps;
        std::vector<int> expected;
    } cases[] = {
        {{900, 1000, 1000, 800, 800}, 5, {800, 600, 400, 200, 0}}, // first step held
        {{1000, 800, 800, 600}, 5, {600, 400, 200, 0}},            // third step
        {{1000, 667, 667}, 3, {667, 334, 0}},                      // s = 333
        {{950, 634, 634}, 3, {634, 318, 0}},                       // from where the loading ended
        {{1000, 500, 0, 0}, 2, {0}},                               // the last step
        {{1000, 667, 334, 0}, 3, {0}},
        {{200, 100, 300, 100}, 2, {100, 0}}, // falls before a rise do not count
    };
    for (const auto& c : cases)
        EXPECT_EQ(recovery::RecoveredUnloadSteps(Rows(c.loads), c.steps), c.expected) << c.loads.size() << " rows";
}

TEST(Recovery, CheckTakesTheRunStateFromTheRecord) {
    ScriptedUi ui;
    CQEL_VZIVDoc doc;
    ui.Box(IDOK);
    EXPECT_FALSE(doc.CheckRecovery());
    EXPECT_EQ(ui.Texts(), QStringList{"数据中无记录，无法恢复"});

    doc.m_TestData.m_nADH = 3200;
    doc.m_TestData.m_nADL = 640;
    doc.m_TestData.m_fLoadEmend = 5.7f;
    doc.m_TestData.m_bChannelUsed[0] = doc.m_TestData.m_bChannelUsed[2] = true;
    doc.m_TestData.m_fAdjustValues[2] = 12.5f;
    auto rows = Rows({100, 200, 200, 300.2f, 300.2f});
    rows[2].m_fDisp[0] = 1.0f;
    rows[2].m_fDisp[1] = 50.0f; // a gauge not in use
    rows[2].m_fDisp[2] = 2.0f;
    doc.m_TestData.m_vData = rows;
    ASSERT_TRUE(doc.CheckRecovery());
    EXPECT_EQ(doc.m_nPressureFull, 3200);
    EXPECT_EQ(doc.m_nPressureZero, 640);
    EXPECT_EQ(doc.m_nLoadTolerance, 5);
    EXPECT_EQ(doc.m_bChannelOn[0], 1);
    EXPECT_EQ(doc.m_bChannelOn[1], 0);
    EXPECT_EQ(doc.m_bChannelAlive[2], 1);
    EXPECT_EQ(doc.m_fGaugeZero[2], 12.5f);
    EXPECT_EQ(doc.m_nTargetLoad, 300);
    EXPECT_FLOAT_EQ(doc.m_fLevelEndAverage, 1.5f);
    EXPECT_EQ(doc.m_nRecoverUnloading, 0);

    doc.m_TestData.m_vData = Rows({1000, 1000, 800});
    ASSERT_TRUE(doc.CheckRecovery());
    EXPECT_EQ(doc.m_nRecoverUnloading, 1) << "the load last fell: the test was unloading";
    doc.m_nRecoverUnloading = 0;
    doc.m_TestData.m_vData = Rows({100, 100});
    ASSERT_TRUE(doc.CheckRecovery());
    EXPECT_EQ(doc.m_fLevelEndAverage, 0.0f) << "one level only";
    EXPECT_EQ(doc.m_nRecoverUnloading, 0);
}

TEST(Recovery, FreeNodeDialogListsTheFreeNodesAndYieldsTheChosenAddress) {
    theApp.m_NodeTable = {
        {0x12, 0x00ABCDEF, 0, nullptr}, {0x07, 0x1234, 0, nullptr}, {0x05, 0x99, 0, nullptr}};
    CQEL_VZIVDoc bound;
    theApp.m_NodeTable[0].m_pDoc = &bound;
    ScriptedUi ui;
    QStringList listed;
    ui.Dialog([&](CDialog& dlg) {
        CDlgItem* ids = dlg.GetDlgItem(1163);
        ASSERT_NE(ids, nullptr);
        for (int i = 0; i < ids->GetCount(); ++i)
            listed << ids->GetLBText(i);
        EXPECT_FALSE(dlg.GetDlgItem(1010)->IsWindowVisible());
        EXPECT_EQ(dlg.GetDlgItemText(1526), "请选择所要恢复的节点:");
        QDir().mkpath(QString(QEL_BINARY_DIR) + "/grabs");
        dlg.GetDlgItem(IDOK)->widget()->window()->grab().save(QString(QEL_BINARY_DIR) +
                                                              "/grabs/dialog165_recovernet.png");
        ids->SetCurSel(1);
        dlg.SendNotify(1163, CBN_SELCHANGE); // the address list follows
        dlg.GetDlgItem(IDOK)->Click();
    });
    CRecoverNet dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(listed, (QStringList{"00001234", "00000099"}));
    EXPECT_EQ(dlg.m_nAddress, 0x05);

    // No free node: OK asks for one and the dialog stays open.
    theApp.m_NodeTable = {{0x12, 1, 0, &bound}};
    ui.Dialog([&](CDialog& d) {
        d.GetDlgItem(IDOK)->Click();
        d.GetDlgItem(IDCANCEL)->Click();
    });
    ui.Box(IDOK);
    CRecoverNet empty;
    EXPECT_EQ(empty.DoModal(), IDCANCEL);
    EXPECT_EQ(ui.Texts(), QStringList{"请选择节点"});
    theApp.m_NodeTable.clear();
}

namespace {

// A slow test on the simulated box 05, its autosave in a private program folder, and the
// recover command's document template.
class RecoveryRun : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        qputenv("QEL_VZIV_HOME", m_home.path().toUtf8());
        recovery::InstallIntoProgram();
        m_previousLevel = docui::ShellHooks().userLevel;
        docui::ShellHooks().userLevel = [] { return 2; };
        m_template = std::make_unique<CMultiDocTemplate>(IDR_QEL_VZIVTYPE, nullptr);
        theApp.m_pDocTemplate = m_template.get();
        for (int c = 0; c < 4; ++c)
            Box().m_gauges[size_t(c)].present = true;
    }
    void TearDown() override {
        for (CQEL_VZIVDoc* d : m_template->GetDocuments())
            runctl::EndThread(*d);
        theApp.m_pDocTemplate = nullptr;
        m_template.reset();
        theApp.m_NodeTable.clear();
        CQEL_VZIVApp::GetReportHooks() = {};
        docrecovery::GetHooks() = {};
        CMultiDocTemplate::GetHooks().closeDocument = nullptr;
        docui::ShellHooks().userLevel = m_previousLevel;
        qunsetenv("QEL_VZIV_HOME");
        RunTest::TearDown();
    }
    void Prepare(CQEL_VZIVDoc& d) {
        ASSERT_NO_FATAL_FAILURE(PrepareSlowTest(d, Box()));
        for (int c = 0; c < 4; ++c) {
            d.m_SensorSetDlg.m_bChannel[c] = 1;
            d.m_SensorSetDlg.m_bChannelAvailable[c] = 1;
        }
        // A correction on gauge 1: the continued readings must not jump by it.
        d.m_SensorSetDlg.m_fCorrection[0] = 0.5f;
        d.m_InitSetDlg.m_strPileNo = "R7";
        d.m_DataSetDlg.m_fPressureCoef = 1.0f;
        CDataSetDlg& s = d.m_DataSetDlg;
        s.m_fMaxLoad = 400;
        s.m_nLoadGread = 4;
        s.m_nUnloadGread = 2;
        s.m_nLastTime = 30;
    }
    // An autosave of test R7 holding two levels, written as the running test writes it.
    std::string WriteShortAutosave() {
        CQEL_VZIVDoc a;
        a.m_nNodeAddr = 5;
        Prepare(a);
        const bool on[16] = {true, true, true, true};
        int minute = 0;
        for (float load : {100.0f, 100.0f, 200.0f, 200.0f}) {
            Data_Struct r;
            r.m_fControlLoad = r.m_fLoad = load;
            r.m_strTime = QString::asprintf("2026-12-12 09:%02d:00", minute += 5).toStdString();
            for (int c = 0; c < 4; ++c)
                r.m_fDisp[c] = load / 100.0f + 0.1f * float(c);
            a.AddReading(on, r, true);
        }
        EXPECT_TRUE(recovery::WriteAutosave(a));
        return CFileORG::AutosavePath("R7");
    }
    static QByteArray FileBytes(const std::string& path) {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_home;
    std::unique_ptr<CMultiDocTemplate> m_template;
    std::function<int()> m_previousLevel;
};

bool SameRow(const Data_Struct& a, const Data_Struct& b) {
    if (a.m_fControlLoad != b.m_fControlLoad || a.m_fLoad != b.m_fLoad || a.m_strTime != b.m_strTime)
        return false;
    for (int c = 0; c < 4; ++c)
        if (std::fabs(a.m_fDisp[c] - b.m_fDisp[c]) > 0.00001f)
            return false;
    return true;
}

} // namespace

// The run is killed right after an autosave (at a scheduled reading of level 300, or of the
// first unloading step); the autosave holds every row, and recovering it on node 05 continues
// that level or step without a loading phase and without a jump of the displacements.
TEST_F(RecoveryRun, KilledRunContinuesFromItsAutosaveOnTheFreeNode) {
    const struct {
        const char* name;
        int killLevel;                  // control load of the level or step the run is killed in
        bool unloading;                 // killed in an unloading step
        std::vector<float> levelsAfter; // control loads of the continued record's last levels
    } cases[] = {
        {"level 300, 15-minute reading", 300, false, {300, 400, 200, 0}},
        {"first unloading step", 200, true, {200, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Box().Reset();
        auto run = std::make_unique<CQEL_VZIVDoc>();
        CQEL_VZIVDoc& a = *run;
        a.m_nNodeAddr = 5;
        Prepare(a);
        size_t rowsWritten = 0;
        std::atomic<bool> killed{false};
        runctl::GetHooks().autosave = [&](CQEL_VZIVDoc& d) {
            ASSERT_TRUE(recovery::WriteAutosave(d));
            rowsWritten = d.m_TestData.m_vData.size();
            const bool due =
                c.unloading ? d.m_bUnloading && d.m_TestData.m_vData.back().m_fControlLoad == 200.0f
                            : d.m_nLevelLoad == c.killLevel && !d.m_bAddingLoad && d.m_nReadingIndex == 3;
            if (due && !killed) {
                killed = true;
                d.m_bStopThread = 1; // the process dies: the thread goes no further
            }
        };
        {
            ScriptedUi ui;
            runctl::CreateTestThread(a);
            ASSERT_TRUE(runctl::StartTest(a));
            RunUntilEnded(a);
        }
        ASSERT_TRUE(killed);
        EXPECT_EQ(runctl::ExitCode(a), runctl::kExitStopped);
        const RowVector before = a.m_TestData.m_vData;
        ASSERT_EQ(before.size(), rowsWritten) << "the autosave was written at the last row";
        const std::string path = CFileORG::AutosavePath("R7");
        ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));

        // Opened as a file, the autosave holds every row.
        {
            CQEL_VZIVDoc reopened;
            ASSERT_TRUE(reopened.OnOpenDocument(path));
            ASSERT_EQ(reopened.m_TestData.m_vData.size(), before.size());
            for (size_t i = 0; i < before.size(); ++i)
                ASSERT_TRUE(SameRow(reopened.m_TestData.m_vData[i], before[i])) << i;
            EXPECT_EQ(reopened.m_bAnalysisDoc, 1);
            EXPECT_EQ(reopened.m_bRecovery, 0) << "an ordinary open";
        }

        // The recover command: node 05 chosen, the autosave opened.
        runctl::GetHooks().autosave = [](CQEL_VZIVDoc& d) { recovery::WriteAutosave(d); };
        theApp.m_NodeTable = {{0x05, 0x1234, 0, nullptr}};
        CQEL_VZIVApp::GetReportHooks().chooseOpenFile = [&] { return QString::fromStdString(path); };
        ScriptedUi ui;
        ui.Dialog([](CDialog& dlg) { dlg.GetDlgItem(IDOK)->Click(); });
        theApp.OnRecoverProject();
        ASSERT_EQ(m_template->GetDocuments().size(), 1u);
        CQEL_VZIVDoc& b = *m_template->GetDocuments().front();
        EXPECT_EQ(b.m_bRecovery, 1);
        EXPECT_EQ(b.m_bLiveTest, 1);
        EXPECT_EQ(b.m_bAnalysisDoc, 0);
        EXPECT_EQ(b.m_nNodeAddr, 5);
        EXPECT_EQ(theApp.m_NodeTable[0].m_pDoc, &b);
        EXPECT_EQ(b.m_nTargetLoad, c.killLevel);
        EXPECT_EQ(b.m_nRecoverUnloading, c.unloading ? 1 : 0);
        ASSERT_NE(b.m_hTestThread, nullptr) << "created parked";
        EXPECT_FALSE(runctl::HasEnded(b));

        // Start: the continued test.
        ui.Dialog(IDOK); // start dialog
        ui.Box(IDOK);    // completion
        runctl::OnStartTest(b);
        RunUntilEnded(b);
        EXPECT_EQ(runctl::ExitCode(b), runctl::kExitNormal);
        EXPECT_EQ(b.m_bRecovery, 0) << "cleared when the test ended";
        EXPECT_EQ(ui.Texts().value(0), "恭喜,实验:P1,IP: 5成功结束");

        const auto& rows = b.m_TestData.m_vData;
        ASSERT_GT(rows.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_TRUE(SameRow(rows[i], before[i])) << i;
        // The first continued row: same level or step, its load held, no jump.
        const Data_Struct& last = before.back();
        const Data_Struct& next = rows[before.size()];
        EXPECT_EQ(next.m_fControlLoad, float(c.killLevel));
        EXPECT_NEAR(next.m_fLoad, float(c.killLevel), 5.0f) << "held, not loaded again from 0";
        // A step continued from its minute-0 reading is next read after its interval: its gauges
        // have only rebounded meanwhile.
        for (int ch = 0; ch < 4; ++ch) {
            if (c.unloading) {
                EXPECT_LE(next.m_fDisp[ch], last.m_fDisp[ch] + 0.05f) << "gauge " << ch + 1;
                EXPECT_GE(next.m_fDisp[ch], last.m_fDisp[ch] - 1.0f) << "gauge " << ch + 1;
            } else {
                EXPECT_NEAR(next.m_fDisp[ch], last.m_fDisp[ch], 0.05f) << "gauge " << ch + 1;
            }
        }
        // No loading phase: every continued row of that level keeps its load.
        for (size_t i = before.size(); i < rows.size() && rows[i].m_fControlLoad == float(c.killLevel); ++i)
            EXPECT_GE(rows[i].m_fLoad, float(c.killLevel) - 5.0f) << i;
        // The levels that follow.
        std::vector<float> levels;
        for (size_t i = before.size() - 1; i < rows.size(); ++i)
            if (levels.empty() || levels.back() != rows[i].m_fControlLoad)
                levels.push_back(rows[i].m_fControlLoad);
        EXPECT_EQ(levels, c.levelsAfter);

        runctl::EndThread(b);
        m_template->CloseAllDocuments();
        theApp.m_NodeTable.clear();
        QFile::remove(QString::fromStdString(path));
    }
}

// A one-decimal test (a rock-foundation test, which the integer-load type list lacks at its
// place) autosaved in the middle of its second level comes back from the recover command as the
// same one-decimal test: its type, its loads with their decimals and its scheme.
TEST_F(RecoveryRun, OneDecimalTestIsRecoveredOneDecimal) {
    std::vector<float> loads;
    {
        CQEL_VZIVDoc a;
        a.m_nNodeAddr = 5;
        a.m_nVZ6Mode = 1;
        a.BuildStandardCatalogue();
        Prepare(a);
        a.m_InitSetDlg.m_nExpType = catalogue::PositionOf(1, EXP_ROCK_FOUNDATION);
        ASSERT_NE(catalogue::ExpTypeAt(0, a.m_InitSetDlg.m_nExpType), EXP_ROCK_FOUNDATION);
        a.m_InitSetDlg.m_strComboExpType = a.m_ExpTypeNames[size_t(a.m_InitSetDlg.m_nExpType)];
        a.m_DataSetDlg.m_fMaxLoad = 412.5f;
        const bool on[16] = {true, true, true, true};
        int minute = 0;
        for (float load : {102.5f, 102.5f, 205.0f, 205.0f}) {
            Data_Struct r;
            r.m_fControlLoad = load;
            r.m_fLoad = load + 0.3f;
            r.m_strTime = QString::asprintf("2026-12-12 09:%02d:00", minute += 5).toStdString();
            for (int c = 0; c < 4; ++c)
                r.m_fDisp[c] = load / 100.0f + 0.1f * float(c);
            a.AddReading(on, r, true);
            loads.push_back(r.m_fLoad);
        }
        ASSERT_TRUE(recovery::WriteAutosave(a));
    }
    const std::string path = CFileORG::AutosavePath("R7");
    theApp.m_NodeTable = {{0x05, 0x1234, 0, nullptr}};
    CQEL_VZIVApp::GetReportHooks().chooseOpenFile = [&] { return QString::fromStdString(path); };
    ScriptedUi ui;
    ui.Dialog(IDOK); // the free node
    theApp.OnRecoverProject();
    ASSERT_EQ(m_template->GetDocuments().size(), 1u) << ui.Texts().join(" | ").toStdString();
    CQEL_VZIVDoc& b = *m_template->GetDocuments().front();
    EXPECT_EQ(b.m_bRecovery, 1);
    EXPECT_TRUE(b.IsVZ6Mode()) << "a one-decimal test";
    EXPECT_EQ(b.IsOneDecimalReport(), 1) << "reported with one decimal";
    EXPECT_EQ(catalogue::ExpTypeAt(b.m_nVZ6Mode, b.m_InitSetDlg.m_nExpType), EXP_ROCK_FOUNDATION);
    EXPECT_EQ(b.m_InitSetDlg.m_strComboExpType, b.m_ExpTypeNames[size_t(catalogue::PositionOf(1, EXP_ROCK_FOUNDATION))]);
    EXPECT_FLOAT_EQ(b.m_DataSetDlg.m_fMaxLoad, 412.5f);
    const auto& rows = b.m_TestData.m_vData;
    ASSERT_EQ(rows.size(), loads.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_FLOAT_EQ(rows[i].m_fLoad, loads[i]) << "row " << i;
    EXPECT_EQ(b.m_nTargetLoad, 205) << "the level it was lost in";
    runctl::EndThread(b);
    m_template->CloseAllDocuments();
}

TEST_F(RecoveryRun, RecoverCommandRefusesADocumentFile) {
    const QString qel = m_home.path() + "/done.QEL";
    {
        QFile f(qel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("QEL");
    }
    theApp.m_NodeTable = {{0x05, 0x1234, 0, nullptr}};
    CQEL_VZIVApp::GetReportHooks().chooseOpenFile = [&] { return qel; };
    ScriptedUi ui;
    ui.Dialog([](CDialog& dlg) { dlg.GetDlgItem(IDOK)->Click(); });
    ui.Box(IDOK);
    int stateAfterOpen = -1;
    docrecovery::GetHooks().setRecoverState = [&](int s) {
        theApp.m_nRecoverState = s;
        stateAfterOpen = s;
    };
    theApp.OnRecoverProject();
    EXPECT_EQ(ui.Texts(), QStringList{"只能恢复ORG文件!"});
    EXPECT_EQ(stateAfterOpen, 3);
    EXPECT_TRUE(m_template->GetDocuments().empty());
    EXPECT_EQ(theApp.m_NodeTable[0].m_pDoc, nullptr) << "no node bound";
    EXPECT_EQ(theApp.m_nRecoverState, 0);
}

TEST(Recovery, RecoverProjectIsInTheFileMenus) {
    const struct {
        unsigned menu;
        unsigned neighbour; // the item before it (frame menu) or after it (document menus)
        bool before;
        const char* text;
    } cases[] = {{IDR_MAINFRAME, 32821, true, "恢复工程"},
                 {IDR_QEL_VZIVTYPE, 32905, false, "恢复工程"},
                 {IDR_QEL_VZIVTYPE_EN, 32905, false, "Recover project"}};
    for (const auto& c : cases) {
        const platform::MenuResource* menu = platform::FindMenuResource(c.menu);
        ASSERT_NE(menu, nullptr);
        const auto& file = menu->items.front().items;
        auto recover = std::find_if(file.begin(), file.end(), [](const auto& i) { return i.nID == 32867; });
        ASSERT_NE(recover, file.end()) << c.menu;
        EXPECT_EQ(recover->text, c.text);
        if (c.before) {
            ASSERT_NE(recover, file.begin());
            EXPECT_EQ((recover - 1)->nID, c.neighbour);
        } else {
            ASSERT_NE(recover + 1, file.end());
            EXPECT_EQ((recover + 1)->nID, c.neighbour);
        }
        EXPECT_EQ(std::count_if(file.begin(), file.end(), [](const auto& i) { return i.nID == 32867; }), 1);
    }
    // The pop-ups of the document menus' "文件" keep their positions (language files use them).
    const auto& file = platform::FindMenuResource(IDR_QEL_VZIVTYPE)->items.front().items;
    EXPECT_EQ(file[9].text, "打印>>");
}

// Recovery opens the ORG file through the ordinary open, whose access rule holds: below the
// administrator the file is refused and nothing is bound.
TEST_F(RecoveryRun, RecoveryOpensTheOrgFileOnlyAtTheAdministratorLevel) {
    const std::string path = WriteShortAutosave();
    CQEL_VZIVApp::GetReportHooks().chooseOpenFile = [&] { return QString::fromStdString(path); };
    const struct {
        int level;
        bool recovered;
    } cases[] = {{0, false}, {1, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        docui::ShellHooks().userLevel = [&c] { return c.level; };
        theApp.m_NodeTable = {{0x05, 0x1234, 0, nullptr}};
        ScriptedUi ui;
        ui.Dialog(IDOK); // the free node
        if (!c.recovered)
            ui.Box(IDOK);
        theApp.OnRecoverProject();
        EXPECT_EQ(theApp.m_nRecoverState, 0);
        if (!c.recovered) {
            EXPECT_EQ(ui.Texts(), QStringList{"当前权限不能查看ORG文件!"});
            EXPECT_TRUE(m_template->GetDocuments().empty());
            EXPECT_EQ(theApp.m_NodeTable[0].m_pDoc, nullptr) << "no node bound";
            continue;
        }
        EXPECT_TRUE(ui.Texts().isEmpty());
        ASSERT_EQ(m_template->GetDocuments().size(), 1u);
        CQEL_VZIVDoc& b = *m_template->GetDocuments().front();
        EXPECT_EQ(b.m_bRecovery, 1);
        EXPECT_EQ(theApp.m_NodeTable[0].m_pDoc, &b);
        runctl::EndThread(b);
        m_template->CloseAllDocuments();
    }
}

// A recovered test closed before its start: the close asks nothing (the test is not running),
// the parked thread ends at once, the node is free again and the autosave stays as it was, so
// the test can be recovered again.
TEST_F(RecoveryRun, ClosingARecoveredTestBeforeItsStartEndsItsThreadAndKeepsTheAutosave) {
    const std::string path = WriteShortAutosave();
    const QByteArray autosave = FileBytes(path);
    ASSERT_FALSE(autosave.isEmpty());
    auto& closeHook = CMultiDocTemplate::GetHooks().closeDocument;
    closeHook = [](CQEL_VZIVDoc& d) { return d.OnCloseDocument(); };
    runctl::InstallCloseHook();
    CQEL_VZIVApp::GetReportHooks().chooseOpenFile = [&] { return QString::fromStdString(path); };
    const size_t controls = runctl::KeptRunControls();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        theApp.m_NodeTable = {{0x05, 0x1234, 0, nullptr}};
        ScriptedUi ui;
        ui.Dialog(IDOK);
        theApp.OnRecoverProject();
        ASSERT_EQ(m_template->GetDocuments().size(), 1u);
        CQEL_VZIVDoc* b = m_template->GetDocuments().front();
        ASSERT_EQ(b->m_TestData.m_vData.size(), 4u) << "the whole record, again after a close";
        ASSERT_NE(b->m_hTestThread, nullptr);
        EXPECT_EQ(runctl::KeptRunControls(), controls + 1);
        const size_t framesBefore = net->m_frames.size();

        QElapsedTimer wall;
        wall.start();
        EXPECT_TRUE(m_template->CloseDocument(b));
        EXPECT_LT(wall.elapsed(), 6000) << "the parked thread ends at once, no 10-second wait";
        EXPECT_TRUE(ui.Texts().isEmpty()) << "nothing is asked";
        EXPECT_TRUE(m_template->GetDocuments().empty());
        EXPECT_EQ(theApp.m_NodeTable[0].m_pDoc, nullptr) << "the node serves another test";
        EXPECT_EQ(runctl::KeptRunControls(), controls) << "the run control went with the document";
        EXPECT_EQ(net->m_frames.size(), framesBefore) << "nothing was sent to the box";
        EXPECT_EQ(FileBytes(path), autosave) << "the autosave is kept as it was";
    }
    closeHook = nullptr;
}
