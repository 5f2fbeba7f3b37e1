// The send thread's walks over the documents against the simulated server: which packet goes
// when, the pacing, the end of a test, the upload switch, and a dead link (store and forward).
#include "document/qel_vzivdoc.h"
#include "gprs_fixture.h"
#include "upload/gprshooks.h"
#include "upload/gprsprogress.h"
#include "upload/gprssender.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <map>
#include <set>

namespace {

// Documents owned by the test; the sender reaches them under a lock as it would the UI's.
class TestDocuments : public gprs::DocumentSource {
public:
    CQEL_VZIVDoc& Add() {
        std::lock_guard lock(m);
        docs.push_back(std::make_unique<CQEL_VZIVDoc>());
        return *docs.back();
    }
    std::vector<int> Serials() override {
        std::lock_guard lock(m);
        std::vector<int> s;
        for (auto& d : docs)
            s.push_back(d->m_nDocSerial);
        return s;
    }
    bool With(int serial, const std::function<void(CQEL_VZIVDoc&)>& fn) override {
        std::lock_guard lock(m);
        for (auto& d : docs)
            if (d->m_nDocSerial == serial) {
                fn(*d);
                return true;
            }
        return false;
    }
    std::recursive_mutex m;
    std::vector<std::unique_ptr<CQEL_VZIVDoc>> docs;
};

struct Sender : GprsLinkFixture {
    std::shared_ptr<TestDocuments> docs = std::make_shared<TestDocuments>();
    std::unique_ptr<gprs::CGprsSender> sender;
    std::map<int, std::set<int>> scheduled; // serial -> flagged rows (absent: no flags known)
    std::vector<std::pair<int, int>> alarms;
    std::vector<std::string> statusTexts;
    std::vector<std::string> clearedTexts;
    int suspensions = 0;

