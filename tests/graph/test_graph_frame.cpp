// The frame of a screen chart kept between paints: whatever changes (the record, the scales, the
// pane's size, the style, the picked point), a repaint shows exactly what a whole paint of the
// pane shows, and printing draws directly whatever the screen keeps.
#include "graph_fixture.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <utility>
#include <gtest/gtest.h>

namespace {
// Compares, pixel by pixel, a repaint that may reuse the kept frame with a paint made without it.
// Running holds one record and one view that six panes share; a table of cases changes the record
// or the panes step by step, and after each step every pane is repainted and checked against
// WholePaint. WholePaint turns keeping off through a class-wide switch, copies the result, then
// paints again with keeping on, so the next case starts from a kept frame. The print test compares
// the page of a pane already painted on screen with that of a fresh one.
QImage WholePaint(CGraph& g) {
    CGraph::SetFrameKept(false);
    g.OnPaint();
    CGraph::SetFrameKept(true);
    QImage whole = g.GetScreenImage().copy();
    g.OnPaint(); // the frame kept again, for the next change
    return whole;
}

// The view points at the doc of the same object, so a copied Running would have a view still tied
// to the original's doc; pass it by reference, as the cases do.
struct Running {
    CQEL_VZIVDoc doc;
    FakeView view;
    int clock = 120;
    Running() {
        doc.m_InitSetDlg.m_nExpType = 0;
        doc.m_InitSetDlg.m_nKp = 0;
        doc.m_nScale = 1;
        // Three load levels of 100, 200 and 300 with three readings each, at minutes 0, 5 and 15;
        // the cases below rely on these row positions.
        FillRecord(doc, {100, 100, 100, 200, 200, 200, 300, 300, 300},
                   {0.50f, 0.80f, 1.00f, 1.50f, 1.90f, 2.00f, 3.00f, 3.40f, 3.50f}, {0, 5, 15, 0, 5, 15, 0, 5, 15});
        view.doc = &doc;
    }
    // Adds a reading after the last one, which must exist since it serves as the template: fields
    // not set here carry over from it. Both gauges in use get the same displacement, and the clock
    // moves on by 15 first, so the first appended row is stamped 135 and the next 150.
    void Append(float load, float disp) {
        const bool on[16] = {true, true};
        Data_Struct row = std::as_const(doc.m_TestData).m_vData.back();
        row.m_fControlLoad = row.m_fLoad = load;
        row.m_fDisp[0] = row.m_fDisp[1] = disp;
        row.m_strTime = TimeText(clock += 15);
        row.m_nScheduled = 1;
        doc.m_TestData.AddReading(on, row, true);
        doc.m_TestData.RebuildTables();
    }
};
} // namespace

