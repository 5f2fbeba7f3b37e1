#pragma once
// Asks for a name that is not empty (a head mode's name, a report title).
#include "platform/ui/dialog.h"

class CDlgSelDefName : public CDialog {
public:
    static constexpr int IDD = 2042;
    CDlgSelDefName(const QString& strTitle, const QString& strInitText, QWidget* pParent = nullptr);

    QString m_strName;
    QString m_strTitle;
    QString m_strInitText;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

// Asks whether to go on with a head that holds the same key twice.
class CDlgSelDefTip : public CDialog {
public:
    static constexpr int IDD = 2043;
    explicit CDlgSelDefTip(QWidget* pParent = nullptr);

protected:
    bool OnInitDialog() override;
};
