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
