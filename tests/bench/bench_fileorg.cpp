// Opening a large test as File > Open does it (read, first rebuild, working copy), closing it,
// and rebuilding a loaded record, each against a plain baseline measured in the same run:
// reading the same bytes into a buffer of their own as the open does, and one pass over the rows.
// Every figure is given as wall time and as the CPU time of all threads; a ratio is the CPU
// time's. The first open is measured in fresh
// processes (the program started again on each file), with the memory the open takes and what
// is left of it after the close, a second open right after that close, and a third once the
// program has given the freed memory back (a few seconds after the close).
// The first open is also given against the same process's read into fresh memory: memory
// new from the system costs a first open and a first read alike (the system clears and maps
// every page), which memory the heap already holds does not.
// Goals: open within 5 x read (the first open too), close within 1 x read, the open's heap
// within 3 x the file's bytes, resident memory within 20 MB of before the open once the memory
// has gone back, and the open right after a close as fast as the repeated opens. An open right
// after a window's repaint (as File > Open comes after the menu and the file dialog have painted)
// is given too: it must be as fast as the others.
// Each layout is measured for a test whose file carries reading-interval tables (its levels timed
// by the tables) and for one whose file carries none (its levels timed by the readings' own
// clock times), and a VZ5A file of the older layout whose readings carry times of day only (each
// completed from the one before it as the file is read). The repeated opens give the median and
// the range of their rounds.
// The growth of the open (--growth): the document open of 10,000, 100,000 and 1,000,000 rows for
// both layouts, with and without interval tables, against reading the same bytes, median and
// range of the rounds; goals: the open of 100,000 rows within 3 x read, and 10 x more rows cost
// at most 12 x more time. The same for the layouts that carry no interval tables (--layouts: ORG
// text blocks, box records, a plain-text export), which have no goal of their own.
// Usage: bench_fileorg [rows] [repeats] [vz6first]
//        bench_fileorg --growth [repeats] [rows ...] (default 5 repeats, 10000 100000 1000000)
//        bench_fileorg --layouts [repeats] [rows ...] (the same for the layouts without interval
//                      tables: ORG text blocks, box, plain text; default 10000 100000)
//        bench_fileorg --open FILE [repeats] (opens and closes only, for a profiler)
//        bench_fileorg --rebuild FILE [repeats] (the rebuilds of a record read from the file)
#include "document/docui.h"
#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/heap.h"
#include "platform/core/oledate.h"
#include "platform/core/text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#if defined(__linux__)
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A test of many levels with four gauges in two groups, a row every minute. Its loading scheme
// has the reading intervals of a slow maintained-load test, or none at all (a file that carries
// no interval tables: its levels are timed by the readings' own clock times).
void FillRows(CQEL_VZIVDoc& doc, int rows, bool intervals = true) {
    doc.SetDefaultChannelCodes();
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
        const int level = i / 12;
        r.m_fControlLoad = 100.0f * static_cast<float>(level % 30 + 1);
        r.m_nMinute = (i % 12) * 5;
        r.m_strTime = start.AddSeconds(60LL * i).Format();
        r.m_fLoad = r.m_fControlLoad + 0.5f;
        r.m_fOilPressure = r.m_fLoad * 0.01f;
        for (int c = 0; c < 4; ++c)
            r.m_fDisp[c] = 0.01f * static_cast<float>(i % 500) + 0.001f * c;
        t.m_vData.push_back(r);
    }
}

// Wall time and the CPU time of all the process's threads, in milliseconds.
struct Times {
    double wall = 0.0;
    double cpu = 0.0;
};

double CpuMs() {
#if defined(__linux__)
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
#else
    return 0.0;
#endif
}

