// The curve panes of a running test with many short levels: every reading that comes in moves the
// last point, starts a level (a load label, a load tick, a wider load axis) or stretches the time
// axis, and the panes paint only what changed (the kept series' stretches, the labels near the
// new points, the layer's damaged places). After every reading each pane shows what the same
// pane shows painted whole, every item drawn and every label placed against everything.
#include "graph_fixture.h"

#include "graph/graph_labels.h"

#include <QImage>
#include <cmath>
#include <cstdio>
#include <string>
#include <gtest/gtest.h>
#include <utility>

namespace {

constexpr int kPerLevel = 12;

// Reading i of the test: a new level every 12 readings, loaded by 20 kN a level up to level
// `top`, then unloaded by 40 kN a level; the settlement creeps within a level and springs back
// when unloading. Minutes within a level 0, 5, 15, 30, ... (a reading every 15 minutes later on).
struct Reading {
    float load, disp;
    int minute;
};
Reading At(int i, int top) {
    const int level = i / kPerLevel, k = i % kPerLevel;
    const int table[kPerLevel] = {0, 5, 15, 30, 45, 60, 75, 90, 105, 120, 135, 150};
    const bool bLoading = level <= top;
    const float load = bLoading ? 20.0f * static_cast<float>(level + 1)
                                : std::max(0.0f, 20.0f * static_cast<float>(top + 1) - 40.0f * static_cast<float>(level - top));
    float settled = 0.0f;
    for (int l = 0; l < level; ++l)
        settled += l <= top ? 0.05f + 0.01f * static_cast<float>(l % 3) : -0.08f;
    const float creep = bLoading ? 0.04f * std::log1p(static_cast<float>(k)) : -0.01f * static_cast<float>(k);
    return {load, settled + creep + 0.003f * static_cast<float>((i * 7) % 5), table[k]};
}

// The time of reading i: each level 200 minutes after the one before.
std::string TimeOf(int i) {
    const int minutes = i / kPerLevel * 200 + At(i, 1000).minute;
    char buf[32];
    std::snprintf(buf, sizeof buf, "2026-01-%02d %02d:%02d:00", 1 + minutes / 1440, minutes / 60 % 24, minutes % 60);
    return buf;
}

// The pane painted whole: every segment and marker drawn, every label placed against everything;
// then painted again as it keeps its pictures, for the next reading.
QImage WholePaint(CGraph& g) {
    CGraph::SetFrameKept(false);
    CGraph::SetPathReduction(false);
    graphlabels::SetScanAll(true);
    g.OnPaint();
    graphlabels::SetScanAll(false);
    CGraph::SetPathReduction(true);
    CGraph::SetFrameKept(true);
    QImage whole = g.GetScreenImage().copy();
    g.OnPaint();
    return whole;
}

// A test of its first `first` readings (levels loaded up to `top`), its tables made.
void StartTest(CQEL_VZIVDoc& doc, int first, int top) {
    doc.m_InitSetDlg.m_nExpType = 0;
    doc.m_InitSetDlg.m_nKp = 0;
    std::vector<float> loads, disps;
    std::vector<int> minutes;
    for (int i = 0; i < first; ++i) {
        const Reading r = At(i, top);
        loads.push_back(r.load);
        disps.push_back(r.disp);
        minutes.push_back(r.minute);
    }
    FillRecord(doc, loads, disps, minutes);
    for (int i = 0; i < first; ++i)
        doc.m_TestData.m_vData[static_cast<std::size_t>(i)].m_strTime = TimeOf(i);
    doc.m_TestData.RebuildTables();
}

// Reading i taken by the running test, and the tables made again as the test does.
void TakeReading(CQEL_VZIVDoc& doc, int i, int top) {
    const bool on[16] = {true, true};
    const Reading r = At(i, top);
    Data_Struct row = std::as_const(doc.m_TestData).m_vData.back();
    row.m_fControlLoad = row.m_fLoad = r.load;
    row.m_fDisp[0] = row.m_fDisp[1] = r.disp;
    row.m_nMinute = r.minute;
    row.m_strTime = TimeOf(i);
    row.m_nScheduled = 1;
    doc.m_TestData.AddReading(on, row, true);
    doc.m_TestData.RebuildTables();
}

} // namespace

