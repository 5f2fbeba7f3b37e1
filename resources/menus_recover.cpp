// The recover-project command in the "文件" popup of the frame menu 128 and the document menus
// 129 and 200, after the manual-record command.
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
    auto manual =
        std::find_if(items.begin(), items.end(), [](const MenuItemDef& item) { return item.nID == 32821; });
    items.insert(manual == items.end() ? items.end() : manual + 1,
                 MenuItem(en ? "Recover project" : "恢复工程", 32867));
    RegisterMenu(std::move(menu));
}
} // namespace

void RegisterMenus_Recover() {
    AddRecoverItem(IDR_MAINFRAME, false);
    AddRecoverItem(IDR_QEL_VZIVTYPE, false);
    AddRecoverItem(IDR_QEL_VZIVTYPE_EN, true);
}

} // namespace resources
