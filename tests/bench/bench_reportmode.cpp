// The report mode's export loop over generated test files (offscreen, nobody answering), run as
// the program runs it (start-up with the report switch: main frame, document opener, the
// window-less test view with its curves painting the pictures), against the same number of
// single word-processor reports of documents opened and viewed the same way.
// Usage: bench_reportmode [files] [rows]
#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "report/outputtoword.h"
#include "resources.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"
#include "view/reportadapter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void WriteTestFile(const std::string& path, const std::string& pileNo, int rows) {
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.m_strPileNo = pileNo;
    doc.m_InitSetDlg.m_strProjectName = "Bench";
    for (int c = 0; c < 4; ++c) {
        doc.m_SensorSetDlg.m_bChannel[c] = 1;
        doc.m_SensorSetDlg.m_nDirection[c] = 1;
    }
    doc.FillTestInfo();
    CTestData& t = doc.m_SavedData;
    for (int i = 0; i < rows; ++i) {
        Data_Struct r;
        r.m_fControlLoad = 100.0f * static_cast<float>(i / 12 % 30 + 1);
        r.m_strTime = "2024-03-07 08:00:00";
        r.m_fLoad = r.m_fControlLoad + 0.5f;
        r.m_fOilPressure = r.m_fLoad * 0.01f;
        for (int c = 0; c < 4; ++c)
            r.m_fDisp[c] = 0.01f * static_cast<float>(i) + 0.001f * c;
        t.m_vData.push_back(r);
    }
    CFileORG file;
    file.SetTestData(&doc.m_SavedData);
    if (file.WriteVZ5AFile(path, &doc, true) != 0)
        std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100;
    const int rows = argc > 2 ? std::atoi(argv[2]) : 500;
    QTemporaryDir dir;
    qputenv("QEL_VZIV_HOME", dir.filePath("home").toUtf8());
    qputenv("TMPDIR", dir.path().toUtf8());
    QDir().mkpath(dir.filePath("home"));
    QFile::copy(QStringLiteral(QEL_BINARY_DIR "/src/app/竖向静载模板.docx"),
                dir.filePath("home/竖向静载模板.docx"));
    QStringList lines;
    for (int i = 0; i < files; ++i) {
        lines << dir.filePath(QString("T%1.qel").arg(i));
        WriteTestFile(lines.back().toStdString(), "T" + std::to_string(i), rows);
    }
    QFile list(dir.filePath("list.txt"));
    if (!list.open(QIODevice::WriteOnly))
        return 2;
    list.write(lines.join('\n').toUtf8());
    list.close();

    // What the program installs before its start-up.
    resources::RegisterAll();
    InstallWordReport();
    view::InstallReportAdapter();
    CQEL_VZIVApp::GetReportHooks().outputToWord = [](CQEL_VZIVDoc& doc, const std::string& path) {
        return doc.OutputToWord(path);
    };

    QElapsedTimer timer;
    timer.start();
    theApp.InitInstance({"-report", dir.filePath("list.txt"), dir.filePath("loop")});
    const double loop = timer.elapsed() / 1000.0;
    const int written =
        static_cast<int>(QDir(dir.filePath("loop")).entryList({"*.docx"}, QDir::Files).size());

    // The same reports one by one: open, window-less view, export, release.
    QDir().mkpath(dir.filePath("single"));
    const auto& open = CMultiDocTemplate::GetHooks().openDocument;
    timer.restart();
    int single = 0;
    for (const QString& path : lines) {
        CQEL_VZIVDoc doc;
        if (!open(doc, path))
            continue;
        theApp.m_CommonFunc.m_pReportDoc = &doc;
        view::PrepareReportView(doc);
        if (doc.OutputToWord(
                dir.filePath("single/" + QFileInfo(path).completeBaseName() + ".docx").toStdString()))
            ++single;
        view::ReleaseReportView(doc);
        theApp.m_CommonFunc.m_pReportDoc = nullptr;
    }
    const double singles = timer.elapsed() / 1000.0;
    // Of which: opening the files alone; and the loop's grouping by project (heads only).
    timer.restart();
    for (const QString& path : lines) {
        CQEL_VZIVDoc doc;
        open(doc, path);
    }
    const double opens = timer.elapsed() / 1000.0;
    std::vector<std::string> paths;
    for (const QString& path : lines)
        paths.push_back(path.toStdString());
    timer.restart();
    theApp.m_bQuickRead = 1;
    theApp.m_CommonFunc.GroupFilesByProject(paths);
    theApp.m_bQuickRead = 0;
    const double grouping = timer.elapsed() / 1000.0;
    std::printf("report mode loop: %d of %d files reported in %.2f s (exit status %d)\n", written, files,
                loop, theApp.m_nExitCode);
    std::printf("single reports:   %d in %.2f s; ratio %.2f\n", single, singles,
                singles > 0 ? loop / singles : 0.0);
    std::printf("opening the files alone: %.2f s; grouping them by project: %.2f s\n", opens, grouping);
    theApp.ExitInstance(0);
    return 0;
}
