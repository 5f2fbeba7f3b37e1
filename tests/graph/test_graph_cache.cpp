// Series kept between paints: a repaint of an unchanged record builds nothing, and every change
// of a reading reaches every curve of the record at its next paint (a stale curve would show a
// wrong number).
#include "document/undostacks.h"
#include "graph_fixture.h"
#include "scripted.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

namespace {
// Three panes of record R: Q-s and s-t of the group average, s-t of gauge 1 alone.
struct Panes {
    CQEL_VZIVDoc doc;
    FakeView view;
    std::unique_ptr<CGraph> qs, st, gauge;
    Panes() {
        MakeR(doc);
        view.doc = &doc;
        qs = MakeCurve(view, IDC_CURVE_QS);
        st = MakeCurve(view, IDC_CURVE_ST);
        gauge = MakeCurve(view, IDC_CURVE_ST);
        gauge->m_nSensor = 0;
        for (CGraph* g : All()) {
            g->m_nDirection = 0;
            g->SetData(&doc.m_TestData);
        }
    }
    std::vector<CGraph*> All() { return {qs.get(), st.get(), gauge.get()}; }
    void PaintAll() {
        for (CGraph* g : All())
            g->OnPaint();
    }
    // Both gauges of row 8 (the last reading of the 300 kN level) read v.
    void Type(float v) {
        auto lock = doc.m_TestData.Lock();
        doc.m_TestData.m_vData[8].m_fDisp[0] = doc.m_TestData.m_vData[8].m_fDisp[1] = v;
    }
};

struct Shown {
    float qsLevel2, stRow8, gaugeRow8;
};

Shown ShownAfterPaint(Panes& p) {
    p.PaintAll();
    return {p.qs->m_QsSeries.at(2).y, p.st->m_TimeSeries.at(8).y, p.gauge->m_TimeSeries.at(8).y};
}
} // namespace

TEST(CurveSeriesKept, EveryEditOfAReadingShowsAtTheNextPaint) {
    struct Case {
        const char* name;
        std::function<void(Panes&)> edit;
        Shown want;
    } cases[] = {
        {"reading typed, tables rebuilt (analysis document)",
         [](Panes& p) {
             p.Type(4.0f);
             p.doc.m_TestData.RebuildTables();
         },
         {4.0f, 4.0f, 4.0f}},
        {"reading typed, tables left, change marked: the lone gauge shows it, the averages "
         "show the tables",
         [](Panes& p) {
             p.Type(4.0f);
             p.doc.m_TestData.MarkChanged();
         },
         {3.5f, 3.5f, 4.0f}},
        {"level dragged on the Q-s pane to 3.0",
         [](Panes& p) {
             CGraph& g = *p.qs;
             g.m_rcPlot = GraphRect{60, 40, 560, 440};
             g.m_nAxisLenX = 450;
             g.m_nAxisLenY = 350;
             g.m_bPointPicked = true;
             g.m_nPickedIndex = 2;
             g.m_bLButtonDown = true;
             g.OnMouseMove(0, QPoint(510, 340));
             g.m_bLButtonDown = false;
         },
         {3.0f, 3.0f, 3.0f}},
        {"edit undone through the document",
         [](Panes& p) {
             p.doc.SaveUndo(UNDO_DATA);
             p.Type(4.0f);
             p.doc.m_TestData.RebuildTables();
             p.PaintAll();
             ASSERT_FLOAT_EQ(p.gauge->m_TimeSeries.at(8).y, 4.0f);
             p.doc.OnEditUndo();
         },
         {3.5f, 3.5f, 3.5f}},
        {"record replaced by an edited copy (file read, snapshot put back)",
         [](Panes& p) {
             CTestData copy = p.doc.m_TestData.Snapshot();
             copy.m_vData[8].m_fDisp[0] = copy.m_vData[8].m_fDisp[1] = 4.5f;
             copy.RebuildTables();
             p.doc.m_TestData = copy;
         },
         {4.5f, 4.5f, 4.5f}},
    };
    for (const Case& c : cases) {
        Panes p;
        const Shown before = ShownAfterPaint(p);
        ASSERT_FLOAT_EQ(before.qsLevel2, 3.5f);
        ASSERT_FLOAT_EQ(before.stRow8, 3.5f);
        ASSERT_FLOAT_EQ(before.gaugeRow8, 3.5f);
        c.edit(p);
        const Shown after = ShownAfterPaint(p);
        EXPECT_NEAR(after.qsLevel2, c.want.qsLevel2, 1e-4) << c.name;
        EXPECT_NEAR(after.stRow8, c.want.stRow8, 1e-4) << c.name;
        EXPECT_NEAR(after.gaugeRow8, c.want.gaugeRow8, 1e-4) << c.name;
    }
}

