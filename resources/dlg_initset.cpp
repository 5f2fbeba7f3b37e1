// Dialog templates of the test information (document form 132, wizard page 142) and of the
// self-balanced supplement (204).
#include "platform/ui/dialog.h"
#include "platform/ui/dialogtemplate.h"
#include "resources.h"

namespace resources {
namespace {
using namespace platform;
using K = CtlKind;
constexpr unsigned TS = ctl::TabStop;
constexpr unsigned ED = ctl::TabStop | ctl::AutoHScroll;
// Kept apart from the edit and tab flags so that it can be added to either; a hidden control still
// exists and can be found by its ID.
constexpr unsigned HID = ctl::Hidden;

// The rows of the test-information form, from the top at y0, one every 14 units.
std::vector<DlgItemTemplate> InfoRows(int y0, int labelX, int labelW, int fieldX, int fieldW) {
    // One visible row: a label and the field it belongs to. The kind decides both the height and
    // the style of the field.
    struct Row {
        int label;
        const char* text;
        K kind;
        int field;
    };
    // The order of this table is the order on screen. The fifteen rows take 15 * 14 = 210 units
    // below y0, so another row pushes the end of the form towards the buttons, which both callers
    // place at a fixed y of 240.
    const Row rows[] = {
        {1364, "试验类型:", K::ComboDropList, 1005},
        {1365, "试验单位:", K::ComboDropList, 1007},
        {1366, "工程名称:", K::Edit, 1000},
        {1238, "试桩编号：", K::Edit, 1001},
        {1367, "检测日期：", K::Edit, 1006},
        {1326, "承载力特征值(kN):", K::Edit, 1018},
        {1205, "桩长(m):", K::Edit, 1215},
        {1206, "桩径(mm):", K::Edit, 1012},
        {1368, "承压板形状:", K::ComboDropList, 1244},
        {1369, "承压板面积(m²):", K::Edit, 1013},
        {1370, "千斤顶编号:", K::Edit, 1014},
        {1371, "位移传感器编号:", K::Edit, 1015},
        {1372, "压力传感器编号:", K::Edit, 1016},
        {1373, "检测单位:", K::Edit, 1017},
        {1374, "设备编号:", K::Edit, 1358},
    };
    std::vector<DlgItemTemplate> items;
    int y = y0;
    for (const Row& r : rows) {
        items.push_back({K::Static, r.label, r.text, labelX, y + 2, labelW, 8});
        // For a combo box the height covers the opened list, by Win32 convention, so 80 does not
        // disturb the 14 unit row pitch; an edit field is really 12 high.
        const int h = r.kind == K::ComboDropList ? 80 : 12;
        items.push_back({r.kind, r.field, "", fieldX, y, fieldW, h, r.kind == K::Edit ? ED : TS});
        y += 14;
    }
    // Hidden in both forms: the test-method row, the address row and the device-ID combo.
    items.push_back({K::Static, 1607, "试验方式:", labelX, y0 + 4 * 14 + 2, labelW, 8, HID});
    // Placed on the fifth row, where the test date already stands. It can only be shown if that
    // row is hidden first, and the factor 4 has to be adjusted if rows are inserted above it.
    items.push_back({K::ComboDropList, 1609, "", fieldX, y0 + 4 * 14, fieldW, 80, TS | HID});
    // After the loop y points one row below the last visible one, at 228 for form 132 and 230 for
    // page 142.
    items.push_back({K::Static, 1376, "动态地址:", labelX, y + 2, labelW, 8, HID});
    items.push_back({K::ComboDropList, 1010, "", fieldX, y, fieldW, 80, TS | HID});
    // Occupies exactly the same place as combo 1010, so at most one of the two can usefully be
    // shown.
    items.push_back({K::ComboDropList, 1163, "", fieldX, y, fieldW, 80, TS | HID});
    return items;
}

void Register132() {
    DialogTemplate t{
        .id = 132, .caption = "初始设置", .cx = 237, .cy = 261, .style = dlg::Popup, .items = {}};
    // This assignment replaces the whole list, so it has to come before the rows and buttons are
    // appended.
    t.items = {{K::Static, 1375, "请输入以下试验信息：", 4, 6, 150, 8}};
    // The label column holds the longest English label ("Design Bearing Capacity(kPa):"), the
    // fields the longest English test type.
    for (DlgItemTemplate& i : InfoRows(18, 4, 92, 99, 134))
        t.items.push_back(std::move(i));
    t.items.push_back({K::DefButton, IDOK, "确定", 36, 240, 50, 14, TS});
    t.items.push_back({K::Button, IDCANCEL, "取消", 94, 240, 50, 14, TS});
    t.items.push_back({K::Button, 1356, "添加参数", 152, 240, 50, 14, TS});
    DialogTemplates::Register(std::move(t));
}

// Uses the same rows as form 132 with wider columns: labels from x 7 to 107, fields from 112 to
// 292 in a page 310 wide.
void Register142() {
    DialogTemplate t{
        .id = 142, .caption = "", .cx = 310, .cy = 290, .style = dlg::Child | dlg::NoCaption, .items = {}};
    t.items = {{K::Static, 1375, "请输入以下试验信息：", 7, 6, 150, 8}};
    // The vector returned by InfoRows is a temporary that the loop keeps alive until it ends, so
    // its items can be moved out instead of copied.
    for (DlgItemTemplate& i : InfoRows(20, 7, 100, 112, 180))
        t.items.push_back(std::move(i));
    t.items.push_back({K::Button, 1356, "添加参数", 112, 240, 60, 14, TS});
    // OK and Cancel exist on the page but start hidden, so code shared with form 132 still finds
    // both IDs.
    t.items.push_back({K::DefButton, IDOK, "确定", 180, 240, 50, 14, TS | HID});
    t.items.push_back({K::Button, IDCANCEL, "取消", 240, 240, 50, 14, TS | HID});
    DialogTemplates::Register(std::move(t));
}

void Register204() {
    DialogTemplate t{.id = 204, .caption = "", .cx = 214, .cy = 139, .style = dlg::Popup, .items = {}};
    struct Row {
        int label;
        const char* text;
        int edit;
    };
    // The edit IDs do not follow the screen order: the first three rows run backwards, 1021, 1020,
    // 1019, and then it goes on with 1022. Pair values with fields by ID, not by row position.
    const Row rows[] = {{1175, "上段桩桩长(m):", 1021},     {1268, "桩身弹模(kN/mm²):", 1020},
                        {1269, "混凝土密度(kg/m³):", 1019}, {1346, "桩侧抗拔-抗压阻力比:", 1022},
                        {1176, "附加重量(KN):", 1023},      {1177, "中段桩桩长(m):", 1024}};
    // With a pitch of 17 the sixth row starts at 93 and ends at 105, leaving 11 units above the
    // buttons at 116. A seventh row would run from 110 to 122 and cover them, so the buttons and
    // the height would have to move.
    int y = 8;
    for (const Row& r : rows) {
        t.items.push_back({K::Static, r.label, r.text, 10, y + 2, 100, 8});
        t.items.push_back({K::Edit, r.edit, "", 116, y, 88, 12, ED});
        y += 17;
    }
    t.items.push_back({K::DefButton, IDOK, "确定", 46, 116, 50, 14, TS});
    t.items.push_back({K::Button, IDCANCEL, "取消", 118, 116, 50, 14, TS});
    DialogTemplates::Register(std::move(t));
}

} // namespace

// The three registrations are independent of one another; 132 and 142 share only the rows built by
// InfoRows.
void RegisterDialogs_InitSet() {
    Register132();
    Register142();
    Register204();
}

} // namespace resources
