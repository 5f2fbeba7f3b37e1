// The scroll bars of the program's tables and curve panes: a bar that keeps its picture, made
// anew (its value changed before each paint) and painted again unchanged, against a plain bar
// painted by the style, each painted into an image of its size. The plain bar is the baseline,
// measured in the same run. The style hands a long fill to the GUI thread pool; its workers'
// time counts too: every figure is the wall time with the CPU time of all threads beside it, a
// ratio is the CPU time's.
// Goals: a kept bar's new picture within the plain bar's paint (1 x), its unchanged repaint
// within 0.25 x, for every bar shape.
// Run by hand (Release): build/tests/bench/bench_scrollbar [paints] [repeats]
#include "platform/ui/keptscrollbar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Spread {
    double median = 0.0, low = 0.0, high = 0.0;
};
Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

struct Rounds {
    std::vector<double> wall, cpu; // per paint, ms
};

// `paints` paints of the bar into an image of its size; before each, change(bar, i).
template <class Change> void Measure(QScrollBar& bar, int paints, Rounds& rounds, Change change) {
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer wall;
    wall.start();
    const double cpu = CpuMs();
    for (int i = 0; i < paints; ++i) {
        change(bar, i);
        bar.render(&image);
    }
    rounds.wall.push_back(static_cast<double>(wall.nsecsElapsed()) / 1e6 / paints);
    rounds.cpu.push_back((CpuMs() - cpu) / paints);
}

void Print(const char* what, const Rounds& r) {
    const Spread w = SpreadOf(r.wall), c = SpreadOf(r.cpu);
    std::printf("  %-28s %7.3f ms wall (%.3f-%.3f)  %7.3f ms CPU (%.3f-%.3f)\n", what, w.median, w.low,
                w.high, c.median, c.low, c.high);
}

struct Shape {
    const char* name;
    Qt::Orientation orientation;
    QSize size;
    int maximum, pageStep;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int paints = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const Shape shapes[] = {
        {"tall table (vertical)", Qt::Vertical, QSize(14, 796), 99990, 40},
        {"wide table (horizontal)", Qt::Horizontal, QSize(681, 14), 12, 5},
        {"curve zoom (horizontal)", Qt::Horizontal, QSize(540, 17), 100, 10},
    };
    // A value for each paint: the handle moves, so the kept bar makes its picture again.
    auto moved = [](QScrollBar& b, int i) { b.setValue((i * 7919) % (b.maximum() + 1)); };
    auto unchanged = [](QScrollBar&, int) {};
    for (const Shape& s : shapes) {
        auto setUp = [&](QScrollBar& b) {
            b.resize(s.size);
            b.setRange(0, s.maximum);
            b.setPageStep(s.pageStep);
        };
        QScrollBar plain(s.orientation);
        platform::ui::KeptScrollBar kept(s.orientation);
        setUp(plain);
        setUp(kept);
        Rounds plainPaint, keptNew, keptAgain;
        for (int r = 0; r < repeats; ++r) {
            Measure(plain, paints, plainPaint, moved);
            Measure(kept, paints, keptNew, moved);
            Measure(kept, paints, keptAgain, unchanged);
        }
        std::printf("%s, %dx%d, %d paints a round, %d rounds (per paint):\n", s.name, s.size.width(),
                    s.size.height(), paints, repeats);
        Print("plain bar", plainPaint);
        Print("kept bar, new picture", keptNew);
        Print("kept bar, unchanged", keptAgain);
        const double base = SpreadOf(plainPaint.cpu).median;
        std::printf("  new picture / plain (CPU)    %.2f x  (aim: within 1)\n",
                    SpreadOf(keptNew.cpu).median / base);
        std::printf("  unchanged / plain (CPU)      %.2f x  (aim: within 0.25)\n",
                    SpreadOf(keptAgain.cpu).median / base);
        std::fflush(stdout);
    }
    return 0;
}
