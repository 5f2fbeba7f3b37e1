#pragma once
// The node of an interrupted test (dialog 165): the free nodes of the node table by device ID;
// OK gives the chosen node's address.
#include "platform/ui/dialog.h"

class CRecoverNet : public CDialog {
public:
    static constexpr int IDD = 165;
    explicit CRecoverNet(QWidget* pParent = nullptr);
    CDlgItem m_cbDeviceId; // 1163
    CDlgItem m_cbAddress;  // 1010 (hidden)
    int m_nAddress = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
};
