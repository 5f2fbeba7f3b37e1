/*
 * Turns a click on OK into an input check: OnCommand asks the CheckInput override for an offending
 * control and either passes the command on to CDialog or keeps the dialog open and moves the focus
 * there. PreTranslateMessage notes in m_pEnterCtrl where Enter was pressed, and OnCommand uses
 * that to decide whether the balloon is due.
 */
#include "shell/base/dialogext.h"

#include <QApplication>

CDialogExt::CDialogExt(int nIDTemplate, QWidget* pParent) : CDialog(nIDTemplate, pParent) {}

void CDialogExt::CheckInput(int*, QString*) {}

bool CDialogExt::OnCommand(int id, int code) {
    if (id != IDOK || code != BN_CLICKED)
        return CDialog::OnCommand(id, code);
    int ctrlId = -1;
    QString text;
    CheckInput(&ctrlId, &text);
    if (text.isEmpty() || ctrlId == 0)
        return CDialog::OnCommand(id, code);
    CDlgItem* ctrl = GetDlgItem(ctrlId);
    if (!ctrl)
        return true; // swallowed: the dialog stays open
    QWidget* focus = QApplication::focusWidget();
    QWidget* ctrlWidget = ctrl->widget();
    CDlgItem* ok = GetDlgItem(IDOK);
    const bool onCtrl = focus && (focus == ctrlWidget || ctrlWidget->isAncestorOf(focus));
    // With the focus on OK, an Enter recorded from some other control suppresses the balloon; the
    // focus still moves to the offending one.
    const bool onOk = ok && focus == ok->widget() && (!m_pEnterCtrl || m_pEnterCtrl == ctrlWidget);
    if (onCtrl || onOk) {
        if (!m_tip)
            m_tip = std::make_unique<CMessageTip>();
        if (!m_tip->IsCreated() && !m_tip->Create(GetSafeHwnd()))
            return true;
        QApplication::beep();
        m_tip->Show(ctrl->GetClientRectInDialog().topLeft(), text);
    }
    // Forgotten here so that a later mouse click on OK is not judged by this Enter.
    m_pEnterCtrl = nullptr;
    ctrl->SetFocus();
    return true;
}

bool CDialogExt::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        CDlgItem* ok = GetDlgItem(IDOK);
        if (!ok || pMsg->target != ok->widget())
            m_pEnterCtrl = pMsg->target;
    }
    return CDialog::PreTranslateMessage(pMsg);
}
