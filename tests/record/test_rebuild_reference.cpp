// The table rebuild against a plain reference rebuild: the straightforward algorithm, one step at
// a time, rounding through real "%.3f" / "%.2f" texts. Randomised records of every kind must give
// the same tables, field by field and bit by bit, on a first rebuild and on a rebuild of a record
// whose tables already hold other contents.
#include "record/testdata.h"

#include "fakeowner.h"
#include "record/mathoperation.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <random>
#include <sstream>

// Each test hands one copy of a record to CTestData::RebuildTables and another to ref::Rebuild,
// then ExpectSameTables compares the two results list by list. RandomRecord draws owner answers
// and rows from one seeded generator, so the seed in a failure message brings the same record
// back. Both rebuilds change the record they work on, so the reference copy has to be taken before
// either runs, and SeedScheduleRandom is called before each so that both start from the same
// random state. Inside ref::Rebuild later steps read what earlier ones stored: filtered rows,
// channel groups, averages, full times, minutes, level summaries, and the cycle table last.
int ScheduleRandomSeconds(); // the record's source of random seconds

namespace ref {

// Prints the value and reads the text back, so the result is the float nearest to the printed
// decimal: 1.2346 with three decimals becomes "1.235" and then 1.235f. The texts of NaN and
// infinity are read back by strtod as well.
float ThroughText(double v, int decimals) {
    // The largest double has 309 digits before the point, so even that fits with its sign and
    // decimals.
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return static_cast<float>(std::strtod(text, nullptr));
}

// Answers every question from the document where there is one, else from the record's own fields
// or a fixed default: no special mode, two decimals, no pile top channels. It holds a reference to
// the record, so it has to stay within that record's lifetime.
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
    // Direction 1 and 0 stand for the two gauge groups, 2 for pile top and -1 for a channel in no
    // group. Without a document the channel codes can give only 1, 0 or -1, so no pile top group
    // arises.
    int Direction(int ch) const {
        if (doc)
            return doc->GetChannelDirection(ch);
        if (!data.m_bChannelUsed[ch])
            return -1;
        return data.m_cChannelCode[ch] == '2' ? 1 : data.m_cChannelCode[ch] == '3' ? 0 : -1;
    }
};

float GroupAverage(const Data_Struct& row, const std::vector<int>& channels) {
    float sum = 0.0f;
    for (int ch : channels)
        sum += row.m_fDisp[ch];
    const float mean = sum / static_cast<float>(channels.size());
    const float value = mean + 0.0001f; // a float addition
    return ThroughText(value, 3);
}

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

// RoundedDifference(a, b, 2) through its texts, read back as StrToFloat reads them.
float RoundedDifference2(float a, float b) {
    auto read = [](double v) {
        char text[512];
        std::snprintf(text, sizeof text, "%.2f", v);
        float value = 0.0f;
        StrToFloat(text, value);
        return value;
    };
    // The subtraction is done in float and not rounded again: 1.236 and 1.231 read back as 1.24
    // and 1.23, and their difference is near 0.01 but need not be the float nearest to it.
    return read(a + 0.000005) - read(b + 0.000005);
}

// Row 0 is the starting row of a test this program recorded: the first level's control load, no
// load, every gauge 0 or without a value, the next row at the same level.
bool StartingRow(const RowVector& rows) {
    // The size is tested first because the last condition reads rows[1]. The negated comparison
    // also turns away a NaN control load.
    if (rows.size() < 2 || !(rows[0].m_fControlLoad > 0.1f) || rows[0].m_fLoad != 0.0f ||
        std::fabs(rows[1].m_fControlLoad - rows[0].m_fControlLoad) >= 0.01f)
        return false;
    for (float v : rows[0].m_fDisp)
        if (v != 0.0f && !IsNoReading(v))
            return false;
    return true;
}

// Drops the first row of each loaded level and keeps unloaded rows, rows at the load of the row
// before, and the last row. Loads 0, 100, 100, 200, 200, 0 keep rows 0, 2, 4 and 5, and "at"
// receives just these indices, so each kept row can be traced to its place in the complete list.
RowVector DBJFilter(const RowVector& rows, const std::string& testDate, std::vector<std::size_t>& at) {
    RowVector kept;
    at.clear();
    const std::size_t n = rows.size();
    std::size_t first = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float load = rows[i].m_fControlLoad;
        // The last row stays even when it starts a new level. A load of exactly 0.1f meets neither
        // this test nor the one below, so such a row goes unless it is the last.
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
    // the first row kept, when the dated first row is left out, is dated from the rows before it
    std::string full = rows.empty() ? std::string() : rows[0].m_strTime.str();
    // The fixed date only helps to check that the eight characters form a time of day. The date
    // that is put before them is the test date.
    if (!rows.empty() && !IsValidDateTime(full) && StartingRow(rows) && full.size() == 8 &&
        IsValidDateTime("2000-01-01 " + full))
        full = testDate + " " + full;
    if (!kept.empty() && IsValidDateTime(full) && !IsValidDateTime(kept[0].m_strTime.str())) {
        // Dropped rows take part in this walk too. A date carried straight from row 0 to the first
        // kept row could miss a midnight between them, while here each clock time is aligned after
        // its direct predecessor.
        for (std::size_t j = 1; j <= first; ++j) {
            const std::string t = rows[j].m_strTime.str();
            full = IsValidDateTime(t) ? t : AlignTimeAfter(full.substr(0, 10) + " " + t, full);
        }
        kept[0].m_strTime = full;
    }
    return kept;
}

// Looks at the last eight characters, so a full date-time and a bare clock time both work. Only
// the two colons are checked, and atoi turns unreadable digits into 0. On false the three outputs
// are left as they were.
bool TimeOfDay(const std::string& text, int& h, int& m, int& s) {
    if (text.size() < 8)
        return false;
    const std::string t = text.substr(text.size() - 8);
    if (t[2] != ':' || t[5] != ':')
        return false;
    h = std::atoi(t.substr(0, 2).c_str());
    m = std::atoi(t.substr(3, 2).c_str());
    s = std::atoi(t.substr(6, 2).c_str());
    return true;
}

// Counts a started minute as a whole one. From 23:50:00 to 00:10:30 the smaller hour gets 24
// added, which gives 1230 seconds and so 21 minutes. An earlier time within the same hour is not
// taken for the next day and gives 0.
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

