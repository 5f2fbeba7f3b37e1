// CWordOffice: the report document, pictures, template bookmarks and section heads.
#include "report/wordoffice.h"

#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "record/mathoperation.h"
#include "report/reportview.h"
#include "report/tablefit.h"
#include "shell/qel_vzivapp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Strips blanks, tabs and line ends from both ends and keeps those inside: " a b\r\n" becomes "a
// b".
std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n";
    size_t a = s.find_first_not_of(ws);
    // A text of whitespace alone ends here; substr with a start of npos would throw.
    if (a == std::string::npos)
        return {};
    size_t b = s.find_last_not_of(ws);
    return s.substr(a, b - a + 1);
}

// The test type of the type line: the line carries the type name, blanks and the pressure
// coefficient; the cover shows the name alone.
std::string TypeNameOf(const std::string& line) {
    // The coefficient is cut off only where at least two blanks stand before it, so a number that
    // belongs to the name stays: "Static load  1.05" gives "Static load", while "Type 2" comes
    // back unchanged.
    const size_t last = line.find_last_of(" \t");
    if (last == std::string::npos || last == 0 || (line[last - 1] != ' ' && line[last - 1] != '\t'))
        return line;
    const std::string tail = line.substr(last + 1);
    char* end = nullptr;
    std::strtod(tail.c_str(), &end);
    // The whole tail must parse as a number. An empty tail needs its own test: strtod then stops
    // where it began, which is also the end of the string, and the comparison alone would take it
    // for a number.
    if (tail.empty() || end != tail.c_str() + tail.size())
        return line;
    return Trim(line.substr(0, last));
}

// Puts a and b in place of the first two "%s" of fmt by plain text replacement, so a percent sign
// in either text has no effect. fmt must hold two "%s": with fewer, replace gets npos and throws.
std::string Printf(const char* fmt, const std::string& a, const std::string& b) {
    std::string out = fmt;
    size_t p = out.find("%s");
    out.replace(p, 2, a);
    // The search resumes behind the inserted text, so a "%s" that is part of a is not taken for
    // the second slot.
    p = out.find("%s", p + a.size());
    out.replace(p, 2, b);
    return out;
}

} // namespace

// One shared set of hooks, built on the first call and handed out by reference; what a caller sets
// here is what ViewOf later reads.
WordReportHooks& GetWordReportHooks() {
    static WordReportHooks hooks;
    return hooks;
}

// Gives three decimals when decimals is 3 and two for any other value. The small addend lifts
// exact ties: 0.125 at two decimals prints as 0.13, where plain formatting would round to the even
// digit, 0.12. It is added to negative values as well, so -0.125 moves towards zero and prints as
// -0.12.
std::string FormatDisp(float value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, decimals == 3 ? "%.3f" : "%.2f", static_cast<double>(value + 0.000052f));
    std::string text = buf;
    DropNegativeZero(text); // a value that rounds to zero reads without a sign, as in the view
    return text;
}

CWordOffice::CWordOffice() = default;
CWordOffice::~CWordOffice() = default;

// Replaces any document held before. When the template cannot be opened the new object stays in
// m_wdDoc, so Error() can still ask it for the reason; on success the current range is the whole
// document.
int CWordOffice::Create(const std::string& templatePath) {
    m_wdDoc = std::make_unique<docx::Document>();
    if (!m_wdDoc->Create(templatePath))
        return 0;
    m_wdRange = docx::Range{};
    m_wdRange.kind = docx::Range::Whole;
    return 1;
}

int CWordOffice::SaveAs(const std::string& path) {
    if (!m_wdDoc)
        return 0;
    return m_wdDoc->SaveAs(path) ? 1 : 0;
}

// Forgets the current table, bookmark and range but keeps m_wdDoc, so Failed() and Error() still
// answer from the document afterwards. The argument has no effect.
void CWordOffice::Close(bool) {
    m_wdTable = -1;
    m_wdBookmark.clear();
    m_wdRange = {};
}

// Having no document counts as a failure, so a caller can test this without knowing whether Create
// was called.
bool CWordOffice::Failed() const {
    return !m_wdDoc || m_wdDoc->Failed();
}
std::string CWordOffice::Error() const {
    return m_wdDoc ? m_wdDoc->Error() : "no document";
}

