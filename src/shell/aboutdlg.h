#pragma once
// The about box (dialog 100): program name, version, maker and the web address as a link.
#include "platform/ui/dialog.h"

class CHyperLink;

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(QWidget* pParent = nullptr);
    bool OnInitDialog() override;

    CHyperLink* m_HyperLink = nullptr; // control 1253

protected:
    QWidget* CreateCustomControl(const platform::DlgItemTemplate& item, QWidget* parent) override;
};
