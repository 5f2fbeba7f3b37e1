/*
 * Runs print jobs on a printer obtained from the print support's function table. Printing, PDF
 * output, the dialog and the preview all end in PrintOn, which makes one pass: begin hook, count,
 * page range, painting, end hook. Without the table m_pPrinter stays null; the methods that use it
 * here test it first, and a printer that exists means the table was loaded, so they then call
 * Support() without a test of their own.
 */
#include "platform/ui/printing.h"

#include "platform/core/replacefile.h"
#include "platform/ui/printsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace platform {

namespace {
const printsupport::Functions* Support(QString* error = nullptr) {
    std::string why;
    const printsupport::Functions* f = printsupport::Load(&why);
    if (!f && error)
        *error = QString::fromStdString(why);
    return f;
}

// The printer as the paint device it is: its page set-up and its pages are the painting side's,
// reached through the device's virtual functions; the rest of a printer is the module's.
QPagedPaintDevice& Paged(QPrinter& printer) {
    return printer;
}
} // namespace

void PrintJob::PrinterDeleter::operator()(QPrinter* printer) const {
    // The printer goes back to the module that allocated it.
    if (const printsupport::Functions* f = Support())
        f->deletePrinter(printer);
}

// Delegates with an empty count so that the printer is made in one place, then puts the fixed
// count in.
PrintJob::PrintJob(PaintPage paint, int nPageCount) : PrintJob(std::move(paint), CountPages()) {
    SetPageCount(nPageCount);
}

PrintJob::PrintJob(PaintPage paint, CountPages count) : m_paint(std::move(paint)), m_count(std::move(count)) {
    if (const printsupport::Functions* f = Support(&m_strError))
        m_pPrinter.reset(f->newPrinter());
}

void PrintJob::SetPageCount(int nPageCount) {
    m_count = [nPageCount](QPrinter&) { return nPageCount; };
}

void PrintJob::SetPageSize(const QPageSize& size) {
    if (m_pPrinter)
        Paged(*m_pPrinter).setPageSize(size);
}

void PrintJob::SetOrientation(QPageLayout::Orientation orientation) {
    if (m_pPrinter)
        Paged(*m_pPrinter).setPageOrientation(orientation);
}

void PrintJob::SetMargins(const QMarginsF& marginsMm) {
    if (m_pPrinter)
        Paged(*m_pPrinter).setPageMargins(marginsMm, QPageLayout::Millimeter);
}

void PrintJob::SetDocumentName(const QString& strName) {
    if (m_pPrinter)
        Support()->setDocName(*m_pPrinter, strName);
}

void PrintJob::SetPassHooks(PassHook begin, PassHook end) {
    m_begin = std::move(begin);
    m_end = std::move(end);
}

namespace {
// Ends a pass however it is left.
struct PassGuard {
    // Holds references, so the hook and the printer must outlive the guard. It is created after
    // the begin hook has returned; from then on early returns and exceptions run the end hook too.
    const PrintJob::PassHook& end;
    QPrinter& printer;
    ~PassGuard() {
        if (end)
            end(printer);
    }
};
} // namespace

// A full pass of its own: the hooks run around the count just as they do when printing. A negative
// count becomes 0.
int PrintJob::PageCount() {
    if (!m_pPrinter)
        return 0;
    if (m_begin)
        m_begin(*m_pPrinter);
    PassGuard guard{m_end, *m_pPrinter};
    return m_count ? std::max(m_count(*m_pPrinter), 0) : 0;
}

bool PrintJob::PrintOn(QPrinter& printer) {
    m_nPagesPainted = 0;
    if (m_begin)
        m_begin(printer);
    PassGuard guard{m_end, printer};
    const int nPages = m_count ? std::max(m_count(printer), 0) : 0;
    int nFirst = 1;
    int nLast = nPages;
    const printsupport::Range range = Support()->range(printer);
    // With 6 pages, a range of 3 to 10 prints 3 to 6, and one starting at 8 prints nothing and
    // returns false. An end of 0 means up to the last page.
    if (range.fromPage > 0) {
        nFirst = std::max(range.fromPage, 1);
        nLast = range.toPage > 0 ? std::min(range.toPage, nPages) : nPages;
    }
    if (nPages == 0 || nFirst > nLast)
        return false;
    // Copies the printer does not make itself are painted here.
    const int nCopies = range.copiesToPaint;
    // Declared after the guard, so it is destroyed first: the end hook runs when the painter is
    // already gone.
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    bool bFirst = true;
    for (int copy = 0; copy < nCopies; ++copy) {
        for (int page = nFirst; page <= nLast; ++page) {
            // Starting the painter has opened the first page already. The flag spans the copies,
            // so a second copy begins on a new page; copies come out collated, 1 2 3 1 2 3.
            if (!bFirst && !Paged(printer).newPage()) {
                painter.end();
                return false;
            }
            bFirst = false;
            // Keeps one page's pen, font or transformation from reaching the next.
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
    return m_pPrinter && PrintOn(*m_pPrinter);
}

bool PrintJob::PrintToPdf(const QString& strPath) {
    if (strPath.isEmpty() || !m_pPrinter)
        return false;
    const QFileInfo target(strPath);
    // Written beside the target and renamed over it once complete: the old file stays until the
    // new one replaces it whole.
    platform::files::ReplaceFile file(target.absoluteFilePath().toStdString());
    if (!file.Open())
        return false;

    const printsupport::Functions* support = Support();
    bool wasPdf = false;
    QString oldFile;
    support->setPdfOutput(*m_pPrinter, QString::fromStdString(file.TempPath()), wasPdf, oldFile);
    const bool bPrinted = PrintOn(*m_pPrinter);
    // Done before the result is looked at, so a failed pass also gives the printer its former
    // output back. The target is replaced only after a successful pass, whose painter has by then
    // finished the file.
    support->restoreOutput(*m_pPrinter, wasPdf, oldFile);
    return bPrinted && file.Commit();
}

// At least 1 is passed, since 0 would ask for the dialog without page limits. Print counts again
// afterwards, because the dialog may have changed the paper and with it the number of pages.
bool PrintJob::PrintWithDialog(QWidget* pParent) {
    if (!m_pPrinter || !Support()->printDialog(*m_pPrinter, pParent, std::max(PageCount(), 1)))
        return false;
    return Print();
}

bool PrintJob::ChoosePrinter(QWidget* pParent) {
    return m_pPrinter && Support()->printDialog(*m_pPrinter, pParent, 0);
}

// Each paint request is a whole pass with its hooks. Capturing this is enough because the dialog
// is modal and ends before the call returns.
bool PrintJob::Preview(QWidget* pParent) {
    return m_pPrinter &&
           Support()->previewDialog(*m_pPrinter, pParent, [this](QPrinter& printer) { PrintOn(printer); });
}

} // namespace platform
