/*
 * Creates the test information for either form and passes it from one dialog to another. The
 * document form starts from the member defaults with example names in the chosen language. The
 * wizard form is cleared first and then takes over its source through CopyFrom, which carries test
 * data only.
 */
#include "platform/core/oledate.h"
#include "setup/initsetdlg.h"

#include <QDate>
#include <QDateTime>

CInitSetDlg::CInitSetDlg(bool english)
    : CDialog(IDD), m_strProjectName(english ? "Riverside Tower" : "滨江大厦"),
      m_strTestCompany(english ? "Foundation Testing Centre" : "地基基础检测中心"), m_Time(NowAsOleDate()) {}

CInitSetDlg::CInitSetDlg(WizardForm, const CInitSetDlg& source) : CDialog(IDD_WIZARD) {
    m_strPileNo.clear();
    m_strJackNum.clear();
    m_strDisplaceSensorNum.clear();
    m_strStressSensorNum.clear();
    m_nExpType = 0;
    m_nOpenExpType = -1;
    m_Time = NowAsOleDate();
    m_nDialogId = IDD_WIZARD;
    // CopyFrom does not touch this flag, so the wizard's first opening offers the free data boxes
    // instead of the copied pair.
    m_bFirstTime = 1;
    m_bLockExpType = 0;
    CopyFrom(source);
}

// A new member that describes the test must be added here by hand, or the wizard form will not
// receive it.
CInitSetDlg& CInitSetDlg::CopyFrom(const CInitSetDlg& src) {
    m_strComboExpType = src.m_strComboExpType;
    m_strProjectName = src.m_strProjectName;
    m_fCarryCapacity = src.m_fCarryCapacity;
    m_strPileNo = src.m_strPileNo;
    m_strJackNum = src.m_strJackNum;
    m_strDisplaceSensorNum = src.m_strDisplaceSensorNum;
    m_strStressSensorNum = src.m_strStressSensorNum;
    m_strTestCompany = src.m_strTestCompany;
    m_fBoardArea = src.m_fBoardArea;
    m_fPegLength = src.m_fPegLength;
    m_fPegPathway = src.m_fPegPathway;
    m_Time = src.m_Time;
    m_strDeviceId = src.m_strDeviceId;
    m_strDeviceIp = src.m_strDeviceIp;
    m_nExpType = src.m_nExpType;
    m_nPlateShape = src.m_nPlateShape;
    m_nKp = src.m_nKp;
    m_nUnitChoice = src.m_nUnitChoice;
    m_InitSetAdd.CopyFrom(src.m_InitSetAdd);
    m_strDeviceNum = src.m_strDeviceNum;
    m_nTestMethod = src.m_nTestMethod;
    return *this;
}

double CInitSetDlg::NowAsOleDate() {
    return platform::OleDateTime::GetCurrentTime().m_dt;
}
