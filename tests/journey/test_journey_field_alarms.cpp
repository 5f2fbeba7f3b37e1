// A running field test as the engineer watching its window meets the alarms and the load keeping:
// the box falling silent, the jack's load let off while a level is loaded and while it is held,
// and a level loaded close to the pile's capacity whose settlement jumps and goes on creeping. The
// lamps light for what happened and for nothing else, the readings go on where they were, and the
// levels end when their settlement has settled.
#include "boxjourney.h"

#include "document/qel_vzivdoc.h"
#include "execution/networking.h"
#include "execution/nodenet.h"
#include "platform/core/clock.h"
#include "platform/ui/dialog.h"
#include "shell/mainframe.h"
#include "shell/mystatusbar.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>

namespace {
constexpr double kScale = 100.0;

class FieldAlarmJourney : public LampJourney {
protected:
    explicit FieldAlarmJourney(double scale = kScale) : LampJourney(scale) {}
    // The run's end, its completion message answered.
    void WaitForTheEnd(CQEL_VZIVDoc* doc, int ms) {
        ASSERT_TRUE(Watch([doc] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, ms));
        ASSERT_TRUE(RunUntil([&] { return ui.Texts().last().startsWith(QStringLiteral("恭喜")); }, 5000));
    }
    // The scheduled readings of a level: (load, average displacement), oldest first.
    static std::vector<std::pair<float, float>> ReadingsAt(CQEL_VZIVDoc* doc, float level) {
        std::vector<std::pair<float, float>> out;
        auto lock = doc->m_TestData.Lock();
        for (const Data_Struct& r : doc->m_TestData.m_vData)
            if (r.m_fControlLoad == level && r.m_nScheduled == 1)
                out.emplace_back(r.m_fLoad, (r.m_fDisp[0] + r.m_fDisp[1] + r.m_fDisp[2] + r.m_fDisp[3]) / 4.0f);
        return out;
    }
};

// A run whose levels are read a minute apart and hold for hours: at a faster pace.
class NearCapacityJourney : public FieldAlarmJourney {
protected:
    NearCapacityJourney() : FieldAlarmJourney(600.0) {}
};
} // namespace

// Levels of 100, 150 and 200 kN on a pile far from its capacity. The box falls silent for five
// minutes of the first level: the lamp 通讯出错 lights, no reading is made up meanwhile, and the
// readings go on once it answers. The operator lets the jack's load off while level 150 is being
// loaded: the load stays short of the level, so after the longest loading time the lamp 压力不足
// lights and the pump is run again; the level is reached and read at its load. The load let off
// to 150 kN while level 200 is held is topped up at once, without a lamp. The settlement stays
// even and small: 沉降超值 and 沉降不均 never light.
TEST_F(FieldAlarmJourney, SilentBoxLoadLetOffWhileLoadingAndWhileHoldingLightOnlyTheirLamps) {
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const doc = StartCustomRun("A1", "200", "4");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_nTargetLoad, 100);

    // The box silent in the middle of level 100.
    ASSERT_TRUE(Watch([&] { return ScheduledReadingsAt(doc, 100) >= 3; }, 30000));
    m_box.Signal(SIGSTOP);
    ASSERT_TRUE(Watch([&] { return m_lit[kCommunication]; }, 10000)) << "the lamp 通讯出错";
    const size_t before = doc->m_TestData.m_vDataTemp.size();
    Pump(1500);
    EXPECT_EQ(doc->m_TestData.m_vDataTemp.size(), before) << "a reading while the box was silent";
    m_box.Signal(SIGCONT);
    const int read = ScheduledReadingsAt(doc, 100);
    EXPECT_TRUE(Watch([&] { return ScheduledReadingsAt(doc, 100) > read; }, 10000))
        << "the readings go on once the box answers";

    // The load let off while level 150 is loaded.
    ASSERT_TRUE(Watch([&] { return doc->m_nLevelLoad == 150 && doc->m_bAddingLoad; }, 30000));
    m_box.Write("release 0\n");
    ForgetLamps();
    ASSERT_TRUE(Watch([&] { return m_lit[kPressureLow]; }, 15000)) << "the lamp 压力不足";
    ASSERT_TRUE(Watch([&] { return ScheduledReadingsAt(doc, 150) >= 1; }, 15000)) << "level 150 is reached";
    const auto at150 = ReadingsAt(doc, 150);
    ASSERT_FALSE(at150.empty());
    EXPECT_GE(at150.front().first, 150.0f) << "the minute-0 reading of level 150";

    // The load let off while level 200 is held.
    ASSERT_TRUE(Watch([&] { return ScheduledReadingsAt(doc, 200) >= 2; }, 30000));
    const size_t held = CycleLoadsAt(doc, 200).size();
    m_box.Write("release 150\n");
    ASSERT_TRUE(Watch(
        [&] {
            const auto loads = CycleLoadsAt(doc, 200);
            return std::any_of(loads.begin() + long(std::min(held, loads.size())), loads.end(),
                               [](float p) { return p < 160.0f; });
        },
        10000))
        << "the box never read the load let off";
    const size_t low = CycleLoadsAt(doc, 200).size();
    EXPECT_TRUE(Watch(
        [&] {
            const auto loads = CycleLoadsAt(doc, 200);
            return loads.size() > low && loads.back() >= 200.0f;
        },
        3000))
        << "the load is not topped up to its level within half a minute";

    ASSERT_NO_FATAL_FAILURE(WaitForTheEnd(doc, 60000));
    EXPECT_FALSE(m_lit[kSettlementExceeded]) << "沉降超值 lit for an even settlement";
    EXPECT_FALSE(m_lit[kUneven]) << "沉降不均 lit for an even settlement";
    // Every level after the top-up still ends on its own readings.
    EXPECT_GE(ReadingsAt(doc, 200).size(), 8u);
}

