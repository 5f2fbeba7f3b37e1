// Printers, the print dialog and the print preview come from the system's print support, which
// is reached through a module of its own, libqel_print_support.so. It is loaded on the first
// print, preview or printer query, so that a program that prints nothing never loads the print
// support library nor binds its functions at start. Everything else of printing (the pages, their
// painting, the PDF file written in place) stays with the print job; a printer passes between
// both sides as the paint device it is.
#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <string>

class QPrinter;
class QWidget;

namespace platform::printsupport {

// What a printer is set to print: the page range chosen (0 for none), and the copies the printer
// does not make itself.
struct Range {
    int fromPage = 0;
    int toPage = 0;
    int copiesToPaint = 1;
};

// Commands of a preview widget.
enum class PreviewCommand { NextPage, PreviousPage, ZoomIn, ZoomOut };

struct Functions {
    int version;
    size_t size; // sizeof(Functions) of the module's build
    // A printer of high resolution for the system's default printer, or for PDF output when
    // there is none.
    QPrinter* (*newPrinter)();
    // The system's default printer set up for a whole document, collated; null when there is no
    // default printer or it cannot be used.
    QPrinter* (*newDefaultPrinter)();
    void (*deletePrinter)(QPrinter* printer);
    void (*setDocName)(QPrinter& printer, const QString& name);
    // PDF output to `path`; an empty path gives the printer back its former output.
    void (*setPdfOutput)(QPrinter& printer, const QString& path, bool& wasPdf, QString& oldPath);
    void (*restoreOutput)(QPrinter& printer, bool wasPdf, const QString& oldPath);
    Range (*range)(const QPrinter& printer);
    // The print dialog. With `maxPage` > 0 the pages 1..maxPage may be chosen and neither the
    // current page nor a selection is offered; else the dialog as it comes. True on OK.
    bool (*printDialog)(QPrinter& printer, QWidget* parent, int maxPage);
    // The preview dialog (modal); `paint` paints the pages onto the printer it is given. True when
    // printed from it.
    bool (*previewDialog)(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter&)>& paint);
    // A preview widget of one page fitted into its view, painted by `paint`.
    QWidget* (*newPreviewWidget)(QPrinter& printer, QWidget* parent, std::function<void(QPrinter&)> paint);
    void (*previewCommand)(QWidget* preview, PreviewCommand command);
};

constexpr int kVersion = 1;
constexpr const char* kModuleFile = "libqel_print_support.so";
constexpr const char* kEntryName = "qel_print_support_functions";
using EntryFunction = const Functions* (*)();

// The module's functions, loaded on the first call (once for the process, from any thread).
// Null when it cannot be loaded; then `error` says so, naming the module.
const Functions* Load(std::string* error = nullptr);

} // namespace platform::printsupport
