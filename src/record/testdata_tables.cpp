// The derived tables of a record: filtering, group averages, increments, within-level values,
// level ends, detail and summary rows, minute marks and durations, time texts, timing pairs
// and cycle tables. Every caller rebuilds the whole set.
#include "record/testdata.h"

#include <bit>

#include "record/mathoperation.h"
#include "record/numtext.h"
#include "record/rowalloc.h"
#include "platform/core/vectorstate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using record_detail::RoundThroughText3;

// What the rebuild asks of the document, with the answers of a record that has none.
struct OwnerView {
    const CTestData& data;
    CRecordOwner* doc;

    bool IsDBJ() const { return doc && doc->IsDBJ1560Standard(); }
    bool IsCyclic() const { return doc && doc->IsHorizontalCyclicTest(); }
    bool IsVZ6() const { return doc && doc->IsVZ6Mode(); }
    bool IsLive() const { return doc && doc->IsLiveTestDoc(); }
    bool IsManual() const { return doc && doc->IsManualRecordDoc(); }
    int ExpType() const { return doc ? doc->GetExpTypeIndex() : data.m_nExpType; }
    float MaxLoad() const { return doc ? doc->GetMaxLoad() : data.m_fMaxLoad; }
    int Decimals() const { return doc ? doc->GetSensorDecimals() : 2; }
    int PileTop() const { return doc ? doc->CountPileTopChannels() : 0; }
    int Direction(int ch) const {
        if (doc)
            return doc->GetChannelDirection(ch);
        if (!data.m_bChannelUsed[ch])
            return -1;
        return data.m_cChannelCode[ch] == '2' ? 1 : data.m_cChannelCode[ch] == '3' ? 0 : -1;
    }
};

// Channels of one group, in channel order.
struct ChannelSet {
    int channel[16];
    int count = 0;
    float reciprocal = 0.0f; // 1/count when count is a power of two (then exact), else 0
    void Add(int ch) {
        channel[count++] = ch;
        reciprocal = (count & (count - 1)) == 0 ? 1.0f / static_cast<float>(count) : 0.0f;
    }
};

// Mean of the group's channels.
inline float GroupMean(const Data_Struct& row, const ChannelSet& group) {
    float sum = 0.0f;
    for (int k = 0; k < group.count; ++k)
        sum += row.m_fDisp[group.channel[k]];
    // dividing by a power of two and multiplying by its reciprocal round alike
    return group.reciprocal != 0.0f ? sum * group.reciprocal : sum / static_cast<float>(group.count);
}

// Average of the group's channels: the mean plus the float 0.0001, rounded through "%.3f".
inline float GroupAverage(const Data_Struct& row, const ChannelSet& group) {
    return record_detail::RoundMeanThroughText3(GroupMean(row, group));
}

// Difference of two displayed values, each cut to the display decimals.
float CutDifference(float value, float base, bool hasBase, int decimals) {
    if (decimals == 3) {
        const double v = std::trunc((value + 0.00052) * 1000);
        const double b = hasBase ? std::trunc((base + 0.00052) * 1000) : 0.0;
        return static_cast<float>((v - b) / 1000);
    }
    const double v = std::trunc((value + 0.0052) * 100);
    const double b = hasBase ? std::trunc((base + 0.0052) * 100) : 0.0;
    return static_cast<float>((v - b) / 100);
}

bool IsStartingRow(const Data_Struct* rows, std::size_t n);
bool IsTimeOfDay(std::string_view t);

// Rows of a DBJ15-60 standard: the first row of each loaded level (its minute-0 reading) goes.
// `at` receives the index in `rows` of each row kept. `testDate` dates a first row that carries
// the time of day only (the starting row of a test this program recorded).
RowVector DBJFilter(const RowVector& rows, std::vector<std::size_t>& at, const std::string& testDate) {
    RowVector kept;
    const std::size_t n = rows.size();
    kept.reserve(n);
    at.clear();
    std::size_t first = 0; // the first row kept
    for (std::size_t i = 0; i < n; ++i) {
        const float load = rows[i].m_fControlLoad;
        bool keep = load < 0.1f || i == n - 1;
        if (!keep && load > 0.1f && i > 0 && i < n - 1) {
            const float prev = rows[i - 1].m_fControlLoad;
            keep = (load - prev) < 0.01 && (prev - load) < 0.01;
        }
        if (keep) {
            if (kept.empty())
                first = i;
            kept.push_back(rows[i]);
            at.push_back(i);
        }
    }
    // A test's rows are dated by their first row: the rows after it may carry a time of day
    // only. When the filter leaves that first row out, the first row kept is dated from the rows
    // before it, so that the kept rows keep the times they were read at (a first row without a
    // date would have them all replaced by scheduled times).
    std::string full = rows.empty() ? std::string() : rows[0].m_strTime.str();
    if (!rows.empty() && !IsValidDateTime(full) && IsStartingRow(rows.data(), n) && IsTimeOfDay(full))
        full = testDate + " " + full;
    if (!kept.empty() && first > 0 && IsValidDateTime(full) && !IsValidDateTime(kept[0].m_strTime.str())) {
        for (std::size_t j = 1; j <= first; ++j) {
            const std::string t = rows[j].m_strTime.str();
            full = IsValidDateTime(t) ? t : AlignTimeAfter(full.substr(0, 10) + " " + t, full);
        }
        kept[0].m_strTime = full;
    }
    return kept;
}

// Whether two floats hold the same bits (an edit that writes the value it finds changes nothing).
bool SameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Whether two rows hold the same reading: loads, time, oil pressure, gauges and further
// pressures (the reading mark and the memory-only scheduled flag are not the reading's).
bool SameReading(const Data_Struct& a, const Data_Struct& b) {
    if (!SameBits(a.m_fControlLoad, b.m_fControlLoad) || !(a.m_strTime == b.m_strTime) ||
        !SameBits(a.m_fLoad, b.m_fLoad) || !SameBits(a.m_fOilPressure, b.m_fOilPressure) ||
        !(a.m_fPressure == b.m_fPressure))
        return false;
    for (int c = 0; c < 16; ++c)
        if (!SameBits(a.m_fDisp[c], b.m_fDisp[c]))
            return false;
    return true;
}

// The fields of `shown` that differ from `before` (the row as the filter showed it) written
// over `complete` (the row as recorded): a field nobody changed keeps its recorded value, also
// where the filter showed it otherwise (the date it gives the first row it keeps).
Data_Struct CarryEdits(const Data_Struct& complete, const Data_Struct& before, const Data_Struct& shown) {
    Data_Struct row = complete;
    auto carry = [](float& to, float was, float now) {
        if (!SameBits(was, now))
            to = now;
    };
    carry(row.m_fControlLoad, before.m_fControlLoad, shown.m_fControlLoad);
    carry(row.m_fLoad, before.m_fLoad, shown.m_fLoad);
    carry(row.m_fOilPressure, before.m_fOilPressure, shown.m_fOilPressure);
    for (int c = 0; c < 16; ++c)
        carry(row.m_fDisp[c], before.m_fDisp[c], shown.m_fDisp[c]);
    if (!(before.m_strTime == shown.m_strTime))
        row.m_strTime = shown.m_strTime;
    if (!(before.m_fPressure == shown.m_fPressure))
        row.m_fPressure = shown.m_fPressure;
    if (before.m_nMinute != shown.m_nMinute)
        row.m_nMinute = shown.m_nMinute;
    return row;
}

