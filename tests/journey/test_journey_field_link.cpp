// The radio link to the data boxes failing in the middle of a field run, as the engineer watching
// the window meets it: a box that restarts itself, a box that falls silent while another goes on,
// replies that come garbled or late. The lamps light for what happened, no reading is made up, lost
// or given to the other test, and the jack is brought back to the load of the level it is at.
#include "boxjourney.h"

#include "document/qel_vzivdoc.h"
#include "view/qel_vzivview.h"

#include <algorithm>
#include <vector>

namespace {
constexpr double kScale = 100.0;

// The view's lamps: 沉降超值, 沉降不均, 压力不足, 通讯出错, GPRS中断.
enum Lamp { kSettlementExceeded, kUneven, kPressureLow, kCommunication, kGprs };

class FieldLinkJourney : public BoxJourney {
protected:
    FieldLinkJourney() : BoxJourney(kScale) {}
    // Runs the program until `done`, noting every lamp of the active test that lit meanwhile.
    template <class F> bool Watch(F done, int ms) {
        return RunUntil(
            [&] {
                for (int k = 0; k < 5; ++k)
                    m_lit[k] = m_lit[k] || ActiveView()->IsLampLit(k);
                return done();
            },
            ms);
    }
    // The loads of every cycle's reading at control load `level`, oldest first.
    static std::vector<float> CycleLoadsAt(CQEL_VZIVDoc* doc, float level) {
        std::vector<float> loads;
        auto lock = doc->m_TestData.Lock();
        for (const DataTemp_Struct& r : doc->m_TestData.m_vDataTemp)
            if (r.m_fControlLoad == level)
                loads.push_back(r.m_fLoad);
        return loads;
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
    static bool ReadAtLeastSince(CQEL_VZIVDoc* doc, float level, size_t from, float load, bool below = false) {
        const std::vector<float> loads = CycleLoadsAt(doc, level);
        return std::any_of(loads.begin() + long(std::min(from, loads.size())), loads.end(),
                           [=](float p) { return below ? p < load : p >= load; });
    }

    bool m_lit[5] = {};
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
    ASSERT_TRUE(Watch([&] { return ReadAtLeastSince(doc, 100, from, 50.0f, true); },
                      5000))
        << "the restart did not let the load off";
    from = CycleLoadsAt(doc, 100).size();
    EXPECT_TRUE(Watch([&] { return ReadAtLeastSince(doc, 100, from, 100.0f); }, 6000))
        << "level 100 was not loaded again within ten minutes of the restart";

    ASSERT_TRUE(Watch([&] { return doc->m_nLevelLoad == 150 && doc->m_bAddingLoad; }, 30000));
    m_box.Write("reset 05\n");
    ASSERT_TRUE(Watch([&] { return ScheduledReadingsAt(doc, 150) >= 1; }, 20000)) << "level 150 was never reached";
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