TEST(CurvesOfARunningTest, ShortLevelsShowAfterEveryReadingWhatAWholePaintShows) {
    constexpr int kTop = 43;                        // the last loaded level
    constexpr int kFirst = 40 * kPerLevel;          // readings before the panes first paint
    constexpr int kLast = (kTop + 3) * kPerLevel + 5; // through the top level into unloading
    CQEL_VZIVDoc doc;
    doc.m_nScale = 1;
    StartTest(doc, kFirst, kTop);
    FakeView view;
    view.doc = &doc;
    // Panes of every kind: markers filled in the loading colour (the unloading pen's red lines
    // and outlines over the blue fills) and hollow, and a pane too narrow for its axis labels
    // (its chart laid out twice).
    struct Pane {
        std::unique_ptr<CGraph> g;
        const char* what;
    };
    std::vector<Pane> panes;
    for (int slot : {IDC_CURVE_QS, IDC_CURVE_SLGT, IDC_CURVE_ST, IDC_CURVE_QT}) {
        for (int fill : {1, 0}) {
            panes.push_back({MakeCurve(view, slot), fill ? "filled markers" : "hollow markers"});
            panes.back().g->m_Style.m_FillPoint = fill;
        }
        panes.push_back({MakeCurve(view, slot, 150, 400), "narrow pane"});
    }
    for (Pane& p : panes) {
        p.g->m_nDirection = 0;
        p.g->SetData(&doc.m_TestData);
        p.g->OnPaint();
    }
    for (int i = kFirst; i < kLast; ++i) {
        TakeReading(doc, i, kTop);
        for (Pane& p : panes) {
            p.g->OnPaint();
            const QImage kept = p.g->GetScreenImage().copy();
            EXPECT_TRUE(kept == WholePaint(*p.g)) << "reading " << i << ", slot " << p.g->GetSlot() << ", " << p.what;
        }
    }
}

// The level series of a long test are listed in blocks of many points: a reading appended changes
// the last block only, and an edit of a reading long past changes the block its level is in. The
// panes show after each what the pane painted whole shows.
TEST(CurvesOfARunningTest, LongLevelSeriesShowAfterAReadingAndAnEditWhatAWholePaintShows) {
    constexpr int kTop = 650;               // loaded levels: the series' points span three blocks
    constexpr int kFirst = 600 * kPerLevel; // readings before the panes first paint
    CQEL_VZIVDoc doc;
    StartTest(doc, kFirst, kTop);
    FakeView view;
    view.doc = &doc;
    std::vector<std::unique_ptr<CGraph>> panes;
    for (int slot : {IDC_CURVE_QS, IDC_CURVE_QT})
        for (int fill : {1, 0}) {
            panes.push_back(MakeCurve(view, slot));
            panes.back()->m_Style.m_FillPoint = fill;
        }
    for (auto& g : panes) {
        g->m_nDirection = 0;
        g->SetData(&doc.m_TestData);
        g->OnPaint();
    }
    auto check = [&](const std::string& what) {
        for (auto& g : panes) {
            g->OnPaint();
            const QImage kept = g->GetScreenImage().copy();
            EXPECT_TRUE(kept == WholePaint(*g)) << what << ", slot " << g->GetSlot() << ", fill "
                                                << g->m_Style.m_FillPoint;
        }
    };
    for (int i = kFirst; i < kFirst + 2 * kPerLevel + 3; ++i) {
        TakeReading(doc, i, kTop);
        check("reading " + std::to_string(i));
    }
    // the last reading of level 300 (in the middle block) settles 0.4 mm more
    const std::size_t edited = 301 * kPerLevel - 1;
    doc.m_TestData.m_vData[edited].m_fDisp[0] += 0.4f;
    doc.m_TestData.m_vData[edited].m_fDisp[1] += 0.4f;
    doc.m_TestData.RebuildTables();
    check("an edit of level 300");
}
