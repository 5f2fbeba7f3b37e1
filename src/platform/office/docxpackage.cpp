// The package side of docx::Document: reading a template, the blank document, pictures and
// writing the package (WordprocessingML) atomically.
#include "platform/office/docxdocument_impl.h"

#include "platform/core/replacefile.h"
#include "platform/office/officeio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace docx {

namespace {

// Names are matched by their literal prefix throughout, as in "w:body". These URIs are needed only
// where a part's root or a missing xmlns:r declaration is written.
constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kRelImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr const char* kRelHeader =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
constexpr const char* kRelFooter =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
constexpr const char* kMainType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

constexpr platform::office::io::ZipLimits kTemplateLimits{2000, 64u << 20, 256u << 20};
// 33554432 bytes. InsertPicture compares the file's length with this before it reads the bytes
// into memory.
constexpr size_t kMaxPictureSize = 32u << 20;

// Each blank part needs a content type here, by extension or by name. Types for png and emf are
// left out because SaveAs adds them when a picture needs them.
const char* kBlankTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>)"
    R"(</Types>)";

// The target is relative to the package root and has to stay word/document.xml, the name that
// Create and SaveAs look up and write.
const char* kBlankRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

// Targets are relative to word/. SaveAs appends its own relationships to this list under ids that
// begin with rIdQel, so rId1 and rId2 stay as they are.
const char* kBlankDocRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>)"
    R"(</Relationships>)";

// w:sz counts half points, so 21 is the 10.5 pt of a default CharFormat. The table style's side
// margins of 108 twips are 5.4 pt each, together the 10.8 pt that InsertPicture takes off a cell's
// width. Normal is justified, which is why Paragraph writes left alignment out explicitly.
const char* kBlankStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="宋体" w:eastAsia="宋体" w:hAnsi="宋体" w:cs="宋体"/>)"
    R"(<w:kern w:val="2"/><w:sz w:val="21"/><w:szCs w:val="21"/><w:lang w:val="en-US" w:eastAsia="zh-CN"/></w:rPr></w:rPrDefault>)"
    R"(<w:pPrDefault><w:pPr/></w:pPrDefault></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:pPr><w:jc w:val="both"/></w:pPr></w:style>)"
    R"(<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/>)"
    R"(<w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/>)"
    R"(<w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>)"
    R"(</w:styles>)";

const char* kBlankSettings =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:defaultTabStop w:val="420"/><w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat>)"
    R"(</w:settings>)";

// The page numbers repeat the defaults in Impl and in Create's ReadIntAttr calls, so change them
// together. The text width is 11906 - 1800 - 1800 = 8306 twips, or 415.3 pt. The body holds no
// paragraph; the first block of the added story supplies it.
const char* kBlankDocument =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body>)"
    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
    R"(<w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" w:header="851" w:footer="567" w:gutter="0"/>)"
    R"(<w:cols w:space="425"/><w:docGrid w:type="lines" w:linePitch="312"/></w:sectPr></w:body></w:document>)";

// Returns a pointer into the vector, so it is good only until an entry is added or removed. Create
// calls it after the list is filled. The name must match exactly, case included.
std::string* FindEntry(std::vector<std::pair<std::string, std::string>>& entries, const std::string& name) {
    for (auto& e : entries)
        if (e.first == name)
            return &e.second;
    return nullptr;
}

bool ParseXml(pugi::xml_document& doc, const std::string& text) {
    // parse_ws_pcdata keeps text nodes made of blanks only; without it a run holding a single
    // space would lose it. parse_default drops processing instructions and the XML declaration.
    return doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                           pugi::encoding_utf8);
}

std::string PrintXml(const pugi::xml_document& doc) {
    std::ostringstream os;
    // Raw format adds no indentation or line breaks, so no white space enters the document that
    // was not there before.
    doc.save(os, "", pugi::format_raw, pugi::encoding_utf8);
    return os.str();
}

