/*
 * Builds a complete load-test record by calculation, not measurement: levels, reading times,
 * settlements with random scatter and oil pressures come from the document's settings and end up
 * as reading rows. OnStartGenerate checks the channels, prepares the record and runs
 * StartGenerateThreadProc on a worker thread, which drives CReadingSimulator::Generate. Generate
 * plans through MakeTimes and then appends rows, once for an ordinary test or once per repetition
 * of each level for a cyclic one. The plan sits in parallel vectors shared by the planning and
 * appending methods, so a plan must be finished before its rows are written.
 */
#include "execution/recordsheet.h"

#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "execution/boxio.h"
#include "execution/testrun.h"
#include "platform/core/clock.h"
#include "platform/core/oledate.h"
#include "platform/core/uithread.h"
#include "platform/ui/command.h"
#include "shell/multidoctemplate.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace runctl {

namespace {

// Guards g_fixedSeed: SetSheetSeed writes it from the caller's thread while MakeTimes may read it
// on the worker.
std::mutex g_seedMutex;
std::optional<unsigned> g_fixedSeed;

// Relative settlement weights per level. The planners divide by the sum of the weights they use,
// so only the ratios matter, and levels past the tenth reuse the last weight.
constexpr float kLoadCoef[10] = {1.0f, 0.6f, 0.38f, 0.46f, 0.48f, 0.5f, 0.51f, 0.55f, 0.52f, 0.52f};
constexpr float kUnloadCoef[10] = {0.1f, 0.35f, 0.4f, 0.45f, 0.45f, 0.48f, 0.5f, 0.52f, 0.53f, 0.54f};

// Interval k of a 9-entry table of the loading scheme; past the ninth the ninth repeats.
int SchemeInterval(const int32_t (&table)[9], int k) {
    return table[std::clamp(k, 0, 8)];
}

// Interval k of a 20-entry table of the record; index capped at 19.
int RecordInterval(const int32_t (&table)[20], int k) {
    return table[std::clamp(k, 0, 19)];
}

// Readings of an unloading level held `hold` minutes: one at its start, then one after each
// unloading interval until the intervals reach the hold. `span` gets the minutes from the first
// reading to the last, which is more than the hold when an interval overshoots it.
int UnloadReadingCount(const int32_t (&table)[20], int hold, int& span) {
    // With intervals 15, 15, 30 and a hold of 50 the span grows to 15, 30 and 60, so the result is
    // 4 readings over 60 minutes. A hold of zero or less gives one reading and a span of 0. The
    // count limit ends the loop when the intervals are zero.
    int count = 1;
    span = 0;
    for (int k = 0; span < hold && count < CReadingSimulator::kMaxReadings; ++k) {
        span += RecordInterval(table, k);
        ++count;
    }
    return count;
}

} // namespace

void SetSheetSeed(std::optional<unsigned> seed) {
    std::lock_guard lock(g_seedMutex);
    g_fixedSeed = seed;
}

float CReadingSimulator::LoadCoefficient(int i) {
    return kLoadCoef[std::clamp(i, 0, 9)];
}

float CReadingSimulator::UnloadCoefficient(int i) {
    return kUnloadCoef[std::clamp(i, 0, 9)];
}

CReadingSimulator::CReadingSimulator(const QDateTime& start, CQEL_VZIVDoc* pDoc)
    : m_tStart(start), m_pDoc(pDoc) {
    m_nRepeat = 0;
    m_nExtraMinutes = 0;
}

int CReadingSimulator::Rand() {
    // The step relies on unsigned wraparound, and the mask keeps the result non-negative for the %
    // operations of the callers. For a given seed the sheet depends on the order of draws: one
    // call more or less shifts every later time and settlement.
    m_nSeed = m_nSeed * 214013u + 2531011u;
    return int((m_nSeed >> 16) & 0x7FFF);
}

