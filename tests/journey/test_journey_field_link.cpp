// The radio link to the data boxes failing in the middle of a field run, as the engineer watching
// the window meets it: a box that restarts itself, a box that falls silent while another goes on,
// replies that come garbled or late. The lamps light for what happened, no reading is made up, lost
// or given to the other test, and the jack is brought back to the load of the level it is at.
#include "boxjourney.h"

#include "document/qel_vzivdoc.h"
#include "execution/networking.h"
#include "grid/gridctrl.h"
#include "reportcatcher.h"
#include "reportlines.h"
#include "shell/childframe.h"
#include "view/qel_vzivview.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {
constexpr double kScale = 100.0;

class FieldLinkJourney : public LampJourney {
protected:
    explicit FieldLinkJourney(double scale = kScale) : LampJourney(scale) {}
    // Boxes 05 and 06 served, the program started and Network > wireless run: the boxes of
    // Config.ini probed on a slower clock, both found.
    void NetworkTwoBoxes() {
        ASSERT_NO_FATAL_FAILURE(StartBox({"--box", "06:1A2B3C4E"}));
        ASSERT_TRUE(Start());
        ui.Dialog(IDOK);
        ui.Box(IDOK);
        platform::InstallClock(RunClock(10.0));
        ASSERT_TRUE(Command(32880) && RunUntil([] { return !execution::Networking()->IsBusy(); }, 30000));
        platform::InstallClock(RunClock(kScale));
        ASSERT_EQ(ui.Texts().last(), QStringLiteral("组网成功,共获取了2个子节点"));
    }
    // Seconds of the day of the scheduled readings of a test, oldest first (the initial row left
    // out).
    static std::vector<int> ReadingSeconds(CQEL_VZIVDoc* doc) {
        std::vector<int> out;
        auto lock = doc->m_TestData.Lock();
        for (const Data_Struct& r : doc->m_TestData.m_vData)
            if (r.m_nScheduled == 1)
                out.push_back(QTime::fromString(QString::fromStdString(r.m_strTime), "HH:mm:ss")
                                  .msecsSinceStartOfDay() /
                              1000);
        return out;
    }
    static QString Dump(CGridCtrl* grid, bool skipInterval = false) {
        QStringList out;
        const int interval = skipInterval ? ColumnOf(grid, QStringLiteral("间隔时间\r\n(min)")) : -1;
        for (int r = 0; r < grid->GetRowCount(); ++r) {
            QStringList cells = Row(grid, r);
            if (interval >= 0 && r >= 2)
                cells[interval] = "*";
            out << cells.join('|').replace("\r\n", "/");
        }
        return out.join('\n');
    }
    // The loads of the scheduled readings at control load `level`, oldest first.
    static std::vector<float> ReadingLoadsAt(CQEL_VZIVDoc* doc, float level) {
        std::vector<float> loads;
        auto lock = doc->m_TestData.Lock();
        for (const Data_Struct& r : doc->m_TestData.m_vData)
            if (r.m_fControlLoad == level && r.m_nScheduled == 1)
                loads.push_back(r.m_fLoad);
        return loads;
    }
    // Whether a cycle after the first `from` cycles at `level` read at least (below) `load`.
    static bool ReadAtLeastSince(CQEL_VZIVDoc* doc, float level, size_t from, float load,
                                 bool below = false) {
        const std::vector<float> loads = CycleLoadsAt(doc, level);
        return std::any_of(loads.begin() + long(std::min(from, loads.size())), loads.end(),
                           [=](float p) { return below ? p < load : p >= load; });
    }
};
} // namespace