// Appends to `out` and covers both element text and attribute values in double quotes. It does not
// remove characters that XML forbids; that is the work of CleanXmlText, before text is stored.
void Esc(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

// `def` stands in for a missing attribute only; a value that is not a number reads as 0.
int ReadIntAttr(pugi::xml_node n, const char* name, int def) {
    pugi::xml_attribute a = n.attribute(name);
    return a ? a.as_int(def) : def;
}

// ---- Pictures ----

uint32_t Be32(const unsigned char* p) {
    // Each byte is widened to uint32_t before the shift, because shifting a promoted int by 24
    // would overflow for a top byte of 128 or more.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
int32_t Le32(const unsigned char* p) {
    // The result is signed because the edges of an EMF frame may be negative.
    return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                (uint32_t(p[3]) << 24));
}

// Natural size in EMU of a PNG or EMF picture; false when the bytes are neither.
bool PictureSize(const std::string& bytes, std::string& ext, long long& cx, long long& cy) {
    // The bytes decide the format; the file's extension is not looked at. The result is in EMU,
    // 914400 to the inch.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // 33 bytes are the 8-byte signature plus a whole IHDR chunk (4 length, 4 type, 13 data, 4
    // checksum), so the fixed offsets below stay inside the buffer.
    if (bytes.size() >= 33 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0 &&
        std::memcmp(p + 12, "IHDR", 4) == 0) {
        uint32_t w = Be32(p + 16), h = Be32(p + 20);
        if (w == 0 || h == 0 || w > 100000 || h > 100000)
            return false;
        // Without a usable pHYs chunk a pixel counts as 1/96 inch: 192 pixels become 2 inches, or
        // 1828800 EMU.
        double dpiX = 96, dpiY = 96;
        // pHYs in the chunks before the image data
        size_t off = 8;
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so 12 bytes
        // must remain for even an empty one. This also keeps the subtraction in the length test
        // below from wrapping around.
        while (off + 12 <= bytes.size()) {
            uint32_t len = Be32(p + off);
            // pHYs has to stand before IDAT, so the search can end there. A length that runs past
            // the end of the file also ends it, and the resolution found so far is used.
            if (std::memcmp(p + off + 4, "IDAT", 4) == 0 || len > bytes.size() - off - 12)
                break;
            // The data holds x, y and a unit byte at offsets 8, 12 and 16 of the chunk. Unit 1
            // means pixels per metre; with another unit the numbers give only an aspect ratio and
            // are passed over.
            if (std::memcmp(p + off + 4, "pHYs", 4) == 0 && len >= 9 && p[off + 16] == 1) {
                uint32_t px = Be32(p + off + 8), py = Be32(p + off + 12);
                // Very low densities are ignored, which also keeps zero out of the divisions
                // below.
                if (px > 100 && py > 100) {
                    // Pixels per metre to pixels per inch: 3780 * 0.0254 is about 96.01.
                    dpiX = px * 0.0254;
                    dpiY = py * 0.0254;
                }
            }
            off += 12 + len;
        }
        ext = "png";
        cx = static_cast<long long>(w / dpiX * 914400.0);
        cy = static_cast<long long>(h / dpiY * 914400.0);
        return true;
    }
    // An EMF file opens with a header record of type 1 that carries the signature " EMF" at byte
    // 40. The shortest such header is 88 bytes, which covers the reads up to byte 39 below.
    if (bytes.size() >= 88 && Le32(p) == 1 && std::memcmp(p + 40, " EMF", 4) == 0) {
        // frame in 0.01 mm
        int32_t l = Le32(p + 24), t = Le32(p + 28), r = Le32(p + 32), b = Le32(p + 36);
        // Widened before subtracting, as the difference of two 32-bit edges may not fit in 32
        // bits.
        long long w = static_cast<long long>(r) - l, h = static_cast<long long>(b) - t;
        // An empty or inverted frame is refused, and so is a side of more than 100 metres.
        if (w <= 0 || h <= 0 || w > 10000000 || h > 10000000)
            return false;
        ext = "emf";
        // 0.01 mm is 360 EMU, so a frame 10000 units wide (100 mm) gives 3600000.
        cx = w * 360;
        cy = h * 360;
        return true;
    }
    return false;
}

} // namespace

// ---- Opening ----