// Counts UTF-8 characters rather than bytes by skipping continuation bytes, which have the form
// 10xxxxxx. Eight Chinese characters of three bytes each count as 8, which matters for the limit
// of nine in BuildFullTimes.
std::size_t CharCount(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// Replaces the pile top detail rows that the group loop in Rebuild has stored. It stops at the
// length of m_vXtable, so it has to run after the first group is done, and without a first group
// the pile top detail stays empty.
void BuildGroup2Detail(CTestData& d) {
    const OwnerView owner{d, d.m_pDoc};
    std::vector<int> channels;
    if (owner.PileTop() > 0)
        for (int ch = 0; ch < 16; ++ch)
            if (owner.Direction(ch) == 2)
                channels.push_back(ch);
    d.m_vXtableTop.clear();
    if (channels.empty())
        return;
    const std::size_t n = d.m_vData.size();
    float previous = 0.0f;
    float base = 0.0f;
    for (std::size_t i = 0; i < n && i < d.m_vXtable.size(); ++i) {
        float sum = 0.0f;
        for (int ch : channels)
            sum += d.m_vData[i].m_fDisp[ch];
        // This mean does not pass through a text, so its digits beyond the third stay, unlike
        // those in m_vAverageTop.
        const float x = sum / static_cast<float>(channels.size()) + 0.0001f;
        d.m_vXtableTop.push_back({x - previous, x, x - base});
        previous = x;
        // The base moves after the last row of a level has been stored, so that row is still
        // measured from the old base. Any change of load counts here, even 0.0005. Row 0 sets no
        // base: with loads 0, 100, 100 the rows at 100 are measured from 0 and not from the
        // average of row 0.
        if (i > 0 && i + 1 < n && d.m_vData[i + 1].m_fControlLoad != d.m_vData[i].m_fControlLoad)
            base = x;
    }
}

// A clock time "HH:MM:SS" and its seconds since midnight.
bool Clock(const std::string& t, int& seconds) {
    if (t.size() != 8 || t[2] != ':' || t[5] != ':')
        return false;
    // atoi would accept texts such as " 7" or "1x", so the six digit places are checked first. The
    // output is set only after the range check as well, which refuses 24:00:00.
    for (int at : {0, 1, 3, 4, 6, 7})
        if (t[at] < '0' || t[at] > '9')
            return false;
    const int h = std::atoi(t.substr(0, 2).c_str()), m = std::atoi(t.substr(3, 2).c_str()),
              s = std::atoi(t.substr(6, 2).c_str());
    if (h > 23 || m > 59 || s > 59)
        return false;
    seconds = h * 3600 + m * 60 + s;
    return true;
}

bool IsClock(const std::string& t) {
    int seconds = 0;
    return Clock(t, seconds);
}

// The full times: a row's own date-time, a clock time dated from the row before it (the first
// from the test date), and for a row without a time of its own a made-up one (listed): the first
// row takes the first time the rows record, a later one follows the row before it by the
// interval of the tables, no seconds added.
void BuildFullTimes(CTestData& d, std::vector<std::size_t>& madeUp) {
    d.m_vFullTime.clear();
    madeUp.clear();
    const std::size_t n = d.m_vData.size();
    const OwnerView owner{d, d.m_pDoc};
    auto load = [&](std::size_t i) { return d.m_vData[i].m_fControlLoad; };
    // k counts the readings since the load last moved by more than 0.1, and loading remembers the
    // direction of that move. Together they pick the interval for a row without a time.
    int k = 0;
    bool loading = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
            if (load(i) - load(i - 1) > 0.1f) {
                k = 0;
                loading = true;
            } else if (load(i - 1) - load(i) > 0.1f) {
                k = 0;
                loading = false;
            } else {
                ++k;
            }
        }
        const std::string& t = d.m_vData[i].m_strTime;
        // Characters are counted, not bytes. A text of nine or more is taken as it stands, while
        // one of eight has to be a clock time or the row gets a made-up time.
        if (CharCount(t) >= 9) {
            d.m_vFullTime.emplace_back(t);
        } else if (IsClock(t)) {
            if (i == 0) {
                d.m_vFullTime.emplace_back(d.m_strTestDate + " " + t);
            } else {
                const std::string& previous = d.m_vFullTime[i - 1];
                d.m_vFullTime.emplace_back(AlignTimeAfter(previous.substr(0, 10) + " " + t, previous));
            }
        } else if (i == 0) {
            madeUp.push_back(0);
            // This time remains when no later row has a date-time or a clock time to borrow.
            std::string first = d.m_strTestDate + " 08:21:53";
            for (std::size_t j = 1; j < n; ++j) {
                const std::string& later = d.m_vData[j].m_strTime;
                if (IsValidDateTime(later)) {
                    first = later;
                    break;
                }
                if (IsClock(later)) {
                    first = d.m_strTestDate + " " + later;
                    break;
                }
            }
            d.m_vFullTime.emplace_back(first);
        } else {
            madeUp.push_back(i);
            // The first reading of a level (k = 0) and the second (k = 1) both use the first
            // interval. From k = 20 on the last one repeats: k = 25 gives slot 20 and index 19.
            const int slot = std::min(std::max(k, 1), 20);
            const int32_t* table = loading ? d.m_nLoadTime : d.m_nUnloadTime;
            // At the maximum load its own intervals win over both directions. The tolerance is
            // 0.01, narrower than the 0.1 that the minute marks use.
            if (std::fabs(load(i) - owner.MaxLoad()) < 0.01f)
                table = d.m_nMaxLevelTime;
            d.m_vFullTime.emplace_back(d.ShiftTime(d.m_vFullTime[i - 1], table[slot - 1], 0));
        }
    }
}

// Needs m_vFullTime to be complete. Levels are split at load changes above 0.001, so a step of
// 0.05 makes an entry of its own here.
void BuildTimeTexts(CTestData& d) {
    const std::size_t n = d.m_vData.size();
    auto load = [&](std::size_t i) { return d.m_vData[i].m_fControlLoad; };
    std::size_t s = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Row 0 ends no level unless it is the only row. With loads 0, 100, 100 there is one
        // entry, whose level time runs from row 0 to row 2.
        const bool endsLevel = i > 0 && i + 1 < n && std::fabs(load(i + 1) - load(i)) > 0.001f;
        if (endsLevel || i + 1 == n) {
            d.m_vZtableTime.push_back({MinutesBetween(d.m_vFullTime[i], d.m_vFullTime[s]),
                                       MinutesBetween(d.m_vFullTime[i], d.m_vFullTime[0])});
            s = i + 1;
        }
    }
}

// Seconds between two full times: by the calendar where both are dated, else by their clock
// times (a day later where the second is earlier); 0 where unreadable or backwards.
long long SecondsBetween(const std::string& a, const std::string& b) {
    if (IsValidDateTime(a) && IsValidDateTime(b)) {
        auto date = [](const std::string& t) { return QDate::fromString(QString::fromStdString(t.substr(0, 10)), "yyyy-MM-dd"); };
        auto time = [](const std::string& t) { return QTime::fromString(QString::fromStdString(t.substr(11)), "HH:mm:ss"); };
        // All four parts must be readable for the calendar path. Otherwise control falls through
        // to the clock times, where an earlier second time means the next day instead of 0.
        if (date(a).isValid() && date(b).isValid() && time(a).isValid() && time(b).isValid()) {
            // The day difference and the signed clock difference are added, so no time zone takes
            // part. From 23:59:00 to 00:01:00 on the next day this is 86400 - 86280 = 120 seconds.
            const long long diff =
                (date(b).toJulianDay() - date(a).toJulianDay()) * 86400LL + time(a).secsTo(time(b));
            return std::max(diff, 0LL);
        }
    }
    int p = 0, q = 0;
    if (a.size() < 8 || b.size() < 8 || !Clock(a.substr(a.size() - 8), p) || !Clock(b.substr(b.size() - 8), q))
        return 0;
    return q >= p ? q - p : q + 86400 - p;
}