// The box restarts itself three times: while level 100 is held, while level 150 is being loaded
// and while the first unloading step is kept. Each restart lets the jack's load off and
// makes the box forget the load and the sensor settings it was told, so a run command alone leaves
// it standing (or stopping at a load it reads by a factor it no longer has). Each time the test
// finds the box standing below its load, tells it the load and the settings again and runs it: the
// held level and the kept step are back at their loads within a few minutes, the level being
// loaded after its longest loading time (the lamp 压力不足), and no load goes past its level.
TEST_F(FieldLinkJourney, BoxRestartedWhileHoldingLoadingOrUnloadingIsBroughtBackToItsLoad) {
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const doc = StartCustomRun("R1", "200", "4", "3", "10");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_nTargetLoad, 100);

    ASSERT_TRUE(Watch([&] { return ScheduledReadingsAt(doc, 100) >= 3; }, 30000));
    size_t from = CycleLoadsAt(doc, 100).size();
    m_box.Write("reset 05\n");
    ASSERT_TRUE(Watch([&] { return ReadAtLeastSince(doc, 100, from, 50.0f, true); }, 5000))
        << "the restart did not let the load off";
    from = CycleLoadsAt(doc, 100).size();
    EXPECT_TRUE(Watch([&] { return ReadAtLeastSince(doc, 100, from, 100.0f); }, 6000))
        << "level 100 was not loaded again within ten minutes of the restart";

    ASSERT_TRUE(Watch([&] { return doc->m_nLevelLoad == 150 && doc->m_bAddingLoad; }, 30000));
    m_box.Write("reset 05\n");
    ASSERT_TRUE(Watch([&] { return ScheduledReadingsAt(doc, 150) >= 1; }, 20000))
        << "level 150 was never reached";
    EXPECT_TRUE(m_lit[kPressureLow]) << "the lamp 压力不足";
    EXPECT_GE(ReadingLoadsAt(doc, 150).front(), 150.0f) << "the minute-0 reading of level 150";

    // The first unloading step, once it has been read twice.
    float step = 0.0f;
    ASSERT_TRUE(Watch(
        [&] {
            if (!doc->m_bUnloading)
                return false;
            {
                auto lock = doc->m_TestData.Lock();
                step = doc->m_TestData.m_vData.back().m_fControlLoad;
            }
            return step > 0.0f && step < 200.0f && ScheduledReadingsAt(doc, step) >= 2;
        },
        60000));
    from = CycleLoadsAt(doc, step).size();
    m_box.Write("reset 05\n");
    ASSERT_TRUE(Watch([&] { return ReadAtLeastSince(doc, step, from, step / 2, true); }, 5000))
        << "the restart did not let the load off";
    from = CycleLoadsAt(doc, step).size();
    EXPECT_TRUE(Watch([&] { return ReadAtLeastSince(doc, step, from, step); }, 6000))
        << "the step was not loaded again to " << step << " kN within ten minutes of the restart";

    ASSERT_TRUE(Watch([doc] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, 60000));
    ASSERT_TRUE(RunUntil([&] { return ui.Texts().last().startsWith(QStringLiteral("恭喜")); }, 5000));
    EXPECT_FALSE(m_lit[kCommunication]) << "the box answered throughout";
    // Each level and the step end at their loads, loaded again to them and no further.
    for (float level : {100.0f, 150.0f, step}) {
        const std::vector<float> readings = ReadingLoadsAt(doc, level);
        ASSERT_FALSE(readings.empty()) << level;
        EXPECT_GE(readings.back(), level - doc->m_DataSetDlg.m_fAllowDrop) << "the last reading at " << level;
        const std::vector<float> loads = CycleLoadsAt(doc, level);
        for (size_t i = level == step ? from : 0; i < loads.size(); ++i)
            EXPECT_LE(loads[i], level + 10.0f) << "loaded past " << level;
    }
}