std::string CReadingSimulator::StartText() const {
    const QDate d = m_tStart.date();
    const QTime t = m_tStart.time();
    return QString::asprintf("%02d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second())
        .toStdString();
}

std::string CReadingSimulator::AddTime(const std::string& time, int minutes, int seconds) {
    // Plain calendar arithmetic: no daylight-saving gap or repeat changes the sheet's times.
    const QString text = QString::fromStdString(time);
    // The fields are cut at fixed positions, so the text must be zero-padded as StartText writes
    // it. A text at 23:59:30 plus 1 minute and 45 seconds becomes 00:01:15 of the next day. Text
    // that does not parse is returned unchanged.
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime tm = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!d.isValid() || !tm.isValid())
        return time;
    QDateTime t(d, tm, Qt::UTC);
    t = t.addSecs(qint64(minutes) * 60 + seconds);
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

float CReadingSimulator::Pressure(float load) const {
    const auto& c = m_pDoc->m_DataSetDlg.m_ConversionDlg;
    // Linear conversion with an offset: a load of 1000 with m_fqianstress 50, m_iqiannumber 2,
    // m_fqianpress 500 and m_fB 1 gives 50000 / 1000 + 1 = 51. Results at or below 0.00001 become
    // 0, so a negative offset cannot produce a negative pressure.
    const float p = load * c.m_fqianstress / (float(c.m_iqiannumber) * c.m_fqianpress) + c.m_fB;
    return p <= 0.00001f ? 0.0f : p;
}

// Readings and duration of one loading level by the level's stop rule.
void CReadingSimulator::PlanReadings(levelData& level, std::vector<int>& V) {
    const CDataSetDlg& s = m_pDoc->m_DataSetDlg;
    const CTestData& rec = m_pDoc->m_TestData;
    const int t = s.m_nSelectType, std = s.m_nStandard;
    // The tolerance lets a load that carries float rounding still count as the maximum.
    // AppendOrdinaryRows uses the same test, so both pick the same interval table.
    const bool maxLevel = std::fabs(level.load - s.m_fMaxLoad) < 0.01f;
    const bool plate = t == 5 || t == 6;
    int minutes = 0, count = 0, index = 0;
    for (;;) {
        minutes += maxLevel ? rec.m_nMaxLevelTime[index] : rec.m_nLoadTime[index];
        // The index stays on the last of the 20 entries, whose interval then repeats for as long
        // as the level lasts.
        if (index < 19)
            ++index;
        ++count;
        bool stop;
        if (s.m_nFastLoad != 0) {
            if (maxLevel && ((m_pDoc->m_nVZ6Mode == 0 && t == 0 && std == 21) ||
                             (m_pDoc->m_nVZ6Mode == 1 && t == 0 && std == 16)))
                m_nExtraMinutes = 60;
            // With m_nMaintainTime 60, 60 extra minutes and intervals of 30, the level stops at
            // 120 minutes after four intervals and gets five readings.
            stop = minutes >= s.m_nMaintainTime + m_nExtraMinutes;
        } else if (plate && std == 1) {
            // The zero stands for the level's opening reading, so that the reading at 60 minutes
            // finds a partner one hour earlier.
            if (V.empty())
                V.push_back(0);
            V.push_back(minutes);
            int hits = 0;
            // Counts the readings, newest first, that have another exactly 60 minutes before them.
            // For a first level read at 0, 30, 60, 90 and 120 the readings at 120, 90 and 60 each
            // match, which makes 3 hits.
            for (int k = int(V.size()) - 1; k > 0 && V[size_t(k)] >= 60; --k)
                if (std::find(V.begin(), V.begin() + k, V[size_t(k)] - 60) != V.begin() + k)
                    ++hits;
            stop = hits >= s.m_nDecideTime;
        } else if (plate && (std == 0 || std == 2 || std == 3)) {
            V.push_back(minutes);
            int hits = 0;
            int k = int(V.size()) - 1;
            // Follows a single chain instead of counting every pair: each hit jumps to the reading
            // one hour earlier. For a first level read every 30 minutes up to 180, the chain goes
            // 180, 120, 60 and makes 2 hits, since no zero entry is stored here.
            while (k > 0 && V[size_t(k)] >= 60) {
                auto it = std::find(V.begin(), V.begin() + k, V[size_t(k)] - 60);
                if (it == V.begin() + k)
                    break;
                ++hits;
                k = int(it - V.begin());
            }
            stop = hits >= s.m_nDecideTime;
        } else if (plate && (std == 4 || std == 5 || std == 6)) {
            V.push_back(minutes);
            stop = minutes == 150;
        } else {
            stop = minutes >= s.m_nDecideShiJian * s.m_nDecideTime + m_nExtraMinutes;
        }
        // The limit ends a level whose intervals never meet its rule, for example when they step
        // past the exact 150 minutes above. The test uses count + 1 because the reading at the
        // start of the level is only added after the loop.
        if (stop || count + 1 >= kMaxReadings)
            break;
    }
    level.duration = minutes;
    level.count = count + 1;
}

void CReadingSimulator::PlanOrdinary() {
    CDataSetDlg& s = m_pDoc->m_DataSetDlg;
    const float maxLoad = s.m_fMaxLoad;
    // 1. Loading levels.
    float endL = maxLoad;
    if (s.m_bCustomLoad) {
        for (int i = 0; i < 20; ++i) {
            const float v = s.m_fCustomLoad[i];
            if (v < 0.0f) // an empty entry: the list ends (no level of a negative load)
                break;
            m_Levels.push_back({v, 0, 0});
            // The maximum closes the list, and entries behind it are ignored.
            if (v == maxLoad)
                break;
        }
    } else if (s.m_nLoadMode == 0) {
        // Steps grow linearly: step i is i times d, where d is the rise from first to maximum load
        // divided by T. With 5 levels from 100 to 1100, T is 10 and d is 100, giving 100, 200,
        // 400, 700 and 1100. The last load is the maximum itself, so rounding cannot miss it.
        const int n = s.m_nLoadGread;
        const int T = (n - 1) * n / 2;
        std::vector<float> loads{s.m_fFirstLoad};
        if (T > 0) {
            const float d = (maxLoad - s.m_fFirstLoad) / float(T);
            for (int i = 1; i <= n - 2; ++i)
                loads.push_back(loads.back() + float(i) * d);
        }
        loads.push_back(maxLoad);
        for (float v : loads)
            m_Levels.push_back({v, 0, 0});
        const size_t keep = std::min<size_t>(loads.size(), 20);
        for (size_t i = 0; i < keep; ++i)
            s.m_fCustomLoad[i] = loads[i];
        // The planned loads are written back to the settings, which hold 20 entries. When the plan
        // is longer, the last stored entry is still the maximum.
        s.m_fCustomLoad[keep - 1] = maxLoad;
    } else {
        float L = s.m_fFirstLoad;
        for (;;) {
            // A step from 2 below to 10 percent above the maximum is taken as the maximum. With a
            // maximum of 1000, a first load of 300 and steps of 200, the series runs 300, 500,
            // 700, 900, and 1100 becomes 1000.
            if (L >= maxLoad - 2 && L <= maxLoad + maxLoad / 10) {
                m_Levels.push_back({maxLoad, 0, 0});
                break;
            }
            m_Levels.push_back({L, 0, 0});
            // A step that does not rise would never reach the maximum: the series ends.
            if (L >= maxLoad || s.m_fSingleLoad <= 0.0f)
                break;
            L += s.m_fSingleLoad;
        }
        // Unloading starts from the last load applied: the maximum when the series was drawn to
        // it (not the step's value that came close to it), else the last step's load.
        endL = m_Levels.back().load;
    }
    // 2. Reference load of unloading.
    const int M = int(endL);
    const int U = s.m_nUnloadGread;
    // Integer division drops the remainder, and the last level absorbs it because its load is
    // forced to 0. Unloading 1000 in 3 levels uses a step of 333 and gives 667, 334 and 0. With no
    // unloading levels the division is skipped.
    const int step = U != 0 ? M / U : M;
    // 3. Unloading loads.
    if (s.m_bCustomLoad) {
        for (int i = 0; i < 10; ++i) {
            const float v = s.m_fCustomUnload[i];
            if (v < 0.0f)
                break;
            // A zero load is kept as the last level, while a negative entry ends the list without
            // being added.
            m_UnloadLoads.push_back(v);
            if (v == 0.0f)
                break;
        }
    } else {
        // Whole-kN steps; a reference load of less than one kN a level has none (every level
        // would repeat the maximum): its levels then fall by equal parts of it.
        const bool wholeSteps = step > 0 || U <= 0;
        const float fStep = wholeSteps ? float(step) : endL / float(U);
        float u = wholeSteps ? float(M - step) : endL - fStep;
        for (int j = 1; j <= U; ++j) {
            if (j == U)
                u = 0.0f;
            m_UnloadLoads.push_back(u);
            if (u < 0.0001f)
                break;
            u -= fStep;
        }
    }
    // 4. Readings and duration of each loading level.
    std::vector<int> V;
    // Must come before the start times, which add each level's duration to find where the next
    // level begins.
    for (levelData& level : m_Levels)
        PlanReadings(level, V);
    // 5. Start times.
    std::string t = StartText();
    for (const levelData& level : m_Levels) {
        // Each level begins 0 to 2 minutes and 0 to 59 seconds after the previous one ends. The
        // two draws are separate statements, which fixes their order and keeps a seeded sheet
        // repeatable.
        const int mm = Rand() % 3;
        const int ss = Rand() % 60;
        t = AddTime(t, mm, ss);
        m_LoadTimes.push_back(t);
        t = AddTime(t, level.duration, 0);
    }
    for (int j = 0; j < U; ++j) {
        const int mm = Rand() % 3;
        const int ss = Rand() % 60;
        t = AddTime(t, mm, ss);
        m_UnloadTimes.push_back(t);
        // The next level starts after this one's last reading, also when the unloading
        // intervals overshoot the level's hold: a sheet's times never run backwards.
        const int hold = j + 1 == U ? s.m_nLastTime : s.m_nPerUnloadTime;
        int span = 0;
        UnloadReadingCount(m_pDoc->m_TestData.m_nUnloadTime, hold, span);
        t = AddTime(t, std::max(s.m_nPerUnloadTime, span), 0);
    }
    // 6. Settlement targets of loading.
    const CSensorSetDlg& sensors = m_pDoc->m_SensorSetDlg;
    float S = 0.0f;
    for (size_t i = 0; i < m_Levels.size(); ++i)
        S += LoadCoefficient(int(i));
    // Scales the weights so that the last target equals m_fLoadMaxDisp. Three levels weigh 1.0 +
    // 0.6 + 0.38 = 1.98; a maximum of 19.8 gives a scale of 10 and running targets of 10, 16 and
    // 19.8. Without levels the scale is 0.
    m_fScale = S > 0.0f ? sensors.m_fLoadMaxDisp / S : 0.0f;
    float D = 0.0f;
    for (size_t i = 0; i < m_Levels.size(); ++i) {
        D += m_fScale * LoadCoefficient(int(i));
        m_LoadDisp.push_back(D);
    }
    // 7. Settlement targets of unloading.
    const float span = sensors.m_fLoadMaxDisp - sensors.m_fUnloadFinalDisp;
    if (s.m_nLoadMode == 0) {
        // The recovery is cut into U + 1 equal parts and the last level takes two. With 4 levels
        // and a span of 10, the drops are 2, 2, 2 and 4, which ends at m_fUnloadFinalDisp unless
        // the lower bound below intervenes.
        m_fScale = span / float(U + 1);
        for (int j = 0; j < U; ++j) {
            D -= j < U - 1 ? m_fScale : 2 * m_fScale;
            D = std::max(D, 0.1f * m_fScale);
            m_UnloadDisp.push_back(D);
        }
    } else {
        float SB = 0.0f;
        for (int j = 0; j < U; ++j)
            SB += UnloadCoefficient(j);
        // Here the drops follow the unloading weights, so the first is the smallest. Three levels
        // weigh 0.1 + 0.35 + 0.4 = 0.85, and a span of 8.5 is recovered in drops of 1, 3.5 and 4.
        m_fScale = SB > 0.0f ? span / SB : 0.0f;
        for (int j = 0; j < U; ++j) {
            D -= m_fScale * UnloadCoefficient(j);
            D = std::max(D, 0.1f * m_fScale);
            m_UnloadDisp.push_back(D);
        }
    }
    // 8. Oil pressures.
    for (const levelData& level : m_Levels)
        m_LoadPressure.push_back(Pressure(level.load));
    for (float u : m_UnloadLoads)
        m_UnloadPressure.push_back(Pressure(u));
}

void CReadingSimulator::PlanCycle() {
    const CDataSetDlg& s = m_pDoc->m_DataSetDlg;
    const float load = m_CycleLoads[size_t(m_nCycleLevel)];
    // 1. Loading readings.
    int sum = 0, index = 0;
    // In a cycle every reading is its own entry with a count of 1. The comparison includes
    // equality: with a hold of 10 and intervals of 5, entries are added at sums 0, 5 and 10, so
    // three readings result.
    while (sum <= s.m_nMaintainTime && index < kMaxReadings) {
        m_Levels.push_back({load, 1, 0});
        sum += SchemeInterval(s.m_nLoadTime, index);
        ++index;
    }
    // 2. Unloading readings.
    const int hold = s.m_fMaxLoad <= load + 0.1f ? s.m_nLastTime : s.m_nPerUnloadTime;
    sum = 0;
    index = 0;
    size_t unloadCount = 0;
    while (sum <= hold && index < kMaxReadings) {
        m_UnloadLoads.push_back(0.0f);
        ++unloadCount;
        sum += SchemeInterval(s.m_nUnloadTime, index);
        ++index;
    }
    // 3. Times.
    std::string t = m_UnloadTimes.empty() ? StartText() : m_UnloadTimes.back();
    // The first repetition of each level is preceded by a pause of 10 to 12 minutes plus random
    // seconds; further repetitions follow directly.
    if (m_nRepeat == 1) {
        const int mm = Rand() % 3 + 10;
        const int ss = Rand() % 60;
        t = AddTime(t, mm, ss);
    }
    for (size_t i = 0; i < m_Levels.size(); ++i) {
        t = i == 0 ? AddTime(t, 0, Rand() % 3 + 60) : AddTime(t, SchemeInterval(s.m_nLoadTime, int(i)), 0);
        m_LoadTimes.push_back(t);
    }
    for (size_t i = 0; i < unloadCount; ++i) {
        t = i == 0 ? AddTime(t, 0, Rand() % 3 + 20)
                   : AddTime(t, SchemeInterval(s.m_nUnloadTime, int(i) - 1), 0);
        m_UnloadTimes.push_back(t);
    }
    // 4. Targets.
    const CSensorSetDlg& sensors = m_pDoc->m_SensorSetDlg;
    float SA = 0.0f, SB = 0.0f, A = 0.0f;
    for (int i = 0; i < m_nCycleLevels; ++i) {
        SA += LoadCoefficient(i);
        SB += UnloadCoefficient(i);
    }
    // The target of a level is the share of the weights up to and including it. For the second of
    // three levels and a maximum of 19.8, it is 19.8 / 1.98 * 1.6 = 16.
    for (int i = 0; i <= m_nCycleLevel; ++i)
        A += LoadCoefficient(i);
    const float loadTarget = SA > 0.0f ? sensors.m_fLoadMaxDisp / SA * A : 0.0f;
    const float scaleB = SB > 0.0f ? (sensors.m_fLoadMaxDisp - sensors.m_fUnloadFinalDisp) / SB : 0.0f;
    float unloadTarget = loadTarget;
    // Every cycle unloads to zero load but keeps a residual settlement: the unloading weights up
    // to this level are taken off the loading target. The lower bound of a tenth of scaleB is
    // applied after each step.
    for (int i = 0; i <= m_nCycleLevel; ++i) {
        unloadTarget -= scaleB * UnloadCoefficient(i);
        unloadTarget = std::max(unloadTarget, 0.1f * scaleB);
    }
    m_LoadDisp.assign(m_Levels.size(), loadTarget);
    m_UnloadDisp.assign(unloadCount, unloadTarget);
    // 5. Pressures.
    for (const levelData& level : m_Levels)
        m_LoadPressure.push_back(Pressure(level.load));
    for (float u : m_UnloadLoads)
        m_UnloadPressure.push_back(Pressure(u));
}

bool CReadingSimulator::MakeTimes() {
    // Seeded once per sheet: a cyclic test plans every repetition of a level in its own pass,
    // and a seed taken again each time (the same second) would repeat its readings and times.
    if (!m_bSeeded) {
        std::lock_guard lock(g_seedMutex);
        m_nSeed = g_fixedSeed ? *g_fixedSeed
                              : unsigned(platform::CurrentClock().Now().toSecsSinceEpoch() & 0xFFFFFFFF);
        m_bSeeded = true;
    }
    // m_LoadTimes and m_UnloadTimes are left out on purpose: PlanCycle continues from their last
    // entry, and AppendCycleRows finds its part of them by offset. Clearing them would restart
    // each cycle at the start time.
    m_Levels.clear();
    m_LoadDisp.clear();
    m_UnloadDisp.clear();
    m_LoadPressure.clear();
    m_UnloadPressure.clear();
    m_UnloadLoads.clear();
    if (m_pDoc->IsHorizontalCyclicTest())
        PlanCycle();
    else
        PlanOrdinary();
    return true;
}

void CReadingSimulator::AppendOrdinaryRows() {
    CQEL_VZIVDoc& doc = *m_pDoc;
    const CDataSetDlg& s = doc.m_DataSetDlg;
    const CTestData& rec = doc.m_TestData;
    const auto& corr = doc.m_SensorSetDlg.m_fCorrection;
    bool on[16];
    for (int c = 0; c < 16; ++c)
        on[c] = doc.m_bChannelOn[c] != 0;
    Data_Struct row;
    float w[16];
    for (size_t i = 0; i < m_Levels.size(); ++i) {
        std::string time = m_LoadTimes[i];
        // Starting value of a level for each channel: target, channel correction and a scatter of
        // 0 to 0.19. Channels that are off stay at 0.
        for (int c = 0; c < 16; ++c)
            w[c] = on[c] ? m_LoadDisp[i] + corr[c] + float(Rand() % 20) / 100.0f : 0.0f;
        row.m_fControlLoad = row.m_fLoad = m_Levels[i].load;
        row.m_fOilPressure = m_LoadPressure[i];
        const bool maxLevel = std::fabs(row.m_fControlLoad - s.m_fMaxLoad) < 0.01f;
        // Each reading adds 0 to 0.019 to the one before it, so the settlement never falls within
        // a loading level. The time advances after the row is written, which puts the first
        // reading at the level's start.
        for (int r = 0; r < m_Levels[i].count; ++r) {
            for (int c = 0; c < 16; ++c)
                if (on[c])
                    w[c] += float(Rand() % 20) / 1000.0f;
            std::copy(w, w + 16, row.m_fDisp);
            row.m_strTime = time;
            doc.AddReading(on, row, true);
            time = AddTime(
                time, maxLevel ? RecordInterval(rec.m_nMaxLevelTime, r) : RecordInterval(rec.m_nLoadTime, r),
                0);
        }
    }
    // A custom unloading list shorter than the level count gives only the listed levels.
    const size_t unloadLevels = std::min({size_t(std::max(s.m_nUnloadGread, 0)), m_UnloadLoads.size(),
                                          m_UnloadTimes.size(), m_UnloadDisp.size()});
    for (size_t j = 0; j < unloadLevels; ++j) {
        std::string time = m_UnloadTimes[j];
        for (int c = 0; c < 16; ++c)
            w[c] = on[c] ? m_UnloadDisp[j] + corr[c] + float(Rand() % 20) / 100.0f : 0.0f;
        row.m_fControlLoad = row.m_fLoad = m_UnloadLoads[j];
        row.m_fOilPressure = m_UnloadPressure[j];
        // The hold must be chosen as in PlanOrdinary, or the readings would no longer fit between
        // the planned start times.
        const int hold = j + 1 == size_t(s.m_nUnloadGread) ? s.m_nLastTime : s.m_nPerUnloadTime;
        int span = 0;
        const int count = UnloadReadingCount(rec.m_nUnloadTime, hold, span);
        // Copied once, ahead of the loop: all readings of an unloading level carry the same
        // displacements, unlike those of a loading level.
        std::copy(w, w + 16, row.m_fDisp);
        for (int r = 0; r < count; ++r) {
            row.m_strTime = time;
            doc.AddReading(on, row, true);
            time = AddTime(time, RecordInterval(rec.m_nUnloadTime, r), 0);
        }
    }
}

// The loads, targets and pressures belong to the current pass and are indexed from 0. The time
// lists hold all passes, so the caller gives the sizes they had before MakeTimes as offsets.
void CReadingSimulator::AppendCycleRows(size_t firstLoadTime, size_t firstUnloadTime) {
    CQEL_VZIVDoc& doc = *m_pDoc;
    const auto& corr = doc.m_SensorSetDlg.m_fCorrection;
    bool on[16];
    for (int c = 0; c < 16; ++c)
        on[c] = doc.m_bChannelOn[c] != 0;
    Data_Struct row;
    for (size_t i = 0; i < m_Levels.size(); ++i) {
        for (int c = 0; c < 16; ++c) {
            if (!on[c]) {
                row.m_fDisp[c] = 0.0f;
                continue;
            }
            // Scatter is drawn afresh for each reading and does not accumulate, so readings of one
            // cycle vary by up to 0.209 around the same target.
            float w = m_LoadDisp[i] + corr[c] + float(Rand() % 20) / 100.0f;
            w += float(Rand() % 20) / 1000.0f;
            row.m_fDisp[c] = w;
        }
        row.m_fControlLoad = row.m_fLoad = m_Levels[i].load;
        row.m_fOilPressure = m_LoadPressure[i];
        row.m_strTime = m_LoadTimes[firstLoadTime + i];
        doc.AddReading(on, row, true);
    }
    for (size_t i = 0; i < m_UnloadLoads.size(); ++i) {
        for (int c = 0; c < 16; ++c)
            row.m_fDisp[c] = on[c] ? m_UnloadDisp[i] + corr[c] + float(Rand() % 20) / 100.0f : 0.0f;
        row.m_fControlLoad = row.m_fLoad = 0.0f;
        row.m_fOilPressure = m_UnloadPressure[i];
        row.m_strTime = m_UnloadTimes[firstUnloadTime + i];
        doc.AddReading(on, row, true);
    }
}

bool CReadingSimulator::Generate() {
    CQEL_VZIVDoc& doc = *m_pDoc;
    CDataSetDlg& s = doc.m_DataSetDlg;
    m_nRepeat = 1;
    m_nCycleLevel = 0;
    m_nExtraMinutes = 0;
    m_CycleLoads.clear();
    const int t = s.m_nSelectType, std = s.m_nStandard;
    if (doc.m_nVZ6Mode == 0) {
        // The extra minutes lengthen the default and fast-loading stop rules of PlanReadings.
        // Where the default rule asks for 60 minutes, 40 extra make it 100, and the -20 below
        // makes it 40.
        if (t == 0 && std == 3)
            m_nExtraMinutes = 40;
        else if ((t == 2 && std == 2) || (t == 3 && (std == 0 || std == 6)) ||
                 (t == 4 && (std == 2 || std == 4 || std == 5 || std == 6)))
            m_nExtraMinutes = 30;
        else if (t == 9 && std == 1)
            m_nExtraMinutes = -20;
    } else if (t == 4 && t < int(doc.m_ExpList.size()) && std >= 0 &&
               std < int(doc.m_ExpList[size_t(t)].m_GuiFanList.size()) && doc.m_StandardNames.size() > 18) {
        // The condition above has already bounded both indexes and made sure that names 17 and 18
        // exist.
        const std::string& code = doc.m_ExpList[size_t(t)].m_GuiFanList[size_t(std)].m_strCode;
        if (code == doc.m_StandardNames[17] || code == doc.m_StandardNames[18])
            m_nExtraMinutes = 30;
    }
    if (!doc.IsHorizontalCyclicTest()) {
        MakeTimes();
        AppendOrdinaryRows();
        return true;
    }
    // Cyclic horizontal test: cycles of loading and unloading readings per cyclic level.
    s.m_iSingleCycle = s.m_nFastLoad == 1 ? 5 : 1;
    for (int i = 0; i < 20 && s.m_fCustomLoad[i] > 0.01f; ++i)
        m_CycleLoads.push_back(s.m_fCustomLoad[i]);
    // Continues the custom list with its last step until the maximum. From 100 and 200 with a
    // maximum of 450 it adds 300, 400 and 450. A single entry counts from 0, so 100 is followed by
    // 200, and an empty list becomes the maximum alone. The size limit bounds very small steps.
    while (m_CycleLoads.size() < 100) {
        const float last = m_CycleLoads.empty() ? 0.0f : m_CycleLoads.back();
        if (!(s.m_fMaxLoad > last + 0.1f))
            break;
        const float before = m_CycleLoads.size() >= 2 ? m_CycleLoads[m_CycleLoads.size() - 2] : 0.0f;
        const float next = last + (last - before);
        // A list that does not rise ends at the maximum.
        m_CycleLoads.push_back(next <= last || s.m_fMaxLoad < next + 0.1f ? s.m_fMaxLoad : next);
    }
    // Needed before the first MakeTimes call, since PlanCycle sums the weights over this number of
    // levels.
    m_nCycleLevels = 0;
    while (m_nCycleLevels < int(m_CycleLoads.size()) && m_CycleLoads[size_t(m_nCycleLevels)] > 0.01f)
        ++m_nCycleLevels;
    for (int k = 0; k < m_nCycleLevels; ++k) {
        for (int r = 1; r <= s.m_iSingleCycle; ++r) {
            m_nCycleLevel = k;
            m_nRepeat = r;
            const size_t firstLoad = m_LoadTimes.size();
            const size_t firstUnload = m_UnloadTimes.size();
            MakeTimes();
            AppendCycleRows(firstLoad, firstUnload);
        }
    }
    return true;
}

// ---- Command and worker ----

SheetHooks& GetSheetHooks() {
    // Created on first use, so hooks can be installed at any point of start-up. Callers test each
    // function before calling it, as both may be empty.
    static SheetHooks h;
    return h;
}

// Worker body. The settings are updated first because the simulator reads them; the rows' times
// start from the clock, while the test date comes from m_InitSetDlg. Recalculate comes last, once
// all rows are in.
int StartGenerateThreadProc(CQEL_VZIVDoc& doc) {
    CDataSetDlg& s = doc.m_DataSetDlg;
    s.UpdateMinUnloadLoad();
    CReadingSimulator sim(platform::CurrentClock().Now(), &doc);
    sim.Generate();
    {
        auto lock = doc.m_TestData.Lock();
        doc.m_TestData.m_strTestDate = platform::OleDateTime(doc.m_InitSetDlg.m_Time).Format("%Y-%m-%d");
        doc.m_TestData.m_bRefilterGenerated = true;
    }
    doc.m_bTestEnded = 1;
    doc.m_TestData.Recalculate();
    return 0;
}

namespace {
bool English() {
    return theApp.m_nLanguage == 1;
}

void RefreshCurves(CQEL_VZIVDoc& doc, int mode) {
    if (auto& f = GetSheetHooks().refreshCurves)
        f(doc, mode);
}
} // namespace

void OnStartGenerate(CQEL_VZIVDoc& doc) {
    bool any = false;
    for (int c : doc.m_SensorSetDlg.m_bChannel)
        any = any || c != 0;
    if (!any) {
        CMyMBox box(QStringLiteral("请至少选择一个传感器表！"), QString::fromStdString(g_strWarningCaption),
                    MB_ICONINFORMATION);
        if (English()) {
            box.SetText(QStringLiteral("Please select at least one sensor!"));
            box.SetCaption(QStringLiteral("Warning"));
        }
        box.DoModal();
        return;
    }
    // Runs for every document with a channel selected; the check after it lets only a
    // manual-record document go on to the generation.
    RefreshCurves(doc, 0);
    if (!doc.m_bManualRecordDoc)
        return;
    {
        auto lock = doc.m_TestData.Lock();
        CTestData& rec = doc.m_TestData;
        for (int c = 0; c < 16; ++c) {
            const bool used = doc.m_SensorSetDlg.m_bChannel[c] != 0;
            rec.m_bChannelUsed[c] = used;
            rec.m_cChannelFlag[c] = used ? 'T' : 'F';
            // Direction 1 is stored as '2' and direction 0 as '3'; with other values the channel
            // keeps the code it had.
            if (doc.m_SensorSetDlg.m_byDirection[c] == 1)
                rec.m_cChannelCode[c] = '2';
            else if (doc.m_SensorSetDlg.m_byDirection[c] == 0)
                rec.m_cChannelCode[c] = '3';
        }
        rec.m_vXtable.clear();
        rec.m_vZtable.clear();
    }
    std::copy(std::begin(doc.m_bChannelOn), std::end(doc.m_bChannelOn), doc.m_bSheetChannelOn);
    doc.m_bStartConfirmed = 1;
    // The information texts first: the rebuilds after the generation read the test date and the
    // sheet's channels from them.
    doc.FillTestInfo();
    // The worker generates; the command waits for it (the window stays responsive) before it
    // copies the record and changes the document's kind.
    CQEL_VZIVDoc* p = &doc;
    // The raw pointer stays usable because this function does not return before the worker has
    // ended.
    QThread* worker = QThread::create([p] { StartGenerateThreadProc(*p); });
    worker->start(QThread::HighPriority);
    // The wait gives up after 10 ms and returns false, so pending events are handled between
    // attempts. Off the UI thread the loop only waits.
    while (!worker->wait(10)) {
        if (platform::IsUiThread())
            QCoreApplication::processEvents();
    }
    // Allowed only because wait has reported the end: destroying a QThread that is still running
    // aborts the program.
    delete worker;
    // The rest of the worker's steps touch the view: here, on the UI thread.
    FinishTest(doc);
    doc.m_TestData.Recalculate();
    if (auto& show = GetSheetHooks().showSheet)
        show(doc);
    else if (auto& update = boxio::GetHooks().updateAllViews)
        update(doc);

    // These flags turn the document from manual recording to analysis. OnUpdateGenerate reads two
    // of them, so the command is disabled from here on.
    doc.m_bSheetGenerated = 1;
    doc.m_bAnalysisDoc = 1;
    doc.m_bLiveTest = 0;
    doc.m_bTestStarted = 0;
    theApp.m_bManualRecord = 0;
    doc.m_bManualRecordDoc = 0;
    // Copied after FinishTest and Recalculate, so the saved data matches the finished record.
    doc.m_SavedData = doc.m_TestData;
    doc.m_bSheetUnsaved = 1;
    bool hasRows;
    {
        auto lock = doc.m_SavedData.Lock();
        hasRows = !doc.m_SavedData.m_vData.empty();
    }
    if (hasRows) {
        if (doc.m_InitSetDlg.m_nExpType == 3 || doc.IsHorizontalTest())
            RefreshCurves(doc, 1);
        RefreshCurves(doc, 0);
    }
}

namespace {

// One link in a document's chain of command targets: it handles 32977 itself and passes what its
// own map does not take to the next target, which may be null and is not owned.
class CSheetDocTarget : public platform::CCmdTarget {
public:
    CSheetDocTarget(CQEL_VZIVDoc* pDoc, platform::CCmdTarget* next) : d(*pDoc), m_next(next) {}
    void OnGenerate() { OnStartGenerate(d); }
    void OnUpdateGenerate(platform::CCmdUI* p) { p->Enable(d.m_bManualRecordDoc && !d.m_bSheetGenerated); }
    bool OnCmdMsg(unsigned nID, platform::CCmdUI* pCmdUI) override {
        return platform::CCmdTarget::OnCmdMsg(nID, pCmdUI) || (m_next && m_next->OnCmdMsg(nID, pCmdUI));
    }
    bool HasCommandHandler(unsigned nID) const override {
        return platform::CCmdTarget::HasCommandHandler(nID) || (m_next && m_next->HasCommandHandler(nID));
    }
    DECLARE_COMMAND_MAP()

private:
    CQEL_VZIVDoc& d;
    platform::CCmdTarget* m_next;
};

BEGIN_COMMAND_MAP(CSheetDocTarget, platform::CCmdTarget)
ON_COMMAND(32977, &CSheetDocTarget::OnGenerate)
ON_UPDATE_COMMAND_UI(32977, &CSheetDocTarget::OnUpdateGenerate)
END_COMMAND_MAP()

} // namespace

void InstallSheetCommand() {
    // Each installation keeps the targets it made: a target of another installation below this
    // one is never freed while a target of this one still leads to it.
    auto targets = std::make_shared<std::map<const CQEL_VZIVDoc*, std::unique_ptr<CSheetDocTarget>>>();
    auto& docHooks = CMultiDocTemplate::GetHooks();
    // Saved before the hook is replaced, so that targets from earlier installations remain
    // reachable through the new one.
    auto previous = docHooks.documentTarget;
    docHooks.documentTarget = [previous, targets](CQEL_VZIVDoc& doc) -> platform::CCmdTarget* {
        platform::CCmdTarget* next = previous ? previous(doc) : nullptr;
        auto& slot = (*targets)[&doc];
        // Replaces the document's earlier target and destroys it, so a returned pointer is valid
        // only until the hook is called again for the same document.
        slot = std::make_unique<CSheetDocTarget>(&doc, next);
        return slot.get();
    };
}

} // namespace runctl
