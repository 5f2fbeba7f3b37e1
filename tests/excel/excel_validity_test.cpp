// Written workbooks open in a real spreadsheet program: LibreOffice converts them to PDF and the
// tables' texts are found in it.
#include "excel_fixture.h"

#include "record/testdata.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <filesystem>

namespace {

// Runs a program with a time limit; its standard output, or nothing when it failed.
std::optional<QByteArray> RunTool(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess p;
    p.start(program, args);
    // A program that cannot be launched fails here, before the longer wait for its work begins.
    if (!p.waitForStarted(10000))
        return std::nullopt;
    // After a timeout the process is killed and then given up to 5 s to end, so that `p` is not
    // destroyed while it still runs.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return std::nullopt;
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

// The PDF text of a workbook converted by LibreOffice with a private profile.
std::optional<QString> PdfText(const std::string& xlsx, const QTemporaryDir& dir) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (soffice.isEmpty() || pdftotext.isEmpty())
        return std::nullopt;
    // LibreOffice takes its profile location as a file URL. A profile of its own keeps the
    // conversion from being handed to, or blocked by, an instance already running on the user's
    // default profile.
    const QString profile = QUrl::fromLocalFile(dir.filePath("lo-profile")).toString();
    if (!RunTool(soffice,
                 {"-env:UserInstallation=" + profile, "--headless", "--norestore", "--convert-to", "pdf", "--outdir",
                  dir.path(), QString::fromStdString(xlsx)},
                 120000))
        return std::nullopt;
    // The converter names its output after the input with only the last suffix replaced, hence
    // completeBaseName: "a.b.xlsx" gives "a.b.pdf".
    const QString pdf = dir.filePath(QFileInfo(QString::fromStdString(xlsx)).completeBaseName() + ".pdf");
    // The "-" sends the text to standard output, which is what RunTool returns.
    const auto text = RunTool(pdftotext, {"-layout", pdf, "-"}, 30000);
    if (!text)
        return std::nullopt;
    // Keep the pages for a person to look at when asked to.
    if (const QByteArray keep = qgetenv("QEL_EXCEL_SAMPLES"); !keep.isEmpty()) {
        QDir().mkpath(QString::fromUtf8(keep));
        QFile::copy(pdf, QString::fromUtf8(keep) + "/" + QFileInfo(pdf).fileName());
    }
    return QString::fromUtf8(*text);
}

} // namespace

class ExcelValidityTest : public ExcelTest {
protected:
    // Exports `doc` and returns the path handed to the openFile hook, which records it instead of
    // starting a viewer. The result stays empty if the exporter never reaches that hook, so
    // callers check it before use.
    std::string Export() {
        std::string written;
        ExcelReportHooks& h = GetExcelReportHooks();
        h.openFile = [&](const std::string& path) {
            written = path;
            return true;
        };
        h.curveTabCount = [](CQEL_VZIVDoc&) { return 3; };
        h.paintCurvePictures = [](CQEL_VZIVDoc&, const std::string& folder, int count) {
            for (int n = 1; n <= count; ++n) {
                QImage image(400, 460, QImage::Format_RGB32);
                image.fill(QColor(230, 240, 255));
                image.save(QString::fromStdString(folder + "bitmap" + std::to_string(n) + ".png"), "PNG");
            }
        };
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(doc->OutputToExcel());
        return written;
    }
    // Compares each pair of merged ranges on the first sheet once; a sheet with fewer than two
    // merges passes.
    void CheckNoOverlaps(const std::string& path) {
        SheetReadBack back;
        ASSERT_TRUE(platform::office::ReadFirstSheet(path, back));
        for (size_t i = 0; i < back.merges.size(); ++i)
            for (size_t j = i + 1; j < back.merges.size(); ++j)
                EXPECT_FALSE(back.merges[i].Overlaps(back.merges[j]));
    }
};

