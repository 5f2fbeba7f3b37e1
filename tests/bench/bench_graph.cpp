// Curve control on a 100,000-row record (levels of 11 readings, 8 gauges): series building and
// scaling against one plain pass over the rows, and full repaints of the s-lgt and s-t panes
// against a plain polyline of the same points on the same image.
// Run by hand: build/tests/bench/bench_graph [rows] [repeats]
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "record/testdata.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPolygon>
#include <cstdio>
#include <cstdlib>

namespace {
struct View : CGraphViewLink {
    CQEL_VZIVDoc* doc = nullptr;
    CQEL_VZIVDoc* GetDocument() override { return doc; }
};

template <class F> double Best(int repeats, F f) {
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}
} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
    CQEL_VZIVDoc doc;
    CTestData& r = doc.m_TestData;
    const int intervals[20] = {5, 10, 15, 15, 15, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
    for (int i = 0; i < 20; ++i)
        r.m_nLoadTime[i] = intervals[i];
    for (int ch = 0; ch < 16; ++ch) {
        doc.m_SensorSetDlg.m_bChannel[ch] = ch < 8;
        r.m_bChannelUsed[ch] = ch < 8;
        r.m_cChannelCode[ch] = ch < 8 ? '2' : '0';
    }
    for (int i = 0; i < rows; ++i) {
        Data_Struct d;
        d.m_fControlLoad = 100.0f * (i / 11 + 1);
        d.m_fLoad = d.m_fControlLoad;
        d.m_strTime = "2026-01-01 08:00:00";
        for (int ch = 0; ch < 8; ++ch)
            d.m_fDisp[ch] = 0.001f * i + 0.01f * ch;
        r.m_vData.push_back(d);
    }
    r.RebuildTables();
    View view;
    view.doc = &doc;
    CGraph g(IDC_CURVE_SLGT);
    g.resize(600, 800);
    g.SetViewLink(&view);
    g.m_pRecord = &r;

    double sink = 0;
    const double plain = Best(repeats, [&] {
        for (const Data_Struct& d : r.m_vData)
            for (int ch = 0; ch < 8; ++ch)
                sink += d.m_fDisp[ch];
    });
    const double build = Best(repeats, [&] {
        g.BuildSeries(&r);
        g.AutoScale();
    });
    std::printf("rows %d: BuildSeries+AutoScale %.2f ms, plain pass %.2f ms, ratio %.2f\n", rows, build,
                plain, build / plain);

    // Full repaints of the s-lgt and s-t panes against a plain polyline of the same points,
    // placed as the renderer places them, on an image of the pane's size.
    for (int nSlot : {IDC_CURVE_SLGT, IDC_CURVE_ST}) {
        CGraph c(nSlot);
        c.resize(600, 800);
        c.SetViewLink(&view);
        c.m_nDirection = 0;
        c.SetData(&r);
        const double paint = Best(repeats, [&] { c.OnPaint(); });
        QImage image(600, 800, QImage::Format_RGB32);
        QPolygon line;
        for (const Dot_Struct& d : c.m_TimeSeries)
            line << QPoint(nSlot == IDC_CURVE_SLGT ? c.MapLogTimeX(c.m_rcPlot, d.x)
                                                   : c.MapTimeX(c.m_rcPlot, d.x),
                           c.MapDispY(c.m_rcPlot, d.y, false));
        const double poly = Best(repeats, [&] {
            image.fill(Qt::white);
            QPainter p(&image);
            p.drawPolyline(line);
        });
        std::printf("slot %d: repaint %.2f ms, polyline of %lld points %.2f ms, share %.2f\n", nSlot, paint,
                    static_cast<long long>(line.size()), poly, paint / poly);
    }
    return sink == 12345.0 ? 1 : 0;
}
