#include "graph_fixture.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(CurveRenderFrame, ScaleLengthsRaisedToWholeDivisions) {
    CQEL_VZIVDoc doc;
    MakeR(doc);
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_QS);
    QImage image(700, 600, QImage::Format_RGB32);
    struct Case {
        int decades, direction, width, height, lenX, lenY;
    } cases[] = {
        {10, 0, 500, 410, 450, 350},
        {7, 0, 500, 410, 455, 350},
        {10, 1, 500, 410, 450, 350},
        {10, 2, 500, 410, 450, 350},
    };
    for (const Case& c : cases) {
        g->m_nDecades = c.decades;
        g->m_nDirection = c.direction;
        const int ystep =
            g->SetupScales(GraphRect{50, 50, 50 + c.width, 50 + c.height}, c.direction == 2 ? 2 : 1);
        EXPECT_EQ(g->m_nAxisLenX, c.lenX) << c.decades;
        EXPECT_EQ(g->m_nAxisLenY, c.lenY) << c.direction;
        EXPECT_EQ(ystep, c.lenY / (25 * (c.direction == 2 ? 2 : 1)));
    }
}

TEST(CurveRenderFrame, ArrowHeadsAndPointsWhereTheReadoutPutsThem) {
    CQEL_VZIVDoc doc;
    MakeR(doc);
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_QS);
    g->m_nDirection = 0;
    g->m_Style.m_BKColor = MakeColorRef(255, 255, 255);
    g->SetData(&doc.m_TestData);
    QImage arrow(200, 100, QImage::Format_RGB32);
    arrow.fill(Qt::white);
    {
        QPainter dc(&arrow);
        dc.setPen(Qt::black);
        g->DrawArrow(dc, 2, 100, 50);
    }
    EXPECT_LT(qGray(arrow.pixel(95, 55)), 128);
    EXPECT_LT(qGray(arrow.pixel(105, 55)), 128);
    EXPECT_EQ(arrow.pixelColor(100, 60), QColor(Qt::white));

    // The renderer draws every level point where the readout places its dot.
    g->OnPaint();
    const QImage& image = g->GetScreenImage();
    g->m_bPointPicked = true;
    for (int i = 0; i < static_cast<int>(g->m_QsSeries.size()); ++i) {
        g->m_nPickedIndex = i;
        int x = 0, y = 0;
        std::string a, b;
        ASSERT_TRUE(g->GetReadout(&x, &y, &a, &b));
        EXPECT_NE(image.pixelColor(x, y), QColor(Qt::white)) << i;
    }
}

TEST(CurveRenderFrame, QtCurveDrawsItsLevelsWhereTheReadoutPutsThem) {
    CQEL_VZIVDoc doc;
    MakeR(doc);
    FakeView view;
    view.doc = &doc;
    for (int direction : {0, 1}) {
        auto g = MakeCurve(view, IDC_CURVE_QT);
        g->m_nDirection = direction;
        g->SetData(&doc.m_TestData);
        EXPECT_GT(g->m_nAxisLenX, 0);
        const QImage& image = g->GetScreenImage();
        if (direction == 0)
            image.save(QString(QEL_BINARY_DIR) + "/graph_qt_pane.png");
        g->m_bPointPicked = true;
        for (int i = 0; i < static_cast<int>(g->m_QtSeries.size()); ++i) {
            g->m_nPickedIndex = i;
            int x = 0, y = 0;
            std::string a, b;
            ASSERT_TRUE(g->GetReadout(&x, &y, &a, &b));
            EXPECT_NE(image.pixelColor(x, y), QColor(Qt::white)) << direction << " " << i;
        }
    }
    // No load-time chart for a bolt uplift test under standard 4.
    view.viewType = 2;
    doc.m_DataSetDlg.m_nStandard = 4;
    auto g = MakeCurve(view, IDC_CURVE_QT);
    g->m_nAxisLenX = 0;
    g->SetData(&doc.m_TestData);
    EXPECT_EQ(g->m_nAxisLenX, 0);
}

