#include "platform/ui/printing.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

using platform::PrintJob;

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int PdfPageCount(const QByteArray& pdf) {
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int count = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++count;
    return count;
}

// Closes the next modal window that opens, as a person pressing Cancel or OK would.
void AnswerNextModal(bool bAccept) {
    QTimer::singleShot(100, [bAccept] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            bAccept ? dialog->accept() : dialog->reject();
        else
            AnswerNextModal(bAccept);
    });
}

struct Recorder {
    QList<int> pages;
    QList<QRect> pageRects;
    PrintJob::PaintPage Paint() {
        return [this](QPainter& painter, QPrinter& printer, int nPage) {
            pages << nPage;
            const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
            pageRects << area;
            painter.drawRect(QRect(QPoint(0, 0), area.size()).adjusted(10, 10, -10, -10));
            painter.drawText(QRect(QPoint(0, 0), area.size()), Qt::AlignCenter,
                             QStringLiteral("第 %1 页").arg(nPage));
        };
    }
};

} // namespace

TEST(Printing, PagesGoToAValidPdfFile) {
    QTemporaryDir dir;
    Recorder rec;
    PrintJob job(rec.Paint(), 3);
    job.SetPageSize(QPageSize(QPageSize::A4));
    job.SetDocumentName("load test");
    const QString path = dir.filePath("out.pdf");
    ASSERT_TRUE(job.PrintToPdf(path));

    const QByteArray pdf = ReadAll(path);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_GT(pdf.size(), 1000);
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(PdfPageCount(pdf), 3);
    EXPECT_EQ(rec.pages, (QList<int>{1, 2, 3}));
    EXPECT_EQ(job.PagesPainted(), 3);
    // Only the finished file is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
    // The job's printer is left as it was for later printing.
    EXPECT_NE(job.Printer().outputFileName(), path);
}

TEST(Printing, PaperOrientationMarginsAndPageRange) {
    QTemporaryDir dir;
    Recorder rec;
    PrintJob job(rec.Paint(), [](QPrinter& printer) {
        // A view that fits fewer rows on a landscape page needs more pages.
        return printer.pageLayout().orientation() == QPageLayout::Landscape ? 5 : 4;
    });
    job.SetPageSize(QPageSize(QPageSize::A4));
    job.SetOrientation(QPageLayout::Landscape);
    job.SetMargins(QMarginsF(20, 10, 20, 10));
    EXPECT_EQ(job.PageCount(), 5);
    job.Printer().setPrintRange(QPrinter::PageRange);
    job.Printer().setFromTo(2, 9);
    ASSERT_TRUE(job.PrintToPdf(dir.filePath("range.pdf")));

    const QByteArray pdf = ReadAll(dir.filePath("range.pdf"));
    EXPECT_EQ(PdfPageCount(pdf), 4);
    EXPECT_EQ(rec.pages, (QList<int>{2, 3, 4, 5}));
    // A4 landscape is 297 x 210 mm; 20 mm left and right, 10 mm top and bottom leave 257 x 190.
    ASSERT_FALSE(rec.pageRects.isEmpty());
    const QRect area = rec.pageRects.first();
    const double dpmm = job.Printer().resolution() / 25.4;
    EXPECT_NEAR(area.width() / dpmm, 257.0, 1.0);
    EXPECT_NEAR(area.height() / dpmm, 190.0, 1.0);
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)"))
            .match(QString::fromLatin1(pdf));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_GT(box.captured(1).toDouble(), box.captured(2).toDouble());
}

TEST(Printing, NothingToPrintFailsWithoutAFile) {
    QTemporaryDir dir;
    Recorder rec;
    PrintJob empty(rec.Paint(), 0);
    EXPECT_FALSE(empty.PrintToPdf(dir.filePath("empty.pdf")));
    PrintJob pastEnd(rec.Paint(), 2);
    pastEnd.Printer().setPrintRange(QPrinter::PageRange);
    pastEnd.Printer().setFromTo(3, 4);
    EXPECT_FALSE(pastEnd.PrintToPdf(dir.filePath("past.pdf")));
    PrintJob noFolder(rec.Paint(), 1);
    EXPECT_FALSE(noFolder.PrintToPdf(dir.filePath("missing/out.pdf")));
    EXPECT_TRUE(rec.pages.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(Printing, PreviewAndPrintDialogPaintThroughTheSameJob) {
    QTemporaryDir dir;
    Recorder rec;
    PrintJob job(rec.Paint(), 2);
    job.Printer().setOutputFormat(QPrinter::PdfFormat);
    job.Printer().setOutputFileName(dir.filePath("dialog.pdf"));

    AnswerNextModal(false);
    EXPECT_FALSE(job.Preview());
    EXPECT_FALSE(rec.pages.isEmpty());
    EXPECT_EQ(rec.pages.first(), 1);
    EXPECT_TRUE(rec.pages.contains(2));

    rec.pages.clear();
    AnswerNextModal(false);
    EXPECT_FALSE(job.PrintWithDialog());
    EXPECT_TRUE(rec.pages.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("dialog.pdf")));

    // OK in the print dialog prints to the printer it shows (here the PDF file set up above).
    AnswerNextModal(true);
    EXPECT_TRUE(job.PrintWithDialog());
    EXPECT_EQ(rec.pages, (QList<int>{1, 2}));
    EXPECT_EQ(PdfPageCount(ReadAll(dir.filePath("dialog.pdf"))), 2);
}

// A PDF replaces an old file by renaming the finished output over it (the old file stays until
// then), and removes what an interrupted earlier output left beside it.
TEST(Printing, PdfReplacesTheOldFileByRename) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.pdf");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ASSERT_EQ(::link(path.toLocal8Bit().constData(), dir.filePath("old.pdf").toLocal8Bit().constData()), 0);
    {
        QFile leftover(dir.filePath(".out.pdf.00000000000000aa.tmp"));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("%PDF-1.4 half");
    }
    Recorder rec;
    PrintJob job(rec.Paint(), 1);
    ASSERT_TRUE(job.PrintToPdf(path));
    EXPECT_TRUE(ReadAll(path).startsWith("%PDF-"));
    EXPECT_EQ(ReadAll(dir.filePath("old.pdf")), QByteArray("old")); // a new file, not the old one rewritten
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{"old.pdf", "out.pdf"}));
}
