// Menu items of running a test: the popup "试验(&R)" after "窗口" in the document menus 129 and
// 200 (after "窗口", so the chart popup keeps its position).
#include "platform/ui/menu.h"
#include "platform/ui/stringtable.h"
#include "resource_menus.h"
#include "resources.h"

#include <algorithm>

namespace resources {

namespace {
using namespace platform;

// Edits a copy of an already registered menu and registers it again under the same id; en only
// picks the texts. A menu that is not registered, or has no window popup, is left as it was. The
// popup is inserted without looking for an earlier one, so call this once per menu; the done flag
// in RegisterAll sees to that.
void AddRunPopup(unsigned id, bool en) {
    const MenuResource* found = FindMenuResource(id);
    if (!found)
        return;
    MenuResource menu = *found;
    auto t = [en](const char* zh, const char* e) { return std::string(en ? e : zh); };
    // rfind(text, 0) == 0 is a prefix test: "窗口(&W)" matches "窗口" whatever mnemonic follows.
    auto window = std::find_if(menu.items.begin(), menu.items.end(), [](const MenuItemDef& item) {
        return (item.nFlags & mf::Popup) &&
               (item.text.rfind("窗口", 0) == 0 || item.text.rfind("Window", 0) == 0);
    });
    if (window == menu.items.end())
        return;
    // The window popup has index 4 in documentMenu, so this one gets 5: file to chart keep 0 to 3,
    // and the network popup moves from 5 to 6.
    menu.items.insert(
        window + 1, MenuPopup(t("试验(&R)", "Test(&R)"),
                              {MenuItem(t("开始实验", "Start the test"), 32887),
                               MenuItem(t("暂停实验", "Pause the test"), 32851),
                               MenuItem(t("结束实验", "End the test"), 32853),
                               MenuItem(t("下级荷载", "Next level"), 32854),
                               MenuItem(t("设置下级荷载", "Set next load"), 32858), MenuSeparator(),
                               MenuItem(t("调表", "Adjusting"), 32855), MenuItem(t("侦测", "Detect"), 32856),
                               MenuSeparator(), MenuItem(t("启用保护", "Protection on"), 32893),
                               MenuItem(t("关闭保护", "Protection off"), 32894), MenuSeparator(),
                               MenuItem(t("获取GPS位置", "Position from the box"), 32938),
                               MenuItem(t("GPS位置信息", "Position"), 32940)}));
    // The alarm settings in the settings popup.
    auto settings = std::find_if(menu.items.begin(), menu.items.end(), [](const MenuItemDef& item) {
        return (item.nFlags & mf::Popup) &&
               (item.text.rfind("参数", 0) == 0 || item.text.rfind("Param", 0) == 0);
    });
    // The settings popup is searched for after the insert because inserting may invalidate
    // iterators into menu.items. Without a match the run popup is still registered.
    if (settings != menu.items.end()) {
        settings->items.push_back(MenuItem(t("速度设置", "Speed setting"), 32926));
        settings->items.push_back(MenuItem(t("报警设置", "Alarm settings"), 32863));
    }
    RegisterMenu(std::move(menu));
}
} // namespace

void RegisterMenus_Run() {
    // Both menus must be registered by now, so RegisterMenus_Shell has to run first.
    AddRunPopup(IDR_QEL_VZIVTYPE, false);
    AddRunPopup(IDR_QEL_VZIVTYPE_EN, true);
    // Prompts and tooltips of the run-control toolbar.
    platform::RegisterStrings({{32851, "暂停实验\n暂停实验"},
                               {32854, "下级荷载\n下级荷载"},
                               {32855, "调表\n调表"},
                               {32856, "侦测\n侦测"},
                               {32887, "开始实验\n开始实验"}});
}

} // namespace resources