// Takes over the picture file: it is deleted once the document has accepted it, and left on disk
// when the insertion fails. The bookmark becomes the current range in both cases.
bool CWordOffice::InsertPictureAtBookmark(const std::string& picture, const std::string& bookmark) {
    if (!m_wdDoc)
        return false;
    m_wdBookmark = bookmark;
    m_wdRange = docx::Range{docx::Range::Bookmark, bookmark};
    if (!m_wdDoc->InsertPicture(m_wdRange, picture))
        return false;
    ::unlink(picture.c_str());
    return true;
}

// Inserts at m_wdRange, so the place is set by whichever call moved that range last, such as
// CellText or WriteMarkedHead. The picture file is deleted after a successful insertion only.
bool CWordOffice::InsertPicture(const std::string& picture, double maxHeight) {
    if (!m_wdDoc)
        return false;
    if (!m_wdDoc->InsertPicture(m_wdRange, picture, maxHeight))
        return false;
    ::unlink(picture.c_str());
    return true;
}

double CWordOffice::LineHeight(double size) {
    // The report's pages set their lines on a grid of 15.6 points (the template's): a line takes
    // as many steps of it as its font's height, at most 1.45 times its size, needs.
    constexpr double kLinePitch = 15.6;
    // 10.5 points need 15.225, one step of 15.6; 18 points need 26.1, two steps, 31.2. The tiny
    // subtraction keeps a height that is an exact multiple of the pitch from being rounded up a
    // step, and the lower bound gives even size 0 one line.
    return std::max(1.0, std::ceil(1.45 * size / kLinePitch - 1e-9)) * kLinePitch;
}

// Height left for one picture when rows of them share the page with a curve head. The bookmark
// must be a name returned by WriteMarkedHead for kinds 3 to 6, since those alone record a head
// height; an unknown name, no document or fewer than one row gives 0.
double CWordOffice::CurvePictureRoom(const std::string& bookmark, int rows) const {
    const auto it = m_CurveHeadHeight.find(bookmark);
    if (!m_wdDoc || it == m_CurveHeadHeight.end() || rows < 1)
        return 0;
    // The page's text height: A4 less the top margin and what the footer takes at the bottom
    // (its distance from the edge, its line and the space above it); a row takes its picture and
    // a line's spacing.
    const double body = 842.0 - 72.0 - std::max(m_wdDoc->BottomMargin(), 72.0);
    // a picture's line is set on the line grid as well: up to one step of it more than the picture
    const double room = (body - it->second) / rows - LineHeight(10.5);
    // With a bottom margin of 72 the body is 698; a head of 46.8 and two rows leave 651.2 / 2 -
    // 15.6 = 310 for each picture. Room of 60 or less is reported as 0, the same answer as for an
    // unknown head.
    return room > 60.0 ? room : 0;
}

// Estimates how many body rows of the current table fit on a page below the title and headingRows
// head rows. It reads the fonts the head cells have at the time of the call, so a later font
// change makes the result stale.
int CWordOffice::LevelRowsPerPage(int headingRows) const {
    if (!m_wdDoc || m_wdTable < 0)
        return 1;
    docx::Document& d = *m_wdDoc;
    // A line of text takes at most 1.6 times its font size; a body row is one line of at most
    // 10.5 pt and its borders. The rows of the head block are a line each, the two column-head
    // rows under them up to three lines each (heads wrapped at their units); the title above the
    // table takes two lines of 18 pt.
    auto line = [](double size) { return 1.6 * size; };
    const double bodyRow = line(10.5) + 3.0;
    double used = 2.0 * line(18.0);
    // A row's height follows the largest font among its cells, with 10.5 as the least; heading
    // rows that the table does not have are not counted.
    for (int r = 1; r <= headingRows && r <= d.RowCount(m_wdTable); ++r) {
        double size = 10.5;
        for (int c = 1; c <= d.CellCount(m_wdTable, r); ++c)
            if (docx::CharFormat* f = d.CellFont(m_wdTable, r, c))
                size = std::max(size, f->size);
        // The last two heading rows are the column heads and are allowed three lines each. At 10.5
        // points such a row takes 3 * 16.8 + 3 = 53.4.
        used += (r > headingRows - 2 ? 3.0 : 1.0) * line(size) + 3.0;
    }
    // For a text height of 698 and two heading rows at 10.5 points: 698 - 57.6 - 106.8 = 533.6,
    // divided by 19.8 gives 26 whole rows.
    const int rows = static_cast<int>((d.TextHeight() - used) / bodyRow);
    // A head that fills the page or more would give zero or a negative count; the result is at
    // least 1.
    return std::max(1, rows);
}