bool Document::Create(const std::string& templatePath) {
    *d = Impl{};
    // An error left from an earlier document must go, since SaveAs refuses to write while one is
    // set. A failure further down sets it again and so keeps a half-loaded template from being
    // saved.
    m_error.clear();
    auto& entries = d->entries;
    if (templatePath.empty()) {
        entries = {{"[Content_Types].xml", kBlankTypes},  {"_rels/.rels", kBlankRootRels},
                   {"word/document.xml", kBlankDocument}, {"word/_rels/document.xml.rels", kBlankDocRels},
                   {"word/styles.xml", kBlankStyles},     {"word/settings.xml", kBlankSettings}};
    } else {
        namespace io = platform::office::io;
        std::string why;
        // Null means the zip functions could not be had; `why` then goes into the error text. The
        // blank document takes the other branch and needs them only when it is saved.
        const io::Functions* zip = io::Load(&why);
        if (!zip)
            return Fail("the template cannot be opened as a package: " + templatePath + " (" + why + ")");
        io::Entries all;
        const io::ZipRead read = zip->readZip(templatePath, kTemplateLimits, all);
        if (read == io::ZipRead::NotOpened)
            return Fail("the template cannot be opened as a package: " + templatePath);
        // NotOpened has its own message above. Every other result but Ok, and a package without
        // entries, ends in the shared failure below the loop.
        bool ok = read == io::ZipRead::Ok && !all.empty();
        for (auto& [name, data] : all) {
            if (!ok)
                break;
            // Folder entries carry no part, so they are left out and do not reach the saved
            // package.
            if (name.empty() || name.back() == '/')
                continue;
            // Part names are relative to the package root. One rooted or ".." name rejects the
            // whole template. The test is for the two dots anywhere, so word/a..b.xml is refused
            // as well.
            if (name[0] == '/' || name.find("..") != std::string::npos) {
                ok = false;
                break;
            }
            entries.emplace_back(std::move(name), std::move(data));
        }
        if (!ok)
            return Fail("the template is not a readable package: " + templatePath);
    }
    // The pointers below aim into `entries`, so nothing may be added to it until the last of them
    // has been used.
    std::string* docText = FindEntry(entries, "word/document.xml");
    std::string* types = FindEntry(entries, "[Content_Types].xml");
    if (!docText || !types || !ParseXml(d->documentXml, *docText) || !ParseXml(d->typesXml, *types))
        return Fail("the template has no readable main document");
    std::string* rels = FindEntry(entries, "word/_rels/document.xml.rels");
    // The relationships part is optional. Without one an empty root is made, because SaveAs
    // appends picture, header and footer relationships to it.
    if (rels) {
        if (!ParseXml(d->relsXml, *rels))
            return Fail("the template's relationships cannot be read");
    } else {
        ParseXml(d->relsXml,
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>");
    }
    // Looked up by prefixed name, so a document that binds WordprocessingML to a prefix other than
    // w fails the body check below.
    pugi::xml_node root = d->documentXml.child("w:document");
    // body and sectPr are handles into documentXml and stay valid only while that tree is neither
    // reloaded nor reset.
    d->body = root.child("w:body");
    if (!root || !d->body)
        return Fail("the template's main document has no body");
    // SaveAs puts r:id on header and footer references in this part, which needs the prefix
    // declared on an element above them.
    if (!root.attribute("xmlns:r"))
        root.append_attribute("xmlns:r") = kR;
    // the main part is a document, also when the package was a template
    for (pugi::xml_node o : d->typesXml.child("Types").children("Override"))
        if (std::string(o.attribute("PartName").value()) == "/word/document.xml")
            o.attribute("ContentType").set_value(kMainType);

    // Only a sectPr directly under the body is taken, which describes the last section. Sections
    // that end inside a paragraph are not read, so the sizes below are those of the last section.
    d->sectPr = d->body.child("w:sectPr");
    if (!d->sectPr)
        d->sectPr = d->body.append_child("w:sectPr");
    // Without a pgSz the A4 values that Impl starts with remain.
    if (pugi::xml_node pgSz = d->sectPr.child("w:pgSz")) {
        d->pageWidthTwips = ReadIntAttr(pgSz, "w:w", 11906);
        d->pageHeightTwips = ReadIntAttr(pgSz, "w:h", 16838);
    }
    if (pugi::xml_node pgMar = d->sectPr.child("w:pgMar")) {
        d->marginTopTwips = ReadIntAttr(pgMar, "w:top", 1440);
        d->marginLeftTwips = ReadIntAttr(pgMar, "w:left", 1800);
        d->marginRightTwips = ReadIntAttr(pgMar, "w:right", 1800);
        m_bottomMarginTwips = ReadIntAttr(pgMar, "w:bottom", 1440);
    }
    // At least 1440 twips, one inch, must be left between the side margins. The blank page leaves
    // 8306.
    if (d->pageWidthTwips - d->marginLeftTwips - d->marginRightTwips < 1440)
        return Fail("the template's page has no room for text");
    // ids in use
    for (auto x : d->documentXml.select_nodes("//w:bookmarkStart"))
        d->nextBookmarkId = std::max(d->nextBookmarkId, x.node().attribute("w:id").as_int() + 1);
    // The next id is one above the highest found: with 1, 7 and 3 it is 8. Only the main document
    // is searched. The counter is copied into the Writer at save and is not advanced here.
    for (auto x : d->documentXml.select_nodes("//wp:docPr"))
        d->nextDocPrId = std::max(d->nextDocPrId, x.node().attribute("id").as_int() + 1);
    // the added content starts in a fresh paragraph: an empty last paragraph of the template is it
    pugi::xml_node last = d->sectPr.previous_sibling("w:p");
    // previous_sibling("w:p") steps over other elements, so for a paragraph, a table and then
    // sectPr it returns the paragraph before the table. The comparison makes sure nothing stands
    // between the paragraph and the section properties.
    if (last && last.next_sibling() == d->sectPr) {
        bool empty = true;
        // Paragraph properties alone count as empty. A run, a bookmark or anything else keeps the
        // paragraph.
        for (pugi::xml_node c : last.children())
            if (std::string(c.name()) != "w:pPr")
                empty = false;
        // The body is not left without a paragraph by this, as the added story starts with one of
        // its own.
        if (empty)
            d->body.remove_child(last);
    }
    // One empty paragraph gives the fresh cursor, at block 0 and offset 0, a place to type. Header
    // and footer stay empty, and SaveAs leaves out an empty story.
    d->stories[0].assign(1, Block{});
    d->stories[1].clear();
    d->stories[2].clear();
    d->cur = Cursor{};
    m_font = CharFormat{};
    m_para = ParaFormat{};
    m_lastTable = -1;
    return true;
}

// ---- Pictures ----

bool Document::InsertPicture(const Range& at, const std::string& file, double maxHeight) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Fail("picture not found: " + file);
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure, which the test below rejects together with an empty file.
    std::streamoff size = in.tellg();
    if (size <= 0 || static_cast<size_t>(size) > kMaxPictureSize)
        return Fail("picture too large or empty: " + file);
    in.seekg(0);
    Picture pic;
    pic.bytes.resize(static_cast<size_t>(size));
    in.read(pic.bytes.data(), size);
    // A short read sets the stream's fail state, so a file that shrank after it was measured is
    // refused before its bytes are examined.
    if (!in || !PictureSize(pic.bytes, pic.ext, pic.cx, pic.cy))
        return Fail("not a PNG or EMF picture: " + file);
    // Only the part after the last slash is kept. It is cleaned because it ends up in an XML
    // attribute.
    pic.name = CleanXmlText(file.substr(file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1));

    Para* para = nullptr;
    size_t item = 0;
    double maxWidth = TextWidth();
    if (at.kind == Range::Cell) {
        Cell* c = d->GetCell(at.table, at.row, at.cell);
        if (!c)
            return Fail("picture: no such cell");
        // 10.8 pt is twice the default side margin of 108 twips. A cell 100 pt wide leaves 89.2 pt
        // for the picture, or the full 100 when the table's padding is zero.
        maxWidth = c->width - (d->tables[at.table].paddingZero ? 0.0 : 10.8);
        para = &c->paras[0];
        // The picture goes after whatever the cell's first paragraph already holds.
        item = para->items.size();
    } else if (at.kind == Range::Bookmark) {
        int s;
        size_t b;
        // The search covers the added content, not the template's own bookmarks. `item` comes back
        // as the bookmark's index and is moved one on, so a second picture at the same bookmark
        // stands before the first.
        if (d->FindBookmark(at.bookmark, s, b, item)) {
            para = &d->stories[s][b].para;
            ++item;
        } else {
            // a bookmark that a table took over: it stands in a cell
            for (auto& t : d->tables)
                for (auto& r : t.rows)
                    for (auto& c : r.cells)
                        for (auto& p : c.paras)
                            for (size_t i = 0; i < p.items.size() && !para; ++i)
                                if (p.items[i].kind == Inline::Bookmark && p.items[i].text == at.bookmark) {
                                    // Once set, the test in the innermost loop stops further
                                    // matches, so the first bookmark of that name wins. The
                                    // pointer stays valid because no table or paragraph changes
                                    // before the insertion at the end.
                                    para = &p;
                                    item = i + 1;
                                    maxWidth = c.width;
                                }
            if (!para)
                return Fail("bookmark not found: " + at.bookmark);
        }
    } else if (at.kind == Range::Cursor) {
        para = d->CurPara();
        if (!para)
            return Fail("no paragraph at the cursor");
        // A text run around the cursor is split in two so that the picture can stand between the
        // halves. This uses the old offset, so it must come before the cursor is moved.
        item = SplitAt(*para, d->cur.offset);
        // A picture counts as one position, so what is typed next follows it.
        d->cur.offset += 1;
    } else {
        return Fail("a picture cannot be placed at this range");
    }
    // 12700 EMU make a point. The floor of 1 pt keeps the limit positive where the margins use up
    // a narrow cell: a width of 5 pt less 10.8 counts as 1 pt.
    long long maxCx = static_cast<long long>(std::max(1.0, maxWidth) * 12700.0);
    if (pic.cx > maxCx) {
        // The height is worked out first, while pic.cx still holds the old width. A picture of
        // 1828800 x 914400 in 72 pt of room becomes 914400 x 457200.
        pic.cy = static_cast<long long>(std::llround(static_cast<double>(pic.cy) * maxCx / pic.cx));
        pic.cx = maxCx;
    }
    // Runs on the size already fitted to the width. It can only shrink the picture further, so the
    // width limit still holds.
    if (maxHeight > 0) {
        const long long maxCy = static_cast<long long>(maxHeight * 12700.0);
        if (pic.cy > maxCy) {
            pic.cx = static_cast<long long>(std::llround(static_cast<double>(pic.cx) * maxCy / pic.cy));
            pic.cy = maxCy;
        }
    }
    // With an extreme aspect ratio the scaled side can round to 0; it is kept at 1 EMU.
    pic.cx = std::max(1LL, pic.cx);
    pic.cy = std::max(1LL, pic.cy);
    Inline inl;
    inl.kind = Inline::Picture;
    // The index is taken before the push, so it is that of the new entry. SaveAs fills pictureRels
    // in the same order, and Writer::Picture uses one index for both.
    inl.picture = static_cast<int>(d->pictures.size());
    d->pictures.push_back(std::move(pic));
    para->items.insert(para->items.begin() + static_cast<long>(item), std::move(inl));
    return true;
}

