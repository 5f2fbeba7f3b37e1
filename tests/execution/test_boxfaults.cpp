// A data box that misbehaves for a while in the middle of a level, and every reading of the record
// held against the replies the box really sent: nothing from a damaged or foreign frame, nothing
// older than the row says, and the test going on once the box answers properly again.
#include "document/docui.h"
#include "document/fileorg.h"
#include "execution/boxdecode.h"
#include "execution/boxframe.h"
#include "execution/recovery.h"
#include "execution/testrun.h"
#include "runfixture.h"
#include "scripted.h"

#include <QTemporaryDir>
#include <QTime>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

namespace {

// What the box put on the link, decoded as the program would decode a whole, checked frame of it.
struct SentValue {
    qint64 dueMs;
    bool gauges;   // a readings reply (gauges and load), otherwise a pressure reply (load only)
    float disp[4]; // displacements of gauges 1 to 4 by the test's zero points
    float load;
};

// Every whole frame of `bytes` that the receive buffers of the transactions can hold.
std::vector<std::vector<uint8_t>> WholeFrames(const std::vector<uint8_t>& bytes) {
    std::vector<std::vector<uint8_t>> frames;
    size_t i = 0;
    while (i < bytes.size()) {
        int len = 0;
        if (boxframe::CheckFrame(bytes.data() + i, int(bytes.size() - i), len) !=
            boxframe::FrameCheck::Good) {
            ++i;
            continue;
        }
        if (len <= boxframe::kMaxFrame)
            frames.emplace_back(bytes.begin() + long(i), bytes.begin() + long(i) + len);
        i += size_t(len);
    }
    return frames;
}

// The values of the replies box `addr` sent under its own address, in the order they were due.
std::vector<SentValue> SentValues(const boxsim::SimBox& box, const CQEL_VZIVDoc& doc) {
    std::vector<SentValue> out;
    for (const boxsim::Reply& reply : box.m_sent) {
        for (const auto& f : WholeFrames(reply.bytes)) {
            uint8_t addr = 0;
            const int kind = judge(f.data(), int(f.size()), addr);
            if (addr != box.m_addr)
                continue;
            SentValue v{reply.dueMs, kind == boxframe::kReplyReadings, {}, 0.0f};
            if (v.gauges) {
                uint8_t present[16];
                float raw[16];
                if (!UnpackReadings(f.data(), int(f.size()), present, raw, v.load, doc))
                    continue;
                for (int c = 0; c < 4; ++c)
                    v.disp[c] = doc.m_fGaugeZero[c] - raw[c] + doc.m_SensorSetDlg.m_fCorrection[c];
            } else if (kind != boxframe::kReplyPressure ||
                       !UnpackPressure(f.data(), int(f.size()), v.load, doc)) {
                continue;
            }
            out.push_back(v);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const SentValue& a, const SentValue& b) { return a.dueMs < b.dueMs; });
    return out;
}

// Milliseconds of the run's clock (08:00:00 at tick 0) at the end of the second of a row's time.
template <class Row> qint64 RowEndMs(const Row& r) {
    const std::string text = r.m_strTime.str();
    const QTime t = QTime::fromString(QString::fromStdString(text.substr(text.size() - 8)), "HH:mm:ss");
    return qint64(QTime(8, 0).msecsTo(t)) + 999;
}

// Checks that each row's gauges and load are those of replies the box sent before the row's time,
// never older than those of the row before. `fresh`: the gauges were read for this row, at most
// this many ms before its time.
template <class Rows>
void HoldAgainstSent(const Rows& rows, const std::vector<SentValue>& sent, const char* what,
                     qint64 fresh = 0) {
    size_t gaugesFrom = 0, loadFrom = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        const qint64 at = RowEndMs(r);
        auto gaugesMatch = [&](const SentValue& v) {
            if (!v.gauges || v.dueMs > at)
                return false;
            for (int c = 0; c < 4; ++c)
                if (v.disp[c] != r.m_fDisp[c])
                    return false;
            return true;
        };
        size_t g = gaugesFrom;
        while (g < sent.size() && !gaugesMatch(sent[g]))
            ++g;
        if (g == sent.size()) {
            ADD_FAILURE() << what << " row " << i << " at " << r.m_strTime.str() << ": gauges "
                          << r.m_fDisp[0]
                          << " ... sent by the box at no time before it, or older than the row before";
            continue;
        }
        if (fresh > 0) {
            EXPECT_LE(at - sent[g].dueMs, fresh) << what << " row " << i << " at " << r.m_strTime.str();
        }
        gaugesFrom = g;
        size_t l = loadFrom;
        while (l < sent.size() && !(sent[l].dueMs <= at && sent[l].load == r.m_fLoad))
            ++l;
        EXPECT_LT(l, sent.size()) << what << " row " << i << " at " << r.m_strTime.str() << ": load "
                                  << r.m_fLoad << " not sent by the box before it";
        if (l < sent.size())
            loadFrom = l;
    }
}