// How the shown rows S follow from the rows the filter showed F: pair[j] is the shown row that
// row j of F became (-1: removed). Rows alike at both ends pair in order; between them, rows
// pair by their control load and time (rows inserted or removed), looking ahead a little for the
// next match, and a row whose load or time was edited pairs with the shown row at its place.
// Rows of the same count between the ends pair in order (values edited in place) unless pairing
// them by their control load and time matches more of them: a reading removed and another
// added elsewhere keep the count, and paired in order every row between the two would take the
// values of its neighbour (and a shown row would move past a reading the filter left out).
std::vector<long> PairShownRows(const Data_Struct* F, std::size_t nF, const Data_Struct* S, std::size_t nS) {
    std::vector<long> pair(nF, -1);
    std::size_t p = 0;
    while (p < nF && p < nS && SameReading(F[p], S[p])) {
        pair[p] = long(p);
        ++p;
    }
    std::size_t q = 0;
    while (q < nF - p && q < nS - p && SameReading(F[nF - 1 - q], S[nS - 1 - q])) {
        pair[nF - 1 - q] = long(nS - 1 - q);
        ++q;
    }
    const std::size_t fEnd = nF - q, sEnd = nS - q;
    auto sameKey = [](const Data_Struct& a, const Data_Struct& b) {
        return SameBits(a.m_fControlLoad, b.m_fControlLoad) && a.m_strTime == b.m_strTime;
    };
    // Pairs F[p, fEnd) with S[p, sEnd) by key into `out`; the number of rows paired by their key,
    // or -1 when the look-ahead has done more than `budget` comparisons (0: no limit).
    auto byKey = [&](std::vector<long>& out, std::size_t budget) -> long {
        constexpr std::size_t kLookAhead = 256;
        std::size_t i = p, s = p, work = 0;
        long matched = 0;
        while (i < fEnd && s < sEnd) {
            if (sameKey(F[i], S[s])) {
                out[i++] = long(s++);
                ++matched;
                continue;
            }
            std::size_t inserted = 0, removed = 0;
            for (std::size_t d = 1; d <= kLookAhead && s + d < sEnd && inserted == 0; ++d, ++work)
                if (sameKey(F[i], S[s + d]))
                    inserted = d;
            for (std::size_t d = 1; d <= kLookAhead && i + d < fEnd && removed == 0; ++d, ++work)
                if (sameKey(F[i + d], S[s]))
                    removed = d;
            if (budget != 0 && work > budget)
                return -1;
            if (inserted != 0 && (removed == 0 || inserted <= removed))
                s += inserted;
            else if (removed != 0)
                i += removed;
            else
                out[i++] = long(s++); // the row's load or time was edited
        }
        return matched;
    };
    if (fEnd - p == sEnd - p) {
        long inOrder = 0;
        for (std::size_t i = p; i < fEnd; ++i)
            inOrder += sameKey(F[i], S[i]) ? 1 : 0;
        if (inOrder < long(fEnd - p)) {
            // Loads or times edited in place throughout make the look-ahead long for nothing: it
            // stops at a bound, and the rows pair in order.
            std::vector<long> keyed = pair;
            const long matched = byKey(keyed, 16 * (fEnd - p) + 1024);
            if (matched > inOrder)
                return keyed;
        }
        for (std::size_t i = p; i < fEnd; ++i)
            pair[i] = long(i);
        return pair;
    }
    byKey(pair, 0);
    return pair;
}

// Hours, minutes and seconds of the time of day at the end of a time text ("HH:MM:SS" alone or
// at the end of "YYYY-MM-DD HH:MM:SS").
bool TimeOfDay(std::string_view text, int& h, int& m, int& s) {
    if (text.size() < 8)
        return false;
    const std::string_view t = text.substr(text.size() - 8);
    if (t[2] != ':' || t[5] != ':')
        return false;
    h = static_cast<int>(record_detail::LeadingInt(t.substr(0, 2)));
    m = static_cast<int>(record_detail::LeadingInt(t.substr(3, 2)));
    s = static_cast<int>(record_detail::LeadingInt(t.substr(6, 2)));
    return true;
}

// Minutes from the first to the last time of a level of a running test, rounded up.
int RunningLevelMinutes(const std::string& first, const std::string& last) {
    int h0, m0, s0, h1, m1, s1;
    if (!TimeOfDay(first, h0, m0, s0) || !TimeOfDay(last, h1, m1, s1))
        return 0;
    if (h1 < h0)
        h1 += 24;
    const int seconds = (h1 * 3600 + m1 * 60 + s1) - (h0 * 3600 + m0 * 60 + s0);
    if (seconds <= 0)
        return 0;
    return seconds / 60 + (seconds % 60 != 0 ? 1 : 0);
}

// Number of characters of a UTF-8 text (bytes that do not continue a character).
std::size_t CharCount(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// Whether a time text is its own full date-time: nine characters or more.
[[gnu::always_inline]] inline bool IsOwnFullTime(const TimeText& text) {
    if (text.size() < 9)
        return false;
        // a text of plain ASCII has a character per byte; others are counted
#if defined(__SSE2__)
    // the high bits of the first 32 bytes of the text at once (its characters, their zeros and
    // its length): beyond the text they are clear, and a set one there would only send the text
    // to the count
    static_assert(TimeText::kCapacity + 2 == 32 && sizeof(TimeText) >= 32);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&text));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&text) + 1);
    const bool ascii = _mm_movemask_epi8(_mm_or_si128(low, high)) == 0;
#else
    unsigned char bytes = 0; // every byte of the text or-ed together
    for (char c : text)
        bytes |= static_cast<unsigned char>(c);
    const bool ascii = (bytes & 0x80) == 0;
#endif
    return ascii || CharCount(text.view()) >= 9;
}

// A time text that is its own full date-time is copied into full (a copy of the fixed-size text,
// no allocation) and true returned; for a shorter text, false, leaving full alone.
[[gnu::always_inline]] inline bool CopyLongTime(const TimeText& text, TimeText& full) {
    if (!IsOwnFullTime(text))
        return false;
    full = text;
    return true;
}

// Sets a list to n elements that the caller overwrites: a list that already has n keeps its
// storage and is not cleared first.
template <class T, class A> T* Resized(std::vector<T, A>& list, std::size_t n) {
    list.resize(n);
    return list.data();
}

// As Resized, for a list whose new elements the caller writes before anything reads them (the
// allocator leaves new numbers unwritten).
template <class T> T* ResizedForOverwrite(std::vector<T, RowAllocator<T>>& list, std::size_t n) {
#ifndef NDEBUG
    const std::size_t had = list.size();
#endif
    list.resize(n);
#ifndef NDEBUG
    // a debug build fills them with a pattern (NaN in a float), so that a test finds an element
    // read before it is written
    if (n > had)
        std::memset(static_cast<void*>(list.data() + had), 0xff, (n - had) * sizeof(T));
#endif
    return list.data();
}

// The same for a list that copies may share: its elements are not kept (a shared array is let
// go, not copied), and it is pinned (see CowVector) while its elements are written through the
// pointer returned.
template <class T> T* ResizedForOverwrite(CowVector<T, RowAllocator<T>>& list, std::size_t n) {
    if (!list.IsPinned())
        list.clear();
    return ResizedForOverwrite(list.Mutable(), n);
}

struct Series {
    SeriesList* average;
    SeriesList* increment;
    SeriesList* level;
    std::vector<float>* levelEndDisp;
    std::vector<float>* levelEndAvg;
    DetailRowList* detail;
    std::vector<Ztable_Struct>* summary;

    void Clear() const {
        for (SeriesList* v : {average, increment, level})
            v->clear();
        levelEndDisp->clear();
        levelEndAvg->clear();
        detail->clear();
        summary->clear();
    }
};

// Where the minute marks stand after a row: the next step of the table, the minutes, and
// whether the level loads.
struct MarkState {
    int k = 0;
    int m = 0;
    bool loading = true;
};

// Where the row pass puts one group's values.
struct GroupOut {
    const ChannelSet* channels;
    float* average;
    float* increment;
    float* level;          // with plainLevel
    Xtable_Struct* detail; // with plainLevel
    bool plainLevel;       // within-level values by the running sum (else made afterwards)
    bool pileTop = false;  // detail rows of the pile-top channels (PileTopX), not by the running sum
};

// The value of the pile-top detail rows of a row: the plain mean of the pile-top channels plus
// the float 0.0001.
inline float PileTopX(const Data_Struct& row, const ChannelSet& top) {
    float sum = 0.0f;
    for (int k = 0; k < top.count; ++k)
        sum += row.m_fDisp[top.channel[k]];
    return record_detail::MeanPlusOffset(sum / static_cast<float>(top.count));
}

// One pass over the rows for G groups: control loads (unless loads is null) and group averages,
// two rows at a time. perRow(i) runs after row i.
template <int G, class PerRow>
void RowPass(const Data_Struct* rows, std::size_t n, float* loads, const GroupOut* out, PerRow perRow) {
    constexpr std::size_t kAhead = 12; // rows asked for ahead of use
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 2 <= n; i += 2) {
        if (i + kAhead + 1 < n) {
            const char* next = reinterpret_cast<const char*>(rows + i + kAhead);
            for (std::size_t line = 0; line < 2 * sizeof(Data_Struct); line += 64)
                __builtin_prefetch(next + line);
        }
        const Data_Struct& row = rows[i];
        const Data_Struct& following = rows[i + 1];
        if (loads) {
            loads[i] = row.m_fControlLoad;
            loads[i + 1] = following.m_fControlLoad;
        }
#pragma GCC unroll 3
        for (int g = 0; g < G; ++g) {
            const float value = record_detail::MeanPlusOffset(GroupMean(row, *out[g].channels));
            const float nextValue = record_detail::MeanPlusOffset(GroupMean(following, *out[g].channels));
            __m128d clear;
            const __m128 rounded = record_detail::RoundTwoValues(_mm_set_pd(nextValue, value), clear);
            float* average = out[g].average + i;
            if (_mm_movemask_pd(clear) == 3) {
                _mm_storel_pi(reinterpret_cast<__m64*>(average), rounded);
            } else {
                average[0] = RoundThroughText3(value);
                average[1] = RoundThroughText3(nextValue);
            }
        }
        perRow(i);
        perRow(i + 1);
    }
