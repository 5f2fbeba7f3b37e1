/*
 * Connects a frame window's menu bar, toolbars and shortcuts to the command chain. A shortcut
 * calls OnCommand directly, while UpdateMenuPopup and the idle timer push the handlers' state back
 * into menu items and toolbar buttons. The frame watches the menu given to SetMenu through an
 * event filter and its destroyed signal, and rebuilds the bar from it. The filter and the
 * connection must therefore be taken off a menu before another one replaces it.
 */
#include "platform/ui/commandframe.h"

#include "platform/ui/commandaccel.h"
#include "platform/ui/commandaction.h"
#include "platform/ui/stringtable.h"
#include "platform/ui/toolbar.h"

#include <QActionEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>

namespace platform {

namespace {
CFrameWnd* g_pMainFrame = nullptr;
}

CFrameWnd::CFrameWnd(QWidget* parent) : QMainWindow(parent) {
    if (!g_pMainFrame)
        g_pMainFrame = this;
    m_pIdleTimer = new QTimer(this);
    m_pIdleTimer->setInterval(250);
    connect(m_pIdleTimer, &QTimer::timeout, this, &CFrameWnd::UpdateToolBars);
    m_pIdleTimer->start();
}

CFrameWnd::~CFrameWnd() {
    // The menus among the children go after this body: they must not reach the frame any more.
    if (QWidget* w = m_menu.GetWidget()) {
        w->removeEventFilter(this);
        disconnect(w, &QObject::destroyed, this, nullptr);
    }
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
}

CFrameWnd* CFrameWnd::GetMainFrame() {
    return g_pMainFrame;
}

void CFrameWnd::SetMainFrame(CFrameWnd* pFrame) {
    g_pMainFrame = pFrame;
}

CFrameWnd* CFrameWnd::FromObject(const QObject* obj) {
    for (const QObject* o = obj; o; o = o->parent()) {
        if (auto* frame = qobject_cast<CFrameWnd*>(const_cast<QObject*>(o)))
            return frame;
    }
    return g_pMainFrame;
}

void CFrameWnd::SetMenu(const CMenu& menu) {
    if (QWidget* old = m_menu.GetWidget()) {
        old->removeEventFilter(this);
        disconnect(old, &QObject::destroyed, this, nullptr);
    }
    m_menu = menu;
    if (QWidget* w = m_menu.GetWidget()) {
        w->installEventFilter(this);
        // The menu may be deleted by its own owner; the handle is then reset and the bar emptied,
        // so no dead widget is used.
        connect(w, &QObject::destroyed, this, [this] {
            m_menu = CMenu();
            SyncMenuBar();
        });
    }
    SyncMenuBar();
}

void CFrameWnd::SyncMenuBar() {
    QMenuBar* bar = menuBar();
    bar->clear();
    // The bar shares the menu's QAction objects, so a changed text or enabled state shows without
    // a rebuild; only adding or removing needs one.
    if (QWidget* w = m_menu.GetWidget())
        bar->addActions(w->actions());
}

bool CFrameWnd::LoadFrameMenu(unsigned nID) {
    CMenu menu = CMenu::LoadMenu(nID, this);
    if (!menu.IsValid())
        return false;
    SetMenu(menu);
    // The old menu goes only after SetMenu has detached from it. Deleted earlier, its destroyed
    // signal would clear the handle and the bar.
    delete m_pOwnedMenu;
    m_pOwnedMenu = menu.GetQMenu();
    return true;
}

bool CFrameWnd::LoadAccelTable(unsigned nID) {
    const AccelResource* table = FindAccelTable(nID);
    if (!table)
        return false;
    // Reached only when the new table exists, so an unknown id leaves the current shortcuts
    // working.
    for (QShortcut* s : m_accels)
        delete s;
    m_accels.clear();
    for (const AccelEntry& e : table->entries) {
        auto* s = new QShortcut(QKeySequence(e.key), this);
        s->setObjectName(QStringLiteral("accel%1").arg(e.nCmd));
        // Copied for the lambda, because the table entry may be replaced by a later registration.
        const unsigned nCmd = e.nCmd;
        connect(s, &QShortcut::activated, this, [this, nCmd] { OnCommand(nCmd); });
        m_accels.push_back(s);
    }
    return true;
}

bool CFrameWnd::OnCommand(unsigned nID) {
    return ExecuteCommand(GetCommandChain(), nID);
}

CCmdChain CFrameWnd::GetCommandChain() {
    CCmdChain chain;
    chain.pMainFrame = this;
    chain.pApp = GetAppCmdTarget();
    return chain;
}

QString CFrameWnd::GetMessageString(unsigned nID) const {
    return StringPart(LoadString(nID), 0);
}

QString CFrameWnd::GetToolTipText(unsigned nID) const {
    return StringPart(LoadString(nID), 1);
}

namespace {
std::function<void(QMenu*)>& PopupPreparer() {
    static std::function<void(QMenu*)> preparer;
    return preparer;
}
} // namespace

void CFrameWnd::SetPopupPreparer(std::function<void(QMenu*)> preparer) {
    PopupPreparer() = std::move(preparer);
}

void CFrameWnd::UpdateMenuPopup(QMenu* popup) {
    if (const auto& prepare = PopupPreparer())
        prepare(popup);
    const CCmdChain chain = GetCommandChain();
    // Taken after the preparer has run, since that may add or remove actions.
    const QList<QAction*> items = popup->actions();
    for (int i = 0; i < items.size(); ++i) {
        QAction* a = items[i];
        // Separators and submenus carry no command. A submenu's items are updated when that
        // submenu is itself passed here.
        if (a->isSeparator() || a->menu())
            continue;
        const unsigned nID = ActionCommandId(a);
        if (nID == 0)
            continue;
        CActionCmdUI ui(a, i, false);
        DoUpdate(chain, ui, m_bAutoMenuEnable);
        a->setStatusTip(GetMessageString(nID));
    }
}

void CFrameWnd::UpdateToolBars() {
    for (CToolBar* bar : findChildren<CToolBar*>()) {
        // isHidden is true only for a toolbar hidden explicitly, so bars are also updated before
        // the frame is first shown.
        if (!bar->isHidden())
            bar->OnUpdateCmdUI(this, m_bAutoMenuEnable);
    }
}

void CFrameWnd::SetIdleUpdateInterval(int msec) {
    m_pIdleTimer->setInterval(msec);
}

bool CFrameWnd::eventFilter(QObject* watched, QEvent* event) {
    // Only the shown menu counts, and only a change of its item list; other events pass through
    // untouched.
    if (watched == m_menu.GetWidget() &&
        (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved))
        SyncMenuBar();
    return QMainWindow::eventFilter(watched, event);
}

} // namespace platform