// Folds the level summaries of a cyclic test into rows by load level, where later cycles at the
// same level overwrite the level's row. The working row r is carried from one entry to the next,
// so fields that an entry does not set keep their earlier values. An empty summary leaves an empty
// table.
void BuildCycleTable(const std::vector<Ztable_Struct>& z, std::vector<CZtable_Struct>& t, int decimals) {
    t.clear();
    if (z.empty())
        return;
    // Holds the highest load reached so far. Only a load more than 0.1 above it opens a new level.
    float ref = z[0].m_fLoad;
    CZtable_Struct r;
    r.m_fLoad = ref;
    bool loading = true;
    for (std::size_t k = 0; k < z.size(); ++k) {
        r.m_nTotalMinutes = z[k].m_nTotalMinutes;
        const bool higherThanRef = z[k].m_fLoad - ref > 0.1;
        const bool up = k > 0 && z[k].m_fLoad - z[k - 1].m_fLoad > 0.1;
        const bool down = k > 0 && z[k - 1].m_fLoad - z[k].m_fLoad > 0.1;
        // Loads 100, 0, 100, 0, 200 give the cycles 0, 0, 1, 1, 0: a rise back to a known load
        // counts on, and a new highest load starts again from 0.
        if (higherThanRef)
            r.m_nCycle = 0;
        else if (up)
            ++r.m_nCycle;
        if (higherThanRef) {
            r.m_fLoad = z[k].m_fLoad;
            r.m_nMinutes = z[k].m_nLevelMinutes;
            ref = z[k].m_fLoad;
        } else {
            // Time spent at later holds is added to the level's minutes, whereas a new highest
            // load above starts the sum afresh.
            r.m_nMinutes += z[k].m_nLevelMinutes;
        }
        if (up)
            loading = true;
        else if (down)
            loading = false;
        // One of the two values changes per entry. After a rise the residual still is that of the
        // last unloading, until the load goes down again.
        if (loading)
            r.m_fLoaded = z[k].m_fTotalDisp;
        else
            r.m_fResidual = z[k].m_fTotalDisp;
        // While the row of a level is being updated, t.back() is that row and the one before it
        // belongs to the earlier level, whose residual serves as the base.
        const bool hasBase = t.size() >= 2;
        const float base = hasBase ? t[t.size() - 2].m_fResidual : 0.0f;
        // With no earlier row to subtract, the increments are the values themselves and are not
        // cut to the shown digits.
        if ((r.m_nCycle == 0 && t.empty()) || (r.m_nCycle != 0 && t.size() == 1)) {
            r.m_fLoadedInc = r.m_fLoaded;
            r.m_fResidualInc = r.m_fResidual;
        } else {
            r.m_fLoadedInc = CutDifference(r.m_fLoaded, base, hasBase, decimals);
            r.m_fResidualInc = CutDifference(r.m_fResidual, base, hasBase, decimals);
        }
        // In cycle 0 an entry with a load gets a new row. An unloading to about 0 and every entry
        // of a later cycle replace the last row instead.
        if (r.m_nCycle == 0 && !(std::fabs(z[k].m_fLoad) < 0.1 && !t.empty()))
            t.push_back(r);
        else if (t.empty())
            t.push_back(r);
        else
            t.back() = r;
    }
}