#endif
    for (; i < n; ++i) {
        const Data_Struct& row = rows[i];
        if (loads)
            loads[i] = row.m_fControlLoad;
        for (int g = 0; g < G; ++g)
            out[g].average[i] = GroupAverage(row, *out[g].channels);
        perRow(i);
    }
}

// RowPass for the number of groups.
template <class PerRow>
void PassOver(int groups, const Data_Struct* rows, std::size_t n, float* loads, const GroupOut* out,
              PerRow perRow) {
    switch (groups) {
    case 0:
        RowPass<0>(rows, n, loads, out, perRow);
        break;
    case 1:
        RowPass<1>(rows, n, loads, out, perRow);
        break;
    case 2:
        RowPass<2>(rows, n, loads, out, perRow);
        break;
    default:
        RowPass<3>(rows, n, loads, out, perRow);
        break;
    }
}

// Within-level values by the running sum and detail rows of a group, rows from..to-1 (from > 0)
// after the rows before them: a row whose control load differs from the previous row's by less
// than 0.1f adds its increment to the previous value, any other row starts from its increment.
template <bool Detail>
inline void RunningSumOf(const GroupOut& o, const float* loads, std::size_t from, std::size_t to,
                         float& running) {
    for (std::size_t i = from; i < to; ++i) {
        const bool sameLevel = std::fabs(loads[i] - loads[i - 1]) < 0.1f;
        const float increment = o.increment[i];
        running = sameLevel ? running + increment : increment;
        o.level[i] = running;
        if constexpr (Detail)
            o.detail[i] = {increment, o.average[i], running};
    }
}

inline void RunningSum(const GroupOut& o, const float* loads, std::size_t from, std::size_t to,
                       float& running) {
    if (o.pileTop)
        RunningSumOf<false>(o, loads, from, to, running);
    else
        RunningSumOf<true>(o, loads, from, to, running);
}

// Increments of one group from its averages, rows from..to-1 (the averages of the row before
// from are made): the first row's is its average; then, with 2 or 3 display decimals, the
// difference of the averages cut to the display decimals, else their plain difference.
void Increments(const GroupOut& o, std::size_t from, std::size_t to, int decimals) {
    const float* a = o.average;
    float* increment = o.increment;
    std::size_t i = from;
    if (i == 0 && i < to) {
        increment[0] = a[0];
        ++i;
    }
    if (i >= to)
        return;
    if (decimals != 3 && decimals != 2) {
        for (; i < to; ++i)
            increment[i] = a[i] - a[i - 1];
        return;
    }
    const double offset = decimals == 3 ? 0.00052 : 0.0052;
    const double scale = decimals == 3 ? 1000 : 100;
    auto cutOf = [&](float average) { return std::trunc((average + offset) * scale); };
    // the cut values of a block of rows, after the one before it
    constexpr std::size_t kBlock = 256;
    double cut[kBlock + 1];
    cut[0] = cutOf(a[i - 1]);
    while (i < to) {
        const std::size_t m = std::min(kBlock, to - i);
        const float* block = a + i;
        std::size_t j = 0;
#if defined(__SSE2__)
        const __m128d signBit = _mm_set1_pd(-0.0);
        const __m128d offsets = _mm_set1_pd(offset);
        const __m128d scales = _mm_set1_pd(scale);
        // trunc below 2^31: toward zero through int32, with the sign of x (-0.4 gives -0.0)
        const __m128d cutRange = _mm_set1_pd(2147483647.0);
        int plain = 3;
        for (; j + 2 <= m; j += 2) {
            double two; // two floats, read without assuming 8-byte alignment
            std::memcpy(&two, block + j, sizeof two);
            const __m128 pair = _mm_castpd_ps(_mm_set_sd(two));
            const __m128d x = _mm_mul_pd(_mm_add_pd(_mm_cvtps_pd(pair), offsets), scales);
            const __m128d inRange = _mm_cmplt_pd(_mm_andnot_pd(signBit, x), cutRange); // false for NaN
            const __m128d whole = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_and_pd(inRange, x)));
            _mm_storeu_pd(cut + 1 + j, _mm_or_pd(whole, _mm_and_pd(x, signBit)));
            plain &= _mm_movemask_pd(inRange);
        }
        if (plain != 3)
            j = 0; // a value out of that range: the whole block the plain way
#endif
        for (; j < m; ++j)
            cut[1 + j] = cutOf(block[j]);

        float* out = increment + i;
        j = 0;
#if defined(__SSE2__)
        // differences that multiply (WholeOverScale) two at a time
        const __m128d inverse = _mm_set1_pd(decimals == 3 ? 0.001 : 0.01);
        const __m128d multiplies = _mm_set1_pd(2097152.0 * scale);
        for (; j + 2 <= m; j += 2) {
            const __m128d difference = _mm_sub_pd(_mm_loadu_pd(cut + 1 + j), _mm_loadu_pd(cut + j));
            if (_mm_movemask_pd(_mm_cmplt_pd(_mm_andnot_pd(signBit, difference), multiplies)) != 3)
                break;
            _mm_storel_pi(reinterpret_cast<__m64*>(out + j), _mm_cvtpd_ps(_mm_mul_pd(difference, inverse)));
        }
#endif
        for (; j < m; ++j)
            out[j] = record_detail::WholeOverScale(cut[1 + j] - cut[j], decimals);
        cut[0] = cut[m];
        i += m;
    }
}

// Level ends (levels are runs of rows whose neighbouring control loads differ by at most 0.1f)
// and the last rows of the timed levels (neighbours differing by more than 0.001f) among rows
// from..to-1, each row compared with the next (to < the number of rows); stored from
// levelEnd[0] and timingEnd[0]. The counts are returned through the references.
void FindEnds(const float* loads, std::size_t from, std::size_t to, std::size_t* levelEnd,
              std::size_t& levelEnds, std::size_t* timingEnd, std::size_t& timingEnds) {
    std::size_t levels = 0;
    std::size_t timings = 0;
    auto findEnd = [&](std::size_t i) {
        const float step = std::fabs(loads[i] - loads[i + 1]);
        levelEnd[levels] = i;
        levels += step > 0.1f;
        timingEnd[timings] = i;
        timings += i > 0 && step > 0.001f;
    };
    std::size_t row = from;
#if defined(__SSE2__)
    // four rows at a time, looked at one by one only where one of them ends a level
    for (; row + 4 <= to; row += 4) {
        const __m128 step = _mm_andnot_ps(
            _mm_set1_ps(-0.0f), _mm_sub_ps(_mm_loadu_ps(loads + row), _mm_loadu_ps(loads + row + 1)));
        if (_mm_movemask_ps(_mm_cmpgt_ps(step, _mm_set1_ps(0.001f))) == 0 &&
            _mm_movemask_ps(_mm_cmpgt_ps(step, _mm_set1_ps(0.1f))) == 0)
            continue;
        for (std::size_t j = row; j < row + 4; ++j)
            findEnd(j);
    }
#endif
    for (; row < to; ++row)
        findEnd(row);
    levelEnds = levels;
    timingEnds = timings;
}

// Reads the minutes of full times (MinuteStamp). The usual date-time of the day read last is
// read at once; another text of the minute read last is not read again: the stamp does not
// depend on the seconds (the text less its last two characters).
class MinuteReader {
public:
    bool Read(const TimeText& text, int64_t& stamp) {
        const std::size_t size = text.size();
        if (size == 19)
            return m_stamps.MinuteStamp(text.view(), stamp);
        const bool sameMinute =
            size >= 2 && size == m_last.size() && std::memcmp(text.data(), m_last.data(), size - 2) == 0;
        if (!sameMinute) {
            m_lastRead = m_stamps.MinuteStamp(text.view(), m_lastStamp);
            m_last = text;
        }
        stamp = m_lastStamp;
        return m_lastRead;
    }

private:
    TimeText m_last; // the text read last, of another length
    bool m_lastRead = false;
    int64_t m_lastStamp = 0;
    MinuteStampCache m_stamps; // the time zone looked up once a day
};

// The minute of the first row's full time.
struct FirstMinute {
    bool read = false;
    int64_t stamp = 0;
};

// Timing pair of a timed level: minutes from the level's first row (full time start) and from
// the first row of all to the level's last row (full time last); 0 where a time is unreadable.
Ztable_Time TimingPair(MinuteReader& reader, const TimeText& start, const TimeText& last,
                       const FirstMinute& first) {
    auto minutes = [](bool aRead, int64_t a, bool bRead, int64_t b) {
        return aRead && bRead ? static_cast<int32_t>((a - b) / 60) : 0;
    };
    int64_t from = 0, to = 0;
    const bool fromRead = reader.Read(start, from); // the start first: it is often the minute read last
    const bool toRead = reader.Read(last, to);
    return {minutes(toRead, to, fromRead, from), minutes(toRead, to, first.read, first.stamp)};
}

