// Dialog templates of the loading scheme: the document's dialog 134 and the new-test wizard's
// page 143 carry the same controls.
#include "platform/ui/dialog.h"
#include "platform/ui/dialogtemplate.h"
#include "resources.h"

namespace resources {
namespace {
using namespace platform;
using K = CtlKind;
constexpr unsigned TS = ctl::TabStop;
// Edit fields scroll sideways, so long values are not cut off at the field width.
constexpr unsigned ED = ctl::TabStop | ctl::AutoHScroll;

// Returns the control list for both forms, so that a change to the layout reaches both. The wizard
// flag changes just three things: the captions of check boxes 1222 and 1223 and the ID of the
// hidden unit group box. Every call builds a fresh vector that the caller can extend.
std::vector<DlgItemTemplate> SchemeItems(bool wizard) {
    std::vector<DlgItemTemplate> v = {
        {K::GroupBox, 1377, "参数设置", 7, 4, 278, 74},
        {K::Static, 1378, "压力传感器参数:", 14, 17, 66, 8},
        {K::Edit, 1601, "", 82, 15, 60, 12, ED},
        {K::Button, 1602, "系数换算", 150, 14, 60, 14, TS},
        {K::Static, 1340, "荷载分級方式:", 14, 32, 66, 8},
        {K::ComboDropList, 1339, "", 82, 30, 60, 60, TS},
        {K::Static, 1329, "最大荷载值(kN):", 14, 47, 66, 8},
        {K::Edit, 1595, "", 82, 45, 60, 12, ED},
        {K::Static, 1330, "首级荷载(kN):", 150, 47, 62, 8},
        {K::Edit, 1596, "", 214, 45, 60, 12, ED},
        {K::Static, 1331, "单级加荷值(kN):", 14, 62, 66, 8},
        {K::Edit, 1597, "", 82, 60, 60, 12, ED},
        {K::Static, 1700, "", 150, 58, 132, 19},

        {K::GroupBox, 1379, "稳定标准", 7, 80, 140, 56},
        {K::Static, 1380, "维荷时间(分):", 14, 93, 62, 8},
        {K::Edit, 1598, "", 84, 91, 56, 12, ED | ctl::Disabled},
        {K::Static, 1381, "判稳次数(次):", 14, 107, 62, 8},
        {K::Edit, 1599, "", 84, 105, 56, 12, ED},
        {K::Static, 1382, "稳定沉降(mm):", 14, 121, 62, 8},
        {K::Edit, 1600, "", 84, 119, 56, 12, ED},

        {K::GroupBox, 1383, "显示设置", 152, 80, 133, 56},
        {K::CheckBox, 1222, wizard ? "显示绝对时间" : "显示观测时间", 160, 96, 110, 10, TS},
        {K::CheckBox, 1223, wizard ? "显示压强" : "显示油压", 160, 114, 110, 10, TS},

        {K::GroupBox, 1384, "加/卸载设置", 7, 138, 278, 142},
        {K::Static, 1385, "加载分级:", 14, 151, 40, 8},
        {K::Edit, 1605, "", 56, 149, 40, 12, ED},
        {K::CheckBox, 1603, "自定义荷载", 110, 150, 70, 10, TS},
        {K::GroupBox, 1327, "加载(kPa)", 11, 162, 270, 62},
    };
    const char* loadRows[4] = {"1  -  5 级:", "6  - 10 级:", "11 - 15 级:", "16 - 20 级:"};
    // The step fields are numbered row by row from 1544 to 1563. For r = 2 and c = 3 the ID is
    // 1557, which is step 14, at x 191, y 198. They start disabled, so code has to enable them
    // before anyone can type. The unloading fields start at 1564, directly after the last one, so
    // a fifth row would produce duplicate IDs.
    for (int r = 0; r < 4; ++r) {
        const int y = 174 + 12 * r;
        v.push_back({K::Static, -1, loadRows[r], 15, y + 2, 44, 8});
        for (int c = 0; c < 5; ++c)
            v.push_back({K::Edit, 1544 + 5 * r + c, "", 62 + 43 * c, y, 40, 11, ED | ctl::Disabled});
    }
    v.push_back({K::Static, 1390, "卸载分级:", 14, 229, 40, 8});
    v.push_back({K::Edit, 1594, "", 56, 227, 40, 12, ED});
    v.push_back({K::Static, 1393, "参考规范:", 104, 229, 38, 8});
    v.push_back({K::ComboDropList, 1604, "", 144, 227, 80, 100, TS});
    v.push_back({K::CheckBox, 1623, "快速法", 230, 228, 50, 10, TS});
    v.push_back({K::GroupBox, 1328, "卸载(kPa)", 11, 241, 270, 37});
    const char* unloadRows[2] = {"1  -  5 级:", "6  - 10 级:"};
    // Ten unloading steps continue the numbering from 1564 to 1573 on the same column grid as the
    // loading steps. These fields start disabled too.
    for (int r = 0; r < 2; ++r) {
        const int y = 252 + 12 * r;
        v.push_back({K::Static, -1, unloadRows[r], 15, y + 2, 44, 8});
        for (int c = 0; c < 5; ++c)
            v.push_back({K::Edit, 1564 + 5 * r + c, "", 62 + 43 * c, y, 40, 11, ED | ctl::Disabled});
    }

    v.push_back({K::Static, 1394, "加载定时(分):", 7, 285, 56, 8});
    // Nine loading times, 1574 to 1582, at a pitch of 24: the last one starts at x 256 and ends at
    // 278. The unloading times begin at 1583, so a tenth field would take an ID already in use.
    for (int i = 0; i < 9; ++i)
        v.push_back({K::Edit, 1574 + i, "", 64 + 24 * i, 283, 22, 12, ED});
    v.push_back({K::Static, 1395, "卸载定时(分):", 7, 299, 56, 8});
    // Lies on top of the row's label, which is harmless only while it stays hidden; showing it
    // requires moving or hiding the label 1395.
    v.push_back({K::Edit, 1617, "", 40, 297, 22, 12, ED | ctl::Hidden});
    // Same columns as the loading times above, so field i of both rows lines up: i = 4 gives 1587
    // at x 160, under 1578. The range ends at 1591, and 1592 is the unloading time below.
    for (int i = 0; i < 9; ++i)
        v.push_back({K::Edit, 1583 + i, "", 64 + 24 * i, 297, 22, 12, ED});
    v.push_back({K::Static, 1396, "卸载时间(分):", 7, 313, 56, 8});
    v.push_back({K::Edit, 1592, "", 64, 311, 40, 12, ED});
    v.push_back({K::Static, 1397, "末级时间(分):", 112, 313, 56, 8});
    v.push_back({K::Edit, 1593, "", 168, 311, 40, 12, ED});

    // Kept in both forms, never shown.
    const unsigned H = ctl::Hidden;
    // The one ID that differs between the two forms: code that addresses this box must know which
    // form it is in.
    v.push_back({K::GroupBox, wizard ? 1399 : 1398, "单位", 214, 148, 66, 24, H});
    // By Win32 convention the Group flag starts a radio group, and the second button, which lacks
    // it, joins the same group. The two are thus mutually exclusive.
    v.push_back({K::Radio, 1007, "  kN", 218, 158, 28, 10, TS | ctl::Group | H});
    v.push_back({K::Radio, 1008, "  kPa", 248, 158, 30, 10, TS | H});
    v.push_back({K::Static, 1610, "静态", 186, 151, 20, 8, H});
    v.push_back({K::Edit, 1611, "", 186, 160, 20, 12, ED | H});
    v.push_back({K::Static, 1612, "静态", 210, 151, 20, 8, H});
    v.push_back({K::Edit, 1613, "", 210, 160, 20, 12, ED | H});
    v.push_back({K::ScrollBar, 1614, "", 232, 150, 10, 24, ctl::Vertical | H});
    return v;
}
} // namespace

// Registers the same controls in two shells: 134 is a popup with a caption and its own buttons,
// 143 a child page without a caption. The dialog is taller (351 against 328) because its buttons
// stand at y 330, below the shared controls that end at 323.
void RegisterDialogs_DataSet() {
    DialogTemplate dlg{
        .id = 134, .caption = "参数设置", .cx = 290, .cy = 351, .style = dlg::Popup, .items = {}};
    dlg.items = SchemeItems(false);
    // OK and Cancel are added here and not in SchemeItems, so the wizard page has neither.
    dlg.items.push_back({K::DefButton, IDOK, "确定", 218, 330, 30, 14, TS});
    dlg.items.push_back({K::Button, IDCANCEL, "取消", 252, 330, 30, 14, TS});
    DialogTemplates::Register(std::move(dlg));

    DialogTemplate page{
        .id = 143, .caption = "", .cx = 292, .cy = 328, .style = dlg::Child | dlg::NoCaption, .items = {}};
    page.items = SchemeItems(true);
    DialogTemplates::Register(std::move(page));
}

} // namespace resources
