// The derived tables of a record: filtering, group averages, increments, within-level values,
// level ends, detail and summary rows, minute marks and durations, time texts, timing pairs
// and cycle tables. Every caller rebuilds the whole set.
#include "record/testdata.h"

#include "record/mathoperation.h"
#include "record/numtext.h"

#include <cmath>
#include <cstdlib>

int ScheduleRandomSeconds(); // testdata.cpp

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
    int Decimals() const { return doc ? doc->GetDisplacementDecimals() : 2; }
    int PileTop() const { return doc ? doc->CountPileTopChannels() : 0; }
    int Direction(int ch) const {
        if (doc)
            return doc->GetChannelDirection(ch);
        if (!data.m_bChannelUsed[ch])
            return -1;
        return data.m_cChannelCode[ch] == '2' ? 1 : data.m_cChannelCode[ch] == '3' ? 0 : -1;
    }
};

struct Groups {
    std::vector<int> first, second, top;
    bool both = false;
    bool hasTop = false;
};

// Average of the group's channels, rounded through "%.3f" after adding 0.0001.
float GroupAverage(const Data_Struct& row, const std::vector<int>& channels) {
    float sum = 0.0f;
    for (int ch : channels)
        sum += row.m_fDisp[ch];
    const float mean = sum / static_cast<float>(channels.size());
    return RoundThroughText3(mean + 0.0001);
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

// Rows of a DBJ15-60 standard: the first row of each loaded level (its minute-0 reading) goes.
std::vector<Data_Struct> DBJFilter(const std::vector<Data_Struct>& rows) {
    std::vector<Data_Struct> kept;
    const std::size_t n = rows.size();
    kept.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float load = rows[i].m_fControlLoad;
        bool keep = load < 0.1f || i == n - 1;
        if (!keep && load > 0.1f && i > 0 && i < n - 1) {
            const float prev = rows[i - 1].m_fControlLoad;
            keep = (load - prev) < 0.01 && (prev - load) < 0.01;
        }
        if (keep)
            kept.push_back(rows[i]);
    }
    return kept;
}

