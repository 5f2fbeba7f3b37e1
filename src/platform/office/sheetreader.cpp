/*
 * Fills one SheetReadBack from five named parts of the .xlsx package, each parsed as XML. Shared
 * strings and cell formats are loaded into index tables first, because the sheet's columns and
 * cells refer to them by number; the default row height must be known before pictures are placed.
 * Missing strings, styles or drawing parts are tolerated, while a missing workbook or sheet part
 * ends the read with a reason.
 */
#include "platform/office/sheetreader.h"

#include "platform/office/officeio.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>

namespace platform::office {
namespace {

// Drawing sizes are stored in EMU, 914400 to the inch; at 72 points to the inch, cx="1270000"
// reads as 100 points.
constexpr double kEmuPerPoint = 12700.0;

// A missing attribute arrives as an empty string and gives 0, as does any word not listed here.
int HostHorizontal(std::string_view s) {
    if (s == "left")
        return 2;
    if (s == "center")
        return 3;
    if (s == "right")
        return 4;
    return 0;
}

// The numbering differs from the horizontal one: "center" is 2 here and 3 there, so the two codes
// cannot be exchanged.
int HostVertical(std::string_view s) {
    if (s == "top")
        return 1;
    if (s == "center")
        return 2;
    if (s == "bottom")
        return 3;
    return 0;
}

// A plain string has one "t" child; rich text is split into "r" runs, joined here in order, so
// runs "To" and "tal" give "Total". Used for both shared and inline strings.
std::string StringItemText(const pugi::xml_node& si) {
    std::string text;
    if (pugi::xml_node t = si.child("t"))
        text = t.text().get();
    for (pugi::xml_node r : si.children("r"))
        text += r.child("t").text().get();
    return text;
}

} // namespace

// A merged block counts down to its bottom row even without text, but a cell present with empty
// text does not count. Text in row 3 and a block over rows 5 to 7 give 7; an empty sheet gives 0.
int SheetReadBack::LastUsedRow() const {
    int last = 0;
    for (const auto& [pos, text] : cells)
        if (!text.empty())
            last = std::max(last, pos.first);
    for (const SheetBlock& m : merges)
        last = std::max(last, m.row2);
    return last;
}

bool ReadFirstSheet(const std::string& path, SheetReadBack& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    std::string why;
    const io::Functions* zip = io::Load(&why);
    if (!zip)
        return fail(why);
    // These values index `parts`, so their order must match the list of names passed to
    // readZipNamed.
    enum Part { Book, Strings, Styles, SheetPart, Drawing };
    std::vector<std::optional<std::string>> parts;
    if (!zip->readZipNamed(path,
                           {"xl/workbook.xml", "xl/sharedStrings.xml", "xl/styles.xml", "xl/worksheets/sheet1.xml",
                            "xl/drawings/drawing1.xml"},
                           parts))
        return fail("not a zip file");
    // Cleared only once the archive has been read, so an earlier failure leaves the caller's data
    // alone; a later one leaves it partly filled.
    out = {};
    // The part's text, or false when the archive has no such part.
    const auto readPart = [&](Part p, std::string& text) {
        if (!parts[p])
            return false;
        // The text is moved out, so each part can be read only once.
        text = std::move(*parts[p]);
        return true;
    };

    // One buffer serves every part in turn, since load_string parses its own copy.
    std::string xml;
    pugi::xml_document book;
    if (!readPart(Book, xml) || !book.load_string(xml.c_str()))
        return fail("no workbook part");
    out.name = book.child("workbook").child("sheets").child("sheet").attribute("name").value();
    // The first sheet's print area "Sheet1!$A$1:$J$80" and repeated rows "Sheet1!$5:$6".
    for (pugi::xml_node dn : book.child("workbook").child("definedNames").children("definedName")) {
        // localSheetId counts sheets from 0; a name without it belongs to the whole workbook and
        // is skipped through the -1.
        if (dn.attribute("localSheetId").as_int(-1) != 0)
            continue;
        std::string ref = dn.text().get();
        // Drops the sheet name and the dollar signs: "Sheet1!$A$1:$J$80" becomes "A1:J80".
        ref = ref.substr(ref.find('!') == std::string::npos ? 0 : ref.find('!') + 1);
        ref.erase(std::remove(ref.begin(), ref.end(), '$'), ref.end());
        const size_t colon = ref.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = dn.attribute("name").value();
        if (name == "_xlnm.Print_Area") {
            int r = 0, c = 0;
            // Only the bottom right corner is kept: "J80" gives row 80 and column 10.
            if (ParseCellName(ref.substr(colon + 1), r, c)) {
                out.print.areaLastRow = r;
                out.print.areaLastColumn = c;
            }
        } else if (name == "_xlnm.Print_Titles") {
            out.print.repeatFirstRow = std::atoi(ref.substr(0, colon).c_str());
            out.print.repeatLastRow = std::atoi(ref.substr(colon + 1).c_str());
        }
    }

    // Cells name a string by its position, so empty items are stored too.
    std::vector<std::string> shared;
    pugi::xml_document sst;
    if (readPart(Strings, xml) && sst.load_string(xml.c_str()))
        for (pugi::xml_node si : sst.child("sst").children("si"))
            shared.push_back(StringItemText(si));

    std::vector<SheetAlignment> xfs;
    pugi::xml_document styles;
    if (readPart(Styles, xml) && styles.load_string(xml.c_str()))
        for (pugi::xml_node xf : styles.child("styleSheet").child("cellXfs").children("xf")) {
            // A format without an alignment still adds an entry of zeros, which keeps the
            // positions equal to the file's format numbers.
            pugi::xml_node a = xf.child("alignment");
            xfs.push_back({HostHorizontal(a.attribute("horizontal").value()),
                           HostVertical(a.attribute("vertical").value())});
        }
    // An index outside the table, including the -1 of a column without a style, gives the default
    // alignment.
    const auto styleAlign = [&](int s) {
        return s >= 0 && s < static_cast<int>(xfs.size()) ? xfs[s] : SheetAlignment{};
    };

    pugi::xml_document sheetDoc;
    if (!readPart(SheetPart, xml) || !sheetDoc.load_string(xml.c_str()))
        return fail("no sheet part");
    pugi::xml_node ws = sheetDoc.child("worksheet");
    out.defaultRowHeight = ws.child("sheetFormatPr").attribute("defaultRowHeight").as_double();
    for (pugi::xml_node col : ws.child("cols").children("col")) {
        // One "col" element describes a range of columns, so column A may be covered by an element
        // with min 1 and max 3.
        if (col.attribute("min").as_int() <= 1 && col.attribute("max").as_int() >= 1)
            out.columnAlignment = styleAlign(col.attribute("style").as_int(-1));
        out.columns.push_back({col.attribute("min").as_int(), col.attribute("max").as_int(),
                               col.attribute("width").as_double(), col.attribute("customWidth").as_bool(),
                               styleAlign(col.attribute("style").as_int(-1))});
    }
    for (pugi::xml_node row : ws.child("sheetData").children("row"))
        for (pugi::xml_node c : row.children("c")) {
            int r = 0, col = 0;
            if (!ParseCellName(c.attribute("r").value(), r, col))
                return fail("bad cell name");
            std::string text;
            const std::string type = c.attribute("t").value();
            // For this type "v" holds an index, not text: 2 picks the third shared string. A
            // missing index becomes -1 and fails like one past the end.
            if (type == "s") {
                const int idx = c.child("v").text().as_int(-1);
                if (idx < 0 || idx >= static_cast<int>(shared.size()))
                    return fail("bad shared string");
                text = shared[idx];
            } else if (type == "inlineStr") {
                text = StringItemText(c.child("is"));
            } else {
                // Other values are taken as stored, with no number format applied.
                text = c.child("v").text().get();
            }
            out.cells[{r, col}] = text;
            // A cell without "s" uses format 0, unlike a column without a style.
            out.alignments[{r, col}] = styleAlign(c.attribute("s").as_int(0));
        }
    for (pugi::xml_node m : ws.child("mergeCells").children("mergeCell")) {
        const std::string ref = m.attribute("ref").value();
        const size_t colon = ref.find(':');
        // A reference without a colon is refused in the same way as names that form no block.
        const auto block = colon == std::string::npos
                               ? std::nullopt
                               : BlockFromNames(ref.substr(0, colon), ref.substr(colon + 1));
        if (!block)
            return fail("bad merged block " + ref);
        out.merges.push_back(*block);
    }
    // The width setting counts only when fitToPage is on; a missing fitToWidth means 1.
    out.print.fitToWidth = ws.child("sheetPr").child("pageSetUpPr").attribute("fitToPage").as_bool() &&
                           ws.child("pageSetup").attribute("fitToWidth").as_int(1) == 1;
    out.fitToHeightFree = ws.child("pageSetup").attribute("fitToHeight").as_int(1) == 0;
    out.print.landscape =
        std::string_view(ws.child("pageSetup").attribute("orientation").value()) == "landscape";
    out.print.paper = ws.child("pageSetup").attribute("paperSize").as_int(0);
    // The file gives the row above the break; adding 1 gives the first row of the next page, so 40
    // is stored as 41.
    for (pugi::xml_node brk : ws.child("rowBreaks").children("brk"))
        out.print.rowBreaks.push_back(brk.attribute("id").as_int() + 1);
    for (pugi::xml_node ie : ws.child("ignoredErrors").children("ignoredError"))
        if (ie.attribute("numberStoredAsText").as_bool())
            out.numberAsTextIgnored = true;

    pugi::xml_document drawing;
    if (readPart(Drawing, xml) && drawing.load_string(xml.c_str())) {
        // pugixml does not resolve namespaces, so the prefixes are part of the names matched here.
        pugi::xml_node root = drawing.child("xdr:wsDr");
        for (pugi::xml_node anchor : root.children()) {
            pugi::xml_node from = anchor.child("xdr:from");
            pugi::xml_node pic = anchor.child("xdr:pic");
            if (!from || !pic)
                continue;
            SheetReadBack::Picture p;
            // The drawing part counts rows and columns from 0.
            p.row = from.child("xdr:row").text().as_int() + 1;
            p.column = from.child("xdr:col").text().as_int() + 1;
            p.rowOffset = from.child("xdr:rowOff").text().as_double() / kEmuPerPoint;
            const double rowHeight = out.defaultRowHeight > 0 ? out.defaultRowHeight : 15.0;
            // Assumes all rows above have the same height: row 3 with an offset of 5 and rows of
            // 15 gives 35.
            p.top = (p.row - 1) * rowHeight + p.rowOffset;
            pugi::xml_node ext = pic.child("xdr:spPr").child("a:xfrm").child("a:ext");
            p.width = ext.attribute("cx").as_double() / kEmuPerPoint;
            // For a one-cell anchor the height decides the last row. Top 35 plus height 40 ends at
            // 75, exactly five rows of 15; the small subtraction keeps that edge in row 5 instead
            // of 6.
            p.height = ext.attribute("cy").as_double() / kEmuPerPoint;
            // A picture anchored by one cell has no second corner: its extent says where it ends.
            if (pugi::xml_node to = anchor.child("xdr:to"))
                p.lastRow = to.child("xdr:row").text().as_int() + 1;
            else
                p.lastRow = static_cast<int>((p.top + p.height) / rowHeight - 1e-9) + 1;
            out.pictures.push_back(p);
        }
    }
    return true;
}

} // namespace platform::office
