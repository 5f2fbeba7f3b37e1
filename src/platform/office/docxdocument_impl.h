#pragma once
// Inner structures of docx::Document (shared by its source files only).
#include "platform/office/docxdocument.h"

#include <pugixml.hpp>

#include <string>
#include <utility>
#include <vector>

namespace docx {

struct Inline {
    enum Kind { Text, PageBreak, Field, Picture, Bookmark };
    Kind kind = Text;
    std::string text; // Text (may hold "\t" and "\n"), Bookmark name
    CharFormat fmt;
    int field = 0;    // 33 PAGE, 26 NUMPAGES
    int picture = -1; // index into Impl::pictures
};

struct Para {
    ParaFormat pf;
    std::vector<Inline> items;
};

struct Cell {
    double width = 0; // points
    int vmerge = 0;   // 0 none, 1 restart, 2 continue
    std::vector<Para> paras;
    CharFormat fmt;
    bool border[4] = {true, true, true, true}; // top, left, bottom, right
    bool vcentre = false;
    double padding = -1; // points between the text and the left and right rules (below 0: the table's)
};

struct Row {
    std::vector<Cell> cells;
    bool heading = false;      // repeated at the top of every page the table runs onto
    bool keepWithNext = false; // on the page of what follows it
};

struct TableData {
    std::vector<Row> rows;
    bool paddingZero = false;
    bool autofit = false;
};

struct Block {
    bool isTable = false;
    Para para;
    int table = -1;
};

using Story = std::vector<Block>;

struct Picture {
    std::string bytes;
    std::string ext;          // "png" or "emf"
    std::string name;         // the file's name, kept as the picture's name
    long long cx = 0, cy = 0; // EMU
};

struct Cursor {
    int story = 0; // 0 main, 1 header, 2 footer
    size_t block = 0;
    size_t offset = 0;
};

struct Document::Impl {
    // Package entries in their order (name, bytes); the parts rewritten at save are replaced.
    std::vector<std::pair<std::string, std::string>> entries;
    pugi::xml_document documentXml, relsXml, typesXml;
    pugi::xml_node body, sectPr;
    Story stories[3]; // main (after the template's content), header, footer
    bool storyUsed[3] = {true, false, false};
    std::vector<TableData> tables;
    std::vector<Picture> pictures;
    Cursor cur;
    int nextBookmarkId = 1;
    int nextDocPrId = 1;
    double pageWidthTwips = 11906, marginLeftTwips = 1800, marginRightTwips = 1800;
    double pageHeightTwips = 16838, marginTopTwips = 1440;

    Story& S() { return stories[cur.story]; }
    Para* CurPara() {
        Story& s = S();
        if (cur.block >= s.size() || s[cur.block].isTable)
            return nullptr;
        return &s[cur.block].para;
    }
    void InsertBlock(int story, size_t at, Block b) {
        Story& s = stories[story];
        s.insert(s.begin() + static_cast<long>(at), std::move(b));
        if (cur.story == story && cur.block >= at)
            ++cur.block;
    }
    void EraseBlock(int story, size_t at) {
        Story& s = stories[story];
        s.erase(s.begin() + static_cast<long>(at));
        if (cur.story == story && cur.block > at)
            --cur.block;
    }
    Cell* GetCell(int t, int r, int c) {
        if (t < 0 || t >= static_cast<int>(tables.size()))
            return nullptr;
        auto& rows = tables[t].rows;
        if (r < 1 || r > static_cast<int>(rows.size()))
            return nullptr;
        auto& cells = rows[r - 1].cells;
        if (c < 1 || c > static_cast<int>(cells.size()))
            return nullptr;
        return &cells[c - 1];
    }
    // Finds a bookmark of the added content: story, block, item index.
    bool FindBookmark(const std::string& name, int& story, size_t& block, size_t& item) const;
    bool FindTemplateBookmark(const std::string& name, pugi::xml_node& start) const;
};

size_t InlineLength(const Inline& in);
size_t ParaLength(const Para& p);
// Index of the item at which something inserted at `offset` goes, splitting a text run there.
size_t SplitAt(Para& p, size_t offset);

} // namespace docx
