#pragma once
// The eight further pressure channels of a reading row.
//
// Most tests record none of them (every value NO_READING), and where they are recorded many
// rows carry the same eight values. So a row holds a four-byte number of its set of eight
// values instead of the 32 bytes: the sets live in one table of the program that only grows,
// each distinct set once, and never change once made. Number 0 is the set of eight NO_READING.
// Rows stay plain bytes (copied, shared and compared as such), and two rows hold the same
// number exactly when their eight values are the same bit for bit.
//
// The values are read like an array (p[k], a range-for over the eight values) and changed
// through Set or Assign, which choose the number of the new set. Safe to use from any thread.
#include <cstddef>
#include <cstdint>
#include <cstring>

class FurtherPressures {
public:
    static constexpr std::size_t kCount = 8;

    // Eight NO_READING.
    constexpr FurtherPressures() noexcept : m_id(0) {}
    // Values its maker sets before anything reads them (see Data_Struct::Unfilled): nothing is
    // written.
    struct Unfilled {};
    explicit FurtherPressures(Unfilled) noexcept {}
    explicit FurtherPressures(const float* values) { Assign(values); }

    float operator[](std::size_t k) const { return Values()[k]; }
    const float* begin() const { return Values(); }
    const float* end() const { return Values() + kCount; }
    static constexpr std::size_t size() { return kCount; }

    // All eight values from values[0..7].
    void Assign(const float* values) { m_id = AllNoReading(values) ? 0 : IdOf(values); }
    // Value k becomes v, the others stay.
    void Set(std::size_t k, float v);
    // Every value NO_READING.
    void Clear() { m_id = 0; }
    // The sum of the values of 0 or more (the jacks' loads, whose sum is the test's load; the
    // no-reading marker and negative values add nothing).
    float SumOfLoads() const {
        float sum = 0.0f;
        for (float v : *this)
            if (v > -0.01f)
                sum += v;
        return sum;
    }
    bool IsEmpty() const { return m_id == 0; }

    friend bool operator==(FurtherPressures a, FurtherPressures b) { return a.m_id == b.m_id; }

private:
    // Whether all eight values are the no-reading marker, bit for bit (-6666.0f): most rows'.
    static bool AllNoReading(const float* values) {
        constexpr uint64_t kTwoMarkers = 0xC5D05000C5D05000ull;
        uint64_t w[4];
        std::memcpy(w, values, sizeof w);
        return ((w[0] ^ kTwoMarkers) | (w[1] ^ kTwoMarkers) | (w[2] ^ kTwoMarkers) | (w[3] ^ kTwoMarkers)) == 0;
    }
    const float* Values() const;
    static uint32_t IdOf(const float* values);

    uint32_t m_id;
};