// One step after another, each over its own rows.
int Rebuild(CTestData& d) {
    const OwnerView owner{d, d.m_pDoc};
    if (d.m_nSettingsInFile < 1 && !owner.IsVZ6())
        d.ParseInfoStrings();
    // The steps below only append to these lists, so leftovers of an earlier rebuild would stay in
    // front of the new values. A group without channels leaves its lists empty.
    for (auto* v : {&d.m_vIncrement, &d.m_vIncrementB, &d.m_vIncrementTop, &d.m_vLevelDisp, &d.m_vLevelDispB,
                    &d.m_vLevelDispTop, &d.m_vAverage, &d.m_vAverageB, &d.m_vAverageTop})
        v->clear();
    for (auto* v : {&d.m_vLevelEndDisp, &d.m_vLevelEndDispB, &d.m_vLevelEndDispTop, &d.m_vLevelEndAvg,
                    &d.m_vLevelEndAvgB, &d.m_vLevelEndAvgTop, &d.m_vLevelMinutes, &d.m_vTotalMinutes})
        v->clear();
    d.m_vXtable.clear();
    d.m_vXtableB.clear();
    d.m_vXtableTop.clear();
    d.m_vZtable.clear();
    d.m_vZtableB.clear();
    d.m_vZtableTop.clear();
    d.m_vCZtable.clear();
    d.m_vCZtableB.clear();
    d.m_vZtableTime.clear();
    d.m_vMinute.clear();

    const bool dbj = owner.IsDBJ();
    // a running test's rows stay whole until it ends, the rows read for it too
    const bool running = owner.IsLive() && !owner.IsManual();
    for (bool* flag : {&d.m_bRefilter, &d.m_bRefilterGenerated}) {
        if (!*flag)
            continue;
        // the complete rows are kept apart only while filtered
        d.m_vAllData = d.m_vData;
        // While this flag is set, m_vAllData has the complete rows and m_vData the kept ones.
        // m_vFilteredRows and m_vFilteredAt remember what the filter produced and from which
        // indices.
        d.m_bDBJFiltered = dbj && !running;
        if (d.m_bDBJFiltered) {
            d.m_vData = DBJFilter(d.m_vAllData, d.m_strTestDate, d.m_vFilteredAt);
            d.m_vFilteredRows = d.m_vData;
        } else {
            d.m_vAllData.clear();
            d.m_vFilteredRows.clear();
            d.m_vFilteredAt.clear();
        }
        *flag = false;
    }
    // Covers a record whose owner now asks for the filter though no refilter flag was set. The
    // test of m_bDBJFiltered prevents a second pass over filtered rows, which would drop another
    // row from each loaded level: 0, 100, 100, 100, 0 becomes 0, 100, 100, 0 and would then become
    // 0, 100, 0.
    if (!d.m_bDBJFiltered && dbj && !running) {
        d.m_vAllData = d.m_vData;
        d.m_vData = DBJFilter(d.m_vAllData, d.m_strTestDate, d.m_vFilteredAt);
        d.m_vFilteredRows = d.m_vData;
        d.m_bDBJFiltered = true;
    } else if (d.m_bDBJFiltered && !dbj) {
        // the complete rows with the edits of the shown rows (the merge has tests of its own)
        d.m_vData = d.FilterStateKnown() ? d.CompleteRows() : RowVector(d.m_vAllData.vec());
        d.m_vAllData.clear();
        d.m_vFilteredRows.clear();
        d.m_vFilteredAt.clear();
        d.m_bDBJFiltered = false;
    }

    const int decimals = owner.Decimals();
    d.m_nExpType = owner.ExpType();
    const bool both = d.HasBothGroups();
    const bool topWanted = owner.PileTop() > 0;
    std::vector<int> first, second, top;
    for (int ch = 0; ch < 16; ++ch) {
        const int dir = owner.Direction(ch);
        // Directions 1, 0, 2, -1 on channels 0 to 3 give the groups {0} and {1} when both are
        // wanted, and {0, 1} as one group otherwise. Channel 2 goes to pile top if that is wanted.
        // The lists stay in ascending order, which fixes the order of the float sums.
        if (both) {
            if (dir == 1)
                first.push_back(ch);
            else if (dir == 0)
                second.push_back(ch);
        } else if (dir == 1 || dir == 0) {
            first.push_back(ch);
        }
        if (topWanted && dir == 2)
            top.push_back(ch);
    }
    d.m_bCyclic = owner.IsCyclic();
    // These flags keep GroupAverage from being called with an empty channel list.
    const bool hasFirst = !first.empty();
    const bool hasSecond = both && !second.empty();
    const bool hasTop = topWanted && !top.empty();

    d.m_vRawAverage.clear();
    d.m_vRawAverageB.clear();
    d.m_vRawAverageTop.clear();
    // Raw rows are averaged before the check for empty data below, so a record with raw rows but
    // no data rows still gets its raw averages.
    for (const Data_Struct& row : d.m_vRawData) {
        if (hasFirst)
            d.m_vRawAverage.push_back(GroupAverage(row, first));
        if (hasSecond)
            d.m_vRawAverageB.push_back(GroupAverage(row, second));
        if (hasTop)
            d.m_vRawAverageTop.push_back(GroupAverage(row, top));
    }
    // Everything after this reads the first or last row. The full times and the made-up list are
    // cleared here because the step that normally refills them is not reached.
    if (d.m_vData.empty()) {
        d.m_vFullTime.clear();
        d.m_vMadeUpTimes.clear();
        return 0;
    }
    const std::size_t n = d.m_vData.size();
    auto load = [&](std::size_t i) { return d.m_vData[i].m_fControlLoad; };

    // Bundles the channels of a group with references to the record's own lists, so one loop
    // serves all groups and writes straight into the record. The channel pointers refer to local
    // vectors of this function.
    struct Group {
        const std::vector<int>* channels;
        bool cyclicRule;
        SeriesList &average, &increment, &level;
        std::vector<float>&levelEndDisp, &levelEndAvg;
        DetailRowList& detail;
        std::vector<Ztable_Struct>& summary;
    };
    std::vector<Group> groups;
    if (hasFirst)
        groups.push_back({&first, d.m_bCyclic, d.m_vAverage, d.m_vIncrement, d.m_vLevelDisp,
                          d.m_vLevelEndDisp, d.m_vLevelEndAvg, d.m_vXtable, d.m_vZtable});
    if (hasSecond)
        groups.push_back({&second, d.m_bCyclic, d.m_vAverageB, d.m_vIncrementB, d.m_vLevelDispB,
                          d.m_vLevelEndDispB, d.m_vLevelEndAvgB, d.m_vXtableB, d.m_vZtableB});
    if (hasTop)
        groups.push_back({&top, false, d.m_vAverageTop, d.m_vIncrementTop, d.m_vLevelDispTop,
                          d.m_vLevelEndDispTop, d.m_vLevelEndAvgTop, d.m_vXtableTop, d.m_vZtableTop});
    for (Group& g : groups) {
        for (std::size_t i = 0; i < n; ++i)
            g.average.push_back(GroupAverage(d.m_vData[i], *g.channels));
        const SeriesList& a = g.average;
        // The first row is measured from zero, so its increment is the average itself.
        g.increment.push_back(a[0]);
        for (std::size_t i = 1; i < n; ++i) {
            // Only two or three decimals have a cutting rule. Any other setting takes the plain
            // float difference.
            if (decimals == 3 || decimals == 2)
                g.increment.push_back(CutDifference(a[i], a[i - 1], true, decimals));
            else
                g.increment.push_back(a[i] - a[i - 1]);
        }
        // The base is the average just before the load last rose more than 1.0 above its highest
        // value so far. With loads 0, 100, 0, 100, 200, rows 1 to 3 are measured from a[0] and row
        // 4 from a[3], so unloading and reloading do not move the base.
        if (g.cyclicRule) {
            float refLoad = load(0);
            float base = 0.0f;
            for (std::size_t i = 0; i < n; ++i) {
                if (i > 0 && load(i) - refLoad > 1.0) {
                    refLoad = load(i);
                    base = a[i - 1];
                }
                g.level.push_back(RoundedDifference2(a[i], base));
            }
        } else {
            // Adds up the increments since the level began. Increments 0.50, 0.20, 0.30 with a
            // load change at row 1 give 0.50, 0.20, 0.50. The sum runs over the increments already
            // cut, so it can differ from a difference of two averages.
            g.level.push_back(g.increment[0]);
            for (std::size_t i = 1; i < n; ++i) {
                if (std::fabs(load(i) - load(i - 1)) < 0.1f)
                    g.level.push_back(g.level[i - 1] + g.increment[i]);
                else
                    g.level.push_back(g.increment[i]);
            }
        }
        // Stores the values of the last row before each load change. The final row closes the last
        // level after the loop, so a record of one row still gets one entry.
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (std::fabs(load(i) - load(i + 1)) > 0.1f) {
                g.levelEndDisp.push_back(g.level[i]);
                g.levelEndAvg.push_back(a[i]);
            }
        }
        g.levelEndDisp.push_back(g.level.back());
        g.levelEndAvg.push_back(a.back());
        for (std::size_t i = 0; i < n; ++i)
            g.detail.push_back({g.increment[i], a[i], g.level[i]});
    }
    if (hasTop)
        BuildGroup2Detail(d);

    std::vector<std::size_t> madeUp;
    // Comes after the filter has settled the rows, and before the minutes and BuildTimeTexts,
    // which read these times.
    BuildFullTimes(d, madeUp);
    d.m_vMadeUpTimes.assign(madeUp.begin(), madeUp.end());
    bool anyInterval = false;
    // One interval other than 0 in any of the three tables is enough for the minutes to be taken
    // from the tables.
    for (int k = 0; k < 20; ++k)
        anyInterval |= d.m_nLoadTime[k] != 0 || d.m_nUnloadTime[k] != 0 || d.m_nMaxLevelTime[k] != 0;
    if ((!owner.IsLive() || owner.IsManual()) && !anyInterval) {
        // no reading intervals: whole minutes since the level's first reading, nearest minute
        long long since = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const bool starts = i == 0 || std::fabs(load(i) - load(i - 1)) > 0.1f;
            if (starts) {
                // The level that just ended has its last mark in m_vMinute.back(), so it is stored
                // before the 0 of the new level goes in.
                if (i > 0)
                    d.m_vLevelMinutes.push_back(static_cast<float>(d.m_vMinute.back()));
                since = 0;
                d.m_vMinute.push_back(0);
                continue;
            }
            // Seconds are summed and each mark is rounded from that sum, so rounding errors do not
            // pile up. Three steps of 40 seconds give the marks 1, 1, 2, where rounding every step
            // would reach 3.
            since += SecondsBetween(d.m_vFullTime[i - 1], d.m_vFullTime[i]);
            d.m_vMinute.push_back(std::max(d.m_vMinute.back(), static_cast<int32_t>((since + 30) / 60)));
        }
        d.m_vLevelMinutes.push_back(static_cast<float>(d.m_vMinute.back()));
        // The last mark is repeated, so the list is one longer than the rows. The interval path
        // below ends in the same way, while a running test leaves this list empty.
        d.m_vMinute.push_back(d.m_vMinute.back());
    } else if (!owner.IsLive() || owner.IsManual()) {
        const float maxLoad = owner.MaxLoad();
        // Readings at the maximum load use that level's own intervals. In a cyclic test this holds
        // only for the first reading of a level, and later ones go back to the loading table.
        auto loadingTable = [&](std::size_t i, bool firstOfLevel) -> const int32_t* {
            if (std::fabs(load(i) - maxLoad) < 0.1 && (firstOfLevel || !d.m_bCyclic))
                return d.m_nMaxLevelTime;
            return d.m_nLoadTime;
        };
        int k = 0;
        int m = 0;
        bool loading = true;
        const std::size_t limit = hasFirst ? std::min(n, d.m_vXtable.size()) : n;
        for (std::size_t i = 0; i < limit; ++i) {
            if (i == 0 && load(0) < 0.001) {
                k = 0;
                m = 0;
                d.m_vMinute.push_back(0);
            } else if (i == 0 || load(i) - load(i - 1) > 0.1) {
                if (i > 0)
                    d.m_vLevelMinutes.push_back(static_cast<float>(m));
                // The filter has removed the first row of a loaded level, so the row seen here is
                // its second reading. With intervals 5, 10, 15 unfiltered rows get 0, 5, 15, 30
                // and filtered ones 5, 15, 30.
                k = d.m_bDBJFiltered ? 1 : 0;
                m = d.m_bDBJFiltered ? loadingTable(i, true)[0] : 0;
                d.m_vMinute.push_back(m);
                loading = true;
            } else if (load(i - 1) - load(i) > 0.1) {
                d.m_vLevelMinutes.push_back(static_cast<float>(m));
                // Unloaded rows are not dropped by the filter, so an unloading to 0 starts at
                // minute 0 even in a filtered record.
                const bool timed = d.m_bDBJFiltered && load(i) > 0.01;
                k = timed ? 1 : 0;
                m = timed ? d.m_nUnloadTime[0] : 0;
                loading = false;
                d.m_vMinute.push_back(m);
            } else {
                const int32_t* table = loading ? loadingTable(i, false) : d.m_nUnloadTime;
                m += table[k];
                // The index stops at 19, so readings after the twentieth interval keep adding the
                // last one.
                if (k != 19)
                    ++k;
                d.m_vMinute.push_back(m);
            }
        }
        d.m_vMinute.push_back(m);
        d.m_vLevelMinutes.push_back(static_cast<float>(m));
        // A cyclic test's hold of one reading lasts from the reading before it, where that one
        // belongs to the same load level (the level's first hold lasts no minute).
        if (d.m_bCyclic) {
            // This list hides the outer one of the same name, so m_vMadeUpTimes keeps what the
            // first call stored.
            std::vector<std::size_t> madeUp;
            BuildFullTimes(d, madeUp);
            auto seconds = [](const std::string& t, long long& out) {
                int y, mo, dd, h, mi, se;
                char tail = 0;
                // sscanf alone would accept signs, blanks and short fields, so length, separators
                // and each digit are checked too. The extra %c makes the count 7 when text follows
                // the seconds, which then fails the test for 6.
                if (t.size() != 19 ||
                    std::sscanf(t.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &dd, &h, &mi, &se, &tail) != 6 ||
                    mo < 1 || mo > 12 || dd < 1 || dd > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 ||
                    se > 59 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':')
                    return false;
                for (char c : t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2) + t.substr(11, 2) + t.substr(14, 2) +
                                  t.substr(17, 2))
                    if (c < '0' || c > '9')
                        return false;
                std::tm tm{};
                tm.tm_year = y - 1900;
                tm.tm_mon = mo - 1;
                tm.tm_mday = dd;
                tm.tm_hour = h;
                tm.tm_min = mi;
                tm.tm_sec = se;
                // timegm reads the fields as UTC, so the local zone and daylight saving cannot
                // shift the difference of two readings.
                out = static_cast<long long>(timegm(&tm));
                return true;
            };
            // Uses the same double limit as the loop that filled m_vLevelMinutes. Otherwise the
            // hold counter would drift from the index of the entry it replaces. It reads load(i -
            // 1), so i has to be at least 1.
            auto starts = [&](std::size_t i) { return load(i) - load(i - 1) > 0.1 || load(i - 1) - load(i) > 0.1; };
            float level = load(0);
            std::size_t hold = 0;
            for (std::size_t i = 1; i < limit && i < d.m_vFullTime.size(); ++i) {
                const bool newLevel = load(i) - level > 0.1f;
                if (newLevel)
                    level = load(i);
                if (starts(i))
                    ++hold;
                // What remains is a hold of a single reading, at a load that is not a new highest
                // one. With loads 0, 100, 0, 100 row 1 is skipped and rows 2 and 3 are timed. If
                // row 2 comes 160 seconds after row 1, its mark is (160 + 30) / 60 = 3 minutes.
                if (!starts(i) || (i + 1 < n && !starts(i + 1)) || newLevel)
                    continue;
                long long from = 0, to = 0;
                if (!seconds(d.m_vFullTime[i - 1], from) || !seconds(d.m_vFullTime[i], to) || to < from)
                    continue;
                const int mark = static_cast<int>((to - from + 30) / 60);
                d.m_vMinute[i] = mark;
                if (hold < d.m_vLevelMinutes.size())
                    d.m_vLevelMinutes[hold] = static_cast<float>(mark);
                // The repeated mark at the end of the list has to follow when the last row
                // changes.
                if (i + 1 == limit)
                    d.m_vMinute.back() = mark;
            }
        }
    } else {
        std::size_t start = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 1 == n || std::fabs(load(i) - load(i + 1)) > 0.1f) {
                // A running test is timed by the texts of the rows themselves and not by
                // m_vFullTime, with started minutes counted as whole.
                d.m_vLevelMinutes.push_back(static_cast<float>(
                    RunningLevelMinutes(d.m_vData[start].m_strTime, d.m_vData[i].m_strTime)));
                start = i + 1;
            }
        }
    }
    // Summed only now, because the cyclic step may have replaced entries of m_vLevelMinutes.
    float total = 0.0f;
    for (float minutes : d.m_vLevelMinutes) {
        total += minutes;
        d.m_vTotalMinutes.push_back(total);
    }

    std::vector<std::size_t> levelFirst, levelLast;
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 1 == n || std::fabs(load(i) - load(i + 1)) > 0.1f) {
            levelFirst.push_back(start);
            levelLast.push_back(i);
            start = i + 1;
        }
    }
    for (Group& g : groups) {
        // The lists come from different load limits, so their lengths can differ, and the shortest
        // one decides how many rows the summary gets.
        for (std::size_t k = 0;
             k < d.m_vLevelMinutes.size() && k < g.levelEndDisp.size() && k < levelLast.size(); ++k) {
            const bool last = k + 1 == levelLast.size();
            Ztable_Struct z;
            // The last level reports the load of its first row and the others that of their last.
            // For rows of 100 and 100.05 this gives 100 in the last level and 100.05 in an earlier
            // one.
            z.m_fLoad = load(last ? levelFirst[k] : levelLast[k]);
            z.m_nLevelMinutes = static_cast<int32_t>(d.m_vLevelMinutes[k]);
            z.m_nTotalMinutes = static_cast<int32_t>(d.m_vTotalMinutes[k]);
            z.m_fLevelDisp = g.levelEndDisp[k];
            z.m_fTotalDisp = g.levelEndAvg[k];
            g.summary.push_back(z);
        }
    }

    BuildTimeTexts(d);
    // An empty m_vZtable needs no check here, since BuildCycleTable then just returns an empty
    // table.
    if (d.m_bCyclic) {
        BuildCycleTable(d.m_vZtable, d.m_vCZtable, decimals);
        if (hasSecond)
            BuildCycleTable(d.m_vZtableB, d.m_vCZtableB, decimals);
    }
    return 1;
}

} // namespace ref

