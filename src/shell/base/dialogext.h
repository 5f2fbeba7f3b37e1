#pragma once
// Base of the dialogs that check their input when OK is pressed: instead of a message box the
// offending control gets a balloon tip, the program beeps and the dialog stays open.
#include "platform/ui/dialog.h"
#include "shell/base/messagetip.h"

#include <QPointer>
#include <memory>

class CDialogExt : public CDialog {
public:
    explicit CDialogExt(int nIDTemplate, QWidget* pParent = nullptr);

    // A derived dialog stores the id of the control with missing or wrong input and the message;
    // an empty text (or the id 0) means the input is acceptable. The base reports nothing.
    virtual void CheckInput(int* pCtrlId, QString* pText);

    // The balloon; made with its window on first use, so that a dialog object can exist as a
    // data holder without a running user interface.
    std::unique_ptr<CMessageTip> m_tip;
    QPointer<QWidget> m_pEnterCtrl;

protected:
    bool OnCommand(int id, int code) override;
    bool PreTranslateMessage(MSG* pMsg) override;
};
