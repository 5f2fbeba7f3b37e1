#pragma once
// On-screen keyboard of touch mode (template 131) for free text.
#include "platform/ui/dialog.h"

#include <QRect>
#include <QString>

class CInputStrDlg : public CDialog {
public:
    explicit CInputStrDlg(QWidget* pParent = nullptr);

    // The text a key types for its caption with the current Shift and Caps Lock state; Shift
    // goes off after a typing key. Keys that act by id (backspace, Caps, Shift, space, Ctrl, Alt,
    // OK, cancel) are handled by OnCommand.
    static QString KeyText(const QString& strCaption, int nKeyId, bool bCaps, bool& bShift);

    uint8_t m_bShift = 0;
    uint8_t m_bCaps = 0;
    CDlgItem m_edtValue;
    QRect m_rcCtrl;
    QString m_strTitle;
    QString m_strValue;

protected:
    bool OnCommand(int id, int code) override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};