// The timing pairs of all levels from the full times; ends holds the last row of each timed level
// but the last.
void TimingPairs(const FullTimes& full, std::span<const std::size_t> ends, std::vector<Ztable_Time>& pairs) {
    const std::size_t n = full.size();
    if (n == 0)
        return;
    MinuteReader reader;
    FirstMinute first;
    first.read = reader.Read(full[0], first.stamp);
    pairs.reserve(pairs.size() + ends.size() + 1);
    for (std::size_t k = 0; k <= ends.size(); ++k) {
        const std::size_t i = k < ends.size() ? ends[k] : n - 1;
        constexpr std::size_t kAhead = 8; // levels asked for ahead of use
        if (k + kAhead < ends.size()) {   // the level's last full time and the next one's first
            __builtin_prefetch(&full[ends[k + kAhead]]);
            __builtin_prefetch(&full[ends[k + kAhead] + 1]);
        }
        pairs.push_back(TimingPair(reader, full[k == 0 ? 0 : ends[k - 1] + 1], full[i], first));
    }
}

// What the minute marks of a rebuild read.
struct MarkTables {
    const int32_t* load;
    const int32_t* maxLevel;
    const int32_t* unload;
    float maxLoad;
    bool cyclic;
    bool dbj; // the rows are filtered: a level's first row is its first mark

    const int32_t* Loading(float rowLoad, bool firstOfLevel) const {
        if (std::fabs(rowLoad - maxLoad) < 0.1 && (firstOfLevel || !cyclic))
            return maxLevel;
        return load;
    }
};

// Minute marks of rows from..to-1, after state s of the row before from (row 0 starts afresh from
// the state of nothing before it); s becomes the state after row to-1. The rows but row 0 that
// start a level are counted, the mark of the row before each (the state passed in for the first
// row) stored from before[0], and their count returned.
std::size_t MarkRows(const MarkTables& t, const float* loads, std::size_t from, std::size_t to, MarkState& s,
                     int32_t* marks, int32_t* before) {
    int k = s.k;
    int m = s.m;
    bool loading = s.loading;
    std::size_t count = 0;
    for (std::size_t i = from; i < to; ++i) {
#if defined(__SSE2__)
        // four rows at the load of the row before them continue its level by one table
        if (i > 0 && i + 4 <= to &&
            _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(loads + i), _mm_loadu_ps(loads + i - 1))) == 0xF) {
            const int32_t* table = loading ? t.Loading(loads[i], false) : t.unload;
            for (std::size_t j = i; j < i + 4; ++j) {
                m += table[k];
                if (k != 19)
                    ++k;
                marks[j] = m;
            }
            i += 3;
            continue;
        }
#endif
        if (i == 0 && loads[0] < 0.001) {
            k = 0;
            m = 0;
        } else if (i == 0 || loads[i] - loads[i - 1] > 0.1) {
            if (i > 0)
                before[count++] = m;
            if (t.dbj) {
                k = 1;
                m = t.Loading(loads[i], true)[0];
            } else {
                k = 0;
                m = 0;
            }
            loading = true;
        } else if (loads[i - 1] - loads[i] > 0.1) {
            before[count++] = m;
            if (t.dbj && loads[i] > 0.01) {
                k = 1;
                m = t.unload[0];
            } else {
                k = 0;
                m = 0;
            }
            loading = false;
        } else {
            const int32_t* table = loading ? t.Loading(loads[i], false) : t.unload;
            m += table[k];
            if (k != 19)
                ++k;
        }
        marks[i] = m;
    }
    s = {k, m, loading};
    return count;
}

// Whether row i (> 0) starts a level of marks (as MarkRows counts them).
inline bool StartsMarkLevel(const float* loads, std::size_t i) {
    return loads[i] - loads[i - 1] > 0.1 || loads[i - 1] - loads[i] > 0.1;
}

// Seconds of a full date-time "YYYY-MM-DD HH:MM:SS" on the calendar of the text (the readings of
// one test are only compared with each other); false for any other text. Read when the text was
// set (with the row).
inline bool CalendarSeconds(const TimeText& text, int64_t& seconds) {
    return text.CalendarSeconds(seconds);
}

// The seconds of the full times as time that passed (ElapsedSecondsCache: a reading after the
// clocks went forward or back is as far from the one before it as the time between them), one
// entry a row (kNoSeconds where a time is no date-time): taken from each full time in the
// rebuild's pass over the rows, so that the minute marks made from them afterwards do not read
// every row again (at a million rows that second pass reads the rows from memory anew).
constexpr int64_t kNoSeconds = INT64_MIN;
struct FullSeconds {
    const FullTimes& times;
    const int64_t* list = nullptr; // none: the times are read
    mutable ElapsedSecondsCache elapsed = {};
    bool Read(std::size_t i, int64_t& seconds) const {
        if (!list) {
            if (!CalendarSeconds(times[i], seconds))
                return false;
            seconds = elapsed.Of(seconds);
            return true;
        }
        seconds = list[i];
        return seconds != kNoSeconds;
    }
};

// Whether row 0 is the starting row this program writes when it starts a test: at the first
// level's control load (the next row reads the same level), no load measured and every gauge at
// 0 (or without a value). Its time is the time of day it was written at, like the readings after
// it (tests recorded by earlier releases carry the date in front). Files of the instruments start
// with a reading instead.
bool IsStartingRow(const Data_Struct* rows, std::size_t n) {
    if (n < 2)
        return false;
    const Data_Struct& row = rows[0];
    const float level = row.m_fControlLoad;
    if (!(level > 0.1f) || row.m_fLoad != 0.0f || std::fabs(rows[1].m_fControlLoad - level) >= 0.01f)
        return false;
    for (float d : row.m_fDisp)
        if (d != 0.0f && !IsNoReading(d))
            return false;
    return true;
}

// Whether a time text is a time of day alone, "HH:MM:SS".
bool IsTimeOfDay(std::string_view t) {
    return t.size() == 8 && IsValidDateTime("2000-01-01 " + std::string(t));
}

// The minute marks of rows from..n-1 of a test this program recorded, made from the interval
// tables (marks) and turned to the readings' times: a reading taken one interval of the table
// after the reading before it (up to a minute late, less than half an interval early), whose mark has not drifted a whole interval from
// its time since the level's first row, keeps its mark; any other (a reading held up by a silent
// box, a pause or a restart, a level closed by hand) is marked with its real minutes since the
// level's first row, rounded to the nearest minute. Marks never go back within a level. A level's
// first row keeps its mark, and where a time cannot be read the table's interval is kept.
void FollowReadingTimes(const FullSeconds& full, const float* loads, std::size_t from, std::size_t n,
                        int32_t* marks) {
    int64_t start = 0;     // the time of the level's first row
    bool started = false;  // ... which was read
    int64_t previous = 0;  // the time of the row before
    bool previousRead = false;
    int32_t tablePrevious = 0; // the table's mark of the row before
    for (std::size_t i = from; i < n && i < full.times.size(); ++i) {
        int64_t time = 0;
        const bool read = full.Read(i, time);
        const int32_t table = marks[i];
        if (i == from || StartsMarkLevel(loads, i)) {
            start = time;
            started = read;
        } else {
            const int32_t step = table - tablePrevious;
            int32_t mark = marks[i - 1] + step;
            if (started && read && previousRead && time >= start) {
                const int64_t since = time - start;
                const int64_t interval = int64_t(std::max(step, 1)) * 60;
                // Late by less than a minute, or early by less than half an interval (a minute
                // at most): a reading taken well before its interval is up closed its level by
                // hand, whatever interval the table has.
                const int64_t late = (time - previous) - int64_t(step) * 60;
                const bool onTime = late < 60 && -late < std::min<int64_t>(60, int64_t(step) * 30) &&
                                    std::llabs(since - int64_t(mark) * 60) < interval;
                if (!onTime)
                    mark = std::max(marks[i - 1], static_cast<int32_t>((since + 30) / 60));
            }
            marks[i] = mark;
        }
        tablePrevious = table;
        previous = time;
        previousRead = read;
    }
}

// A hold of a multi-cycle test read once, at its end, has no interval of the tables in it: its
// mark (its minutes) is its reading's time since the reading before it, to the nearest minute,
// where that reading belongs to the same load level (the level's first hold stays at 0, so that
// a level lasts from its first reading to its last). Marks of holds of several readings, and of
// readings whose times cannot be read, are kept. Returns whether a mark changed.
bool TimeHoldsReadOnce(const FullTimes& full, const float* loads, std::size_t n, int32_t* marks) {
    bool changed = false;
    ElapsedSecondsCache elapsed;
    float level = n > 0 ? loads[0] : 0.0f;
    for (std::size_t i = 1; i < n && i < full.size(); ++i) {
        const bool newLevel = loads[i] - level > 0.1f;
        if (newLevel)
            level = loads[i];
        const bool once = StartsMarkLevel(loads, i) && (i + 1 == n || StartsMarkLevel(loads, i + 1));
        if (!once || newLevel)
            continue;
        int64_t from = 0, to = 0;
        if (!CalendarSeconds(full[i - 1], from) || !CalendarSeconds(full[i], to))
            continue;
        from = elapsed.Of(from);
        to = elapsed.Of(to);
        if (to < from)
            continue;
        marks[i] = static_cast<int32_t>((to - from + 30) / 60);
        changed = true;
    }
    return changed;
}