// Two tests on one radio link, each on its own box: the box of the first test (B1) is out of reach
// for five minutes of its first level while the second test (A1) holds its level. The lamp
// 通讯出错 lights in B1's window only; A1 keeps its readings, about one a minute, through the outage,
// each failed transaction of the other box delaying it; B1 makes up no reading for the five minutes
// and goes on once its box answers again. Both run to their ends; B1's file, saved, closed and
// reopened, shows its readings and levels as the ended test did, and its word report the same
// reading lines.
TEST_F(FieldLinkJourney, ABoxOutOfReachLightsItsOwnTestsLampAndTheOtherTestGoesOnReading) {
    ASSERT_NO_FATAL_FAILURE(NetworkTwoBoxes());

    // B1 (levels 100, 150, 200) on the first box; A1 (levels 100, 150) on the other.
    CQEL_VZIVDoc* const b = StartCustomRun("B1", "200", "4", "1", "2", false);
    ASSERT_NE(b, nullptr);
    CQEL_VZIVDoc* const a = StartCustomRun("A1", "150", "3");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(int(b->m_nNodeAddr), 0x05);
    ASSERT_EQ(int(a->m_nNodeAddr), 0x06);

    ASSERT_TRUE(Watch([&] { return ScheduledReadingsAt(b, 100) >= 3 && ScheduledReadingsAt(a, 100) >= 1; },
                      30000, b));
    const int outFrom = platform::CurrentClock().Now().time().msecsSinceStartOfDay() / 1000;
    m_box.Write("move 05 55\n");
    ASSERT_TRUE(Watch([&] { return m_litOther[kCommunication]; }, 3000, b)) << "the lamp 通讯出错 of B1";
    // Counted once the box is seen out of reach: a reply already on its way when it moved is a
    // real reading.
    const size_t bCycles = b->m_TestData.m_vDataTemp.size();
    Watch([] { return false; }, 1800, b); // five minutes out of reach in all
    EXPECT_EQ(b->m_TestData.m_vDataTemp.size(), bCycles) << "a reading of B1 while its box was out of reach";
    m_box.Write("move 55 05\n");
    const int backAt = platform::CurrentClock().Now().time().msecsSinceStartOfDay() / 1000;
    const int read = ScheduledReadingsAt(b, 100);
    ASSERT_TRUE(Watch([&] { return ScheduledReadingsAt(b, 100) > read; }, 10000, b))
        << "B1 goes on once its box answers";

    // A1 to its end (its answers queued at its start), then B1.
    ASSERT_TRUE(Watch([a] { return a->m_bTestEnded == 1 && !a->m_bRunning; }, 60000, b));
    ui.Dialog([](CDialog& dlg) {
        dlg.CheckRadioButton(1007, 1008, 1008);
        dlg.GetDlgItem(IDOK)->Click();
    });
    ui.Box(IDOK);
    ASSERT_TRUE(RunUntil([b] { return b->m_bTestEnded == 1 && !b->m_bRunning; }, 120000));
    ASSERT_TRUE(RunUntil(
        [&] {
            return ui.Texts().last().startsWith(QStringLiteral("恭喜,实验:")) &&
                   ui.Texts().filter(QStringLiteral("恭喜")).size() == 2;
        },
        5000));
    EXPECT_FALSE(m_lit[kCommunication]) << "the lamp 通讯出错 of A1, whose box answered throughout";

    // A1 read through the outage; B1 made up nothing in it.
    const std::vector<int> atA = ReadingSeconds(a), atB = ReadingSeconds(b);
    int aDuring = 0;
    for (int t : atA)
        aDuring += t > outFrom && t < backAt;
    EXPECT_GE(aDuring, 3) << "A1's readings in the five minutes of the outage";
    for (int t : atB) {
        EXPECT_FALSE(t > outFrom + 60 && t < backAt)
            << "a reading of B1 at " << t << " while its box was out of reach";
    }
    for (const std::vector<int>* times : {&atA, &atB}) {
        for (size_t i = 1; i < times->size(); ++i) {
            EXPECT_GT((*times)[i], (*times)[i - 1]) << "reading " << i << " not after the one before";
        }
    }

    // B1 saved, closed and reopened; its word report.
    ASSERT_TRUE(Frames().size() == 2);
    if (ActiveDoc() != b) {
        ASSERT_TRUE(Command(cmd::ID_NEXT_DOCUMENT));
    }
    ASSERT_EQ(ActiveDoc(), b);
    Pump(1200);
    const QString detail = Dump(DetailGrid(), true), summary = Dump(SummaryGrid());
    const QString path = QDir(Home()).filePath("B1.QEL");
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(RunUntil([this] { return Frames().size() == 1; }, 5000))
        << ui.Texts().join(" | ").toStdString();
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_NE(ActiveDoc(), nullptr);
    EXPECT_EQ(Dump(DetailGrid(), true).toStdString(), detail.toStdString());
    EXPECT_EQ(Dump(SummaryGrid()).toStdString(), summary.toStdString());
    ReportCatcher desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    ui.Box(IDNO); // 是否批量输出? (A1 is open too): B1's report only
    ui.Box(IDOK); // 报告导出完成!
    ASSERT_TRUE(Command(cmd::ID_EXPORT_WORD));
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_FALSE(desktop.docx.isEmpty());
    std::vector<QStringList> view;
    for (int r = 2; r < DetailGrid()->GetRowCount(); ++r)
        if (IsTime(Text(DetailGrid(), r, 1)))
            view.push_back(Row(DetailGrid(), r));
    std::vector<Line> report, levels;
    QStringList all;
    ReadWord(desktop.docx, report, levels, all);
    ASSERT_EQ(report.size(), view.size());
    for (size_t i = 0; i < view.size(); ++i)
        for (int c = 1; c < view[i].size() && c < report[i].size(); ++c)
            EXPECT_TRUE(view[i][c] == report[i][c] || (view[i][c] == "0.00" && report[i][c] == "0"))
                << "line " << i << " column " << c << ": view " << view[i][c].toStdString() << ", report "
                << report[i][c].toStdString();
}

