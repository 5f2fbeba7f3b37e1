/*
 * Copies, clears and checks the head of a report table. The member check passes the head's own
 * parts to the free function, so the same rules serve a whole head and loose key, value and layout
 * lists. A layout is one block of 40 ints, which is why a single call can copy or clear it.
 */
#include "print/base/tablehead_struct.h"

#include <cstring>

namespace tablehead {

void ClearLayout(int layout[10][4]) {
    std::memset(layout, 0, sizeof(int) * 40);
}

void CopyLayout(int dst[10][4], const int src[10][4]) {
    std::memcpy(dst, src, sizeof(int) * 40);
}

bool HoldsTogether(const std::vector<std::string>& keys, const std::vector<std::string>& values,
                   const int layout[10][4]) {
    if (keys.size() != values.size())
        return false;
    std::size_t flagged = 0;
    for (int r = 0; r < 10; ++r) {
        int sum = 0;
        for (int c = 0; c < 3; ++c) {
            if (layout[r][c] != 0 && layout[r][c] != 1)
                return false;
            sum += layout[r][c];
        }
        // The flags are known to be 0 or 1 by now, so a row {1, 0, 1, 2} passes and adds 2 to
        // flagged, while {1, 0, 1, 3} fails.
        if (layout[r][3] != sum)
            return false;
        flagged += static_cast<std::size_t>(sum);
    }
    return flagged == keys.size();
}

} // namespace tablehead

void TableHead_Struct::CopyHead(const TableHead_Struct& other) {
    if (this == &other)
        return;
    m_Keys = other.m_Keys;
    m_Values = other.m_Values;
    tablehead::CopyLayout(m_Layout, other.m_Layout);
    m_CellKeys = other.m_CellKeys;
    m_CellValues = other.m_CellValues;
    tablehead::CopyLayout(m_CellLayout, other.m_CellLayout);
    m_Modes = other.m_Modes;
}

int TableHead_Struct::FlaggedCells() const {
    int n = 0;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 3; ++c)
            n += m_Layout[r][c] == 1 ? 1 : 0;
    return n;
}

bool TableHead_Struct::HoldsTogether() const {
    return tablehead::HoldsTogether(m_Keys, m_Values, m_Layout);
}