TEST_F(ExcelValidityTest, VerticalAndMultiCycleWorkbooksConvertToPdf) {
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (scripts/setup installs it)";
    // A compression test with two gauges.
    UseChannel(0, '2');
    UseChannel(1, '2');
    doc->m_InitSetDlg.m_strPileNo = "P7";
    for (int i = 0; i < 6; ++i) {
        Data_Struct r;
        // Integer division makes two load stages: i = 0..2 gives 200 and i = 3..5 gives 400,
        // matching the two rows of m_vZtable below.
        r.m_fControlLoad = r.m_fLoad = 200.0f * (1 + i / 3);
        r.m_strTime = "2023-03-01 08:0" + std::to_string(i) + ":00";
        r.m_fDisp[0] = 0.5f * i;
        r.m_fDisp[1] = 0.6f * i;
        doc->m_TestData.m_vData.push_back(r);
        // The second value is the mean of the two gauges: for i = 4 they read 2.0 and 2.4, and
        // 0.55 * 4 = 2.2.
        doc->m_TestData.m_vXtable.push_back({0.55f, 0.55f * i, 0.2f});
    }
    // Each stage is followed by its running total: 120 + 120 = 240 and 1.2345 + 2.1 = 3.3345. The
    // search for "3.33" below looks for that last total.
    doc->m_TestData.m_vZtable = {{200, 120, 120, 1.2345f, 1.2345f}, {400, 120, 240, 2.1f, 3.3345f}};
    // Holds the profile and the PDFs of both conversions, and deletes them when the test ends.
    QTemporaryDir dir;
    const std::string vertical = Export();
    ASSERT_FALSE(vertical.empty());
    CheckNoOverlaps(vertical);
    const auto text = PdfText(vertical, dir);
    ASSERT_TRUE(text.has_value()) << "LibreOffice could not convert " << vertical;
    EXPECT_TRUE(text->contains("数据总表"));
    EXPECT_TRUE(text->contains("3.33"));
    EXPECT_TRUE(text->contains("数据详表"));

    // A horizontal multi-cycle test with both gauge groups.
    doc = std::make_unique<CQEL_VZIVDoc>();
    MakeHorizontalCyclic();
    UseChannel(0, '0', 1);
    UseChannel(1, '0', 0);
    doc->m_InitSetDlg.m_strPileNo = "H3";
    // Two cycles, each loading to 40 and returning to 0.
    const float loads[] = {40, 0, 40, 0};
    for (int i = 0; i < 4; ++i) {
        Data_Struct r;
        r.m_fControlLoad = r.m_fLoad = loads[i];
        r.m_strTime = "09:0" + std::to_string(i) + ":00";
        doc->m_TestData.m_vData.push_back(r);
        // The two groups get different values so that their rows differ: for i = 2 the X tables
        // hold 2.4 and 2.9, the Z tables 3.25 and 4.5.
        doc->m_TestData.m_vXtable.push_back({0, 0.4f + i, 0});
        doc->m_TestData.m_vXtableB.push_back({0, 0.9f + i, 0});
        doc->m_TestData.m_vZtable.push_back({loads[i], 4, 4 * (i + 1), 0, 1.25f + i});
        doc->m_TestData.m_vZtableB.push_back({loads[i], 4, 4 * (i + 1), 0, 2.5f + i});
    }
    const std::string cyclic = Export();
    ASSERT_FALSE(cyclic.empty());
    CheckNoOverlaps(cyclic);
    const auto text2 = PdfText(cyclic, dir);
    ASSERT_TRUE(text2.has_value());
    EXPECT_TRUE(text2->contains("数据总表"));
    // The difference between upper and lower gauge readings under load, looked for only in this
    // second workbook.
    EXPECT_TRUE(text2->contains("加载上下表读数差"));
    // A failed ASSERT returns before this point, so the workbooks then stay on disk for
    // inspection.
    std::filesystem::remove(vertical);
    std::filesystem::remove(cyclic);
}
