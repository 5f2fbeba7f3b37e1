#pragma once
// Row and table types of a test record.
#include "platform/core/oledate.h"
#include "record/furtherpressures.h"
#include "record/rowalloc.h"
#include "record/rowlist.h"
#include "record/timetext.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// A channel without a value (bit pattern 0xC5D05000).
inline constexpr float NO_READING = -6666.0f;
// Whether a value is the no-reading marker (a channel without a value of its own).
inline constexpr bool IsNoReading(float v) { return v <= NO_READING + 1.0f; }

// One reading row.
struct Data_Struct {
    float m_fControlLoad;  // control load of the level, kN
    int32_t m_nMinute;     // minutes since the start of the level
    TimeText m_strTime;    // "%Y-%m-%d %H:%M:%S", or the time of day "%02d:%02d:%02d"
    // Appended by a running test as a scheduled reading: 1; any other row the test appends: 0;
    // a row read from a file or made by an edit: -1. Kept in memory only, with the row (it sits
    // in the byte the time text leaves before the next float).
    int8_t m_nScheduled;
    float m_fLoad;         // load, kN
    float m_fOilPressure;  // MPa; -1.0 until derived from the load
    float m_fDisp[16];     // displacement gauges, mm
    FurtherPressures m_fPressure; // further pressure channels

    // An empty row: no loads, readings 0, no further pressures.
    Data_Struct()
        : m_fControlLoad(0.0f), m_nMinute(0), m_nScheduled(-1), m_fLoad(0.0f), m_fOilPressure(0.0f), m_fDisp() {}

    // A row whose maker writes every field itself at once (a file's reader filling rows from the
    // file's columns), so that the row's memory is written once: nothing is written here. A
    // debug build fills the row with a pattern, so that a field left unwritten shows in tests.
    struct Unfilled {};
    explicit Data_Struct(Unfilled) noexcept
        : m_strTime(TimeText::Unfilled{}), m_fPressure(FurtherPressures::Unfilled{}) {
#ifndef NDEBUG
        std::memset(static_cast<void*>(this), kUnfilledByte, sizeof *this);
#endif
    }
    static constexpr unsigned char kUnfilledByte = 0xA5;
};

// Rows copy as plain bytes (a list of rows is one block of memory).
static_assert(std::is_trivially_copyable_v<Data_Struct>);

// A list of rows (see RowAllocator).
using RowVector = std::vector<Data_Struct, RowAllocator<Data_Struct>>;

// Secondary row that the binary files carry and that is written back unchanged.
struct DataTemp_Struct {
    float m_fControlLoad = 0.0f;
    TimeText m_strTime;
    float m_fLoad = 0.0f;
    float m_fOilPressure = 0.0f;
    float m_fDisp[16];
    float m_fPressure[8];
    int32_t m_nValue1 = 0;
    int32_t m_nValue2 = 0;

    DataTemp_Struct() {
        for (float& d : m_fDisp)
            d = NO_READING;
        for (float& p : m_fPressure)
            p = NO_READING;
    }
};

static_assert(std::is_trivially_copyable_v<DataTemp_Struct>);

// A reading row as a secondary row (the minute mark and the in-memory flag are not carried).
inline DataTemp_Struct SecondaryRowOf(const Data_Struct& row) {
    DataTemp_Struct s;
    s.m_fControlLoad = row.m_fControlLoad;
    s.m_strTime = row.m_strTime;
    s.m_fLoad = row.m_fLoad;
    s.m_fOilPressure = row.m_fOilPressure;
    for (int c = 0; c < 16; ++c)
        s.m_fDisp[c] = row.m_fDisp[c];
    for (std::size_t p = 0; p < 8; ++p)
        s.m_fPressure[p] = row.m_fPressure[p];
    return s;
}

// A list of secondary rows.
using TempRowVector = std::vector<DataTemp_Struct, RowAllocator<DataTemp_Struct>>;

// One entry of the modification log.
struct Log_Struct {
    int32_t m_nKind = 0;          // category of the change
    char m_szText[32] = {};       // GBK text, zero-terminated, at most 31 bytes
    platform::OleDateTime m_Time; // when the change was made
    float m_fOld = 0.0f;          // original value
    float m_fNew = 0.0f;          // new value
};

// One detail-table row.
struct Xtable_Struct {
    float m_fIncrement = 0.0f; // increment since the previous row
    float m_fTotal = 0.0f;     // averaged, cumulative displacement
    float m_fLevel = 0.0f;     // displacement within the level
};

// The lists derived from the rows with an entry per row (see CTestDataRowSeries): copies share
// them until one is written, and the rows' allocator lets the rebuild grow them without clearing
// the new entries first.
using SeriesList = CowVector<float, RowAllocator<float>>;
using DetailRowList = CowVector<Xtable_Struct, RowAllocator<Xtable_Struct>>;
using MinuteList = CowVector<int32_t, RowAllocator<int32_t>>;

// One summary row per load level.
struct Ztable_Struct {
    float m_fLoad = 0.0f;
    int32_t m_nLevelMinutes = 0;
    int32_t m_nTotalMinutes = 0;
    float m_fLevelDisp = 0.0f;
    float m_fTotalDisp = 0.0f;
};

// One cycle-table row of a cyclic horizontal test.
struct CZtable_Struct {
    float m_fLoad = 0.0f;
    int32_t m_nMinutes = 0;
    int32_t m_nTotalMinutes = 0;
    int32_t m_nCycle = 0; // cycle index within the level, from 0
    float m_fLoadedInc = 0.0f;
    float m_fLoaded = 0.0f;
    float m_fResidualInc = 0.0f;
    float m_fResidual = 0.0f;
};

// Timing pair of one level.
struct Ztable_Time {
    int32_t m_nLevelMinutes = 0; // first row of the level to its last row
    int32_t m_nTotalMinutes = 0; // first row of the record to the level's last row
};

// A curve point.
struct Dot_Struct {
    float x = 0.0f;
    float y = 0.0f;
};
