#pragma once
// The registration data of a document with the supervision server, and the dialog that edits it
// (template 171). Each document holds one as a data holder: it has no window until DoModal.
// Equipment number and user name go into every packet head; model, site address and testing
// personnel into the start packet; the two coordinates are only shown.
#include "platform/ui/dialog.h"

#include <cstdint>
#include <string>

class CGPRSREGISTER : public CDialog {
public:
    static constexpr int IDD = 171;

    // Defaults: the installation's values from the program folder's Config.ini, section [GPRS]
    // (keys EquipmentNo, UserName, Personnel, SiteAddress, Model); empty when a key is missing,
    // the model "QEL_VZIII".
    explicit CGPRSREGISTER(QWidget* pParent = nullptr);

    // The installation's defaults read again (the constructor calls it).
    void LoadDefaults();

    std::string m_strEquipmentNo; // at most 20 characters
    std::string m_strPersonnel;   // at most 20 characters
    std::string m_strSiteAddress; // at most 60 characters
    std::string m_strUserName;    // at most 10 characters
    double m_dLongitude = 99.99;  // shown only
    double m_dLatitude = 99.99;   // shown only
    std::string m_strModel;       // at most 16 characters
    // Set once the operator has confirmed values with 注册 in this test's window: later showings
    // start from them.
    uint8_t m_bConfirmed = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Takes the values, then asks for the first empty text and keeps the dialog open.
    void OnOK() override;
};
