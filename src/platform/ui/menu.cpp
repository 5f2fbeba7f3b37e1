/*
 * Turns registered menu tables into Qt menus and lets callers read, edit and run them through a
 * handle that holds just a widget pointer. Lookups by position stay in the handle's own menu,
 * while lookups by command id search its pop-ups too and report which menu holds the item. Items
 * built here send their command to their frame when triggered, and pop-ups refresh their items
 * through the frame before they show. Both steps are switched off by a shared counter while a
 * pop-up is tracked, because the caller then gets the id. The resource table has a lock; the
 * counter has none and belongs to the UI thread.
 */
#include "platform/ui/menu.h"

#include "platform/ui/commandaction.h"
#include "platform/ui/commandframe.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <map>
#include <mutex>

namespace platform {

namespace {

std::mutex g_resourceMutex;
// A function-local static is built on first use, so a menu can be registered even from another
// file's static initializer. Callers hold g_resourceMutex while they use the map.
std::map<unsigned, MenuResource>& Resources() {
    static std::map<unsigned, MenuResource> s_resources;
    return s_resources;
}

// A count rather than a flag, so that a tracked pop-up started inside another one does not end the
// outer one's tracking when it closes.
int g_nTracking = 0;

// Every command item of a built menu sends its command to the frame it belongs to, unless the
// pop-up runs inside TrackPopupMenu, whose caller decides.
void ConnectItem(QAction* action) {
    // The action is also the context object, so the connection goes away with it and the captured
    // pointer cannot outlive it. The check is restored before the early returns, since Qt toggles
    // a checkable action before it emits triggered, tracked pop-up or not.
    QObject::connect(action, &QAction::triggered, action, [action] {
        RestoreActionCheck(action);
        if (IsTrackingPopup())
            return;
        const unsigned nID = ActionCommandId(action);
        if (nID == 0)
            return;
        // The frame is looked up at each trigger, so no frame pointer is stored with the item.
        if (CFrameWnd* frame = CFrameWnd::FromObject(action))
            frame->OnCommand(nID);
    });
}

// Nested pop-ups are made here as well, so each level asks the frame for an update just before it
// opens, not once for the whole tree.
QMenu* NewPopup(const QString& title, QWidget* parent) {
    auto* menu = new QMenu(title, parent);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        if (IsTrackingPopup())
            return;
        if (CFrameWnd* frame = CFrameWnd::FromObject(menu))
            frame->UpdateMenuPopup(menu);
    });
    return menu;
}

// Works one way: it disables or checks, and a missing flag leaves the action as it was. Radio
// counts only together with Checked.
void ApplyState(QAction* action, unsigned nFlags) {
    if (nFlags & (mf::Grayed | mf::Disabled))
        action->setEnabled(false);
    if (nFlags & mf::Checked)
        SetActionCheck(action, 1, (nFlags & mf::Radio) != 0);
}

// Recurses once per pop-up level. Separator is tested first, so it wins over Popup when both are
// set, and a pop-up's nID is not read. Every action and pop-up gets the holder as parent and is
// destroyed with it.
void AddItems(QWidget* holder, const std::vector<MenuItemDef>& items) {
    for (const MenuItemDef& def : items) {
        const QString text = QString::fromStdString(def.text);
        if (def.nFlags & mf::Separator) {
            auto* sep = new QAction(holder);
            sep->setSeparator(true);
            holder->addAction(sep);
        } else if (def.nFlags & mf::Popup) {
            QMenu* sub = NewPopup(text, holder);
            AddItems(sub, def.items);
            ApplyState(sub->menuAction(), def.nFlags);
            holder->addAction(sub->menuAction());
        } else {
            auto* action = new QAction(text, holder);
            SetActionCommandId(action, def.nID);
            ApplyState(action, def.nFlags);
            ConnectItem(action);
            holder->addAction(action);
        }
    }
}

// Searches depth first in item order: with a pop-up holding command 5 ahead of a plain item 5, the
// one inside the pop-up is found. Pop-ups and separators never match by id. ppHolder is written
// only on a match, so the caller's starting value survives a miss.
QAction* FindIn(QWidget* holder, unsigned nID, QWidget** ppHolder) {
    for (QAction* a : holder->actions()) {
        if (a->menu()) {
            if (QAction* found = FindIn(a->menu(), nID, ppHolder))
                return found;
        } else if (!a->isSeparator() && ActionCommandId(a) == nID) {
            if (ppHolder)
                *ppHolder = holder;
            return a;
        }
    }
    return nullptr;
}