class Stopwatch {
public:
    Stopwatch() { Restart(); }
    void Restart() {
        m_wall.start();
        m_cpu = CpuMs();
    }
    Times Elapsed() const { return {static_cast<double>(m_wall.nsecsElapsed()) / 1e6, CpuMs() - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0.0;
};

// The best wall time and the best CPU time of several measurements.
struct Best {
    Times t{1e300, 1e300};
    void Add(const Times& x) {
        t.wall = std::min(t.wall, x.wall);
        t.cpu = std::min(t.cpu, x.cpu);
    }
};

// Median, smallest and largest of a set of measurements.
struct Spread {
    double median = 0.0, low = 0.0, high = 0.0;
};
Spread SpreadOf(std::vector<double> v) {
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// Wall and CPU times of the rounds of a measurement.
struct Rounds {
    std::vector<double> wall, cpu;
    void Add(const Times& t) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
};

// "12.34 ms wall (12.0-13.1)  15.67 ms CPU (15.2-16.0)": medians and ranges of the rounds.
void PrintRounds(const char* what, const Rounds& r) {
    const Spread w = SpreadOf(r.wall), c = SpreadOf(r.cpu);
    std::printf("  %-27s %8.2f ms wall (%.2f-%.2f) %8.2f ms CPU (%.2f-%.2f)\n", what, w.median, w.low, w.high,
                c.median, c.low, c.high);
}

// "12.34 ms wall, 15.67 ms CPU (1.3 x read)": the ratio is the CPU time's.
void PrintTimes(const char* what, const Times& t, const Times& base, const char* baseName) {
    std::printf("  %-27s %8.2f ms wall %8.2f ms CPU  (%.1f x %s)\n", what, t.wall, t.cpu, t.cpu / base.cpu,
                baseName);
}

volatile double g_sink = 0.0;

// The file's bytes as the open reads them: into a buffer of their own, new from the heap for each
// read (not one written just before), unbuffered, best of the repeats.
Times RawRead(const std::string& path, int repeats, qint64& size) {
    size = QFile(QString::fromStdString(path)).size();
    Best raw;
    for (int i = 0; i < repeats; ++i) {
        Stopwatch t;
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            std::abort();
        std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(size) + 1]);
        platform::AdviseLargePages(buffer.get(), static_cast<std::size_t>(size) + 1);
        for (qint64 done = 0; done < size;) {
            const qint64 n = f.read(buffer.get() + done, size - done);
            if (n <= 0)
                std::abort();
            done += n;
        }
        buffer[static_cast<std::size_t>(size)] = 0;
        raw.Add(t.Elapsed());
    }
    return raw.t;
}

// The file's bytes into memory the process has never used (fresh from the system, as a
// process's first read of a file gets it), best of the repeats, each into new memory.
std::optional<Times> FreshRead(const std::string& path, int repeats) {
#if defined(__linux__)
    const qint64 size = QFile(QString::fromStdString(path)).size();
    Best fresh;
    for (int i = 0; i < repeats; ++i) {
        void* memory = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return std::nullopt;
        Stopwatch t;
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly) || f.read(static_cast<char*>(memory), size) != size)
            std::abort();
        fresh.Add(t.Elapsed());
        ::munmap(memory, static_cast<std::size_t>(size));
    }
    return fresh.t;
#else
    static_cast<void>(path);
    static_cast<void>(repeats);
    return std::nullopt;
#endif
}

void SyncFile(const std::string& path) {
#if defined(__linux__)
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    static_cast<void>(path);
#endif
}

// Opens the file as File > Open does (the document made before the clock starts).
std::unique_ptr<CQEL_VZIVDoc> Open(const std::string& path, Times& took) {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    Stopwatch t;
    if (!doc->OnOpenDocument(path))
        std::abort();
    took = t.Elapsed();
    return doc;
}

Times Close(std::unique_ptr<CQEL_VZIVDoc> doc) {
    Stopwatch t;
    doc.reset();
    return t.Elapsed();
}

// Fresh processes per file: a single one is at the mercy of the machine.
constexpr int kFreshProcesses = 5;

