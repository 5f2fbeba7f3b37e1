// Axis ranges of the control's slot from its series.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "platform/core/vectorstate.h"
#include "record/testdata.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// Raises v until its whole part is a multiple of ten; the fraction stays (23.4 -> 30.4).
float ToTens(float v) {
    v = Finite(v);
    if (std::fabs(v) > 1e9f)
        return v;
    while (static_cast<long long>(v) % 10 != 0)
        v += 1.0f;
    return v;
}

// The smallest 10^k (k >= 1) not below v; values of 1 or less give 10.
float ToPowerOfTen(float v, int* pDecades) {
    v = Finite(v);
    double p = 10.0;
    int k = 1;
    while (p < v && k < 38) {
        p *= 10.0;
        ++k;
    }
    if (pDecades)
        *pDecades = k;
    return static_cast<float>(p);
}

float ReadBack(float v, const char* format) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, static_cast<double>(v));
    return static_cast<float>(std::atof(buf));
}

float ToHalfMillimetres(float v) {
    v = Finite(ReadBack(Finite(v), "%.1f"));
    if (std::fabs(v) > 1e8f)
        return v;
    long long n = static_cast<long long>((v + 0.005f) * 10.0f);
    while (n % 5 != 0)
        ++n;
    return static_cast<float>(n) / 10.0f;
}

float ToHalfUnits(float v) {
    v = Finite(v);
    if (std::fabs(v) > 1e8f)
        return v;
    long long n = static_cast<long long>(v * 10.0f);
    while (n % 5 != 0)
        ++n;
    return static_cast<float>(n) / 10.0f;
}

// What the axes are scaled from in a series' points (GraphPointScan), in one pass over them (four
// at a time where SSE2 is there). Maxima and minima do not depend on the order of the points; the
// first minute of the largest size is kept by its index.
using PointScan = GraphPointScan;

inline float MinuteOf(const Dot_Struct& d) {
    return d.x == kNoReadingMinute ? 0.0f : d.x;
}

PointScan ScanPoints(const Dot_Struct* p, std::size_t n, bool skipNoReading) {
    static_assert(sizeof(Dot_Struct) == 8, "a point is two floats");
    PointScan s;
    float largest = -1.0f; // of |minute|
    std::size_t at = 0;    // the first point that has it
    std::size_t i = 0;
#if defined(__SSE2__)
    if (n >= 4 && n < (std::size_t{1} << 31)) { // indices in 32-bit lanes
        const __m128 sign = _mm_set1_ps(-0.0f);
        const __m128 inf = _mm_set1_ps(std::numeric_limits<float>::infinity());
        const __m128 noMinute = _mm_set1_ps(kNoReadingMinute);
        const __m128 noReading = _mm_set1_ps(NO_READING);
        __m128 vLargest = _mm_set1_ps(-1.0f), vMax = _mm_set1_ps(s.absMax), vMin = _mm_set1_ps(s.absMin),
               vLow = _mm_set1_ps(s.low);
        __m128i vAt = _mm_setzero_si128(), index = _mm_setr_epi32(0, 1, 2, 3);
        const __m128i four = _mm_set1_epi32(4);
        auto select = [](__m128 mask, __m128 a, __m128 b) {
            return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
        };
        for (; i + 4 <= n; i += 4) {
            const float* f = &p[i].x;
            const __m128 lo = _mm_loadu_ps(f), hi = _mm_loadu_ps(f + 4);
            const __m128 x = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 y = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
            const __m128 hasMinute = _mm_cmpneq_ps(x, noMinute); // true for NaN
            // |minute|: strictly larger keeps the first of a lane (NaN is never larger)
            const __m128 m = _mm_andnot_ps(sign, _mm_and_ps(hasMinute, x));
            const __m128 larger = _mm_cmpgt_ps(m, vLargest);
            vLargest = select(larger, m, vLargest);
            vAt = _mm_or_si128(_mm_and_si128(_mm_castps_si128(larger), index),
                               _mm_andnot_si128(_mm_castps_si128(larger), vAt));
            index = _mm_add_epi32(index, four);
            const __m128 a = _mm_andnot_ps(sign, y);
            __m128 usable = _mm_cmplt_ps(a, inf); // finite
            if (skipNoReading)
                usable = _mm_andnot_ps(_mm_cmpeq_ps(y, noReading), usable);
            vMax = _mm_max_ps(select(usable, a, vMax), vMax);
            vMin = _mm_min_ps(select(usable, a, vMin), vMin);
            vLow = _mm_min_ps(select(_mm_and_ps(usable, hasMinute), y, vLow), vLow);
        }
        float lanes[4], lows[4], maxes[4], mins[4];
        int32_t ats[4];
        _mm_storeu_ps(lanes, vLargest);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ats), vAt);
        _mm_storeu_ps(maxes, vMax);
        _mm_storeu_ps(mins, vMin);
        _mm_storeu_ps(lows, vLow);
        for (int k = 0; k < 4; ++k) {
            const auto laneAt = static_cast<std::size_t>(ats[k]);
            if (lanes[k] > largest || (lanes[k] == largest && laneAt < at)) {
                largest = lanes[k];
                at = laneAt;
            }
            s.absMax = std::max(s.absMax, maxes[k]);
            s.absMin = std::min(s.absMin, mins[k]);
            s.low = std::min(s.low, lows[k]);
        }
    }