// Hours, minutes and seconds of the time of day at the end of a time text ("HH:MM:SS" alone or
// at the end of "YYYY-MM-DD HH:MM:SS").
bool TimeOfDay(const std::string& text, int& h, int& m, int& s) {
    if (text.size() < 8)
        return false;
    const std::string t = text.substr(text.size() - 8);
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

std::size_t CharCount(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

struct Series {
    std::vector<float>* average;
    std::vector<float>* increment;
    std::vector<float>* level;
    std::vector<float>* levelEndDisp;
    std::vector<float>* levelEndAvg;
    std::vector<Xtable_Struct>* detail;
    std::vector<Ztable_Struct>* summary;
};

} // namespace

int CTestData::RebuildTables() {
    std::lock_guard lock(m_mutex);
    const OwnerView owner{*this, m_pDoc};

    // 1. information
    if (m_nSettingsInFile < 1 && !owner.IsVZ6())
        ParseInfoStrings();

    // 2. clear
    for (auto* v :
         {&m_vIncrement, &m_vIncrementB, &m_vIncrementTop, &m_vLevelDisp, &m_vLevelDispB, &m_vLevelDispTop,
          &m_vAverage, &m_vAverageB, &m_vAverageTop, &m_vLevelEndDisp, &m_vLevelEndDispB, &m_vLevelEndDispTop,
          &m_vLevelEndAvg, &m_vLevelEndAvgB, &m_vLevelEndAvgTop, &m_vLevelMinutes, &m_vTotalMinutes})
        v->clear();
    m_vXtable.clear();
    m_vXtableB.clear();
    m_vXtableTop.clear();
    m_vZtable.clear();
    m_vZtableB.clear();
    m_vZtableTop.clear();
    m_vCZtable.clear();
    m_vCZtableB.clear();
    m_vZtableTime.clear();
    m_vMinute.clear();

    // 3. filter rows just read or generated
    const bool dbj = owner.IsDBJ();
    for (bool* flag : {&m_bRefilter, &m_bRefilterGenerated}) {
        if (!*flag)
            continue;
        m_vAllData = m_vData;
        m_bDBJFiltered = dbj;
        if (dbj)
            m_vData = DBJFilter(m_vAllData);
        *flag = false;
    }
    // 4. follow the chosen standard
    if (!m_bDBJFiltered && dbj) {
        m_vAllData = m_vData;
        m_vData = DBJFilter(m_vAllData);
        m_bDBJFiltered = true;
    } else if (m_bDBJFiltered && !dbj) {
        m_vData = m_vAllData;
        m_bDBJFiltered = false;
    }

    // 5. settings of this rebuild
    const int pileTop = owner.PileTop();
    const int decimals = owner.Decimals();
    m_nExpType = owner.ExpType();
    Groups groups;
    groups.both = HasBothGroups();
    groups.hasTop = pileTop > 0;
    for (int ch = 0; ch < 16; ++ch) {
        const int d = owner.Direction(ch);
        if (groups.both) {
            if (d == 1)
                groups.first.push_back(ch);
            else if (d == 0)
                groups.second.push_back(ch);
        } else if (d == 1 || d == 0) {
            groups.first.push_back(ch);
        }
        if (groups.hasTop && d == 2)
            groups.top.push_back(ch);
    }
    m_bCyclic = owner.IsCyclic();
    // A group without channels keeps its lists empty.
    const bool hasFirst = !groups.first.empty();
    const bool hasSecond = groups.both && !groups.second.empty();
    const bool hasTop = groups.hasTop && !groups.top.empty();

    // 6. raw-row averages
    m_vRawAverage.clear();
    m_vRawAverageB.clear();
    m_vRawAverageTop.clear();
    for (const Data_Struct& row : m_vRawData) {
        if (hasFirst)
            m_vRawAverage.push_back(GroupAverage(row, groups.first));
        if (hasSecond)
            m_vRawAverageB.push_back(GroupAverage(row, groups.second));
        if (hasTop)
            m_vRawAverageTop.push_back(GroupAverage(row, groups.top));
    }

    // 7.
    if (m_vData.empty()) {
        m_vFullTime.clear();
        return 0;
    }
    const std::size_t n = m_vData.size();
    std::vector<float> loads(n);
    for (std::size_t i = 0; i < n; ++i)
        loads[i] = m_vData[i].m_fControlLoad;
    auto load = [&](std::size_t i) { return loads[i]; };

    Series first{&m_vAverage,     &m_vIncrement, &m_vLevelDisp, &m_vLevelEndDisp,
                 &m_vLevelEndAvg, &m_vXtable,    &m_vZtable};
    Series second{&m_vAverageB,     &m_vIncrementB, &m_vLevelDispB, &m_vLevelEndDispB,
                  &m_vLevelEndAvgB, &m_vXtableB,    &m_vZtableB};
    Series top{&m_vAverageTop,     &m_vIncrementTop, &m_vLevelDispTop, &m_vLevelEndDispTop,
               &m_vLevelEndAvgTop, &m_vXtableTop,    &m_vZtableTop};
    struct Active {
        Series* series;
        const std::vector<int>* channels;
        bool cyclicRule;
    };
    std::vector<Active> active;
    if (hasFirst)
        active.push_back({&first, &groups.first, m_bCyclic});
    if (hasSecond)
        active.push_back({&second, &groups.second, m_bCyclic});
    if (hasTop)
        active.push_back({&top, &groups.top, false});

    // 8. averages, all groups in one pass over the rows
    for (Active& g : active)
        g.series->average->resize(n);
    for (std::size_t i = 0; i < n; ++i)
        for (Active& g : active)
            (*g.series->average)[i] = GroupAverage(m_vData[i], *g.channels);
    for (Active& g : active) {
        Series& s = *g.series;
        const std::vector<float>& a = *s.average;
        // 9. increments
        s.increment->reserve(n);
        s.increment->push_back(a[0]);
        for (std::size_t i = 1; i < n; ++i) {
            if (decimals == 3 || decimals == 2)
                s.increment->push_back(CutDifference(a[i], a[i - 1], true, decimals));
            else
                s.increment->push_back(a[i] - a[i - 1]);
        }
        // within-level displacements
        s.level->reserve(n);
        if (g.cyclicRule) {
            float refLoad = load(0);
            float base = 0.0f;
            for (std::size_t i = 0; i < n; ++i) {
                if (i > 0 && load(i) - refLoad > 1.0) {
                    refLoad = load(i);
                    base = a[i - 1];
                }
                s.level->push_back(RoundedDifference(a[i], base, 2));
            }
        } else {
            s.level->push_back((*s.increment)[0]);
            for (std::size_t i = 1; i < n; ++i) {
                if (std::fabs(load(i) - load(i - 1)) < 0.1f)
                    s.level->push_back((*s.level)[i - 1] + (*s.increment)[i]);
                else
                    s.level->push_back((*s.increment)[i]);
            }
        }
        // level ends
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (std::fabs(load(i) - load(i + 1)) > 0.1f) {
                s.levelEndDisp->push_back((*s.level)[i]);
                s.levelEndAvg->push_back(a[i]);
            }
        }
        s.levelEndDisp->push_back(s.level->back());
        s.levelEndAvg->push_back(a.back());
        // 10. detail rows
        s.detail->reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            s.detail->push_back({(*s.increment)[i], a[i], (*s.level)[i]});
    }
    if (hasTop)
        BuildGroup2Detail(0);

    // 11. minute marks and level durations
    if (!owner.IsLive() || owner.IsManual()) {
        const float maxLoad = owner.MaxLoad();
        const bool cyclic = m_bCyclic;
        auto loadingTable = [&](std::size_t i, bool firstOfLevel) -> const int32_t* {
            if (std::fabs(load(i) - maxLoad) < 0.1 && (firstOfLevel || !cyclic))
                return m_nMaxLevelTime;
            return m_nLoadTime;
        };
        int k = 0;
        int m = 0;
        bool loading = true;
        const std::size_t limit = hasFirst ? std::min(n, m_vXtable.size()) : n;
        m_vMinute.reserve(limit + 1);
        for (std::size_t i = 0; i < limit; ++i) {
            if (i == 0 && load(0) < 0.001) {
                k = 0;
                m = 0;
                m_vMinute.push_back(0);
            } else if (i == 0 || load(i) - load(i - 1) > 0.1) {
                if (i > 0)
                    m_vLevelMinutes.push_back(static_cast<float>(m));
                if (m_bDBJFiltered) {
                    k = 1;
                    m = loadingTable(i, true)[0];
                } else {
                    k = 0;
                    m = 0;
                }
                m_vMinute.push_back(m);
                loading = true;
            } else if (load(i - 1) - load(i) > 0.1) {
                m_vLevelMinutes.push_back(static_cast<float>(m));
                if (m_bDBJFiltered && load(i) > 0.01) {
                    k = 1;
                    m = m_nUnloadTime[0];
                } else {
                    k = 0;
                    m = 0;
                }
                loading = false;
                m_vMinute.push_back(m);
            } else {
                const int32_t* table = loading ? loadingTable(i, false) : m_nUnloadTime;
                m += table[k];
                if (k != 19)
                    ++k;
                m_vMinute.push_back(m);
            }
        }
        m_vMinute.push_back(m);
        m_vLevelMinutes.push_back(static_cast<float>(m));
    } else {
        // running test: from the times of the level's first and last rows
        std::size_t start = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 1 == n || std::fabs(load(i) - load(i + 1)) > 0.1f) {
                m_vLevelMinutes.push_back(
                    static_cast<float>(RunningLevelMinutes(m_vData[start].m_strTime, m_vData[i].m_strTime)));
                start = i + 1;
            }
        }
    }
    {
        float total = 0.0f;
        for (float minutes : m_vLevelMinutes) {
            total += minutes;
            m_vTotalMinutes.push_back(total);
        }
    }

    // 12. summary rows
    {
        std::vector<std::size_t> levelFirst, levelLast;
        std::size_t start = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 1 == n || std::fabs(load(i) - load(i + 1)) > 0.1f) {
                levelFirst.push_back(start);
                levelLast.push_back(i);
                start = i + 1;
            }
        }
        const std::size_t levels = m_vLevelMinutes.size();
        for (Active& g : active) {
            Series& s = *g.series;
            for (std::size_t k = 0; k < levels && k < s.levelEndDisp->size() && k < levelLast.size(); ++k) {
                const bool last = k + 1 == levelLast.size();
                Ztable_Struct z;
                z.m_fLoad = load(last ? levelFirst[k] : levelLast[k]);
                z.m_nLevelMinutes = static_cast<int32_t>(m_vLevelMinutes[k]);
                z.m_nTotalMinutes = static_cast<int32_t>(m_vTotalMinutes[k]);
                z.m_fLevelDisp = (*s.levelEndDisp)[k];
                z.m_fTotalDisp = (*s.levelEndAvg)[k];
                s.summary->push_back(z);
            }
        }
    }

    // 13. time texts and timing pairs
    BuildTimeTexts();

    // 14. cycle tables
    if (m_bCyclic) {
        BuildCycleTable(m_vZtable, m_vCZtable, decimals);
        if (hasSecond)
            BuildCycleTable(m_vZtableB, m_vCZtableB, decimals);
    }
    return 1;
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
    const std::size_t n = m_vData.size();
    float previous = 0.0f;
    float base = 0.0f;
    for (std::size_t i = 0; i < n && i < m_vXtable.size(); ++i) {
        float sum = 0.0f;
        for (int ch : channels)
            sum += m_vData[i].m_fDisp[ch];
        const float x = static_cast<float>(sum / static_cast<float>(channels.size()) + 0.0001);
        const Xtable_Struct row{x - previous, x, x - base};
        if (nMode == 1 && i < m_vXtableTop.size())
            m_vXtableTop[i] = row;
        else
            m_vXtableTop.push_back(row);
        previous = x;
        if (i > 0 && i + 1 < n && m_vData[i + 1].m_fControlLoad != m_vData[i].m_fControlLoad)
            base = x;
    }
}

