#pragma once
// Printing and print preview. A view hands over a function that paints one page and the number
// of pages; the job runs it for the printer, a PDF file or the preview window.
//
// The painter given to the page function is already begun on the printer, with its origin at
// the top-left corner of the area inside the margins; the printer's pageRect() and resolution
// tell the size. Pages are numbered from 1.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QWidget;

namespace platform {

class PrintJob {
public:
    using PaintPage = std::function<void(QPainter& painter, QPrinter& printer, int nPage)>;
    // Counts the pages for the printer as it is set up (paper, orientation, margins).
    using CountPages = std::function<int(QPrinter& printer)>;
    // Runs around one pass over the pages: before the count, and after the last page.
    using PassHook = std::function<void(QPrinter& printer)>;

    PrintJob(PaintPage paint, int nPageCount);
    PrintJob(PaintPage paint, CountPages count);

    void SetPageCount(int nPageCount);
    void SetPageSize(const QPageSize& size);
    void SetOrientation(QPageLayout::Orientation orientation);
    void SetMargins(const QMarginsF& marginsMm); // millimetres
    void SetDocumentName(const QString& strName);
    // Begin and end of every pass: each print, each repaint of a preview, each page count asked
    // for a dialog. They pair exactly once per pass.
    void SetPassHooks(PassHook begin, PassHook end);

    // False when the job has no printer: the system's print support could not be loaded (see
    // printsupport.h); ErrorText() says why. Such a job prints, previews and writes nothing, and
    // Printer() must not be asked for.
    bool IsValid() const { return m_pPrinter != nullptr; }
    const QString& ErrorText() const { return m_strError; }

    // The printer the job prints to; a caller may set it up further (resolution, colour, the
    // page range) before printing.
    QPrinter& Printer() { return *m_pPrinter; }
    int PageCount();

    // Paints the pages onto Printer() as it is set up: the chosen page range, and copies when
    // the printer does not make them itself. False when the printer could not be started or
    // a page could not be added; nothing is painted then.
    bool Print();
    // Writes the pages to a PDF file. The file appears complete or not at all.
    bool PrintToPdf(const QString& strPath);
    // The print dialog: prints on OK, returns false on Cancel or failure.
    bool PrintWithDialog(QWidget* pParent = nullptr);
    // The print dialog as it comes (any page range): true on OK, nothing printed yet.
    bool ChoosePrinter(QWidget* pParent = nullptr);
    // The print preview window (modal). True when the pages were printed from it.
    bool Preview(QWidget* pParent = nullptr);

    // Paints the pages onto another printer (a preview window's), as Print does.
    bool PrintTo(QPrinter& printer) { return PrintOn(printer); }

    // Pages painted by the last Print (copies counted once).
    int PagesPainted() const { return m_nPagesPainted; }

private:
    bool PrintOn(QPrinter& printer);

    PaintPage m_paint;
    CountPages m_count;
    PassHook m_begin;
    PassHook m_end;
    struct PrinterDeleter {
        void operator()(QPrinter* printer) const;
    };
    std::unique_ptr<QPrinter, PrinterDeleter> m_pPrinter;
    QString m_strError;
    int m_nPagesPainted = 0;
};

} // namespace platform
