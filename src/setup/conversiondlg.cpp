#include "setup/conversiondlg.h"

namespace {
constexpr float kNoReading = -6666.0f;
}

CConversionDlg::CConversionDlg() {
    for (int i = 0; i < 8; ++i) {
        m_fJackTableA[i] = kNoReading;
        m_fJackTableB[i] = kNoReading;
        m_fRatedKN[i] = 200.0f;
        m_fa[i] = 1.0f;
        m_fb[i] = 0.0f;
    }
}

void CConversionDlg::CopyFrom(const CConversionDlg& src) {
    m_nADH = src.m_nADH;
    m_nADL = src.m_nADL;
    m_fqianstress = src.m_fqianstress;
    m_fSensorStress = src.m_fSensorStress;
    m_fqianpress = src.m_fqianpress;
    m_iqiannumber = src.m_iqiannumber;
    m_bEquation = src.m_bEquation;
    m_fA = src.m_fA;
    m_fB = src.m_fB;
    for (int i = 0; i < 10; ++i) {
        m_fStress[i] = src.m_fStress[i];
        m_fPa[i] = src.m_fPa[i];
    }
    m_nLength = src.m_nLength;
    m_fEvenXiShu = src.m_fEvenXiShu;
    for (int i = 0; i < 5; ++i) {
        m_bCheck[i] = src.m_bCheck[i];
        m_fFactKN[i] = src.m_fFactKN[i];
        m_fShowKN[i] = src.m_fShowKN[i];
        m_fXiShu[i] = src.m_fXiShu[i];
    }
    for (int i = 0; i < 8; ++i) {
        m_bDlg4Check[i] = src.m_bDlg4Check[i];
        m_fRatedKN[i] = src.m_fRatedKN[i];
        m_fa[i] = src.m_fa[i];
        m_fb[i] = src.m_fb[i];
    }
    m_nMethod = src.m_nMethod;
}
