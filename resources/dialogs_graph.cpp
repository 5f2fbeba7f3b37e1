// Dialog templates of the curve control: the axis dialog 164, the offset dialog 177, the load dialog 178, the
// move-to dialog 179 and the mark dialog 180.
#include "platform/ui/dialog.h"
#include "platform/ui/dialogtemplate.h"
#include "resources.h"

namespace resources {
namespace {
using namespace platform;
using K = CtlKind;
// Builds five popup dialogs as tables and hands each one to DialogTemplates under its numeric id.
// RegisterDialogs_Graph runs one builder per dialog; a builder fills a local template, assigns its
// rows and moves it into the registry, so no builder reads what another made. A row gives kind,
// id, text, x, y, width, height and optional flags. Fixed texts and frames may have the id -1,
// which several rows share, so they cannot be told apart by id.
constexpr unsigned TS = ctl::TabStop;
constexpr unsigned EDIT = ctl::TabStop | ctl::AutoHScroll;
// As in Windows dialogs, Group opens a run of controls that lasts until the next item with Group,
// and radios exclude one another within their run. The first radio therefore takes G and its mates
// plain TS.
constexpr unsigned G = ctl::Group | ctl::TabStop;

void Register177() {
    DialogTemplate t{
        .id = 177, .caption = "加上一个固定值", .cx = 200, .cy = 82, .style = dlg::Popup, .items = {}};
    // Text 1446 tells the user that a negative entry subtracts, so the number read from edit 1003
    // must keep its sign. This extra line moves the buttons from y 46, as in 178 and 179, to 60,
    // and the height from 70 to 82.
    t.items = {
        {K::Static, 1445, "请输入要加上的位移变化值", 10, 10, 180, 8},
        {K::Edit, 1003, "", 10, 22, 120, 12, EDIT},
        {K::Static, -1, "mm", 134, 24, 20, 8},
        {K::Static, 1446, "（如果为负值表示减去一个固定值）", 10, 40, 180, 8},
        {K::DefButton, IDOK, "确定", 40, 60, 50, 14, TS},
        {K::Button, IDCANCEL, "取消", 110, 60, 50, 14, TS},
    };
    DialogTemplates::Register(std::move(t));
}

void Register178() {
    DialogTemplate t{
        .id = 178, .caption = "更改该级荷载值", .cx = 200, .cy = 70, .style = dlg::Popup, .items = {}};
    // Edit 1003 also exists in 177, 179 and 180. It is unique only within one template, so look it
    // up from the right dialog.
    t.items = {
        {K::Static, 1528, "请输入该级新的荷载值", 10, 10, 180, 8},
        {K::Edit, 1003, "", 10, 22, 120, 12, EDIT},
        {K::Static, -1, "kN", 134, 24, 20, 8},
        {K::DefButton, IDOK, "确定", 40, 46, 50, 14, TS},
        {K::Button, IDCANCEL, "取消", 110, 46, 50, 14, TS},
    };
    DialogTemplates::Register(std::move(t));
}

void Register179() {
    DialogTemplate t{
        .id = 179, .caption = "移动锁定点到新的位置", .cx = 200, .cy = 70, .style = dlg::Popup, .items = {}};
    t.items = {
        {K::Static, 1474, "请输入新的位移值", 10, 10, 180, 8},
        {K::Edit, 1003, "", 10, 22, 120, 12, EDIT},
        {K::Static, -1, "mm", 134, 24, 20, 8},
        {K::DefButton, IDOK, "确定", 40, 46, 50, 14, TS},
        {K::Button, IDCANCEL, "取消", 110, 46, 50, 14, TS},
    };
    DialogTemplates::Register(std::move(t));
}

void Register180() {
    DialogTemplate t{.id = 180, .caption = "标记", .cx = 230, .cy = 170, .style = dlg::Popup, .items = {}};
    // Ids do not follow the screen order. The first radio is 1221 and the others 1009 to 1011, so
    // a range over the last three misses it; the edits run 1003, 1005, 1004, 1006 from top to
    // bottom.
    t.items = {
        {K::GroupBox, 1468, "标记类型", 6, 4, 218, 38},
        {K::Radio, 1221, "根据荷载", 12, 16, 50, 10, G},
        {K::Radio, 1009, "根据位移", 64, 16, 50, 10, TS},
        {K::Radio, 1010, "根据位移/荷载", 116, 16, 64, 10, TS},
        {K::Radio, 1011, "自由标记", 12, 28, 50, 10, TS},
        {K::GroupBox, 1469, "标记值", 6, 46, 218, 96},
        {K::Static, 1470, "标记荷载值", 12, 60, 70, 8},
        {K::Edit, 1003, "", 86, 58, 90, 12, EDIT},
        {K::Static, 1252, "kN", 180, 60, 30, 8},
        {K::Static, 1471, "标记位移值", 12, 78, 70, 8},
        {K::Edit, 1005, "", 86, 76, 90, 12, EDIT},
        {K::Static, 1253, "mm", 180, 78, 30, 8},
        {K::Static, 1472, "标记 位移/荷载 值", 12, 96, 70, 8},
        {K::Edit, 1004, "", 86, 94, 90, 12, EDIT},
        {K::Static, 1473, "标记内容", 12, 114, 70, 8},
        {K::Edit, 1006, "", 86, 112, 130, 12, EDIT},
        {K::Static, 1175, "临界荷载(kN):", 12, 20, 70, 8},
        {K::Edit, 1212, "", 86, 18, 90, 12, EDIT},
        {K::Static, 1268, "极限荷载(kN):", 12, 40, 70, 8},
        {K::Edit, 1216, "", 86, 38, 90, 12, EDIT},
        {K::DefButton, IDOK, "确定", 50, 150, 50, 14, TS},
        {K::Button, IDCANCEL, "取消", 130, 150, 50, 14, TS},
    };
    DialogTemplates::Register(std::move(t));
}

void Register164() {
    DialogTemplate t{
        .id = 164, .caption = "设定坐标尺寸", .cx = 250, .cy = 214, .style = dlg::Popup, .items = {}};
    // The edits carry G, so the run of radios 1270 and 1271 ends at the first of them; G on the OK
    // button closes 1802 and 1803 likewise. The unit of the horizontal axis has its own id, 1200,
    // while the "mm" texts have -1. Down is 1801 and comes before up, 1800.
    t.items = {
        {K::GroupBox, -1, "坐标值设定方式", 7, 4, 236, 26},
        {K::Radio, 1270, "自动设定", 16, 15, 70, 10, G},
        {K::Radio, 1271, "用户自定义", 120, 15, 80, 10, TS},
        {K::GroupBox, -1, "最值", 7, 34, 236, 62},
        {K::Static, -1, "横轴坐标最大值", 16, 48, 70, 8},
        {K::Edit, 1199, "", 92, 46, 100, 12, G | ctl::AutoHScroll},
        {K::Static, 1200, "kN", 198, 48, 30, 8},
        {K::Static, -1, "纵轴坐标最大值", 16, 64, 70, 8},
        {K::Edit, 1202, "", 92, 62, 100, 12, G | ctl::AutoHScroll},
        {K::Static, -1, "mm", 198, 64, 30, 8},
        {K::Static, -1, "纵坐标最小值", 16, 80, 70, 8},
        {K::Edit, 1204, "", 92, 78, 100, 12, G | ctl::AutoHScroll},
        {K::Static, -1, "mm", 198, 80, 30, 8},
        {K::GroupBox, -1, "纵坐标方向", 7, 100, 236, 26},
        {K::Radio, 1801, "向下", 16, 111, 60, 10, G},
        {K::Radio, 1800, "向上", 120, 111, 60, 10, TS},
        {K::GroupBox, -1, "曲线起点", 7, 130, 236, 52},
        {K::Radio, 1802, "以(0,0)为起点", 16, 142, 200, 10, G},
        {K::Radio, 1803, "以(0,第一条数据的起始位移值)为起点", 16, 160, 220, 10, TS},
        {K::DefButton, IDOK, "确定", 60, 192, 50, 14, G},
        {K::Button, IDCANCEL, "取消", 140, 192, 50, 14, TS},
    };
    DialogTemplates::Register(std::move(t));
}

} // namespace

// The builders are local to this file, so a new dialog is registered only if its builder is called
// here.
void RegisterDialogs_Graph() {
    Register164();
    Register177();
    Register178();
    Register179();
    Register180();
}

} // namespace resources