TEST(CurveSeriesKept, RepaintOfAnUnchangedRecordKeepsTheSeriesUntilTheRecordChanges) {
    Panes p;
    p.PaintAll();
    // A repaint of the unchanged record keeps the series: a mark put into them stays.
    p.gauge->m_TimeSeries.at(8).y = 123.0f;
    p.gauge->OnPaint();
    EXPECT_FLOAT_EQ(p.gauge->m_TimeSeries.at(8).y, 123.0f);
    // A write to the rows that tells nobody is seen at the next paint all the same.
    p.Type(9.0f);
    p.gauge->OnPaint();
    EXPECT_FLOAT_EQ(p.gauge->m_TimeSeries.at(8).y, 9.0f);

    // A reading appended by the running test.
    Data_Struct row = p.doc.m_TestData.m_vData.back();
    row.m_fDisp[0] = row.m_fDisp[1] = 1.8f;
    const bool channels[16] = {true, true};
    p.doc.m_TestData.AddReading(channels, row, false);
    p.gauge->OnPaint();
    EXPECT_EQ(p.gauge->m_ReadingTimes.size(), 16u);
    EXPECT_FLOAT_EQ(p.gauge->m_QsSeries.back().y, 1.8f);
}

TEST(CurveSeriesKept, SettingsOutsideTheRecordBuildTheSeriesAgain) {
    Panes p;
    p.PaintAll();
    ASSERT_FLOAT_EQ(p.st->m_TimeSeries.at(2).x, 15.0f);
    ASSERT_GT(p.qs->m_QtSeries.at(1).y, 0.0f);
    // Loading interval 2 of the scheme: row 2 is read at minute 5 + 20.
    p.doc.m_TestData.m_nLoadTime[1] = 20;
    // The view's reversed flag negates the Q-t minutes.
    p.view.reversed = true;
    // Another gauge chosen in the selector.
    {
        auto lock = p.doc.m_TestData.Lock();
        p.doc.m_TestData.m_vData[8].m_fDisp[1] = 7.0f;
    }
    p.gauge->m_nSensor = 1;
    p.PaintAll();
    EXPECT_FLOAT_EQ(p.st->m_TimeSeries.at(2).x, 25.0f);
    EXPECT_LT(p.qs->m_QtSeries.at(1).y, 0.0f);
    EXPECT_FLOAT_EQ(p.gauge->m_TimeSeries.at(8).y, 7.0f);
}

namespace {
// The s-t and s-lgt panes of record R, the lone gauge 0 shown (its series come straight from the
// rows), and a Q-s pane to run curve commands on.
struct Pictures {
    CQEL_VZIVDoc doc;
    FakeView view;
    std::unique_ptr<CGraph> qs, st, slgt;
    Pictures() {
        MakeR(doc);
        view.doc = &doc;
        qs = MakeCurve(view, IDC_CURVE_QS);
        st = MakeCurve(view, IDC_CURVE_ST);
        slgt = MakeCurve(view, IDC_CURVE_SLGT);
        for (CGraph* g : {qs.get(), st.get(), slgt.get()}) {
            g->m_nDirection = 0;
            g->SetData(&doc.m_TestData);
        }
        st->m_nSensor = slgt->m_nSensor = 0;
    }
    // What a pane of the same kind made now shows of the record: nothing kept from before.
    QImage Fresh(const CGraph& like) {
        auto g = MakeCurve(view, like.GetSlot());
        g->m_nDirection = like.m_nDirection;
        g->m_nSensor = like.m_nSensor;
        g->SetData(&doc.m_TestData);
        g->OnPaint();
        return g->GetScreenImage().copy();
    }
};

QImage Shows(CGraph& g) {
    g.OnPaint();
    return g.GetScreenImage().copy();
}
} // namespace

