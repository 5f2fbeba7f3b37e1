// Dialog templates of the displacement sensors (document form 135, wizard page 144), the gauge
// calibration table (183) and the new-test wizard frame (138).
#include "platform/ui/dialog.h"
#include "platform/ui/dialogtemplate.h"
#include "resources.h"

#include <string>

namespace resources {
namespace {
using namespace platform;
using K = CtlKind;
constexpr unsigned TS = ctl::TabStop;
constexpr unsigned ED = ctl::TabStop | ctl::AutoHScroll;
constexpr unsigned HID = ctl::Hidden;

// Channel controls: check box, direction combo, hidden value edit, channel 1# first.
constexpr int kCheck[16] = {1035, 1036, 1218, 1037, 1170, 1039, 1040, 1041,
                            1042, 1043, 1044, 1045, 1046, 1047, 1048, 1049};
constexpr int kCombo[16] = {1009, 1113, 1217, 1012, 1013, 1014, 1015, 1016,
                            1017, 1018, 1019, 1422, 1323, 1022, 1023, 1024};
constexpr int kValue[16] = {1139, 1004, 1005, 1006, 1212, 1216, 1140, 1141,
                            1142, 1143, 1144, 1145, 1146, 1147, 1421, 1322};

std::vector<DlgItemTemplate> SensorItems(bool wizard) {
    std::vector<DlgItemTemplate> items;
    items.push_back({K::GroupBox, 1400, "位移传感器表选择", 7, 4, 280, 78});
    for (int i = 0; i < 16; ++i) {
        const int x = 14 + (i % 4) * 68, y = 17 + (i / 4) * 15;
        items.push_back({K::CheckBox, kCheck[i], std::to_string(i + 1) + "#", x, y + 1, 24, 10, TS});
        items.push_back({K::ComboDropList, kCombo[i], "", x + 25, y, 38, 80, TS});
    }
    // The corrections, the threshold and the calibration button stay hidden in both forms.
    items.push_back({K::GroupBox, 1404, "位移值修订", 7, 4, 280, 78, HID});
    for (int i = 0; i < 16; ++i)
        items.push_back({K::Edit, kValue[i], "", 14 + (i % 4) * 68, 17 + (i / 4) * 15, 30, 12, ED | HID});
    items.push_back({K::Static, 1403, "传感器超值阈(最小)：", 7, 88, 80, 8, HID});
    items.push_back({K::Edit, 1198, "", 90, 86, 40, 12, ED | HID});
    items.push_back({K::Button, 1007, "传感器转换设置", 200, 86, 80, 14, TS | HID});

    // Limits of the recording sheet: shown disabled without labels in the document form.
    const unsigned limit = wizard ? ED : (ED | ctl::Disabled);
    const unsigned limitLabel = wizard ? 0u : HID;
    items.push_back({K::Static, 1401, "加载最大位移", 7, 90, 60, 8, limitLabel});
    items.push_back({K::Edit, 1338, "", 68, 88, 40, 12, limit});
    items.push_back({K::Static, 1402, "卸载最终位移", 120, 90, 60, 8, limitLabel});
    items.push_back({K::Edit, 1029, "", 181, 88, 40, 12, limit});
    items.push_back({K::Static, 1615, "上下表距(mm):", 7, 108, 60, 8, HID});
    items.push_back({K::Edit, 1616, "", 68, 106, 40, 12, ED | HID});
    items.push_back({K::Static, 1351, "精确到小数点后：", 120, 108, 64, 8});
    items.push_back({K::ComboDropList, 1350, "", 186, 106, 60, 60, TS});
    items.push_back({K::CheckBox, 1619, "显示第0分钟数据", 7, 124, 90, 10, TS});
    const unsigned button = wizard ? (TS | HID) : TS;
    items.push_back({K::DefButton, IDOK, "确定", 176, 134, 50, 14, button});
    items.push_back({K::Button, IDCANCEL, "取消", 234, 134, 50, 14, button});
    return items;
}

void Register135() {
    DialogTemplate t{
        .id = 135, .caption = "位移传感器设置", .cx = 295, .cy = 154, .style = dlg::Popup, .items = {}};
    t.items = SensorItems(false);
    DialogTemplates::Register(std::move(t));
}

void Register144() {
    DialogTemplate t{
        .id = 144, .caption = "", .cx = 294, .cy = 154, .style = dlg::Child | dlg::NoCaption, .items = {}};
    t.items = SensorItems(true);
    DialogTemplates::Register(std::move(t));
}

// The wizard: room for the pages (142 is the widest, 143 the tallest) in group box 1007, buttons
// below.
void Register138() {
    DialogTemplate t{
        .id = 138, .caption = "初始化向导", .cx = 322, .cy = 356, .style = dlg::Popup, .items = {}};
    t.items = {
        {K::GroupBox, 1007, "显示向导每页的范围", 6, 4, 310, 328, HID},
        {K::Button, 1005, "取消(&C)", 30, 338, 60, 14, TS},
        {K::Button, 1002, "<上一步(&P)", 118, 338, 60, 14, TS},
        {K::Button, 1003, "下一步(&N)>", 184, 338, 60, 14, TS},
        {K::DefButton, 1004, "完成(&F)", 256, 338, 60, 14, TS},
    };
    DialogTemplates::Register(std::move(t));
}

// The calibration table: the grid is built at run time over the client area above a strip at
// the bottom that holds the linear parameter and the buttons.
void Register183() {
    DialogTemplate t{
        .id = 183, .caption = "传感器参数设置", .cx = 388, .cy = 345, .style = dlg::Popup, .items = {}};
    t.items = {
        {K::Static, 1220, "频率位移对照表", 10, 302, 80, 8, HID},
        {K::Static, 1531, "线性方程参数1:", 10, 318, 60, 8},
        {K::Edit, 1224, "", 72, 316, 60, 12, ED},
        {K::Static, 1532, "线性方程参数2:", 142, 318, 60, 8, HID},
        {K::Edit, 1225, "", 204, 316, 60, 12, ED | HID},
        {K::DefButton, IDOK, "确定", 272, 315, 50, 14, TS},
        {K::Button, IDCANCEL, "取消", 330, 315, 50, 14, TS},
    };
    DialogTemplates::Register(std::move(t));
}

} // namespace

void RegisterDialogs_Sensor() {
    Register183();
    Register135();
    Register144();
    Register138();
}

} // namespace resources
