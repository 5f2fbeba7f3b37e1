#pragma once
// Menus built at run time from resource tables. A menu resource is a tree of pop-ups and items;
// each item carries its command id. CMenu is a handle on a built menu (a QMenu, or a QMenuBar),
// with the operations by position and by command id that frames and language files use.
//
// Writing a menu resource (resources/, registered once at start):
//
//     using namespace platform;
//     RegisterMenu({128, {
//         MenuPopup("文件(&F)", {
//             MenuPopup("语言", {MenuItem("默认", 33033)}),
//             MenuItem("打开文件(&O)...\tCtrl+O", 57601),
//             MenuSeparator(),
//             MenuItem("重新启动", 32905),
//         }),
//         MenuPopup("帮助(&H)", {MenuItem("关于 QEL静载分析软件(&A)...", 57664)}),
//     }});
//
// Position keys: a pop-up item is known by the key of the pop-up that holds it (empty at the top
// level) + "|" + its position counted from 0, separators included: "|0" is the first top-level
// pop-up, "|0|3" the fourth item of it. Command items are known by their command id.
#include <QPoint>
#include <QString>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace platform {

class CCmdTarget;

// Item flags of resources and of the CMenu operations.
namespace mf {
inline constexpr unsigned ByCommand = 0x0000;  // nItem is a command id (searched in pop-ups too)
inline constexpr unsigned ByPosition = 0x0400; // nItem is a position in this menu
inline constexpr unsigned Enabled = 0x0000;
inline constexpr unsigned Grayed = 0x0001;
inline constexpr unsigned Disabled = 0x0002;
inline constexpr unsigned Unchecked = 0x0000;
inline constexpr unsigned Checked = 0x0008;
inline constexpr unsigned Popup = 0x0010;
inline constexpr unsigned Radio = 0x0200; // the check mark is a radio mark
inline constexpr unsigned Separator = 0x0800;
} // namespace mf

// GetMenuItemID of a pop-up item, and GetMenuState of a missing item.
inline constexpr unsigned kMenuNone = 0xFFFFFFFFu;

struct MenuItemDef {
    std::string text; // UTF-8; "&" before the access key, "\t" before the shortcut text
    unsigned nID = 0; // command id; 0 for separators and pop-ups
    unsigned nFlags = 0;
    std::vector<MenuItemDef> items; // pop-up contents
};

inline MenuItemDef MenuItem(std::string text, unsigned nID, unsigned nFlags = 0) {
    return {std::move(text), nID, nFlags, {}};
}
inline MenuItemDef MenuPopup(std::string text, std::vector<MenuItemDef> items, unsigned nFlags = 0) {
    return {std::move(text), 0, nFlags | mf::Popup, std::move(items)};
}
inline MenuItemDef MenuSeparator() {
    return {{}, 0, mf::Separator, {}};
}

struct MenuResource {
    unsigned nID = 0;
    std::vector<MenuItemDef> items; // the top level: usually pop-ups
};

// The table of menu resources. A second registration of an id replaces the first.
void RegisterMenu(MenuResource resource);
const MenuResource* FindMenuResource(unsigned nID);

// Key of the item at nPos of the pop-up whose key is parentKey: parentKey + "|" + nPos.
QString MenuItemKey(const QString& parentKey, int nPos);

// A handle on a built menu. Copies refer to the same menu; the widgets belong to their Qt parent.
class CMenu {
public:
    CMenu() = default;
    explicit CMenu(QWidget* menuOrBar) : m_pWidget(menuOrBar) {}

    // Builds the registered resource nID as a top-level menu. Its widget is a hidden QMenu that
    // holds the top-level items; a frame shows them in its menu bar (CFrameWnd::SetMenu). The
    // owner is the widget's parent (commands reach the owner's frame). Invalid when nID is not
    // registered.
    static CMenu LoadMenu(unsigned nID, QWidget* pOwner);
    static CMenu Build(const MenuResource& resource, QWidget* pOwner);
    // An empty pop-up menu.
    static CMenu CreatePopupMenu(QWidget* pOwner);

