#include "setup/datasetdlg.h"

#include <bit>

namespace {
constexpr uint32_t kDefaultPressureCoefBits = 0x3D8FE2CCu; // 0.0702568
}

LoadLevels_Struct::LoadLevels_Struct() {
    for (float& v : m_fLoad)
        v = -1.0f;
    for (float& v : m_fUnload)
        v = -1.0f;
}

void LoadLevels_Struct::SetDefaults() {
    m_nValid = 0;
    m_byKp = 0;
    m_nUnloadGread = 5;
    m_nLoadGread = 10;
    m_fMaxLoad = 1100.0f;
    m_fFirstLoad = 200.0f;
    m_fSingleLoad = 100.0f;
    for (int i = 0; i < 20; ++i)
        m_fLoad[i] = i < 10 ? 200.0f + 100.0f * i : -1.0f;
    for (int i = 0; i < 10; ++i)
        m_fUnload[i] = i < 5 ? 1100.0f / 5 * (5 - i) : -1.0f;
}

void LoadLevels_Struct::Save(const CDataSetDlg& scheme, int kp) {
    m_nValid = 1;
    m_byKp = static_cast<uint8_t>(kp);
    m_nUnloadGread = scheme.m_nUnloadGread;
    m_nLoadGread = scheme.m_nLoadGread;
    m_fMaxLoad = scheme.m_fMaxLoad;
    m_fFirstLoad = scheme.m_fFirstLoad;
    m_fSingleLoad = scheme.m_fSingleLoad;
    for (int i = 0; i < 20; ++i)
        m_fLoad[i] = scheme.m_fCustomLoad[i];
    for (int i = 0; i < 10; ++i)
        m_fUnload[i] = scheme.m_fCustomUnload[i];
}

void LoadLevels_Struct::Restore(CDataSetDlg& scheme) {
    if (m_nValid == 0)
        SetDefaults();
    scheme.m_nUnloadGread = m_nUnloadGread;
    scheme.m_nLoadGread = m_nLoadGread;
    scheme.m_fMaxLoad = m_fMaxLoad;
    scheme.m_fFirstLoad = m_fFirstLoad;
    scheme.m_fSingleLoad = m_fSingleLoad;
    for (int i = 0; i < 20; ++i)
        scheme.m_fCustomLoad[i] = m_fLoad[i];
    for (int i = 0; i < 10; ++i)
        scheme.m_fCustomUnload[i] = m_fUnload[i];
}

CDataSetDlg::CDataSetDlg() : m_fPressureCoef(std::bit_cast<float>(kDefaultPressureCoefBits)) {
    for (float& v : m_fCustomLoad)
        v = -1.0f;
    for (float& v : m_fCustomUnload)
        v = -1.0f;
}

CDataSetDlg::CDataSetDlg(CQEL_VZIVDoc* doc, CInitSetDlg* initPage, const CDataSetDlg& source) : CDataSetDlg() {
    m_pDoc = doc;
    m_pInitSetDlg = initPage;
    m_nIDD = IDD_WIZARD;
    m_nInitCount = 0;
    m_bAskUnload = 1;
    CopyFrom(source);
}

void CDataSetDlg::CopyFrom(const CDataSetDlg& src) {
    m_nPerUnloadTime = src.m_nPerUnloadTime;
    m_nFastLoad = src.m_nFastLoad;
    m_nDecideShiJian = src.m_nDecideShiJian;
    m_nMaintainTime = src.m_nMaintainTime;
    m_nDecideTime = src.m_nDecideTime;
    m_fStopSubside = src.m_fStopSubside;
    m_nLastTime = src.m_nLastTime;
    m_fStressShield = src.m_fStressShield;
    m_bLockLoad = src.m_bLockLoad;
    m_fLoadEmend = src.m_fLoadEmend;
    m_fPressureCoef = src.m_fPressureCoef;
    m_fSubsideMultiply = src.m_fSubsideMultiply;
    m_fSubsideAllow = src.m_fSubsideAllow;
    m_fMaxSubside = src.m_fMaxSubside;
    m_nMaxLoadTime = src.m_nMaxLoadTime;
    m_fMaxLoad = src.m_fMaxLoad;
    m_fFirstLoad = src.m_fFirstLoad;
    m_fSingleLoad = src.m_fSingleLoad;
    m_nUnloadGread = src.m_nUnloadGread;
    m_nLoadGread = src.m_nLoadGread;
    m_fAllowDrop = src.m_fAllowDrop;
    for (int i = 0; i < 9; ++i) {
        m_nLoadTime[i] = src.m_nLoadTime[i];
        m_nUnloadTime[i] = src.m_nUnloadTime[i];
    }
    m_nNoStress = src.m_nNoStress;
    m_nbMaintainTime = src.m_nbMaintainTime;
    m_nSelectType = src.m_nSelectType;
    m_nTestMethod = src.m_nTestMethod;
    m_ConversionDlg.CopyFrom(src.m_ConversionDlg);
    m_nADH = src.m_nADH;
    m_nADL = src.m_nADL;
    m_nStandard = src.m_nStandard;
    m_nLoadMode = src.m_nLoadMode;
    m_bCustomStandard = src.m_bCustomStandard;
    m_bCustomLoad = src.m_bCustomLoad;
    for (int i = 0; i < 20; ++i)
        m_fCustomLoad[i] = src.m_fCustomLoad[i];
    for (int i = 0; i < 10; ++i)
        m_fCustomUnload[i] = src.m_fCustomUnload[i];
    m_CheckTime = src.m_CheckTime;
    m_CheckP = src.m_CheckP;
    sendType = src.sendType;
    m_nReadingsPerLevel = src.m_nReadingsPerLevel;
    m_iSingleCycle = src.m_iSingleCycle;
    m_iMultiCycle = src.m_iMultiCycle;
}

void CDataSetDlg::BuildLoadSeries() {
    bool reached = false;
    for (int i = 0; i < 20; ++i) {
        if (reached) {
            m_fCustomLoad[i] = -1.0f;
            continue;
        }
        float value = m_fFirstLoad + i * m_fSingleLoad;
        if (value >= m_fMaxLoad) {
            value = m_fMaxLoad;
            reached = true;
        }
        m_fCustomLoad[i] = value;
    }
}

void CDataSetDlg::BuildUnloadSeries() {
    for (int k = 0; k < 10; ++k) {
        if (k < m_nUnloadGread)
            m_fCustomUnload[k] = m_fMaxLoad - m_fMaxLoad * (k + 1) / m_nUnloadGread;
        else
            m_fCustomUnload[k] = -1.0f;
    }
}

void CDataSetDlg::ResetPlan(bool compositeFoundation) {
    m_nLoadGread = 10;
    m_nUnloadGread = 5;
    m_fSingleLoad = m_fMaxLoad / 10;
    m_fFirstLoad = compositeFoundation ? m_fMaxLoad / 10 : 2 * m_fMaxLoad / 10;
}