namespace {

// Bit for bit; a NaN matches any NaN (which operand's NaN a sum passes on is the compiler's
// choice, in either rebuild).
bool Same(float a, float b) {
    // Comparing bytes tells 0.0 from -0.0, which == would treat as equal.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}
bool Same(int32_t a, int32_t b) {
    return a == b;
}
bool Same(const std::string& a, const std::string& b) {
    return a == b;
}
bool Same(const Xtable_Struct& a, const Xtable_Struct& b) {
    return Same(a.m_fIncrement, b.m_fIncrement) && Same(a.m_fTotal, b.m_fTotal) &&
           Same(a.m_fLevel, b.m_fLevel);
}
bool Same(const Ztable_Struct& a, const Ztable_Struct& b) {
    return Same(a.m_fLoad, b.m_fLoad) && a.m_nLevelMinutes == b.m_nLevelMinutes &&
           a.m_nTotalMinutes == b.m_nTotalMinutes && Same(a.m_fLevelDisp, b.m_fLevelDisp) &&
           Same(a.m_fTotalDisp, b.m_fTotalDisp);
}
bool Same(const CZtable_Struct& a, const CZtable_Struct& b) {
    return Same(a.m_fLoad, b.m_fLoad) && a.m_nMinutes == b.m_nMinutes &&
           a.m_nTotalMinutes == b.m_nTotalMinutes && a.m_nCycle == b.m_nCycle &&
           Same(a.m_fLoadedInc, b.m_fLoadedInc) && Same(a.m_fLoaded, b.m_fLoaded) &&
           Same(a.m_fResidualInc, b.m_fResidualInc) && Same(a.m_fResidual, b.m_fResidual);
}
bool Same(const Ztable_Time& a, const Ztable_Time& b) {
    return a.m_nLevelMinutes == b.m_nLevelMinutes && a.m_nTotalMinutes == b.m_nTotalMinutes;
}
// Gauge values are copied with their rows, so here even a NaN has to keep its exact bits, unlike
// in the comparison of single floats.
bool Same(const Data_Struct& a, const Data_Struct& b) {
    return Same(a.m_fControlLoad, b.m_fControlLoad) && a.m_nMinute == b.m_nMinute &&
           a.m_strTime == b.m_strTime && Same(a.m_fLoad, b.m_fLoad) &&
           Same(a.m_fOilPressure, b.m_fOilPressure) &&
           std::memcmp(a.m_fDisp, b.m_fDisp, sizeof a.m_fDisp) == 0 &&
           a.m_fPressure == b.m_fPressure; // copied, never computed
}

// The index of the first difference, -1 for a difference in size, -2 when equal.
template <class ListA, class ListB> long FirstDifference(const ListA& a, const ListB& b) {
    // The two list types may differ, so lists kept in different containers can be compared as long
    // as their elements have a Same.
    if (a.size() != b.size())
        return -1;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!Same(a[i], b[i]))
            return static_cast<long>(i);
    return -2;
}

void ExpectSameTables(const CTestData& got, const CTestData& want, const std::string& what) {
// A macro rather than a function, so that the member's name reaches the message. EXPECT_EQ lets
// the remaining lists be checked, and one run shows all that differ.
#define QEL_SAME_LIST(member)                                                                                \
    {                                                                                                        \
        const long at = FirstDifference(got.member, want.member);                                            \
        EXPECT_EQ(at, -2) << what << ": " #member " differs at " << at << " (sizes " << got.member.size()    \
                          << ", " << want.member.size() << ")";                                              \
    }
    QEL_SAME_LIST(m_vMinute)
    QEL_SAME_LIST(m_vData)
    QEL_SAME_LIST(m_vAllData)
    QEL_SAME_LIST(m_vXtable)
    QEL_SAME_LIST(m_vXtableB)
    QEL_SAME_LIST(m_vXtableTop)
    QEL_SAME_LIST(m_vZtable)
    QEL_SAME_LIST(m_vZtableB)
    QEL_SAME_LIST(m_vZtableTop)
    QEL_SAME_LIST(m_vCZtable)
    QEL_SAME_LIST(m_vCZtableB)
    {   // the full times however the record keeps them, against the plain list
        const long at = FirstDifference(got.FullTimeTexts(), want.m_vFullTime);
        EXPECT_EQ(at, -2) << what << ": full times differ at " << at;
    }
    QEL_SAME_LIST(m_vZtableTime)
    QEL_SAME_LIST(m_vIncrement)
    QEL_SAME_LIST(m_vIncrementB)
    QEL_SAME_LIST(m_vIncrementTop)
    QEL_SAME_LIST(m_vLevelDisp)
    QEL_SAME_LIST(m_vLevelDispB)
    QEL_SAME_LIST(m_vLevelDispTop)
    QEL_SAME_LIST(m_vAverage)
    QEL_SAME_LIST(m_vAverageB)
    QEL_SAME_LIST(m_vAverageTop)
    QEL_SAME_LIST(m_vLevelEndDisp)
    QEL_SAME_LIST(m_vLevelEndDispB)
    QEL_SAME_LIST(m_vLevelEndDispTop)
    QEL_SAME_LIST(m_vLevelEndAvg)
    QEL_SAME_LIST(m_vLevelEndAvgB)
    QEL_SAME_LIST(m_vLevelEndAvgTop)
    QEL_SAME_LIST(m_vRawAverage)
    QEL_SAME_LIST(m_vRawAverageB)
    QEL_SAME_LIST(m_vRawAverageTop)
    QEL_SAME_LIST(m_vLevelMinutes)
    QEL_SAME_LIST(m_vTotalMinutes)
#undef QEL_SAME_LIST
    EXPECT_EQ(got.m_bRefilter, want.m_bRefilter) << what;
    EXPECT_EQ(got.m_bRefilterGenerated, want.m_bRefilterGenerated) << what;
    EXPECT_EQ(got.m_bDBJFiltered, want.m_bDBJFiltered) << what;
    EXPECT_EQ(got.m_nExpType, want.m_nExpType) << what;
    EXPECT_EQ(got.m_bCyclic, want.m_bCyclic) << what;
    EXPECT_EQ(got.m_vMadeUpTimes, want.m_vMadeUpTimes) << what;
    EXPECT_EQ(got.m_strExpType, want.m_strExpType) << what;
}

// Random records: every owner answer, channel set-up, load sequence and time form the rebuild
// distinguishes, with gauge values on and near the rounding points.
struct RandomRecord {
    // All draws come from this one sequence. Adding, removing or reordering a draw changes
    // everything after it, and a seed then stands for another record.
    std::mt19937 random;

