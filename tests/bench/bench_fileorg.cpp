// Opening a large test as File > Open does it (read, first rebuild, working copy), closing it,
// and rebuilding a loaded record, each against a plain baseline measured in the same run:
// reading the same bytes into a buffer that is already touched, and one pass over the rows.
// The first open is measured in fresh processes (the program started again on each file).
// Usage: bench_fileorg [rows] [repeats] [vz6first]
//        bench_fileorg --open FILE [repeats] (opens and closes only, for a profiler)
//        bench_fileorg --rebuild FILE [repeats] (the rebuilds of a record read from the file)
#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/heap.h"
#include "platform/core/oledate.h"
#include "platform/core/text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A test of many levels with four gauges in two groups, a row every minute.
void FillRows(CQEL_VZIVDoc& doc, int rows) {
    doc.SetDefaultChannelCodes();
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

double Ms(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

volatile double g_sink = 0.0;

// The file's bytes into a buffer that is already touched, best of the repeats.
double RawRead(const std::string& path, int repeats, qint64& size) {
    size = QFile(QString::fromStdString(path)).size();
    std::vector<char> buffer(static_cast<std::size_t>(size));
    std::memset(buffer.data(), 1, buffer.size());
    double raw = 1e300;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly) || f.read(buffer.data(), size) != size)
            std::abort();
        raw = std::min(raw, Ms(t));
    }
    return raw;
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

// The time File > Open takes to make the document (it reads the settings file), before the
// open proper.
double g_made = 0.0;

// Opens the file as File > Open does (the document made before the clock starts).
std::unique_ptr<CQEL_VZIVDoc> Open(const std::string& path, double& ms) {
    QElapsedTimer t;
    t.start();
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    g_made = Ms(t);
    t.restart();
    if (!doc->OnOpenDocument(path))
        std::abort();
    ms = Ms(t);
    return doc;
}

double Close(std::unique_ptr<CQEL_VZIVDoc> doc) {
    QElapsedTimer t;
    t.start();
    doc.reset();
    return Ms(t);
}

// Fresh processes per kind of first open: a single one is at the mercy of the machine (another
// program, the system busy for a moment).
constexpr int kFreshProcesses = 5;

// The first open of a fresh process: this program started again on the file, kFreshProcesses
// times. The first process's report is shown whole, then the first open of every process against
// its own read.
void MeasureFresh(const char* label, const std::string& path) {
    {
        std::vector<double> ratios;
        for (int run = 0; run < kFreshProcesses; ++run) {
            QProcess child;
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--fresh"), QString::fromStdString(path), QString::fromLatin1(label)});
            child.waitForFinished(-1);
            const QByteArray report = child.readAll();
            if (run == 0)
                std::fputs(report.constData(), stdout);
            // the line "  first open of the process  <ms> ms  (<ratio> x read)"
            const qsizetype at = report.indexOf("first open of the process");
            const qsizetype open = at < 0 ? -1 : report.indexOf('(', at);
            if (open >= 0)
                ratios.push_back(report.mid(open + 1).split(' ').value(0).toDouble());
        }
        std::printf("  first opens of %d fresh processes (x read):", kFreshProcesses);
        for (double r : ratios)
            std::printf(" %.1f", r);
        std::sort(ratios.begin(), ratios.end());
        if (!ratios.empty())
            std::printf("  median %.1f", ratios[ratios.size() / 2]);
        std::printf("\n");
        std::fflush(stdout);
    }
}

// The process's page faults and its memory, for the fresh process.
struct Memory {
    long faults = 0;     // minor page faults so far
    long heapKb = 0;     // backed memory of the heap
    long otherKb = 0;    // backed anonymous memory outside the heap (mapped blocks, thread stacks)
    long residentKb = 0; // all backed memory of the process
};

Memory MemoryNow() {
    Memory m;
#if defined(__linux__)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    m.faults = usage.ru_minflt;
    std::ifstream maps("/proc/self/smaps");
    bool heap = false;
    for (std::string line; std::getline(maps, line);) {
        long kb = 0;
        if (std::sscanf(line.c_str(), "Rss: %ld kB", &kb) == 1) {
            m.residentKb += kb;
            if (heap)
                m.heapKb += kb;
        } else if (std::sscanf(line.c_str(), "Anonymous: %ld kB", &kb) == 1) {
            if (!heap)
                m.otherKb += kb;
        } else if (line.find(" kB") == std::string::npos && line.find(':') != std::string::npos &&
                   line.find('-') < line.find(' ')) { // the heading line of a mapping
            heap = line.find("[heap]") != std::string::npos;
        }
    }
#endif
    return m;
}