// The first open of a fresh process: this program started again on the file, kFreshProcesses
// times. The first process's report is shown whole, then the first open of every process against
// its own read.
void MeasureFresh(const char* label, const std::string& path) {
    std::vector<double> ratios, freshRatios;
    for (int run = 0; run < kFreshProcesses; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        // the first process reports the whole sequence, the others their first open only
        QStringList args{QStringLiteral("--fresh"), QString::fromStdString(path), QString::fromLatin1(label)};
        if (run > 0)
            args << QStringLiteral("first");
        child.start(QCoreApplication::applicationFilePath(), args);
        child.waitForFinished(-1);
        const QByteArray report = child.readAll();
        if (run == 0)
            std::fputs(report.constData(), stdout);
        // the line "  first open ... (<ratio> x read)"
        const qsizetype at = report.indexOf("first open");
        const qsizetype open = at < 0 ? -1 : report.indexOf('(', at);
        if (open >= 0)
            ratios.push_back(report.mid(open + 1).split(' ').value(0).toDouble());
        // the next line "  ... (<ratio> x the read into fresh memory)"
        const qsizetype line = open < 0 ? -1 : report.indexOf('\n', open);
        const qsizetype freshAt = line < 0 ? -1 : report.indexOf("x the read into fresh memory", line);
        if (freshAt >= 0 && report.lastIndexOf('\n', freshAt) == line)
            freshRatios.push_back(
                report.mid(report.lastIndexOf('(', freshAt) + 1).split(' ').value(0).toDouble());
    }
    auto printRatios = [](const char* what, std::vector<double> r) {
        if (r.empty())
            return;
        std::printf("  first opens of %d fresh processes (CPU x %s):", kFreshProcesses, what);
        for (double x : r)
            std::printf(" %.1f", x);
        std::sort(r.begin(), r.end());
        std::printf("  median %.1f\n", r[r.size() / 2]);
    };
    printRatios("read", ratios);
    printRatios("the read into fresh memory", freshRatios);
    std::fflush(stdout);
}

// The process's memory: resident in all, and what the heap has handed out.
struct Memory {
    long faults = 0;         // minor page faults so far
    double residentMb = 0.0; // all backed memory of the process
    double heapMb = 0.0;     // handed out by the heap (its own part and its mapped blocks)
};

Memory MemoryNow() {
    Memory m;
#if defined(__linux__)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    m.faults = usage.ru_minflt;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        long kb = 0;
        if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kb) == 1)
            m.residentMb = static_cast<double>(kb) / 1024.0;
    }
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    m.heapMb = static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
#endif
#endif
    return m;
}

// Runs the event loop for `ms` milliseconds (the program's timers fire meanwhile).
void RunEventLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs in the fresh process: the first open and its close; with `whole`, then a second open
// right after that close, and a third once the program has given the freed memory back.
void FirstOpen(const char* label, const std::string& path, bool whole) {
    const Memory before = MemoryNow();
    Times open;
    auto doc = Open(path, open);
    const Memory opened = MemoryNow();
    const Times close = Close(std::move(doc));
    const Memory closed = MemoryNow();
    Times again, afterReturn, closeAgain, closeReturned;
    Memory reopened, closedAgain, returned, openedReturned;
    if (whole) {
        doc = Open(path, again);
        reopened = MemoryNow();
        closeAgain = Close(std::move(doc));
        closedAgain = MemoryNow();
        RunEventLoop(platform::kFreedHeapReturnDelayMs + 500);
        returned = MemoryNow();
        doc = Open(path, afterReturn);
        openedReturned = MemoryNow();
        closeReturned = Close(std::move(doc));
    }
    // the read baseline after the opens, so that its buffer does not touch memory they use
    qint64 size = 0;
    const Times raw = RawRead(path, 3, size);
    const double fileMb = static_cast<double>(size) / (1024.0 * 1024.0);
    std::printf("%s, fresh process: %lld bytes\n", label, static_cast<long long>(size));
    PrintTimes("read as the open reads", raw, raw, "read");
    // the read a fresh process makes first: its memory comes new from the system, as the open's does
    const std::optional<Times> fresh = FreshRead(path, 3);
    if (fresh)
        PrintTimes("read into fresh memory", *fresh, raw, "read");
    PrintTimes("first open", open, raw, "read");
    if (fresh)
        std::printf("  %-27s %38s(%.1f x the read into fresh memory)\n", "", "", open.cpu / fresh->cpu);
    PrintTimes("its close", close, raw, "read");
    if (!whole)
        return;
    PrintTimes("open right after a close", again, raw, "read");
    PrintTimes("its close", closeAgain, raw, "read");
    PrintTimes("open after the heap's return", afterReturn, raw, "read");
    PrintTimes("its close", closeReturned, raw, "read");
    std::printf("  page faults of the opens    %8ld first, %ld right after a close, %ld after the return\n",
                opened.faults - before.faults, reopened.faults - closed.faults,
                openedReturned.faults - returned.faults);
    std::printf("  heap handed out by the open %8.1f MB  (%.1f x the file's %.1f MB; aim: within 3)\n",
                opened.heapMb - before.heapMb, (opened.heapMb - before.heapMb) / fileMb, fileMb);
    std::printf(
        "  resident before the open    %8.1f MB, open %.1f MB, right after the close %.1f MB (%+.1f MB)\n",
        before.residentMb, opened.residentMb, closed.residentMb, closed.residentMb - before.residentMb);
    std::printf("  resident %d ms after a close %6.1f MB (%+.1f MB; aim: within 20), %.1f MB before it\n",
                platform::kFreedHeapReturnDelayMs + 500, returned.residentMb,
                returned.residentMb - before.residentMb, closedAgain.residentMb);
}