    explicit RandomRecord(unsigned seed) : random(seed) {}

    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(random); }

    void Owner(FakeOwner& owner) {
        owner.dbj = Chance(0.3);
        owner.cyclic = Chance(0.3);
        owner.vz6 = Chance(0.2);
        owner.live = Chance(0.3);
        owner.manual = Chance(0.3);
        owner.expType = Int(0, 10);
        // An extra 0.05 puts the maximum load between two tolerances: a row at 100 still counts as
        // maximum for the minute marks (below 0.1) but not for made-up times (below 0.01).
        owner.maxLoad = static_cast<float>(100 * Int(1, 6)) + (Chance(0.2) ? 0.05f : 0.0f);
        const int decimals[] = {2, 2, 3, 3, 1, 0};
        // Values 1 and 0 reach the plain float differences; 2 and 3 are drawn twice as often
        // because they use the cutting rules.
        owner.decimals = decimals[Int(0, 5)];
        const int tops[] = {0, 0, 1, 2, 5};
        owner.pileTop = tops[Int(0, 4)];
        for (int ch = 0; ch < 16; ++ch) {
            owner.direction[ch] = Int(-1, 2);
            owner.sensorOn[ch] = Chance(0.8);
            owner.sensorDirection[ch] = Chance(0.5) ? owner.direction[ch] : Int(-1, 2);
        }
    }