struct Misbehaviour {
    const char* name;
    unsigned fault;
    bool fails; // no reading can be had while it lasts: the node alarm
};
void PrintTo(const Misbehaviour& m, std::ostream* os) {
    *os << m.name;
}

class BoxFault : public RunTest, public ::testing::WithParamInterface<Misbehaviour> {
protected:
    void SetUp() override {
        RunTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        qputenv("QEL_VZIV_HOME", m_home.path().toUtf8());
        m_previousLevel = docui::ShellHooks().userLevel;
        docui::ShellHooks().userLevel = [] { return 2; }; // may open the autosave
        for (int c = 0; c < 4; ++c)
            Box().m_gauges[size_t(c)].noiseMm = 0.02; // every reading its own values
        ASSERT_NO_FATAL_FAILURE(PrepareSlowTest(doc, Box()));
        doc.m_InitSetDlg.m_strPileNo = "F1";
        CDataSetDlg& s = doc.m_DataSetDlg;
        s.m_fMaxLoad = 400;
        s.m_nUnloadGread = 1;
        s.m_nLastTime = 30;
    }
    void TearDown() override {
        RunTest::TearDown();
        docui::ShellHooks().userLevel = m_previousLevel;
        qunsetenv("QEL_VZIV_HOME");
    }
    QTemporaryDir m_home;
    std::function<int()> m_previousLevel;
};

} // namespace