// Seconds since midnight of a clock time "HH:MM:SS" (the whole text, or the end of a date-time);
// false for any other text.
bool ClockSeconds(std::string_view text, int& seconds) {
    if (text.size() < 8)
        return false;
    const std::string_view t = text.substr(text.size() - 8);
    int v[3];
    for (int f = 0; f < 3; ++f) {
        const char a = t[3 * f], b = t[3 * f + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9' || (f < 2 && t[3 * f + 2] != ':'))
            return false;
        v[f] = (a - '0') * 10 + (b - '0');
    }
    if (v[0] > 23 || v[1] > 59 || v[2] > 59)
        return false;
    seconds = v[0] * 3600 + v[1] * 60 + v[2];
    return true;
}

// Whether a row's time text is a time of its own: a date-time, or a clock time "HH:MM:SS".
bool HasOwnTime(const TimeText& text) {
    int seconds = 0;
    return text.size() == 8 ? ClockSeconds(text.view(), seconds) : IsValidDateTime(text.str());
}

// Seconds from the full time of reading i - 1 to reading i's: by the calendar where both are
// dated, else by their clock times (a clock time earlier than the one before it is on the next
// day); 0 where a time cannot be read or runs backwards.
int64_t SecondsBetween(const FullSeconds& full, std::size_t i) {
    int64_t a = 0, b = 0;
    if (full.Read(i - 1, a) && full.Read(i, b))
        return std::max<int64_t>(b - a, 0);
    int x = 0, y = 0;
    if (!ClockSeconds(full.times[i - 1].view(), x) || !ClockSeconds(full.times[i].view(), y))
        return 0;
    return y >= x ? y - x : y + 86400 - x;
}

// Minute marks of the rows first..last of one level from their full times: the whole minutes
// since the level's first reading, to the nearest minute, never going back within the level.
void MarksSinceLevelStart(const FullSeconds& full, std::size_t first, std::size_t last, int32_t* marks) {
    marks[first] = 0;
    int64_t since = 0;
    int32_t mark = 0; // the mark of the row before
    std::size_t i = first + 1;
    if (full.list) {
        // the seconds taken in the pass over the rows, each read once: the row before's are kept
        const std::size_t timed = std::min(last + 1, full.times.size());
        int64_t before = first < timed ? full.list[first] : kNoSeconds;
        for (; i < timed; ++i) {
            const int64_t now = full.list[i];
            since += before != kNoSeconds && now != kNoSeconds ? std::max<int64_t>(now - before, 0)
                                                               : SecondsBetween(full, i);
            before = now;
            mark = std::max(mark, static_cast<int32_t>((since + 30) / 60));
            marks[i] = mark;
        }
    }
    for (; i <= last; ++i) {
        if (i < full.times.size())
            since += SecondsBetween(full, i);
        mark = std::max(mark, static_cast<int32_t>((since + 30) / 60));
        marks[i] = mark;
    }
}

} // namespace

