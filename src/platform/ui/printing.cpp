#include "platform/ui/printing.h"

#include "platform/core/replacefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>

#include <algorithm>

namespace platform {

PrintJob::PrintJob(PaintPage paint, int nPageCount)
    : m_paint(std::move(paint)), m_printer(QPrinter::HighResolution) {
    SetPageCount(nPageCount);
}

PrintJob::PrintJob(PaintPage paint, CountPages count)
    : m_paint(std::move(paint)), m_count(std::move(count)), m_printer(QPrinter::HighResolution) {}

void PrintJob::SetPageCount(int nPageCount) {
    m_count = [nPageCount](QPrinter&) { return nPageCount; };
}

void PrintJob::SetPageSize(const QPageSize& size) {
    m_printer.setPageSize(size);
}

void PrintJob::SetOrientation(QPageLayout::Orientation orientation) {
    m_printer.setPageOrientation(orientation);
}

void PrintJob::SetMargins(const QMarginsF& marginsMm) {
    m_printer.setPageMargins(marginsMm, QPageLayout::Millimeter);
}

void PrintJob::SetDocumentName(const QString& strName) {
    m_printer.setDocName(strName);
}

void PrintJob::SetPassHooks(PassHook begin, PassHook end) {
    m_begin = std::move(begin);
    m_end = std::move(end);
}

namespace {
// Ends a pass however it is left.
struct PassGuard {
    const PrintJob::PassHook& end;
    QPrinter& printer;
    ~PassGuard() {
        if (end)
            end(printer);
    }
};
} // namespace

int PrintJob::PageCount() {
    if (m_begin)
        m_begin(m_printer);
    PassGuard guard{m_end, m_printer};
    return m_count ? std::max(m_count(m_printer), 0) : 0;
}

bool PrintJob::PrintOn(QPrinter& printer) {
    m_nPagesPainted = 0;
    if (m_begin)
        m_begin(printer);
    PassGuard guard{m_end, printer};
    const int nPages = m_count ? std::max(m_count(printer), 0) : 0;
    int nFirst = 1;
    int nLast = nPages;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        nFirst = std::max(printer.fromPage(), 1);
        nLast = printer.toPage() > 0 ? std::min(printer.toPage(), nPages) : nPages;
    }
    if (nPages == 0 || nFirst > nLast)
        return false;
    // Copies the printer does not make itself are painted here.
    const int nCopies = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    bool bFirst = true;
    for (int copy = 0; copy < nCopies; ++copy) {
        for (int page = nFirst; page <= nLast; ++page) {
            if (!bFirst && !printer.newPage()) {
                painter.end();
                return false;
            }
            bFirst = false;
            painter.save();
            m_paint(painter, printer, page);
            painter.restore();
            if (copy == 0)
                ++m_nPagesPainted;
        }
    }
    return painter.end();
}

bool PrintJob::Print() {
    return PrintOn(m_printer);
}

bool PrintJob::PrintToPdf(const QString& strPath) {
    if (strPath.isEmpty())
        return false;
    const QFileInfo target(strPath);
    // Written beside the target and renamed over it once complete: the old file stays until the
    // new one replaces it whole.
    platform::files::ReplaceFile file(target.absoluteFilePath().toStdString());
    if (!file.Open())
        return false;

    const QPrinter::OutputFormat oldFormat = m_printer.outputFormat();
    const QString oldFile = m_printer.outputFileName();
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    m_printer.setOutputFileName(QString::fromStdString(file.TempPath()));
    const bool bPrinted = PrintOn(m_printer);
    m_printer.setOutputFileName(oldFile);
    m_printer.setOutputFormat(oldFormat);
    return bPrinted && file.Commit();
}

bool PrintJob::PrintWithDialog(QWidget* pParent) {
    QPrintDialog dialog(&m_printer, pParent);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setMinMax(1, std::max(PageCount(), 1));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return Print();
}

bool PrintJob::Preview(QWidget* pParent) {
    QPrintPreviewDialog dialog(&m_printer, pParent);
    // Asked once for the pages shown and once more for the printer when printed from the window.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter* printer) { PrintOn(*printer); });
    return dialog.exec() == QDialog::Accepted;
}

} // namespace platform
