// The word-processor report as its pages read: the report exported from the menu of the open test
// and the report of the same file written by the report run, converted by LibreOffice.
#include "journey.h"
#include "pdfpages.h"
#include "reportcatcher.h"

#include "docxcheck.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Output settings of both paths: the pictures as bitmaps, so the pages hold them as drawn.
void WriteSettings(const QString& home) {
    QDir().mkpath(home);
    QFile ini(home + "/QEL_VZIVINFO1.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[PrintInfo]\r\nm_bmp_emf=0\r\n");
}

// The report run of the program over one file: the report's path, empty when none was written.
QString ReportRun(const QString& file, const QString& dir) {
    const QString home = dir + "/home";
    WriteSettings(home);
    QFile list(dir + "/list.txt");
    if (!list.open(QIODevice::WriteOnly))
        return {};
    list.write(file.toUtf8() + "\r\n");
    list.close();
    QProcess proc;
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QEL_VZIV_HOME", home);
    env.insert("HOME", dir);
    env.insert("XDG_CONFIG_HOME", dir + "/config");
    env.insert("XDG_DATA_HOME", dir + "/data");
    proc.setProcessEnvironment(env);
    proc.setWorkingDirectory(dir);
    proc.start(QEL_APP_PATH, {"-report", "list.txt", "out"});
    if (!proc.waitForFinished(60000))
        return {};
    const QStringList reports = QDir(dir + "/out").entryList({"*.docx"}, QDir::Files);
    return reports.size() == 1 ? dir + "/out/" + reports.first() : QString();
}

} // namespace

class ReportPagesJourney : public Journey {
protected:
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("file");
        Journey::TearDown();
    }
    // The word-processor report of the active test from the menu.
    QString ExportFromMenu() {
        ReportCatcher desktop;
        QDesktopServices::setUrlHandler("file", &desktop, "open");
        const bool ran = Command(cmd::ID_EXPORT_WORD);
        QDesktopServices::unsetUrlHandler("file");
        EXPECT_TRUE(ran);
        return desktop.docx;
    }
};

namespace {

// The curve page of a report (the page whose title names the H-ΔY0/ΔH curve) as a gray image.
QImage CurvePage(const std::string& pdf, const QString& png) {
    const std::vector<std::string> pages = docx::PdfPages(pdf);
    for (size_t p = 0; p < pages.size(); ++p)
        if (QString::fromStdString(pages[p]).contains(QStringLiteral("H-ΔY₀/ΔH"))) {
            const QString n = QString::number(p + 1);
            QProcess::execute("pdftoppm", {"-r", "72", "-gray", "-png", "-singlefile", "-f", n, "-l", n,
                                           QString::fromStdString(pdf), png});
            return QImage(png + ".png");
        }
    return {};
}

// Whether a picture has ink within `band` pixels of its edges: a label cut there.
bool InkAtEdges(const QImage& picture, int band) {
    const QImage g = picture.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x)
            if ((x < band || y < band || x >= g.width() - band || y >= g.height() - band) &&
                qGray(g.pixel(x, y)) < 128)
                return true;
    return false;
}

} // namespace

// A horizontal test whose file keeps a user axis for its displacements (-5 to 20 mm): the report
// exported from the menu and the report the report run writes of the same file show the same
// curve page, picture for picture; no picture has a label cut at its edge; and the ΔY0/ΔH curve,
// which draws mm per kN, scales itself instead of taking the displacement axis.
TEST_F(ReportPagesJourney, TheMenuAndTheReportRunDrawTheSameHorizontalCurves) {
    if (!docx::HaveLibreOffice() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "LibreOffice or poppler-utils are not installed";
    WriteSettings(Home());
    // The program folder holds the template the program ships beside itself, as the report run
    // finds it: both reports open with the cover page and number their pages alike.
    ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(QEL_APP_PATH)).absolutePath() + "/竖向静载模板.docx",
                            Home() + "竖向静载模板.docx"));
    const QString file = Copy("vz6/vz6_501_horizontal_axis.qel");
    ASSERT_TRUE(Start({file}));
    ASSERT_TRUE(ActiveView());
    ui.Box(IDYES); // "是否显示一位小数?"
    const QString menu = ExportFromMenu();
    ASSERT_FALSE(menu.isEmpty());
    QTemporaryDir run;
    const QString batch = ReportRun(file, run.path());
    ASSERT_FALSE(batch.isEmpty());

    // The pictures themselves: alike, and every label inside.
    docx::PackageReader fromMenu, fromRun;
    ASSERT_TRUE(fromMenu.Open(menu.toStdString()) && fromRun.Open(batch.toStdString()));
    int pictures = 0;
    for (const std::string& name : fromRun.Names()) {
        if (name.rfind("word/media/", 0) != 0)
            continue;
        ++pictures;
        SCOPED_TRACE(name);
        ASSERT_TRUE(fromMenu.Has(name));
        const QByteArray a = QByteArray::fromStdString(fromMenu.Part(name));
        const QByteArray b = QByteArray::fromStdString(fromRun.Part(name));
        const QImage menuPicture = QImage::fromData(a), runPicture = QImage::fromData(b);
        ASSERT_FALSE(menuPicture.isNull() || runPicture.isNull());
        EXPECT_EQ(menuPicture.convertToFormat(QImage::Format_RGB32), runPicture.convertToFormat(QImage::Format_RGB32))
            << "the menu's picture differs from the report run's";
        EXPECT_FALSE(InkAtEdges(menuPicture, 2)) << "a label is cut at the picture's edge";
    }
    EXPECT_EQ(pictures, 3);
    // The ΔY0/ΔH curve (the first picture placed, in the lower left cell) draws mm per kN: the
    // same picture as of the same test kept without a displacement axis.
    QTemporaryDir plainRun;
    const QString plain = ReportRun(Copy("vz6/vz6_501_horizontal.qel"), plainRun.path());
    docx::PackageReader fromPlain;
    ASSERT_TRUE(fromPlain.Open(plain.toStdString()));
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(fromMenu.Part("word/media/qel_image1.png"))),
              QImage::fromData(QByteArray::fromStdString(fromPlain.Part("word/media/qel_image1.png"))))
        << "the ratio curve took the displacement axis";

    // The curve pages as LibreOffice lays them out: the same.
    const std::vector<std::string> pdfs =
        docx::ConvertToPdfs({menu.toStdString(), batch.toStdString()}, run.filePath("pdf").toStdString());
    ASSERT_FALSE(pdfs[0].empty() || pdfs[1].empty());
    const QImage a = CurvePage(pdfs[0], run.filePath("menu")), b = CurvePage(pdfs[1], run.filePath("run"));
    ASSERT_FALSE(a.isNull() || b.isNull());
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 64;
    EXPECT_EQ(differing, 0) << "pixels of the curve page differ between the menu's report and the run's";
}