// The settings file's identity: a close that writes the file replaces it with a new one.
std::uint64_t SettingsFileId() {
#if defined(__linux__)
    struct stat st{};
    if (::stat(CQEL_VZIVDoc::SettingsPath().c_str(), &st) == 0)
        return static_cast<std::uint64_t>(st.st_ino);
#endif
    return 0;
}

// Runs in the fresh process: the first open.
void FirstOpen(const char* label, const std::string& path, double setUp) {
    const Memory before = MemoryNow();
    double open = 0.0;
    auto doc = Open(path, open);
    const Memory opened = MemoryNow();
    const std::uint64_t settingsBefore = SettingsFileId();
    const double close = Close(std::move(doc));
    const bool settingsWritten = SettingsFileId() != settingsBefore;
    // the read baseline after the open, so that its buffer does not touch memory the open uses
    qint64 size = 0;
    const double raw = RawRead(path, 3, size);
    std::printf("%s, fresh process: read into a touched buffer %.2f ms\n", label, raw);
    std::printf("  heap set-up at start       %9.2f ms\n", setUp);
    std::printf("  first open of the process  %9.2f ms  (%.1f x read)\n", open, open / raw);
    std::printf("  (its document made before  %9.2f ms)\n", g_made);
    std::printf("  its close                  %9.2f ms  (%.1f x read)%s\n", close, close / raw,
                settingsWritten ? "  (settings file written: the open changed the settings)" : "");
    std::printf("  the open's page faults     %9ld     (heap %+.1f MB backed, other anonymous %+.1f MB)\n",
                opened.faults - before.faults, static_cast<double>(opened.heapKb - before.heapKb) / 1024.0,
                static_cast<double>(opened.otherKb - before.otherKb) / 1024.0);
    std::printf("  memory before the open     %9.1f MB  (heap %.1f MB)\n",
                static_cast<double>(before.residentKb) / 1024.0, static_cast<double>(before.heapKb) / 1024.0);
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

void Measure(const char* label, const std::string& path, int repeats) {
    qint64 size = 0;
    const double raw = RawRead(path, repeats, size);
    double open = 1e300, close = 1e300, rebuild = 1e300, pass = 1e300, made = 1e300;
    std::size_t rows = 0;
    std::pair<int, int> arrays;
    for (int i = 0; i < repeats; ++i) {
        double opened = 0.0;
        auto doc = Open(path, opened);
        open = std::min(open, opened);
        made = std::min(made, g_made);
        rows = doc->m_TestData.m_vData.size();
        if (i == 0)
            arrays = RowArrays(*doc);

        QElapsedTimer t;
        t.start();
        doc->m_TestData.RebuildTables();
        rebuild = std::min(rebuild, Ms(t));
        t.restart();
        double sum = 0.0;
        for (const Data_Struct& r : std::as_const(doc->m_TestData).m_vData) {
            sum += r.m_fControlLoad + r.m_fLoad + r.m_fOilPressure + static_cast<double>(r.m_strTime.size());
            for (float d : r.m_fDisp)
                sum += d;
        }
        g_sink = sum;
        pass = std::min(pass, Ms(t));

        close = std::min(close, Close(std::move(doc)));
    }
    std::printf("%s: %lld bytes, %zu rows\n", label, static_cast<long long>(size), rows);
    std::printf("  read into a touched buffer %9.2f ms\n", raw);
    std::printf("  open, best                 %9.2f ms  (%.1f x read)\n", open, open / raw);
    std::printf("  close, best                %9.2f ms  (%.1f x read)\n", close, close / raw);
    std::printf("  document made, best        %9.2f ms  (settings read; before the open)\n", made);
    std::printf("  row arrays after the open  %9d     (for %d non-empty row lists)\n", arrays.first,
                arrays.second);
    std::printf("  one pass over the rows     %9.2f ms\n", pass);
    std::printf("  rebuild of the record      %9.2f ms  (%.1f x pass)\n", rebuild, rebuild / pass);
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
    double first = 1e300, again = 1e300, pass = 1e300;
    for (int i = 0; i < repeats; ++i) {
        CTestData work(read);
        QElapsedTimer t;
        t.start();
        work.RebuildTables();
        first = std::min(first, Ms(t));
        t.restart();
        work.RebuildTables();
        again = std::min(again, Ms(t));
        t.restart();
        double sum = 0.0;
        for (const Data_Struct& r : std::as_const(work.m_vData)) {
            sum += r.m_fControlLoad + r.m_fLoad + r.m_fOilPressure + static_cast<double>(r.m_strTime.size());
            for (float d : r.m_fDisp)
                sum += d;
        }
        g_sink = sum;
        pass = std::min(pass, Ms(t));
    }
    std::printf("%s: %zu rows\n", path.c_str(), read.m_vData.size());
    std::printf("  one pass over the rows     %9.2f ms\n", pass);
    std::printf("  first rebuild              %9.2f ms  (%.1f x pass)\n", first, first / pass);
    std::printf("  rebuild again              %9.2f ms  (%.1f x pass)\n", again, again / pass);
}

} // namespace