void CTestData::BuildFullTimes() {
    // the strings of the last rebuild are reused: no allocation per row when nothing changed
    m_vFullTime.resize(m_vData.size());
    for (std::size_t i = 0; i < m_vData.size(); ++i) {
        const std::string& t = m_vData[i].m_strTime;
        if (CharCount(t) >= 9)
            m_vFullTime[i] = t;
        else if (i == 0)
            m_vFullTime[i] = m_strTestDate + " " + t;
        else {
            const std::string& previous = m_vFullTime[i - 1];
            m_vFullTime[i] = AlignTimeAfter(previous.substr(0, 10) + " " + t, previous);
        }
    }
}

void CTestData::BuildTimeTexts() {
    const std::size_t n = m_vData.size();
    if (n == 0)
        return;
    const OwnerView owner{*this, m_pDoc};
    auto load = [&](std::size_t i) { return m_vData[i].m_fControlLoad; };

    // scheduled times for rows that carry no full date-time
    if (!IsValidDateTime(m_vData[0].m_strTime)) {
        const float maxLoad = owner.MaxLoad();
        m_vData[0].m_strTime = m_strTestDate + " " + "08:21:53";
        int k = 0;
        bool loading = true;
        for (std::size_t i = 1; i < n; ++i) {
            if (load(i) - load(i - 1) > 0.1f) {
                k = 0;
                loading = true;
            } else if (load(i - 1) - load(i) > 0.1f) {
                k = 0;
                loading = false;
            } else {
                ++k;
            }
            const int slot = std::min(std::max(k, 1), 20); // 1..20
            const int32_t* table = loading ? m_nLoadTime : m_nUnloadTime;
            if (std::fabs(load(i) - maxLoad) < 0.01f)
                table = m_nMaxLevelTime;
            const int minutes = table[slot - 1];
            const int seconds = k == 0 ? ScheduleRandomSeconds() : 0;
            m_vData[i].m_strTime = ShiftTime(m_vData[i - 1].m_strTime, minutes, seconds);
        }
    }

    BuildFullTimes();

    // timing pairs
    std::size_t s = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const bool endsLevel = i > 0 && i + 1 < n && std::fabs(load(i + 1) - load(i)) > 0.001f;
        if (endsLevel || i + 1 == n) {
            m_vZtableTime.push_back({MinutesBetween(m_vFullTime[i], m_vFullTime[s]),
                                     MinutesBetween(m_vFullTime[i], m_vFullTime[0])});
            s = i + 1;
        }
    }
}

void CTestData::BuildCycleTable(const std::vector<Ztable_Struct>& z, std::vector<CZtable_Struct>& t,
                                int nDecimals) {
    t.clear();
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
    }
}