    void SetUp() override {
        GprsLinkFixture::SetUp();
        sender = std::make_unique<gprs::CGprsSender>(docs);
        sender->onSuspend = [this] { ++suspensions; };
        auto& h = gprs::GetHooks();
        h.postAlarm = [this](CQEL_VZIVDoc& d, int kind) { alarms.push_back({d.m_nDocSerial, kind}); };
        h.statusText = [this](const std::string& t) { statusTexts.push_back(t); };
        h.clearStatusText = [this](const std::string& t) { clearedTexts.push_back(t); };
        h.scheduledRow = [this](const CQEL_VZIVDoc& d, int row) {
            auto it = scheduled.find(d.m_nDocSerial);
            return it == scheduled.end() ? -1 : int(it->second.count(row));
        };
    }
    void TearDown() override {
        gprs::GetHooks() = gprs::Hooks{};
        theApp.m_bGprsSuspended = 0;
        GprsLinkFixture::TearDown();
    }
    CQEL_VZIVDoc& LiveDoc(const char* pile) {
        CQEL_VZIVDoc& d = docs->Add();
        d.m_InitSetDlg.m_strDeviceId = "0000ABCD";
        d.m_InitSetDlg.m_strProjectName = "Test";
        d.m_InitSetDlg.m_strPileNo = pile;
        d.m_GPRSRegister.m_strEquipmentNo = "EQ-01";
        d.m_GPRSRegister.m_strUserName = "user1";
        d.m_GPRSRegister.m_strPersonnel = "p";
        d.m_GPRSRegister.m_strSiteAddress = "site";
        d.m_bLiveTest = 1;
        d.m_bStartConfirmed = 1;
        d.m_bTestStarted = 1;
        for (int k = 0; k < 4; ++k)
            d.m_bChannelOn[k] = 1;
        return d;
    }
    // A reading row at second `s` after 08:00:00 with control load `load`.
    void AddRow(CQEL_VZIVDoc& d, int s, float load) {
        Data_Struct r;
        r.m_fControlLoad = load;
        r.m_fLoad = load - 1.5f;
        r.m_strTime = QTime(8, 0, 0).addSecs(s).toString("HH:mm:ss").toStdString();
        r.m_fDisp[0] = float(s) / 100.0f;
        auto lock = d.m_TestData.Lock();
        d.m_TestData.m_vData.push_back(r);
    }
    void AddLog(CQEL_VZIVDoc& d, const char* text) {
        Log_Struct e;
        std::strncpy(e.m_szText, text, 31);
        e.m_Time = platform::OleDateTime(2024, 3, 7, 9, 0, 0);
        auto lock = d.m_SavedData.Lock();
        d.m_SavedData.m_vLog.push_back(e);
    }
    gprssim::TestRecord Server(const char* pile) const { return server->Test("EQ-01", pile); }
    // Second of the day of the completed readings the server holds.
    std::vector<int> ServerSeconds(const char* pile) const {
        std::vector<int> out;
        for (const auto& r : Server(pile).rows)
            out.push_back(int(std::lround(double(r.fDayFraction) * 86400.0)) - 8 * 3600);
        return out;
    }
    void Step(CQEL_VZIVDoc& d) { sender->StepDocument(d.m_nDocSerial); }
    // Two registered live tests whose starts the server has, each with a reading after it
    // waiting to go up.
    std::pair<CQEL_VZIVDoc*, CQEL_VZIVDoc*> TwoStartedTests(const char* pileA, const char* pileB) {
        CQEL_VZIVDoc& a = LiveDoc(pileA);
        CQEL_VZIVDoc& b = LiveDoc(pileB);
        for (CQEL_VZIVDoc* d : {&a, &b}) {
            d->m_bGprsRegistered = 1;
            AddRow(*d, 0, 100);
        }
        sender->Walk(); // both starts
        AddRow(a, 60, 100);
        AddRow(b, 60, 100);
        return {&a, &b};
    }
};

TEST_F(Sender, NothingBeforeRegistrationOrTheFirstRowThenStartRowsLogsAndEnd) {
    CQEL_VZIVDoc& d = LiveDoc("1-1");
    d.m_bTestStarted = 0;
    AddRow(d, 0, 100);
    Step(d);
    d.m_bGprsRegistered = 1;
    Step(d);
    EXPECT_EQ(server->PacketCount(), 0); // not registered, then not started
    d.m_bTestStarted = 1;
    d.m_TestData.m_vData.clear();
    Step(d);
    EXPECT_EQ(server->PacketCount(), 0); // no row yet

    AddRow(d, 0, 100);
    AddLog(d, "ABC");
    const qint64 t0 = Now();
    Step(d); // start packet, then the first log entry
    EXPECT_EQ(server->Kinds(), (std::vector<int>{11, 13}));
    EXPECT_EQ(d.m_nGprsRow, 0);
    EXPECT_EQ(d.m_nGprsLog, 1);
    auto writes = modem->Writes();
    // The start exchange (2 chunks, 2 s, the reply), 3 s, then the log entry.
    EXPECT_EQ(writes[2].first - writes[0].first, 200 + 2000 + 3000);
    EXPECT_EQ(Now() - t0, 2200 + 3000 + 2100 + 25000);

    Step(d); // the only row is provisional
    EXPECT_EQ(Server("1-1").nProvisional, 1);
    Step(d);
    EXPECT_EQ(server->PacketCount(), 3); // sent once as provisional

    AddRow(d, 60, 100);
    AddRow(d, 120, 200);
    AddLog(d, "DEF");
    AddLog(d, "GHI");
    Step(d); // row 0 completed, log 2
    Step(d); // row 1 completed (never provisional: it was overtaken), log 3
    Step(d); // row 2 provisional
    EXPECT_EQ(ServerSeconds("1-1"), (std::vector<int>{0, 60}));
    EXPECT_EQ(Server("1-1").logs.size(), 3u);
    EXPECT_EQ(Server("1-1").nProvisional, 2);

    // The test ends with rows and a log entry unsent: they go first, the end packet last.
    AddRow(d, 180, 100);
    AddRow(d, 240, 0);
    AddLog(d, "JKL");
    d.m_bTestEnded = 1;
    for (int i = 0; i < 6; ++i)
        Step(d);
    const auto t = Server("1-1");
    EXPECT_EQ(ServerSeconds("1-1"), (std::vector<int>{0, 60, 120, 180, 240}));
    EXPECT_EQ(t.logs.size(), 4u);
    EXPECT_EQ(t.logs.back().strText, "JKL");
    EXPECT_EQ(t.nStarts, 1);
    EXPECT_EQ(t.nEnds, 1);
    EXPECT_EQ(t.nRowRepeats + t.nLogRepeats, 0);
    EXPECT_EQ(server->Kinds().back(), 14);
    EXPECT_EQ(d.m_bGprsEndSent, 1);
    const int sent = server->PacketCount();
    Step(d);
    EXPECT_EQ(server->PacketCount(), sent);
}

// A run command writes its entry into the saved record, which the upload reads; a save copies
// the working record over the saved record. The entry stays in memory and in the file, and
// reaches the server once.
TEST_F(Sender, LogEntryOfARunCommandSurvivesSavesAndGoesOnce) {
    CQEL_VZIVDoc& d = LiveDoc("7-1");
    d.m_bGprsRegistered = 1;
    AddRow(d, 0, 100);
    AddLog(d, "START"); // as the start command writes it
    Step(d);            // start packet and the entry
    ASSERT_EQ(d.m_nGprsLog, 1);
    QTemporaryDir dir;
    const std::string path = dir.filePath("7-1.QEL").toStdString();
    for (int save = 0; save < 2; ++save) {
        ASSERT_TRUE(d.OnSaveDocument(path)) << save;
        ASSERT_EQ(d.m_SavedData.m_vLog.size(), 1u) << save;
        EXPECT_STREQ(d.m_SavedData.m_vLog[0].m_szText, "START");
    }
    AddLog(d, "PAUSE");
    for (int i = 0; i < 3; ++i)
        Step(d);
    const auto t = Server("7-1");
    ASSERT_EQ(t.logs.size(), 2u);
    EXPECT_EQ(t.logs[0].strText, "START");
    EXPECT_EQ(t.logs[1].strText, "PAUSE");
    EXPECT_EQ(t.nLogRepeats, 0);
    ASSERT_TRUE(d.OnSaveDocument(path));
    CQEL_VZIVDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path));
    ASSERT_EQ(back.m_SavedData.m_vLog.size(), 2u);
    EXPECT_STREQ(back.m_SavedData.m_vLog[0].m_szText, "START");
    EXPECT_STREQ(back.m_SavedData.m_vLog[1].m_szText, "PAUSE");
}

