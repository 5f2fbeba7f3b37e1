/*
 * Builds the about box from its dialog template, swapping in a link control for one item and
 * filling the picture after the texts are translated.
 */
#include "shell/aboutdlg.h"

#include "platform/ui/bitmapresource.h"
#include "platform/ui/dialogtemplate.h"
#include "shell/hyperlink.h"
#include "shell/langfile.h"

#include <QLabel>
#include <QPixmap>

CAboutDlg::CAboutDlg(QWidget* pParent) : CDialog(100, pParent) {}

QWidget* CAboutDlg::CreateCustomControl(const platform::DlgItemTemplate& item, QWidget* parent) {
    if (item.id != 1253)
        return CDialog::CreateCustomControl(item, parent);
    m_HyperLink = new CHyperLink(parent);
    m_HyperLink->setText(QString::fromStdString(item.text));
    // MFC calls this hook when it subclasses a window; this control is built directly, so the call
    // is made by hand.
    m_HyperLink->PreSubclassWindow();
    return m_HyperLink;
}

bool CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, 100);
    // The program's icon in the picture at the top left, as the main window shows it.
    if (CDlgItem* item = GetDlgItem(1364))
        if (auto* picture = qobject_cast<QLabel*>(item->widget())) {
            // A null image leaves the picture untouched. Otherwise the shorter side decides: a
            // square icon in a 48x40 label becomes 40x40.
            const QImage icon = platform::MakeBitmapResource(128);
            if (!icon.isNull())
                picture->setPixmap(QPixmap::fromImage(icon).scaled(picture->size(), Qt::KeepAspectRatio,
                                                                   Qt::SmoothTransformation));
        }
    return true;
}
