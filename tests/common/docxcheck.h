#pragma once
// Reading a written .docx package back: its parts, its tables and paragraphs as plain data, and
// the structural checks that the stricter word processors apply (well-formed parts, present
// relationship targets and content types, table grids, merges, paragraphs after tables and in
// cells, unique paired ids, schema order of property elements).
#include <map>
#include <string>
#include <vector>

namespace docx {

class PackageReader {
public:
    bool Open(const std::string& path); // false when it is not a readable zip
    bool Has(const std::string& name) const { return m_parts.count(name) != 0; }
    const std::string& Part(const std::string& name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::string> m_parts;
};

struct CellInfo {
    std::string text;  // paragraphs joined by "\n", line breaks as "\n"
    int span = 1;      // grid columns
    int gridStart = 0; // 0-based grid column
    int vmerge = 0;    // 0 none, 1 restart, 2 continue
    std::string font;  // font of the first run
    double size = 0;   // size of the first run (points)
    bool borderTop = false, borderBottom = false, borderLeft = false, borderRight = false;
    int pictures = 0;
    long long pictureCx = 0, pictureCy = 0; // extent of the first picture (EMU)
};
struct TableInfo {
    std::vector<int> grid; // grid column widths (twips)
    std::vector<std::vector<CellInfo>> rows;
};
// One body element of the main document: a paragraph (text) or a table.
struct BlockInfo {
    bool isTable = false;
    std::string text; // paragraph text, fields shown as "{PAGE}" / "{NUMPAGES}"
    int align = 0;
    bool pageBreak = false;
    std::vector<std::string> bookmarks;
    int pictures = 0;
    TableInfo table;
};

std::vector<BlockInfo> ReadBody(const std::string& documentXml);
// Paragraph texts of a header or footer part.
std::vector<BlockInfo> ReadStoryPart(const std::string& partXml);

// Every problem found, empty when the package passes.
std::vector<std::string> CheckPackage(const std::string& path);

} // namespace docx

namespace docx {
// Converts a document to PDF with LibreOffice (headless, a private profile folder, a time
// limit) into `outDir`; returns the PDF's path, or the empty text when LibreOffice is missing or
// fails. `PdfText` gives the text of a PDF by pages (pdftotext), empty when unavailable. The
// limits are generous: a first start with a fresh profile on a busy machine takes a minute.
bool HaveLibreOffice();
std::string ConvertToPdf(const std::string& file, const std::string& outDir, int timeoutSeconds = 240);
// Several documents in one LibreOffice run; the PDF paths in the same order (empty where one failed).
std::vector<std::string> ConvertToPdfs(const std::vector<std::string>& files, const std::string& outDir,
                                       int timeoutSeconds = 240);
std::vector<std::string> PdfPages(const std::string& pdf);
} // namespace docx