TEST_F(Sender, TestEndedBeforeItsStartWasAcceptedSendsStartReadingsThenEnd) {
    CQEL_VZIVDoc& d = LiveDoc("6-1");
    d.m_bGprsRegistered = 1;
    AddRow(d, 0, 100);
    AddRow(d, 60, 0);
    d.m_bTestEnded = 1;
    for (int i = 0; i < 5; ++i)
        Step(d);
    EXPECT_EQ(server->Kinds(), (std::vector<int>{11, 12, 12, 14}));
    EXPECT_EQ(ServerSeconds("6-1"), (std::vector<int>{0, 60}));
}

// The program lost a test whose start, first two readings and log entry the server took; the test
// continued from its file takes those positions when its record is the same test's, so the server
// gets the start and those readings once and no later reading is skipped; a file of another test
// of the same number, or of positions the record does not reach, is not taken.
TEST_F(Sender, ContinuedTestGoesOnWhereTheServerStandsWhenTheRememberedTestIsItself) {
    CQEL_VZIVDoc& lost = LiveDoc("R1");
    lost.m_bGprsRegistered = 1;
    AddRow(lost, 0, 100);
    AddLog(lost, "START");
    Step(lost); // start, log entry
    AddRow(lost, 60, 100);
    AddRow(lost, 120, 100);
    AddRow(lost, 180, 200);
    Step(lost); // row 0
    Step(lost); // row 1
    Step(lost); // row 2
    ASSERT_EQ(lost.m_nGprsRow, 3);
    ASSERT_EQ(ServerSeconds("R1"), (std::vector<int>{0, 60, 120}));

    struct Case {
        const char* name;
        int firstSecond; // of the continued record's first row
        int shift;       // seconds added to its later rows
        int rows;        // of the lost test's four
        bool taken;
    };
    const Case cases[] = {
        {"the same test", 0, 0, 4, true},
        {"the same test, its newest readings not in its file", 0, 0, 3, true},
        {"another test of the number", 5, 0, 4, false},
        {"acknowledged reading not in the record", 0, 7, 4, false},
        {"positions beyond the record", 0, 0, 2, false},
    };
    for (const Case& c : cases) {
        CQEL_VZIVDoc& back = LiveDoc("R1");
        back.m_bRecovery = 1;
        for (int k = 0; k < c.rows; ++k)
            AddRow(back, k == 0 ? c.firstSecond : 60 * k + c.shift, k < 3 ? 100.0f : 200.0f);
        AddLog(back, "START");
        EXPECT_EQ(gprs::RecallProgress(back), c.taken) << c.name;
        EXPECT_EQ(back.m_nGprsRow, c.taken ? 3 : -1) << c.name;
        EXPECT_EQ(back.m_nGprsLog, c.taken ? 1 : 0) << c.name;
    }

    // The continued test goes on: the newest reading, then its next one; no start, no repeat.
    CQEL_VZIVDoc& back = *docs->docs[1];
    back.m_bGprsRegistered = 1;
    AddRow(back, 240, 200);
    for (int i = 0; i < 3; ++i)
        Step(back);
    const auto t = Server("R1");
    EXPECT_EQ(ServerSeconds("R1"), (std::vector<int>{0, 60, 120, 180}));
    EXPECT_EQ(t.nStarts, 1);
    EXPECT_EQ(t.logs.size(), 1u);
    EXPECT_EQ(t.nRowRepeats + t.nLogRepeats, 0);
}

