/*
 * Extends the frame to multiple documents: activating a child swaps the menu bar through
 * UpdateFrameMenu, and GetCommandChain puts the active child's targets into the base chain.
 */
#include "platform/ui/commandmdi.h"

#include <QMdiArea>

namespace platform {

CMDIFrameWnd::CMDIFrameWnd(QWidget* parent) : CFrameWnd(parent), m_pMdiArea(new QMdiArea(this)) {
    setCentralWidget(m_pMdiArea);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this] { UpdateFrameMenu(); });
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const {
    // The cast gives null when no child is current or the subwindow is of another class; both
    // callers test for that.
    return qobject_cast<CMDIChildWnd*>(m_pMdiArea->currentSubWindow());
}

void CMDIFrameWnd::SetDefaultMenu(const CMenu& menu) {
    m_defaultMenu = menu;
    UpdateFrameMenu();
}

void CMDIFrameWnd::UpdateFrameMenu() {
    CMDIChildWnd* child = MDIGetActive();
    const CMenu wanted = child && child->GetSharedMenu().IsValid() ? child->GetSharedMenu() : m_defaultMenu;
    // Switching between children that share one menu must not rebuild the bar.
    if (!(wanted == GetMenu()))
        SetMenu(wanted);
}

CCmdChain CMDIFrameWnd::GetCommandChain() {
    CCmdChain chain = CFrameWnd::GetCommandChain();
    if (CMDIChildWnd* child = MDIGetActive()) {
        chain.pView = child->GetActiveViewTarget();
        chain.pDocument = child->GetActiveDocumentTarget();
        chain.pChildFrame = child;
    }
    return chain;
}

} // namespace platform
