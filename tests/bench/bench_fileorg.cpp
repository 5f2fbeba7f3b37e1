// Reads a 100,000-row test file into a record (tables rebuilt) and compares the time with
// reading the same bytes from disk. Usage: bench_fileorg [rows] [repeats]
#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/oledate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A test of many levels with four gauges, a row every minute.
void FillRows(CQEL_VZIVDoc& doc, int rows) {
    CTestData& t = doc.m_TestData;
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

double Best(int repeats, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

void Measure(const char* label, const std::string& path, bool bSave,
             const std::function<int(CFileORG&, CQEL_VZIVDoc&)>& read) {
    const int repeats = 5;
    QFile probe(QString::fromStdString(path));
    const qint64 size = probe.size();
    const double raw = Best(repeats, [&] {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly))
            std::abort();
        const QByteArray all = f.readAll();
        if (all.size() != size)
            std::abort();
    });
    std::size_t rows = 0;
    double parseOnly = 1e300;
    const double full = Best(repeats, [&] {
        auto doc = std::make_unique<CQEL_VZIVDoc>();
        CFileORG file;
        file.SetTestData(&doc->m_SavedData);
        QElapsedTimer t;
        t.start();
        if (read(file, *doc) != 1)
            std::abort();
        parseOnly = std::min(parseOnly, static_cast<double>(t.nsecsElapsed()) / 1e6);
        doc->m_SavedData.RebuildTables();
        rows = doc->m_SavedData.m_vData.size();
    });
    std::printf("%s: %lld bytes, %zu rows\n", label, static_cast<long long>(size), rows);
    std::printf("  raw read          %9.2f ms\n", raw);
    std::printf("  read into record  %9.2f ms  (%.1f x raw)\n", parseOnly, parseOnly / raw);
    std::printf("  read + rebuild    %9.2f ms  (%.1f x raw)\n", full, full / raw);
    (void)bSave;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const std::string vz5a = dir.filePath("bench.qel").toStdString();
    {
        CQEL_VZIVDoc doc;
        FillRows(doc, rows);
        CFileORG file;
        file.SetTestData(&doc.m_SavedData);
        if (file.WriteVZ5AFile(vz5a, &doc, true) != 0)
            return 1;
    }
    Measure("VZ5A", vz5a, true,
            [&](CFileORG& file, CQEL_VZIVDoc& doc) { return file.ParseORG(vz5a, &doc, true); });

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
    Measure("VZ6", vz6, true,
            [&](CFileORG& file, CQEL_VZIVDoc& doc) { return file.ParseORG(vz6, &doc, true); });
    return 0;
}
