#pragma once
// Numeric keypad of touch mode (template 133): a number of at most 9 characters.
#include "platform/ui/dialog.h"

#include <QRect>
#include <QSize>
#include <QString>

class CInputNumDlg : public CDialog {
public:
    explicit CInputNumDlg(QWidget* pParent = nullptr);

    // Applies one key to the value (the keypad's rules); `nDotCount` counts decimal points.
    static void ApplyKey(QString& strValue, int& nDotCount, int nKeyId);
    // Where a keypad of client size `client` opens beside the field `rcCtrl` on a screen taken
    // as 1024 x 768: the window's outer rectangle, whose extra height below the client stands
    // for the title bar; `bLimitExtra` limits the extra height to 37 when it exceeds 50.
    static QRect ComputePlacement(const QRect& rcCtrl, const QSize& client, bool bLimitExtra);

    int m_nDotCount = 0;
    QString m_strValue = QStringLiteral("0");
    QString m_strTitle;
    QRect m_rcCtrl;

protected:
    bool OnCommand(int id, int code) override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};
