/*
 * Ties QAction objects to the command system by keeping the command id and the handlers' check
 * state in dynamic properties of the action. An update run wraps an action in CActionCmdUI, whose
 * overrides write the enabled state, check and text to it. SetActionCheck stores the check beside
 * the live one, so that RestoreActionCheck can undo the toggle Qt makes on a click.
 */
#include "platform/ui/commandaction.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

namespace platform {

namespace {
constexpr const char* kCmdProperty = "qelCmdId";
constexpr const char* kCheckProperty = "qelChecked";
constexpr const char* kRadioProperty = "qelRadio";
} // namespace

void SetActionCommandId(QAction* action, unsigned nID) {
    action->setProperty(kCmdProperty, nID);
}

unsigned ActionCommandId(const QAction* action) {
    if (!action)
        return 0;
    return action->property(kCmdProperty).toUInt();
}

void SetActionCheck(QAction* action, int nCheck, bool bRadio) {
    const bool bOn = nCheck != 0;
    // An action becomes checkable at its first check and stays so; clearing one that was never
    // checked changes nothing visible.
    if (bOn && !action->isCheckable())
        action->setCheckable(true);
    action->setProperty(kCheckProperty, bOn);
    action->setProperty(kRadioProperty, bRadio);
    if (action->isCheckable())
        action->setChecked(bOn);
}

bool ActionRadio(const QAction* action) {
    return action->property(kRadioProperty).toBool();
}

void RestoreActionCheck(QAction* action) {
    if (action->isCheckable())
        action->setChecked(action->property(kCheckProperty).toBool());
}

CActionCmdUI::CActionCmdUI(QAction* action, int nIndex, bool bToolBar)
    : CCmdUI(ActionCommandId(action), nIndex), m_pAction(action), m_bToolBar(bToolBar) {}

void CActionCmdUI::DoEnable(bool bOn) {
    if (m_pAction->isEnabled() != bOn)
        m_pAction->setEnabled(bOn);
}

void CActionCmdUI::DoSetCheck(int nCheck) {
    SetActionCheck(m_pAction, nCheck, false);
}

void CActionCmdUI::DoSetRadio(bool bOn) {
    SetActionCheck(m_pAction, bOn ? 1 : 0, true);
}

void CActionCmdUI::DoSetText(const QString& text) {
    // Toolbar buttons keep their text, and so do actions that open a submenu.
    if (!m_bToolBar && !m_pAction->menu() && m_pAction->text() != text)
        m_pAction->setText(text);
}

} // namespace platform
