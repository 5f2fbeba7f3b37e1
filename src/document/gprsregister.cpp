/*
 * Holds five registration texts read from Config.ini and lets the operator change them in a
 * dialog. The constructor loads the defaults, so an object that is never shown carries them
 * already. While the dialog runs, DoDataExchange moves values between controls and members in both
 * directions, and OnOK closes it with IDOK once none of the five texts is empty. The two
 * coordinates go through the exchange but are not loaded from the file.
 */
#include "document/gprsregister.h"

#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/ui/dataexchange.h"
#include "setup/setupui.h"

#include <utility>

namespace {
constexpr int IDC_EQUIPMENT_NO = 1207;
constexpr int IDC_PERSONNEL = 1208;
constexpr int IDC_SITE_ADDRESS = 1209;
constexpr int IDC_USER_NAME = 1006;
constexpr int IDC_LONGITUDE = 1007;
constexpr int IDC_LATITUDE = 1008;
constexpr int IDC_MODEL = 1009;
constexpr int IDC_GET = 1005;
} // namespace

CGPRSREGISTER::CGPRSREGISTER(QWidget* pParent) : CDialog(IDD, pParent) {
    LoadDefaults();
}

// Overwrites the five texts, including any typed in earlier; the coordinates and m_bConfirmed keep
// what they hold.
void CGPRSREGISTER::LoadDefaults() {
    // No separator is added here, so ProgramDir has to end with one.
    const std::string ini = platform::paths::ProgramDir() + "Config.ini";
    auto read = [&ini](const char* key, const char* def) {
        return platform::GetPrivateProfileString("GPRS", key, def, ini);
    };
    m_strEquipmentNo = read("EquipmentNo", "");
    m_strUserName = read("UserName", "");
    m_strPersonnel = read("Personnel", "");
    m_strSiteAddress = read("SiteAddress", "");
    m_strModel = read("Model", "QEL_VZIII");
}

bool CGPRSREGISTER::OnInitDialog() {
    CDialog::OnInitDialog();
    setupui::TranslateDialog(this, IDD);
    if (CDlgItem* get = GetDlgItem(IDC_GET))
        get->ShowWindow(false);
    const std::pair<int, int> limits[] = {{IDC_EQUIPMENT_NO, 20},
                                          {IDC_PERSONNEL, 20},
                                          {IDC_SITE_ADDRESS, 60},
                                          {IDC_USER_NAME, 10},
                                          {IDC_MODEL, 16}};
    for (const auto& [id, chars] : limits)
        if (CDlgItem* edit = GetDlgItem(id))
            edit->LimitText(chars);
    return true;
}

void CGPRSREGISTER::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EQUIPMENT_NO, m_strEquipmentNo);
    DDX_Text(pDX, IDC_PERSONNEL, m_strPersonnel);
    DDX_Text(pDX, IDC_SITE_ADDRESS, m_strSiteAddress);
    DDX_Text(pDX, IDC_USER_NAME, m_strUserName);
    DDX_Text(pDX, IDC_LONGITUDE, m_dLongitude);
    DDX_Text(pDX, IDC_LATITUDE, m_dLatitude);
    DDX_Text(pDX, IDC_MODEL, m_strModel);
}

void CGPRSREGISTER::OnOK() {
    if (!UpdateData(true))
        return;
    // The values are references to the members, so the check sees what UpdateData has just stored
    // there.
    struct Need {
        const std::string& value;
        const char* zh;
        const char* en;
    };
    const Need needs[] = {
        {m_strEquipmentNo, "请输入设备ID", "Please input the ID of equipment"},
        {m_strPersonnel, "请输入检测人员", "Please input the testing personnel"},
        {m_strSiteAddress, "请输入工地地址", "Please input the address of work site"},
        {m_strUserName, "请输入检测用户名", "Please input the test user name"},
        {m_strModel, "请输入设备型号", "Please input equipment model"},
    };
    // The order of needs decides which message comes first: with personnel and model both empty,
    // only the personnel is asked for. The members keep the typed texts when the check refuses.
    for (const Need& n : needs) {
        if (n.value.empty()) {
            setupui::Warn(this, n.zh, n.en, MB_ICONINFORMATION);
            return;
        }
    }
    EndDialog(IDOK);
}