// The row arrays an opened document holds: (distinct arrays, non-empty row lists) over both
// records' row lists.
std::pair<int, int> RowArrays(const CQEL_VZIVDoc& doc) {
    std::vector<const RowList*> lists;
    for (const CTestData* rec : {&doc.m_SavedData, &doc.m_TestData})
        for (const RowList* l :
             {&rec->m_vData, &rec->m_vRawData, &rec->m_vAllData, &rec->m_vOrgData, &rec->m_vSavedRows})
            if (!l->empty())
                lists.push_back(l);
    int distinct = 0;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i && !seen; ++j)
            seen = lists[i]->SharesWith(*lists[j]);
        distinct += seen ? 0 : 1;
    }
    return {distinct, static_cast<int>(lists.size())};
}

// One pass over the rows: the plain baseline of a rebuild.
Times Pass(const CTestData& record) {
    Stopwatch t;
    double sum = 0.0;
    for (const Data_Struct& r : record.m_vData) {
        sum += r.m_fControlLoad + r.m_fLoad + r.m_fOilPressure + static_cast<double>(r.m_strTime.size());
        for (float d : r.m_fDisp)
            sum += d;
    }
    g_sink = sum;
    return t.Elapsed();
}

// What a repaint of the main window does to the processor before the user's next command: the
// window's image filled and a curve drawn on it.
void PaintAWindow() {
    QImage image(1366, 768, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int x = 0; x < 1300; x += 50)
        painter.drawLine(x, 700 - x / 2, x + 50, 700 - (x + 50) / 2);
}

