// The loading scheme's settings section and the load-level rules.
#include "platform/core/text.h"
#include "setup/datasetdlg.h"

#include "record/loadlevels.h"
#include "setup/initsetdlg.h"
#include "setup/profilesection.h"

#include <algorithm>
#include <cmath>

namespace {
// Saving and loading both go through this one object, so a key written by SaveToIni is looked up
// by LoadFromIni in the same section.
constexpr setupini::ProfileSection kIni{"DataInfo"};
} // namespace

// Each key is the member's own name, with the index added for the arrays, and LoadFromIni must
// spell it the same way or the value falls back to its default. The level series m_fCustomLoad and
// m_fCustomUnload are not among the keys.
void CDataSetDlg::SaveToIni(const std::string& path) const {
    kIni.WriteInt("m_nPerUnloadTime", m_nPerUnloadTime, path);
    kIni.WriteInt("m_nUnloadGread", m_nUnloadGread, path);
    kIni.WriteInt("m_nLoadGread", m_nLoadGread, path);
    kIni.WriteInt("m_nFastLoad", m_nFastLoad, path);
    kIni.WriteInt("m_nDecideTime", m_nDecideTime, path);
    kIni.WriteInt("m_nDecideShiJian", m_nDecideShiJian, path);
    kIni.WriteFloat("m_fStopSubside", m_fStopSubside, path);
    kIni.WriteInt("m_nMaintainTime", m_nMaintainTime, path);
    kIni.WriteFloat("m_fStressShield", m_fStressShield, path);
    kIni.WriteInt("m_nLastTime", m_nLastTime, path);
    kIni.WriteInt("m_bLockLoad", m_bLockLoad ? 1 : 0, path);
    kIni.WriteFloat("m_fLoadEmend", m_fLoadEmend, path);
    kIni.WriteFloat("m_fFirstLoad", m_fFirstLoad, path);
    kIni.WriteFloat("m_fSubsideMultiply", m_fSubsideMultiply, path);
    kIni.WriteFloat("m_fSubsideAllow", m_fSubsideAllow, path);
    kIni.WriteFloat("m_fMaxSubside", m_fMaxSubside, path);
    kIni.WriteInt("m_nMaxLoadTime", m_nMaxLoadTime, path);
    kIni.WriteFloat("m_fMaxLoad", m_fMaxLoad, path);
    kIni.WriteFloat("m_fSingleLoad", m_fSingleLoad, path);
    kIni.WriteFloat("m_fAllowDrop", m_fAllowDrop, path);
    for (int i = 0; i < 9; ++i)
        kIni.WriteInt(platform::text::Format("m_nLoadTime%d", i).c_str(), m_nLoadTime[i], path);
    for (int i = 0; i < 9; ++i)
        kIni.WriteInt(platform::text::Format("m_nUnloadTime%d", i).c_str(), m_nUnloadTime[i], path);
    kIni.WriteInt("m_nNoStress", m_nNoStress, path);
    kIni.WriteInt("m_nbMaintainTime", m_nbMaintainTime, path);
    kIni.WriteInt("m_bInXiangdao", m_bInXiangdao ? 1 : 0, path);
    kIni.WriteInt("m_nSelectType", m_nSelectType, path);
    kIni.WriteInt("m_CheckTime", m_CheckTime ? 1 : 0, path);
    kIni.WriteInt("m_CheckP", m_CheckP, path);
    kIni.WriteInt("sendType", sendType, path);
    kIni.WriteInt("m_iSingleCycle", m_iSingleCycle, path);
    kIni.WriteInt("m_iMultiCycle", m_iMultiCycle, path);
    // The coefficient the conversion (or the operator) settled on: a new test reads the box's
    // pressure by it.
    kIni.WriteFloat("m_fPressureCoef", m_fPressureCoef, path);
    m_ConversionDlg.SaveToIni(path);
}

