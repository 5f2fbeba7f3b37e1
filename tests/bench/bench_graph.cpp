// Curve panes of a long test: the whole repaint of a 600x800 pane (background, title, axes,
// labels, curves, markers, readout) of the Q-s, s-lgt, s-t and Q-t kinds, against a plain
// QPainter polyline through the test's readings (reading number across the plot width, average
// settlement down its height) on an image of the same size and format, in one process.
// Aim: each repaint of an unchanged record within 0.25 of the polyline, and each repaint right
// after one reading appended to a running test (its record's tables rebuilt, as the running
// test does, outside the time measured) within 0.25 of the polyline too. A repaint right after
// any other change of the record (the series built again) is shown for information, as is
// building the series against one plain pass over the readings (aim: within 5). A rebuild of the
// record's tables right after a repaint is given against the same rebuild alone (aim: within
// 1.2): the painting must not slow the program's own work that follows it.
//
// The record is a realistic long test of QEL_BENCH_ROWS readings (100,000 unless set; the
// growth is measured at 10,000, 100,000 and 1,000,000), 8 gauges of one group, a reading every
// 10 seconds on the reading-time table of the standards (5, 10, 15, 15, 15, 30 ... minutes),
// settlement creeping within each level with some noise. Its levels, by QEL_BENCH_LEVEL_ROWS:
// unset or 0, 16 levels (12 loading, 4 unloading); N, a new loading level every N readings (a
// level every 12 readings gives 8,333 levels at 100,000 readings, each with its load label). The
// running test is the same test while its last loading level goes on: with 16 levels, 15 levels
// share the rows but for the last 200, which start the 16th level, and every reading appended
// continues that level; with a level every N readings, the readings appended go on in the same
// rhythm (every N-th starts a new level and a new label).
//
// Google Benchmark; run by hand on a Release build (e.g. build-rel/tests/bench/bench_graph
// --benchmark_repetitions=5). Each benchmark reports its real time and the CPU time of all
// threads of the process; the ratios of both to the polyline (median and range over the
// repetitions) are printed after the table.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "record/testdata.h"

#include <QApplication>
#include <QPainter>
#include <QPolygon>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

int Rows() {
    static const int rows = [] {
        const char* text = std::getenv("QEL_BENCH_ROWS");
        const int n = text ? std::atoi(text) : 0;
        return n >= 1000 ? n : 100000;
    }();
    return rows;
}
// 0: 16 levels; N: a new level every N readings.
int LevelRows() {
    static const int n = [] {
        const char* text = std::getenv("QEL_BENCH_LEVEL_ROWS");
        const int v = text ? std::atoi(text) : 0;
        return v > 0 ? v : 0;
    }();
    return n;
}
constexpr int kLevels = 16;
constexpr int kLoadingLevels = 12;
constexpr int kGauges = 8;
constexpr int kRunningLevelRows = 200; // the running test's last level so far

struct View : CGraphViewLink {
    CQEL_VZIVDoc* doc = nullptr;
    CQEL_VZIVDoc* GetDocument() override { return doc; }
};

std::string TimeAt(int seconds) {
    const int day = 1 + seconds / 86400;
    const int s = seconds % 86400;
    char buf[32];
    std::snprintf(buf, sizeof buf, "2026-01-%02d %02d:%02d:%02d", day, s / 3600, s / 60 % 60, s % 60);
    return buf;
}

// Reading i of a test: its level (by the row where each level starts) and settlement.
struct Reading {
    int level = 0, k = 0; // level and reading within it
    bool loading = true;
};

struct Fixture {
    CQEL_VZIVDoc doc;
    View view;
    bool running = false;
    unsigned noise = 12345;
    float settled = 0.0f;
    int perLevel = 0;
    int next = 0; // the next reading of a running test

    Reading At(int i) const {
        Reading at;
        if (LevelRows() > 0) {
            at.level = i / LevelRows();
            at.k = i % LevelRows();
            at.loading = true;
        } else if (!running) {
            at.level = i / perLevel;
            at.k = i % perLevel;
            at.loading = at.level < kLoadingLevels;
        } else if (i < 15 * perLevel) {
            at.level = i / perLevel;
            at.k = i % perLevel;
        } else {
            at.level = 15;
            at.k = i - 15 * perLevel;
        }
        return at;
    }