TEST(CurvePicturesKept, EveryChangeOfTheRecordShowsInThePicture) {
    struct Case {
        const char* name;
        std::function<void(Pictures&)> change;
        bool differs = true; // from the picture before the change
    } cases[] = {
        {"reading typed straight into the rows, nothing rebuilt or marked",
         [](Pictures& p) { p.doc.m_TestData.m_vData[7].m_fDisp[0] = 0.2f; }},
        {"edit undone",
         [](Pictures& p) {
             p.doc.SaveUndo(UNDO_DATA);
             p.doc.m_TestData.m_vData[7].m_fDisp[0] = 0.2f;
             p.doc.m_TestData.RebuildTables();
             Shows(*p.st);
             Shows(*p.slgt);
             p.doc.OnEditUndo();
         },
         false},
        {"load of a level changed on the Q-s pane (the level labels)",
         [](Pictures& p) {
             p.qs->OnPaint();
             p.qs->m_nPickedIndex = 1;
             ScriptedUi ui;
             ui.Dialog([](CDialog& d) {
                 d.SetDlgItemText(1003, "250");
                 d.GetDlgItem(IDOK)->Click();
             });
             p.qs->OnChangeLoad();
         }},
        {"live row of the running test appended, then replaced in place",
         [](Pictures& p) {
             // a test still loading at 300 kN
             CTestData& r = p.doc.m_TestData;
             r.m_vData.erase(r.m_vData.begin() + 9, r.m_vData.end());
             r.RebuildTables();
             Shows(*p.st);
             Shows(*p.slgt);
             Data_Struct row = r.m_vData.back();
             row.m_nScheduled = 0;
             row.m_fDisp[0] = 1.0f;
             p.doc.m_TestData.SetLiveReading(row);
             Shows(*p.st);
             Shows(*p.slgt);
             row.m_fDisp[0] = 0.3f;
             p.doc.m_TestData.SetLiveReading(row);
         }},
    };
    for (const Case& c : cases) {
        Pictures p;
        const QImage st = Shows(*p.st), slgt = Shows(*p.slgt);
        c.change(p);
        const QImage st2 = Shows(*p.st), slgt2 = Shows(*p.slgt);
        EXPECT_EQ(!(st2 == st), c.differs) << c.name;
        EXPECT_EQ(!(slgt2 == slgt), c.differs) << c.name;
        EXPECT_TRUE(st2 == p.Fresh(*p.st)) << c.name;
        EXPECT_TRUE(slgt2 == p.Fresh(*p.slgt)) << c.name;
    }
}

