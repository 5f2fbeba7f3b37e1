#pragma once
// The head of one report table (summary, detail, curve pages, raw table): the items printed
// above the table, laid out in up to ten rows of three cells, the cells of the head editor at
// its last confirmation, and the named head modes of the table kind.
#include <string>
#include <vector>

// One named head mode: a name shown in the head-type lists, its items and their layout.
struct Data_SelDef_Head {
    std::string m_strName;
    std::vector<std::string> m_Keys;
    std::vector<std::string> m_Values;
    int m_Layout[10][4] = {};
};

struct TableHead_Struct {
    // Items of the head in use, in cell order (row by row, left to right).
    std::vector<std::string> m_Keys;
    std::vector<std::string> m_Values;
    // Per row: entries 0-2 are 1 where the cell holds an item, entry 3 the number of items.
    int m_Layout[10][4] = {};
    // Labels and values of every visible editor cell at its last confirmation, ticked or not.
    std::vector<std::string> m_CellKeys;
    std::vector<std::string> m_CellValues;
    int m_CellLayout[10][4] = {};
    // Named head modes of the table kind, as last read from or written to its mode file.
    std::vector<Data_SelDef_Head> m_Modes;

    // The whole record of another head (head in use, editor cells, modes).
    void CopyHead(const TableHead_Struct& other);
    // The number of 1 flags in the layout.
    int FlaggedCells() const;
    // True when the head in use holds together: keys and values pair up, every cell flag is 0
    // or 1, every row count is the sum of its flags and the items match the flagged cells.
    bool HoldsTogether() const;
};

namespace tablehead {
// The same check for a head's parts.
bool HoldsTogether(const std::vector<std::string>& keys, const std::vector<std::string>& values,
                   const int layout[10][4]);
// Clears a layout to zeros.
void ClearLayout(int layout[10][4]);
void CopyLayout(int dst[10][4], const int src[10][4]);
} // namespace tablehead
