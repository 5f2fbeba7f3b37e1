// Memory a test leaves behind when it is opened and closed again and again. The program is built
// as its main builds it (the real main frame, document template, windows and views), offscreen:
// File > Open of a test into its window, then File > Close, many times over. After each close:
// the heap in use (the bytes the allocator has handed out and not had back) and the live Qt
// objects (every object under the application object and the top-level windows). The plain
// baseline, measured in the same run: a bare Qt main window with a document area, into which a
// window with a table of the test file's bytes, read as numbers 16 to a row, is opened and closed
// as many times. Each subject runs in a process of its own. Beside the memory: the wall time and the CPU
// time of all threads of each open and close, median and range over the cycles.
// Growth is counted over the second half of the cycles: the first opens load fonts, styles and
// the parts installed for the first document, and fill caches of a bounded size (glyphs, scaled
// pictures, the allocator's own), which the first half shows beside it.
// Aim: the program's heap in use and live objects do not grow from one open and close to the
// next, but for the entry each closed test with readings adds to the test history, which the
// program keeps until its exit writes it (some 1.5 KB each).
// Usage: bench_reopen [cycles] [rows]   (default: 100 cycles of a 2,000-row test)
#include "app/assemble.h"
#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/heap.h"
#include "platform/core/oledate.h"
#include "platform/core/profile.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned kFileOpen = 57601;
constexpr unsigned kFileClose = 57602;

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The heap in use once the allocator's free memory has gone back.
long long HeapInUse() {
    platform::ReturnFreedHeap();
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd);
}

int CountObjects(const QObject* o) {
    int n = 1;
    for (const QObject* child : o->children())
        n += CountObjects(child);
    return n;
}

int LiveObjects() {
    int n = CountObjects(qApp);
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (!w->parent())
            n += CountObjects(w);
    return n;
}

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A test of `rows` readings of four gauges, a reading a minute, a level every 12 readings.
std::string WriteTest(const QTemporaryDir& dir, int rows) {
    CQEL_VZIVDoc doc;
    doc.BuildStandardCatalogue();
    doc.SetDefaultChannelCodes();
    doc.m_DataSetDlg.m_CheckTime = 1;
    doc.m_DataSetDlg.m_CheckP = 1;
    CTestData& t = doc.m_TestData;
    for (int c = 0; c < 16; ++c) {
        t.m_bChannelUsed[c] = c < 4;
        t.m_cChannelFlag[c] = c < 4 ? 'T' : 'F';
    }
    const platform::OleDateTime start(2024, 3, 7, 8, 0, 0);
    for (int i = 0; i < rows; ++i) {
        Data_Struct r;
        const int level = i / 12;
        r.m_fControlLoad = 100.0f * static_cast<float>(level % 30 + 1);
        r.m_nMinute = (i % 12) * 5;
        r.m_strTime = start.AddSeconds(60LL * i).Format();
        r.m_fLoad = r.m_fControlLoad + 0.5f;
        r.m_fOilPressure = r.m_fLoad * 0.01f;
        for (int c = 0; c < 4; ++c)
            r.m_fDisp[c] = 0.01f * static_cast<float>(i % 500) + 0.001f * static_cast<float>(c);
        t.m_vData.push_back(r);
    }
    const std::string path = dir.filePath(QStringLiteral("reopen_%1.qel").arg(rows)).toStdString();
    CFileORG file;
    file.SetTestData(&doc.m_SavedData);
    if (file.WriteVZ5AFile(path, &doc, true) != 0)
        std::abort();
    return path;
}

// One subject's cycles: `open` and `close` make and take away one test's window.
template <class Open, class Close> int RunCycles(int cycles, Open open, Close close) {
    Settle();
    for (int i = 1; i <= cycles; ++i) {
        QElapsedTimer wall;
        wall.start();
        const double cpu = CpuMs();
        if (!open())
            return 1;
        Settle();
        if (!close())
            return 1;
        Settle();
        const double wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
        const double cpuMs = CpuMs() - cpu;
        std::printf("cycle %d %lld %d %.3f %.3f\n", i, HeapInUse(), LiveObjects(), wallMs, cpuMs);
        std::fflush(stdout);
    }
    return 0;
}

int RunProgram(int argc, char** argv, const QString& path, int cycles) {
    platform::KeepFreedHeapForReuse();
    QApplication application(argc, argv);
    QApplication::setOrganizationName("QEL_VZIV");
    QApplication::setApplicationName("QEL_VZIV");
    platform::SetDiskSync(false);
    if (!app::Assemble({}))
        return 1;
    CMainFrame* frame = theApp.GetMainFrame();
    CQEL_VZIVApp::GetReportHooks().chooseOpenFile = [path] { return path; }; // the open dialog's answer
    Settle();
    const int code = RunCycles(
        cycles,
        [&] {
            frame->OnCommand(kFileOpen);
            return theApp.m_pDocTemplate->GetDocuments().size() == 1;
        },
        [&] {
            frame->OnCommand(kFileClose);
            return theApp.m_pDocTemplate->GetDocuments().empty();
        });
    return theApp.ExitInstance(code);
}