TEST_F(Sender, OnlyScheduledReadingsGoAsCompletedRows) {
    CQEL_VZIVDoc& d = LiveDoc("2-1");
    d.m_bGprsRegistered = 1;
    scheduled[d.m_nDocSerial] = {0, 3, 5};
    for (int s = 0; s < 7; ++s)
        AddRow(d, s * 10, 100);
    for (int i = 0; i < 6; ++i)
        Step(d);
    EXPECT_EQ(ServerSeconds("2-1"), (std::vector<int>{0, 30, 50}));
    EXPECT_EQ(Server("2-1").nProvisional, 1); // the newest row, unflagged, once
}

TEST_F(Sender, UploadSwitchedOffAndOnLosesAndRepeatsNothing) {
    CQEL_VZIVDoc& d = LiveDoc("3-1");
    d.m_bGprsRegistered = 1;
    AddRow(d, 0, 100);
    Step(d); // start
    d.OnGprsUploadOff();
    AddRow(d, 60, 100);
    AddRow(d, 120, 100);
    AddRow(d, 180, 100);
    const int before = server->PacketCount();
    Step(d);
    Step(d);
    EXPECT_EQ(server->PacketCount(), before);
    d.OnGprsUploadOn();
    for (int i = 0; i < 4; ++i)
        Step(d);
    EXPECT_EQ(ServerSeconds("3-1"), (std::vector<int>{0, 60, 120}));
    EXPECT_EQ(Server("3-1").nRowRepeats, 0);
}

TEST_F(Sender, RefusedPacketIsDueAgainAndReportedOnce) {
    CQEL_VZIVDoc& d = LiveDoc("4-1");
    d.m_bGprsRegistered = 1;
    AddRow(d, 0, 100);
    Step(d);
    AddRow(d, 60, 100);
    server->QueueReply("E09", 2);
    Step(d);
    Step(d);
    EXPECT_EQ(d.m_nGprsRow, 0);
    Step(d);
    EXPECT_EQ(d.m_nGprsRow, 1);
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"不应该,返回结果为9"}));
}

// The word of a refusal stays on the status line while it is true: until the server accepts the
// same step (packet or log entry) of that test again, or the test is closed; a text that another
// test's refusal still stands for stays, and a refusal after an acceptance is shown again.
TEST_F(Sender, RefusalLeavesTheStatusLineOnceTheServerAcceptsThatStepAgain) {
    const auto [pa, pb] = TwoStartedTests("R-A", "R-B");
    CQEL_VZIVDoc& a = *pa;
    CQEL_VZIVDoc& b = *pb;
    const std::string busy = "不应该,返回结果为10", format = "不应该,返回结果为5";
    server->QueueReply("E10", 2);
    Step(a);
    Step(b);
    EXPECT_EQ(statusTexts, (std::vector<std::string>{busy, busy}));
    Step(a);
    EXPECT_TRUE(clearedTexts.empty()) << "the other test is still refused";
    Step(b);
    EXPECT_EQ(clearedTexts, std::vector<std::string>{busy});

    Step(a); // the newest row, provisional
    AddLog(a, "ABC");
    server->QueueReply("E05", 1);
    Step(a); // the log entry refused
    EXPECT_EQ(statusTexts.back(), format);
    AddRow(a, 120, 100);
    server->QueueReply("SOK", 1);
    server->QueueReply("E05", 1);
    Step(a); // a reading accepted, the log entry refused again
    EXPECT_EQ(clearedTexts, std::vector<std::string>{busy}) << "an accepted reading says nothing of the log";
    Step(a); // the log entry accepted
    EXPECT_EQ(clearedTexts, (std::vector<std::string>{busy, format}));

    AddRow(a, 180, 100);
    server->QueueReply("E10", 1);
    Step(a);
    EXPECT_EQ(std::count(statusTexts.begin(), statusTexts.end(), busy), 3) << "shown again";
    {
        std::lock_guard lock(docs->m);
        docs->docs.erase(docs->docs.begin()); // test A closed
    }
    sender->Walk();
    EXPECT_EQ(clearedTexts, (std::vector<std::string>{busy, format, busy}));
}

