// Menu items of the remote upload: the popup "GPRS设置" before "帮助" in the document menus 129
// and 200 (and, with the port choice and the resume command only, in the frame menu 128), and
// the report upload in the document menus' file popup.
#include "platform/ui/menu.h"
#include "platform/ui/stringtable.h"
#include "resource_menus.h"
#include "resources.h"

#include <algorithm>

namespace resources {

namespace {
using namespace platform;

bool IsHelpPopup(const MenuItemDef& item) {
    return (item.nFlags & mf::Popup) && (item.text.rfind("帮助", 0) == 0 || item.text.rfind("Help", 0) == 0);
}

void AddGprsPopup(unsigned id, MenuItemDef popup, bool withUpload, bool english) {
    const MenuResource* found = FindMenuResource(id);
    if (!found)
        return;
    MenuResource menu = *found;
    auto help = std::find_if(menu.items.begin(), menu.items.end(), IsHelpPopup);
    menu.items.insert(help, std::move(popup));
    if (withUpload && !menu.items.empty()) {
        auto& file = menu.items.front().items;
        auto at = std::find_if(file.begin(), file.end(), [](const MenuItemDef& i) { return i.nID == 32986; });
        if (at != file.end())
            ++at;
        file.insert(at, MenuItem(english ? "Upload analysis report..." : "分析结果报告上传...", 33011));
    }
    RegisterMenu(std::move(menu));
}
} // namespace

void RegisterMenus_Upload() {
    auto docPopup = [](bool en) {
        auto t = [en](const char* zh, const char* e) { return std::string(en ? e : zh); };
        return MenuPopup(t("GPRS设置", "GPRS"),
                         {MenuItem(t("串口号选择", "Port"), 32920), MenuItem(t("注册", "Register"), 32921),
                          MenuItem(t("恢复GPRS传输", "Resume GPRS"), 32924), MenuSeparator(),
                          MenuItem(t("开始上传", "Upload on"), 32913),
                          MenuItem(t("停止上传", "Upload off"), 32914)});
    };
    AddGprsPopup(IDR_QEL_VZIVTYPE, docPopup(false), true, false);
    AddGprsPopup(IDR_QEL_VZIVTYPE_EN, docPopup(true), true, true);
    AddGprsPopup(IDR_MAINFRAME,
                 MenuPopup("GPRS设置", {MenuItem("串口号选择", 32920), MenuItem("恢复GPRS传输", 32924)}),
                 false, false);
    RegisterStrings(
        {{33011, "上传PDF报告（实时输出PDF报告，并上传，上传之前请在打印设置里设置好报告包含的内容及其格"
                 "式）"}});
}

} // namespace resources
