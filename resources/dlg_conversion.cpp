// Dialog templates of the load conversion: the container 149 and its pages 150 (rated values),
// 151 (calibration table), 152 (measured values) and 241 (standard equation).
#include "platform/ui/dialog.h"
#include "platform/ui/dialogtemplate.h"
#include "resources.h"

namespace resources {
namespace {
using namespace platform;
using K = CtlKind;
constexpr unsigned TS = ctl::TabStop;
// Built from Disabled, not ReadOnly: the field takes no input or focus until code enables it, and
// the tab stop flag then takes effect.
constexpr unsigned RO = ctl::Disabled | ctl::TabStop;

// Builds the outer dialog that carries the tab control, the frame for the pages, and the only OK
// and Cancel buttons of the set. The frame 1152 is 190 high and ends at y 212, above the buttons
// at 217. The pages are declared taller than that (page 150 is 305), so whatever should be visible
// on a page has to lie in its first 190 units.
void Register149() {
    DialogTemplate t{
        .id = 149, .caption = "系数设置", .cx = 297, .cy = 236, .style = dlg::Popup, .items = {}};
    t.items = {
        {K::Tab, 1071, "", 4, 4, 289, 210, TS},
        {K::Picture, 1152, "", 7, 22, 283, 190},
        {K::DefButton, IDOK, "确定", 180, 217, 50, 14, TS},
        {K::Button, IDCANCEL, "取消", 238, 217, 50, 14, TS},
    };
    // The template is moved into the registry, so t must not be used after this call.
    DialogTemplates::Register(std::move(t));
}

// The same ID can mean different things on different pages. Here 1004 is the rated sensor pressure
// and 1006 the focus button, whereas on the other three pages 1004 is the focus button. That
// button stands at y 282, below the 190 units of the container's frame, while the last input row
// ends at 176.
void Register150() {
    DialogTemplate t{
        .id = 150, .caption = "", .cx = 284, .cy = 305, .style = dlg::Child | dlg::NoCaption, .items = {}};
    // The last row forms an equation across several controls: oil pressure in MPa = 1216 * force
    // in kN + 1217, with check box 1267 in front. The labels 1175, 1268 and 1269 have IDs, so they
    // can be addressed along with the fields.
    t.items = {
        {K::GroupBox, 1425, "简易换算", 7, 7, 274, 171},
        {K::Button, 1006, "焦点", 12, 282, 72, 19, TS},
        {K::Static, 1426, "ADH:", 16, 20, 18, 8},
        {K::Edit, 1173, "", 40, 18, 56, 14, TS | ctl::AutoHScroll},
        {K::Static, 1427, "ADL:", 186, 20, 16, 8},
        {K::Edit, 1212, "", 210, 18, 63, 14, TS | ctl::AutoHScroll},
        {K::Static, 1428, "传感器额定工作压强(MPa):", 10, 45, 123, 8},
        {K::Edit, 1004, "", 212, 42, 61, 14, TS | ctl::AutoHScroll},
        {K::Static, 1429, "千斤顶额定工作压强(MPa):", 10, 79, 123, 8},
        {K::Edit, 1003, "", 212, 76, 61, 14, TS | ctl::AutoHScroll},
        {K::Static, 1430, "千斤顶额定额定出力(kN):", 10, 114, 123, 8},
        {K::Edit, 1005, "", 212, 111, 61, 14, TS | ctl::AutoHScroll},
        {K::Static, 1014, "千斤顶数目:", 16, 145, 81, 8},
        {K::ComboDropList, 1258, "", 209, 144, 64, 113, TS},
        {K::Static, 1175, "油压(MPa)=", 17, 164, 62, 8, ctl::Right},
        {K::Edit, 1216, "", 83, 162, 64, 14, TS | ctl::AutoHScroll},
        {K::Static, 1268, "压力(kN)+", 152, 165, 36, 8},
        {K::Edit, 1217, "", 194, 162, 64, 14, TS | ctl::AutoHScroll},
        {K::Static, 1269, "MPa", 259, 165, 14, 8},
        {K::CheckBox, 1267, "", 9, 164, 8, 10, TS},
    };
    DialogTemplates::Register(std::move(t));
}

// Fixed fields come first, then ten numbered pairs of pressure and force are added by the loop,
// and the equation row last. ADH, ADL, the jack count and the equation row share their IDs with
// page 150, but the rated values do not: they are 1256, 1257 and 1006 here. The jack pressure 1257
// starts disabled.
void Register151() {
    DialogTemplate t{
        .id = 151, .caption = "", .cx = 284, .cy = 326, .style = dlg::Child | dlg::NoCaption, .items = {}};
    t.items = {
        {K::GroupBox, 1431, "标定表换算", 7, 7, 268, 174},
        {K::Button, 1004, "焦点", 10, 295, 89, 19, TS},
        {K::Static, 1426, "ADH:", 16, 18, 18, 8},
        {K::Edit, 1173, "", 40, 16, 56, 14, TS | ctl::AutoHScroll},
        {K::Static, 1427, "ADL:", 181, 18, 18, 8},
        {K::Edit, 1212, "", 205, 16, 67, 14, TS | ctl::AutoHScroll},
        {K::Static, 1428, "传感器额定工作压强(MPa):", 9, 35, 123, 8},
        {K::Edit, 1256, "", 205, 32, 67, 12, TS | ctl::AutoHScroll},
        {K::Static, 1429, "千斤顶额定工作压强(MPa):", 9, 49, 123, 8},
        {K::Edit, 1257, "", 205, 45, 67, 12, RO | ctl::AutoHScroll},
        {K::Static, 1430, "千斤顶额定额定出力(kN):", 9, 60, 123, 8},
        {K::Edit, 1006, "", 205, 58, 67, 12, TS | ctl::AutoHScroll},
        {K::Static, 1014, "千斤顶数目:", 16, 72, 81, 8},
        {K::ComboDropList, 1258, "", 191, 71, 81, 118, TS},
        {K::Static, 1432, "压强(MPa):", 20, 84, 50, 8, ctl::Center},
        {K::Static, 1433, "压力(kN):", 92, 84, 40, 8},
        {K::Static, 1434, "压强(MPa):", 156, 84, 50, 8, ctl::Center},
        {K::Static, 1435, "压力(kN):", 235, 84, 40, 8},
    };
    // Index r gives the IDs of calibration point r + 1 in both tables, so their order has to stay
    // in step. The numbering changes twice: points 1 to 5 run in two separate blocks, point 6 is
    // 1183 and 1184, and from point 7 on pressure and force alternate (1019 and 1020, 1021 and
    // 1022).
    const int pressure[10] = {1185, 1186, 1187, 1188, 1189, 1183, 1019, 1021, 1023, 1025};
    const int force[10] = {1178, 1179, 1180, 1181, 1182, 1184, 1020, 1022, 1024, 1026};
    // Points 1 to 5 fill the left half and 6 to 10 the right. For r = 7, right is true and row is
    // 2, so label 8 stands at x 142, y 125, and the fields 1021 and 1022 stand at x 160 and 219, y
    // 122. The last row starts at 150 and ends at 162.
    for (int r = 0; r < 10; ++r) {
        const bool right = r >= 5;
        const int row = r % 5;
        t.items.push_back(
            {K::Static, -1, std::to_string(r + 1), right ? 142 : 15, (right ? 97 : 96) + 14 * row, 8, 8});
        t.items.push_back(
            {K::Edit, pressure[r], "", right ? 160 : 24, 94 + 14 * row, 51, 12, TS | ctl::AutoHScroll});
        t.items.push_back(
            {K::Edit, force[r], "", right ? 219 : 83, 94 + 14 * row, 51, 12, TS | ctl::AutoHScroll});
    }
    // The equation row starts at y 165, three units below the end of the table, and ends at 177
    // inside the group box that reaches 181. A sixth row per column would overlap it.
    t.items.push_back({K::CheckBox, 1267, "", 9, 166, 8, 10, TS});
    t.items.push_back({K::Static, 1175, "油压(MPa)=", 17, 167, 62, 8, ctl::Right});
    t.items.push_back({K::Edit, 1216, "", 83, 165, 64, 12, TS | ctl::AutoHScroll});
    t.items.push_back({K::Static, 1268, "压力(kN)+", 152, 167, 36, 8});
    t.items.push_back({K::Edit, 1217, "", 194, 165, 64, 12, TS | ctl::AutoHScroll});
    t.items.push_back({K::Static, 1269, "MPa", 259, 167, 14, 8});
    DialogTemplates::Register(std::move(t));
}

void Register152() {
    DialogTemplate t{
        .id = 152, .caption = "", .cx = 284, .cy = 327, .style = dlg::Child | dlg::NoCaption, .items = {}};
    t.items = {
        {K::GroupBox, 1548, "实测值换算", 7, 7, 270, 167},
        {K::Button, 1004, "焦点", 39, 299, 87, 14, TS},
        {K::Static, 1436, "序号", 13, 19, 49, 8, ctl::Center},
        {K::Static, 1437, "实测(kN)", 82, 18, 49, 8, ctl::Center},
        {K::Static, 1549, "显示(kN)", 151, 18, 49, 8, ctl::Center},
        {K::Static, 1439, "比例", 220, 19, 49, 8, ctl::Center},
    };
    const int check[5] = {1190, 1191, 1192, 1193, 1194};
    const int fact[5] = {1195, 1006, 1009, 1012, 1015};
    const int show[5] = {1196, 1007, 1010, 1013, 1016};
    const int ratio[5] = {1197, 1008, 1011, 1014, 1017};
    // For r = 3, y is 105 and the line consists of 1012, 1013 and 1014 with check box 1193. The
    // last line starts at 130 and ends at 142, well inside the group box.
    for (int r = 0; r < 5; ++r) {
        const int y = 30 + 25 * r;
        t.items.push_back({K::Edit, fact[r], "", 82, y, 49, 12, TS | ctl::AutoHScroll});
        t.items.push_back({K::Edit, show[r], "", 149, y, 49, 12, TS | ctl::AutoHScroll});
        // The ratio starts disabled, so it is filled by code and not by typing. It sits one unit
        // lower than its neighbours.
        t.items.push_back({K::Edit, ratio[r], "", 220, y + 1, 49, 12, RO | ctl::AutoHScroll});
        // The caption of the check box doubles as the line number for the first column, so there
        // is no separate label.
        t.items.push_back({K::CheckBox, check[r], std::to_string(r + 1), 30, y, 20, 10, TS});
    }
    DialogTemplates::Register(std::move(t));
}

// Uses its own IDs for the fields that pages 150 and 151 have in common, such as 1272 and 1274 for
// ADH and ADL. That is needed for the equation row in particular: 1267 to 1269, which belong to
// that row on the other two pages, are coefficient fields of the jack table here.
void Register241() {
    DialogTemplate t{
        .id = 241, .caption = "", .cx = 282, .cy = 265, .style = dlg::Child | dlg::NoCaption, .items = {}};
    t.items = {
        {K::GroupBox, 1440, "标准方程换算", 7, 4, 268, 182},
        {K::Button, 1004, "焦点", 10, 240, 60, 14, TS},
        {K::Static, 1426, "ADH:", 14, 16, 18, 8},
        {K::Edit, 1272, "", 40, 14, 56, 12, TS | ctl::AutoHScroll},
        {K::Static, 1427, "ADL:", 176, 16, 18, 8},
        {K::Edit, 1274, "", 205, 14, 64, 12, TS | ctl::AutoHScroll},
        {K::Static, 1428, "传感器额定工作压强(MPa):", 14, 29, 123, 8},
        {K::Edit, 1275, "", 205, 27, 64, 12, TS | ctl::AutoHScroll},
        {K::Static, 1429, "千斤顶额定工作压强(MPa):", 14, 42, 123, 8},
        {K::Edit, 1276, "", 205, 40, 64, 12, RO | ctl::AutoHScroll},
        {K::Static, 1430, "千斤顶额定额定出力(kN):", 14, 55, 123, 8},
        {K::Edit, 1280, "", 205, 53, 64, 12, TS | ctl::AutoHScroll},
        {K::Static, 1436, "序号", 14, 67, 30, 8, ctl::Center},
        {K::Static, 1442, "系数a", 56, 67, 60, 8, ctl::Center},
        {K::Static, 1443, "系数b", 126, 67, 60, 8, ctl::Center},
        {K::Static, 1444, "额定出力", 196, 67, 60, 8, ctl::Center},
    };
    // Everything lies inside the 190 units of the container's page frame: eight jack rows,
    // then the equation row, inside the group box.
    const int a[8] = {1261, 1262, 1263, 1264, 1265, 1293, 1294, 1295};
    // In the three jack tables the first five IDs are one block and the last three another, so row
    // 6 does not continue the numbers of row 5: b goes from 1270 to 1296. Look the IDs up by index
    // instead of adding to a base.
    const int b[8] = {1266, 1267, 1268, 1269, 1270, 1296, 1297, 1298};
    const int rated[8] = {1255, 1256, 1257, 1258, 1259, 1290, 1291, 1292};
    // For i = 6, y is 148 and the row holds check box 1196 with the fields 1294, 1297 and 1291.
    // The check boxes are the one column numbered without a break, 1190 to 1197.
    for (int i = 0; i < 8; ++i) {
        // A step of 12 with fields 11 high puts the eighth row at 160 to 171, one unit above the
        // equation fields at 172. Those end at 184, and the group box at 186, so there is no space
        // for a ninth row.
        const int y = 76 + 12 * i;
        t.items.push_back({K::CheckBox, 1190 + i, std::to_string(i + 1), 16, y + 1, 30, 10, TS});
        t.items.push_back({K::Edit, a[i], "", 56, y, 60, 11, TS | ctl::AutoHScroll});
        t.items.push_back({K::Edit, b[i], "", 126, y, 60, 11, TS | ctl::AutoHScroll});
        t.items.push_back({K::Edit, rated[i], "", 196, y, 60, 11, TS | ctl::AutoHScroll});
    }
    t.items.push_back({K::CheckBox, 1277, "", 12, 173, 8, 10, TS});
    t.items.push_back({K::Static, 1281, "油压(MPa)=", 22, 174, 50, 8, ctl::Right});
    t.items.push_back({K::Edit, 1282, "", 74, 172, 56, 12, TS | ctl::AutoHScroll});
    t.items.push_back({K::Static, 1278, "压力(kN)+", 134, 174, 40, 8});
    t.items.push_back({K::Edit, 1283, "", 176, 172, 56, 12, TS | ctl::AutoHScroll});
    t.items.push_back({K::Static, 1279, "MPa", 236, 174, 20, 8});
    DialogTemplates::Register(std::move(t));
}
} // namespace

// Each function builds and registers its own template, and none uses a result of another. The
// container and its pages are linked only by whoever opens them.
void RegisterDialogs_Conversion() {
    Register149();
    Register150();
    Register151();
    Register152();
    Register241();
}

} // namespace resources