// Repeated opens and closes (each open after a close, as a user opens one test after another).
// Each open follows a read of the same bytes as the open reads them, so that the baseline and
// the open see the same load of the machine; the best of each is given, and the median of the
// rounds' own ratios, which a round where the machine stalled one of the two does not move.
void Measure(const char* label, const std::string& path, int repeats) {
    qint64 size = 0;
    Rounds raw, open, close, rebuild, pass, openAfterPaint;
    std::vector<double> roundRatios;
    std::size_t rows = 0;
    bool timedByReadings = false;
    std::pair<int, int> arrays;
    for (int i = 0; i < repeats; ++i) {
        const Times read = RawRead(path, 1, size);
        raw.Add(read);
        Times opened;
        auto doc = Open(path, opened);
        open.Add(opened);
        roundRatios.push_back(opened.cpu / read.cpu);
        rows = doc->m_TestData.m_vData.size();
        timedByReadings = doc->m_TestData.m_bTimedByReadings;
        if (i == 0)
            arrays = RowArrays(*doc);
        Stopwatch t;
        doc->m_TestData.RebuildTables();
        rebuild.Add(t.Elapsed());
        pass.Add(Pass(std::as_const(doc->m_TestData)));
        close.Add(Close(std::move(doc)));
        // File > Open comes after the window has painted (the menu, the file dialog)
        PaintAWindow();
        Times afterPaint;
        doc = Open(path, afterPaint);
        openAfterPaint.Add(afterPaint);
        Close(std::move(doc));
    }
    std::printf("%s: %lld bytes, %zu rows, levels timed by %s, median (range) of %d rounds:\n", label,
                static_cast<long long>(size), rows,
                timedByReadings ? "the readings' times" : "the interval tables", repeats);
    PrintRounds("read as the open reads", raw);
    PrintRounds("open", open);
    const Spread ratio = SpreadOf(roundRatios);
    std::printf("  open / read of its round (CPU)  %.1f x (%.1f-%.1f)  (aim: within 3)\n", ratio.median,
                ratio.low, ratio.high);
    PrintRounds("open right after a paint", openAfterPaint);
    PrintRounds("close", close);
    PrintRounds("one pass over the rows", pass);
    PrintRounds("rebuild of the record", rebuild);
    std::printf("  rebuild / pass (CPU)            %.1f x\n",
                SpreadOf(rebuild.cpu).median / SpreadOf(pass.cpu).median);
    std::printf("  row arrays after the open  %9d     (for %d non-empty row lists)\n", arrays.first,
                arrays.second);
    std::fflush(stdout);
}

// The test files of one size: both layouts, with and without interval tables.
struct TestFile {
    std::string label, path;
};
QByteArray FixtureBytes(const char* name) {
    QFile fixture(QString::fromLatin1(QEL_FIXTURES_DIR "/") + QString::fromLatin1(name));
    if (!fixture.open(QIODevice::ReadOnly))
        std::abort();
    return fixture.readAll();
}

std::string WriteBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const std::string path = dir.filePath(name).toStdString();
    QFile out(QString::fromStdString(path));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        std::abort();
    return path;
}

// Appends a value's bytes as they lie in memory (the files' little-endian order).
template <class T> void Append(QByteArray& bytes, const T& v) {
    bytes.append(reinterpret_cast<const char*>(&v), qsizetype(sizeof v));
}

// The columns of the rows as the binary layouts hold them, after the head: the count, the control
// loads, the times (a field of each row, `time(row, bytes)`), the loads, the oil pressures when
// asked for, and the 16 gauge columns.
template <class Time> QByteArray RowColumns(QByteArray head, const RowVector& rows, Time time, bool oils) {
    Append(head, static_cast<int32_t>(rows.size()));
    for (const Data_Struct& r : rows)
        Append(head, r.m_fControlLoad);
    for (const Data_Struct& r : rows)
        time(r, head);
    for (const Data_Struct& r : rows)
        Append(head, r.m_fLoad);
    for (const Data_Struct& r : rows)
        if (oils)
            Append(head, r.m_fOilPressure);
    for (int c = 0; c < 16; ++c)
        for (const Data_Struct& r : rows)
            Append(head, r.m_fDisp[c]);
    return head;
}

// A VZ5A file of the older layout whose readings' times are times of day ("HH:MM:SS"), each
// completed from the one before it as the file is read: the head (the settings) of the small
// file of that layout the tests read, then the rows of FillRows and an empty log.
std::string WriteOlderVZ5A(const QTemporaryDir& dir, int rows) {
    const QByteArray small = FixtureBytes("vz5a/save_427_short_times.qel");
    constexpr qsizetype kHead = 40 + 1605 + 1 + 20 + 20; // header, settings, device and original texts
    int32_t count = 0;
    if (small.size() < kHead + 4 || (std::memcpy(&count, small.constData() + kHead, 4), count != 3))
        std::abort(); // not the layout this expects
    CQEL_VZIVDoc doc;
    FillRows(doc, rows);
    QByteArray bytes = RowColumns(
        small.left(kHead), doc.m_TestData.m_vData,
        [](const Data_Struct& r, QByteArray& b) { b.append(r.m_strTime.data() + 11, 8); }, true);
    Append(bytes, int32_t{0}); // no log
    return WriteBytes(dir, QStringLiteral("bench_vz5a_older_%1.qel").arg(rows), bytes);
}