// ---- Writing ----

namespace {

// Turns the in-memory story into WordprocessingML text, appended to `out`. pictureRels must hold
// an entry for each picture before a story that contains pictures is written. The two counters
// start as copies of those in Impl, so saving does not change the document and a second save gives
// the same ids. SaveAs passes them from one writer to the next to keep ids distinct across header,
// footer and main text.
struct Writer {
    Document::Impl& d;
    std::string out;
    std::vector<std::string> pictureRels; // relationship id per picture
    int bookmarkId;
    int docPrId;

    // The schema fixes the order of the elements inside w:rPr: fonts, bold, colour, size. The font
    // is named for all four script classes so that Latin and East Asian characters in one run look
    // alike.
    void RunProps(const CharFormat& f) {
        out += "<w:rPr><w:rFonts w:ascii=\"";
        Esc(out, f.font);
        out += "\" w:eastAsia=\"";
        Esc(out, f.font);
        out += "\" w:hAnsi=\"";
        Esc(out, f.font);
        out += "\" w:cs=\"";
        Esc(out, f.font);
        out += "\"/>";
        if (f.bold)
            out += "<w:b/><w:bCs/>";
        // Colour 0 is not written, so such text takes the colour of its style.
        if (f.color != 0) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "<w:color w:val=\"%06X\"/>", f.color & 0xFFFFFF);
            out += buf;
        }
        // Sizes are stored in half points: 10.5 becomes 21. The clamp holds them between 1 and
        // 1638 pt, so a zero or negative size still gives a usable run.
        int hp = static_cast<int>(std::lround(f.size * 2));
        hp = std::clamp(hp, 2, 3276);
        out += "<w:sz w:val=\"" + std::to_string(hp) + "\"/><w:szCs w:val=\"" + std::to_string(hp) +
               "\"/></w:rPr>";
    }

    void TextRun(const std::string& text, const CharFormat& f) {
        out += "<w:r>";
        RunProps(f);
        size_t start = 0;
        // Writes the text between two control characters and nothing for an empty stretch.
        // "a\tb\n" becomes the text a, a tab, the text b and a line break, all in one run.
        auto flush = [&](size_t end) {
            if (end > start) {
                // Without xml:space="preserve" a reader may drop blanks at either end of the text.
                out += "<w:t xml:space=\"preserve\">";
                Esc(out, std::string_view(text).substr(start, end - start));
                out += "</w:t>";
            }
        };
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\t' || text[i] == '\n') {
                flush(i);
                out += text[i] == '\t' ? "<w:tab/>" : "<w:br/>";
                start = i + 1;
            }
        }
        flush(text.size());
        out += "</w:r>";
    }

    void Picture(int idx) {
        const docx::Picture& p = d.pictures[idx];
        // An id is used up for each drawing written, not for each stored picture, because docPr
        // ids should differ within the document.
        std::string cx = std::to_string(p.cx), cy = std::to_string(p.cy), id = std::to_string(docPrId++);
        // The wp, a and pic namespaces are declared on the elements themselves, since a template's
        // root need not declare them. The size is written twice, as the extent in the line and as
        // the size of the shape.
        out += "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
               "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
               "<wp:extent cx=\"" +
               cx + "\" cy=\"" + cy + "\"/><wp:docPr id=\"" + id + "\" name=\"Picture " + id +
               "\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
               "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
               "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
               "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"";
        // A picture whose cleaned name is empty gets one from its position, such as picture1.png.
        Esc(out, p.name.empty() ? "picture" + std::to_string(idx + 1) + "." + p.ext : p.name);
        out += "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + pictureRels[idx] +
               "\" xmlns:r=\"" + kR +
               "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
               "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
               cx + "\" cy=\"" + cy +
               "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
               "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    }

    void Field(int type, const CharFormat& f) {
        // A complex field is a row of runs: begin, instruction, separate, cached result, end. Each
        // carries the run properties, so the number keeps its format when the word processor
        // recalculates it.
        out += "<w:r>";
        RunProps(f);
        out += "<w:fldChar w:fldCharType=\"begin\"/></w:r><w:r>";
        RunProps(f);
        // Any type other than 33 is written as NUMPAGES, so the kind of field has to be settled
        // before it is stored.
        out += type == 33 ? "<w:instrText xml:space=\"preserve\">PAGE  </w:instrText>"
                          : "<w:instrText xml:space=\"preserve\">NUMPAGES  </w:instrText>";
        out += "</w:r><w:r>";
        RunProps(f);
        out += "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r>";
        RunProps(f);
        // The cached result is a plain 1, which shows until the field is updated.
        out += "<w:t>1</w:t></w:r><w:r>";
        RunProps(f);
        out += "<w:fldChar w:fldCharType=\"end\"/></w:r>";
    }

    void Paragraph(const Para& p, const CharFormat* cellFmt, bool keepNext = false, bool breakBefore = false) {
        // The property elements are written in the order the schema demands: keepNext,
        // pageBreakBefore, spacing, jc. `keepNext` and `breakBefore` come from the surroundings (a
        // kept row, a page break left out by Story) and add to the paragraph's own settings.
        out += "<w:p><w:pPr>";
        if (keepNext || p.pf.keepNext)
            out += "<w:keepNext/>";
        if (breakBefore)
            out += "<w:pageBreakBefore/>";
        if (p.pf.singleSpacing)
            out += "<w:spacing w:line=\"240\" w:lineRule=\"auto\"/>";
        // Left is written out as well, because the style may say otherwise: Normal in the blank
        // document is justified.
        out += p.pf.align == 1   ? "<w:jc w:val=\"center\"/>"
               : p.pf.align == 2 ? "<w:jc w:val=\"right\"/>"
                                 : "<w:jc w:val=\"left\"/>";
        out += "</w:pPr>";
        for (const Inline& in : p.items) {
            // Inside a table the cell's format replaces that of each item, so a change through the
            // cell's font reaches text typed earlier too.
            const CharFormat& f = cellFmt ? *cellFmt : in.fmt;
            switch (in.kind) {
            case Inline::Text:
                TextRun(in.text, f);
                break;
            case Inline::PageBreak:
                out += "<w:r><w:br w:type=\"page\"/></w:r>";
                break;
            case Inline::Field:
                Field(in.field, f);
                break;
            case Inline::Picture:
                Picture(in.picture);
                break;
            case Inline::Bookmark: {
                // Start and end carry the same id and stand side by side, which makes the bookmark
                // collapsed.
                std::string id = std::to_string(bookmarkId++);
                out += "<w:bookmarkStart w:id=\"" + id + "\" w:name=\"";
                Esc(out, in.text);
                out += "\"/><w:bookmarkEnd w:id=\"" + id + "\"/>";
                break;
            }
            }
        }
        out += "</w:p>";
    }

    // w:sz counts eighths of a point, so 4 is a half-point line. "nil" switches the side off
    // explicitly, where leaving it out would let the table's setting through.
    static void Border(std::string& o, const char* side, bool on) {
        o += "<w:";
        o += side;
        o += on ? " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>" : " w:val=\"nil\"/>";
    }

    void Table(const TableData& t) {
        // grid: the union of every row's cell edges, in twips
        std::vector<std::vector<long>> rowEdges;
        // Edge 0 is always present, and maxEnd starts at 1 so that a table of zero-width cells
        // still has a positive width.
        std::set<long> edges{0};
        long maxEnd = 1;
        for (const Row& r : t.rows) {
            std::vector<long> e{0};
            double x = 0;
            for (const Cell& c : r.cells) {
                x += c.width;
                // The running sum is rounded, not each width, so errors do not add up. Three cells
                // of 33.33 pt end at 667, 1333 and 2000 twips; rounding each alone would end at
                // 2001.
                long v = std::lround(x * 20.0);
                // Edges must rise strictly. A cell without width gets one twip, which keeps its
                // span in the grid at 1 or more.
                v = std::max(v, e.back() + 1);
                e.push_back(v);
            }
            maxEnd = std::max(maxEnd, e.back());
            rowEdges.push_back(std::move(e));
        }
        for (auto& e : rowEdges) {
            // A row ending at 3000 in a table whose widest row ends at 3200 has its last cell
            // stretched by 200 twips.
            e.back() = maxEnd; // every row fills the grid
            if (e.size() >= 2 && e[e.size() - 2] >= maxEnd)
                e[e.size() - 2] = maxEnd - 1;
            // After the last row the set holds every edge that occurs, so gridIndex finds an exact
            // match for each. Rows with edges 0, 2000, 3000 and 0, 3000 give a grid of two
            // columns, 2000 and 1000 wide.
            edges.insert(e.begin(), e.end());
        }
        std::vector<long> grid(edges.begin(), edges.end());
        auto gridIndex = [&](long v) {
            return static_cast<int>(std::lower_bound(grid.begin(), grid.end(), v) - grid.begin());
        };
        out += "<w:tbl><w:tblPr><w:tblW w:w=\"" + std::to_string(maxEnd) +
               "\" w:type=\"dxa\"/>"
               "<w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblBorders>";
        // The table draws no lines itself; the borders written with each cell decide.
        for (const char* s : {"top", "left", "bottom", "right", "insideH", "insideV"})
            Border(out, s, false);
        out += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/>";
        // Overrides the side margins that the table style would give. A cell's own padding,
        // written further down, goes over this in turn.
        if (t.paddingZero)
            out += "<w:tblCellMar><w:left w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"0\" "
                   "w:type=\"dxa\"/></w:tblCellMar>";
        out += "<w:tblLook w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"1\" "
               "w:lastColumn=\"0\" "
               "w:noHBand=\"0\" w:noVBand=\"1\"/></w:tblPr><w:tblGrid>";
        for (size_t i = 1; i < grid.size(); ++i)
            out += "<w:gridCol w:w=\"" + std::to_string(grid[i] - grid[i - 1]) + "\"/>";
        out += "</w:tblGrid>";

        // a shared edge shows when either side has it
        auto sideOn = [&](size_t r, long x0, long x1, bool above) {
            // The first row has nothing above it and the last nothing below, so there only the
            // cell's own border counts.
            if ((above && r == 0) || (!above && r + 1 >= t.rows.size()))
                return false;
            size_t rr = above ? r - 1 : r + 1;
            // Rows may be divided differently, so neighbours are found by overlapping edges and
            // not by cell number. The comparisons are strict: a neighbour from 2000 to 3000 does
            // not count for a cell from 0 to 2000, since they meet only at a corner.
            const auto& e = rowEdges[rr];
            for (size_t c = 0; c < t.rows[rr].cells.size(); ++c)
                if (e[c] < x1 && e[c + 1] > x0 && t.rows[rr].cells[c].border[above ? 2 : 0])
                    return true;
            return false;
        };
        for (size_t r = 0; r < t.rows.size(); ++r) {
            out += "<w:tr>";
            const Row& row = t.rows[r];
            // Both kinds of row must stay in one piece. Keeping a row with the next one is done
            // further by keepNext on its paragraphs, as there is no row property for it.
            if (row.heading || row.keepWithNext) {
                out += "<w:trPr><w:cantSplit/>";
                if (row.heading)
                    out += "<w:tblHeader/>";
                out += "</w:trPr>";
            }
            const auto& e = rowEdges[r];
            const auto& cells = t.rows[r].cells;
            for (size_t c = 0; c < cells.size(); ++c) {
                const Cell& cell = cells[c];
                // With a grid of 0, 2000, 3000 a cell from 0 to 3000 spans 2 - 0 = 2 columns, and
                // one from 2000 to 3000 spans 1 and needs no gridSpan.
                int span = gridIndex(e[c + 1]) - gridIndex(e[c]);
                out +=
                    "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(e[c + 1] - e[c]) + "\" w:type=\"dxa\"/>";
                if (span > 1)
                    out += "<w:gridSpan w:val=\"" + std::to_string(span) + "\"/>";
                // A cell merged downwards is still written in each row: the first one restarts the
                // merge, and those below it continue it.
                if (cell.vmerge == 1)
                    out += "<w:vMerge w:val=\"restart\"/>";
                else if (cell.vmerge == 2)
                    out += "<w:vMerge/>";
                bool top = cell.border[0] || sideOn(r, e[c], e[c + 1], true);
                bool bottom = cell.border[2] || sideOn(r, e[c], e[c + 1], false);
                // Within a row the neighbour is simply the cell before or after. Switching off one
                // cell's borders therefore leaves the line that an adjoining cell still has on.
                bool left = cell.border[1] || (c > 0 && cells[c - 1].border[3]);
                bool right = cell.border[3] || (c + 1 < cells.size() && cells[c + 1].border[1]);
                out += "<w:tcBorders>";
                Border(out, "top", top);
                Border(out, "left", left);
                Border(out, "bottom", bottom);
                Border(out, "right", right);
                out += "</w:tcBorders>";
                // 0 is a real setting that removes the side margins; a negative value writes
                // nothing and leaves the table's. 3 pt becomes 60 twips.
                if (cell.padding >= 0) {
                    const std::string w = std::to_string(std::lround(cell.padding * 20));
                    out += "<w:tcMar><w:left w:w=\"" + w + "\" w:type=\"dxa\"/><w:right w:w=\"" + w +
                           "\" w:type=\"dxa\"/></w:tcMar>";
                }
                if (cell.vcentre)
                    out += "<w:vAlign w:val=\"center\"/>";
                out += "</w:tcPr>";
                // A cell must hold at least one paragraph, or word processors report the file as
                // damaged.
                if (cell.paras.empty())
                    out += row.keepWithNext ? "<w:p><w:pPr><w:keepNext/></w:pPr></w:p>" : "<w:p/>";
                for (const Para& p : cell.paras)
                    Paragraph(p, &cell.fmt, row.keepWithNext);
                out += "</w:tc>";
            }
            out += "</w:tr>";
        }
        out += "</w:tbl>";
    }

    // The empty paragraph that ends a story after a table: a line of a point, off the page's line
    // grid, so that a table filling its page to the foot leaves no blank page after it.
    static constexpr const char* kEndLine =
        "<w:p><w:pPr><w:snapToGrid w:val=\"0\"/><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"20\" "
        "w:lineRule=\"exact\"/>"
        "<w:rPr><w:sz w:val=\"2\"/><w:szCs w:val=\"2\"/></w:rPr></w:pPr></w:p>";

    // A paragraph of nothing but a page break (and bookmarks).
    static bool OnlyPageBreak(const Para& p) {
        bool pageBreak = false;
        for (const Inline& in : p.items) {
            if (in.kind == Inline::PageBreak)
                pageBreak = true;
            else if (in.kind != Inline::Bookmark)
                return false;
        }
        // An empty paragraph gives false here, as does one with bookmarks only, so neither is
        // taken for a page break.
        return pageBreak;
    }

    void Story(const docx::Story& s) {
        // A page break that stands alone in the paragraph after a table becomes a break before
        // the paragraph after it: a table that ends at the foot of a page would otherwise push
        // that paragraph onto a page of its own, and the break leave that page blank.
        std::vector<Inline> carried; // bookmarks of a paragraph left out
        bool breakBefore = false;
        // For a table, a paragraph with a page break and a bookmark, and a paragraph X, this
        // writes the table and then X with pageBreakBefore and the bookmark at its front. The
        // middle paragraph disappears. The branch that drops it requires a following paragraph, so
        // the pending break and bookmarks always find a taker in the next round.
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i].isTable) {
                // A block holds only the table's index; the content is in Impl::tables.
                Table(d.tables[s[i].table]);
                if (i + 1 == s.size())
                    out += kEndLine; // a paragraph after every table
            } else if (i + 1 == s.size() && i > 0 && s[i - 1].isTable && s[i].para.items.empty()) {
                // Replaces an empty closing paragraph after a table, whose normal line height
                // could spill onto a new page. It has no items, so no text or bookmark is lost.
                out += kEndLine;
            } else if (i > 0 && s[i - 1].isTable && i + 1 < s.size() && !s[i + 1].isTable &&
                       OnlyPageBreak(s[i].para)) {
                // Bookmarks survive the paragraph that is dropped, so references to them still
                // find a target.
                for (const Inline& in : s[i].para.items)
                    if (in.kind == Inline::Bookmark)
                        carried.push_back(in);
                breakBefore = true;
            } else if (breakBefore) {
                // A copy takes the bookmarks, so saving leaves the story unchanged and a second
                // save does not add them twice.
                Para p = s[i].para;
                p.items.insert(p.items.begin(), carried.begin(), carried.end());
                Paragraph(p, nullptr, false, true);
                carried.clear();
                breakBefore = false;
            } else {
                Paragraph(s[i].para, nullptr);
            }
        }
    }
};