TEST_F(Sender, PacketThatCannotBeBuiltKeepsThePositionAndIsReported) {
    CQEL_VZIVDoc& d = LiveDoc("5-1");
    d.m_bGprsRegistered = 1;
    d.m_GPRSRegister.m_strUserName = "\xF0\x9F\x98\x80";
    AddRow(d, 0, 100);
    Step(d);
    Step(d);
    EXPECT_EQ(server->PacketCount(), 0);
    EXPECT_EQ(d.m_nGprsRow, -1);
    EXPECT_EQ(statusTexts, (std::vector<std::string>{"装包错误1"}));
}

TEST_F(Sender, DeadLinkSuspendsAndTheFailedPacketGoesAgainAfterResume) {
    const auto [pa, pb] = TwoStartedTests("A", "B");
    CQEL_VZIVDoc& a = *pa;
    CQEL_VZIVDoc& b = *pb;
    modem->m_bDead = true;
    const qint64 t0 = Now();
    EXPECT_FALSE(sender->StepDocument(a.m_nDocSerial));
    EXPECT_EQ(Now() - t0, 28200);
    EXPECT_EQ(alarms, (std::vector<std::pair<int, int>>{{a.m_nDocSerial, 4}}));
    EXPECT_EQ(theApp.m_bGprsSuspended, 1);
    EXPECT_EQ(suspensions, 1);
    EXPECT_EQ(a.m_nGprsRow, 0);
    const std::string linkFailure = "请检查服务器以及通信模块,然后点击GPRS设置菜单下的恢复传输菜单!";
    EXPECT_EQ(statusTexts, std::vector<std::string>{linkFailure});
    // Five minutes later the link is back; the walk goes on with the next document, whose
    // reading the server accepts: the word of the failed link leaves the status bar, once.
    clock->Advance(5 * 60 * 1000);
    modem->m_bDead = false;
    sender->Resume();
    EXPECT_TRUE(clearedTexts.empty()) << "the resume command alone proves nothing";
    sender->StepDocument(b.m_nDocSerial);
    EXPECT_EQ(clearedTexts, std::vector<std::string>{linkFailure});
    sender->Walk();
    EXPECT_EQ(ServerSeconds("A"), (std::vector<int>{0}));
    EXPECT_EQ(ServerSeconds("B"), (std::vector<int>{0}));
    EXPECT_EQ(Server("A").nRowRepeats, 0);
    EXPECT_EQ(clearedTexts.size(), 1u);
    EXPECT_EQ(statusTexts.size(), 1u);
}

TEST_F(Sender, ThreadRunsAlongsideATestAndResumesAfterADeadLink) {
    CQEL_VZIVDoc& d = LiveDoc("T");
    d.m_bGprsRegistered = 1;
    AddRow(d, 0, 100);
    gprs::CGprsSendThread thread(docs);
    thread.start();
    // Each sleep of the thread on the simulated clock gives the processor away, and a crowded
    // machine may give it back only a few milliseconds later: the waits allow minutes.
    auto waitFor = [](auto cond) {
        QElapsedTimer t;
        t.start();
        while (!cond() && t.elapsed() < 120000)
            QThread::msleep(2);
        return cond();
    };
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(docs->m);
        return d.m_nGprsRow == 0;
    }));
    for (int s = 1; s <= 20; ++s) {
        std::lock_guard lock(docs->m);
        AddRow(d, s * 60, 100.0f * (1 + s / 10));
        if (s == 10)
            modem->m_bDead = true;
    }
    ASSERT_TRUE(waitFor([&] { return thread.Sender().IsSuspended(); }));
    EXPECT_EQ(theApp.m_bGprsSuspended, 1);
    const int during = server->PacketCount();
    QThread::msleep(50);
    EXPECT_EQ(server->PacketCount(), during);
    modem->m_bDead = false;
    {
        std::lock_guard lock(docs->m);
        d.m_bTestEnded = 1;
    }
    thread.Sender().Resume();
    ASSERT_TRUE(waitFor([&] { return Server("T").nEnds == 1; }));
    thread.Shutdown();
    std::vector<int> expected;
    for (int s = 0; s <= 20; ++s)
        expected.push_back(s * 60);
    EXPECT_EQ(ServerSeconds("T"), expected);
    // A reply lost after the server kept the reading makes one repeat, kept once.
    EXPECT_LE(Server("T").nRowRepeats, 1);
}

} // namespace