// The layouts that carry no reading intervals, each a test of `rows` readings like FillRows's
// (times a minute apart from 08:00) after the head of the small file of its layout the tests
// read: the ORG text-block layout (dates as OLE date-times), the box layout (big-endian values,
// packed-decimal times of day) and a plain-text export (times of day).
std::vector<TestFile> WriteOtherLayouts(const QTemporaryDir& dir, int rows) {
    CQEL_VZIVDoc doc;
    FillRows(doc, rows);
    const auto& data = doc.m_TestData.m_vData;
    std::vector<TestFile> files;
    {
        // the information blocks, then the columns with OLE date-times a minute apart
        const double start = platform::OleDateTime(2019, 6, 1, 8, 0, 0).m_dt;
        const QByteArray bytes = RowColumns(
            FixtureBytes("orgbox/org_plain_en.org").left(15 * 80), data,
            [start, i = 0](const Data_Struct&, QByteArray& b) mutable { Append(b, start + i++ / 1440.0); },
            false);
        files.push_back(
            {"ORG text blocks", WriteBytes(dir, QStringLiteral("bench_org_%1.org").arg(rows), bytes)});
    }
    {
        QByteArray bytes = FixtureBytes("orgbox/box_3rows.org").left(128); // the box's header
        auto big = [&bytes](float v) {
            uint32_t u = 0;
            std::memcpy(&u, &v, 4);
            for (int k = 3; k >= 0; --k)
                bytes.append(static_cast<char>((u >> (8 * k)) & 0xFF));
        };
        auto bcd = [](int v) { return static_cast<char>(((v / 10) << 4) | (v % 10)); };
        for (int i = 0; i < rows; ++i) {
            const Data_Struct& r = data[static_cast<std::size_t>(i)];
            const int clock = (8 * 3600 + 60 * i) % 86400;
            big(r.m_fControlLoad);
            bytes.append(bcd(clock / 3600));
            bytes.append(bcd(clock / 60 % 60));
            bytes.append(bcd(clock % 60));
            big(r.m_fLoad);
            for (int c = 0; c < 8; ++c)
                big(r.m_fDisp[c]);
            bytes.append(QByteArray(26, '\0'));
        }
        files.push_back({"box", WriteBytes(dir, QStringLiteral("bench_box_%1.org").arg(rows), bytes)});
    }
    {
        const QList<QByteArray> small = FixtureBytes("text/text_levels.qel").split('\n');
        QByteArray bytes;
        for (int k = 0; k < 15; ++k) // the information lines
            bytes += small[k] + '\n';
        char line[160];
        for (int i = 0; i < rows; ++i) {
            const Data_Struct& r = data[static_cast<std::size_t>(i)];
            const int clock = (8 * 3600 + 60 * i) % 86400;
            const int n = std::snprintf(line, sizeof line, "%.0f %02d:%02d:%02d %.1f %.2f %.2f\r\n",
                                        static_cast<double>(r.m_fControlLoad), clock / 3600, clock / 60 % 60,
                                        clock % 60, static_cast<double>(r.m_fLoad),
                                        static_cast<double>(r.m_fDisp[0]), static_cast<double>(r.m_fDisp[1]));
            bytes.append(line, n);
        }
        files.push_back(
            {"plain text", WriteBytes(dir, QStringLiteral("bench_text_%1.qel").arg(rows), bytes)});
    }
    for (const TestFile& f : files)
        SyncFile(f.path);
    return files;
}

