// The report mode's export loop over generated test files (offscreen, nobody answering),
// against the same number of single word-processor reports of documents read the same way.
// Usage: bench_reportmode [files] [rows]
#include "document/qel_vzivdoc.h"
#include "report/outputtoword.h"
#include "report/reportview.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A view without windows: default print settings, the stored oil pressures, no curve tabs.
class BenchView : public CReportView {
public:
    explicit BenchView(CQEL_VZIVDoc* doc) : m_doc(doc) { m_settings.SetChineseDefaults(0); }
    PrintInfo_Struct& PrintSettings() override { return m_settings; }
    void SetupPrintHead(TableHead_Struct) override {}
    void FillCustomHeadValues() override {}
    void FillGaugeCombo() override {}
    void OnSelchangeGauge() override {}
    float GetRowPressure(int row) override { return m_doc->m_TestData.m_vData.at(row).m_fOilPressure; }
    int CurveTabCount() override { return 0; }
    void GetCurveNames(std::string names[7]) override {
        for (int i = 0; i < 7; ++i)
            names[i].clear();
    }
    bool PaintReportPicture(int, int, const std::string&) override { return false; }
    std::vector<Dot_Struct> EquivalentPoints() override { return {}; }
    CQEL_VZIVDoc* m_doc;

private:
    PrintInfo_Struct m_settings;
};

BenchView* g_view = nullptr;

bool OpenTestFile(CQEL_VZIVDoc& doc, const QString& path) {
    doc.m_FileORG.SetTestData(&doc.m_SavedData);
    if (doc.m_FileORG.ParseORG(path.toStdString(), &doc, true) != 1)
        return false;
    doc.m_TestData = doc.m_SavedData;
    doc.m_TestData.RebuildTables();
    doc.m_InitSetDlg.m_strPileNo = QFileInfo(path).completeBaseName().toStdString();
    return true;
}

void WriteTestFile(const std::string& path, int rows) {
    CQEL_VZIVDoc doc;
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
    std::vector<std::string> lines;
    for (int i = 0; i < files; ++i) {
        lines.push_back(dir.filePath(QString("T%1.qel").arg(i)).toStdString());
        WriteTestFile(lines.back(), rows);
    }
    InstallWordReport();
    GetWordReportHooks().viewOf = [](CQEL_VZIVDoc& doc) -> CReportView* {
        static BenchView view(nullptr);
        view.m_doc = &doc;
        return &view;
    };
    CMultiDocTemplate::GetHooks().openDocument = OpenTestFile;
    CQEL_VZIVApp::GetReportHooks().outputToWord = [](CQEL_VZIVDoc& doc, const std::string& path) {
        return doc.OutputToWord(path);
    };
    theApp.m_bInteractive = 0;

    QElapsedTimer timer;
    timer.start();
    const bool all = theApp.ExportReportFiles(1, lines, dir.filePath("loop").toStdString());
    const double loop = timer.elapsed() / 1000.0;
    const int written = static_cast<int>(QDir(dir.filePath("loop")).entryList(QDir::Files).size());

    QDir().mkpath(dir.filePath("single"));
    timer.restart();
    int single = 0;
    for (const std::string& path : lines) {
        CQEL_VZIVDoc doc;
        if (OpenTestFile(doc, QString::fromStdString(path)) &&
            doc.OutputToWord(
                dir.filePath("single/" + QFileInfo(QString::fromStdString(path)).completeBaseName() + ".docx")
                    .toStdString()))
            ++single;
    }
    const double singles = timer.elapsed() / 1000.0;
    std::printf("report mode loop: %d of %d files reported (%s) in %.2f s\n", written, files,
                all ? "all" : "not all", loop);
    std::printf("single reports:   %d in %.2f s; ratio %.2f\n", single, singles,
                singles > 0 ? loop / singles : 0.0);
    (void)g_view;
    return 0;
}