TEST(CurveAppendedReadings, EachReadingAppendedShowsWhatAFreshPaneShows) {
    // A running test loading at 300 kN; readings come one by one, each followed by the rebuild
    // of the record's tables, and every pane is painted after each. The readings go on in the
    // level, one takes the settlement past the axis (a new scale), a new level starts, and a
    // live reading at the end is replaced in place.
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.m_nExpType = 0;
    doc.m_InitSetDlg.m_nKp = 0;
    doc.m_nScale = 1;
    FillRecord(doc, {100, 100, 100, 200, 200, 200, 300, 300, 300},
               {0.50f, 0.80f, 1.00f, 1.50f, 1.90f, 2.00f, 3.00f, 3.40f, 3.50f}, {0, 5, 15, 0, 5, 15, 0, 5, 15});
    FakeView view;
    view.doc = &doc;
    const int kinds[] = {IDC_CURVE_QS, IDC_CURVE_SLGQ, IDC_CURVE_SLGT, IDC_CURVE_ST, IDC_CURVE_QT, IDC_CURVE_LGQLGS};
    std::vector<std::unique_ptr<CGraph>> panes;
    for (int slot : kinds) {
        panes.push_back(MakeCurve(view, slot));
        panes.back()->m_nDirection = 0;
        panes.back()->SetData(&doc.m_TestData);
        panes.back()->OnPaint();
    }
    auto fresh = [&](const CGraph& like) {
        auto g = MakeCurve(view, like.GetSlot());
        g->m_nDirection = like.m_nDirection;
        g->SetData(&doc.m_TestData);
        g->OnPaint();
        return g;
    };
    struct Reading {
        float load, disp;
        bool live = false;
        std::function<void(CTestData&)> edit = nullptr; // a change of the rows instead of a reading
    };
    std::vector<Reading> readings;
    for (int k = 0; k < 12; ++k)
        readings.push_back({300, 3.5f + 0.02f * static_cast<float>(k)});
    readings.push_back({300, 9.0f});                // past the settlement axis
    readings.push_back({400, 9.5f});                // a new level
    readings.push_back({400, 9.6f});
    readings.push_back({400, 9.7f, true});          // live, then replaced
    readings.push_back({400, 9.65f, true});
    readings.push_back({400, 9.8f});                // the live row gives way to a reading
    for (int k = 0; k < 8; ++k)
        readings.push_back({400, 9.8f + 0.01f * static_cast<float>(k)});
    // What was kept from the readings before goes stale when they change.
    auto settle = [](std::size_t row, float disp) {
        return [row, disp](CTestData& t) { t.m_vData[row].m_fDisp[0] = t.m_vData[row].m_fDisp[1] = disp; };
    };
    readings.push_back({0, 0, false, settle(4, 12.5f)}); // a reading inside the series edited past the axis
    readings.push_back({0, 0, false, settle(4, 2.6f)});  // ... and back below the others
    readings.push_back({400, 9.9f});
    readings.push_back({400, 14.0f});                    // the highest settlement so far ...
    readings.push_back({0, 0, false, [](CTestData& t) { t.m_vData.pop_back(); }}); // ... deleted
    readings.push_back({400, 9.95f});
    readings.push_back({0, 0, false, [](CTestData& t) {  // the first level edited into a released preload
                            for (int i = 0; i < 3; ++i)
                                t.m_vData[i].m_fControlLoad = t.m_vData[i].m_fLoad = 250.0f;
                        }});
    readings.push_back({400, 10.0f});
    readings.push_back({300, 10.1f});                    // the load drops: the time series ends
    readings.push_back({300, 10.2f});
    const bool on[16] = {true, true};
    int clock = 120;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        Data_Struct row = std::as_const(doc.m_TestData).m_vData.back();
        row.m_fControlLoad = row.m_fLoad = readings[i].load;
        row.m_fDisp[0] = row.m_fDisp[1] = readings[i].disp;
        row.m_strTime = TimeText(clock += 15);
        if (readings[i].edit) {
            readings[i].edit(doc.m_TestData);
        } else if (readings[i].live) {
            row.m_nScheduled = 0;
            doc.m_TestData.SetLiveReading(row);
        } else {
            row.m_nScheduled = 1;
            doc.m_TestData.AddReading(on, row, true);
        }
        doc.m_TestData.RebuildTables();
        for (auto& g : panes) {
            g->OnPaint();
            const auto f = fresh(*g);
            const auto same = [](const std::vector<Dot_Struct>& a, const std::vector<Dot_Struct>& b) {
                return a.size() == b.size() &&
                       std::equal(a.begin(), a.end(), b.begin(),
                                  [](const Dot_Struct& x, const Dot_Struct& y) { return x.x == y.x && x.y == y.y; });
            };
            EXPECT_TRUE(same(g->m_TimeSeries, f->m_TimeSeries)) << "reading " << i << ", slot " << g->GetSlot();
            EXPECT_TRUE(same(g->m_QsSeries, f->m_QsSeries)) << "reading " << i << ", slot " << g->GetSlot();
            EXPECT_TRUE(same(g->m_QtSeries, f->m_QtSeries)) << "reading " << i << ", slot " << g->GetSlot();
            EXPECT_TRUE(g->GetScreenImage() == f->GetScreenImage()) << "reading " << i << ", slot " << g->GetSlot();
        }
    }
}