// The package is built in memory and written by the replacing writer: the old file stays until
// the new one is complete and on disk, and keeps its permissions.
bool WriteFileAtomic(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                     std::string& error) {
    // A path ending in a slash names a folder, so it is turned away before the package is built.
    if (path.empty() || path.back() == '/') {
        error = "no file name";
        return false;
    }
    namespace io = platform::office::io;
    std::string why;
    const io::Functions* zip = io::Load(&why);
    if (!zip) {
        error = "the report could not be built: " + path + " (" + why + ")";
        return false;
    }
    std::string bytes;
    // The package is complete in `bytes` before the target path is touched, so a failure here
    // leaves an existing file as it was.
    if (!zip->writeZip(entries, bytes)) {
        error = "the report could not be built: " + path;
        return false;
    }
    if (!platform::files::WriteFileReplacing(path, bytes, &why)) {
        error = "the report could not be saved: " + path;
        return false;
    }
    return true;
}

} // namespace

// The order of steps matters. Pictures get their relationships first, because the writers need the
// ids. Header and footer come next, then the main text with the ids carried on. Content types and
// relationships are printed last, once all additions have been made.
bool Document::SaveAs(const std::string& path) {
    // After any failed operation nothing is written until ClearError or a successful Create, so an
    // incomplete report does not replace a good one.
    if (Failed())
        return false;
    // The body is unset until a document has been created.
    if (!d->body)
        return Fail("no document");
    // work on copies so that a second save starts from the same state
    pugi::xml_document docXml, rels, types;
    docXml.reset(d->documentXml);
    rels.reset(d->relsXml);
    types.reset(d->typesXml);
    pugi::xml_node body = docXml.child("w:document").child("w:body");
    // Looked up again in the copy; d->sectPr belongs to the original tree and must not be edited
    // here.
    pugi::xml_node sectPr = body.child("w:sectPr");
    pugi::xml_node relsRoot = rels.child("Relationships");
    pugi::xml_node typesRoot = types.child("Types");
    if (!relsRoot || !typesRoot)
        return Fail("the package's relationships or content types are damaged");

    std::vector<std::pair<std::string, std::string>> entries;
    // Names that this save writes itself. Entries of the template under these names are skipped at
    // the end, so that no name occurs twice in the package. Header, footer and media parts are
    // added below.
    std::set<std::string> replaced{"word/document.xml", "word/_rels/document.xml.rels",
                                   "[Content_Types].xml"};
    int relNo = 0;
    auto addRel = [&](const char* type, const std::string& target) {
        std::string id;
        // Ids already in the template are passed over: if rIdQel1 exists, the first new one is
        // rIdQel2. relNo runs on across calls.
        do
            id = "rIdQel" + std::to_string(++relNo);
        while (relsRoot.find_child_by_attribute("Relationship", "Id", id.c_str()));
        pugi::xml_node r = relsRoot.append_child("Relationship");
        r.append_attribute("Id") = id.c_str();
        r.append_attribute("Type") = type;
        r.append_attribute("Target") = target.c_str();
        return id;
    };
    auto addDefault = [&](const char* ext, const char* type) {
        // Extensions compare without regard to case, and one entry serves all files with that
        // extension, so ten PNG pictures add a single Default.
        for (pugi::xml_node n : typesRoot.children("Default"))
            if (strcasecmp(n.attribute("Extension").value(), ext) == 0)
                return;
        pugi::xml_node n = typesRoot.prepend_child("Default");
        n.append_attribute("Extension") = ext;
        n.append_attribute("ContentType") = type;
    };
    auto addOverride = [&](const std::string& part, const char* type) {
        pugi::xml_node n = typesRoot.append_child("Override");
        n.append_attribute("PartName") = part.c_str();
        n.append_attribute("ContentType") = type;
    };

    Writer w{*d, {}, {}, d->nextBookmarkId, d->nextDocPrId};
    std::vector<std::pair<std::string, std::string>> media;
    for (size_t i = 0; i < d->pictures.size(); ++i) {
        const auto& p = d->pictures[i];
        // The relationship's target is relative to word/, while the package entry needs the full
        // name with word/ in front.
        std::string name = "media/qel_image" + std::to_string(i + 1) + "." + p.ext;
        w.pictureRels.push_back(addRel(kRelImage, name));
        media.emplace_back("word/" + name, p.bytes);
        addDefault(p.ext.c_str(), p.ext == "png" ? "image/png" : "image/x-emf");
    }

    // header and footer
    const char* partRoot[3] = {nullptr, "w:hdr", "w:ftr"};
    for (int s = 1; s <= 2; ++s) {
        // A story that was not used or has no blocks leaves the template's own header or footer in
        // place.
        if (!d->storyUsed[s] || d->stories[s].empty())
            continue;
        // A separate writer gives the part its own text but goes on with the id counters of `w`,
        // which takes them back afterwards.
        Writer hw{*d, {}, w.pictureRels, w.bookmarkId, w.docPrId};
        // Each part is an XML document of its own, so it has to declare the w and r prefixes
        // itself.
        hw.out = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><") + partRoot[s] +
                 " xmlns:w=\"" + kW + "\" xmlns:r=\"" + kR + "\">";
        hw.Story(d->stories[s]);
        hw.out += std::string("</") + partRoot[s] + ">";
        w.bookmarkId = hw.bookmarkId;
        w.docPrId = hw.docPrId;
        std::string file = s == 1 ? "qel_header1.xml" : "qel_footer1.xml";
        // pictures in these parts would need their own relationships; none are placed there
        std::string id = addRel(s == 1 ? kRelHeader : kRelFooter, file);
        addOverride("/word/" + file,
                    s == 1 ? "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"
                           : "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml");
        const char* refName = s == 1 ? "w:headerReference" : "w:footerReference";
        // Only the default reference is replaced, and one without a type is treated as default;
        // those for first or even pages stay. The next node is fetched before the removal, because
        // a removed node has no siblings to ask for.
        for (pugi::xml_node ref = sectPr.child(refName); ref;) {
            pugi::xml_node next = ref.next_sibling(refName);
            if (std::string(ref.attribute("w:type").value()) == "default" || !ref.attribute("w:type"))
                sectPr.remove_child(ref);
            ref = next;
        }
        // references come first in the section, headers before footers
        pugi::xml_node ref;
        if (s == 1)
            ref = sectPr.prepend_child(refName);
        else {
            // With header references present the footer goes after the last of them; otherwise it
            // becomes the first child.
            pugi::xml_node lastHeader;
            for (pugi::xml_node h : sectPr.children("w:headerReference"))
                lastHeader = h;
            ref = lastHeader ? sectPr.insert_child_after(refName, lastHeader) : sectPr.prepend_child(refName);
        }
        ref.append_attribute("w:type") = "default";
        ref.append_attribute("r:id") = id.c_str();
        entries.emplace_back("word/" + file, std::move(hw.out));
        // A part of the same name in the template, as when an earlier report serves as one, gives
        // way to the new one.
        replaced.insert("word/" + file);
    }
    pugi::xml_node pgMar = sectPr.child("w:pgMar");
    if (!pgMar) {
        pugi::xml_node pgSz = sectPr.child("w:pgSz");
        pgMar = pgSz ? sectPr.insert_child_after("w:pgMar", pgSz) : sectPr.append_child("w:pgMar");
    }
    if (!pgMar.attribute("w:bottom"))
        pgMar.append_attribute("w:bottom");
    // The member holds a fraction where the points do not give whole twips; the cast cuts it off.
    pgMar.attribute("w:bottom").set_value(static_cast<long>(m_bottomMarginTwips));

    // the main document: the template's content, then the added story
    w.Story(d->stories[0]);
    // The story exists as text, not as nodes, so a placeholder instruction marks its place: after
    // the template's content and before the section properties, which must close the body.
    body.insert_child_before(pugi::node_pi, sectPr).set_name("qel-body");
    std::string docText = PrintXml(docXml);
    const std::string marker = "<?qel-body?>";
    size_t at = docText.find(marker);
    if (at == std::string::npos)
        return Fail("the main document could not be written");
    // Spliced in after printing, which spares parsing the generated text. For the same reason
    // nothing checks it, so the Writer has to produce well-formed XML itself.
    docText.replace(at, marker.size(), w.out);

    entries.insert(entries.begin(), {"[Content_Types].xml", PrintXml(types)});
    entries.emplace_back("word/document.xml", std::move(docText));
    entries.emplace_back("word/_rels/document.xml.rels", PrintXml(rels));
    for (auto& m : media) {
        replaced.insert(m.first);
        // Moves the copy of the bytes made for this save; d->pictures keeps its own for the next
        // one.
        entries.push_back(std::move(m));
    }
    // Styles, settings, themes and whatever else the template brought go into the package byte for
    // byte.
    for (const auto& e : d->entries)
        if (!replaced.count(e.first))
            entries.push_back(e);
    // the content-type part first, as is usual
    std::string error;
    if (!WriteFileAtomic(path, entries, error))
        return Fail(error);
    return true;
}

} // namespace docx
