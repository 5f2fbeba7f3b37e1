// Test support: reading a .docx package back and checking its structure, and converting
// documents with LibreOffice and pdftotext (programs of the test machine, not of the product).
#include "docxcheck.h"

#include "platform/office/officeio.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <set>
#include <strings.h>

namespace docx {

// Reads the whole package into memory, so that Part and Names need no further file access. Returns
// false if the zip functions cannot be loaded or the file cannot be read.
bool PackageReader::Open(const std::string& path) {
    namespace io = platform::office::io;
    // Cleared before reading, so a failed Open does not leave the parts of an earlier package
    // behind.
    m_parts.clear();
    const io::Functions* zip = io::Load(nullptr);
    io::Entries entries;
    if (!zip || zip->readZip(path, {4999, 256u << 20, UINT64_MAX}, entries) != io::ZipRead::Ok)
        return false;
    for (auto& [name, data] : entries)
        m_parts[name] = std::move(data);
    return true;
}

// A missing part yields a reference to a shared empty string, which looks the same as an empty
// part; use Has where the difference matters. A reference to a found part becomes invalid with the
// next Open.
const std::string& PackageReader::Part(const std::string& name) const {
    static const std::string empty;
    auto it = m_parts.find(name);
    return it == m_parts.end() ? empty : it->second;
}

std::vector<std::string> PackageReader::Names() const {
    std::vector<std::string> v;
    for (auto& [k, _] : m_parts)
        v.push_back(k);
    return v;
}

namespace {

// pugixml gives an empty name for a null node, so callers may compare the result without a null
// check.
std::string Name(pugi::xml_node n) {
    return n.name();
}

// Adds the content of one paragraph to the block: text, breaks, fields, bookmarks and the picture
// count, collected by walking its descendants in document order. The alignment is read separately
// at the end.
void ParaText(pugi::xml_node p, BlockInfo& b) {
    // Set from the begin mark of a field to its end mark, not just to the separator. This keeps
    // the cached result out of the text, so a page number does not make a comparison depend on its
    // last computed value.
    bool inInstr = false;
    // walk in document order
    struct Walker : pugi::xml_tree_walker {
        // References, so the walker writes straight into the caller's block and flag.
        BlockInfo& b;
        bool& inInstr;
        std::string instr;
        Walker(BlockInfo& bb, bool& ii) : b(bb), inInstr(ii) {}
        bool for_each(pugi::xml_node& n) override {
            std::string name = n.name();
            if (name == "w:t" && !inInstr)
                b.text += n.text().get();
            else if (name == "w:tab")
                b.text += "\t";
            else if (name == "w:br")
                std::string(n.attribute("w:type").value()) == "page" ? (void)(b.pageBreak = true)
                                                                     : (void)(b.text += "\n");
            else if (name == "w:fldChar") {
                // A field is spread over several runs: begin, instruction, separator, cached
                // result, end. The state therefore has to survive from one visited node to the
                // next.
                std::string t = n.attribute("w:fldCharType").value();
                if (t == "begin") {
                    inInstr = true;
                    instr.clear();
                } else if (t == "separate") {
                    // Reduces the instruction to its first word: " PAGE \* MERGEFORMAT " loses its
                    // leading blank, is cut at the next one and appears as {PAGE}. A field without
                    // a separator adds no such mark.
                    std::string f = instr;
                    f.erase(0, f.find_first_not_of(' '));
                    f = f.substr(0, f.find(' '));
                    b.text += "{" + f + "}";
                } else if (t == "end")
                    inInstr = false;
            } else if (name == "w:instrText")
                instr += n.text().get();
            else if (name == "w:bookmarkStart")
                b.bookmarks.push_back(n.attribute("w:name").value());
            else if (name == "wp:inline" || name == "wp:anchor")
                ++b.pictures;
            // Returning true continues the walk; false would end it at this node.
            return true;
        }
    } w(b, inInstr);
    // skip text shown as the cached field value between separate and end
    p.traverse(w);
    // Missing elements give null nodes and finally an empty string, so a paragraph without w:jc
    // counts as left, as does any value other than center and right.
    std::string jc = p.child("w:pPr").child("w:jc").attribute("w:val").value();
    b.align = jc == "center" ? 1 : jc == "right" ? 2 : 0;
}

// Turns a table into rows of cells with their place in the grid, merge state, borders, text, font
// and first picture size. CheckTables uses the same result for its checks.
TableInfo ReadTable(pugi::xml_node tbl) {
    TableInfo t;
    for (pugi::xml_node g : tbl.child("w:tblGrid").children("w:gridCol"))
        t.grid.push_back(g.attribute("w:w").as_int());
    for (pugi::xml_node tr : tbl.children("w:tr")) {
        std::vector<CellInfo> row;
        // A row may leave out grid columns at its start; its first cell then begins further right.
        // With gridBefore 1 the first cell has gridStart 1.
        int col = tr.child("w:trPr").child("w:gridBefore").attribute("w:val").as_int(0);
        for (pugi::xml_node tc : tr.children("w:tc")) {
            CellInfo c;
            pugi::xml_node pr = tc.child("w:tcPr");
            // A cell without w:gridSpan covers one column. Spans of 1, 2 and 1 give the starts 0,
            // 1 and 3, which are needed to match cells of neighbouring rows.
            c.span = pr.child("w:gridSpan").attribute("w:val").as_int(1);
            c.gridStart = col;
            col += c.span;
            // The value restart opens a vertical merge and is stored as 1. An element with another
            // value or none continues the merge from above and is stored as 2.
            if (pugi::xml_node vm = pr.child("w:vMerge"))
                c.vmerge = std::string(vm.attribute("w:val").value()) == "restart" ? 1 : 2;
            // Looks at the cell's own borders; those set for the whole table are not consulted.
            // The test of b is needed because a missing side has an empty value, which would
            // otherwise pass as a visible border.
            auto on = [&](const char* side) {
                pugi::xml_node b = pr.child("w:tcBorders").child(side);
                std::string v = b.attribute("w:val").value();
                return b && v != "nil" && v != "none";
            };
            c.borderTop = on("w:top");
            c.borderBottom = on("w:bottom");
            c.borderLeft = on("w:left");
            c.borderRight = on("w:right");
            // Paragraphs are joined with a newline between them, so two paragraphs A and B give
            // "A\nB" and an empty one still shows as a line. Tables nested in the cell are not
            // direct w:p children and add no text.
            bool first = true;
            for (pugi::xml_node p : tc.children("w:p")) {
                BlockInfo b;
                ParaText(p, b);
                if (!first)
                    c.text += "\n";
                first = false;
                c.text += b.text;
                c.pictures += b.pictures;
            }
            // Font and size come from the first run in the cell that has properties; later runs
            // may differ. Without one, the font is empty and the size 0. Word stores sizes in half
            // points, so 21 becomes 10.5.
            pugi::xml_node r = tc.select_node(".//w:r/w:rPr").node();
            c.font = r.child("w:rFonts").attribute("w:eastAsia").value();
            c.size = r.child("w:sz").attribute("w:val").as_int(0) / 2.0;
            // Takes the first picture's size, while c.pictures counts them all. The unit is EMU,
            // 360000 to the centimetre, so a width of 16 cm reads 5760000.
            if (pugi::xml_node ext = tc.select_node(".//wp:extent").node()) {
                c.pictureCx = ext.attribute("cx").as_llong();
                c.pictureCy = ext.attribute("cy").as_llong();
            }
            row.push_back(std::move(c));
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

// Returns paragraphs and tables in document order. Other children, such as the section properties
// at the end of the body, are passed over, so an index in the result is not an index among the XML
// children.
std::vector<BlockInfo> ReadBlocks(pugi::xml_node parent) {
    std::vector<BlockInfo> out;
    for (pugi::xml_node n : parent.children()) {
        BlockInfo b;
        if (Name(n) == "w:p") {
            ParaText(n, b);
            out.push_back(std::move(b));
        } else if (Name(n) == "w:tbl") {
            b.isTable = true;
            b.table = ReadTable(n);
            out.push_back(std::move(b));
        }
    }
    return out;
}

// These lists hold element names in the order the WordprocessingML schema demands for their
// parent. CheckOrder compares positions, so a new name has to be inserted at its schema place, not
// appended.
const std::vector<std::string> kPPr = {"w:pStyle",
                                       "w:keepNext",
                                       "w:keepLines",
                                       "w:pageBreakBefore",
                                       "w:framePr",
                                       "w:widowControl",
                                       "w:numPr",
                                       "w:suppressLineNumbers",
                                       "w:pBdr",
                                       "w:shd",
                                       "w:tabs",
                                       "w:suppressAutoHyphens",
                                       "w:kinsoku",
                                       "w:wordWrap",
                                       "w:overflowPunct",
                                       "w:topLinePunct",
                                       "w:autoSpaceDE",
                                       "w:autoSpaceDN",
                                       "w:bidi",
                                       "w:adjustRightInd",
                                       "w:snapToGrid",
                                       "w:spacing",
                                       "w:ind",
                                       "w:contextualSpacing",
                                       "w:mirrorIndents",
                                       "w:suppressOverlap",
                                       "w:jc",
                                       "w:textDirection",
                                       "w:textAlignment",
                                       "w:textboxTightWrap",
                                       "w:outlineLvl",
                                       "w:divId",
                                       "w:cnfStyle",
                                       "w:rPr",
                                       "w:sectPr",
                                       "w:pPrChange"};
// Some names also stand in kPPr but in another order: w:shd precedes w:spacing there and follows
// it here. The lists cannot share one common order.
const std::vector<std::string> kRPr = {"w:rStyle",
                                       "w:rFonts",
                                       "w:b",
                                       "w:bCs",
                                       "w:i",
                                       "w:iCs",
                                       "w:caps",
                                       "w:smallCaps",
                                       "w:strike",
                                       "w:dstrike",
                                       "w:outline",
                                       "w:shadow",
                                       "w:emboss",
                                       "w:imprint",
                                       "w:noProof",
                                       "w:snapToGrid",
                                       "w:vanish",
                                       "w:webHidden",
                                       "w:color",
                                       "w:spacing",
                                       "w:w",
                                       "w:kern",
                                       "w:position",
                                       "w:sz",
                                       "w:szCs",
                                       "w:highlight",
                                       "w:u",
                                       "w:effect",
                                       "w:bdr",
                                       "w:shd",
                                       "w:fitText",
                                       "w:vertAlign",
                                       "w:rtl",
                                       "w:cs",
                                       "w:em",
                                       "w:lang",
                                       "w:eastAsianLayout",
                                       "w:specVanish",
                                       "w:oMath"};
// Applied by CheckTables to the properties of each table it finds. Here w:jc comes before w:shd,
// the reverse of kPPr.
const std::vector<std::string> kTblPr = {"w:tblStyle",
                                         "w:tblpPr",
                                         "w:tblOverlap",
                                         "w:bidiVisual",
                                         "w:tblStyleRowBandSize",
                                         "w:tblStyleColBandSize",
                                         "w:tblW",
                                         "w:jc",
                                         "w:tblCellSpacing",
                                         "w:tblInd",
                                         "w:tblBorders",
                                         "w:shd",
                                         "w:tblLayout",
                                         "w:tblCellMar",
                                         "w:tblLook",
                                         "w:tblCaption",
                                         "w:tblDescription"};
// In cell properties w:textDirection precedes w:vAlign; in kSectPr it follows.
const std::vector<std::string> kTcPr = {
    "w:cnfStyle", "w:tcW",   "w:gridSpan",      "w:hMerge",    "w:vMerge", "w:tcBorders", "w:shd",
    "w:noWrap",   "w:tcMar", "w:textDirection", "w:tcFitText", "w:vAlign", "w:hideMark"};
// w:footerReference is not listed because CheckOrder treats it as w:headerReference: the two may
// be mixed freely at the start of a section.
const std::vector<std::string> kSectPr = {
    "w:headerReference", "w:footnotePr",      "w:endnotePr",   "w:type",          "w:pgSz", "w:pgMar",
    "w:paperSrc",        "w:pgBorders",       "w:lnNumType",   "w:pgNumType",     "w:cols", "w:formProt",
    "w:vAlign",          "w:noEndnote",       "w:titlePg",     "w:textDirection", "w:bidi", "w:rtlGutter",
    "w:docGrid",         "w:printerSettings", "w:sectPrChange"};

// Walks the children and remembers the position of the last known one; a smaller position is a
// problem. In kPPr w:jc is at 26 and w:spacing at 21, so w:spacing after w:jc is reported. Equal
// positions pass, which allows repeated elements, and names not in the list are ignored.
void CheckOrder(pugi::xml_node parent, const std::vector<std::string>& order, const std::string& where,
                std::vector<std::string>& problems) {
    int last = -1;
    for (pugi::xml_node c : parent.children()) {
        // Skips text nodes: the callers parse with whitespace kept, so blanks between elements can
        // appear as children.
        if (c.type() != pugi::node_element)
            continue;
        std::string n = Name(c);
        // The name is changed for the lookup alone; the message below uses the element's real
        // name.
        if (n == "w:footerReference")
            n = "w:headerReference";
        auto it = std::find(order.begin(), order.end(), n);
        if (it == order.end())
            continue;
        int pos = static_cast<int>(it - order.begin());
        if (pos < last) {
            problems.push_back(where + ": " + Name(c) + " out of schema order");
            // One message per parent is enough, since an element far out of place would make
            // several correct ones after it look wrong.
            return;
        }
        last = pos;
    }
}

// Checks the tables of one part, nested ones included, against rules Word depends on: full rows,
// unbroken vertical merges, a paragraph after the table and one in each cell, and ordered table
// properties.
void CheckTables(pugi::xml_node root, const std::string& part, std::vector<std::string>& problems) {
    for (auto x : root.select_nodes("//w:tbl")) {
        pugi::xml_node tbl = x.node();
        TableInfo t = ReadTable(tbl);
        int gridCols = static_cast<int>(t.grid.size());
        for (size_t r = 0; r < t.rows.size(); ++r) {
            // The cell spans of a row have to add up to the grid: spans 1 and 2 in a grid of 4 are
            // reported as 3 of 4. Row numbers in messages count from 1.
            int sum = 0;
            for (auto& c : t.rows[r])
                sum += c.span;
            if (sum != gridCols)
                problems.push_back(part + ": table row " + std::to_string(r + 1) + " spans " +
                                   std::to_string(sum) + " of " + std::to_string(gridCols) + " grid columns");
            for (auto& c : t.rows[r]) {
                if (c.vmerge != 2)
                    continue;
                // A continuing cell needs one directly above with the same start and span that is
                // itself part of a merge. If that one continues too, it was tested in its own row,
                // so the chain leads back to a restart. In the first row nothing is above, so the
                // flag stays false.
                bool ok = false;
                if (r > 0)
                    for (auto& a : t.rows[r - 1])
                        if (a.gridStart == c.gridStart && a.span == c.span && a.vmerge != 0)
                            ok = true;
                if (!ok)
                    problems.push_back(part + ": vertical merge continues without a start, row " +
                                       std::to_string(r + 1));
            }
        }
        // Steps over text nodes to the next element. Two tables in direct succession would be
        // joined by Word, and a cell has to end with a paragraph, so w:p is the one accepted
        // follower.
        pugi::xml_node next = tbl.next_sibling();
        while (next && next.type() != pugi::node_element)
            next = next.next_sibling();
        if (!next || Name(next) != "w:p")
            problems.push_back(part + ": a table without a paragraph after it");
        // Word takes a cell without a paragraph for damage, even when the cell is meant to be
        // empty.
        for (pugi::xml_node tr : tbl.children("w:tr"))
            for (pugi::xml_node tc : tr.children("w:tc"))
                if (!tc.child("w:p"))
                    problems.push_back(part + ": a cell without a paragraph");
        CheckOrder(tbl.child("w:tblPr"), kTblPr, part + " tblPr", problems);
    }
}

// Keeps the trailing slash so that a name can be appended directly: "word/document.xml" gives
// "word/", a part at the top level gives an empty string.
std::string Folder(const std::string& part) {
    auto s = part.rfind('/');
    return s == std::string::npos ? "" : part.substr(0, s + 1);
}

// Turns a relationship target into a part name as stored in the package. "word/" with
// "media/image1.png" gives "word/media/image1.png", and with "../docProps/app.xml" it gives
// "docProps/app.xml". A target with a leading slash counts from the package root and ignores the
// base.
std::string Resolve(const std::string& base, const std::string& target) {
    if (!target.empty() && target[0] == '/')
        return target.substr(1);
    std::vector<std::string> parts;
    std::string path = base + target, seg;
    // Runs one step past the end so that the last segment is closed like the others, although no
    // slash follows it.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            // A ".." removes the segment before it; at the root there is none and it has no
            // effect. Empty segments and "." are dropped.
            if (seg == "..") {
                if (!parts.empty())
                    parts.pop_back();
            } else if (!seg.empty() && seg != ".")
                parts.push_back(seg);
            seg.clear();
        } else
            seg += path[i];
    }
    std::string out;
    for (auto& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

} // namespace

// Returns the blocks of the main document. Text that does not parse gives an empty list, the same
// as an empty body.
std::vector<BlockInfo> ReadBody(const std::string& documentXml) {
    pugi::xml_document doc;
    // parse_ws_pcdata keeps text nodes made of blanks alone. By default pugixml drops them, and a
    // run holding a single space would vanish from the text read.
    if (!doc.load_buffer(documentXml.data(), documentXml.size(), pugi::parse_default | pugi::parse_ws_pcdata))
        return {};
    return ReadBlocks(doc.child("w:document").child("w:body"));
}

std::vector<BlockInfo> ReadStoryPart(const std::string& partXml) {
    pugi::xml_document doc;
    if (!doc.load_buffer(partXml.data(), partXml.size(), pugi::parse_default | pugi::parse_ws_pcdata))
        return {};
    // Takes the root element whatever its name, so one function serves headers and footers alike.
    return ReadBlocks(doc.first_child());
}

// Collects problems as readable lines and returns an empty list when it finds none. It gives up
// early just where nothing further can be checked; otherwise one bad part does not keep the others
// from being examined.
std::vector<std::string> CheckPackage(const std::string& path) {
    std::vector<std::string> problems;
    PackageReader pkg;
    if (!pkg.Open(path))
        return {"not a readable zip package"};
    pugi::xml_document types;
    const std::string& typesText = pkg.Part("[Content_Types].xml");
    if (!types.load_buffer(typesText.data(), typesText.size()))
        return {"no readable [Content_Types].xml"};
    // Both sets live across the loop over the parts, so an id used in the document and again in a
    // header is noticed.
    std::set<std::string> ids;
    std::set<std::string> docPrIds;
    for (const std::string& name : pkg.Names()) {
        if (name.empty() || name.back() == '/')
            continue;
        // a content type for every part
        bool typed = false;
        // A part gets its type from an Override with its full name, written with a leading slash,
        // or from a Default for its extension, compared without regard to case. The type list
        // itself is exempt.
        for (pugi::xml_node o : types.child("Types").children("Override"))
            if (std::string(o.attribute("PartName").value()) == "/" + name)
                typed = true;
        auto dot = name.rfind('.');
        std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
        for (pugi::xml_node o : types.child("Types").children("Default"))
            if (strcasecmp(o.attribute("Extension").value(), ext.c_str()) == 0)
                typed = true;
        if (!typed && name != "[Content_Types].xml")
            problems.push_back(name + ": no content type");
        // Pictures and other binary parts need a type and nothing more; the remaining checks read
        // XML.
        if (ext != "xml" && ext != "rels")
            continue;
        pugi::xml_document doc;
        const std::string& text = pkg.Part(name);
        if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata)) {
            problems.push_back(name + ": not well-formed XML");
            continue;
        }
        if (ext == "rels") {
            // rels of "word/document.xml" live in "word/_rels/document.xml.rels"
            std::string folder = Folder(name);
            // Cuts the six characters of "_rels/" off the folder: "word/_rels/" becomes "word/",
            // and the package's own "_rels/" becomes empty, so its targets resolve from the root.
            std::string base = folder.size() >= 6 ? folder.substr(0, folder.size() - 6) : "";
            for (pugi::xml_node r : doc.child("Relationships").children("Relationship")) {
                // External targets, such as web links, are not parts of the package and cannot be
                // looked up in it.
                if (std::string(r.attribute("TargetMode").value()) == "External")
                    continue;
                std::string target = Resolve(base, r.attribute("Target").value());
                if (!pkg.Has(target))
                    problems.push_back(name + ": relationship target missing: " + target);
            }
            continue;
        }
        pugi::xml_node root = doc.first_child();
        std::string rootName = Name(root);
        // The checks below concern text content, so styles, settings and similar parts stop here
        // after the test for well-formed XML.
        if (rootName != "w:document" && rootName != "w:hdr" && rootName != "w:ftr")
            continue;
        CheckTables(doc, name, problems);
        std::map<std::string, int> starts, ends;
        for (auto x : doc.select_nodes("//w:bookmarkStart")) {
            std::string id = x.node().attribute("w:id").value();
            // The counter finds a repeat inside this part, the set one from an earlier part. Ids
            // of this part enter the set further down, once its starts have been counted.
            if (++starts[id] > 1 || ids.count("b" + id))
                problems.push_back(name + ": bookmark id used twice: " + id);
        }
        for (auto x : doc.select_nodes("//w:bookmarkEnd"))
            ++ends[x.node().attribute("w:id").value()];
        for (auto& [id, n] : starts) {
            // Reading ends[id] creates an entry of 0 for a missing end. The next loop does not
            // report it again, because it asks whether a start exists, and here one does. Two ends
            // for one start are reported as well.
            if (ends[id] != 1)
                problems.push_back(name + ": bookmark " + id + " without its end");
            ids.insert("b" + id);
        }
        for (auto& [id, n] : ends)
            if (!starts.count(id))
                problems.push_back(name + ": bookmark end " + id + " without its start");
        // insert reports false in second when the id was already there. A missing id reads as an
        // empty string, so a second drawing without one is reported too.
        for (auto x : doc.select_nodes("//wp:docPr"))
            if (!docPrIds.insert(x.node().attribute("id").value()).second)
                problems.push_back(name + ": drawing id used twice");
        for (auto x : doc.select_nodes("//w:pPr"))
            CheckOrder(x.node(), kPPr, name + " pPr", problems);
        // Includes the run properties inside w:pPr that format the paragraph mark; they follow the
        // same order as those of a run.
        for (auto x : doc.select_nodes("//w:rPr"))
            CheckOrder(x.node(), kRPr, name + " rPr", problems);
        for (auto x : doc.select_nodes("//w:tcPr"))
            CheckOrder(x.node(), kTcPr, name + " tcPr", problems);
        for (auto x : doc.select_nodes("//w:sectPr"))
            CheckOrder(x.node(), kSectPr, name + " sectPr", problems);
    }
    if (!pkg.Has("word/document.xml"))
        problems.push_back("no word/document.xml");
    return problems;
}

} // namespace docx

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace docx {

// Both programs are required: soffice makes the PDF and pdftotext reads it for PdfPages.
bool HaveLibreOffice() {
    return !QStandardPaths::findExecutable("soffice").isEmpty() &&
           !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

// Converts the files in one run of soffice, which spares a program start per document. The result
// has the length and order of files, with an empty string where no PDF came out.
std::vector<std::string> ConvertToPdfs(const std::vector<std::string>& files, const std::string& outDir,
                                       int timeoutSeconds) {
    std::vector<std::string> pdfs(files.size());
    QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty() || files.empty())
        return pdfs;
    QDir out(QString::fromStdString(outDir));
    out.mkpath(".");
    // LibreOffice names each PDF after its document: documents of one name (two reports of the
    // same test) are converted from copies named apart, or one PDF would stand for both.
    std::vector<QString> inputs;
    QSet<QString> names;
    for (size_t i = 0; i < files.size(); ++i) {
        const QFileInfo info(QString::fromStdString(files[i]));
        QString input = info.absoluteFilePath();
        // With two files named r.docx, the second at index 1 is copied to r-1.docx in the output
        // folder and yields r-1.pdf. The old copy is removed first because QFile::copy does not
        // overwrite.
        if (names.contains(info.completeBaseName())) {
            input = out.filePath(QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(i).arg(info.suffix()));
            QFile::remove(input);
            QFile::copy(info.absoluteFilePath(), input);
        }
        // Records the name in use after a possible renaming, which is also the one the PDF will
        // carry.
        names.insert(QFileInfo(input).completeBaseName());
        inputs.push_back(input);
    }
    // A profile of its own keeps this run apart from a LibreOffice already open on the machine,
    // which would otherwise take over the request through the shared profile.
    QString profile = out.filePath(".lo-profile");
    QStringList args{"-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString(),
                     "--headless",
                     "--norestore",
                     "--convert-to",
                     "pdf",
                     "--outdir",
                     out.path()};
    for (const QString& f : inputs)
        args << f;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice, args);
    // The time limit covers the whole batch, not one file. It also returns false if soffice did
    // not start. In both cases every entry comes back empty, even if some PDFs were already
    // written.
    if (!p.waitForFinished(timeoutSeconds * 1000)) {
        p.kill();
        // Waits for the killed process to end before its QProcess object is destroyed.
        p.waitForFinished(5000);
        return pdfs;
    }
    // The presence of the PDF decides, not the exit code, so one document that fails does not hide
    // the results of the others.
    for (size_t i = 0; i < files.size(); ++i) {
        QString pdf = out.filePath(QFileInfo(inputs[i]).completeBaseName() + ".pdf");
        if (QFileInfo::exists(pdf))
            pdfs[i] = pdf.toStdString();
    }
    return pdfs;
}

// front() is valid because the result has as many entries as files were passed, here one.
std::string ConvertToPdf(const std::string& file, const std::string& outDir, int timeoutSeconds) {
    return ConvertToPdfs({file}, outDir, timeoutSeconds).front();
}

// Returns the text of each page, laid out as on the page, read from the program's standard output.
// If pdftotext does not start or takes over 30 seconds, the list is empty.
std::vector<std::string> PdfPages(const std::string& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    if (!p.waitForFinished(30000))
        return {};
    std::string text = p.readAllStandardOutput().toStdString();
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\f') {
            // pdftotext ends pages with a form feed: "A\fB\f" gives A and B, and the empty rest
            // after the last mark is not taken for a page. An empty page between two marks is
            // kept, so index 2 still means page three.
            if (i > start || i < text.size())
                pages.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    // Blank pages are removed at the end of the list alone, which leaves the numbering of the
    // pages before them unchanged.
    while (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos)
        pages.pop_back();
    return pages;
}

} // namespace docx
