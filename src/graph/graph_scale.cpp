// Axis ranges of the control's slot from its series.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "record/testdata.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

} // namespace

bool CGraph::AutoScale() {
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
        nTabs = 4;
    const int nPileTop = pDoc ? pDoc->CountPileTopChannels() : 0;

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
                const uint64_t change = m_pRecord->ChangeCount();
                if (m_LongestLevel.record != m_pRecord || m_LongestLevel.change != change) {
                    int n = 0, run = 0;
                    const auto& rows = m_pRecord->m_vData;
                    for (std::size_t i = 0; i < rows.size(); ++i) {
                        if (i > 0 && std::fabs(rows[i].m_fControlLoad - rows[i - 1].m_fControlLoad) <= 0.1f)
                            ++run;
                        else
                            run = 1;
                        n = std::max(n, run);
                    }
                    m_LongestLevel = {m_pRecord, change, n};
                }
                const int N = m_LongestLevel.rows;
                const int32_t* interval = pDoc ? pDoc->m_TestData.m_nLoadTime : m_pRecord->m_nLoadTime;
                const float E =
                    N <= 10 ? m_BaseTimes[N] : m_BaseTimes[9] + static_cast<float>(N - 10) * interval[8];
                if (nMode == 1) {
                    m_fXMax = ToPowerOfTen(std::max(std::ceil(E), 1.0f), &m_nDecades);
                } else if (nMode == 2) {
                    m_fXMax = 1.0f;
                    if (m_TimeSeries.size() > 1)
                        for (const Dot_Struct& d : m_TimeSeries)
                            if (d.x > 1.0f) {
                                m_fXMin = d.x;
                                break;
                            }
                    for (const Dot_Struct& d : m_TimeSeries) {
                        m_fXMax = std::max(m_fXMax, d.x);
                        if (d.x > 1.0f && d.x < m_fXMin)
                            m_fXMin = d.x;
                    }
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
                auto minute = [](const Dot_Struct& d) { return d.x == kNoReadingMinute ? 0.0f : d.x; };
                float best = minute(m_TimeSeries.front());
                for (const Dot_Struct& d : m_TimeSeries)
                    if (std::fabs(minute(d)) > std::fabs(best))
                        best = minute(d);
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

    // A raw gauge without a value takes no part in the range.
    const bool bSkipNoReading = m_nSensor >= 0 && m_nSensor <= 15;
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
        auto take = [&](const Dot_Struct& d) {
            if (!usable(d) || !std::isfinite(d.y))
                return;
            const float a = std::fabs(d.y);
            m_fYDataMax = std::max(m_fYDataMax, a);
            m_fYDataMin = std::min(m_fYDataMin, a);
        };
        for (std::size_t i = 0; i < S.size(); ++i) {
            take(S[i]);
            if (C && i < C->size())
                take((*C)[i]);
            if (C2 && i < C2->size())
                take((*C2)[i]);
        }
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
            if (bScaleY)
                m_fYMax = ReadBack(m_fYDataMax, "%.1f");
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
        float low = 0.0f;
        for (const Dot_Struct& d : *drawn)
            if (usable(d) && std::isfinite(d.y) && d.x != kNoReadingMinute)
                low = std::min(low, d.y);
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
