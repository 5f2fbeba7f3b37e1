// The editing operations of docx::Document: cursor, typing, tables, borders, bookmarks.
#include "platform/office/docxdocument_impl.h"

#include <algorithm>
#include <cmath>

namespace docx {

namespace {

// Counts every byte that is not a continuation byte (10xxxxxx), so "aé" (61 C3 A9) gives 2. Cursor
// offsets are kept in these characters, not in bytes.
size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// Byte position of the character `chars` in s.
size_t Utf8Offset(std::string_view s, size_t chars) {
    // Each round passes one lead byte and the continuation bytes behind it: for "aéb" and 2
    // characters the result is 3. A count past the end gives s.size().
    size_t i = 0;
    while (i < s.size() && chars > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
        --chars;
    }
    return i;
}

// TypeText extends the run before the cursor only when these four fields agree; a difference in
// one of them starts a new run.
bool SameFormat(const CharFormat& a, const CharFormat& b) {
    return a.font == b.font && a.size == b.size && a.bold == b.bold && a.color == b.color;
}

// A paragraph holding nothing but bookmarks counts as empty, which lets AddTable turn it into a
// table. Only the kind is looked at, so even a text item with no characters would make it
// non-empty.
bool IsEmptyPara(const Para& p) {
    for (const auto& in : p.items)
        if (in.kind != Inline::Bookmark)
            return false;
    return true;
}

} // namespace

// The unit of all cursor offsets: a text run counts its characters, a bookmark takes no room, and
// a page break or field counts as one character.
size_t InlineLength(const Inline& in) {
    switch (in.kind) {
    case Inline::Text:
        return Utf8Length(in.text);
    case Inline::Bookmark:
        return 0;
    default:
        return 1;
    }
}

size_t ParaLength(const Para& p) {
    size_t n = 0;
    for (const auto& in : p.items)
        n += InlineLength(in);
    return n;
}

// Returns the item index at which something inserted at character `offset` belongs, cutting a text
// run in two if the offset falls inside it. With the single run "abcd" and offset 2 the items
// become "ab" and "cd" and the result is 1. An offset past the end gives items.size(). The
// insertion can move the items, so take references to them only after this call.
size_t SplitAt(Para& p, size_t offset) {
    size_t pos = 0;
    for (size_t i = 0; i < p.items.size(); ++i) {
        size_t len = InlineLength(p.items[i]);
        if (offset == pos) {
            // after the bookmarks standing at this place
            while (i < p.items.size() && p.items[i].kind == Inline::Bookmark)
                ++i;
            return i;
        }
        // Only a text run can be longer than 1, so nothing else is ever cut here. The offset lies
        // strictly inside the run, which leaves both halves non-empty.
        if (offset < pos + len) { // inside a text run
            // The tail starts as a copy of the whole item, so both halves keep the same format.
            Inline tail = p.items[i];
            size_t cut = Utf8Offset(p.items[i].text, offset - pos);
            tail.text = p.items[i].text.substr(cut);
            p.items[i].text.resize(cut);
            p.items.insert(p.items.begin() + static_cast<long>(i) + 1, std::move(tail));
            return i + 1;
        }
        pos += len;
    }
    return p.items.size();
}

Document::Document() : d(std::make_unique<Impl>()) {}
Document::~Document() = default;

// Keeps the first error and ignores later ones while it stands, so the message names the cause and
// not its consequences. The constant false lets callers write `return Fail(...)`.
bool Document::Fail(std::string text) {
    if (m_error.empty())
        m_error = std::move(text);
    return false;
}

// A point is 20 twips: a page 12240 wide with margins of 1440 on both sides gives 9360 / 20 = 468
// points.
double Document::TextWidth() const {
    return (d->pageWidthTwips - d->marginLeftTwips - d->marginRightTwips) / 20.0;
}

double Document::TextHeight() const {
    return (d->pageHeightTwips - std::abs(d->marginTopTwips) - m_bottomMarginTwips) / 20.0;
}

// Stored in whole twips, with negative values raised to 0: 10.03 points is 200.6 twips and is kept
// as 201.
void Document::SetBottomMargin(double points) {
    m_bottomMarginTwips = std::max(0.0, std::round(points * 20.0));
}

// ---- Cursor ----

void Document::SetAlignment(int align) {
    // m_para is the format that TypeParagraph and EndKey give to new paragraphs, so the setting
    // reaches the current paragraph and those started after it.
    m_para.align = std::clamp(align, 0, 2);
    if (Para* p = d->CurPara())
        p->pf.align = m_para.align;
}

void Document::SetSingleSpacing() {
    m_para.singleSpacing = true;
    if (Para* p = d->CurPara())
        p->pf.singleSpacing = true;
}

// Unlike the alignment, this is not written to m_para: a paragraph started afterwards does not
// inherit it, unless SeekView has since copied the flag from the paragraph it landed on.
void Document::SetKeepWithNext(bool on) {
    if (Para* p = d->CurPara())
        p->pf.keepNext = on;
}

// View 9 selects story 1, view 10 story 2 and every other value story 0. The story is switched
// before anything else, because S(), EndKey and CurPara work on the current one. At the end m_para
// takes over the format of the paragraph reached, so typing goes on in that story's style.
void Document::SeekView(int view) {
    int story = view == 9 ? 1 : view == 10 ? 2 : 0;
    d->cur.story = story;
    d->storyUsed[story] = true;
    Story& s = d->S();
    if (s.empty())
        s.push_back(Block{});
    EndKey();
    if (Para* p = d->CurPara())
        m_para = p->pf;
}

// Puts the cursor behind the last character of the story. When the story is empty or ends in a
// table, a paragraph in the format m_para is added first, since the cursor needs a paragraph to
// stand in.
void Document::EndKey() {
    Story& s = d->S();
    if (s.empty() || s.back().isTable) {
        Block b;
        b.para.pf = m_para;
        s.push_back(b);
    }
    d->cur.block = s.size() - 1;
    d->cur.offset = ParaLength(s.back().para);
}

void Document::TypeText(std::string_view text) {
    Para* p = d->CurPara();
    if (!p) {
        Fail("no paragraph at the cursor");
        return;
    }
    // Carriage returns are dropped while tabs and line feeds stay in the run. Text that is empty
    // after cleaning changes nothing and splits no run.
    std::string clean = CleanXmlText(text);
    clean.erase(std::remove(clean.begin(), clean.end(), '\r'), clean.end());
    if (clean.empty())
        return;
    size_t at = SplitAt(*p, d->cur.offset);
    // After a cut inside a run, item at - 1 is its first half, so text of the same format joins
    // that half: X typed at offset 2 of "abcd" gives "abX" and "cd". The test for at > 0 must come
    // first, as there is no item before index 0.
    if (at > 0 && p->items[at - 1].kind == Inline::Text && SameFormat(p->items[at - 1].fmt, m_font)) {
        p->items[at - 1].text += clean;
    } else {
        Inline in;
        in.text = clean;
        in.fmt = m_font;
        p->items.insert(p->items.begin() + static_cast<long>(at), std::move(in));
    }
    d->cur.offset += Utf8Length(clean);
}

// Splits the paragraph at the cursor. What follows the cursor moves into a new block that takes
// its format from m_para, not from the old paragraph. Bookmarks standing exactly at the cursor
// stay behind, because SplitAt returns the index after them.
void Document::TypeParagraph() {
    Para* p = d->CurPara();
    if (!p) {
        Fail("no paragraph at the cursor");
        return;
    }
    size_t at = SplitAt(*p, d->cur.offset);
    Block nb;
    nb.para.pf = m_para;
    nb.para.items.assign(p->items.begin() + static_cast<long>(at), p->items.end());
    p->items.erase(p->items.begin() + static_cast<long>(at), p->items.end());
    size_t pos = d->cur.block + 1;
    int story = d->cur.story;
    // `p` points into the story that grows here, so it must not be used after this call.
    d->InsertBlock(story, pos, std::move(nb));
    d->cur.block = pos;
    d->cur.offset = 0;
}

void Document::InsertPageBreak() {
    Para* p = d->CurPara();
    if (!p) {
        Fail("no paragraph at the cursor");
        return;
    }
    size_t at = SplitAt(*p, d->cur.offset);
    Inline in;
    in.kind = Inline::PageBreak;
    in.fmt = m_font;
    p->items.insert(p->items.begin() + static_cast<long>(at), in);
    // The break counts as one character. The cursor has to pass it before TypeParagraph splits,
    // otherwise the break would move into the new paragraph.
    d->cur.offset += 1;
    TypeParagraph();
}

// Crossing into the previous paragraph costs one step, as if its end were a character. From offset
// 1, with a paragraph of length 4 before it, three steps lead to offset 0, then to offset 4 of
// that paragraph, then to 3. The start of the story or a table stops the move with false, and the
// steps already made stay.
bool Document::MoveLeft(int n) {
    for (int i = 0; i < n; ++i) {
        if (d->cur.offset > 0) {
            --d->cur.offset;
            continue;
        }
        Story& s = d->S();
        if (d->cur.block == 0 || s[d->cur.block - 1].isTable)
            return false;
        --d->cur.block;
        d->cur.offset = ParaLength(s[d->cur.block].para);
    }
    return true;
}

// The mirror of MoveLeft: the step from the end of a paragraph to offset 0 of the next counts as
// one, and a table or the end of the story stops it.
bool Document::MoveRight(int n) {
    for (int i = 0; i < n; ++i) {
        Para* p = d->CurPara();
        if (!p)
            return false;
        if (d->cur.offset < ParaLength(*p)) {
            ++d->cur.offset;
            continue;
        }
        Story& s = d->S();
        if (d->cur.block + 1 >= s.size() || s[d->cur.block + 1].isTable)
            return false;
        ++d->cur.block;
        d->cur.offset = 0;
    }
    return true;
}

bool Document::Delete(int n) {
    for (int i = 0; i < n; ++i) {
        Para* p = d->CurPara();
        if (!p)
            return false;
        if (d->cur.offset < ParaLength(*p)) {
            // The split makes the character to delete the first one of an item, so it can be
            // removed without looking inside runs.
            size_t at = SplitAt(*p, d->cur.offset);
            // the next character: the start of item `at` (bookmarks are skipped by SplitAt)
            while (at < p->items.size() && InlineLength(p->items[at]) == 0)
                ++at;
            if (at >= p->items.size())
                return false;
            Inline& in = p->items[at];
            // A run of one character is removed as a whole; an empty run left behind would make
            // IsEmptyPara see content.
            if (in.kind == Inline::Text && InlineLength(in) > 1)
                in.text.erase(0, Utf8Offset(in.text, 1));
            else
                p->items.erase(p->items.begin() + static_cast<long>(at));
            continue;
        }
        // At the end of the paragraph: join the next paragraph. A paragraph that follows a
        // table and is the last of the story stays, the document must not end in a table.
        Story& s = d->S();
        size_t next = d->cur.block + 1;
        if (next >= s.size() || s[next].isTable)
            return false;
        // The items are taken out before EraseBlock removes their block. The joined text lives on
        // in the current paragraph's format, and the format of the following paragraph is lost.
        // The join uses up one of the `n` deletions.
        auto items = std::move(s[next].para.items);
        p->items.insert(p->items.end(), items.begin(), items.end());
        d->EraseBlock(d->cur.story, next);
    }
    return true;
}

bool Document::AddField(int type) {
    if (type != 33 && type != 26)
        return Fail("unknown field type");
    Para* p = d->CurPara();
    if (!p)
        return Fail("no paragraph at the cursor");
    size_t at = SplitAt(*p, d->cur.offset);
    Inline in;
    in.kind = Inline::Field;
    in.field = type;
    in.fmt = m_font;
    p->items.insert(p->items.begin() + static_cast<long>(at), in);
    // A field counts as one character in InlineLength, so the cursor steps over it by 1.
    d->cur.offset += 1;
    return true;
}

// The range only says "at the cursor" and holds no position. AddTable looks the cursor up when it
// is called, so moving the cursor in between changes the place.
Range Document::SelectionRange() const {
    Range r;
    r.kind = Range::Cursor;
    return r;
}

// ---- Tables ----

int Document::AddTable(const Range& at, int rows, int cols) {
    // The comma operator records the error through Fail and still returns -1 as the table index.
    if (rows < 1 || cols < 1 || rows > 100000 || cols > 63)
        return Fail("a table needs 1 to 100000 rows and 1 to 63 columns"), -1;
    int story = 0;
    size_t block = 0;
    if (at.kind == Range::Cursor) {
        if (!d->CurPara())
            return Fail("no paragraph at the cursor"), -1;
        story = d->cur.story;
        block = d->cur.block;
    } else if (at.kind == Range::Bookmark) {
        size_t item = 0;
        if (!d->FindBookmark(at.bookmark, story, block, item))
            return Fail("bookmark not found: " + at.bookmark), -1;
    } else {
        return Fail("a table cannot be added at this range"), -1;
    }
    Story& s = d->stories[story];
    // A copy, because the block is overwritten or erased further down while its bookmarks and
    // format are still needed.
    Para para = s[block].para;
    // Noted before blocks are inserted or erased, as the comparison of block numbers would mean
    // something else afterwards.
    const bool cursorHere = d->cur.story == story && d->cur.block == block;

    Row row;
    Cell cell;
    // The text width is shared out equally: 468 points over 4 columns gives cells of 117 points.
    cell.width = TextWidth() / cols;
    cell.fmt = m_font;
    Para cp;
    cp.pf = para.pf;
    cp.pf.keepNext = false; // what the table keeps with is the table's own
    cell.paras.push_back(cp);
    row.cells.assign(cols, cell);

    int t = -1;
    // A table directly before this block takes the new rows at its end instead of a second table
    // being created. The index returned is then that of the older table, whose existing rows still
    // come first: after 3 old rows the first new one is row 4.
    bool joined = block > 0 && s[block - 1].isTable;
    if (joined)
        t = s[block - 1].table;
    else {
        t = static_cast<int>(d->tables.size());
        d->tables.emplace_back();
    }
    // Taken only after emplace_back, which may move all tables and would leave an earlier
    // reference dangling.
    TableData& tab = d->tables[t];
    size_t firstNew = tab.rows.size();
    tab.rows.insert(tab.rows.end(), rows, row);

    if (IsEmptyPara(para)) {
        // The paragraph becomes the table; its bookmarks move into the first new cell.
        if (!para.items.empty())
            tab.rows[firstNew].cells[0].paras[0].items = para.items;
        if (joined)
            d->EraseBlock(story, block);
        else {
            s[block].isTable = true;
            s[block].table = t;
            s[block].para = Para{};
        }
        // Index of the block behind the table. With the paragraph at block 3, a joined table sits
        // at 2 and erasing the paragraph moved its follower to 3; a new table sits at 3 itself and
        // its follower at 4.
        size_t after = joined ? block : block + 1;
        // A paragraph is added when the table would otherwise end the story or touch another
        // table. This gives the cursor a place to stand and keeps the two tables separate.
        if (after >= s.size() || s[after].isTable) {
            Block b;
            b.para.pf = para.pf;
            b.para.pf.keepNext = false;
            d->InsertBlock(story, after, b);
        }
        if (cursorHere) {
            d->cur.block = after;
            d->cur.offset = 0;
        }
    } else if (!joined) {
        // The paragraph has content and stays, with the table put in front of it as a block of its
        // own. After a join nothing more is needed, since the rows are already in the table above.
        Block tb;
        tb.isTable = true;
        tb.table = t;
        d->InsertBlock(story, block, tb);
    }
    m_lastTable = t;
    return t;
}

// Tables are numbered from 0, rows and cells from 1. An unknown table has 0 rows.
int Document::RowCount(int table) const {
    if (table < 0 || table >= static_cast<int>(d->tables.size()))
        return 0;
    return static_cast<int>(d->tables[table].rows.size());
}

int Document::CellCount(int table, int row) const {
    // This also covers a bad table number: RowCount is then 0, no row passes, and tables[table] is
    // never indexed.
    if (row < 1 || row > RowCount(table))
        return 0;
    return static_cast<int>(d->tables[table].rows[row - 1].cells.size());
}

namespace {
// Distance in points from the left edge of the row to cell `idx`, counted from 0; `idx` must not
// exceed the number of cells.
double CellStart(const Row& row, size_t idx) {
    double x = 0;
    for (size_t i = 0; i < idx; ++i)
        x += row.cells[i].width;
    return x;
}

void AppendContent(Cell& into, Cell& from) {
    bool fromEmpty = true;
    for (auto& p : from.paras)
        if (ParaLength(p) > 0)
            fromEmpty = false;
    if (fromEmpty)
        return;
    // A lone empty paragraph is replaced, not followed, so the merged text does not begin with a
    // blank line.
    bool intoEmpty = into.paras.size() == 1 && ParaLength(into.paras[0]) == 0;
    if (intoEmpty)
        into.paras = from.paras;
    else
        into.paras.insert(into.paras.end(), from.paras.begin(), from.paras.end());
    Para p;
    if (!from.paras.empty())
        p.pf = from.paras[0].pf;
    // The emptied cell keeps one paragraph in its former format, so a cell that stays in the table
    // still has one.
    from.paras.assign(1, p);
}
} // namespace

bool Document::Merge(int table, int r1, int c1, int r2, int c2) {
    Cell* a = d->GetCell(table, r1, c1);
    Cell* b = d->GetCell(table, r2, c2);
    if (!a || !b)
        return Fail("merge: no such cell");
    TableData& tab = d->tables[table];
    if (r1 == r2) {
        if (c2 == c1)
            return true;
        if (c2 < c1)
            std::swap(c1, c2);
        Row& row = tab.rows[r1 - 1];
        Cell& first = row.cells[c1 - 1];
        for (int c = c1 + 1; c <= c2; ++c) {
            Cell& other = row.cells[c - 1];
            first.width += other.width;
            AppendContent(first, other);
            // Overwritten with each absorbed cell, so the merged cell ends up with border[3] of
            // the last one.
            first.border[3] = other.border[3];
        }
        // Erased after the loop, because erasing earlier would invalidate the references to the
        // cells. With c1 = 2 and c2 = 4 the indexes 2 and 3 go, which are cells 3 and 4; the
        // former cell 5 is then cell 3.
        row.cells.erase(row.cells.begin() + c1, row.cells.begin() + c2);
        return true;
    }
    if (r2 < r1) {
        // Rows and columns are swapped together, so each column number stays with its row.
        std::swap(r1, r2);
        std::swap(c1, c2);
    }
    Row& top = tab.rows[r1 - 1];
    // The cells below are matched by their left edge, not by number, because rows with merged
    // cells count differently. Cell 3 of a row of widths 100, 100, 100 starts at 200, and so does
    // cell 2 of a row of widths 200, 100.
    double x0 = CellStart(top, c1 - 1);
    Cell& first = top.cells[c1 - 1];
    if (first.vmerge == 0)
        first.vmerge = 1;
    for (int r = r1 + 1; r <= r2; ++r) {
        Row& row = tab.rows[r - 1];
        double x = 0;
        Cell* found = nullptr;
        for (auto& c : row.cells) {
            // Half a point of tolerance, since the edges are sums of rounded fractions.
            if (std::fabs(x - x0) < 0.5) {
                found = &c;
                break;
            }
            x += c.width;
        }
        if (!found)
            return Fail("merge: the cells are not in one column");
        AppendContent(first, *found);
        // The value 2 marks a continuation of the cell above, 1 the cell where the merge starts.
        // The continued cell stays in its row, so the widths and cell numbers there do not change;
        // only its content has moved up.
        found->vmerge = 2;
        found->fmt = first.fmt;
    }
    return true;
}

bool Document::Split(int table, int row, int cell, int n) {
    Cell* c = d->GetCell(table, row, cell);
    if (!c)
        return Fail("split: no such cell");
    if (n < 1 || n > 63)
        return Fail("split: 1 to 63 cells");
    if (n == 1)
        return true;
    // Everything needed from *c is copied before the insertion below, which may move the cells and
    // leave `c` dangling.
    Cell proto = *c;
    proto.width = c->width / n;
    Para p;
    if (!c->paras.empty())
        p.pf = c->paras[0].pf;
    Cell empty = proto;
    empty.paras.assign(1, p);
    empty.vmerge = 0;
    auto& cells = d->tables[table].rows[row - 1].cells;
    // The content stays in the first part, which only gets narrower: a cell of 120 points split
    // into 3 leaves three cells of 40.
    cells[cell - 1].width = proto.width;
    // `cell` counts from 1, so as an index it is the place right behind the split cell.
    cells.insert(cells.begin() + cell, n - 1, empty);
    return true;
}

// Replaces everything in the cell, bookmarks included, by a single paragraph that keeps the format
// of the former first one. The run gets a default CharFormat; the cell's own `fmt` is not copied
// into it. Empty text leaves an empty paragraph.
bool Document::SetCellText(int table, int row, int cell, std::string_view text) {
    Cell* c = d->GetCell(table, row, cell);
    if (!c)
        return Fail("cell text: no such cell");
    Para p;
    if (!c->paras.empty())
        p.pf = c->paras[0].pf;
    std::string clean = CleanXmlText(text);
    clean.erase(std::remove(clean.begin(), clean.end(), '\r'), clean.end());
    if (!clean.empty()) {
        Inline in;
        in.text = std::move(clean);
        p.items.push_back(std::move(in));
    }
    c->paras.assign(1, std::move(p));
    return true;
}

// Paragraphs are joined by line feeds, and fields and page breaks leave no trace. A missing cell
// gives an empty string and records no error.
std::string Document::CellText(int table, int row, int cell) const {
    Cell* c = d->GetCell(table, row, cell);
    if (!c)
        return {};
    std::string out;
    for (size_t i = 0; i < c->paras.size(); ++i) {
        if (i)
            out += "\n";
        for (const auto& in : c->paras[i].items)
            if (in.kind == Inline::Text)
                out += in.text;
    }
    return out;
}

CharFormat* Document::CellFont(int table, int row, int cell) {
    Cell* c = d->GetCell(table, row, cell);
    if (!c) {
        Fail("cell font: no such cell");
        return nullptr;
    }
    // Points into the table's own storage: use it at once, as adding tables or rows, or splitting
    // or merging cells, can invalidate it.
    return &c->fmt;
}

double Document::CellWidth(int table, int row, int cell) const {
    Cell* c = d->GetCell(table, row, cell);
    return c ? c->width : 0.0;
}

bool Document::SetCellWidth(int table, int row, int cell, double points) {
    Cell* c = d->GetCell(table, row, cell);
    if (!c)
        return Fail("cell width: no such cell");
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too.
    if (!(points >= 1.0) || points > 2000.0)
        return Fail("cell width out of range");
    c->width = points;
    return true;
}

// The longest row decides, since merged cells make other rows shorter.
int Document::ColumnCount(int table) const {
    int n = 0;
    for (int r = 1; r <= RowCount(table); ++r)
        n = std::max(n, CellCount(table, r));
    return n;
}

bool Document::SetColumnWidth(int table, int column, double points) {
    int cols = ColumnCount(table);
    if (column < 1 || column > cols)
        return Fail("column width: no such column");
    if (!(points >= 1.0) || points > 2000.0)
        return Fail("column width out of range");
    // Rows with fewer cells are left alone, because the same number would mean another column
    // there. In a table with rows of 4, 4 and 3 cells only the first two change.
    for (auto& row : d->tables[table].rows)
        if (static_cast<int>(row.cells.size()) == cols)
            row.cells[column - 1].width = points;
    return true;
}

bool Document::SetTableBorders(int table, bool on) {
    if (table < 0 || table >= static_cast<int>(d->tables.size()))
        return Fail("borders: no such table");
    for (auto& row : d->tables[table].rows)
        for (auto& c : row.cells)
            std::fill(std::begin(c.border), std::end(c.border), on);
    return true;
}

bool Document::SetRowBorders(int table, int row, bool on) {
    if (row < 1 || row > RowCount(table))
        return Fail("borders: no such row");
    for (auto& c : d->tables[table].rows[row - 1].cells)
        std::fill(std::begin(c.border), std::end(c.border), on);
    return true;
}

bool Document::SetCellBorders(int table, int row, int cell, bool on) {
    Cell* c = d->GetCell(table, row, cell);
    if (!c)
        return Fail("borders: no such cell");
    std::fill(std::begin(c->border), std::end(c->border), on);
    return true;
}

bool Document::SetVerticalCentre(int table) {
    if (table < 0 || table >= static_cast<int>(d->tables.size()))
        return Fail("no such table");
    for (auto& row : d->tables[table].rows)
        for (auto& c : row.cells)
            c.vcentre = true;
    return true;
}

bool Document::SetCellVerticalCentre(int table, int row, int cell) {
    Cell* c = d->GetCell(table, row, cell);
    if (!c)
        return Fail("no such cell");
    c->vcentre = true;
    return true;
}

bool Document::SetCellAlignment(int table, int row, int cell, int align) {
    Cell* c = d->GetCell(table, row, cell);
    if (!c)
        return Fail("no such cell");
    // The alignment is stored in paragraphs, so a cell without one gets an empty paragraph to
    // carry it.
    if (c->paras.empty())
        c->paras.emplace_back();
    for (Para& p : c->paras)
        p.pf.align = std::clamp(align, 0, 2);
    return true;
}

bool Document::SetCellPadding(int table, int row, int cell, double points) {
    Cell* c = d->GetCell(table, row, cell);
    if (!c)
        return Fail("no such cell");
    c->padding = std::max(0.0, points);
    return true;
}

bool Document::SetPaddingZero(int table) {
    if (table < 0 || table >= static_cast<int>(d->tables.size()))
        return Fail("no such table");
    d->tables[table].paddingZero = true;
    return true;
}

bool Document::SetHeadingRows(int table, int rows) {
    if (table < 0 || table >= static_cast<int>(d->tables.size()))
        return Fail("no such table");
    auto& all = d->tables[table].rows;
    // Rows beyond the count lose the mark, so a later call with a smaller number takes headings
    // back and 0 clears them all.
    for (size_t r = 0; r < all.size(); ++r)
        all[r].heading = static_cast<int>(r) < rows;
    return true;
}

bool Document::SetRowKeepWithNext(int table, int row, bool on) {
    if (table < 0 || table >= static_cast<int>(d->tables.size()))
        return Fail("no such table");
    auto& all = d->tables[table].rows;
    if (row < 1 || row > static_cast<int>(all.size()))
        return Fail("no such row");
    all[row - 1].keepWithNext = on;
    return true;
}

bool Document::SetAutoFit(int table) {
    if (table < 0 || table >= static_cast<int>(d->tables.size()))
        return Fail("no such table");
    d->tables[table].autofit = true;
    return true;
}

// ---- Bookmarks ----

bool Document::Impl::FindBookmark(const std::string& name, int& story, size_t& block, size_t& item) const {
    // Searches the paragraphs of the three stories in order and skips tables, so a bookmark that
    // AddTable moved into a cell is not found. The output arguments are set only on success.
    for (int s = 0; s < 3; ++s)
        for (size_t b = 0; b < stories[s].size(); ++b) {
            const Block& bl = stories[s][b];
            if (bl.isTable)
                continue;
            for (size_t i = 0; i < bl.para.items.size(); ++i)
                if (bl.para.items[i].kind == Inline::Bookmark && bl.para.items[i].text == name) {
                    story = s;
                    block = b;
                    item = i;
                    return true;
                }
        }
    return false;
}

namespace {
// Bookmarks inside table cells (moved there when a table took their paragraph).
template <class F> void ForEachCellBookmark(std::vector<TableData>& tables, F f) {
    // `f` returns true to end the walk. It must do so once it has erased an item, because the
    // indexes and sizes of the loops no longer fit after that.
    for (auto& t : tables)
        for (auto& r : t.rows)
            for (auto& c : r.cells)
                for (auto& p : c.paras)
                    for (size_t i = 0; i < p.items.size(); ++i)
                        if (p.items[i].kind == Inline::Bookmark && f(p, i))
                            return;
}
} // namespace

bool Document::Impl::FindTemplateBookmark(const std::string& name, pugi::xml_node& start) const {
    if (!body)
        return false;
    for (auto x : body.select_nodes(".//w:bookmarkStart"))
        if (pugi::xml_node n = x.node(); name == n.attribute("w:name").value()) {
            start = n;
            return true;
        }
    return false;
}

std::vector<std::string> Document::BookmarkNames() const {
    // Names from the template body come first, then those of story 0. Bookmarks in stories 1 and 2
    // are not listed, although FindBookmark does find them.
    std::vector<std::string> names;
    if (d->body)
        for (auto x : d->body.select_nodes(".//w:bookmarkStart")) {
            std::string n = x.node().attribute("w:name").value();
            // Word keeps this one itself for the place of the last edit.
            if (n != "_GoBack")
                names.push_back(n);
        }
    // the added content in document order, table cells where their table stands
    for (const Block& b : d->stories[0]) {
        const std::vector<Para>* paras = nullptr;
        std::vector<Para> one;
        if (b.isTable) {
            for (auto& r : d->tables[b.table].rows)
                for (auto& c : r.cells)
                    for (auto& p : c.paras)
                        for (auto& in : p.items)
                            if (in.kind == Inline::Bookmark)
                                names.push_back(in.text);
            continue;
        }
        one.push_back(b.para);
        paras = &one;
        for (auto& p : *paras)
            for (auto& in : p.items)
                if (in.kind == Inline::Bookmark)
                    names.push_back(in.text);
    }
    return names;
}

bool Document::HasBookmark(const std::string& name) const {
    auto names = BookmarkNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool Document::AddBookmark(const std::string& name) {
    std::string clean = CleanXmlText(name);
    // The limit counts bytes: 120 bytes hold 40 characters of three bytes each.
    if (clean.empty() || clean.size() > 120)
        return Fail("bookmark name");
    // Checked before the old bookmark is removed, so a failure leaves it where it was.
    Para* p = d->CurPara();
    if (!p)
        return Fail("no paragraph at the cursor");
    // an existing name moves here
    pugi::xml_node old;
    if (d->FindTemplateBookmark(clean, old)) {
        // Start and end marks belong together only through w:id, so the id is read before the
        // start mark goes and each end mark carrying it is removed.
        std::string id = old.attribute("w:id").value();
        for (auto e : d->body.select_nodes(".//w:bookmarkEnd"))
            if (id == e.node().attribute("w:id").value())
                e.node().parent().remove_child(e.node());
        old.parent().remove_child(old);
    }
    int s;
    size_t b, i;
    if (d->FindBookmark(clean, s, b, i)) {
        auto& items = d->stories[s][b].para.items;
        items.erase(items.begin() + static_cast<long>(i));
    }
    ForEachCellBookmark(d->tables, [&](Para& cp, size_t idx) {
        if (cp.items[idx].text != clean)
            return false;
        cp.items.erase(cp.items.begin() + static_cast<long>(idx));
        return true;
    });
    p = d->CurPara();
    size_t at = SplitAt(*p, d->cur.offset);
    Inline in;
    in.kind = Inline::Bookmark;
    in.text = clean;
    // A bookmark has length 0, so the cursor offset stays as it is, and text typed next lands
    // behind the bookmark.
    p->items.insert(p->items.begin() + static_cast<long>(at), in);
    return true;
}

bool Document::InsertAfterBookmark(const std::string& name, std::string_view text) {
    std::string clean = CleanXmlText(text);
    clean.erase(std::remove(clean.begin(), clean.end(), '\r'), clean.end());
    pugi::xml_node start;
    if (d->FindTemplateBookmark(name, start)) {
        // Tested only after the bookmark was found: empty text succeeds without a change, but an
        // unknown name still fails.
        if (clean.empty())
            return true;
        pugi::xml_node anchor;
        std::string id = start.attribute("w:id").value();
        for (auto e : d->body.select_nodes(".//w:bookmarkEnd"))
            if (id == e.node().attribute("w:id").value()) {
                anchor = e.node();
                break;
            }
        // The text goes behind the end mark, after the bookmarked content. If there is no end
        // mark, or it is not directly in a paragraph, the start mark serves instead, since a run
        // has to be placed in a w:p.
        if (!anchor || std::string(anchor.parent().name()) != "w:p")
            anchor = start;
        if (std::string(anchor.parent().name()) != "w:p")
            return Fail("bookmark outside a paragraph: " + name);
        // the format of the run before the bookmark
        pugi::xml_node rPr;
        for (pugi::xml_node n = start.previous_sibling(); n; n = n.previous_sibling())
            if (std::string(n.name()) == "w:r") {
                rPr = n.child("w:rPr");
                break;
            }
        // Placed directly behind the anchor, so of two calls for the same bookmark the later text
        // stands first.
        pugi::xml_node run = anchor.parent().insert_child_after("w:r", anchor);
        // Appended before the text, because w:rPr has to be the first child of a run.
        if (rPr)
            run.append_copy(rPr);
        pugi::xml_node t = run.append_child("w:t");
        // Without this attribute, blanks at the ends of the text may be dropped when the document
        // is read.
        t.append_attribute("xml:space") = "preserve";
        t.text().set(clean.c_str());
        return true;
    }
    int s;
    size_t b, i;
    if (!d->FindBookmark(name, s, b, i))
        return Fail("bookmark not found: " + name);
    if (clean.empty())
        return true;
    auto& items = d->stories[s][b].para.items;
    Inline in;
    in.text = clean;
    in.fmt = m_font;
    // Goes back from the item before the bookmark to the nearest text run and takes its format;
    // m_font stays when there is none. Testing before the decrement keeps the unsigned index from
    // wrapping at 0.
    for (size_t k = i; k-- > 0;)
        if (items[k].kind == Inline::Text) {
            in.fmt = items[k].fmt;
            break;
        }
    items.insert(items.begin() + static_cast<long>(i) + 1, in);
    return true;
}

bool Document::SelectBookmark(const std::string& name) {
    int s;
    size_t b, i;
    if (!d->FindBookmark(name, s, b, i))
        return Fail("bookmark not found: " + name);
    // Turns the item index into a cursor offset: behind "ab" and a page break the bookmark stands
    // at 3. Bookmarks in table cells or in the template body cannot be selected, as FindBookmark
    // does not see them.
    size_t off = 0;
    const auto& items = d->stories[s][b].para.items;
    for (size_t k = 0; k < i; ++k)
        off += InlineLength(items[k]);
    d->cur = Cursor{s, b, off};
    return true;
}

// Plain text of story 0: one line per paragraph and per table row, with tabs between cells.
// Fields, page breaks and bookmarks add nothing.
std::string Document::StoryText() const {
    std::string out;
    for (const Block& b : d->stories[0]) {
        if (b.isTable) {
            const auto& t = d->tables[b.table];
            for (size_t r = 0; r < t.rows.size(); ++r) {
                for (size_t c = 0; c < t.rows[r].cells.size(); ++c) {
                    if (c)
                        out += "\t";
                    out += CellText(b.table, static_cast<int>(r) + 1, static_cast<int>(c) + 1);
                }
                out += "\n";
            }
            continue;
        }
        for (const auto& in : b.para.items)
            if (in.kind == Inline::Text)
                out += in.text;
        out += "\n";
    }
    return out;
}

std::string CleanXmlText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    // Only one byte is given up, so reading resumes at the next possible character: C3 41 becomes
    // U+FFFD followed by "A".
    auto bad = [&] {
        out += "\xEF\xBF\xBD";
        ++i;
    };
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            // XML 1.0 allows no other control characters below 0x20, so they are dropped without a
            // replacement.
            if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            bad();
            continue;
        }
        // The lead byte gives the top bits and each further byte adds six: E2 82 AC goes from 0x2
        // to 0x82 to 0x20AC.
        uint32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point that needs each length; anything lower is an overlong form. C0 80
        // decodes to 0, below 0x80, and becomes two replacement characters, one for each byte.
        static const uint32_t minCp[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < minCp[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            bad();
            continue;
        }
        // These two are well-formed UTF-8 but not XML characters, so they are left out without a
        // replacement.
        if (cp != 0xFFFE && cp != 0xFFFF)
            out.append(s.substr(i, len));
        i += len;
    }
    return out;
}

} // namespace docx
