// The recover-project command in the "文件" popup of the frame menu 128 (after the manual-record
// command) and of the document menus 129 and 200 (before "重新启动"). Language files address
// pop-ups by their position, so the item goes after the document menus' "打印>>" pop-up.
#include "platform/ui/menu.h"
#include "resource_menus.h"
#include "resources.h"

#include <algorithm>

namespace resources {

namespace {
using namespace platform;

void AddRecoverItem(unsigned id, bool en) {
    const MenuResource* found = FindMenuResource(id);
    if (!found)
        return;
    MenuResource menu = *found;
    auto file = std::find_if(menu.items.begin(), menu.items.end(), [](const MenuItemDef& item) {
        return (item.nFlags & mf::Popup) &&
               (item.text.rfind("文件", 0) == 0 || item.text.rfind("File", 0) == 0);
    });
    if (file == menu.items.end())
        return;
    auto& items = file->items;
    if (std::any_of(items.begin(), items.end(), [](const MenuItemDef& item) { return item.nID == 32867; }))
        return;
    const unsigned after = id == IDR_MAINFRAME ? 32821 : 0;
    auto at = std::find_if(items.begin(), items.end(), [after](const MenuItemDef& item) {
        return after ? item.nID == after : item.nID == 32905; // restart
    });
    if (after && at != items.end())
        ++at;
    items.insert(at, MenuItem(en ? "Recover project" : "恢复工程", 32867));
    RegisterMenu(std::move(menu));
}
} // namespace

void RegisterMenus_Recover() {
    AddRecoverItem(IDR_MAINFRAME, false);
    AddRecoverItem(IDR_QEL_VZIVTYPE, false);
    AddRecoverItem(IDR_QEL_VZIVTYPE_EN, true);
}

} // namespace resources