int CTestData::RebuildTables() {
    platform::CleanVectorState();
    std::lock_guard lock(m_mutex);
    CheckRowWrites();
    // The rows kept by the writes before the rebuild stay kept when the rebuild derives their
    // values as the last one did: the same settings, the same rows shown, the same kind of test.
    struct ChangeMark {
        CTestData& r;
        bool keepRows = false;
        ~ChangeMark() {
            r.TakeNewChangeNumber();
            if (keepRows)
                r.AcceptRowWrites();
            else
                r.NewRowsEpoch(0);
            r.m_TablesRows = {r.m_vRowsEpochs.back().epoch, std::as_const(r.m_vData).size()};
        }
    } changed{*this};
    const OwnerView owner{*this, m_pDoc};
    const bool wasFiltered = m_bDBJFiltered;
    const bool wasRecordedTest = m_bRecordedTest;
    const bool wasTimedByReadings = m_bTimedByReadings;

    // 1. information
    if (m_nSettingsInFile < 1 && !owner.IsVZ6())
        ParseInfoStrings();

    // 2. clear what is not rewritten below (the per-row lists of the groups are set to their
    // new sizes and overwritten)
    for (auto* v : {&m_vLevelEndDisp, &m_vLevelEndDispB, &m_vLevelEndDispTop, &m_vLevelEndAvg,
                    &m_vLevelEndAvgB, &m_vLevelEndAvgTop, &m_vLevelMinutes, &m_vTotalMinutes})
        v->clear();
    m_vZtable.clear();
    m_vZtableB.clear();
    m_vZtableTop.clear();
    m_vCZtable.clear();
    m_vCZtableB.clear();
    m_vZtableTime.clear();
    m_nOwnFullTimes = 0;

    // 3. filter rows just read or generated. The complete rows are kept apart only while the
    // filter makes them differ from the shown rows; unfiltered, the shown rows are complete.
    // A running test keeps its rows whole until it ends (the test appends to them, and the end
    // filters them all at once): so do the rows read for a test that is continued from its file.
    const bool dbj = owner.IsDBJ();
    const bool live = owner.IsLive() && !owner.IsManual();
    bool refiltered = false;
    for (bool* flag : {&m_bRefilter, &m_bRefilterGenerated}) {
        if (!*flag)
            continue;
        refiltered = true;
        m_bDBJFiltered = dbj && !live;
        if (m_bDBJFiltered) {
            m_vAllData = std::move(m_vData);
            m_vData = DBJFilter(m_vAllData, m_vFilteredAt, m_strTestDate);
            m_vFilteredRows = m_vData;
        } else {
            RowList().swap(m_vAllData);
            RowList().swap(m_vFilteredRows);
            std::vector<std::size_t>().swap(m_vFilteredAt);
        }
        *flag = false;
    }
    // 4. follow the chosen standard, a running test's rows once it has ended
    if (!m_bDBJFiltered && dbj && !live) {
        m_vAllData = std::move(m_vData);
        m_vData = DBJFilter(m_vAllData, m_vFilteredAt, m_strTestDate);
        m_vFilteredRows = m_vData;
        m_bDBJFiltered = true;
    } else if (m_bDBJFiltered && !dbj) {
        // the rows left out come back, with the edits made while they were filtered
        m_vData = FilterStateKnown() ? CompleteRows() : std::as_const(m_vAllData).vec();
        RowList().swap(m_vAllData);
        RowList().swap(m_vFilteredRows);
        std::vector<std::size_t>().swap(m_vFilteredAt);
        m_bDBJFiltered = false;
    }

    // 5. settings of this rebuild
    const int pileTop = owner.PileTop();
    const int decimals = owner.Decimals();
    m_nExpType = owner.ExpType();
    const bool both = HasBothGroups();
    ChannelSet firstSet, secondSet, topSet;
    for (int ch = 0; ch < 16; ++ch) {
        const int d = owner.Direction(ch);
        if (both) {
            if (d == 1)
                firstSet.Add(ch);
            else if (d == 0)
                secondSet.Add(ch);
        } else if (d == 1 || d == 0) {
            firstSet.Add(ch);
        }
        if (pileTop > 0 && d == 2)
            topSet.Add(ch);
    }
    m_bCyclic = owner.IsCyclic();
    uint64_t settings = 0xcbf29ce484222325ull;
    auto mix = [&](uint64_t v) { settings = (settings ^ v) * 0x100000001b3ull; };
    mix(static_cast<uint64_t>(pileTop));
    mix(static_cast<uint64_t>(decimals));
    mix(static_cast<uint64_t>(m_nExpType));
    mix(both);
    mix(m_bCyclic);
    mix(dbj);
    mix(live);
    mix(owner.IsManual());
    mix(owner.IsVZ6());
    mix(static_cast<uint64_t>(std::bit_cast<uint32_t>(owner.MaxLoad())));
    for (int ch = 0; ch < 16; ++ch) {
        mix(static_cast<uint64_t>(owner.Direction(ch) + 2));
        mix(static_cast<uint64_t>(static_cast<unsigned char>(m_cChannelCode[ch])));
        mix(m_bChannelUsed[ch]);
    }
    for (int i = 0; i < 20; ++i) {
        mix(static_cast<uint64_t>(static_cast<uint32_t>(m_nLoadTime[i])));
        mix(static_cast<uint64_t>(static_cast<uint32_t>(m_nUnloadTime[i])));
        mix(static_cast<uint64_t>(static_cast<uint32_t>(m_nMaxLevelTime[i])));
    }
    const bool sameSettings = settings == m_nTablesSettings && wasFiltered == m_bDBJFiltered && !refiltered;
    m_nTablesSettings = settings;
    // A group without channels keeps its lists empty.
    const bool hasFirst = firstSet.count > 0;
    const bool hasSecond = both && secondSet.count > 0;
    const bool hasTop = pileTop > 0 && topSet.count > 0;

    // 6. raw-row averages
    {
        const std::size_t raw = m_vRawData.size();
        GroupOut rawOut[3] = {};
        int rawGroups = 0;
        auto rawList = [&](bool has, const ChannelSet& set, SeriesList& list) {
            if (!has) {
                list.clear();
                return;
            }
            rawOut[rawGroups] = {&set, ResizedForOverwrite(list, raw), nullptr, nullptr, nullptr, false};
            ++rawGroups;
        };
        rawList(hasFirst, firstSet, m_vRawAverage);
        rawList(hasSecond, secondSet, m_vRawAverageB);
        rawList(hasTop, topSet, m_vRawAverageTop);
        if (rawGroups > 0)
            PassOver(rawGroups, std::as_const(m_vRawData).data(), raw, nullptr, rawOut, [](std::size_t) {});
    }

    Series first{&m_vAverage,     &m_vIncrement, &m_vLevelDisp, &m_vLevelEndDisp,
                 &m_vLevelEndAvg, &m_vXtable,    &m_vZtable};
    Series second{&m_vAverageB,     &m_vIncrementB, &m_vLevelDispB, &m_vLevelEndDispB,
                  &m_vLevelEndAvgB, &m_vXtableB,    &m_vZtableB};
    Series top{&m_vAverageTop,     &m_vIncrementTop, &m_vLevelDispTop, &m_vLevelEndDispTop,
               &m_vLevelEndAvgTop, &m_vXtableTop,    &m_vZtableTop};

    // 7. a record without filtered rows has empty tables
    const std::size_t n = m_vData.size();
    if (n == 0 || !hasFirst)
        first.Clear();
    if (n == 0 || !hasSecond)
        second.Clear();
    if (n == 0 || !hasTop)
        top.Clear();
    if (n == 0 || live)
        m_vMinute.clear();
    m_vRunningMinute.clear();
    if (n == 0) {
        m_vFullTime.clear();
        m_vMadeUpTimes.clear();
        return 0;
    }

    struct Active {
        const Series* series;
        const ChannelSet* channels;
        bool cyclicRule;
    };
    Active active[3];
    int groups = 0;
    if (hasFirst)
        active[groups++] = {&first, &firstSet, m_bCyclic};
    if (hasSecond)
        active[groups++] = {&second, &secondSet, m_bCyclic};
    if (hasTop)
        active[groups++] = {&top, &topSet, false};

    // Rows keep the times they carry: while every row carries its own full date-time, the rows
    // are their own full times and no list is made; from the first row with a clock time alone
    // (or none) on, the pass below makes the list, dating each clock time from the row before
    // it (the first row from the test date). A row without a time of its own is never given
    // one: its full time is made up beside it (MakeUpMissingTimes) and listed as made up.
    const auto& shown = std::as_const(m_vData); // read only, so that a shared list is not copied
    const Data_Struct* rows = shown.data();
    FullTimeList::vector_type* full = nullptr; // the list, once a row needs it
    m_vFullTime = FullTimeList();              // a shared array is let go
    m_nOwnFullTimes = n;
    m_vMadeUpTimes.clear();
    GroupOut out[3] = {};
    for (int g = 0; g < groups; ++g) {
        const Series& s = *active[g].series;
        out[g] = {active[g].channels,          ResizedForOverwrite(*s.average, n),
                  ResizedForOverwrite(*s.increment, n), ResizedForOverwrite(*s.level, n),
                  ResizedForOverwrite(*s.detail, n),    !active[g].cyclicRule};
    }
    // the pile-top group's detail rows are those of the pile-top channels (as BuildGroup2Detail
    // makes them), not of the running sum
    const GroupOut* const topOut = hasTop ? &out[groups - 1] : nullptr;
    if (hasTop)
        out[groups - 1].pileTop = true;
    std::vector<float, RowAllocator<float>> loadList(n);
    float* const loads = loadList.data();

    // Whether the minute marks are made from the readings' times (step 11): a test this program
    // recorded starts with its baseline, and a record without any reading interval is timed by
    // its readings alone. Their calendar seconds are then taken in the pass over the rows.
    const bool recordedTest = !m_bDBJFiltered && !m_bCyclic && !owner.IsManual() && IsStartingRow(rows, n);
    bool anyInterval = false;
    for (int i = 0; i < 20 && !anyInterval; ++i)
        anyInterval = m_nLoadTime[i] != 0 || m_nUnloadTime[i] != 0 || m_nMaxLevelTime[i] != 0;
    const bool timedByReadings = !live && !anyInterval && !recordedTest;
    std::vector<int64_t, RowAllocator<int64_t>> secondsList;
    if (timedByReadings || recordedTest)
        secondsList.resize(n);
    int64_t* seconds = secondsList.empty() ? nullptr : secondsList.data();

    // 8. control loads, group averages, the full times of the rows and the pile-top detail rows:
    // x less the x of the row before, x, and x less the base, the x of the latest row followed by
    // a change of load (0 before the first)
    TimeOfDayAligner aligner;
    TimeText::Day day;
    std::size_t alignedRow = SIZE_MAX;
    ElapsedSecondsCache elapsed;
    auto fullTime = [&](std::size_t i) __attribute__((always_inline)) {
        const bool own = IsOwnFullTime(rows[i].m_strTime);
        if (!full && !own) {
            // the first row with a time of day: the list, with the full times of the rows before
            full = &m_vFullTime.Mutable();
            full->reserve(n);
            for (std::size_t j = 0; j < i; ++j)
                full->push_back(rows[j].m_strTime);
            m_nOwnFullTimes = 0;
        }
        if (full && own) {
            full->push_back(rows[i].m_strTime);
        } else if (full) {
            full->emplace_back();
            SetFullTime(i, aligner, day, alignedRow); // a time of day: from the full time before it
        }
        if (seconds) {
            const TimeText& time = full ? full->back() : rows[i].m_strTime;
            int64_t s = 0;
            seconds[i] = CalendarSeconds(time, s) ? elapsed.Of(s) : kNoSeconds;
        }
    };
    if (!topOut) {
        PassOver(groups, rows, n, loads, out, fullTime);
    } else {
        float previousX = 0.0f;
        float base = 0.0f;
        PassOver(groups, rows, n, loads, out, [&](std::size_t i) {
            fullTime(i);
            const float x = PileTopX(rows[i], *topOut->channels);
            topOut->detail[i] = {x - previousX, x, x - base};
            previousX = x;
            if (i > 0 && i + 1 < n && rows[i + 1].m_fControlLoad != rows[i].m_fControlLoad)
                base = x;
        });
    }
    if (!m_vMadeUpTimes.empty()) {
        MakeUpMissingTimes(loads);
        seconds = nullptr; // made-up times follow from the rows after them: read from the texts
    }

    // 9. increments, and within-level values by the running sum with the detail rows
    for (int g = 0; g < groups; ++g) {
        const GroupOut& o = out[g];
        Increments(o, 0, n, decimals);
        if (o.plainLevel) {
            float running = o.increment[0];
            o.level[0] = running;
            if (!o.pileTop)
                o.detail[0] = {running, o.average[0], running};
            RunningSum(o, loads, 1, n, running);
        }
    }

    // 10. level ends and the last rows of the timed levels, each row compared with the next
    std::vector<std::size_t, RowAllocator<std::size_t>> levelEndList(n), timingEndList(n);
    std::size_t levelEnds = 0;
    std::size_t timingEnds = 0;
    FindEnds(loads, 0, n - 1, levelEndList.data(), levelEnds, timingEndList.data(), timingEnds);
    const std::span<const std::size_t> levelEnd(levelEndList.data(), levelEnds);

    for (int g = 0; g < groups; ++g) {
        const Series& s = *active[g].series;
        const float* a = out[g].average;
        const float* increment = out[g].increment;
        float* level = out[g].level;
        if (active[g].cyclicRule) {
            // cyclic test: measured from the average before the latest rise of the load by more
            // than 1.0
            float refLoad = loads[0];
            float base = 0.0f;
            for (std::size_t i = 0; i < n; ++i) {
                if (i > 0 && loads[i] - refLoad > 1.0) {
                    refLoad = loads[i];
                    base = a[i - 1];
                }
                level[i] = RoundedDifference(a[i], base, 2);
                out[g].detail[i] = {increment[i], a[i], level[i]};
            }
        }
        // level ends
        const std::size_t ends = levelEnd.size() + 1;
        float* endDisp = Resized(*s.levelEndDisp, ends);
        float* endAvg = Resized(*s.levelEndAvg, ends);
        for (std::size_t k = 0; k + 1 < ends; ++k) {
            endDisp[k] = level[levelEnd[k]];
            endAvg[k] = a[levelEnd[k]];
        }
        endDisp[ends - 1] = level[n - 1];
        endAvg[ends - 1] = a[n - 1];
    }
    if (hasTop && !hasFirst) // pile-top detail rows go with those of the first group
        m_vXtableTop.clear();

    // 11. minute marks (a mark per row and one more) and level durations. A test this program
    // recorded starts with its baseline: its first level starts at the row after it, and its marks
    // follow the readings' times, while it runs as when it is read back.
    m_bRecordedTest = recordedTest;
    // A record that carries no reading interval at all (a file without interval tables: a box
    // layout or plain ORG file, a text import; an autosave of a test whose scheme had none) has
    // nothing to mark its readings by but their own clock times: a level lasts from its first
    // reading to its last, and each reading is marked with its whole minutes since the level's
    // first one. Nothing of another test's scheme takes part.
    m_bTimedByReadings = timedByReadings;
    const FullTimes times = FullTimeTexts();
    const FullSeconds fullSeconds{times, seconds};
    if (m_bTimedByReadings) {
        int32_t* marks = ResizedForOverwrite(m_vMinute, n + 1);
        std::size_t start = 0;
        for (std::size_t k = 0; k <= levelEnd.size(); ++k) {
            const std::size_t last = k < levelEnd.size() ? levelEnd[k] : n - 1;
            MarksSinceLevelStart(fullSeconds, start, last, marks);
            m_vLevelMinutes.push_back(static_cast<float>(marks[last]));
            start = last + 1;
        }
        marks[n] = marks[n - 1];
    } else if (!live || m_bRecordedTest) {
        const MarkTables markTables{m_nLoadTime,     m_nMaxLevelTime, m_nUnloadTime,
                                    owner.MaxLoad(), m_bCyclic,       m_bDBJFiltered};
        // a running test keeps no marks (its rows show their times): they are made aside
        std::vector<int32_t, RowAllocator<int32_t>> runningMarks;
        if (live)
            runningMarks.resize(n + 1);
        int32_t* marks = live ? runningMarks.data() : ResizedForOverwrite(m_vMinute, n + 1);
        // a level of marks lasts until the mark of the row before the next one starts
        std::vector<int32_t, RowAllocator<int32_t>> before(n);
        MarkState state;
        const std::size_t from = m_bRecordedTest ? 1 : 0;
        const std::size_t starts = MarkRows(markTables, loads + from, 0, n - from, state, marks + from, before.data());
        if (m_bRecordedTest) {
            marks[0] = 0;
            FollowReadingTimes(fullSeconds, loads, from, n, marks);
            std::size_t t = 0;
            for (std::size_t i = from + 1; i < n; ++i)
                if (StartsMarkLevel(loads, i))
                    before[t++] = marks[i - 1];
            state.m = marks[n - 1];
        }
        if (m_bCyclic && !live && TimeHoldsReadOnce(FullTimeTexts(), loads, n, marks)) {
            std::size_t t = 0;
            for (std::size_t i = from + 1; i < n; ++i)
                if (StartsMarkLevel(loads, i))
                    before[t++] = marks[i - 1];
            state.m = marks[n - 1];
        }
        marks[n] = state.m;
        if (live)
            m_vRunningMinute.assign(marks, marks + n);
        float* minutes = Resized(m_vLevelMinutes, starts + 1);
        for (std::size_t t = 0; t < starts; ++t)
            minutes[t] = static_cast<float>(before[t]);
        minutes[starts] = static_cast<float>(state.m);
    } else {
        // running test: from the times of the level's first and last rows
        std::size_t start = 0;
        for (std::size_t k = 0; k <= levelEnd.size(); ++k) {
            const std::size_t last = k < levelEnd.size() ? levelEnd[k] : n - 1;
            m_vLevelMinutes.push_back(
                static_cast<float>(RunningLevelMinutes(shown[start].m_strTime, shown[last].m_strTime)));
            start = last + 1;
        }
    }
    {
        float total = 0.0f;
        float* totals = Resized(m_vTotalMinutes, m_vLevelMinutes.size());
        for (std::size_t k = 0; k < m_vLevelMinutes.size(); ++k) {
            total += m_vLevelMinutes[k];
            totals[k] = total;
        }
    }

    // 12. summary rows
    {
        const std::size_t levels = std::min(m_vLevelMinutes.size(), levelEnd.size() + 1);
        for (int g = 0; g < groups; ++g) {
            const Series& s = *active[g].series;
            s.summary->resize(levels);
            for (std::size_t k = 0; k < levels; ++k) {
                const bool last = k == levelEnd.size();
                Ztable_Struct& z = (*s.summary)[k];
                z.m_fLoad = last ? loads[k == 0 ? 0 : levelEnd[k - 1] + 1] : loads[levelEnd[k]];
                z.m_nLevelMinutes = static_cast<int32_t>(m_vLevelMinutes[k]);
                z.m_nTotalMinutes = static_cast<int32_t>(m_vTotalMinutes[k]);
                z.m_fLevelDisp = (*s.levelEndDisp)[k];
                z.m_fTotalDisp = (*s.levelEndAvg)[k];
            }
        }
    }

    // 13. timing pairs (the full times were made in step 8)
    TimingPairs(FullTimeTexts(), std::span<const std::size_t>(timingEndList.data(), timingEnds), m_vZtableTime);

    // 14. cycle tables
    if (m_bCyclic) {
        BuildCycleTable(m_vZtable, m_vCZtable, decimals);
        if (hasSecond)
            BuildCycleTable(m_vZtableB, m_vCZtableB, decimals);
    }
    // a made-up time may follow from rows after it (the first row's from the first clock time)
    changed.keepRows = sameSettings && wasRecordedTest == m_bRecordedTest &&
                       wasTimedByReadings == m_bTimedByReadings && m_vMadeUpTimes.empty();
    return 1;
}