// Two levels close to the pile's capacity: 1660 kN, then 2490 kN, under which the pile settles
// about ten times as much as under the first and goes on creeping for an hour. The lamp 沉降超值
// stays dark at the first level (it has no level before it) and lights at the second, whose
// settlement is more than five times the first's and beyond 10 mm; the gauges read beyond 50 mm
// and the status bar lists each of them. The creeping level is held, read on, and ends once two
// averages two readings apart differ by less than 0.1 mm twice running: well after the eighth
// reading.
TEST_F(NearCapacityJourney, LevelNearCapacityRaisesTheSettlementAlarmAndIsHeldUntilItSettles) {
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const doc = StartCustomRun("M1", "2490", "3");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_nTargetLoad, 1660);
    ASSERT_TRUE(Watch([&] { return doc->m_nLevelLoad == 2490; }, 120000));
    EXPECT_FALSE(m_lit[kSettlementExceeded]) << "沉降超值 at the first level";
    ASSERT_TRUE(Watch([&] { return m_lit[kSettlementExceeded]; }, 30000)) << "the lamp 沉降超值";
    ASSERT_NO_FATAL_FAILURE(WaitForTheEnd(doc, 200000));
    EXPECT_FALSE(m_lit[kPressureLow]);
    EXPECT_FALSE(m_lit[kCommunication]);

    const QStringList& sensors = theApp.GetMainFrame()->m_wndStatusBar->m_SensorTexts;
    for (int g = 1; g <= 4; ++g)
        EXPECT_TRUE(sensors.contains(QStringLiteral("M1号桩,%1号超值").arg(g))) << sensors.join(" | ").toStdString();

    const auto first = ReadingsAt(doc, 1660), second = ReadingsAt(doc, 2490);
    ASSERT_GE(first.size(), 8u);
    ASSERT_GE(second.size(), 8u);
    EXPECT_GT(second.back().second - first.back().second, 5.0f * first.back().second);
    EXPECT_GT(second.size(), first.size()) << "the creeping level was not held longer";
    // Held until it settled: its last averages are within the limit, the earlier ones were not.
    const size_t n = second.size();
    EXPECT_LT(std::fabs(second[n - 2].second - second[n - 4].second), 0.1f);
    EXPECT_GT(std::fabs(second[7].second - second[5].second), 0.1f) << "the level crept no longer than 8 readings";
}
