// The test view's tables on a 20,000-row record (table mode 3, 8 gauges, 40 levels): the whole
// refill against writing the same texts and colours straight into grids of the same shape, and
// one repaint of the detail grid scrolled to row 19,000 against one at row 0. The direct fill is
// measured in the same run, so the ratio does not depend on the machine. The initial update of
// the view (opening the test) with the view's first paint is measured against the refill (aim:
// within 3), and its detail
// column widths are timed too, each open into a new view after a main window with menus has
// been shown, as in the program. The first view of the process is reported beside: it also
// loads the grid's and the curves' fonts and the grid styles on their first use. Times are wall times, with the CPU time of all threads beside.
// The opens also give the minor page faults they take: memory written for the first time.
// Run by hand (Release): build/tests/bench/bench_view [rows] [repeats]
#include "document/qel_vzivdoc.h"
#include "grid/gridcell.h"
#include "grid/gridctrl.h"
#include "platform/core/profile.h"
#include "resources.h"
#include "view/qel_vzivview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The CPU time of all threads of the best run of the last Best() call.
double g_bestCpu = 0.0;

template <class F> double Best(int repeats, F f) {
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = CpuMs();
        f();
        const double ms = t.nsecsElapsed() / 1e6;
        if (ms < best) {
            best = ms;
            g_bestCpu = CpuMs() - cpu;
        }
    }
    return best;
}

// Every cell of a grid as the fill left it: text and colour.
struct Cell {
    int row, col;
    QString text;
    QColor colour;
};
std::vector<Cell> Cells(CGridCtrl* g) {
    std::vector<Cell> out;
    out.reserve(size_t(g->GetRowCount()) * g->GetColumnCount());
    for (int r = 2; r < g->GetRowCount(); ++r)
        for (int c = 0; c < g->GetColumnCount(); ++c)
            out.push_back({r, c, g->GetItemText(r, c), g->GetItemFgColour(r, c)});
    return out;
}

std::unique_ptr<CGridCtrl> SameShape(CGridCtrl* g) {
    auto copy = std::make_unique<CGridCtrl>(g->GetRowCount(), g->GetColumnCount(), 2, 1, nullptr);
    copy->resize(g->size());
    return copy;
}

void FillDirect(CGridCtrl* g, const std::vector<Cell>& cells) {
    GridItem_Struct item;
    item.mask = GridItem_Struct::MaskText | GridItem_Struct::MaskFgClr | GridItem_Struct::MaskFormat;
    item.nFormat =
        gridfmt::DT_CENTER | gridfmt::DT_VCENTER | gridfmt::DT_SINGLELINE | gridfmt::DT_END_ELLIPSIS;
    for (const Cell& c : cells) {
        item.row = c.row;
        item.col = c.col;
        item.szText = c.text;
        item.crFgClr = c.colour;
        g->SetItem(&item);
    }
}

