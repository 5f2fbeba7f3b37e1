// The whole File > Open of a test into its shown view: the file read and parsed, the view made,
// its tables filled and fitted, shown and painted. The baseline is reading the same bytes into a
// fresh buffer, as the open reads them, measured in the same run right before each open.
// Each size is measured for both file layouts and for two shapes of test: a level every 12
// readings (many summary lines) and 16 levels of equal length (a VZ6 file keeps its first level
// as its first data block), each with the reading-interval tables of its loading scheme and
// without any (a file that carries none: its levels are timed by the readings' own clock times).
// Every figure is the median and the range of the repeats, as wall time and as the CPU time of
// all threads; a ratio is the CPU time's.
// Goals: 10 x more rows cost at most 12 x more time (10k to 100k to 1M rows); the open of a
// 100,000-row test within 30 x reading its bytes.
// Usage: bench_open [rows ...] [-r repeats] [-levels 12|16] [-layout vz5a|vz6]
//                   [-intervals with|without]
//        bench_open -file PATH [-file PATH ...] [-r repeats] (the same measures for given files
//        of any layout the program reads, instead of the generated ones)
//        (default: 10000 100000 1000000, 5 repeats, both shapes, both layouts, with and without
//        interval tables)
#include "document/docui.h"
#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "platform/core/heap.h"
#include "platform/core/oledate.h"
#include "platform/core/profile.h"
#include "platform/core/text.h"
#include "resources.h"
#include "view/qel_vzivview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Times {
    double wall = 0.0;
    double cpu = 0.0;
};

