#pragma once
// The multiple-document frame and its child frames. Commands try the active child's view, the
// view's document and the child frame before the main frame and the application. While a child
// is active the frame's menu bar shows the child's shared menu (the document menu), otherwise the
// frame's own menu.
#include "platform/ui/commandframe.h"

#include <QMdiSubWindow>

class QMdiArea;

namespace platform {

class CMDIChildWnd : public QMdiSubWindow, public CCmdTarget {
    Q_OBJECT
public:
    explicit CMDIChildWnd(QWidget* parent = nullptr) : QMdiSubWindow(parent) {}

    // The view and document that commands try first while this child is active.
    virtual CCmdTarget* GetActiveViewTarget() const { return m_pView; }
    virtual CCmdTarget* GetActiveDocumentTarget() const { return m_pDocument; }
    void SetCommandTargets(CCmdTarget* pView, CCmdTarget* pDocument) {
        m_pView = pView;
        m_pDocument = pDocument;
    }

    // The menu the frame shows while this child is active (invalid: the frame's own menu).
    void SetSharedMenu(const CMenu& menu) { m_sharedMenu = menu; }
    CMenu GetSharedMenu() const { return m_sharedMenu; }

private:
    CCmdTarget* m_pView = nullptr;
    CCmdTarget* m_pDocument = nullptr;
    CMenu m_sharedMenu;
};

class CMDIFrameWnd : public CFrameWnd {
    Q_OBJECT
public:
    explicit CMDIFrameWnd(QWidget* parent = nullptr);

    QMdiArea* GetMDIClient() const { return m_pMdiArea; }
    // The current child frame (also while the program is not the active application).
    CMDIChildWnd* MDIGetActive() const;
    // The frame's own menu, shown while no child is active.
    void SetDefaultMenu(const CMenu& menu);
    CMenu GetDefaultMenu() const { return m_defaultMenu; }
    // Shows the active child's shared menu, or the frame's own menu.
    void UpdateFrameMenu();

    CCmdChain GetCommandChain() override;

private:
    QMdiArea* m_pMdiArea;
    CMenu m_defaultMenu;
};

} // namespace platform