    bool IsValid() const { return m_pWidget != nullptr; }
    QWidget* GetWidget() const { return m_pWidget; }
    QMenu* GetQMenu() const; // null for a menu bar
    bool operator==(const CMenu& o) const { return m_pWidget == o.m_pWidget; }

    int GetMenuItemCount() const;
    // The command id at nPos; 0 for a separator; kMenuNone for a pop-up or a position out of range.
    unsigned GetMenuItemID(int nPos) const;
    // The pop-up at nPos, else an invalid menu.
    CMenu GetSubMenu(int nPos) const;
    // Text of an item (by command or by position); empty when missing.
    QString GetMenuString(unsigned nItem, unsigned nFlags) const;
    // mf flags of an item (Grayed, Checked, Radio, Popup, Separator); kMenuNone when missing.
    unsigned GetMenuState(unsigned nItem, unsigned nFlags) const;

    // Sets the text of one item, by position or by command, keeping its kind and state.
    bool SetMenuItemText(unsigned nItem, const QString& text, unsigned nFlags);

    // Adds a command item (nFlags: Grayed, Checked, Radio) or a separator (mf::Separator).
    bool AppendMenu(unsigned nFlags, unsigned nIDNewItem = 0, const QString& text = {});
    bool AppendPopup(const CMenu& popup, const QString& text, unsigned nFlags = 0);
    // Inserts before the item nPosition (by position or by command); a position at the end or
    // beyond appends.
    bool InsertMenu(unsigned nPosition, unsigned nFlags, unsigned nIDNewItem = 0, const QString& text = {});
    bool InsertPopup(unsigned nPosition, unsigned nFlags, const CMenu& popup, const QString& text);
    // Takes an item out; a pop-up stays alive (it can be inserted again).
    bool RemoveMenu(unsigned nItem, unsigned nFlags);
    // Takes an item out and destroys a pop-up with it.
    bool DeleteMenu(unsigned nItem, unsigned nFlags);
    void DestroyMenu();

    // nEnable: mf::Enabled, Grayed or Disabled, with ByCommand or ByPosition. Returns the previous
    // state (Enabled or Grayed), kMenuNone when missing.
    unsigned EnableMenuItem(unsigned nItem, unsigned nEnable);
    // nCheck: mf::Checked or Unchecked, with ByCommand or ByPosition. Returns the previous state.
    unsigned CheckMenuItem(unsigned nItem, unsigned nCheck);
    // Puts a radio mark on nItem and clears the marks of the other items in nFirst..nLast (command
    // ids or positions). False when nItem is missing.
    bool CheckMenuRadioItem(unsigned nFirst, unsigned nLast, unsigned nItem, unsigned nFlags);

    // The first item with that command id, here or in any pop-up below.
    QAction* FindCommand(unsigned nID) const;
    // The item at a position key ("|0|3"), else null.
    QAction* FindByKey(const QString& key) const;
    // The pop-up holding the command nID (at any depth), else invalid.
    CMenu FindPopupContaining(unsigned nID) const;

    // Shows this pop-up at a screen point and returns the chosen command id (0 when dismissed).
    // No update handler runs and no frame receives the command: the caller decides what runs.
    unsigned TrackPopupMenu(QPoint screenPos) const;
    // The same, then the chosen command runs through the owner (as the command of a frame).
    unsigned TrackPopupMenu(QPoint screenPos, CCmdTarget* pOwner) const;

    // Command id stored on an item (0 for separators and pop-ups).
    static unsigned CommandId(const QAction* action);

private:
    QAction* ItemAt(unsigned nItem, unsigned nFlags, QWidget** ppHolder = nullptr) const;
    // Where an insert goes: by position, before the item there (none: at the end) in this menu;
    // by command, before the item with that command in the menu that holds it (false: no item).
    bool InsertPoint(unsigned nPosition, unsigned nFlags, QWidget*& holder, QAction*& before) const;
    QAction* NewItem(unsigned nFlags, unsigned nID, const QString& text) const;

    QWidget* m_pWidget = nullptr;
};

// True while a pop-up runs inside TrackPopupMenu: its items then reach no frame.
bool IsTrackingPopup();

} // namespace platform