// The box misbehaves three times: for ten minutes of level 300, from just after its third
// reading; for five minutes from the start of the loading of level 400; and for five minutes from
// the start of the unloading. Every row of the record (the shown readings and every cycle's
// reading), of the autosave and of the saved file carries gauges and a load the box sent before
// the row's time, the scheduled readings read for them; the node alarm is raised when no reading
// can be had; level 300 is read again once the box answers properly, and the test runs to its end.
TEST_P(BoxFault, MisbehavingBoxPutsNoWrongReadingIntoTheRecordAndTheTestGoesOn) {
    const Misbehaviour& m = GetParam();
    std::atomic<qint64> from{-1};
    const qint64 span = 10 * 60000;
    std::atomic<int> readAfter{0}; // scheduled readings of level 300 after the span
    runctl::GetHooks().autosave = [&](CQEL_VZIVDoc& d) {
        const qint64 now = platform::CurrentClock().TickMs();
        if (from < 0 && d.m_nLevelLoad == 300 && !d.m_bAddingLoad && d.m_nReadingIndex == 2) {
            from = now;
            Box().SetFaultSpan(m.fault, now, now + span);
        }
        if (from >= 0 && now >= from + span && d.m_nLevelLoad == 300 && !d.m_bUnloading)
            ++readAfter;
        recovery::WriteAutosave(d);
    };
    bool loading = false, unloading = false;
    const auto setSensors = boxio::GetHooks().setSensors;
    boxio::GetHooks().setSensors = [&](CQEL_VZIVDoc& d, int load) {
        if (load == 400 && !loading) {
            loading = true;
            const qint64 now = platform::CurrentClock().TickMs();
            Box().SetFaultSpan(m.fault, now, now + 5 * 60000);
        }
        setSensors(d, load);
    };
    runctl::GetHooks().askUnload = [&](CQEL_VZIVDoc&, bool& manual) {
        manual = false;
        unloading = true;
        const qint64 now = platform::CurrentClock().TickMs();
        Box().SetFaultSpan(m.fault, now, now + 5 * 60000);
        return true;
    };
    ScriptedUi ui;
    ui.Box(IDOK); // completion
    runctl::CreateTestThread(doc);
    ASSERT_TRUE(runctl::StartTest(doc));
    RunUntilEnded(doc);
    ASSERT_GE(from, 0) << "the fault was never switched on";
    EXPECT_TRUE(loading && unloading);
    EXPECT_EQ(runctl::ExitCode(doc), runctl::kExitNormal);
    EXPECT_EQ(doc.m_bTestEnded, 1);
    EXPECT_GT(readAfter, 0) << "level 300 not read again once the box answered";

    const auto posted = Posted();
    const bool alarm = std::any_of(posted.begin(), posted.end(),
                                   [](const testalarm::Posted& p) { return p.alarm && p.kind == 3; });
    EXPECT_EQ(alarm, m.fails) << "the node alarm (通讯出错)";

    std::vector<float> levels;
    for (const Data_Struct& r : doc.m_TestData.m_vData)
        if (levels.empty() || levels.back() != r.m_fControlLoad)
            levels.push_back(r.m_fControlLoad);
    EXPECT_EQ(levels, (std::vector<float>{100, 200, 300, 400, 0}));

    const std::vector<SentValue> sent = SentValues(Box(), doc);
    RowVector scheduled;
    for (const Data_Struct& r : doc.m_TestData.m_vData)
        if (r.m_nScheduled == 1)
            scheduled.push_back(r);
    HoldAgainstSent(scheduled, sent, "scheduled", 10000);
    HoldAgainstSent(doc.m_TestData.m_vDataTemp, sent, "cycle");

    // The autosave and the saved file hold the same rows.
    const std::string autosave = CFileORG::AutosavePath("F1");
    const std::string saved = m_home.filePath("F1.QEL").toStdString();
    ASSERT_TRUE(doc.OnSaveDocument(saved));
    for (const std::string& path : {autosave, saved}) {
        SCOPED_TRACE(path);
        CQEL_VZIVDoc back;
        ASSERT_TRUE(back.OnOpenDocument(path));
        const RowVector& rows = back.m_TestData.m_vData;
        const RowVector& kept = doc.m_TestData.m_vData;
        ASSERT_EQ(rows.size(), kept.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].m_strTime.str(), kept[i].m_strTime.str()) << i;
            EXPECT_EQ(rows[i].m_fControlLoad, kept[i].m_fControlLoad) << i;
            EXPECT_FLOAT_EQ(rows[i].m_fLoad, kept[i].m_fLoad) << i;
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(rows[i].m_fDisp[c], kept[i].m_fDisp[c], 0.00001f) << i << " gauge " << c + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, BoxFault,
                         ::testing::Values(Misbehaviour{"silence", boxsim::kSilence, true},
                                           Misbehaviour{"garbage", boxsim::kGarbage, false},
                                           Misbehaviour{"checksum", boxsim::kWrongChecksum, true},
                                           Misbehaviour{"ackonly", boxsim::kAckWithoutData, true},
                                           Misbehaviour{"dataonly", boxsim::kDataWithoutAck, true},
                                           Misbehaviour{"foreign", boxsim::kForeignAddress, true},
                                           Misbehaviour{"truncated", boxsim::kTruncated, true},
                                           Misbehaviour{"longframe", boxsim::kLongFrame, false},
                                           Misbehaviour{"slow", boxsim::kSlow, true}),
                         [](const ::testing::TestParamInfo<Misbehaviour>& info) {
                             return std::string(info.param.name);
                         });