std::vector<TestFile> WriteFiles(const QTemporaryDir& dir, int rows) {
    std::vector<TestFile> files;
    for (bool intervals : {true, false})
        for (bool vz6 : {false, true}) {
            const std::string path = dir.filePath(QStringLiteral("bench_%1_%2%3.qel")
                                                      .arg(vz6 ? "vz6" : "vz5a")
                                                      .arg(rows)
                                                      .arg(intervals ? "" : "_nointervals"))
                                         .toStdString();
            CQEL_VZIVDoc doc;
            doc.m_nVZ6Mode = vz6 ? 1 : 0;
            doc.BuildStandardCatalogue();
            FillRows(doc, rows, intervals);
            if (vz6) // the raw block as a live test keeps it
                doc.m_TestData.m_vRawData = doc.m_TestData.m_vData;
            CFileORG file;
            file.SetTestData(&doc.m_SavedData);
            if ((vz6 ? file.WriteVZ6File(path, &doc, true) : file.WriteVZ5AFile(path, &doc, true)) != 0)
                std::abort();
            files.push_back(
                {std::string(vz6 ? "VZ6" : "VZ5A") + (intervals ? "" : " without interval tables"), path});
        }
    files.push_back({"VZ5A older, times of day", WriteOlderVZ5A(dir, rows)});
    // The files go to the disk before anything is measured: the system writing them out in the
    // background would otherwise run alongside the first measurements.
    for (const TestFile& f : files)
        SyncFile(f.path);
    return files;
}

// The document open of each size, both layouts, with and without interval tables: each round
// reads the bytes as the open reads them, then opens and closes the test. Medians and ranges of
// the rounds, and how the open's CPU time grows from one size to the next.
void MeasureGrowth(const std::vector<int>& sizes, int repeats,
                   std::vector<TestFile> (*write)(const QTemporaryDir&, int) = WriteFiles) {
    std::vector<std::string> labels;
    std::vector<std::vector<std::pair<int, double>>> growth; // by file kind: (rows, median CPU)
    for (int rows : sizes) {
        QTemporaryDir dir;
        const std::vector<TestFile> files = write(dir, rows);
        for (std::size_t k = 0; k < files.size(); ++k) {
            const TestFile& f = files[k];
            Rounds raw, open;
            std::vector<double> ratios;
            qint64 size = 0;
            bool timedByReadings = false;
            for (int i = 0; i < repeats; ++i) {
                const Times read = RawRead(f.path, 1, size);
                Times opened;
                auto doc = Open(f.path, opened);
                timedByReadings = doc->m_TestData.m_bTimedByReadings;
                Close(std::move(doc));
                raw.Add(read);
                open.Add(opened);
                ratios.push_back(opened.cpu / read.cpu);
            }
            const Spread ratio = SpreadOf(ratios);
            std::printf("%s, %d rows (%lld bytes, levels timed by %s), %d rounds:\n", f.label.c_str(), rows,
                        static_cast<long long>(size),
                        timedByReadings ? "the readings' times" : "the interval tables", repeats);
            PrintRounds("read as the open reads", raw);
            PrintRounds("open", open);
            std::printf("  open / read of its round (CPU)  %.1f x (%.1f-%.1f)%s\n", ratio.median, ratio.low,
                        ratio.high, rows == 100000 && write == WriteFiles ? "  (aim: within 3)" : "");
            std::fflush(stdout);
            if (growth.size() <= k) {
                growth.resize(k + 1);
                labels.resize(k + 1);
            }
            labels[k] = f.label;
            growth[k].push_back({rows, SpreadOf(open.cpu).median});
            QFile::remove(QString::fromStdString(f.path));
        }
    }
    std::printf("growth of the open's CPU time, medians (aim: at most 12 x for 10 x the rows):\n");
    for (std::size_t k = 0; k < growth.size(); ++k) {
        std::printf("  %-29s", labels[k].c_str());
        for (std::size_t i = 0; i < growth[k].size(); ++i) {
            std::printf("  %d: %.1f ms", growth[k][i].first, growth[k][i].second);
            if (i > 0)
                std::printf(" (%.1f x)", growth[k][i].second / growth[k][i - 1].second);
        }
        std::printf("\n");
    }
}

