#pragma once
// Reads back the first sheet of an .xlsx workbook: the cell texts with their alignment, the
// merged blocks, the whole-column alignment and the placed pictures. Used to check what the
// program wrote.
#include "platform/office/sheet.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform::office {

struct SheetReadBack {
    std::string name;
    double defaultRowHeight = 0;                              // points
    std::map<std::pair<int, int>, std::string> cells;         // (row, column) from 1 -> text
    std::map<std::pair<int, int>, SheetAlignment> alignments; // of every cell present in the file
    SheetAlignment columnAlignment;                           // of column A's format, if any
    // The column descriptions: first and last column, width (the file's, padding included),
    // whether it is a set width, and their format's alignment; in the file's order.
    struct Columns {
        int first = 0, last = 0;
        double width = 0;
        bool custom = false;
        SheetAlignment align;
    };
    std::vector<Columns> columns;
    std::vector<SheetBlock> merges;
    bool numberAsTextIgnored = false;
    struct Picture {
        int row = 0, column = 0;      // anchor cell, from 1
        double rowOffset = 0;         // points below the anchor row's top
        double top = 0;               // points from the sheet's top (default row heights)
        double width = 0, height = 0; // points
        int lastRow = 0;              // the row its bottom edge lies in, from 1
    };
    std::vector<Picture> pictures;
    // How the sheet prints (the print area and repeated rows from the workbook's names).
    SheetPrintSetup print;
    bool fitToHeightFree = false; // fitToHeight="0": as many pages tall as needed

    std::string Text(int row, int column) const {
        const auto it = cells.find({row, column});
        return it == cells.end() ? std::string() : it->second;
    }
    SheetAlignment AlignmentAt(int row, int column) const {
        const auto it = alignments.find({row, column});
        return it == alignments.end() ? columnAlignment : it->second;
    }
    bool IsMerged(const SheetBlock& b) const {
        for (const SheetBlock& m : merges)
            if (m == b)
                return true;
        return false;
    }
    // The last row with a text or a merged block.
    int LastUsedRow() const;
};

// False (with a reason in `error`) when the file is not a workbook that can be read.
bool ReadFirstSheet(const std::string& path, SheetReadBack& out, std::string* error = nullptr);

} // namespace platform::office