TEST(CurveRenderFrame, LgQlgsCurveOnLogarithmicScales) {
    CQEL_VZIVDoc doc;
    MakeR(doc);
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_LGQLGS);
    g->m_nDirection = 0;
    g->SetData(&doc.m_TestData); // x 1000 (3 decades), y 4
    EXPECT_EQ(g->m_nDivisions, 1);
    EXPECT_EQ(g->m_nAxisLenY % 10, 0);
    const QImage& image = g->GetScreenImage();
    image.save(QString(QEL_BINARY_DIR) + "/graph_lgqlgs_pane.png");
    // The 300 kN level (3.5 mm) where the readout places it.
    g->m_bPointPicked = true;
    g->m_nPickedIndex = 2;
    int x = 0, y = 0;
    std::string a, b;
    ASSERT_TRUE(g->GetReadout(&x, &y, &a, &b));
    EXPECT_NE(image.pixelColor(x, y), QColor(255, 255, 255));
}

TEST(CurveRenderFrame, EquivalentCurveDrawsItsPointsDownward) {
    CQEL_VZIVDoc doc;
    MakeR(doc);
    doc.m_InitSetDlg.m_nExpType = 3;
    FakeView view;
    view.doc = &doc;
    view.tabs = 7;
    view.equivalentLoad = true;
    auto g = MakeCurve(view, IDC_CURVE_EQUIVALENT);
    g->m_nDirection = 2;
    g->m_Style.m_BKColor = MakeColorRef(255, 255, 255);
    QImage image(600, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    g->SetData(&doc.m_TestData);
    ASSERT_FALSE(g->m_EquivalentSeries.empty());
    {
        QPainter dc(&image);
        g->DrawEquivalentQsCurve(dc, &doc, nullptr, false, false, GraphRect{66, 100, 500, 700});
    }
    EXPECT_EQ(g->m_nDirection, 2); // left as it was
    const Dot_Struct& p = g->m_EquivalentSeries.front();
    const int x = g->MapLoadX(GraphRect{66, 100, 500, 700}, p.x);
    const int y = 100 + static_cast<int>((p.y - g->m_fYMin) * g->m_nAxisLenY / g->m_fYSpan);
    EXPECT_NE(image.pixelColor(x, y), QColor(Qt::white));
}

// A shallow plate test in kPa (plate of 0.5 m²) whose gauges stand below zero at first: raw
// readings before the first level and a first level where the plate rose, then settlement.
// Level ends: 0 kN -0.30, 50 kN -0.15, 100 kN 0.60, 150 kN 2.10, unloaded to 0 kN 1.70 mm.
static void MakePlateRising(CQEL_VZIVDoc& doc) {
    doc.m_InitSetDlg.m_nExpType = 5;
    doc.m_InitSetDlg.m_nKp = 1;
    doc.m_InitSetDlg.m_fBoardArea = 0.5f;
    doc.m_nScale = 1;
    FillRecord(doc, {0, 0, 50, 50, 100, 100, 150, 150, 0, 0},
               {-0.40f, -0.30f, -0.20f, -0.15f, 0.40f, 0.60f, 1.80f, 2.10f, 1.90f, 1.70f},
               {0, 5, 0, 5, 0, 5, 0, 5, 0, 15});
}

// Settlement grows away from the load or time axis (downward in the settlement form, upward in the
// uplift form); a value on the other side of zero is drawn on the other side of the zero line and
// still inside the settlement axis, and zero keeps a labelled division.
TEST(CurveRenderFrame, ReadingsBelowZeroLieBeyondTheZeroLineInsideThePlot) {
    CQEL_VZIVDoc doc;
    MakePlateRising(doc);
    FakeView view;
    view.doc = &doc;
    struct Case {
        int slot, direction;
    } cases[] = {{IDC_CURVE_QS, 0},   {IDC_CURVE_QS, 1},   {IDC_CURVE_SLGQ, 0}, {IDC_CURVE_SLGQ, 1},
                 {IDC_CURVE_SLGT, 0}, {IDC_CURVE_SLGT, 1}, {IDC_CURVE_ST, 0},   {IDC_CURVE_ST, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " direction " << c.direction);
        auto g = MakeCurve(view, c.slot);
        g->m_nDirection = c.direction;
        g->SetData(&doc.m_TestData);
        const QImage& image = g->GetScreenImage();
        const GraphRect rc = g->m_rcPlot;
        const bool up = c.direction == 1;
        const std::vector<Dot_Struct>& series = c.slot == IDC_CURVE_QS     ? g->m_QsSeries
                                                : c.slot == IDC_CURVE_SLGQ ? g->m_LevelSeries
                                                                           : g->m_TimeSeries;
        ASSERT_FALSE(series.empty());
        ASSERT_LT(series.front().y, 0.0f);
        ASSERT_GT(g->m_fYSpan, 0.0f);
        const double division = g->m_fYSpan / g->m_nDivisions;
        const double zeroAt = -g->m_fYMin / division;
        EXPECT_NEAR(zeroAt, std::round(zeroAt), 1e-4) << "0 on a labelled division, minimum " << g->m_fYMin;
        const int axisNear = up ? rc.bottom : rc.top;
        const int axisFar = up ? rc.bottom - g->m_nAxisLenY : rc.top + g->m_nAxisLenY;
        const int y0 = g->MapDispY(rc, 0.0f, up);
        for (const Dot_Struct& p : series) {
            const int y = g->MapDispY(rc, p.y, up);
            EXPECT_GE(y, std::min(axisNear, axisFar)) << p.x << ", " << p.y << " mm";
            EXPECT_LE(y, std::max(axisNear, axisFar)) << p.x << ", " << p.y << " mm";
            // Away from the load or time axis is settlement; toward it, below zero.
            const int away = up ? y0 - y : y - y0;
            if (p.y < 0.0f) {
                EXPECT_LT(away, 0) << p.y << " mm";
            } else if (p.y > 0.0f) {
                EXPECT_GT(away, 0) << p.y << " mm";
            }
            if (c.slot == IDC_CURVE_QS) {
                EXPECT_NE(image.pixelColor(g->MapLoadX(rc, p.x), y), QColor(Qt::white))
                    << p.x << " kN drawn there";
            }
        }
    }
}

// Only readings on the other side of zero move the zero line: once the record holds none, the
// automatic axis begins at 0 again; a mark put on a level is drawn through it either way.
TEST(CurveRenderFrame, ZeroLineReturnsToTheLoadAxisAndMarksFollowIt) {
    CQEL_VZIVDoc doc;
    MakePlateRising(doc);
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_QS);
    g->m_nDirection = 0;
    g->m_Style.m_BKColor = MakeColorRef(255, 255, 255);
    for (const bool rising : {true, false}) {
        SCOPED_TRACE(rising ? "gauges rose first" : "settlement only");
        if (!rising) {
            for (Data_Struct& row : doc.m_TestData.m_vData)
                row.m_fDisp[0] = row.m_fDisp[1] = std::fabs(row.m_fDisp[0]);
            doc.m_TestData.RebuildTables();
        }
        g->SetData(&doc.m_TestData);
        ASSERT_GE(g->m_QsSeries.size(), 4u);
        if (rising)
            EXPECT_LT(g->m_fYMin, 0.0f);
        else
            EXPECT_EQ(g->m_fYMin, 0.0f);
        const Dot_Struct level = g->m_QsSeries[3]; // 150 kN
        g->m_Marks = {{level.x, level.y, "m"}};
        g->OnPaint();
        const QImage& image = g->GetScreenImage();
        const GraphRect rc = g->m_rcPlot;
        const int y = g->MapDispY(rc, level.y, false);
        // The mark's dashed line runs from the level to the y axis on the level's row.
        auto inked = [&](int row) {
            int n = 0;
            for (int x = rc.left + 2; x < g->MapLoadX(rc, level.x) - 6; ++x)
                n += image.pixelColor(x, row) != QColor(Qt::white);
            return n;
        };
        EXPECT_GT(inked(y), 20) << "mark line at the level";
        g->m_Marks.clear();
    }
}