// The rebuilds of a record read from the file: the first one, as an open does it (the derived
// lists still empty), and one of a record already rebuilt, best of the repeats, against one
// pass over the rows. For a profiler the repeats can be many.
void MeasureRebuilds(const std::string& path, int repeats) {
    CQEL_VZIVDoc doc;
    doc.m_FileORG.SetTestData(&doc.m_SavedData);
    const std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    if (doc.m_FileORG.ParseORG(path, &doc, ext == ".qel" || ext == ".QEL") != 1)
        std::abort();
    doc.SetDefaultChannelCodes();
    const CTestData read(doc.m_SavedData);
    Best first, again, pass;
    for (int i = 0; i < repeats; ++i) {
        CTestData work(read);
        Stopwatch t;
        work.RebuildTables();
        first.Add(t.Elapsed());
        t.Restart();
        work.RebuildTables();
        again.Add(t.Elapsed());
        pass.Add(Pass(std::as_const(work)));
    }
    std::printf("%s: %zu rows\n", path.c_str(), read.m_vData.size());
    PrintTimes("one pass over the rows", pass.t, pass.t, "pass");
    PrintTimes("first rebuild", first.t, pass.t, "pass");
    PrintTimes("rebuild again", again.t, pass.t, "pass");
}

} // namespace

int main(int argc, char** argv) {
    // the heap as the program sets it up (QEL_BENCH_PLAIN_HEAP=1: the C library's default)
    if (qEnvironmentVariableIsEmpty("QEL_BENCH_PLAIN_HEAP"))
        platform::KeepFreedHeapForReuse();
    // the documents' settings file goes here (a fresh process keeps its parent's)
    std::optional<QTemporaryDir> home;
    if (qEnvironmentVariableIsEmpty("QEL_VZIV_HOME")) {
        home.emplace();
        qputenv("QEL_VZIV_HOME", home->path().toUtf8());
    }
    QCoreApplication app(argc, argv);
    docui::ShellHooks().userLevel = [] { return 2; }; // a user allowed to open the ORG layouts
    platform::text::OpenConverters();
    if (argc > 3 && std::strcmp(argv[1], "--fresh") == 0) {
        FirstOpen(argv[3], argv[2], argc <= 4);
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "--open") == 0) { // for a profiler: open and close only
        const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
        for (int i = 0; i < repeats; ++i) {
            Times opened;
            const Memory before = MemoryNow();
            auto doc = Open(argv[2], opened);
            const Memory after = MemoryNow();
            const Times closed = Close(std::move(doc));
            std::printf("open %.2f ms wall %.2f ms CPU (%ld page faults), close %.2f ms wall %.2f ms CPU, "
                        "resident %.1f MB\n",
                        opened.wall, opened.cpu, after.faults - before.faults, closed.wall, closed.cpu,
                        MemoryNow().residentMb);
        }
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "--rebuild") == 0) {
        MeasureRebuilds(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 20);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--layouts") == 0) {
        const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
        std::vector<int> sizes;
        for (int i = 3; i < argc; ++i)
            sizes.push_back(std::atoi(argv[i]));
        if (sizes.empty())
            sizes = {10000, 100000};
        MeasureGrowth(sizes, repeats, WriteOtherLayouts);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--growth") == 0) {
        const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
        std::vector<int> sizes;
        for (int i = 3; i < argc; ++i)
            sizes.push_back(std::atoi(argv[i]));
        if (sizes.empty())
            sizes = {10000, 100000, 1000000};
        MeasureGrowth(sizes, repeats);
        return 0;
    }
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const bool vz6First = argc > 3 && std::strcmp(argv[3], "vz6first") == 0;
    QTemporaryDir dir;
    if (!qEnvironmentVariableIsEmpty("QEL_BENCH_KEEP")) // the files kept for a profiler
        dir.setAutoRemove(false);
    std::vector<TestFile> files = WriteFiles(dir, rows);
    std::printf("files in %s\n", qPrintable(dir.path()));
    std::fflush(stdout);
    for (const TestFile& f : files)
        MeasureFresh(f.label.c_str(), f.path);
    if (vz6First) // VZ6 before VZ5A, each with and without interval tables
        std::stable_sort(files.begin(), files.end(), [](const TestFile& a, const TestFile& b) {
            return a.label.rfind("VZ6", 0) == 0 && b.label.rfind("VZ6", 0) != 0;
        });
    for (const TestFile& f : files)
        Measure(f.label.c_str(), f.path, repeats);
    return 0;
}
