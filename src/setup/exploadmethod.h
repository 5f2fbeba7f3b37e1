#pragma once
// The reading scheme of one loading method of a standard: the minutes between readings within
// a loading and an unloading level, the settlement-stability rule and the three hold times.
// Each field matches the loading-scheme member of the same name that a chosen method is
// copied into.
#include <cstdint>

class CExpLoadMethod {
public:
    CExpLoadMethod() { Reset(); }
    // All zero: a new or cleared method.
    void Reset();

    bool operator==(const CExpLoadMethod&) const = default;

    int32_t m_nLoadTime[9];   // minutes between successive readings in a loading level
    int32_t m_nUnloadTime[9]; // the same in an unloading level
    float m_fStopSubside;     // mm of settlement one judgement window may show and count as stable
    int32_t m_nDecideTime;    // stable judgements required
    int32_t m_nDecideShiJian; // judgement window, minutes
    int32_t m_nPerUnloadTime; // hold of each unloading level, minutes
    int32_t m_nLastTime;      // hold of the last unloading level, minutes
    int32_t m_nMaintainTime;  // load-maintaining time, minutes
};