// A separator reports that flag alone. Disabled and Grayed both come back as Grayed, since Qt has
// one disabled state; a disabled, checked radio item gives 0x0001 + 0x0008 + 0x0200 = 0x0209.
unsigned StateOf(const QAction* a) {
    unsigned n = 0;
    if (a->isSeparator())
        return mf::Separator;
    if (a->menu())
        n |= mf::Popup;
    if (!a->isEnabled())
        n |= mf::Grayed;
    if (a->isCheckable() && a->isChecked())
        n |= mf::Checked;
    if (ActionRadio(a))
        n |= mf::Radio;
    return n;
}

} // namespace

bool IsTrackingPopup() {
    return g_nTracking > 0;
}

void RegisterMenu(MenuResource resource) {
    std::lock_guard lock(g_resourceMutex);
    const unsigned id = resource.nID;
    Resources()[id] = std::move(resource);
}

// The lock covers the lookup only. The pointer stays valid afterwards because std::map does not
// move its nodes, but registering the same id again replaces the contents behind it.
const MenuResource* FindMenuResource(unsigned nID) {
    std::lock_guard lock(g_resourceMutex);
    auto it = Resources().find(nID);
    return it == Resources().end() ? nullptr : &it->second;
}

QString MenuItemKey(const QString& parentKey, int nPos) {
    return parentKey + '|' + QString::number(nPos);
}

CMenu CMenu::LoadMenu(unsigned nID, QWidget* pOwner) {
    const MenuResource* res = FindMenuResource(nID);
    return res ? Build(*res, pOwner) : CMenu();
}

CMenu CMenu::Build(const MenuResource& resource, QWidget* pOwner) {
    // The untitled QMenu serves as a container for the top-level items, and its object name
    // carries the resource id, such as "menu128".
    QMenu* holder = NewPopup(QString(), pOwner);
    holder->setObjectName(QStringLiteral("menu%1").arg(resource.nID));
    AddItems(holder, resource.items);
    return CMenu(holder);
}

CMenu CMenu::CreatePopupMenu(QWidget* pOwner) {
    return CMenu(NewPopup(QString(), pOwner));
}

QMenu* CMenu::GetQMenu() const {
    return qobject_cast<QMenu*>(m_pWidget);
}

unsigned CMenu::CommandId(const QAction* action) {
    return ActionCommandId(action);
}

int CMenu::GetMenuItemCount() const {
    return m_pWidget ? int(m_pWidget->actions().size()) : -1;
}

unsigned CMenu::GetMenuItemID(int nPos) const {
    // A negative position needs no test of its own: -1 becomes 0xFFFFFFFF, fails the range check
    // in ItemAt and gives kMenuNone.
    QAction* a = ItemAt(unsigned(nPos), mf::ByPosition);
    if (!a || a->menu())
        return kMenuNone;
    return a->isSeparator() ? 0 : ActionCommandId(a);
}

CMenu CMenu::GetSubMenu(int nPos) const {
    QAction* a = ItemAt(unsigned(nPos), mf::ByPosition);
    return CMenu(a && a->menu() ? a->menu() : nullptr);
}

QString CMenu::GetMenuString(unsigned nItem, unsigned nFlags) const {
    QAction* a = ItemAt(nItem, nFlags);
    return a ? a->text() : QString();
}

unsigned CMenu::GetMenuState(unsigned nItem, unsigned nFlags) const {
    QAction* a = ItemAt(nItem, nFlags);
    return a ? StateOf(a) : kMenuNone;
}

bool CMenu::SetMenuItemText(unsigned nItem, const QString& text, unsigned nFlags) {
    QAction* a = ItemAt(nItem, nFlags);
    if (!a || a->isSeparator())
        return false;
    // A pop-up's text is changed through its title, which Qt passes on to the menu action shown in
    // the holder.
    if (a->menu())
        a->menu()->setTitle(text);
    else
        a->setText(text);
    return true;
}

// Creates the item without placing it; the caller must insert it. A separator returns early, so it
// has no command id and no connection.
QAction* CMenu::NewItem(unsigned nFlags, unsigned nID, const QString& text) const {
    auto* a = new QAction(text, m_pWidget);
    if (nFlags & mf::Separator) {
        a->setSeparator(true);
        return a;
    }
    SetActionCommandId(a, nID);
    ApplyState(a, nFlags);
    ConnectItem(a);
    return a;
}