    float Gauge() {
        switch (Int(0, 7)) {
        case 0: // on a rounding point of the average, before the 0.0001 is added
            return static_cast<float>(Int(-20000, 20000) / 1000.0 - 0.0001);
        case 1: // on a cut point of the increments
            return static_cast<float>(Int(-2000, 2000) / 100.0 - 0.0052);
        case 2:
            // Lies half a thousandth off, such as 1.2345, where rounding to three decimals changes
            // from one value to the next.
            return static_cast<float>(Int(-20000, 20000) / 1000.0 + 0.0005);
        case 3:
            return NO_READING;
        case 4: {
            // Two NaNs with different bits, infinity, and 3e38, of which two in one group overflow
            // the float sum. The two zeros differ only in sign, which the comparison notices.
            const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::bit_cast<float>(0xffc01234u),
                                 std::numeric_limits<float>::infinity(),
                                 3e38f,
                                 -2e13f,
                                 0.0f,
                                 -0.0f};
            return Chance(0.5) ? odd[Int(0, 6)] : std::uniform_real_distribution<float>(-1e4f, 1e4f)(random);
        }
        default:
            return std::uniform_real_distribution<float>(-60.0f, 60.0f)(random);
        }
    }

    Data_Struct Row(float load, const std::string& time) {
        Data_Struct r;
        r.m_fControlLoad = load;
        r.m_fLoad = load + 0.5f;
        r.m_nMinute = Int(0, 100);
        r.m_strTime = time;
        for (float& d : r.m_fDisp)
            d = Gauge();
        if (Chance(0.3)) // neighbouring channels alike, so that group means land on the points
            for (int ch = 1; ch < 16; ++ch)
                r.m_fDisp[ch] = r.m_fDisp[0];
        return r;
    }

    // Hours wrap at 24, so a count running over several days still gives a clock time: 90061
    // seconds become "01:01:01".
    static std::string Clock(int seconds) {
        char text[32];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60,
                      seconds % 60);
        return text;
    }

    RowVector Rows(int n) {
        // 0 full date-times, 1 times of day, 2 full first time then times of day, 3 unreadable,
        // 4 full date-times with some short and some odd texts
        const int timeForm = Int(0, 4);
        const int dayStart = Int(0, 86399);
        RowVector rows;
        // Starting at 100 gives records without an unloaded first row, which the filter and the
        // minute marks treat differently.
        float load = Chance(0.5) ? 0.0f : 100.0f;
        int seconds = dayStart;
        for (int i = 0; i < n; ++i) {
            // A change comes on about one row in seven, so levels are mostly short and many fit
            // into one record.
            if (i > 0 && Chance(0.15)) {
                switch (Int(0, 9)) {
                case 0:
                    load = 0.0f;
                    break;
                case 1:
                    load += 0.1f;
                    break; // exactly at the level threshold
                case 2:
                    load += 0.0005f;
                    break; // below every threshold
                case 3:
                    load -= 100.0f;
                    break;
                case 4:
                    load += 0.05f;
                    break;
                case 5:
                    load = 0.0005f;
                    break;
                default:
                    load += 100.0f * Int(1, 2);
                    break;
                }
            }
            // Mixes long gaps, steps of a few seconds that test the rounding to minutes, and whole
            // minutes, where a step of 0 repeats the time.
            seconds += Chance(0.1) ? Int(0, 7200) : Chance(0.2) ? Int(1, 59) : 60 * Int(0, 30);
            std::string time;
            // Keeps the day between 1 and 28. After that the dates start again from the first, so
            // a long record can also run backwards.
            const int day = 1 + seconds / 86400 % 28;
            char full[40];
            std::snprintf(full, sizeof full, "2021-03-%02d %s", day, Clock(seconds).c_str());
            switch (timeForm) {
            case 0:
                time = full;
                break;
            case 1:
                time = Clock(seconds);
                break;
            case 2:
                time = i == 0 ? std::string(full) : Clock(seconds);
                break;
            case 3:
                time = i == 0 ? "garbage" : Clock(seconds);
                break;
            default: {
                const int odd = Int(0, 9);
                // texts of eight and nine characters, of every byte length
                const char* words[] = {"测试时间点一二三", "测试时间点一二三四", "ab测试时间点一",
                                       "abc测试时间点一",  "a测试时间点一二三",  "1测b试c时d间e",
                                       "1测b试c时d间e点"};
                time = odd == 0   ? Clock(seconds)
                       : odd <= 2 ? std::string(words[Int(0, 6)])
                                  : std::string(full);
                if (i == 0)
                    time = full;
            }
            }
            rows.push_back(Row(load, time));
        }
        return rows;
    }

    void Record(CTestData& d, int n) {
        d.m_nSettingsInFile = Chance(0.7) ? 1 : 0;
        const char* types[] = {"Horizontal", "自平衡", "抗压", ""};
        d.m_strExpType = types[Int(0, 3)];
        d.m_strInfo[12] = std::string(types[Int(0, 3)]) + " 1.25";
        d.m_strTestDate = "2021-03-01";
        for (int ch = 0; ch < 16; ++ch) {
            d.m_bChannelUsed[ch] = Chance(0.7);
            d.m_cChannelFlag[ch] = Chance(0.7) ? 'T' : 'F';
            // Picks '0', '2' or '3'. With '0' a channel that is in use still belongs to no group
            // when there is no owner.
            d.m_cChannelCode[ch] = "023"[Int(0, 2)];
            d.m_bChannel[ch] = Int(0, 1);
            d.m_nDirection[ch] = Int(-1, 2);
        }
        const bool intervals = Chance(0.8); // else a file without reading intervals
        for (int k = 0; k < 20; ++k) {
            d.m_nLoadTime[k] = intervals ? Int(1, 60) : 0;
            d.m_nMaxLevelTime[k] = intervals ? Int(1, 60) : 0;
            d.m_nUnloadTime[k] = intervals ? Int(1, 60) : 0;
        }
        d.m_fMaxLoad = static_cast<float>(100 * Int(1, 4));
        d.m_nExpType = Int(0, 5);
        d.m_vData = Rows(n);
        d.m_vRawData = Rows(Int(0, 40));
        d.m_bRefilter = Chance(0.3);
        d.m_bRefilterGenerated = Chance(0.2);
        d.m_bDBJFiltered = Chance(0.3);
        // These complete rows have nothing to do with the shown ones, and there may be none. Going
        // back to the complete rows thus meets a record whose two lists do not match.
        if (d.m_bDBJFiltered)
            d.m_vAllData = Rows(Int(0, n + 5));
    }
};

} // namespace

TEST(TestRecordRebuild, EqualsThePlainRebuildOnRandomRecords) {
    for (unsigned seed = 1; seed <= 400; ++seed) {
        RandomRecord make(seed);
        FakeOwner owner;
        make.Owner(owner);
        CTestData record(make.Chance(0.85) ? &owner : nullptr);
        // The sizes 0 to 3 reach the early return and the rules for first and last rows, the
        // larger ones levels of many readings.
        const int sizes[] = {0, 1, 2, 3, 8, 40, 300};
        make.Record(record, sizes[make.Int(0, 6)]);
        if (make.Chance(0.3)) {
            // tables already filled by a rebuild of other rows and owner answers
            CTestData other = record;
            RandomRecord previous(seed + 100000);
            previous.Record(other, make.Int(0, 300));
            other.RebuildTables();
            // Lists get contents that belong elsewhere, and in other sizes. Anything a rebuild
            // fails to clear or overwrite shows up as a difference from the reference.
            for (auto* list : {&record.m_vAverage, &record.m_vIncrement, &record.m_vLevelDisp})
                *list = other.m_vAverage;
            record.m_vXtable = other.m_vXtable;
            record.m_vXtableB = other.m_vXtable;
            record.m_vMinute = other.m_vMinute;
            record.m_vFullTime = other.m_vFullTime;
            record.m_vRawAverage = other.m_vRawAverage;
            record.m_vZtable = other.m_vZtable;
        }
        // Taken after the old tables went in, so both rebuilds meet the same leftovers.
        CTestData reference = record;
        const std::string what = "seed " + std::to_string(seed);

        CTestData::SeedScheduleRandom(seed);
        const int got = record.RebuildTables();
        CTestData::SeedScheduleRandom(seed);
        const int want = ref::Rebuild(reference);
        ASSERT_EQ(got, want) << what;
        ExpectSameTables(record, reference, what);
        // Stops at the first seed that differs, so that its message is not buried under those of
        // later seeds.
        if (HasFailure())
            return;

        // a second rebuild, after the owner's answers and the rows changed
        make.Owner(owner);
        // Shortens the rows without touching the remembered filter state, so the rebuild has to
        // cope with rows that changed since they were filtered.
        if (make.Chance(0.5) && !record.m_vData.empty())
            record.m_vData.resize(record.m_vData.size() / 2);
        if (make.Chance(0.3))
            record.m_vData.push_back(make.Row(50.0f, "2021-03-09 10:00:00"));
        // The second round starts again from the rebuilt record and not from the old reference, so
        // both sides share all its state, including what ExpectSameTables does not look at.
        reference = record;
        CTestData::SeedScheduleRandom(seed + 7);
        const int got2 = record.RebuildTables();
        CTestData::SeedScheduleRandom(seed + 7);
        const int want2 = ref::Rebuild(reference);
        ASSERT_EQ(got2, want2) << what << " (again)";
        ExpectSameTables(record, reference, what + " (again)");
        if (HasFailure())
            return;
    }
}

