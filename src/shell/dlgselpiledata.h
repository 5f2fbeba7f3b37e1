#pragma once
// Choice of the data source of a displacement channel (template 197 "位移数据选取").
#include "platform/ui/dialog.h"

#include <QString>
#include <QStringList>

class CDlgSelPileData : public CDialog {
public:
    explicit CDlgSelPileData(QWidget* pParent = nullptr);

    QString m_strSel;
    int m_nSel = 0;
    CDlgItem m_cboChoice;
    QStringList m_Choices;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
};