bool CMenu::AppendMenu(unsigned nFlags, unsigned nIDNewItem, const QString& text) {
    // The count is one past the last position, so with 3 items position 3 finds nothing and the
    // insert goes to the end. Without a widget the count is -1, and InsertMenu refuses before
    // using it.
    return InsertMenu(unsigned(GetMenuItemCount()), nFlags | mf::ByPosition, nIDNewItem, text);
}

bool CMenu::AppendPopup(const CMenu& popup, const QString& text, unsigned nFlags) {
    return InsertPopup(unsigned(GetMenuItemCount()), nFlags | mf::ByPosition, popup, text);
}

// By position, a null `before` is a valid result meaning the end, and holder stays as the caller
// set it. By command, a miss is a failure, because there is no place to infer.
bool CMenu::InsertPoint(unsigned nPosition, unsigned nFlags, QWidget*& holder, QAction*& before) const {
    if (nFlags & mf::ByPosition) {
        before = ItemAt(nPosition, mf::ByPosition);
        return true;
    }
    before = ItemAt(nPosition, mf::ByCommand, &holder);
    return before != nullptr;
}

bool CMenu::InsertMenu(unsigned nPosition, unsigned nFlags, unsigned nIDNewItem, const QString& text) {
    if (!m_pWidget)
        return false;
    QWidget* holder = m_pWidget;
    QAction* before = nullptr;
    if (!InsertPoint(nPosition, nFlags, holder, before))
        return false;
    // The item is created through a handle on the real holder, which may be a nested pop-up, so
    // that it is owned by the menu it appears in. DeleteMenu relies on that parent.
    QAction* a = CMenu(holder).NewItem(nFlags, nIDNewItem, text);
    holder->insertAction(before, a);
    return true;
}

bool CMenu::InsertPopup(unsigned nPosition, unsigned nFlags, const CMenu& popup, const QString& text) {
    QMenu* sub = popup.GetQMenu();
    if (!m_pWidget || !sub)
        return false;
    QWidget* holder = m_pWidget;
    QAction* before = nullptr;
    if (!InsertPoint(nPosition, nFlags, holder, before))
        return false;
    sub->setTitle(text);
    // State goes on the menu action, since that is the pop-up's entry in the holder. The pop-up
    // keeps its own Qt parent.
    ApplyState(sub->menuAction(), nFlags & ~mf::ByPosition);
    holder->insertAction(before, sub->menuAction());
    return true;
}

bool CMenu::RemoveMenu(unsigned nItem, unsigned nFlags) {
    QWidget* holder = m_pWidget;
    QAction* a = ItemAt(nItem, nFlags, &holder);
    if (!a)
        return false;
    // Qt only detaches the action here; its parent still owns it. By command, holder is by now the
    // nested menu where the item was found.
    holder->removeAction(a);
    return true;
}

bool CMenu::DeleteMenu(unsigned nItem, unsigned nFlags) {
    QWidget* holder = m_pWidget;
    QAction* a = ItemAt(nItem, nFlags, &holder);
    if (!a)
        return false;
    holder->removeAction(a);
    // A plain action is deleted only if this menu owns it; one borrowed from another parent is
    // just taken out.
    if (QMenu* sub = a->menu())
        delete sub; // takes its menu action with it
    else if (a->parent() == holder)
        delete a;
    return true;
}

// Deletes the widget with its children but clears this handle alone, so other copies must not be
// used afterwards.
void CMenu::DestroyMenu() {
    delete m_pWidget;
    m_pWidget = nullptr;
}

unsigned CMenu::EnableMenuItem(unsigned nItem, unsigned nEnable) {
    QAction* a = ItemAt(nItem, nEnable);
    if (!a)
        return kMenuNone;
    // Lookup mode and new state share one argument: 0x0401 finds the item by position and grays
    // it. The old state must be read before the change.
    const unsigned prev = a->isEnabled() ? mf::Enabled : mf::Grayed;
    a->setEnabled((nEnable & (mf::Grayed | mf::Disabled)) == 0);
    return prev;
}