// The second argument of each read is what a missing key gives. The defaults first 200, step 100
// and maximum 1000 make BuildLoadSeries produce nine levels, 200 to 1000. The pressure coefficient
// is its own default, printed with nine significant digits, which is enough to give a float back
// exactly.
void CDataSetDlg::LoadFromIni(const std::string& path) {
    m_nPerUnloadTime = kIni.ReadInt("m_nPerUnloadTime", 60, path);
    m_nUnloadGread = kIni.ReadInt("m_nUnloadGread", 5, path);
    m_nLoadGread = kIni.ReadInt("m_nLoadGread", 10, path);
    m_nFastLoad = kIni.ReadInt("m_nFastLoad", 0, path);
    m_nDecideTime = kIni.ReadInt("m_nDecideTime", 2, path);
    m_nDecideShiJian = kIni.ReadInt("m_nDecideShiJian", 60, path);
    m_fStopSubside = kIni.ReadFloat("m_fStopSubside", "0.1", path);
    m_nMaintainTime = kIni.ReadInt("m_nMaintainTime", 60, path);
    m_fStressShield = kIni.ReadFloat("m_fStressShield", "0", path);
    m_nLastTime = kIni.ReadInt("m_nLastTime", 180, path);
    // Only a stored 1 sets the flag; a missing key or another number clears it.
    m_bLockLoad = kIni.ReadInt("m_bLockLoad", 0, path) == 1 ? 1 : 0;
    m_fLoadEmend = kIni.ReadFloat("m_fLoadEmend", "20", path);
    m_fFirstLoad = kIni.ReadFloat("m_fFirstLoad", "200", path);
    m_fSubsideMultiply = kIni.ReadFloat("m_fSubsideMultiply", "5", path);
    m_fSubsideAllow = kIni.ReadFloat("m_fSubsideAllow", "10", path);
    m_fMaxSubside = kIni.ReadFloat("m_fMaxSubside", "10", path);
    m_nMaxLoadTime = kIni.ReadInt("m_nMaxLoadTime", 600, path);
    m_fMaxLoad = kIni.ReadFloat("m_fMaxLoad", "1000", path);
    m_fSingleLoad = kIni.ReadFloat("m_fSingleLoad", "100", path);
    m_fAllowDrop = kIni.ReadFloat("m_fAllowDrop", "2", path);
    // With all nine left at 0, IntervalsToReach answers 20 for any positive number of minutes.
    for (int i = 0; i < 9; ++i)
        m_nLoadTime[i] = kIni.ReadInt(platform::text::Format("m_nLoadTime%d", i).c_str(), 0, path);
    for (int i = 0; i < 9; ++i)
        m_nUnloadTime[i] = kIni.ReadInt(platform::text::Format("m_nUnloadTime%d", i).c_str(), 0, path);
    m_nNoStress = kIni.ReadInt("m_nNoStress", 0, path);
    m_nbMaintainTime = kIni.ReadInt("m_nbMaintainTime", 0, path);
    m_bInXiangdao = kIni.ReadInt("m_bInXiangdao", 0, path) == 1 ? 1 : 0;
    m_nSelectType = kIni.ReadInt("m_nSelectType", 0, path);
    m_CheckTime = kIni.ReadInt("m_CheckTime", 0, path) == 1 ? 1 : 0;
    m_CheckP = kIni.ReadInt("m_CheckP", 0, path) == 1 ? 1 : 0;
    sendType = kIni.ReadInt("sendType", 0, path);
    m_iSingleCycle = kIni.ReadInt("m_iSingleCycle", 5, path);
    m_iMultiCycle = kIni.ReadInt("m_iMultiCycle", 5, path);
    // A file without it (an older one) leaves the coefficient as it is.
    m_fPressureCoef =
        kIni.ReadFloat("m_fPressureCoef", platform::text::Format("%.9g", double(m_fPressureCoef)).c_str(), path);
    m_ConversionDlg.LoadFromIni(path);
}

// ---- Level rules ----