// Cuts rows first to last of the current table into pieces of at most perPage rows, ties the rows
// of each piece together and returns the pieces as inclusive row pairs. An empty range or no
// document gives an empty list.
std::vector<std::pair<int, int>> CWordOffice::KeepLevelOnPages(int first, int last, int perPage) {
    std::vector<std::pair<int, int>> pieces;
    if (!m_wdDoc || last < first)
        return pieces;
    const int n = last - first + 1;
    // Division rounded up; a perPage below 1 counts as 1, which also avoids dividing by zero.
    const int count = (n + std::max(1, perPage) - 1) / std::max(1, perPage);
    for (int k = 0, start = first; k < count; ++k) {
        // Ends are computed from the total rather than by adding perPage, so piece lengths differ
        // by at most one row and no short remainder is left over. Rows 5 to 14 at 4 per page give
        // three pieces: 5-7, 8-10 and 11-14.
        const int end = first + (n * (k + 1)) / count - 1;
        pieces.emplace_back(start, end);
        // every row but the piece's last stays on the page of the row after it
        for (int r = start; r < end; ++r)
            m_wdDoc->SetRowKeepWithNext(m_wdTable, r, true);
        start = end + 1;
    }
    return pieces;
}

// Lowers head fonts that are larger than the body's, and never raises one. The body size is taken
// from the table's last row at the time of the call, so the body font has to be settled first.
void CWordOffice::MatchHeadBlock(int headRows) {
    if (!m_wdDoc || m_wdTable < 0 || headRows < 1)
        return;
    docx::Document& d = *m_wdDoc;
    const int last = d.RowCount(m_wdTable);
    if (last <= headRows)
        return;
    double body = 0;
    for (int c = 1; c <= d.CellCount(m_wdTable, last); ++c)
        if (const docx::CharFormat* f = d.CellFont(m_wdTable, last, c))
            body = std::max(body, f->size);
    // No cell of the last row reported a font; going on would set the head's fonts to size 0.
    if (body <= 0)
        return;
    for (int r = 1; r <= headRows; ++r)
        for (int c = 1; c <= d.CellCount(m_wdTable, r); ++c)
            if (docx::CharFormat* f = d.CellFont(m_wdTable, r, c); f && f->size > body)
                f->size = body;
}

// Counts flags equal to 1 exactly; other nonzero values do not count as selected.
int CWordOffice::CountSelected(const uint8_t* flags, int count) {
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += flags[i] == 1;
    return n;
}

int CWordOffice::CountSelected(const bool* flags, int count) {
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += flags[i] ? 1 : 0;
    return n;
}

// firstRow is exclusive and endRow inclusive, so a caller can pass its number of head rows to
// leave the head out: 3 and 5 border rows 4 and 5.
void CWordOffice::SetCellBorders(int firstRow, int endRow, int columnCount) {
    if (endRow <= firstRow || columnCount <= 0 || !m_wdDoc)
        return;
    for (int r = firstRow + 1; r <= endRow; ++r)
        for (int c = 1; c <= columnCount; ++c)
            m_wdDoc->SetCellBorders(m_wdTable, r, c, true);
}

// With frame set, the borders belong to the whole table. Without it the table's own borders are
// switched off and the cells below firstRow get theirs one by one, leaving the head rows open. A
// document must be open.
void CWordOffice::SetTableFrame(bool frame, int firstRow, int endRow, int columnCount) {
    if (frame) {
        m_wdDoc->SetTableBorders(m_wdTable, true);
        return;
    }
    m_wdDoc->SetTableBorders(m_wdTable, false);
    SetCellBorders(firstRow, endRow, columnCount);
}

// ---- Template bookmarks ----