unsigned CMenu::CheckMenuItem(unsigned nItem, unsigned nCheck) {
    QAction* a = ItemAt(nItem, nCheck);
    if (!a)
        return kMenuNone;
    const unsigned prev = (a->isCheckable() && a->isChecked()) ? mf::Checked : mf::Unchecked;
    SetActionCheck(a, (nCheck & mf::Checked) ? 1 : 0, false);
    return prev;
}

bool CMenu::CheckMenuRadioItem(unsigned nFirst, unsigned nLast, unsigned nItem, unsigned nFlags) {
    QWidget* holder = m_pWidget;
    QAction* target = ItemAt(nItem, nFlags, &holder);
    if (!target)
        return false;
    // Only the menu holding the target is walked, so equal ids elsewhere keep their marks. For
    // commands 10 to 12 with nItem 11, items 10 and 12 are cleared and 11 is marked. Positions
    // count separators, and the target is recognised by pointer, not by range.
    const QList<QAction*> items = holder->actions();
    for (int i = 0; i < items.size(); ++i) {
        QAction* a = items[i];
        if (a->isSeparator() || a->menu())
            continue;
        const unsigned key = (nFlags & mf::ByPosition) ? unsigned(i) : ActionCommandId(a);
        if (a == target)
            SetActionCheck(a, 1, true);
        else if (key >= nFirst && key <= nLast)
            SetActionCheck(a, 0, false);
    }
    return true;
}

QAction* CMenu::FindCommand(unsigned nID) const {
    return m_pWidget ? FindIn(m_pWidget, nID, nullptr) : nullptr;
}

QAction* CMenu::FindByKey(const QString& key) const {
    if (!m_pWidget || !key.startsWith('|'))
        return nullptr;
    // "|0|3" becomes "0" and "3": the first picks item 0 and steps into its pop-up, the second
    // picks item 3 there. A key going below a plain item meets a null holder and fails, and "|"
    // alone fails on its empty number.
    const QStringList parts = key.mid(1).split('|');
    QWidget* holder = m_pWidget;
    QAction* a = nullptr;
    for (const QString& part : parts) {
        if (!holder)
            return nullptr;
        bool ok = false;
        const int pos = part.toInt(&ok);
        const QList<QAction*> items = holder->actions();
        if (!ok || pos < 0 || pos >= items.size())
            return nullptr;
        a = items[pos];
        holder = a->menu();
    }
    return a;
}

// A command at the top level gives back this same menu, not a pop-up below it.
CMenu CMenu::FindPopupContaining(unsigned nID) const {
    QWidget* holder = nullptr;
    if (!m_pWidget || !FindIn(m_pWidget, nID, &holder))
        return CMenu();
    return CMenu(holder);
}

unsigned CMenu::TrackPopupMenu(QPoint screenPos) const {
    QMenu* menu = GetQMenu();
    if (!menu)
        return 0;
    // exec blocks until the pop-up closes, and triggered fires within it, so the counter must
    // surround the call. A dismissed pop-up gives null and so 0, which makes a chosen item with id
    // 0 look the same.
    ++g_nTracking;
    QPointer<QAction> chosen = menu->exec(screenPos);
    --g_nTracking;
    return chosen ? ActionCommandId(chosen) : 0;
}

unsigned CMenu::TrackPopupMenu(QPoint screenPos, CCmdTarget* pOwner) const {
    // Tracking has ended when this returns, so menus opened by the command update and send
    // commands normally. A frame gets the id through OnCommand, as from a menu item; another
    // target is run as a chain of one.
    const unsigned nID = TrackPopupMenu(screenPos);
    if (nID != 0 && pOwner) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(pOwner))
            frame->OnCommand(nID);
        else
            ExecuteCommand(CCmdChain::Single(pOwner), nID);
    }
    return nID;
}

// ByCommand is 0, so the absence of ByPosition means a search by id through all levels.
QAction* CMenu::ItemAt(unsigned nItem, unsigned nFlags, QWidget** ppHolder) const {
    if (!m_pWidget)
        return nullptr;
    if (nFlags & mf::ByPosition) {
        const QList<QAction*> items = m_pWidget->actions();
        if (nItem >= unsigned(items.size()))
            return nullptr;
        if (ppHolder)
            *ppHolder = m_pWidget;
        return items[int(nItem)];
    }
    return FindIn(m_pWidget, nItem, ppHolder);
}

} // namespace platform
