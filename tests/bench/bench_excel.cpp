// Spreadsheet export of many tests: 100 documents of 500 rows each, written one after the other
// as the report commands would (offscreen, no pictures). Usage: bench_excel [documents] [rows]
#include "document/qel_vzivdoc.h"
#include "report/officeexcel.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    // Must come before the application object, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int documents = argc > 1 ? std::atoi(argv[1]) : 100;
    const int rows = argc > 2 ? std::atoi(argv[2]) : 500;
    std::string written;
    // The loop learns the exported file's path only through this hook, so it has to run during
    // OutputToExcel.
    GetExcelReportHooks().openFile = [&](const std::string& path) {
        written = path;
        return true;
    };
    GetExcelReportHooks().printOptions = [](CQEL_VZIVDoc&) {
        ExcelPrintOptions p;
        p.m_PrintOriginalTable = 1;
        return p;
    };
    QElapsedTimer timer;
    timer.start();
    long long bytes = 0;
    for (int d = 0; d < documents; ++d) {
        // A new document each round keeps rows from piling up. Building it falls inside the timed
        // span, so the printed time covers filling the tables as well as exporting.
        CQEL_VZIVDoc doc;
        doc.m_InitSetDlg.m_strPileNo = "B" + std::to_string(d);
        CTestData& t = doc.m_TestData;
        for (int c = 0; c < 4; ++c) {
            doc.m_SensorSetDlg.m_bChannel[c] = 1;
            t.m_cChannelCode[c] = '2';
        }
        for (int i = 0; i < rows; ++i) {
            Data_Struct r;
            // Twelve rows share a load, and the loads repeat after 30 steps: rows 0-11 get 100,
            // rows 12-23 get 200, rows 348-359 get 3000, and row 360 starts again at 100.
            r.m_fControlLoad = 100.0f * static_cast<float>(i / 12 % 30 + 1);
            r.m_strTime = "2024-03-07 08:00:00";
            r.m_fLoad = r.m_fControlLoad + 0.5f;
            for (int c = 0; c < 4; ++c)
                r.m_fDisp[c] = 0.01f * static_cast<float>(i) + 0.001f * c;
            t.m_vData.push_back(r);
            t.m_vXtable.push_back({0.01f, 0.01f * i, 0.05f});
            t.m_vFullTime.push_back(r.m_strTime);
            // One entry for each full group of twelve, added at its last row: i = 11 gives load
            // 100 and 5 * 11 = 55. With 500 rows that makes 41 entries, and the last 8 rows have
            // none.
            if (i % 12 == 11)
                t.m_vZtable.push_back({r.m_fControlLoad, 60, 5 * i, 0.1f, 0.01f * i});
        }
        if (!doc.OutputToExcel())
            return 1;
        // The size has to be taken before the file is removed.
        bytes += static_cast<long long>(std::filesystem::file_size(written));
        std::filesystem::remove(written);
    }
    std::printf("%d spreadsheet exports of %d rows: %.2f s (%.1f ms each, %.0f kB each)\n", documents, rows,
                timer.elapsed() / 1000.0, timer.elapsed() / static_cast<double>(documents),
                bytes / 1024.0 / documents);
    return 0;
}