class Stopwatch {
public:
    Stopwatch() : m_cpu(CpuMs()) { m_wall.start(); }
    Times Elapsed() const { return {static_cast<double>(m_wall.nsecsElapsed()) / 1e6, CpuMs() - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu;
};

// Median, smallest and largest of a set of measurements.
struct Spread {
    double median = 0.0, low = 0.0, high = 0.0;
};
Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// A test of `rows` readings of four gauges, a reading a minute, `perLevel` readings per level;
// in a VZ6 file the first level is also its first data block, with the pressure it was read at.
// Its loading scheme has the reading intervals of a slow maintained-load test, or none.
std::string WriteTest(const QTemporaryDir& dir, bool vz6, int rows, int perLevel, bool intervals) {
    CQEL_VZIVDoc doc;
    doc.m_nVZ6Mode = vz6 ? 1 : 0;
    doc.BuildStandardCatalogue();
    doc.SetDefaultChannelCodes();
    doc.m_DataSetDlg.m_CheckTime = 1;
    doc.m_DataSetDlg.m_CheckP = 1;
    const int32_t load[9] = {5, 5, 5, 15, 15, 15, 30, 30, 30};
    const int32_t unload[9] = {15, 15, 30, 30, 30, 30, 30, 30, 30};
    for (int i = 0; i < 9; ++i) {
        doc.m_DataSetDlg.m_nLoadTime[i] = intervals ? load[i] : 0;
        doc.m_DataSetDlg.m_nUnloadTime[i] = intervals ? unload[i] : 0;
    }
    CTestData& t = doc.m_TestData;
    for (int c = 0; c < 16; ++c) {
        t.m_bChannelUsed[c] = c < 4;
        t.m_cChannelFlag[c] = c < 4 ? 'T' : 'F';
    }
    const platform::OleDateTime start(2024, 3, 7, 8, 0, 0);
    for (int i = 0; i < rows; ++i) {
        Data_Struct r;
        const int level = i / perLevel;
        r.m_fControlLoad = 100.0f * static_cast<float>(level % 30 + 1);
        r.m_nMinute = (i % perLevel) * 5;
        r.m_strTime = start.AddSeconds(60LL * i).Format();
        r.m_fLoad = r.m_fControlLoad + 0.5f;
        r.m_fOilPressure = r.m_fLoad * 0.01f;
        for (int c = 0; c < 4; ++c)
            r.m_fDisp[c] = 0.01f * static_cast<float>(i % 500) + 0.001f * static_cast<float>(c);
        t.m_vData.push_back(r);
        if (vz6 && level == 0)
            t.m_vRawData.push_back(r);
    }
    const std::string path = dir.filePath(QStringLiteral("open_%1_%2_%3%4.qel")
                                              .arg(vz6 ? "vz6" : "vz5a")
                                              .arg(rows)
                                              .arg(perLevel)
                                              .arg(intervals ? "" : "_nointervals"))
                                 .toStdString();
    CFileORG file;
    file.SetTestData(&doc.m_SavedData);
    const int written = vz6 ? file.WriteVZ6File(path, &doc, true) : file.WriteVZ5AFile(path, &doc, true);
    if (written != 0)
        std::abort();
    return path;
}

// The file's bytes into a buffer of its own, new from the heap, as the open reads them.
Times ReadAsTheOpen(const std::string& path) {
    Stopwatch t;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        std::abort();
    const auto size = static_cast<std::size_t>(file.size());
    std::unique_ptr<char[]> buffer(new char[size + 1]);
    platform::AdviseLargePages(buffer.get(), size + 1);
    for (std::size_t done = 0; done < size;) {
        const qint64 n = file.read(buffer.get() + done, static_cast<qint64>(size - done));
        if (n <= 0)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
    buffer[size] = 0;
    return t.Elapsed();
}

// What an open spends on the document alone, and what a refill of both tables costs once the
// view is shown (the grids' per-cell work), measured beside the open.
struct Parts {
    Times document, refill;
};

// File > Open into the view: the document read, the view made and its initial update run, the
// view shown and painted. The view and the document are closed afterwards, outside the clock.
Times OpenIntoView(const std::string& path, int* summaryRows, int* rawRows, Parts* parts) {
    Stopwatch t;
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    if (!doc->OnOpenDocument(path))
        std::abort();
    parts->document = t.Elapsed();
    auto view = std::make_unique<CQEL_VZIVView>(doc.get());
    view->resize(1400, 900);
    view->OnInitialUpdate();
    view->show();
    QApplication::processEvents();
    view->repaint();
    const Times took = t.Elapsed();
    const Stopwatch refill;
    view->RefillTables(true);
    parts->refill = refill.Elapsed();
    *summaryRows = view->m_pGridSummary ? view->m_pGridSummary->GetRowCount() : 0;
    *rawRows = static_cast<int>(doc->m_TestData.m_vRawData.size());
    view.reset();
    doc.reset();
    QApplication::processEvents();
    return took;
}

struct Result {
    Spread openWall, openCpu, readWall, readCpu, ratio, documentCpu, refillCpu;
};

Result Measure(const std::string& path, int repeats, int* summaryRows, int* rawRows) {
    std::vector<double> ow, oc, rw, rc, ratio, dc, fc;
    for (int i = 0; i < repeats; ++i) {
        const Times read = ReadAsTheOpen(path);
        Parts parts;
        const Times open = OpenIntoView(path, summaryRows, rawRows, &parts);
        dc.push_back(parts.document.cpu);
        fc.push_back(parts.refill.cpu);
        ow.push_back(open.wall);
        oc.push_back(open.cpu);
        rw.push_back(read.wall);
        rc.push_back(read.cpu);
        ratio.push_back(open.cpu / std::max(read.cpu, 1e-3));
    }
    return {SpreadOf(ow),    SpreadOf(oc), SpreadOf(rw), SpreadOf(rc),
            SpreadOf(ratio), SpreadOf(dc), SpreadOf(fc)};
}

// One line of figures for the opens of a file (aim shown for the 100,000-row tests).
void Report(const std::string& what, const std::string& path, const Result& r, int summary, int raw,
            int repeats, bool aim) {
    std::printf("%s (%d summary lines, %d first-block rows), %lld bytes, %d runs:\n", what.c_str(),
                std::max(0, summary - 2), raw,
                static_cast<long long>(QFile(QString::fromStdString(path)).size()), repeats);
    std::printf("  read     %9.2f ms wall (%.2f-%.2f) %9.2f ms CPU (%.2f-%.2f)\n", r.readWall.median,
                r.readWall.low, r.readWall.high, r.readCpu.median, r.readCpu.low, r.readCpu.high);
    std::printf("  open     %9.2f ms wall (%.2f-%.2f) %9.2f ms CPU (%.2f-%.2f)\n", r.openWall.median,
                r.openWall.low, r.openWall.high, r.openCpu.median, r.openCpu.low, r.openCpu.high);
    std::printf("  open / read by CPU: median %.1f x (%.1f-%.1f)%s\n", r.ratio.median, r.ratio.low,
                r.ratio.high, aim ? "  (aim: within 30)" : "");
    std::printf(
        "  of the open, the document alone %.2f ms CPU; a refill of the tables in the shown view %.2f ms "
        "CPU (medians)\n",
        r.documentCpu.median, r.refillCpu.median);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    platform::KeepFreedHeapForReuse(); // the heap as the program sets it up
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    platform::SetDiskSync(false);
    QTemporaryDir home;
    if (!std::getenv("QEL_VZIV_HOME") && home.isValid())
        qputenv("QEL_VZIV_HOME", home.path().toUtf8());
    resources::RegisterAll();
    platform::text::OpenConverters();
    std::vector<int> sizes;
    int repeats = 5, shape = 0;
    std::string layout, withIntervals;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "-levels") == 0 && i + 1 < argc)
            shape = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "-layout") == 0 && i + 1 < argc)
            layout = argv[++i];
        else if (std::strcmp(argv[i], "-intervals") == 0 && i + 1 < argc)
            withIntervals = argv[++i];
        else if (std::strcmp(argv[i], "-file") == 0 && i + 1 < argc)
            files.push_back(argv[++i]);
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty() && files.empty())
        sizes = {10000, 100000, 1000000};
    // The program has shown its main window, with its menus, before it opens a test.
    QMainWindow frame;
    frame.menuBar()->addMenu(QStringLiteral("文件(&F)"))->addAction(QStringLiteral("打开..."));
    frame.statusBar()->showMessage(QStringLiteral("QEL静载分析软件"));
    frame.resize(1600, 1000);
    frame.show();
    QApplication::processEvents();
    docui::ShellHooks().userLevel = [] { return 2; }; // a user who may open every layout
    for (const std::string& path : files) {
        int summary = 0, raw = 0;
        const Result r = Measure(path, repeats, &summary, &raw);
        Report(path, path, r, summary, raw, repeats, false);
    }
    QTemporaryDir dir;
    // (layout, shape, interval tables) -> CPU medians by size, for the growth lines
    std::map<std::string, std::vector<std::pair<int, double>>> growth;
    for (int rows : sizes)
        for (bool intervals : {true, false})
            for (bool vz6 : {false, true})
                for (int perLevel : {12, std::max(1, rows / 16)}) {
                    if ((shape == 12 && perLevel != 12) || (shape == 16 && perLevel == 12) ||
                        (!layout.empty() && layout != (vz6 ? "vz6" : "vz5a")) ||
                        (withIntervals == "with" && !intervals) || (withIntervals == "without" && intervals))
                        continue;
                    const std::string path = WriteTest(dir, vz6, rows, perLevel, intervals);
                    int summary = 0, raw = 0;
                    const Result r = Measure(path, repeats, &summary, &raw);
                    const std::string what = std::string(vz6 ? "VZ6 " : "VZ5A") +
                                             (perLevel == 12 ? ", a level every 12 rows" : ", 16 levels") +
                                             (intervals ? "" : ", no interval tables");
                    Report(what + ", " + std::to_string(rows) + " rows", path, r, summary, raw, repeats,
                           rows == 100000);
                    growth[what].push_back({rows, r.openCpu.median});
                    QFile::remove(QString::fromStdString(path));
                }
    std::printf("growth of the open's CPU time (aim: at most 12 x for 10 x the rows):\n");
    for (const auto& [what, points] : growth) {
        std::printf("  %-52s", what.c_str());
        for (std::size_t i = 0; i < points.size(); ++i) {
            std::printf("  %d: %.1f ms", points[i].first, points[i].second);
            if (i > 0)
                std::printf(" (%.1f x)", points[i].second / points[i - 1].second);
        }
        std::printf("\n");
    }
    return 0;
}
