#pragma once
// Choice popup of touch mode (template 185): sixteen large buttons, one per choice.
#include "platform/ui/dialog.h"

#include <QRect>
#include <QString>

class CDlg_Select : public CDialog {
public:
    explicit CDlg_Select(QWidget* pParent = nullptr);

    static constexpr int kItems = 16;
    // Button id of choice 0..15 (columns of four, top to bottom, left column first).
    static int ButtonId(int nIndex);

    QString m_strItem[kItems];
    wchar_t m_szTitle[40] = {};
    QRect m_rcCtrl;
    QString m_strSelect;
    uint8_t m_bEnable[kItems];
    CDlgItem m_btnItem[kItems];

    void SetTitle(const QString& title); // writes m_szTitle (at most 39 characters)

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    void WidenForLongChoices(int nScreenWidth);
    void WrapLongChoices();
};