namespace {

// A long record: levels of 1 to 60 rows and a few of thousands, loads stepping on and near the
// level thresholds, gauges on the rounding points, NO_READING among them, and full date-times
// with runs of times of day (and a first row without a time, whose time is made up).
void LongRecord(RandomRecord& make, CTestData& d, int n, bool firstTimeMissing) {
    // A value of 1 keeps ParseInfoStrings from running, so the settings below are the ones used.
    d.m_nSettingsInFile = 1;
    d.m_strTestDate = "2021-03-01";
    for (int k = 0; k < 20; ++k) {
        d.m_nLoadTime[k] = make.Int(1, 60);
        d.m_nMaxLevelTime[k] = make.Int(1, 60);
        d.m_nUnloadTime[k] = make.Int(1, 60);
    }
    d.m_fMaxLoad = 400.0f;
    RowVector rows;
    rows.reserve(n);
    float load = 0.0f;
    int levelLeft = 0;
    int clockLeft = 0;
    int seconds = 8 * 3600;
    for (int i = 0; i < n; ++i) {
        // The counter drops before the test: a value of 3 gives exactly three rows, and the
        // starting 0 makes the first row open a level.
        if (--levelLeft <= 0) {
            levelLeft = make.Chance(0.01) ? make.Int(2000, 5000) : make.Int(1, 60);
            const float steps[] = {0.1f, 0.05f, 0.0005f, -100.0f, 100.0f, 200.0f};
            // The load cannot fall below 0. A step of -100 at load 0 changes nothing and simply
            // lengthens the level.
            load = std::max(0.0f, load + steps[make.Int(0, 5)]);
        }
        seconds += make.Chance(0.2) ? make.Int(1, 59) : 60 * make.Int(0, 5);
        char full[40];
        std::snprintf(full, sizeof full, "2021-03-%02d %s", 1 + seconds / 86400 % 28,
                      RandomRecord::Clock(seconds).c_str());
        std::string time = full;
        // A run of clock times begins on the row after the one that draws it, so it follows a
        // dated row and each date in it depends on the row before.
        if (clockLeft > 0) {
            --clockLeft;
            time = RandomRecord::Clock(seconds);
        } else if (i > 0 && make.Chance(0.005)) {
            clockLeft = make.Int(1, 300);
        }
        if (i == 0 && firstTimeMissing)
            time = "garbage";
        Data_Struct row = make.Row(load, time);
        // Channels 0 to 9 are the ones the test below puts to use, so a missing reading lands in a
        // group that is averaged when its direction is set.
        if (make.Chance(0.05))
            row.m_fDisp[make.Int(0, 9)] = NO_READING;
        rows.push_back(row);
    }
    d.m_vData = rows;
    d.m_vRawData = make.Rows(17000);
}

} // namespace

// Long records (17,000 rows of many levels, raw rows, rows whose full time follows from the row
// before) get the tables of the plain rebuild; a second rebuild, over lists that already have
// their sizes and are shared with a copy, gives them again and leaves the copy alone.
TEST(TestRecordRebuild, LongRecordsGiveThePlainTables) {
    struct Case {
        const char* what;
        bool owner;
        int decimals;
        bool cyclic, dbj, firstTimeMissing;
    };
    const Case cases[] = {
        {"two groups and pile top, 3 decimals", true, 3, false, false, false},
        {"cyclic DBJ15-60, 2 decimals", true, 2, true, true, false},
        {"channel codes of the record, a first row without a time", false, 2, false, false, true},
        {"two groups and pile top, 0 decimals", true, 0, false, false, false},
    };
    unsigned seed = 11;
    for (const Case& c : cases) {
        RandomRecord make(++seed);
        FakeOwner owner;
        owner.decimals = c.decimals;
        owner.cyclic = c.cyclic;
        owner.dbj = c.dbj;
        owner.pileTop = 2;
        for (int ch = 0; ch < 16; ++ch) {
            // Four channels for each of the two groups, two for pile top and the rest in none. The
            // case without an owner ignores this and reads the channel codes instead.
            owner.direction[ch] = ch < 4 ? 1 : ch < 8 ? 0 : ch < 10 ? 2 : -1;
            owner.sensorOn[ch] = ch < 10;
            owner.sensorDirection[ch] = owner.direction[ch];
        }
        CTestData record(c.owner ? &owner : nullptr);
        record.m_strExpType = "自平衡";
        for (int ch = 0; ch < 16; ++ch) {
            // gauge groups as a document's default channel codes set them: all settlement
            record.m_bChannelUsed[ch] = ch < 10;
            record.m_bChannel[ch] = ch < 10;
            record.m_cChannelCode[ch] = '2';
            record.m_nDirection[ch] = owner.direction[ch];
        }
        LongRecord(make, record, 17000, c.firstTimeMissing);
        // Only the DBJ case asks for a fresh filter pass. Its complete rows then move to
        // m_vAllData.
        record.m_bRefilter = c.dbj;

        // The rebuild works on a copy, so record stays untouched for the reference below.
        CTestData got = record;
        CTestData::SeedScheduleRandom(seed);
        got.RebuildTables();
        CTestData reference = record;
        CTestData::SeedScheduleRandom(seed);
        ref::Rebuild(reference);
        ExpectSameTables(got, reference, c.what);
        // Two empty tables would compare as equal, so these checks make sure that there was
        // something to compare.
        ASSERT_FALSE(got.m_vXtable.empty()) << c.what;
        ASSERT_FALSE(got.m_vRawAverage.empty()) << c.what;

        // This copy is taken before the second rebuild and compared with the first reference after
        // it. A write into storage that both records share would show there.
        const CTestData copy = got;
        CTestData referenceAgain = got;
        CTestData::SeedScheduleRandom(seed + 1);
        got.RebuildTables();
        CTestData::SeedScheduleRandom(seed + 1);
        ref::Rebuild(referenceAgain);
        ExpectSameTables(got, referenceAgain, std::string(c.what) + " (again)");
        ExpectSameTables(copy, reference, std::string(c.what) + " (the copy)");
        if (HasFailure())
            return;
    }
}
