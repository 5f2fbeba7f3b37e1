#pragma once
// The node of an interrupted test (dialog 165): the operator picks the free data box the
// continued test is to run on.
#include "platform/ui/dialog.h"

#include <vector>

struct DocAddrInfo;

class CRecoverNet : public CDialog {
public:
    static constexpr int IDD = 165;
    explicit CRecoverNet(QWidget* pParent = nullptr);
    // Registers the dialog's template (once).
    static void RegisterTemplate();

    int m_nAddress = 0; // the chosen node's address, set on OK

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
};