void CDataSetDlg::BuildLoadSeries() {
    // A level short of the maximum only by the rounding of first + i x step (66.666664 +
    // 33.333332 for a maximum of 100) is the maximum, not a level of its own just below it.
    const double reach = double(m_fMaxLoad) - std::fabs(double(m_fMaxLoad)) * 1e-6;
    // Once a level has taken the maximum, the remaining slots get -1, the mark for no level. First
    // 200, step 100 and maximum 1000 reach it at i = 8, so slots 9 to 19 hold -1.
    bool reached = false;
    for (int i = 0; i < 20; ++i) {
        if (reached) {
            m_fCustomLoad[i] = -1.0f;
            continue;
        }
        // Each level is worked out from the first load in double, not added to the level before,
        // so rounding does not build up.
        float value = float(double(m_fFirstLoad) + i * double(m_fSingleLoad));
        // The last step may be shorter than the others: first 200, step 300 and maximum 1000 give
        // 200, 500, 800, 1000.
        if (value >= reach) {
            value = m_fMaxLoad;
            reached = true;
        }
        m_fCustomLoad[i] = value;
    }
}

// The steps between levels grow as d, 2d, 3d, and a = n(n-1)/2 is how many times d fits between
// the first load and the maximum. For n = 4, first 400 and maximum 1000, a is 6 and d is 100,
// which gives 400, 500, 700, 1000.
void CDataSetDlg::BuildIncreasingSeries() {
    const int n = m_nLoadGread;
    const int a = (n - 1) * n / 2;
    // A plan of one level (a = 0) has no increments: its only level is the maximum.
    const float d = a != 0 ? (m_fMaxLoad - m_fFirstLoad) / a : 0.0f;
    float v = m_fFirstLoad;
    for (int b = 0; b <= n - 2; ++b) {
        // b is 0 on the first pass, so the first level is the first load unchanged.
        v = v + b * d;
        if (b < 20)
            m_fCustomLoad[b] = v;
    }
    // The last level is assigned, not summed, so it equals the maximum exactly. The range test
    // keeps the index inside the 20 slots.
    if (n >= 1 && n <= 20)
        m_fCustomLoad[n - 1] = m_fMaxLoad;
    for (int i = std::max(n, 0); i < 20; ++i)
        m_fCustomLoad[i] = -1.0f;
}

// True only when the stored levels match the growing steps and not the equal ones; levels that fit
// both rules count as equal steps.
bool CDataSetDlg::LevelsFollowIncreasingRule() const {
    if (m_nLoadGread < 3)
        return false; // one or two levels: both rules give the same series
    // The series are built in a scratch object, because building them here would overwrite the
    // levels being judged.
    CDataSetDlg rule;
    rule.m_fMaxLoad = m_fMaxLoad;
    rule.m_fFirstLoad = m_fFirstLoad;
    rule.m_fSingleLoad = m_fSingleLoad;
    rule.m_nLoadGread = m_nLoadGread;
    // The tolerance is 0.1 % of the level but at least 0.001, so 700 may differ by 0.7. Empty
    // slots are compared too, which makes the number of levels count.
    const auto same = [this](const float (&levels)[20]) {
        for (int i = 0; i < 20; ++i)
            if (std::fabs(levels[i] - m_fCustomLoad[i]) > 0.001f * std::max(1.0f, std::fabs(levels[i])))
                return false;
        return true;
    };
    rule.BuildLoadSeries();
    if (same(rule.m_fCustomLoad))
        return false;
    rule.BuildIncreasingSeries();
    return same(rule.m_fCustomLoad);
}