std::vector<BM_valueStruct>& CWordOffice::MakeBookmarkValues(std::vector<BM_valueStruct>& list,
                                                             std::array<std::string, 15>& info, int) {
    // Pairs a bookmark key with its index in info. The order counts where a bookmark name contains
    // two keys, because FillBookmarks takes the first match in the list.
    static const std::pair<const char*, int> keys[] = {
        {"TestType", 12},   {"ProjectName", 0},  {"Stakeno", 1},   {"TestTime", 3}, {"MaxPower", 4},
        {"StakeLength", 5}, {"StakeDimeter", 6}, {"BoardArea", 9}, {"Jackno", 7},   {"CorpName", 10}};
    for (const auto& [key, line] : keys) {
        // Trims the caller's info in place. Entry 12 keeps its coefficient there; TypeNameOf
        // shortens only the value put into the list.
        info[line] = Trim(info[line]);
        list.emplace_back(key, line == 12 ? TypeNameOf(info[line]) : info[line]);
    }
    return list;
}

void CWordOffice::FillBookmarks(std::vector<BM_valueStruct> list) {
    if (!m_wdDoc)
        return;
    // The names are copied before any text is inserted, so the loop does not depend on what the
    // insertions do to the document's bookmarks.
    const std::vector<std::string> names = m_wdDoc->BookmarkNames();
    for (const std::string& name : names) {
        m_wdBookmark = name;
        // A key matches anywhere in the bookmark's name, so one value can fill several places, for
        // instance "ProjectName" and "ProjectName2". The first matching entry wins, and a bookmark
        // without a match gets no text.
        for (const BM_valueStruct& v : list)
            if (name.find(v.m_strKey) != std::string::npos) {
                m_wdRange = docx::Range{docx::Range::Bookmark, name};
                m_wdDoc->InsertAfterBookmark(name, v.m_strValue);
                break;
            }
    }
}

// ---- Helpers ----

const CTestData& CWordOffice::Rec(CQEL_VZIVDoc* doc) const {
    // A record set in m_pData takes precedence over the document's own; RawRows follows the same
    // rule for the raw rows. doc may be null only while the override is set.
    return m_pData ? *m_pData : doc->m_TestData;
}

const RowVector* CWordOffice::RawRows(CQEL_VZIVDoc* doc) const {
    return m_pRawRows ? m_pRawRows : &doc->m_SavedData.m_vRawData.vec();
}

// The view set on this object comes first, then the one the hook finds. The result can be null,
// and the callers here then do without print settings.
CReportView* CWordOffice::ViewOf(CQEL_VZIVDoc* doc) const {
    if (m_pView)
        return m_pView;
    auto& h = GetWordReportHooks();
    return h.viewOf ? h.viewOf(*doc) : nullptr;
}

std::string CWordOffice::TitleFont() {
    return theApp.m_nLanguage == 1 ? "Arial" : "宋体";
}

// Counts layout rows whose entry 3, the number of cells in the row, is above zero. WriteHeadItems
// skips rows by the same test, so a table made with this many rows has one for each row it writes.
int CWordOffice::CountHeadRows(const CQEL_VZIVDoc* doc) {
    short h = 0;
    for (int i = 0; i < 30; ++i)
        if (doc->m_PrintHeadLayout[i][3] > 0)
            ++h;
    return h;
}

// Also makes the cell the current range, so a following InsertPicture goes into this cell.
void CWordOffice::CellText(int row, int cell, const std::string& text) {
    m_wdRange = docx::Range{docx::Range::Cell, "", m_wdTable, row, cell};
    m_wdDoc->SetCellText(m_wdTable, row, cell, text);
}

// Sets name and size only; a cell for which the document returns no font is passed over.
void CWordOffice::CellFont(int row, int cell, const std::string& font, double size) {
    if (docx::CharFormat* f = m_wdDoc->CellFont(m_wdTable, row, cell)) {
        f->font = font;
        f->size = size;
    }
}

void CWordOffice::Merge(int r1, int c1, int r2, int c2) {
    m_wdDoc->Merge(m_wdTable, r1, c1, r2, c2);
}

// Formats and types the title, then puts the font and alignment back, so that what is typed next
// starts left-aligned, not bold and at 10.5 points. An empty bodyFont means the title font.
void CWordOffice::WriteTitle(const std::string& title, const std::string& bodyFont) {
    docx::Document& d = *m_wdDoc;
    d.EndKey();
    d.Font().font = TitleFont();
    d.Font().size = 18;
    d.Font().bold = true;
    d.SetAlignment(1);
    d.TypeText(title);
    d.SetKeepWithNext(true); // a title stands on the page of its table
    d.TypeParagraph();
    // From here on the settings apply to the paragraph after the title, so they must follow
    // TypeParagraph.
    d.SetSingleSpacing();
    d.SetAlignment(0);
    d.Font().color = 0;
    d.Font().font = bodyFont.empty() ? TitleFont() : bodyFont;
    d.Font().bold = false;
    d.Font().size = 10.5;
}

