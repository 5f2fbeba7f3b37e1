#pragma once
// Menu items and toolbar buttons are QActions that carry a command id. The check state of such an
// action belongs to the update handlers: a click does not toggle it.
#include "platform/ui/command.h"

class QAction;

namespace platform {

void SetActionCommandId(QAction* action, unsigned nID);
unsigned ActionCommandId(const QAction* action); // 0 when none (separators, pop-ups)

// 0 clear, 1 or 2 checked; bRadio marks it as a radio choice.
void SetActionCheck(QAction* action, int nCheck, bool bRadio = false);
bool ActionRadio(const QAction* action);
// Puts back the check state the handlers set (after a click toggled it).
void RestoreActionCheck(QAction* action);

// CCmdUI of a menu item or toolbar button.
class CActionCmdUI : public CCmdUI {
public:
    CActionCmdUI(QAction* action, int nIndex, bool bToolBar);

protected:
    void DoEnable(bool bOn) override;
    void DoSetCheck(int nCheck) override;
    void DoSetRadio(bool bOn) override;
    void DoSetText(const QString& text) override;

private:
    QAction* m_pAction;
    bool m_bToolBar;
};

} // namespace platform