void CDataSetDlg::BuildUnloadSeries() {
    // The loads the test will unload at: equal whole-kN steps down from the whole kN of the
    // maximum (the level its loading ends at), the last exactly 0. A maximum of less than one kN
    // a step has no whole-kN step: its levels fall by equal parts of it, as the record sheet's.
    const int top = int(m_fMaxLoad);
    // The count is tested first, so the division is not reached with 0.
    const bool wholeSteps = m_nUnloadGread > 0 && top / m_nUnloadGread > 0;
    const std::vector<int> steps = wholeSteps ? loadlevels::UnloadSteps(top, m_nUnloadGread) : std::vector<int>{};
    // A maximum of 4 in 5 steps has no whole step and gives 3.2, 2.4, 1.6, 0.8, 0. Unused slots
    // get -1, and a count of 0 or less leaves them all at -1.
    for (int k = 0; k < 10; ++k) {
        if (wholeSteps)
            m_fCustomUnload[k] = k < int(steps.size()) ? float(steps[size_t(k)]) : -1.0f;
        else if (k < m_nUnloadGread)
            m_fCustomUnload[k] = m_fMaxLoad * float(m_nUnloadGread - (k + 1)) / float(m_nUnloadGread);
        else
            m_fCustomUnload[k] = -1.0f;
    }
}

// The maximum must be set before this call, as both loads are tenths of it: 1000 gives a step of
// 100 and a first load of 100 for a composite foundation, otherwise 200. The level series are not
// rebuilt here.
void CDataSetDlg::ResetPlan(bool compositeFoundation) {
    m_nLoadGread = 10;
    m_nUnloadGread = 5;
    m_fSingleLoad = m_fMaxLoad / 10;
    m_fFirstLoad = compositeFoundation ? m_fMaxLoad / 10 : 2 * m_fMaxLoad / 10;
}

// With 12 levels and a maximum of 1200 this gives 100 for a composite foundation and 200
// otherwise. A level count of 0 cannot divide, so the stored first load is returned.
float CDataSetDlg::NominalFirstLoad() const {
    const bool composite = m_pInitSetDlg && m_pInitSetDlg->m_nExpType == 4;
    if (m_nLoadGread == 0)
        return m_fFirstLoad;
    return composite ? m_fMaxLoad / m_nLoadGread : 2 * m_fMaxLoad / m_nLoadGread;
}

bool CDataSetDlg::IsKpa() const {
    return m_pInitSetDlg && m_pInitSetDlg->m_nKp == 1;
}

// kPa times the plate area in m² is kN, hence the area as factor. IsKpa is true only with a dialog
// attached, so the pointer is valid in that branch.
float CDataSetDlg::UnitFactor() const {
    return IsKpa() ? m_pInitSetDlg->m_fBoardArea : 1.0f;
}

// Counts the readings until their intervals add up to the given minutes, with the ninth interval
// repeated as often as needed and 20 as the cap. Intervals 5, 10, 15, 15, 15 reach 60 minutes
// after 5 readings.
int CDataSetDlg::IntervalsToReach(int minutes) const {
    long sum = 0;
    int count = 0;
    for (int i = 0; i < 8 && sum < minutes; ++i) {
        sum += m_nLoadTime[i];
        ++count;
    }
    while (sum < minutes && count < 20) {
        // Repeating an interval of 0 or less would not bring the sum nearer, so the cap is the
        // answer at once.
        if (m_nLoadTime[8] <= 0)
            return 20;
        sum += m_nLoadTime[8];
        ++count;
    }
    return sum < minutes ? 20 : count;
}

// Returns false for method 3 and leaves fCoef untouched; the other methods set it and return true.
bool CDataSetDlg::PressureCoefficient(const CConversionDlg& conv, int nADH, int nADL, float& fCoef) {
    if (conv.m_nMethod == 3)
        return false;
    // Float arithmetic throughout, as the float members give it.
    const float d = (nADH - nADL) * conv.m_fqianstress;
    // Equal readings or a zero factor would divide by zero, so the coefficient becomes the neutral
    // 1.
    if (d == 0.0f) {
        fCoef = 1.0f;
        return true;
    }
    // Method 2 leaves out m_iqiannumber. With products of 6000 above and 2000 below the line it
    // gives 3, while another method with m_iqiannumber 4 gives 12.
    if (conv.m_nMethod == 2)
        fCoef = conv.m_fSensorStress * conv.m_fqianpress / d;
    else
        fCoef = conv.m_fSensorStress * conv.m_fqianpress * conv.m_iqiannumber / d;
    return true;
}