// The running window paints when it likes: the test thread may append a reading after the tick
// that derived the record's tables and before the paint. That paint reads tables made for the rows
// before (the live row's values at the reading's place); once the tables are derived again, every
// pane shows what a fresh pane shows, the reading's minute and settlement included.
TEST(CurveAppendedReadings, ReadingAppendedBeforeTheTablesAreDerivedShowsOnceTheyAre) {
    // A running test this program records (intervals 5, 10, 15 min): the starting row, levels of
    // 100 and 200 kN read at minutes 0 and 5, then 300 kN read at 0 and 5, the box silent until
    // minute 30, and the live row 10 s after that reading.
    auto timeText = [](int seconds) {
        char text[32];
        std::snprintf(text, sizeof text, "2024-03-07 %02d:%02d:%02d", 8 + seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
        return std::string(text);
    };
    struct Row {
        float load;
        int seconds;
        float disp;
        bool live = false;
    };
    const std::vector<Row> before = {{100, 312, 0.6f},  {200, 400, 0.7f},  {200, 702, 0.8f},
                                     {300, 800, 0.9f},  {300, 1102, 1.0f}, {300, 2600, 1.2f},
                                     {300, 2610, 1.25f, true}};
    struct Case {
        const char* name;
        std::vector<Row> appended; // between the tick and the paint
    } cases[] = {
        {"the live row replaced by the reading after the outage", {{300, 3500, 1.3f}}},
        {"the reading and the next live row", {{300, 3500, 1.3f}, {300, 3510, 1.35f, true}}},
    };
    const bool on[16] = {true, true};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQEL_VZIVDoc doc;
        doc.m_InitSetDlg.m_nExpType = 0;
        doc.m_InitSetDlg.m_nKp = 0;
        doc.m_nScale = 1;
        FillRecord(doc, {100, 100}, {0.0f, 0.5f}, {0, 0});
        doc.m_bLiveTest = 1;
        CTestData& r = doc.m_TestData;
        r.m_vData[0].m_fLoad = 0.0f;
        r.m_vData[0].m_strTime = timeText(0);
        r.m_vData[1].m_strTime = timeText(10);
        r.m_vData[1].m_nScheduled = 1;
        Data_Struct row = std::as_const(r).m_vData.back();
        auto append = [&](const Row& a) {
            row.m_fControlLoad = row.m_fLoad = a.load;
            row.m_strTime = timeText(a.seconds);
            row.m_fDisp[0] = row.m_fDisp[1] = a.disp;
            row.m_nScheduled = a.live ? 0 : 1;
            if (a.live)
                r.SetLiveReading(row);
            else
                r.AddReading(on, row, true);
        };
        for (const Row& a : before)
            append(a);
        r.RebuildTables();
        ASSERT_TRUE(r.m_bRecordedTest);
        FakeView view;
        view.doc = &doc;
        std::vector<std::unique_ptr<CGraph>> panes;
        for (int slot : {IDC_CURVE_SLGT, IDC_CURVE_ST}) {
            panes.push_back(MakeCurve(view, slot));
            panes.back()->m_nDirection = 0;
            panes.back()->SetData(&r);
            panes.back()->OnPaint();
        }
        for (const Row& a : c.appended)
            append(a);
        for (auto& g : panes)
            g->OnPaint();
        r.RebuildTables();
        for (auto& g : panes) {
            SCOPED_TRACE("slot " + std::to_string(g->GetSlot()));
            g->OnPaint();
            auto fresh = MakeCurve(view, g->GetSlot());
            fresh->m_nDirection = g->m_nDirection;
            fresh->SetData(&r);
            fresh->OnPaint();
            // the reading 45 min into its level (the baseline is no point)
            ASSERT_GE(g->m_TimeSeries.size(), 8u);
            EXPECT_EQ(g->m_TimeSeries[7].x, 45.0f);
            EXPECT_FLOAT_EQ(g->m_TimeSeries[7].y, 1.3f);
            ASSERT_EQ(g->m_TimeSeries.size(), fresh->m_TimeSeries.size());
            for (std::size_t k = 0; k < g->m_TimeSeries.size(); ++k) {
                EXPECT_EQ(g->m_TimeSeries[k].x, fresh->m_TimeSeries[k].x) << "point " << k;
                EXPECT_EQ(g->m_TimeSeries[k].y, fresh->m_TimeSeries[k].y) << "point " << k;
            }
        }
    }
}
