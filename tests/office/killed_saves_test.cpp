// Reports saved while the writer is killed at random moments: the old report or the new one,
// whole, after every kill; nothing of the killed saves once the next save is done; the report's
// permissions kept.
#include "docxcheck.h"
#include "killwriters.h"
#include "platform/office/docxdocument.h"
#include "platform/office/sheet.h"
#include "platform/office/sheetreader.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A picture that does not compress, so that the package takes a while to write.
std::string NoisePng(const QTemporaryDir& dir, int seed) {
    QImage image(500, 400, QImage::Format_RGB32);
    QRandomGenerator random(static_cast<quint32>(seed));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate());
    const QString path = dir.filePath(QStringLiteral("noise%1.png").arg(seed));
    EXPECT_TRUE(image.save(path, "PNG"));
    return path.toStdString();
}

// Writes the bytes to a scratch file and returns its path, for the readers that take a path.
std::string Scratch(const QTemporaryDir& dir, const std::string& bytes, const char* name) {
    const std::string path = dir.filePath(name).toStdString();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

} // namespace

TEST(KilledReportSaves, DocxIsWholeAndTheNextSaveCleansUp) {
    QTemporaryDir dir, work;
    docx::Document docs[2];
    const char* marks[2] = {"first report", "second report"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(docs[i].Create(""));
        docs[i].TypeText(marks[i]);
        docs[i].TypeParagraph();
        const int t = docs[i].AddTable(docs[i].SelectionRange(), 1, 1);
        ASSERT_TRUE(docs[i].InsertPicture(docx::Range{docx::Range::Cell, "", t, 1, 1}, NoisePng(work, i)));
    }
    killwriters::ExpectKilledWritesLeaveNothingBehind(
        dir.path(), "P1_20240102030405.docx", 0600,
        [&](int round) { return docs[round % 2].SaveAs(dir.filePath("P1_20240102030405.docx").toStdString()); },
        [&](const std::string& bytes) {
            const std::string copy = Scratch(work, bytes, "read.docx");
            docx::PackageReader pkg;
            if (!pkg.Open(copy) || !docx::CheckPackage(copy).empty())
                return false;
            const std::vector<docx::BlockInfo> body = docx::ReadBody(pkg.Part("word/document.xml"));
            return !body.empty() && (body.front().text == marks[0] || body.front().text == marks[1]);
        });
}

TEST(KilledReportSaves, XlsxIsWholeAndTheNextSaveCleansUp) {
    QTemporaryDir dir, work;
    platform::office::Workbook books[2];
    for (int i = 0; i < 2; ++i) {
        platform::office::Sheet& sheet = books[i].FirstSheet();
        for (int r = 1; r <= 400; ++r)
            for (int c = 1; c <= 16; ++c)
                sheet.SetText(r, c, std::to_string(i * 100000 + r * 17 + c));
        ASSERT_TRUE(sheet.AddPicture(NoisePng(work, i), 10, 10, 300, 200));
    }
    killwriters::ExpectKilledWritesLeaveNothingBehind(
        dir.path(), "P1_20240102030405.xlsx", 0640,
        [&](int round) { return books[round % 2].SaveAs(dir.filePath("P1_20240102030405.xlsx").toStdString()); },
        [&](const std::string& bytes) {
            platform::office::SheetReadBack back;
            if (!platform::office::ReadFirstSheet(Scratch(work, bytes, "read.xlsx"), back))
                return false;
            const auto a1 = back.cells.find({1, 1});
            return a1 != back.cells.end() && (a1->second == "18" || a1->second == "100018") &&
                   back.cells.size() == 400u * 16u;
        });
}