int RunPlain(int argc, char** argv, const QString& path, int cycles) {
    QApplication application(argc, argv);
    QMainWindow frame;
    frame.menuBar()->addMenu(QStringLiteral("文件(&F)"))->addAction(QStringLiteral("打开文件(&O)..."));
    frame.statusBar()->showMessage(QStringLiteral("就绪"));
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    frame.resize(1024, 768);
    frame.show();
    QMdiSubWindow* window = nullptr;
    return RunCycles(
        cycles,
        [&] {
            // The file's bytes as rows of 16 columns of the numbers in it, as texts.
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QByteArray bytes = file.readAll();
            const int columns = 16;
            const int rows = static_cast<int>(bytes.size() / (columns * 4));
            auto* table = new QTableWidget(rows, columns);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    float value = 0.0f;
                    std::memcpy(&value, bytes.constData() + (r * columns + c) * 4, sizeof value);
                    table->setItem(r, c, new QTableWidgetItem(QString::number(static_cast<double>(value), 'f', 2)));
                }
            window = area->addSubWindow(table);
            window->setWindowTitle(path);
            window->showMaximized();
            return true;
        },
        [&] {
            window->close();
            delete window;
            window = nullptr;
            return true;
        });
}

struct Cycle {
    long long heap = 0;
    int objects = 0;
    double wallMs = 0.0, cpuMs = 0.0;
};

struct Spread {
    double median = 0.0, low = 0.0, high = 0.0;
};
Spread SpreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? Spread{} : Spread{v[v.size() / 2], v.front(), v.back()};
}

bool RunSubject(const QString& kind, const QString& path, int cycles, std::vector<Cycle>& out) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--subject"), kind, path, QString::number(cycles)});
    if (!p.waitForFinished(30 * 60 * 1000) || p.exitCode() != 0) {
        std::fprintf(stderr, "the %s subject failed:\n%s\n", qPrintable(kind), p.readAllStandardError().constData());
        return false;
    }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        Cycle c;
        int n = 0;
        if (std::sscanf(line.constData(), "cycle %d %lld %d %lf %lf", &n, &c.heap, &c.objects, &c.wallMs,
                        &c.cpuMs) == 5)
            out.push_back(c);
    }
    return static_cast<int>(out.size()) == cycles;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc == 5 && std::strcmp(argv[1], "--subject") == 0) {
        const QString path = QString::fromLocal8Bit(argv[3]);
        const int cycles = std::atoi(argv[4]);
        return std::strcmp(argv[2], "program") == 0 ? RunProgram(argc, argv, path, cycles)
                                                    : RunPlain(argc, argv, path, cycles);
    }
    QApplication app(argc, argv);
    const int cycles = std::max(4, argc > 1 ? std::atoi(argv[1]) : 100);
    const int rows = std::max(12, argc > 2 ? std::atoi(argv[2]) : 2000);
    QTemporaryDir dir;
    qputenv("QEL_VZIV_HOME", dir.path().toUtf8());
    platform::SetDiskSync(false);
    const QString path = QString::fromStdString(WriteTest(dir, rows));
    const int half = cycles / 2;
    std::printf("%d opens and closes of a %d-row test; heap in use and live objects after cycle 1, %d and %d:\n",
                cycles, rows, half, cycles);
    for (const char* kind : {"plain", "program"}) {
        std::vector<Cycle> run;
        if (!RunSubject(QString::fromLatin1(kind), path, cycles, run))
            return 1;
        const Cycle &first = run.front(), &middle = run[half - 1], &last = run.back();
        std::vector<double> wall, cpu;
        for (const Cycle& c : run) {
            wall.push_back(c.wallMs);
            cpu.push_back(c.cpuMs);
        }
        const Spread w = SpreadOf(wall), c = SpreadOf(cpu);
        std::printf("  %s\n", std::strcmp(kind, "plain") == 0 ? "bare Qt window opening and closing a table:"
                                                              : "the program:");
        std::printf("    first half  heap in use %+9.1f KB, live objects %+5d (%d after the first cycle)\n",
                    static_cast<double>(middle.heap - first.heap) / 1024.0, middle.objects - first.objects,
                    first.objects);
        std::printf("    second half heap in use %+9.1f KB (%+6.2f KB a cycle), live objects %+5d\n",
                    static_cast<double>(last.heap - middle.heap) / 1024.0,
                    static_cast<double>(last.heap - middle.heap) / 1024.0 / (cycles - half),
                    last.objects - middle.objects);
        std::printf("    an open and close %7.1f ms wall (%.1f-%.1f), %7.1f ms CPU of all threads (%.1f-%.1f)\n",
                    w.median, w.low, w.high, c.median, c.low, c.high);
    }
    std::printf("  (aim: no growth of the program's live objects, nor of its heap in use but for the test "
                "history's entries, some 1.5 KB a close)\n");
    return 0;
}