// Two tests on one radio link: the box of B1 (05) answers under the address of A1's box (06) for
// five minutes while both hold their first level; its gauges were re-seated 20 mm further out
// before, so a reading of it stands out among A1's. A1 takes no reading of B1's box, neither
// scheduled nor of a cycle, and goes on reading through the five minutes; B1 takes none of its
// box's misaddressed replies, lights its lamp 通讯出错 and reads again once its box answers under
// its own address.
TEST_F(FieldLinkJourney, ABoxAnsweringUnderAnotherBoxsAddressGivesThatBoxsTestNoReading) {
    ASSERT_NO_FATAL_FAILURE(NetworkTwoBoxes());
    CQEL_VZIVDoc* const b = StartCustomRun("B1", "200", "4", "1", "2", false);
    ASSERT_NE(b, nullptr);
    CQEL_VZIVDoc* const a = StartCustomRun("A1", "150", "3", "1", "2", false);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(int(b->m_nNodeAddr), 0x05);
    ASSERT_EQ(int(a->m_nNodeAddr), 0x06);
    ASSERT_TRUE(Watch([&] { return ScheduledReadingsAt(b, 100) >= 2 && ScheduledReadingsAt(a, 100) >= 2; },
                      30000, b));
    for (int g = 1; g <= 4; ++g)
        m_box.Write(QByteArray("reseat ") + QByteArray::number(g) + " 20 05\n");
    ForgetLamps();
    const int outFrom = platform::CurrentClock().Now().time().msecsSinceStartOfDay() / 1000;
    m_box.Write("fault foreign on 05\n");
    Watch([] { return false; }, 3000, b); // five minutes
    m_box.Write("fault foreign off 05\n");
    const int backAt = platform::CurrentClock().Now().time().msecsSinceStartOfDay() / 1000;
    EXPECT_TRUE(m_litOther[kCommunication]) << "the lamp 通讯出错 of B1";
    const int read = ScheduledReadingsAt(b, 100);
    ASSERT_TRUE(Watch([&] { return ScheduledReadingsAt(b, 100) > read; }, 10000, b))
        << "B1 goes on once its box answers under its own address";
    EXPECT_FALSE(m_lit[kCommunication]) << "the lamp 通讯出错 of A1, whose box answered throughout";

    // A1's gauges move with its pile, a few mm at most: none is 20 mm off.
    RowVector rows;
    std::vector<DataTemp_Struct> cycles;
    {
        auto lock = a->m_TestData.Lock();
        rows = a->m_TestData.m_vData;
        cycles.assign(a->m_TestData.m_vDataTemp.begin(), a->m_TestData.m_vDataTemp.end());
    }
    for (size_t i = 0; i < rows.size(); ++i)
        for (int g = 0; g < 4; ++g)
            EXPECT_LT(std::fabs(rows[i].m_fDisp[g]), 10.0f) << "A1 row " << i << " gauge " << g + 1;
    for (size_t i = 0; i < cycles.size(); ++i)
        for (int g = 0; g < 4; ++g)
            EXPECT_LT(std::fabs(cycles[i].m_fDisp[g]), 10.0f) << "A1 cycle " << i << " gauge " << g + 1;
    int aDuring = 0;
    for (int t : ReadingSeconds(a))
        aDuring += t > outFrom && t < backAt;
    EXPECT_GE(aDuring, 3) << "A1's readings in the five minutes";
    for (int t : ReadingSeconds(b)) {
        EXPECT_FALSE(t > outFrom + 60 && t < backAt)
            << "a reading of B1 at " << t << " from a misaddressed reply";
    }
}

namespace {
// A way the box's replies go wrong.
struct Garble {
    const char* fault; // the simulator's fault
    bool fails;        // the transactions fail while it lasts
    // The replies are wrong, not only late: no reading may come from them. A late reply is the
    // box's own, and a busy machine can look at the line late enough to find it there.
    bool wrong = fails;
};
void PrintTo(const Garble& g, std::ostream* os) {
    *os << g.fault;
}
class GarbledLinkJourney : public FieldLinkJourney, public ::testing::WithParamInterface<Garble> {
protected:
    GarbledLinkJourney() = default;
};
} // namespace