// Fills up to H table rows from firstRow with the head items. Each of these rows must still be a
// single cell, since it is split here into its number of items. Fonts are set only when setFont is
// true and ps is given.
void CWordOffice::WriteHeadItems(CQEL_VZIVDoc* doc, int firstRow, int H, const char* format, bool setFont,
                                 bool itemFrame, const PrintInfo_Struct* ps) {
    int t = firstRow;
    size_t i = 0;
    // Three counters run side by side: row walks the layout, t moves on only for rows that have
    // cells, and i numbers the items across rows. Cell counts 2, 0, 3 put items 0-1 in the first
    // table row and items 2-4 in the second.
    for (int row = 0; row < 30 && t < firstRow + H; ++row) {
        int c = doc->m_PrintHeadLayout[row][3];
        if (c <= 0)
            continue;
        if (setFont && ps)
            CellFont(t, 1, ps->m_strpheadfont, ps->m_npheadhei);
        m_wdDoc->Split(m_wdTable, t, 1, c);
        for (int j = 1; j <= c; ++j, ++i) {
            // Keys and values are checked separately because their lists may differ in length; a
            // missing one stays empty. Those found are also written back trimmed to the document.
            std::string key, value;
            if (i < doc->m_PrintHeadKeys.size())
                key = doc->m_PrintHeadKeys[i] = Trim(doc->m_PrintHeadKeys[i]);
            if (i < doc->m_PrintHeadValues.size())
                value = doc->m_PrintHeadValues[i] = Trim(doc->m_PrintHeadValues[i]);
            // The outer Trim removes the blanks that the format leaves behind the colon when the
            // value is empty.
            CellText(t, j, Trim(Printf(format, key, value)));
            if (setFont && ps)
                CellFont(t, j, ps->m_strpheadfont, ps->m_npheadhei);
            if (!itemFrame)
                m_wdDoc->SetCellBorders(m_wdTable, t, j, false);
        }
        ++t;
    }
}

// Puts the head items into the first H rows of a table that already exists. Those rows must be
// single cells for the split in WriteHeadItems: mergeRows joins their C columns first, and without
// it the caller must pass such rows.
void CWordOffice::WriteEndHeadBlock(CQEL_VZIVDoc* doc, CReportView* view, int H, int C, bool mergeRows,
                                    bool itemFrame) {
    docx::Document& d = *m_wdDoc;
    if (mergeRows)
        for (int r = 1; r <= H; ++r)
            Merge(r, 1, r, C);
    d.SetTableBorders(m_wdTable, true);
    d.SetVerticalCentre(m_wdTable);
    const PrintInfo_Struct* ps = view ? &view->PrintSettings() : nullptr;
    if (H > 0)
        WriteHeadItems(doc, 1, H, "%s:  %s", true, itemFrame, ps);
    // Done last, after WriteHeadItems may have switched off the borders of the items above. A
    // table that ends with the head has no such row.
    if (H + 1 <= d.RowCount(m_wdTable))
        d.SetRowBorders(m_wdTable, H + 1, true);
}

// ---- Section heads ----

std::string CWordOffice::AddMarkedHead(const std::string& title, int kind, int index, CReportView* view,
                                       CQEL_VZIVDoc* doc, bool pageBreak) {
    return WriteMarkedHead(title, kind, index, view, doc, pageBreak);
}

