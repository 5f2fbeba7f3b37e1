#pragma once
// A frame window that owns a menu bar, toolbars and accelerators, and routes their commands.
// Every command from a menu item, toolbar button or accelerator enters OnCommand; it is dropped
// when an update handler disables it, else it runs the first handler along GetCommandChain().
// Before a pop-up opens, the update handlers of its items run; every idle interval the update
// handlers of the toolbar buttons run. A command that no target handles is disabled (unless
// m_bAutoMenuEnable is cleared). Hovering an item or button shows GetMessageString in the status
// bar; a button's tooltip is GetToolTipText.
#include "platform/ui/command.h"
#include "platform/ui/menu.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <vector>

class QMenu;
class QMenuBar;
class QShortcut;
class QTimer;

namespace platform {

class CToolBar;

class CFrameWnd : public QMainWindow, public CCmdTarget {
    Q_OBJECT
public:
    explicit CFrameWnd(QWidget* parent = nullptr);
    ~CFrameWnd() override;

    // The program's main frame: the first frame created, unless set otherwise. Menus and toolbars
    // that have no frame among their parents send their commands there.
    static CFrameWnd* GetMainFrame();
    static void SetMainFrame(CFrameWnd* pFrame);
    // The frame among the parents of obj (the object itself included), else the main frame.
    static CFrameWnd* FromObject(const QObject* obj);

    // Shows the items of a top-level menu in the frame's menu bar. Changes made to that menu
    // afterwards (insert, remove) show at once. An invalid menu empties the bar.
    void SetMenu(const CMenu& menu);
    // The menu shown in the bar (the handle on which position and command operations act).
    CMenu GetMenu() const { return m_menu; }
    // Loads menu resource nID and shows it. False when the resource is missing.
    bool LoadFrameMenu(unsigned nID);
    // Loads the accelerator table nID (key -> command) in place of the current one.
    bool LoadAccelTable(unsigned nID);

    // Entry of every command. The default drops a disabled command and routes the others;
    // override to intercept commands and call the base for the rest. True when a handler ran.
    virtual bool OnCommand(unsigned nID);
    // The targets a command tries, in order. The default: this frame, then the application.
    virtual CCmdChain GetCommandChain();
    // Status-bar prompt of a command: the string nID up to the first line break.
    virtual QString GetMessageString(unsigned nID) const;
    // Tooltip of a toolbar button: the part of the string nID after the first line break.
    virtual QString GetToolTipText(unsigned nID) const;

    // Runs the update handlers of the items of one pop-up (called when it is about to show),
    // after the program's preparer has brought its variable items up to date.
    void UpdateMenuPopup(QMenu* popup);
    // The program's preparer of pop-ups (the recent-file list): it may add and remove items.
    static void SetPopupPreparer(std::function<void(QMenu*)> preparer);
    // Runs the update handlers of the buttons of every toolbar of this frame.
    void UpdateToolBars();
    // Interval of the idle update of the toolbars, in milliseconds (250 by default).
    void SetIdleUpdateInterval(int msec);

    // Disable commands without a handler (the default).
    bool m_bAutoMenuEnable = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SyncMenuBar();

    CMenu m_menu;
    QMenu* m_pOwnedMenu = nullptr; // a menu loaded by LoadFrameMenu
    std::vector<QShortcut*> m_accels;
    QTimer* m_pIdleTimer = nullptr;
};

} // namespace platform