// The cases run in order on the same record and panes and nothing is reset between them, so each
// starts from what the earlier ones left; moving or removing one changes what the later ones test.
TEST(CurveFrameKept, EveryChangeShowsWhatAWholePaintShows) {
    Running run;
    const int kinds[] = {IDC_CURVE_QS, IDC_CURVE_SLGQ, IDC_CURVE_SLGT, IDC_CURVE_ST, IDC_CURVE_QT, IDC_CURVE_LGQLGS};
    // Declared after run, so the panes are destroyed before the view and the record they were
    // given.
    std::vector<std::unique_ptr<CGraph>> panes;
    for (int slot : kinds) {
        panes.push_back(MakeCurve(run.view, slot));
        CGraph& g = *panes.back();
        g.m_nDirection = 0;
        g.SetData(&run.doc.m_TestData);
        g.m_bPointPicked = true;
        g.m_nPickedIndex = 1;
        g.OnPaint();
    }
    struct Case {
        const char* name;
        std::function<void(Running&, CGraph&)> change; // per pane
        std::function<void(Running&)> record;          // once, before the panes' changes
        // Tested only where the case has a per-pane change, or where it is false; a case that
        // changes just the record is checked against the whole paint alone.
        bool shows = true;                              // the pane's picture changes
        bool logLog = true; // the lgQ-lgs pane's too (its decades do not follow a settlement maximum)
    } cases[] = {
        {"nothing changed", nullptr, nullptr, false},
        {"a reading appended in the level", nullptr, [](Running& r) { r.Append(300, 3.6f); }},
        {"a reading past the settlement axis", nullptr, [](Running& r) { r.Append(300, 9.0f); }},
        {"a new level (a new load label)", nullptr, [](Running& r) { r.Append(400, 9.5f); }},
        {"the settlement axis set by hand",
         [](Running&, CGraph& g) {
             g.m_bUserAxis = true;
             g.m_bRescale = false;
             // Doubling and adding one gives a different maximum even from zero: 4 becomes 9, and
             // 0 becomes 1.
             g.m_fYMax = 2 * g.m_fYMax + 1;
         },
         nullptr, true, false},
        {"the axis scaled again", [](Running&, CGraph& g) { g.m_bUserAxis = false, g.m_bRescale = true; }, nullptr,
         true, false},
        {"the pane resized", [](Running&, CGraph& g) { g.resize(520, 690); }, nullptr},
        {"a pane too narrow for its axis labels (the chart laid out again)",
         [](Running&, CGraph& g) { g.resize(150, 690); }, nullptr},
        {"a reading appended to the narrow pane", nullptr, [](Running& r) { r.Append(300, 3.65f); }},
        {"the pane widened again", [](Running&, CGraph& g) { g.resize(520, 690); }, nullptr},
        {"the chart zoomed and scrolled",
         [](Running&, CGraph& g) {
             g.m_fZoomY = 1.4f;
             g.m_fScrollY = 0.3f;
         },
         nullptr},
        {"background, scale colour and scale font of the style",
         [](Running&, CGraph& g) {
             g.m_Style.m_BKColor = 0x00e6f5fau;
             g.m_Style.m_ScaleColor = 0x00a00000u;
             g.m_Style.m_ScaleFontHeight += 3;
         },
         nullptr},
        {"another point picked", [](Running&, CGraph& g) { g.m_nPickedIndex = 2; }, nullptr},
        {"the readout hidden", [](Running&, CGraph& g) { g.m_bPointPicked = false; }, nullptr},
        {"a reading appended after all that", nullptr, [](Running& r) { r.Append(400, 9.7f); }},
        // What is kept from the readings before goes stale when they change: each change below
        // follows readings appended.
        {"a reading inside the record edited",
         nullptr,
         [](Running& r) {
             r.Append(400, 9.75f);
             // Row 4 is the middle reading of the 200 level; going from 1.90 to 2.6 puts it above
             // the 2.00 that follows it. Rows edited in place need the RebuildTables call after
             // them.
             r.doc.m_TestData.m_vData[4].m_fDisp[0] = r.doc.m_TestData.m_vData[4].m_fDisp[1] = 2.6f;
             r.doc.m_TestData.RebuildTables();
         }},
        {"the first levels edited into a released preload",
         nullptr,
         [](Running& r) {
             r.Append(400, 9.8f);
             // Rows 0 to 2 are the whole 100 level; at 250 they stand above the 200 level that
             // comes next, so the load falls before it rises to 300.
             for (int i = 0; i < 3; ++i)
                 r.doc.m_TestData.m_vData[i].m_fControlLoad = r.doc.m_TestData.m_vData[i].m_fLoad = 250.0f;
             r.doc.m_TestData.RebuildTables();
         }},
        {"the last reading deleted",
         nullptr,
         [](Running& r) {
             r.Append(400, 9.9f);
             r.doc.m_TestData.m_vData.pop_back();
             r.doc.m_TestData.RebuildTables();
         }},
        {"a reading with the highest settlement so far deleted",
         nullptr,
         [](Running& r) {
             r.Append(400, 14.0f);
             r.Append(400, 9.9f);
             auto& rows = r.doc.m_TestData.m_vData;
             // Takes out the 14.0 row, second from the end, and leaves 9.9 last, so the largest
             // settlement drops back from 14.0 to 9.9.
             rows.erase(rows.end() - 2);
             r.doc.m_TestData.RebuildTables();
         }},
        {"the load dropped (unloading begins)", nullptr, [](Running& r) { r.Append(200, 9.6f); }},
        {"a reading appended after the drop", nullptr, [](Running& r) { r.Append(200, 9.55f); }},
    };
    for (const Case& c : cases) {
        // Run once per case, outside the pane loop: the panes share the record, and a change made
        // per pane would append the same reading six times.
        if (c.record)
            c.record(run);
        for (auto& pane : panes) {
            CGraph& g = *pane;
            const QImage before = g.GetScreenImage().copy();
            if (c.change)
                c.change(run, g);
            g.OnPaint();
            // Copied before WholePaint is called, because that paints the same screen image over
            // again.
            const QImage kept = g.GetScreenImage().copy();
            EXPECT_TRUE(kept == WholePaint(g)) << c.name << ", slot " << g.GetSlot();
            // Guards against a change that never reaches the picture, where the two paints would
            // agree without proving anything.
            if (c.shows && c.change && (c.logLog || g.GetSlot() != IDC_CURVE_LGQLGS)) {
                EXPECT_FALSE(kept == before) << c.name << ", slot " << g.GetSlot();
            } else if (!c.shows) {
                EXPECT_TRUE(kept == before) << c.name << ", slot " << g.GetSlot();
            }
        }
    }
}

TEST(CurveFrameKept, PrintingDrawsDirectlyWhateverTheScreenKeeps) {
    // A printed page of a pane whose screen chart was painted (and kept) is the page of a pane
    // that never painted on the screen.
    Running run;
    auto page = [&](bool bPaintedFirst) {
        auto g = MakeCurve(run.view, IDC_CURVE_ST);
        g->m_nDirection = 0;
        g->SetData(&run.doc.m_TestData);
        if (bPaintedFirst) {
            g->OnPaint();
            // Appended between two paints, so the second one has a kept chart to bring up to date
            // before the page is drawn.
            run.Append(300, 3.6f);
            g->OnPaint();
        }
        // A new QImage has undefined pixels; without the white fill two equal pages could differ
        // wherever nothing is drawn.
        QImage image(1200, 1700, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter dc(&image);
        g->DrawGraphToDC(dc, 50, 50, 1150, 1650, 0);
        return image;
    };
    // The painted page must come first: it appends a reading to the shared record, and the second
    // page then draws the same ten readings. In the other order the pages would show nine and ten.
    const QImage painted = page(true);
    EXPECT_TRUE(painted == page(false));
    QImage blank(painted.size(), painted.format());
    blank.fill(Qt::white);
    EXPECT_FALSE(painted == blank); // the page has the chart
}
