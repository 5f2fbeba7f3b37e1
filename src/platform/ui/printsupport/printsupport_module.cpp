// The print support module: printers, the print dialog and the print preview through Qt's print
// support (see printsupport.h).
#include "platform/ui/printsupport.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
using namespace platform::printsupport;

QPrinter* NewPrinter() {
    return new QPrinter(QPrinter::HighResolution);
}

// Null tells the caller that there is nothing to print on; a printer that proves invalid is
// deleted here, as the caller never sees it.
QPrinter* NewDefaultPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    auto* printer = new QPrinter(info, QPrinter::HighResolution);
    if (!printer->isValid()) {
        delete printer;
        return nullptr;
    }
    printer->setPrintRange(QPrinter::AllPages);
    printer->setCollateCopies(true);
    return printer;
}

void DeletePrinter(QPrinter* printer) {
    delete printer;
}

void SetDocName(QPrinter& printer, const QString& name) {
    printer.setDocName(name);
}

// The former format and file name are read before either is changed, for RestoreOutput to put
// back. The format is set explicitly, so the path needs no .pdf ending.
void SetPdfOutput(QPrinter& printer, const QString& path, bool& wasPdf, QString& oldPath) {
    wasPdf = printer.outputFormat() == QPrinter::PdfFormat;
    oldPath = printer.outputFileName();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}

void RestoreOutput(QPrinter& printer, bool wasPdf, const QString& oldPath) {
    // The name goes first: in Qt, setting a file name can change the output format by itself, so
    // the saved format has to be set last to hold.
    printer.setOutputFileName(oldPath);
    printer.setOutputFormat(wasPdf ? QPrinter::PdfFormat : QPrinter::NativeFormat);
}

// Reports a range only when one was chosen: pages 2 to 5 give 2 and 5, any other choice leaves
// both at 0.
Range PrinterRange(const QPrinter& printer) {
    Range r;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        r.fromPage = printer.fromPage();
        r.toPage = printer.toPage();
    }
    // For 3 copies, a printer that repeats pages itself gives 1 and any other gives 3. Passing 3
    // in the first case would print 9.
    r.copiesToPaint = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
    return r;
}

// The dialog works on the printer itself, so the choices made in it are what PrinterRange reads
// later.
bool PrintDialog(QPrinter& printer, QWidget* parent, int maxPage) {
    QPrintDialog dialog(&printer, parent);
    if (maxPage > 0) {
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setMinMax(1, maxPage);
    }
    return dialog.exec() == QDialog::Accepted;
}

// The function is captured by reference, which holds because exec() returns only once the window
// is closed.
bool PreviewDialog(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter&)>& paint) {
    QPrintPreviewDialog dialog(&printer, parent);
    // Asked once for the pages shown and once more for the printer when printed from the window.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter* target) { paint(*target); });
    return dialog.exec() == QDialog::Accepted;
}

// Here the function is moved into the connection, since the widget lives on after this call. The
// printer is not owned by the widget and must outlive it.
QWidget* NewPreviewWidget(QPrinter& printer, QWidget* parent, std::function<void(QPrinter&)> paint) {
    auto* preview = new QPrintPreviewWidget(&printer, parent);
    QObject::connect(preview, &QPrintPreviewWidget::paintRequested, preview,
                     [paint = std::move(paint)](QPrinter* target) { paint(*target); });
    preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    preview->setZoomMode(QPrintPreviewWidget::FitInView);
    return preview;
}

void PreviewCommandOf(QWidget* widget, PreviewCommand command) {
    // A null pointer or a widget of another type gives null here, and the command is ignored.
    auto* preview = qobject_cast<QPrintPreviewWidget*>(widget);
    if (!preview)
        return;
    switch (command) {
    case PreviewCommand::NextPage:
        preview->setCurrentPage(preview->currentPage() + 1);
        break;
    case PreviewCommand::PreviousPage:
        preview->setCurrentPage(preview->currentPage() - 1);
        break;
    case PreviewCommand::ZoomIn:
        preview->zoomIn();
        break;
    case PreviewCommand::ZoomOut:
        preview->zoomOut();
        break;
    }
}

// Filled by position, so the order must follow the fields of Functions. Some neighbours share a
// signature, such as the two that make printers, and the compiler would accept them swapped.
const Functions kFunctions = {kVersion,        sizeof(Functions), NewPrinter,    NewDefaultPrinter,
                              DeletePrinter,   SetDocName,        SetPdfOutput,  RestoreOutput,
                              PrinterRange,    PrintDialog,       PreviewDialog, NewPreviewWidget,
                              PreviewCommandOf};

} // namespace

// C linkage keeps the name unmangled, as the loader looks it up by the text in kEntryName; the two
// must change together. The table is static, so the pointer holds as long as the module stays
// loaded.
extern "C" __attribute__((visibility("default"))) const Functions* qel_print_support_functions() {
    return &kFunctions;
}