// The complete rows of a filtered record carry every change made to the shown rows since they
// were filtered: a shown row edited changes the fields edited of its complete row, a shown row
// removed removes its complete row, a shown row added comes right after the complete row of the
// shown row before it. A reading the filter leaves out stays where it was recorded, with the
// control load its level was given, unless every shown reading of its level was removed (the
// level was removed). So a save, and a change back
// to a standard that shows every row, keeps every recorded reading and every edit.
bool CTestData::FilterStateKnown() const {
    std::lock_guard lock(m_mutex);
    const auto& A = std::as_const(m_vAllData);
    const auto& F = std::as_const(m_vFilteredRows);
    const std::vector<std::size_t>& at = m_vFilteredAt;
    if (at.size() != F.size() || (F.empty() && !(A.empty() && std::as_const(m_vData).empty())))
        return false;
    for (std::size_t j = 0; j < at.size(); ++j)
        if (at[j] >= A.size() || (j > 0 && at[j] <= at[j - 1]))
            return false;
    return true;
}

RowVector CTestData::CompleteRows() const {
    std::lock_guard lock(m_mutex);
    const RowVector& S = std::as_const(m_vData).vec();
    if (!m_bDBJFiltered)
        return S;
    const RowVector& A = std::as_const(m_vAllData).vec();
    const RowVector& F = std::as_const(m_vFilteredRows).vec();
    const std::vector<std::size_t>& at = m_vFilteredAt;
    if (!FilterStateKnown())
        return A.empty() ? S : A;
    const std::vector<long> pair = PairShownRows(F.data(), F.size(), S.data(), S.size());
    // the filtered row of each complete row (-1: left out by the filter)
    std::vector<long> filteredOf(A.size(), -1);
    for (std::size_t j = 0; j < at.size(); ++j)
        filteredOf[at[j]] = long(j);
    // A left-out row as it stays, or none when it goes with its level: the level had shown rows and
    // none is left. It belongs to the level of the shown rows after it: a control load given to
    // the level (its merged cell edited, so its first shown row) is the left-out row's too, or the
    // level would part in two and its first shown reading would pass for its minute-0 reading.
    auto leftOutRow = [&](std::size_t k) -> std::optional<Data_Struct> {
        Data_Struct row = A[k];
        bool first = true, any = false;
        for (std::size_t m = k + 1;
             m < A.size() && std::fabs(A[m].m_fControlLoad - A[k].m_fControlLoad) < 0.01f; ++m) {
            if (filteredOf[m] < 0)
                continue;
            const std::size_t j = std::size_t(filteredOf[m]);
            const long shown = pair[j];
            if (first && shown >= 0 && !SameBits(F[j].m_fControlLoad, S[std::size_t(shown)].m_fControlLoad))
                row.m_fControlLoad = S[std::size_t(shown)].m_fControlLoad;
            first = false;
            any = true;
            if (shown >= 0)
                return row;
        }
        if (any)
            return std::nullopt;
        return row;
    };
    RowVector out;
    out.reserve(A.size() + S.size());
    std::size_t s = 0; // the next shown row not written
    auto addedUpTo = [&](std::size_t end) {
        for (; s < end; ++s)
            out.push_back(S[s]);
    };
    for (std::size_t k = 0; k < A.size(); ++k) {
        const long j = filteredOf[k];
        if (j < 0) {
            if (const std::optional<Data_Struct> row = leftOutRow(k))
                out.push_back(*row);
            continue;
        }
        const long shown = pair[std::size_t(j)];
        if (shown < 0)
            continue;
        addedUpTo(std::size_t(shown)); // rows added before it
        out.push_back(CarryEdits(A[k], F[std::size_t(j)], S[std::size_t(shown)]));
        ++s;
        // rows added after it come before the left-out rows that follow it
        std::size_t next = S.size();
        for (std::size_t j2 = std::size_t(j) + 1; j2 < pair.size(); ++j2)
            if (pair[j2] >= 0) {
                next = std::size_t(pair[j2]);
                break;
            }
        addedUpTo(next);
    }
    addedUpTo(S.size());
    return out;
}