// Writes the title, the table under it and a bookmark for the section's content, and returns the
// bookmark's name, or an empty string without a document. Kinds 1, 2 and 8 get head items alone;
// the other kinds add a row block of load levels, except in a horizontal test, where the title
// stands alone. Kinds 3 to 6 also record the height used, for CurvePictureRoom.
std::string CWordOffice::WriteMarkedHead(const std::string& title, int kind, int index, CReportView* view,
                                         CQEL_VZIVDoc* doc, bool pageBreak) {
    if (!m_wdDoc || !doc)
        return {};
    docx::Document& d = *m_wdDoc;
    const bool english = theApp.m_nLanguage != 0;
    const std::string font = TitleFont();
    d.EndKey();
    if (kind == 6)
        d.InsertPageBreak();
    // m_wdTable keeps pointing at an earlier section's table when this head adds none; comparing
    // with this value later tells the two cases apart.
    const int tableBefore = m_wdTable;
    WriteTitle(title, font);
    const int H = CountHeadRows(doc);
    const PrintInfo_Struct* ps = view ? &view->PrintSettings() : nullptr;
    // FitColumns may give up part of the padding asked for, so the value it returns is kept here
    // and used when the lines of the level rows are counted.
    double levelPadding = 0; // the room the level rows keep beside their texts

    if (kind == 1 || kind == 2 || kind == 8) {
        d.Font().font = font;
        d.Font().size = 10.5;
        if (H > 0) {
            m_wdRange = d.SelectionRange();
            m_wdTable = d.AddTable(m_wdRange, H, 1);
            d.SetPaddingZero(m_wdTable);
            d.SetVerticalCentre(m_wdTable);
            if (ps)
                CellFont(1, 1, ps->m_strpheadfont, ps->m_npheadhei);
            for (int r = 2; r <= H && ps; ++r)
                CellFont(r, 1, ps->m_strpheadfont, ps->m_npheadhei);
            // Read before WriteHeadItems splits the row: afterwards cell 1 would be only a part of
            // the table's width.
            float w = static_cast<float>(d.CellWidth(m_wdTable, 1, 1));
            if (kind == 2)
                m_fXBHeadWidth = w;
            if (kind == 8)
                m_fYSHeadWidth = w;
            WriteHeadItems(doc, 1, H, "%s:%s", false, true, nullptr);
        } else {
            // no head items: the body stands alone, as wide as the text
            if (kind == 2)
                m_fXBHeadWidth = static_cast<float>(d.TextWidth());
            if (kind == 8)
                m_fYSHeadWidth = static_cast<float>(d.TextWidth());
        }
        (kind == 1 ? m_nZBHeadRows : kind == 2 ? m_nXBHeadRows : m_nYSHeadRows) = H;
    } else if (!doc->IsHorizontalTest()) {
        d.Font().font = font;
        d.Font().size = 10.5;
        const CTestData& rec = Rec(doc);
        const std::vector<Ztable_Struct>& sum = rec.m_vZtable;
        // level count
        const int s = static_cast<int>(sum.size());
        // A single record starts at 1, so that it still counts as loading; n then becomes 2 and
        // the second level cell stays blank.
        int i = s == 1 ? 1 : 0;
        // Moves i to the last record before the load falls, equal loads included: 100, 200, 300,
        // 200, 0 stop at i = 2, three levels. A fall right at the start is passed over when the
        // third record rises again: 300, 100, 200 also give three. The s < 3 test comes before
        // sum[2] is read.
        while (i + 1 < s) {
            if (sum[i + 1].m_fLoad >= sum[i].m_fLoad)
                ++i;
            else if (i > 0 || s < 3)
                break;
            else if (sum[2].m_fLoad >= sum[1].m_fLoad)
                i = 1;
            else
                break; // three falling loads: no loading levels
        }
        // Zero means no loading was found, and the level rows are then left out.
        const int n = i > 0 ? i + 1 : 0;
        int g1 = 0, g3 = 0;
        const bool both = rec.CountChannelGroups(g1, g3);
        const bool levels = ps && ps->m_PrintSTotleTable && n > 0 && !doc->IsHorizontalTest();
        const bool perClass = ps && ps->m_PrintPerClassSettlement;
        // Must match the number of entries put into rows below, because entry k is written to
        // table row H + 1 + k. Load and total make 2, perClass or both adds one, and the two
        // together make 5.
        int R = H;
        if (levels) {
            R = H + 2;
            if (perClass)
                ++R;
            if (both)
                ++R;
            if (perClass && both)
                ++R;
        }
        if (R > 0) {
            m_wdRange = d.SelectionRange();
            m_wdTable = d.AddTable(m_wdRange, R, 1);
            d.SetPaddingZero(m_wdTable);
            // The rows are still undivided at this point, hence one column. Only the rows below
            // the H head rows get cell borders when the frame is off.
            SetTableFrame(ps && ps->m_bQXpheadFrame, H, R, 1);
            d.SetVerticalCentre(m_wdTable);
            for (int r = 1; r <= R && ps; ++r)
                CellFont(r, 1, ps->m_strpheadfont, ps->m_npheadhei);
            WriteHeadItems(doc, 1, H, "%s:  %s", false, true, nullptr);
        }
        if (levels) {
            const std::string& typeName = doc->m_InitSetDlg.m_strComboExpType;
            const bool selfBalanced = typeName == g_strExpSelfBalanced;
            // With m_nKp set, loads are divided by the board area and shown in kPa; the lower
            // bound of 0.01 keeps an area of zero from dividing by zero. Otherwise the divisor is
            // 1 and loads stay in kN.
            const float area =
                doc->m_InitSetDlg.m_nKp != 0 ? std::max(doc->m_InitSetDlg.m_fBoardArea, 0.01f) : 1.0f;
            const int loadDec = doc->IsOneDecimalReport() ? 1 : 0;
            // With both groups present the figures keep two decimals even if the document asks for
            // three, in line with the downward rows, which have a fixed two.
            const int dispDec = !both && doc->GetDisplacementDecimals() == 3 ? 3 : 2;
            std::string totalLabel, levelLabel;
            if (g3 > 0 && selfBalanced) {
                totalLabel = g_strTotal + g_strUpward + "(mm)";
                levelLabel = english ? "Upward of this level(mm)" : "本级向上位移(mm)";
            } else if (g3 > 0) {
                totalLabel = g_strTotal + g_strUpPull + "(mm)";
                levelLabel = english ? "Up-pull of this level(mm)" : "本级上拔(mm)";
            } else if (selfBalanced) {
                totalLabel = g_strTotal + g_strDownward + "(mm)";
                levelLabel = english ? "Downward of this level(mm)" : "本级向下位移(mm)";
            } else {
                totalLabel = g_strTotal + g_strSettlement + "(mm)";
                levelLabel = english ? "Settlement of this level(mm)" : "本级沉降(mm)";
            }
            const std::string downTotal = g_strTotal + " " + g_strDownward + "(mm)";
            const std::string downLevel = english ? "Downward of this level(mm)" : "本级向下位移(mm)";
            // With both groups the level and total rows read m_vZtableB, while the loads and the
            // downward rows read the main table.
            const std::vector<Ztable_Struct>& first = both ? rec.m_vZtableB : sum;
            enum Value { Load, Level, Total, DownLevel, DownTotal };
            std::vector<std::pair<std::string, Value>> rows = {
                {g_strLoad + (doc->m_InitSetDlg.m_nKp ? "(kPa)" : "(kN)"), Load}};
            if (perClass) {
                rows.push_back({levelLabel, Level});
                rows.push_back({totalLabel, Total});
                if (both) {
                    rows.push_back({downLevel, DownLevel});
                    rows.push_back({downTotal, DownTotal});
                }
            } else {
                rows.push_back({totalLabel, Total});
                if (both)
                    rows.push_back({downTotal, DownTotal});
            }
            for (size_t k = 0; k < rows.size(); ++k) {
                const int r = H + 1 + static_cast<int>(k);
                // Two cells more than levels are made and the first two are joined for the label,
                // so level lv stands in cell lv + 1. For 8 levels, 10 cells become a label and 8
                // figures.
                d.Split(m_wdTable, r, 1, n + 2);
                Merge(r, 1, r, 2);
                CellFont(r, 1, font, 10.5);
                CellText(r, 1, Trim(rows[k].first));
                for (int lv = 1; lv <= n; ++lv) {
                    CellFont(r, lv + 1, "Calibri", 10.5);
                    // Keeps a level without a record blank, which happens when a single record
                    // yields two level cells. It also bounds the reads of sum below.
                    if (lv - 1 >= s)
                        continue;
                    std::string text;
                    switch (rows[k].second) {
                    case Load:
                        text = FormatFloat(sum[lv - 1].m_fLoad / area + 0.000005f, loadDec);
                        break;
                    // the level figures rounded as the summary table states them
                    case Level:
                        // first can be shorter than sum when it is m_vZtableB; a level it lacks is
                        // left empty.
                        text = lv - 1 < static_cast<int>(first.size())
                                   ? FormatHalfUp(first[lv - 1].m_fLevelDisp, dispDec)
                                   : "";
                        break;
                    case Total:
                        text = lv - 1 < static_cast<int>(first.size())
                                   ? FormatHalfUp(first[lv - 1].m_fTotalDisp, dispDec)
                                   : "";
                        break;
                    case DownLevel:
                        text = FormatHalfUp(sum[lv - 1].m_fLevelDisp, 2);
                        break;
                    case DownTotal:
                        text = FormatHalfUp(sum[lv - 1].m_fTotalDisp, 2);
                        break;
                    }
                    CellText(r, lv + 1, Trim(text));
                    // centred: the room the fitting keeps beside a figure falls on both its sides
                    d.SetCellAlignment(m_wdTable, r, lv + 1, 1);
                }
            }
            // Many levels: no load or settlement may break over two lines.
            levelPadding = tablefit::FitColumns(d, m_wdTable, H + 1, 7.5, tablefit::TextWidth,
                                                tablefit::kLeastReportFont, tablefit::kLevelRowPadding)
                               .padding;
        }
    }

    // Indexed by kind. Kind 7 has no prefix, and a kind outside 1 to 8 is not looked up, so its
    // bookmark is the bare index.
    static const char* prefix[] = {
        "",           "ZTable000", "XTable000", "QSImage000", "SlgQImage000", "SlgtImage000",
        "StImage000", "",          "OTable000"};
    // True only if this call added a table; otherwise the row flags and heights below would be
    // taken from an earlier section's table.
    const bool curveHead = kind >= 3 && kind <= 6 && m_wdTable >= 0 && m_wdTable != tableBefore;
    d.EndKey();
    if (curveHead) {
        // A curve head stands on the page of its pictures: its rows and the paragraphs between
        // it and the pictures keep with what follows them.
        for (int r = 1; r <= d.RowCount(m_wdTable); ++r)
            d.SetRowKeepWithNext(m_wdTable, r, true);
        d.SetKeepWithNext(true);
    }
    if (kind >= 3 && kind <= 6) {
        d.TypeParagraph();
        d.SetAlignment(1);
        if (curveHead && kind == 6)
            d.SetKeepWithNext(true); // the time curves' table follows this paragraph
    }
    // Becomes the place where the next InsertPicture call puts its picture.
    m_wdRange = d.SelectionRange();
    // Kind 4 with index 2 gives "SlgQImage0002".
    std::string name = (kind >= 1 && kind <= 8 ? prefix[kind] : "") + std::to_string(index);
    if (kind >= 3 && kind <= 6) {
        // What the section takes above its pictures on the page: the title, the head items a line
        // each, the level rows the lines their texts take, the paragraphs before the pictures.
        const int rows = curveHead ? d.RowCount(m_wdTable) : 0;
        auto size = [&](int r, int c) {
            const docx::CharFormat* f = d.CellFont(m_wdTable, r, c);
            return f && f->size > 0 ? f->size : 10.5;
        };
        // The title takes 31.2 and each paragraph 15.6, so a head without a table comes to 46.8,
        // or 62.4 for kind 6.
        double height = LineHeight(18.0) + (kind == 6 ? 2 : 1) * LineHeight(10.5);
        for (int r = 1; r <= rows; ++r) {
            double row = 0;
            for (int c = 1; c <= d.CellCount(m_wdTable, r); ++c) {
                const docx::CharFormat* f = d.CellFont(m_wdTable, r, c);
                const int lines = r <= H || !f ? 1
                                               : tablefit::LineCount(d.CellText(m_wdTable, r, c), f->font, f->size,
                                                                     d.CellWidth(m_wdTable, r, c), levelPadding);
                // The cell needing the most height sets the row's: a text on two lines at 10.5
                // points makes it 31.2, and 32.2 with its rule. Head item rows count as one line
                // whatever their text.
                row = std::max(row, std::max(lines, 1) * LineHeight(size(r, c)));
            }
            height += row + 1.0; // and its rule
        }
        // Stored under the name returned to the caller, which is the key CurvePictureRoom looks
        // up; writing the same name again replaces the height.
        m_CurveHeadHeight[name] = height;
    }
    d.AddBookmark(name);
    m_wdBookmark = name;
    // The break follows the bookmark, so the bookmark is placed ahead of it. Kinds 5 and 6 ignore
    // pageBreak; kind 6 has already had a break before its title.
    if (pageBreak && (kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 8))
        d.InsertPageBreak();
    return name;
}
