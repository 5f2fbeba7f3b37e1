#include "shell/aboutdlg.h"

#include "platform/ui/dialogtemplate.h"
#include "shell/hyperlink.h"
#include "shell/langfile.h"

CAboutDlg::CAboutDlg(QWidget* pParent) : CDialog(100, pParent) {}

QWidget* CAboutDlg::CreateCustomControl(const platform::DlgItemTemplate& item, QWidget* parent) {
    if (item.id != 1253)
        return CDialog::CreateCustomControl(item, parent);
    m_HyperLink = new CHyperLink(parent);
    m_HyperLink->setText(QString::fromStdString(item.text));
    m_HyperLink->PreSubclassWindow();
    return m_HyperLink;
}

bool CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, 100);
    return true;
}