double Repaint(CGridCtrl* g, int repeats) {
    QImage image(g->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    return Best(repeats, [&] { g->viewport()->render(&image); });
}
// A document of the given rows in table mode 3: 8 gauges, 40 levels loaded and unloaded.
void FillDocument(CQEL_VZIVDoc& doc, int rows) {
    const int levels = 40;
    doc.m_bAnalysisDoc = 1;
    doc.m_DataSetDlg.m_CheckTime = 1;
    doc.m_DataSetDlg.m_CheckP = 1;
    CTestData& r = doc.m_TestData;
    const int intervals[20] = {5, 10, 15, 15, 15, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
    for (int i = 0; i < 20; ++i)
        r.m_nLoadTime[i] = r.m_nMaxLevelTime[i] = r.m_nUnloadTime[i] = intervals[i];
    for (int ch = 0; ch < 16; ++ch) {
        doc.m_SensorSetDlg.m_bChannel[ch] = ch < 8;
        r.m_bChannelUsed[ch] = ch < 8;
        r.m_cChannelCode[ch] = ch < 8 ? '2' : '0';
        r.m_cChannelFlag[ch] = ch < 8 ? 'T' : 'F';
    }
    const int perLevel = std::max(1, rows / levels);
    for (int i = 0; i < rows; ++i) {
        Data_Struct d;
        const int level = i / perLevel;
        // Loading to the middle level, then unloading.
        d.m_fControlLoad = 100.0f * (level < levels / 2 ? level + 1 : levels - level);
        d.m_fLoad = d.m_fControlLoad;
        d.m_fOilPressure = d.m_fLoad / 100.0f;
        const int minutes = i;
        char t[32];
        std::snprintf(t, sizeof t, "2026-01-%02d %02d:%02d:00", 1 + minutes / 1440, minutes / 60 % 24,
                      minutes % 60);
        d.m_strTime = t;
        for (int ch = 0; ch < 8; ++ch)
            d.m_fDisp[ch] = 0.001f * i + 0.01f * ch;
        r.m_vData.push_back(d);
    }
    r.RebuildTables();
}
long MinorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// The view's initial update, as opening a test runs it, and the view shown and painted, as the
// user first sees it: wall time, the CPU time into cpuMs and the minor page faults into faults
// (memory written for the first time; a large page is one).
double TimedOpen(CQEL_VZIVView& view, double& cpuMs, long& faults) {
    view.resize(1400, 900);
    QElapsedTimer t;
    t.start();
    const double cpu = CpuMs();
    const long before = MinorFaults();
    view.OnInitialUpdate();
    view.show();
    view.repaint();
    const double ms = t.nsecsElapsed() / 1e6;
    cpuMs = CpuMs() - cpu;
    faults = MinorFaults() - before;
    return ms;
}
} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    platform::SetDiskSync(false);
    QTemporaryDir home;
    if (!std::getenv("QEL_VZIV_HOME") && home.isValid())
        qputenv("QEL_VZIV_HOME", home.path().toUtf8());
    resources::RegisterAll();
    // The program has shown its main window, with its menus, before it opens a test.
    QMainWindow frame;
    frame.menuBar()->addMenu(QStringLiteral("文件(&F)"))->addAction(QStringLiteral("打开..."));
    frame.menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    frame.menuBar()->addMenu(QStringLiteral("窗口(&W)"));
    frame.statusBar()->showMessage(QStringLiteral("QEL静载分析软件"));
    frame.resize(1600, 1000);
    frame.show();
    QApplication::processEvents();
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;

    auto owned = std::make_unique<CQEL_VZIVDoc>();
    CQEL_VZIVDoc& doc = *owned;
    FillDocument(doc, rows);

    CQEL_VZIVView view(&doc);
    double openCpu = 0.0;
    long openFaults = 0;
    const double open = TimedOpen(view, openCpu, openFaults);
    // Opening the same test again into a new view: fonts and styles are loaded by then, as for
    // every test a running program opens after its first.
    double reopen = 1e30, reopenCpu = 0.0;
    long reopenFaults = 0;
    for (int i = 0; i < repeats; ++i) {
        auto other = std::make_unique<CQEL_VZIVDoc>();
        FillDocument(*other, rows);
        CQEL_VZIVView v(other.get());
        double cpu = 0.0;
        long faults = 0;
        const double ms = TimedOpen(v, cpu, faults);
        if (ms < reopen) {
            reopen = ms;
            reopenCpu = cpu;
            reopenFaults = faults;
        }
    }
    view.show();
    const double widths = Best(repeats, [&] { view.SetDetailColumnWidths(); });
    std::printf("initial update (opening) %.2f ms wall %.2f ms CPU %ld minor page faults, of which the detail "
                "column widths %.2f ms\n",
                open, openCpu, openFaults, widths);
    CGridCtrl* detail = view.m_pGridDetail;
    CGridCtrl* summary = view.m_pGridSummary;
    std::printf("table mode %d, detail %d x %d, summary %d x %d\n", view.m_nTableMode, detail->GetRowCount(),
                detail->GetColumnCount(), summary->GetRowCount(), summary->GetColumnCount());

    const double refill = Best(repeats, [&] { view.RefillTables(true); });
    const double refillCpu = g_bestCpu;
    const std::vector<Cell> detailCells = Cells(detail), summaryCells = Cells(summary);
    auto detailCopy = SameShape(detail);
    auto summaryCopy = SameShape(summary);
    const double direct = Best(repeats, [&] {
        FillDirect(detailCopy.get(), detailCells);
        FillDirect(summaryCopy.get(), summaryCells);
    });
    const double directCpu = g_bestCpu;
    std::printf("RefillTables(true) %.2f ms wall %.2f ms CPU, direct fill of the same cells %.2f ms wall %.2f ms "
                "CPU, ratio %.2f (aim: under 100 ms and within 3)\n",
                refill, refillCpu, direct, directCpu, refill / direct);
    std::printf("opening into a new view again (best of %d) %.2f ms wall %.2f ms CPU %ld minor page faults\n",
                repeats, reopen, reopenCpu, reopenFaults);
    std::printf("initial update against the refill: ratio %.2f by wall time, %.2f by CPU time (aim: within 3); "
                "the first view of the process, which loads the fonts and styles, %.2f and %.2f\n",
                reopen / refill, reopenCpu / refillCpu, open / refill, openCpu / refillCpu);

    view.SelectTableTab(0);
    detail->show();
    detail->resize(900, 700);
    QApplication::processEvents();
    const double top = Repaint(detail, repeats * 20);
    detail->EnsureVisible(19000 * rows / 20000, 0);
    QApplication::processEvents();
    const double deep = Repaint(detail, repeats * 20);
    std::printf("first line shown after scrolling: %d\n", detail->GetTopleftNonFixedCell().row);
    std::printf(
        "detail repaint at row 0 %.2f ms, at row %d %.2f ms, ratio %.2f (aim: under 16 ms and within 1.5)\n",
        top, 19000 * rows / 20000, deep, deep / top);
    return 0;
}
