// Curve control on a 100,000-row record (levels of 11 readings, 8 gauges of one group).
//  (a) BuildSeries + AutoScale against one plain pass over the rows' readings (aim: within 5x);
//  (b) the control's own share of a repaint of a 600x800 pane, with the slot renderers switched
//      off (background, series, scaling, title band, readout), against a plain QPainter polyline
//      of the same 100,000 time-series points on an image of the same size (aim: at most 0.25).
//      Measured twice: a repaint of an unchanged record, and a repaint after every change of the
//      record (the series are built again).
// The full repaints with the renderers are measured too, for information.
// Google Benchmark; run by hand (Release build for figures): build-rel/tests/bench/bench_graph
// The ratios (of CPU times: the machine may be shared) are printed after the table.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "record/testdata.h"

#include <QApplication>
#include <QPainter>
#include <QPolygon>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 100000;

struct View : CGraphViewLink {
    CQEL_VZIVDoc* doc = nullptr;
    CQEL_VZIVDoc* GetDocument() override { return doc; }
};

struct Fixture {
    CQEL_VZIVDoc doc;
    View view;
    Fixture() {
        CTestData& r = doc.m_TestData;
        const int intervals[20] = {5,  10, 15, 15, 15, 30, 30, 30, 30, 30,
                                   30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
        for (int i = 0; i < 20; ++i)
            r.m_nLoadTime[i] = intervals[i];
        for (int ch = 0; ch < 16; ++ch) {
            doc.m_SensorSetDlg.m_bChannel[ch] = ch < 8;
            r.m_bChannelUsed[ch] = ch < 8;
            r.m_cChannelCode[ch] = ch < 8 ? '2' : '0';
        }
        r.m_vData.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            Data_Struct d;
            d.m_fControlLoad = 100.0f * static_cast<float>(i / 11 + 1);
            d.m_fLoad = d.m_fControlLoad;
            d.m_strTime = "2026-01-01 08:00:00";
            for (int ch = 0; ch < 8; ++ch)
                d.m_fDisp[ch] = 0.001f * static_cast<float>(i) + 0.01f * static_cast<float>(ch);
            r.m_vData.push_back(d);
        }
        r.RebuildTables();
        view.doc = &doc;
    }
};

// Kept until the process ends (a document's destructor would store its settings).
Fixture& F() {
    static Fixture* f = new Fixture;
    return *f;
}

std::unique_ptr<CGraph> Pane(int nSlot) {
    auto g = std::make_unique<CGraph>(nSlot);
    g->resize(600, 800);
    g->SetViewLink(&F().view);
    g->m_nDirection = 0;
    g->SetData(&F().doc.m_TestData);
    // A picked point, so that the readout is part of every repaint.
    g->m_bPointPicked = true;
    g->m_nPickedIndex = 5;
    return g;
}

void PlainPass(benchmark::State& state) {
    const CTestData& r = F().doc.m_TestData;
    for (auto _ : state) {
        double sum = 0;
        for (const Data_Struct& d : r.m_vData) {
            sum += d.m_fControlLoad;
            for (int ch = 0; ch < 8; ++ch)
                sum += d.m_fDisp[ch];
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BuildAndScale(benchmark::State& state) {
    auto g = Pane(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        g->BuildSeries(&F().doc.m_TestData);
        g->AutoScale();
        benchmark::DoNotOptimize(g->m_TimeSeries.data());
    }
}

void CoreRepaint(benchmark::State& state) {
    auto g = Pane(static_cast<int>(state.range(0)));
    CGraph::SetRenderersOff(true);
    for (auto _ : state)
        g->OnPaint();
    CGraph::SetRenderersOff(false);
}

// Every repaint after a change of the record: the series are built again.
void CoreRepaintAfterChange(benchmark::State& state) {
    auto g = Pane(static_cast<int>(state.range(0)));
    CGraph::SetRenderersOff(true);
    for (auto _ : state) {
        F().doc.m_TestData.MarkChanged();
        g->OnPaint();
    }
    CGraph::SetRenderersOff(false);
}

void FullRepaint(benchmark::State& state) {
    auto g = Pane(static_cast<int>(state.range(0)));
    for (auto _ : state)
        g->OnPaint();
}

void Polyline(benchmark::State& state) {
    const int nSlot = static_cast<int>(state.range(0));
    auto g = Pane(nSlot);
    QPolygon line;
    for (const Dot_Struct& d : g->m_TimeSeries)
        line << QPoint(nSlot == IDC_CURVE_SLGT ? g->MapLogTimeX(g->m_rcPlot, d.x)
                                               : g->MapTimeX(g->m_rcPlot, d.x),
                       g->MapDispY(g->m_rcPlot, d.y, false));
    QImage image(600, 800, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.drawPolyline(line);
    }
    state.counters["points"] = static_cast<double>(line.size());
}

void Slots(benchmark::internal::Benchmark* b) {
    b->Arg(IDC_CURVE_SLGT)->Arg(IDC_CURVE_ST)->Unit(benchmark::kMillisecond);
}

BENCHMARK(PlainPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildAndScale)->Apply(Slots);
BENCHMARK(CoreRepaint)->Apply(Slots);
BENCHMARK(CoreRepaintAfterChange)->Apply(Slots);
BENCHMARK(FullRepaint)->Apply(Slots);
BENCHMARK(Polyline)->Apply(Slots);

// Keeps the real time of every run by name for the ratios printed at the end.
class Collect : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                ms[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                    run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    F();
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto get = [&](const std::string& name) {
        auto it = reporter.ms.find(name);
        return it == reporter.ms.end() ? 0.0 : it->second;
    };
    auto ratio = [&](const char* what, const std::string& a, const std::string& b, const char* aim) {
        const double x = get(a), y = get(b);
        if (x > 0 && y > 0)
            std::printf("%-44s %8.3f ms / %8.3f ms = %6.3f  (aim %s)\n", what, x, y, x / y, aim);
    };
    for (const char* slot : {"1164", "1165"}) {
        const std::string s = slot;
        std::printf("slot %s\n", slot);
        ratio("  BuildSeries+AutoScale / plain pass", "BuildAndScale/" + s, "PlainPass", "<= 5");
        ratio("  core repaint, unchanged / polyline", "CoreRepaint/" + s, "Polyline/" + s, "<= 0.25");
        ratio("  core repaint, after a change / polyline", "CoreRepaintAfterChange/" + s, "Polyline/" + s,
              "<= 0.25");
        ratio("  full repaint (renderers) / polyline", "FullRepaint/" + s, "Polyline/" + s, "information");
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