    Data_Struct Make(int i) {
        const Reading at = At(i);
        const int level = at.level, k = at.k;
        const int step = at.loading ? level + 1 : 2 * kLoadingLevels - level - 2;
        Data_Struct d;
        d.m_fControlLoad = (LevelRows() > 0 ? 10.0f : 250.0f) * static_cast<float>(step);
        d.m_fLoad = d.m_fControlLoad;
        d.m_nMinute = k / 6;
        d.m_strTime = TimeAt(10 * i);
        // Creep within the level (faster under the high loads), rebound when unloading.
        const float many = LevelRows() > 0 ? 0.01f : 1.0f; // small steps of many levels
        const float creep = (at.loading ? 0.02f * static_cast<float>(std::min(step, 16)) : -0.05f) *
                            std::log1p(static_cast<float>(k)) / std::log1p(static_cast<float>(perLevel));
        if (k == 0)
            settled += at.loading ? 0.15f * many * static_cast<float>(std::min(step, 16)) : -0.6f;
        for (int ch = 0; ch < kGauges; ++ch) {
            noise = noise * 1103515245u + 12345u;
            const float n = static_cast<float>((noise >> 16) % 1000) / 1000.0f - 0.5f;
            d.m_fDisp[ch] = settled + creep * static_cast<float>(std::min(step, 16)) + 0.02f * n + 0.05f * ch;
        }
        return d;
    }

    // One more reading of the running test, its tables rebuilt as the running test does.
    void Append() {
        const bool on[16] = {true, true, true, true, true, true, true, true};
        doc.m_TestData.AddReading(on, Make(next++), true);
        doc.m_TestData.RebuildTables();
    }

