// The context menu of a curve: 176 in Chinese, 202 in English; the curve appends its picture item.
#include "platform/ui/menu.h"
#include "resources.h"

namespace resources {

// The loop body runs twice: en = false registers menu 176 with the Chinese texts, en = true menu
// 202 with the English ones. Both come from one item list, so they cannot differ in commands,
// order or separators.
void RegisterMenus_Graph() {
    using namespace platform;
    for (bool en : {false, true}) {
        auto t = [en](const char* zh, const char* e) { return std::string(en ? e : zh); };
        // The command ids do not depend on en, so a handler can serve either menu without knowing
        // its language. A new item needs both texts in its t() call.
        RegisterMenu(
            {en ? 202u : 176u,
             {MenuPopup(t("曲线", "Curve"), {
                                                MenuItem(t("删除本级", "delete current level"), 32971),
                                                MenuItem(t("删除本次读数", "Delete current record"), 32972),
                                                MenuItem(t("更改荷载值", "Change load value"), 32973),
                                                MenuItem(t("移动到...", "move to..."), 32974),
                                                MenuSeparator(),
                                                MenuItem(t("曲线反向", "Curve inversion"), 32952),
                                                MenuItem(t("曲线平移", "Curve translation"), 32953),
                                                MenuItem(t("标记", "mark"), 32954),
                                                MenuItem(t("清除标记", "clear marks"), 32955),
                                            })}});
    }
}

} // namespace resources