FullTimes CTestData::FullTimeTexts() const {
    std::lock_guard lock(m_mutex);
    const auto& rows = std::as_const(m_vData);
    const auto& list = std::as_const(m_vFullTime);
    return FullTimes::Of({rows.data(), rows.size()}, {list.data(), list.size()}, m_nOwnFullTimes);
}

bool CTestData::UpdateTables() {
    RebuildTables();
    return true;
}

int CTestData::Recalculate() {
    RebuildTables();
    return 1;
}

void CTestData::BuildGroup2Detail(int nMode) {
    std::lock_guard lock(m_mutex);
    const struct ChangeMark {
        CTestData& r;
        ~ChangeMark() { r.MarkChanged(); }
    } changed{*this};
    const OwnerView owner{*this, m_pDoc};
    std::vector<int> channels;
    if (owner.PileTop() > 0)
        for (int ch = 0; ch < 16; ++ch)
            if (owner.Direction(ch) == 2)
                channels.push_back(ch);
    if (nMode == 0)
        m_vXtableTop.clear();
    if (channels.empty())
        return; // no pile-top channels: nothing to average
    const auto& rows = std::as_const(m_vData);
    const std::size_t n = rows.size();
    float previous = 0.0f;
    float base = 0.0f;
    for (std::size_t i = 0; i < n && i < m_vXtable.size(); ++i) {
        float sum = 0.0f;
        for (int ch : channels)
            sum += rows[i].m_fDisp[ch];
        const float x = record_detail::MeanPlusOffset(sum / static_cast<float>(channels.size()));
        const Xtable_Struct row{x - previous, x, x - base};
        if (nMode == 1 && i < m_vXtableTop.size())
            m_vXtableTop[i] = row;
        else
            m_vXtableTop.push_back(row);
        previous = x;
        if (i > 0 && i + 1 < n && rows[i + 1].m_fControlLoad != rows[i].m_fControlLoad)
            base = x;
    }
}

void CTestData::SetFullTime(std::size_t i, TimeOfDayAligner& aligner, TimeText::Day& day,
                            std::size_t& alignedRow) {
    const TimeText& t = std::as_const(m_vData)[i].m_strTime;
    TimeText& full = m_vFullTime[i];
    if (CopyLongTime(t, full))
        return;
    if (!HasOwnTime(t)) {
        // no time of its own: the time before it until MakeUpMissingTimes makes one up
        m_vMadeUpTimes.push_back(static_cast<uint32_t>(i));
        if (i == 0)
            full = m_strTestDate + " " + "08:21:53";
        else
            full = m_vFullTime[i - 1];
        return;
    }
    if (i == 0) {
        full = m_strTestDate + " " + t;
    } else {
        const TimeText& before = m_vFullTime[i - 1];
        if (aligner.AfterInto(before.view(), alignedRow == i - 1, t.view(), full, day)) {
            alignedRow = i;
        } else {
            const std::string previous = before.str();
            full = AlignTimeAfter(previous.substr(0, 10) + " " + t, previous);
        }
    }
}

void CTestData::MakeUpMissingTimes(const float* loads) {
    const std::size_t n = m_vData.size();
    if (m_vMadeUpTimes.empty() || m_vFullTime.size() < n)
        return;
    TimeOfDayAligner aligner;
    TimeText::Day day;
    std::size_t alignedRow = SIZE_MAX;
    const auto& rows = std::as_const(m_vData);
    const OwnerView owner{*this, m_pDoc};
    const float maxLoad = owner.MaxLoad();
    // A first row without a time takes the first clock time the rows record (else the made-up
    // start of the day); a later one follows the row before it by the reading interval the
    // record's tables give it (none without tables), with no seconds added: a made-up time does
    // not pass for a reading's.
    const std::size_t from = m_vMadeUpTimes.front();
    if (from == 0) {
        for (std::size_t i = 1; i < n; ++i) {
            const TimeText& t = rows[i].m_strTime;
            if (IsOwnFullTime(t) && IsValidDateTime(t.str())) {
                m_vFullTime[0] = t;
                break;
            }
            if (HasOwnTime(t)) {
                m_vFullTime[0] = m_strTestDate + " " + t;
                break;
            }
        }
    }
    std::size_t next = 0; // the next made-up row in the list
    int k = 0;            // the reading's place in its level
    bool loading = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
            if (loads[i] - loads[i - 1] > 0.1f) {
                k = 0;
                loading = true;
            } else if (loads[i - 1] - loads[i] > 0.1f) {
                k = 0;
                loading = false;
            } else {
                ++k;
            }
        }
        const bool madeUp = next < m_vMadeUpTimes.size() && m_vMadeUpTimes[next] == i;
        if (madeUp)
            ++next;
        if (i == 0 || i < from)
            continue;
        if (!madeUp) {
            SetFullTime(i, aligner, day, alignedRow); // dated from the made-up time before it
            continue;
        }
        const int slot = std::min(std::max(k, 1), 20); // 1..20
        const int32_t* table = loading ? m_nLoadTime : m_nUnloadTime;
        if (std::fabs(loads[i] - maxLoad) < 0.01f)
            table = m_nMaxLevelTime;
        m_vFullTime[i] = ShiftTime(m_vFullTime[i - 1].str(), table[slot - 1], 0);
    }
}

void CTestData::BuildCycleTable(const std::vector<Ztable_Struct>& z, std::vector<CZtable_Struct>& t,
                                int nDecimals, std::vector<std::size_t>* pRowOf) {
    t.clear();
    if (pRowOf)
        pRowOf->clear();
    if (z.empty())
        return;
    float ref = z[0].m_fLoad;
    CZtable_Struct r;
    r.m_fLoad = ref;
    bool loading = true;
    for (std::size_t k = 0; k < z.size(); ++k) {
        r.m_nTotalMinutes = z[k].m_nTotalMinutes;
        const bool higherThanRef = z[k].m_fLoad - ref > 0.1;
        const bool up = k > 0 && z[k].m_fLoad - z[k - 1].m_fLoad > 0.1;
        const bool down = k > 0 && z[k - 1].m_fLoad - z[k].m_fLoad > 0.1;
        if (higherThanRef)
            r.m_nCycle = 0;
        else if (up)
            ++r.m_nCycle;
        if (higherThanRef) {
            r.m_fLoad = z[k].m_fLoad;
            r.m_nMinutes = z[k].m_nLevelMinutes;
            ref = z[k].m_fLoad;
        } else {
            r.m_nMinutes += z[k].m_nLevelMinutes;
        }
        if (up)
            loading = true;
        else if (down)
            loading = false;
        if (loading)
            r.m_fLoaded = z[k].m_fTotalDisp;
        else
            r.m_fResidual = z[k].m_fTotalDisp;
        const bool hasBase = t.size() >= 2;
        const float base = hasBase ? t[t.size() - 2].m_fResidual : 0.0f;
        auto differences = [&] {
            r.m_fLoadedInc = CutDifference(r.m_fLoaded, base, hasBase, nDecimals);
            r.m_fResidualInc = CutDifference(r.m_fResidual, base, hasBase, nDecimals);
        };
        if (r.m_nCycle == 0) {
            if (t.empty()) {
                r.m_fLoadedInc = r.m_fLoaded;
                r.m_fResidualInc = r.m_fResidual;
            } else {
                differences();
            }
            if (std::fabs(z[k].m_fLoad) < 0.1 && !t.empty())
                t.back() = r;
            else
                t.push_back(r);
        } else {
            if (t.size() == 1) {
                r.m_fLoadedInc = r.m_fLoaded;
                r.m_fResidualInc = r.m_fResidual;
            } else {
                differences();
            }
            if (t.empty())
                t.push_back(r);
            else
                t.back() = r;
        }
        if (pRowOf)
            pRowOf->push_back(t.size() - 1);
    }
}