    explicit Fixture(bool bRunning) : running(bRunning) {
        CTestData& r = doc.m_TestData;
        const int intervals[20] = {5,  10, 15, 15, 15, 30, 30, 30, 30, 30,
                                   30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
        for (int i = 0; i < 20; ++i)
            r.m_nLoadTime[i] = intervals[i];
        for (int ch = 0; ch < 16; ++ch) {
            doc.m_SensorSetDlg.m_bChannel[ch] = ch < kGauges;
            r.m_bChannelUsed[ch] = ch < kGauges;
            r.m_cChannelCode[ch] = ch < kGauges ? '2' : '0';
            r.m_cChannelFlag[ch] = ch < kGauges ? 'T' : 'F';
        }
        const int rows = Rows();
        perLevel = LevelRows() > 0 ? LevelRows() : (running ? (rows - kRunningLevelRows) / 15 : rows / kLevels);
        r.m_vData.reserve(static_cast<std::size_t>(rows));
        for (next = 0; next < rows; ++next)
            r.m_vData.push_back(Make(next));
        r.RebuildTables();
        view.doc = &doc;
    }
};

// Kept until the process ends (a document's destructor would store its settings).
Fixture& F() {
    static Fixture* f = new Fixture(false);
    return *f;
}
Fixture& Running() {
    static Fixture* f = new Fixture(true);
    return *f;
}

std::unique_ptr<CGraph> Pane(int nSlot, Fixture& fixture = F()) {
    auto g = std::make_unique<CGraph>(nSlot);
    g->resize(600, 800);
    g->SetViewLink(&fixture.view);
    g->m_nDirection = 0;
    g->SetData(&fixture.doc.m_TestData);
    // A picked point, so that the readout is part of every repaint.
    g->m_bPointPicked = true;
    g->m_nPickedIndex = 5;
    g->OnPaint();
    return g;
}

void PlainPass(benchmark::State& state) {
    const CTestData& r = F().doc.m_TestData;
    for (auto _ : state) {
        double sum = 0;
        for (const Data_Struct& d : r.m_vData) {
            sum += d.m_fControlLoad;
            for (int ch = 0; ch < kGauges; ++ch)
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

// The whole repaint of the pane, as the screen asks for it while nothing changes.
void Repaint(benchmark::State& state) {
    auto g = Pane(static_cast<int>(state.range(0)));
    for (auto _ : state)
        g->OnPaint();
}

// A rebuild of the record's tables right after the pane has painted (as an edit or a reading of a
// running test comes after the last repaint) against the same rebuild alone.
void Rebuild(benchmark::State& state) {
    auto g = Pane(IDC_CURVE_ST);
    for (auto _ : state) {
        if (state.range(0) != 0) {
            state.PauseTiming();
            g->OnPaint();
            state.ResumeTiming();
        }
        F().doc.m_TestData.RebuildTables();
    }
}

// Every repaint after a change of the record: the series are built again.
void RepaintAfterChange(benchmark::State& state) {
    auto g = Pane(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        F().doc.m_TestData.MarkChanged();
        g->OnPaint();
    }
}

// Every repaint after one reading appended to the running test (its tables rebuilt outside the
// time measured).
void RepaintAfterAppend(benchmark::State& state) {
    auto g = Pane(static_cast<int>(state.range(0)), Running());
    for (auto _ : state) {
        state.PauseTiming();
        Running().Append();
        state.ResumeTiming();
        g->OnPaint();
    }
}

// The baseline: one polyline through the readings on a fresh image of the pane's size.
void Polyline(benchmark::State& state) {
    auto g = Pane(IDC_CURVE_ST);
    const GraphRect rc = g->m_rcPlot;
    const CTestData& r = F().doc.m_TestData;
    float lo = 0, hi = 0;
    std::vector<float> s;
    s.reserve(r.m_vData.size());
    for (const Data_Struct& d : r.m_vData) {
        float sum = 0;
        for (int ch = 0; ch < kGauges; ++ch)
            sum += d.m_fDisp[ch];
        s.push_back(sum / kGauges);
        lo = std::min(lo, s.back());
        hi = std::max(hi, s.back());
    }
    QPolygon line;
    line.reserve(static_cast<int>(s.size()));
    for (std::size_t i = 0; i < s.size(); ++i)
        line << QPoint(rc.left + static_cast<int>(static_cast<double>(i) * rc.Width() / s.size()),
                       rc.top + static_cast<int>((s[i] - lo) * rc.Height() / (hi > lo ? hi - lo : 1.0f)));
    QImage image(600, 800, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.drawPolyline(line);
    }
    state.counters["points"] = static_cast<double>(line.size());
}

void Kinds(benchmark::internal::Benchmark* b) {
    b->Arg(IDC_CURVE_QS)->Arg(IDC_CURVE_SLGT)->Arg(IDC_CURVE_ST)->Arg(IDC_CURVE_QT);
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK(PlainPass)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(Polyline)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(Repaint)->Apply(Kinds);
BENCHMARK(RepaintAfterChange)->Apply(Kinds);
// A fixed count (QEL_BENCH_APPENDS, 300 unless set): each reading appended rebuilds the record's
// tables (outside the time measured).
int Appends() {
    const char* text = std::getenv("QEL_BENCH_APPENDS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 300;
}
BENCHMARK(RepaintAfterAppend)->Apply(Kinds)->Iterations(Appends());
BENCHMARK(BuildAndScale)->Apply(Kinds);
BENCHMARK(Rebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Keeps the real and CPU time of every run (each repetition) by name for the ratios printed at
// the end.
class Collect : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<std::pair<double, double>>> ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                ms[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)].push_back(
                    {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()});
        ConsoleReporter::ReportRuns(runs);
    }
};

// Median, least and greatest of some times.
struct Spread {
    double median = 0, lo = 0, hi = 0;
};
Spread SpreadOf(std::vector<double> v) {
    Spread s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    s.lo = v.front();
    s.hi = v.back();
    return s;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    F();
    Running();
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // wall and CPU (all threads) of a run against the baseline's: medians, the run's range, and
    // the ratio of the medians with the range of the run's times over the baseline's median
    auto ratio = [&](const char* what, const std::string& a, const std::string& b, const char* aim) {
        auto it = reporter.ms.find(a), base = reporter.ms.find(b);
        if (it == reporter.ms.end() || base == reporter.ms.end())
            return;
        std::vector<double> wa, ca, wb, cb;
        for (const auto& [w, c] : it->second) {
            wa.push_back(w);
            ca.push_back(c);
        }
        for (const auto& [w, c] : base->second) {
            wb.push_back(w);
            cb.push_back(c);
        }
        const Spread W = SpreadOf(wa), C = SpreadOf(ca), Wb = SpreadOf(wb), Cb = SpreadOf(cb);
        if (Wb.median <= 0 || Cb.median <= 0)
            return;
        std::printf("  %-36s wall %9.3f ms (%9.3f-%9.3f) / %8.3f = %7.3f (%.3f-%.3f)   cpu %9.3f ms (%9.3f-%9.3f) / "
                    "%8.3f = %7.3f (%.3f-%.3f)  n=%zu  (aim %s)\n",
                    what, W.median, W.lo, W.hi, Wb.median, W.median / Wb.median, W.lo / Wb.median, W.hi / Wb.median,
                    C.median, C.lo, C.hi, Cb.median, C.median / Cb.median, C.lo / Cb.median, C.hi / Cb.median,
                    wa.size(), aim);
    };
    std::printf("%d readings, %s\n", Rows(),
                LevelRows() > 0 ? ("a level every " + std::to_string(LevelRows()) + " readings").c_str() : "16 levels");
    const std::pair<const char*, int> kinds[] = {
        {"Q-s", IDC_CURVE_QS}, {"s-lgt", IDC_CURVE_SLGT}, {"s-t", IDC_CURVE_ST}, {"Q-t", IDC_CURVE_QT}};
    for (const auto& [name, slot] : kinds) {
        const std::string s = std::to_string(slot);
        std::printf("%s (slot %d)\n", name, slot);
        ratio("repaint / polyline", "Repaint/" + s, "Polyline", "<= 0.25");
        ratio("repaint after an append / polyline", "RepaintAfterAppend/" + s, "Polyline",
              "<= 0.25");
        ratio("repaint after a change / polyline", "RepaintAfterChange/" + s, "Polyline", "information");
        ratio("series build / plain pass", "BuildAndScale/" + s, "PlainPass", "<= 5");
    }
    std::printf("rebuild of the record\n");
    ratio("right after a paint / alone", "Rebuild/1", "Rebuild/0", "<= 1.2");
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