#endif
    for (; i < n; ++i) {
        const Dot_Struct& d = p[i];
        const float m = std::fabs(MinuteOf(d));
        if (m > largest) {
            largest = m;
            at = i;
        }
        if ((skipNoReading && d.y == NO_READING) || !std::isfinite(d.y))
            continue;
        s.absMax = std::max(s.absMax, std::fabs(d.y));
        s.absMin = std::min(s.absMin, std::fabs(d.y));
        if (d.x != kNoReadingMinute)
            s.low = std::min(s.low, d.y);
    }
    s.largest = largest;
    s.at = at;
    if (n > 0) {
        const float first = MinuteOf(p[0]);
        s.largestMinute = std::isnan(first) || largest < 0.0f ? first : MinuteOf(p[at]);
    }
    return s;
}

} // namespace

bool CGraph::AutoScale() {
    platform::CleanVectorState();
    CQEL_VZIVDoc* pDoc = GetDocument();
    const int nMode = pDoc ? pDoc->m_nScale : 1;
    const bool bHorizontal = pDoc && pDoc->IsHorizontalTest();
    const int nExpType = pDoc ? pDoc->m_InitSetDlg.m_nExpType : 0;

    // Rounding only: the slot comes from the control identifier.
    auto roundOnly = [&] {
        switch (m_nCtrlId) {
        case IDC_CURVE_QS:
        case IDC_CURVE_ST:
        case IDC_CURVE_QT:
        case IDC_CURVE_EQUIVALENT:
            m_fXMax = ToTens(m_fXMax);
            break;
        case IDC_CURVE_SLGQ:
        case IDC_CURVE_LGQLGS:
            if (nMode == 1 || nMode == 2)
                m_fXMax = ToPowerOfTen(m_fXMax, &m_nDecades);
            else {
                m_nDecades = 10;
                m_fXMax = ToTens(m_fXMax);
            }
            break;
        case IDC_CURVE_SLGT:
            if (nMode == 1)
                m_fXMax = ToPowerOfTen(std::max(m_fXMax, 1.0f), &m_nDecades);
            else if (nMode == 2)
                m_nDecades = 10;
            break;
        default:
            break;
        }
        m_fYSpan = m_fYMax - m_fYMin;
    };

    if (m_bFixedAxis) {
        roundOnly();
        return false;
    }

    const int nSlot = GetSlot();
    const CGraphViewLink* view = GetViewLink();
    std::unique_lock<std::recursive_mutex> lock;
    if (m_pRecord)
        lock = m_pRecord->Lock();
    const bool bBoth = m_pRecord && m_pRecord->HasBothGroups();
    int nTabs = 6;
    if (m_nGraphIndex == -1)
        nTabs = view ? view->GetCurveTabCount() : 6;
    else if (view && view->GetViewTestType() == 3 && bBoth)
        nTabs = view->GetCurveTabCount() == 7 ? 7 : 4;
    const int nPileTop = pDoc ? pDoc->CountPileTopChannels() : 0;
    // A raw gauge without a value takes no part in the range.
    const bool bSkipNoReading = m_nSensor >= 0 && m_nSensor <= 15;
    // One pass over a series gives all that is taken from it below.
    std::pair<const std::vector<Dot_Struct>*, PointScan> scans[3];
    auto scanOf = [&](const std::vector<Dot_Struct>& v) -> const PointScan& {
        for (auto& [series, scan] : scans) {
            if (series == &v)
                return scan;
            if (!series) {
                series = &v;
                scan = ScanPoints(v.data(), v.size(), bSkipNoReading);
                return scan;
            }
        }
        scans[2] = {&v, ScanPoints(v.data(), v.size(), bSkipNoReading)};
        return scans[2].second;
    };

    auto maxX = [&](const std::vector<Dot_Struct>& s) {
        float v = 0.0f;
        for (const Dot_Struct& d : s)
            v = std::max(v, d.x / m_fLoadDivisor);
        return Finite(v);
    };
    auto maxXTens = [&](const std::vector<Dot_Struct>& s) {
        m_fXMax = ToTens(maxX(s));
        m_fLoadLabelMax = m_fXMax;
    };

    if (m_pRecord) {
        m_fXDataMax = m_fYDataMax = m_fYDataMin = 0.0f;
        m_fLgXMin = 0.0f;
        switch (nSlot) {
        case IDC_CURVE_QS:
            if (!m_QsSeries.empty())
                maxXTens(m_QsSeries);
            break;
        case IDC_CURVE_SLGQ:
        case IDC_CURVE_LGQLGS:
            if (nSlot == IDC_CURVE_SLGQ && bHorizontal) {
                if (!m_IncrementSeries.empty()) {
                    m_fXMax = maxX(m_IncrementSeries);
                    m_fLoadLabelMax = m_fXMax;
                }
            } else if (!m_LevelSeries.empty()) {
                const float v = maxX(m_LevelSeries);
                if (nMode == 1 || nMode == 2)
                    m_fXMax = ToPowerOfTen(std::ceil(v), &m_nDecades);
                else {
                    m_nDecades = 10;
                    m_fXMax = ToTens(v);
                }
                m_fLoadLabelMax = m_fXMax;
            }
            break;
        case IDC_CURVE_SLGT:
            if (!m_TimeSeries.empty()) {
                // Longest level in reading rows (counted again only when the record changed).
                // Rows appended since the last count continue it from where it stopped.
                const uint64_t change = m_pRecord->ChangeCount();
                if (m_LongestLevel.record != m_pRecord || m_LongestLevel.change != change) {
                    const auto& rows = m_pRecord->m_vData;
                    std::size_t from = 0;
                    int n = 0, run = 0;
                    if (m_LongestLevel.record == m_pRecord && m_LongestLevel.counted > 0 &&
                        m_LongestLevel.counted <= rows.size() &&
                        m_pRecord->RowsKeptSince(m_LongestLevel.state) >= m_LongestLevel.counted) {
                        from = m_LongestLevel.counted;
                        n = m_LongestLevel.rows;
                        run = m_LongestLevel.run;
                    }
                    for (std::size_t i = from; i < rows.size(); ++i) {
                        if (i > 0 && std::fabs(rows[i].m_fControlLoad - rows[i - 1].m_fControlLoad) <= 0.1f)
                            ++run;
                        else
                            run = 1;
                        n = std::max(n, run);
                    }
                    m_LongestLevel = {m_pRecord, change, n, m_pRecord->CurrentRowsState(), rows.size(), run};
                }
                const int N = m_LongestLevel.rows;
                const int32_t* interval = pDoc ? pDoc->m_TestData.m_nLoadTime : m_pRecord->m_nLoadTime;
                float E = N <= 10 ? m_BaseTimes[N] : m_BaseTimes[9] + static_cast<float>(N - 10) * interval[8];
                // a test timed by its readings' clock times is drawn at its marks: the axis
                // reaches the latest of them
                if (m_pRecord->m_bTimedByReadings)
                    for (int32_t mark : std::as_const(m_pRecord->m_vMinute))
                        E = std::max(E, static_cast<float>(mark));
                if (nMode == 1) {
                    m_fXMax = ToPowerOfTen(std::max(std::ceil(E), 1.0f), &m_nDecades);
                } else if (nMode == 2) {
                    // in locals over the loops: a member might be one of the points' floats for all the
                    // compiler knows, and would be stored and read again for every point
                    float xMax = 1.0f, xMin = m_fXMin;
                    if (m_TimeSeries.size() > 1)
                        for (const Dot_Struct& d : m_TimeSeries)
                            if (d.x > 1.0f) {
                                xMin = d.x;
                                break;
                            }
                    for (const Dot_Struct& d : m_TimeSeries) {
                        xMax = std::max(xMax, d.x);
                        if (d.x > 1.0f && d.x < xMin)
                            xMin = d.x;
                    }
                    m_fXMax = xMax;
                    m_fXMin = xMin;
                    if (m_fXMin < 1.0005f)
                        m_fXMin = 30.0f;
                    m_fXMax += 30.0f;
                    m_fLgXMin = std::log10(m_fXMin);
                    m_nDecades = 10;
                } else {
                    m_fXMax = E;
                    m_nDecades = 10;
                }
                m_fLoadLabelMax = m_fXMax;
            }
            break;
        case IDC_CURVE_ST:
            if (nTabs == 4) {
                if (nExpType == 3 && !m_EquivalentSeries.empty()) {
                    float v = m_EquivalentSeries.front().x;
                    for (const Dot_Struct& d : m_EquivalentSeries)
                        if (d.x / m_fLoadDivisor > v)
                            v = d.x / m_fLoadDivisor;
                    m_fXMax = ToTens(v);
                    m_fLoadLabelMax = m_fXMax;
                }
            } else if (!m_TimeSeries.empty()) {
                // Readings of a level past the reading-time table have no minute and are not
                // drawn: their mark takes no part in the time axis.
                const float best = scanOf(m_TimeSeries).largestMinute;
                m_fXDataMax = best;
                m_fXMax = best + 30.0f;
                m_fLoadLabelMax = m_fXMax;
            }
            break;
        case IDC_CURVE_QT:
            if (!m_QtSeries.empty())
                maxXTens(m_QtSeries);
            break;
        case IDC_CURVE_EQUIVALENT:
            if (nExpType == 3 && nTabs == 7 && !m_EquivalentSeries.empty())
                maxXTens(m_EquivalentSeries);
            break;
        default:
            break;
        }
    }

    // Axes set by hand or held during a drag keep their settlement axis; the extremes of the data
    // are taken all the same, for the axis dialog's checks and the best view.
    const bool bScaleY = !m_bUserAxis && m_bAutoRescaleY;
    if (!m_pRecord) {
        if (!bScaleY)
            roundOnly();
        return false;
    }
    if (bScaleY) {
        // A minimum that an earlier automatic scaling took below 0 is chosen again from the data.
        if (m_fAutoYMin != 0.0f && m_fYMin == m_fAutoYMin)
            m_fYMin = 0.0f;
        m_fAutoYMin = 0.0f;
    }

    auto usable = [&](const Dot_Struct& d) { return !(bSkipNoReading && d.y == NO_READING); };
    auto rangePass = [&](const std::vector<Dot_Struct>& S, const std::vector<Dot_Struct>* C,
                         const std::vector<Dot_Struct>* C2, const std::vector<Dot_Struct>* minStart) {
        bool bStart = false;
        if (minStart && !minStart->empty()) {
            m_fYDataMin = minStart->front().y;
            bStart = true;
        } else if (C && !C->empty()) {
            m_fYDataMin = C->front().y;
            bStart = true;
        } else {
            for (const Dot_Struct& d : S)
                if (usable(d)) {
                    m_fYDataMin = std::fabs(d.y);
                    bStart = true;
                    break;
                }
        }
        if (!bStart)
            m_fYDataMin = 0.0f;
        // The points of S, and of C and C2 as far as S goes, in any order: a maximum and a
        // minimum do not depend on it.
        auto fold = [&](const PointScan& scan) {
            m_fYDataMax = std::max(m_fYDataMax, scan.absMax);
            m_fYDataMin = std::min(m_fYDataMin, scan.absMin);
        };
        fold(scanOf(S));
        for (const std::vector<Dot_Struct>* other : {C, C2})
            if (other)
                fold(other->size() <= S.size() ? scanOf(*other)
                                               : ScanPoints(other->data(), S.size(), bSkipNoReading));
    };
    const std::vector<Dot_Struct>& g2 = m_pRecord->m_Group2LevelDots;
    bool bRan = false;
    // The settlement series drawn from the zero line that the range was taken from.
    const std::vector<Dot_Struct>* drawn = nullptr;
    switch (nSlot) {
    case IDC_CURVE_QS:
        if (!m_QsSeries.empty()) {
            rangePass(m_QsSeries, (!bHorizontal && bBoth) ? &g2 : nullptr,
                      nPileTop > 0 ? &m_PileTopSeries : nullptr, nullptr);
            if (bScaleY)
                m_fYMax = ToHalfMillimetres(m_fYDataMax);
            drawn = &m_QsSeries;
            bRan = true;
        }
        break;
    case IDC_CURVE_SLGQ:
        if (bHorizontal) {
            if (!m_IncrementSeries.empty()) {
                rangePass(m_IncrementSeries, nullptr, nullptr, bBoth ? &g2 : nullptr);
                if (bScaleY) {
                    m_fYMax = m_fYDataMax;
                    m_nDecades = static_cast<int>(m_IncrementSeries.size());
                }
                bRan = true;
            }
        } else if (!m_LevelSeries.empty()) {
            rangePass(m_LevelSeries, bBoth ? &g2 : nullptr, nullptr, nullptr);
            if (bScaleY)
                m_fYMax = ToHalfUnits(m_fYDataMax);
            drawn = &m_LevelSeries;
            bRan = true;
        }
        break;
    case IDC_CURVE_SLGT:
    case IDC_CURVE_ST:
        if (nSlot == IDC_CURVE_ST && nTabs == 4 && nExpType == 3 && !m_EquivalentSeries.empty()) {
            rangePass(m_EquivalentSeries, bBoth ? &g2 : nullptr, nullptr, nullptr);
            if (bScaleY)
                m_fYMax = ToHalfUnits(m_fYDataMax);
            bRan = true;
        } else if (!m_TimeSeries.empty()) {
            rangePass(m_TimeSeries, bBoth ? &m_TimeSeries2 : nullptr, nullptr, nullptr);
            if (bScaleY)
                m_fYMax = ToHalfUnits(m_fYDataMax);
            drawn = &m_TimeSeries;
            bRan = true;
        }
        break;
    case IDC_CURVE_QT:
        if (!m_QtSeries.empty()) {
            rangePass(m_QtSeries, nullptr, nullptr, nullptr);
            if (bScaleY) {
                // (the minutes of a running test's last level change with every reading, their
                // maximum only now and then)
                if (!m_ReadBackMemo.valid || m_ReadBackMemo.value != m_fYDataMax)
                    m_ReadBackMemo = {true, m_fYDataMax, ReadBack(m_fYDataMax, "%.1f")};
                m_fYMax = m_ReadBackMemo.read;
            }
            bRan = true;
        }
        break;
    case IDC_CURVE_LGQLGS:
        if (!m_LevelSeries.empty()) {
            rangePass(m_LevelSeries, bBoth ? &g2 : nullptr, nullptr, nullptr);
            const float c = std::ceil(m_fYDataMax);
            if (bScaleY)
                m_fYMax = c < 5.0f ? c : ToPowerOfTen(c, nullptr);
            bRan = true;
        }
        break;
    case IDC_CURVE_EQUIVALENT:
        if (nExpType == 3 && nTabs == 7 && !m_EquivalentSeries.empty()) {
            rangePass(m_EquivalentSeries, bBoth ? &g2 : nullptr, nullptr, nullptr);
            const float v = ReadBack(m_fYDataMax, "%.1f");
            if (bScaleY)
                m_fYMax = v < 5.0f ? std::ceil(v) : std::ceil(v / 5.0f) * 5.0f;
            bRan = true;
        }
        break;
    default:
        break;
    }
    if (!bScaleY) {
        roundOnly();
        return false;
    }
    if (bRan) {
        m_fDispLabelMax = m_fYMax;
        m_fDispLabelMin = m_fYDataMin;
    }
    if (m_bCanonicalView && nSlot != IDC_CURVE_LGQLGS) {
        if (m_fYMax < 40.0f)
            m_fYMax = 40.0f;
        else
            m_fYMax = std::trunc(std::ceil(m_fYMax / 5.0f)) * 5.0f;
    }
    // The settlement curves run one way from the zero line (downward settlement, upward uplift),
    // and the range above covers magnitudes only: readings on the other side of zero (gauges
    // that rose, raw readings before the first level) would fall beyond the load or time axis,
    // outside the plot. The axis then begins below 0 by whole labelled divisions, so that 0 keeps
    // a label and the maximum stays where it was.
    if (drawn && m_fYMin == 0.0f && m_nDirection != 2 && !IsReversedView()) {
        const float low = std::min(0.0f, scanOf(*drawn).low);
        if (low < 0.0f) {
            const int D = m_nDivisions;
            float yMin = -std::ceil(-low / 0.5f) * 0.5f;
            for (int k = 1; k < D; ++k)
                if (m_fYMax > 0.0f && static_cast<float>(k) * m_fYMax >= -low * static_cast<float>(D - k)) {
                    yMin = -static_cast<float>(k) * m_fYMax / static_cast<float>(D - k);
                    break;
                }
            m_fYMin = m_fAutoYMin = yMin;
        }
    }
    m_fYSpan = m_fYMax - m_fYMin;
    if (m_fYSpan < 0.001f)
        m_fYSpan = 1.0f;
    return true;
}

void CGraph::KeepAxisSpan() {
    m_fYSpan = m_fYMax - m_fYMin;
    if (m_fYSpan < 0.001f)
        m_fYSpan = 1.0f;
}
