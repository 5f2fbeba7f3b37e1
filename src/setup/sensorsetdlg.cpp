/*
 * Sets up and copies the gauge settings and checks which directions the channels in use have. The
 * wizard form is built from the defaults first and then overwritten by a copy.
 */
#include "setup/sensorsetdlg.h"

CSensorSetDlg::CSensorSetDlg() : CDialog(IDD) {
    for (int i = 0; i < 16; ++i) {
        m_byDirection[i] = 1;
        m_nDirection[i] = 1;
    }
}

CSensorSetDlg::CSensorSetDlg(const CSensorSetDlg& source, CQEL_VZIVDoc* doc) : CSensorSetDlg() {
    // The delegated constructor set up form 135, so both ids are switched to the wizard page here.
    m_nIDTemplate = IDD_WIZARD;
    m_nDialogId = IDD_WIZARD;
    CopyFrom(source);
    m_pDoc = doc;
}

// The calibration table, gauge distance and minute-0 option are not copied and stay the target's
// own.
CSensorSetDlg& CSensorSetDlg::CopyFrom(const CSensorSetDlg& src) {
    for (int i = 0; i < 16; ++i) {
        m_bChannel[i] = src.m_bChannel[i];
        m_bChannelAvailable[i] = src.m_bChannelAvailable[i];
        m_byDirection[i] = src.m_byDirection[i];
        m_fCorrection[i] = src.m_fCorrection[i];
        m_nDirection[i] = src.m_nDirection[i];
    }
    m_fOverThreshold = src.m_fOverThreshold;
    m_fLoadMaxDisp = src.m_fLoadMaxDisp;
    m_fUnloadFinalDisp = src.m_fUnloadFinalDisp;
    m_nDecimals = src.m_nDecimals;
    return *this;
}

int CSensorSetDlg::CountPileTopChannels(std::string& message, bool english) const {
    int top = 0, up = 0, down = 0;
    for (int i = 0; i < 16; ++i) {
        if (!m_bChannel[i])
            continue;
        if (m_nDirection[i] == 2)
            ++top;
        else if (m_nDirection[i] == 0)
            ++up;
        else if (m_nDirection[i] == 1)
            ++down;
    }
    // Tested first, so without a pile-top channel no other direction is demanded and `message`
    // stays untouched.
    if (top == 0)
        return 0;
    if (top > 4) {
        message = english ? "The number of pile top passages shall not exceed 4！" : "桩顶通道数量不能超过4个！";
        // 5 lies outside the valid counts 1 to 4, so it marks an error: six pile-top channels also
        // give 5.
        return 5;
    }
    if (up + down == 0) {
        message = english ? "There must be an upward or downward passage！" : "必须有一个向上位移或向下位移通道！";
        return 5;
    }
    return top;
}