// The box's replies go wrong for three minutes while level 100 is held, while level 150 is being
// loaded and while the first unloading step is kept: noise before every reply, every reply with a
// wrong checksum, or every reply four times as late (the readings reply then comes after the test
// stopped waiting for it). Noise costs nothing: the readings come every minute and no lamp lights.
// Bad checksums and late replies fail the transactions: the lamp 通讯出错 lights, no reading is
// made from a wrong reply, and the readings go on once the replies are right again. Every level
// and step is read at its load and the test runs to its end.
TEST_P(GarbledLinkJourney, RepliesGarbledAtEachStageOfARun) {
    const Garble& g = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const doc = StartCustomRun("G1", "200", "4", "2", "10");
    ASSERT_NE(doc, nullptr);
    const QByteArray fault(g.fault);
    std::vector<std::pair<int, int>> windows; // seconds of the day the replies were wrong
    auto garbled = [&](const char* stage) {
        SCOPED_TRACE(stage);
        const int from = platform::CurrentClock().Now().time().msecsSinceStartOfDay() / 1000;
        m_box.Write("fault " + fault + " on\n");
        ForgetLamps();
        Watch([] { return false; }, int(180000 / kScale)); // three minutes
        m_box.Write("fault " + fault + " off\n");
        windows.emplace_back(from, platform::CurrentClock().Now().time().msecsSinceStartOfDay() / 1000);
        EXPECT_EQ(m_lit[kCommunication], g.fails) << "the lamp 通讯出错";
    };
    ASSERT_TRUE(Watch([&] { return ScheduledReadingsAt(doc, 100) >= 3; }, 30000));
    garbled("holding level 100");
    ASSERT_TRUE(Watch([&] { return doc->m_nLevelLoad == 150 && doc->m_bAddingLoad; }, 30000));
    garbled("loading level 150");
    ASSERT_TRUE(Watch(
        [&] {
            return doc->m_bUnloading && ScheduledReadingsAt(doc, 100) > 0 &&
                   doc->m_TestData.m_vData.back().m_fControlLoad == 100.0f;
        },
        60000));
    garbled("keeping the first unloading step");
    ASSERT_TRUE(Watch([doc] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, 60000));
    ASSERT_TRUE(RunUntil([&] { return ui.Texts().last().startsWith(QStringLiteral("恭喜")); }, 5000));

    RowVector rows;
    {
        auto lock = doc->m_TestData.Lock();
        rows = doc->m_TestData.m_vData;
    }
    std::vector<float> levels;
    int last = -1;
    for (size_t i = 1; i < rows.size(); ++i) {
        const Data_Struct& r = rows[i];
        if (levels.empty() || levels.back() != r.m_fControlLoad)
            levels.push_back(r.m_fControlLoad);
        if (r.m_nScheduled != 1)
            continue;
        const int t =
            QTime::fromString(QString::fromStdString(r.m_strTime), "HH:mm:ss").msecsSinceStartOfDay() / 1000;
        EXPECT_GT(t, last) << "reading " << i << " not after the one before";
        for (const auto& [from, to] : windows) {
            if (g.wrong) {
                EXPECT_FALSE(t > from + 60 && t < to)
                    << "reading " << i << " made while the replies were wrong";
            } else if (!g.fails && last > from && t < to + 120) {
                EXPECT_LE(t - last, 90) << "reading " << i << " late while noise came with the replies";
            }
        }
        last = t;
        // read at the level's load (a step's first reading may come while its load is let off)
        if (i + 1 < rows.size() && rows[i + 1].m_fControlLoad == r.m_fControlLoad && i > 1 &&
            rows[i - 1].m_fControlLoad == r.m_fControlLoad) {
            EXPECT_NEAR(r.m_fLoad, r.m_fControlLoad, 2.5f) << "reading " << i;
        }
    }
    EXPECT_EQ(levels, (std::vector<float>{100, 150, 200, 100, 0}));
}

INSTANTIATE_TEST_SUITE_P(Faults, GarbledLinkJourney,
                         ::testing::Values(Garble{"garbage", false}, Garble{"checksum", true},
                                           Garble{"slow", true, false}),
                         [](const ::testing::TestParamInfo<Garble>& info) {
                             return std::string(info.param.fault);
                         });

// While the boxes are networked the program shows its progress window: a bare window with the
// bar and "操作正在进行,请稍候……", without a caption or window buttons.
TEST_F(FieldLinkJourney, NetworkingProgressWindowHasNoCaption) {
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    int sightings = 0;
    bool captioned = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->isWindow())
                continue;
            for (QLabel* label : w->findChildren<QLabel*>())
                if (label->window() == w && label->text() == QStringLiteral("操作正在进行,请稍候……")) {
                    ++sightings;
                    captioned = captioned || !w->windowFlags().testFlag(Qt::FramelessWindowHint);
                }
        }
    });
    watch.start(2);
    ASSERT_TRUE(StartNetworked());
    watch.stop();
    EXPECT_GT(sightings, 0) << "no progress window while networking";
    EXPECT_FALSE(captioned) << "the progress window has a caption and window buttons";
}