int main(int argc, char** argv) {
    // the heap as the program sets it up (QEL_BENCH_PLAIN_HEAP=1: the C library's default)
    QElapsedTimer setUp;
    setUp.start();
    if (qEnvironmentVariableIsEmpty("QEL_BENCH_PLAIN_HEAP"))
        platform::KeepFreedHeapForReuse();
    const double setUpMs = Ms(setUp);
    // the documents' settings file goes here (a fresh process keeps its parent's)
    std::optional<QTemporaryDir> home;
    if (qEnvironmentVariableIsEmpty("QEL_VZIV_HOME")) {
        home.emplace();
        qputenv("QEL_VZIV_HOME", home->path().toUtf8());
    }
    QCoreApplication app(argc, argv);
    platform::text::OpenConverters();
    if (argc > 3 && std::strcmp(argv[1], "--fresh") == 0) {
        FirstOpen(argv[3], argv[2], setUpMs);
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "--open") == 0) { // for a profiler: open and close only
        const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
        for (int i = 0; i < repeats; ++i) {
            double ms = 0.0;
            const Memory before = MemoryNow();
            auto doc = Open(argv[2], ms);
            const Memory opened = MemoryNow();
            const double closed = Close(std::move(doc));
            std::printf("made %.2f ms, open %.2f ms (%ld page faults), close %.2f ms\n", g_made, ms,
                        opened.faults - before.faults, closed);
        }
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "--rebuild") == 0) {
        MeasureRebuilds(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 20);
        return 0;
    }
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const bool vz6First = argc > 3 && std::strcmp(argv[3], "vz6first") == 0;
    QTemporaryDir dir;
    if (!qEnvironmentVariableIsEmpty("QEL_BENCH_KEEP")) // the files kept for a profiler
        dir.setAutoRemove(false);
    const std::string vz5a = dir.filePath("bench.qel").toStdString();
    {
        CQEL_VZIVDoc doc;
        doc.BuildStandardCatalogue();
        FillRows(doc, rows);
        CFileORG file;
        file.SetTestData(&doc.m_SavedData);
        if (file.WriteVZ5AFile(vz5a, &doc, true) != 0)
            return 1;
    }
    const std::string vz6 = dir.filePath("bench_vz6.qel").toStdString();
    {
        CQEL_VZIVDoc doc;
        doc.m_nVZ6Mode = 1;
        doc.BuildStandardCatalogue();
        FillRows(doc, rows);
        doc.m_TestData.m_vRawData = doc.m_TestData.m_vData; // the raw block as a live test keeps it
        CFileORG file;
        file.SetTestData(&doc.m_SavedData);
        if (file.WriteVZ6File(vz6, &doc, true) != 0)
            return 1;
    }
    // The files go to the disk before anything is measured: the system writing them out in the
    // background would otherwise run alongside the first measurements.
    for (const std::string& path : {vz5a, vz6})
        SyncFile(path);
    std::printf("files in %s\n", qPrintable(dir.path()));
    std::fflush(stdout);
    MeasureFresh("VZ5A", vz5a);
    MeasureFresh("VZ6", vz6);
    if (vz6First) {
        Measure("VZ6", vz6, repeats);
        Measure("VZ5A", vz5a, repeats);
    } else {
        Measure("VZ5A", vz5a, repeats);
        Measure("VZ6", vz6, repeats);
    }
    return 0;
}
