#pragma once
// The choice of the GPRS modem's serial port (dialog 169): the machine's serial devices, or a
// device path typed into the list's edit.
#include "platform/ui/dialog.h"

#include <QString>

class CGPRSPort : public CDialog {
public:
    static constexpr int IDD = 169;
    explicit CGPRSPort(QWidget* pParent = nullptr);

    // The machine's serial ports, the first selected; empty without any.
    void FillPortList();

    QString m_strPort; // the list's text when the dialog closed with OK

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
