// Dialog templates of the remote upload: the modem's port choice (169), the registration with
// the supervision server (171) and the report upload (2044).
#include "platform/ui/dialogtemplate.h"
#include "platform/ui/messagebox.h"
#include "resources.h"

namespace resources {

// Registers the three upload dialogs under plain numbers, and code that opens them must use the
// same numbers. The designated initializers have to follow the declaration order of the
// DialogTemplate members, or the code does not compile. Style is left out, so its default applies.
void RegisterDialogs_Upload() {
    using namespace platform;
    // The port list is a ComboDropDown, which by Win32 convention also accepts typed text, unlike
    // a ComboDropList. Its height of 80 includes the opened list. The template holds no port
    // names.
    DialogTemplates::Register({.id = 169,
                               .caption = "GPRS串口号选择",
                               .cx = 170,
                               .cy = 66,
                               .items = {
                                   {CtlKind::Static, 1424, "串口号:", 12, 14, 36, 10},
                                   {CtlKind::ComboDropDown, 1011, "", 50, 12, 108, 80, ctl::TabStop},
                                   {CtlKind::DefButton, IDOK, "确定", 28, 42, 50, 14, ctl::TabStop},
                                   {CtlKind::Button, IDCANCEL, "取消", 92, 42, 50, 14, ctl::TabStop},
                               }});
    // Rows follow each other every 18 units. The two coordinate fields, 1007 and 1008, start
    // disabled and without a tab stop, so the user cannot type into them as the dialog opens. The
    // button 1005 starts hidden, which explains the empty band between the coordinates and the
    // instrument model at y 118. The register button keeps the ID IDOK despite its caption.
    DialogTemplates::Register(
        {.id = 171,
         .caption = "GPRS注册信息",
         .cx = 230,
         .cy = 168,
         .items = {
             {CtlKind::Static, -1, "设备编号:", 10, 12, 44, 10},
             {CtlKind::Edit, 1207, "", 58, 10, 160, 13, ctl::TabStop | ctl::AutoHScroll},
             {CtlKind::Static, -1, "检测人员:", 10, 30, 44, 10},
             {CtlKind::Edit, 1208, "", 58, 28, 160, 13, ctl::TabStop | ctl::AutoHScroll},
             {CtlKind::Static, -1, "工地地址:", 10, 48, 44, 10},
             {CtlKind::Edit, 1209, "", 58, 46, 160, 13, ctl::TabStop | ctl::AutoHScroll},
             {CtlKind::Static, -1, "用户名:", 10, 66, 44, 10},
             {CtlKind::Edit, 1006, "", 58, 64, 160, 13, ctl::TabStop | ctl::AutoHScroll},
             {CtlKind::Static, -1, "经度坐标:", 10, 84, 44, 10},
             {CtlKind::Edit, 1007, "", 58, 82, 60, 13, ctl::Disabled | ctl::AutoHScroll},
             {CtlKind::Static, -1, "纬度坐标:", 124, 84, 40, 10},
             {CtlKind::Edit, 1008, "", 158, 82, 60, 13, ctl::Disabled | ctl::AutoHScroll},
             {CtlKind::Button, 1005, "获取", 168, 100, 50, 14, ctl::Hidden},
             {CtlKind::Static, -1, "仪器型号:", 10, 120, 44, 10},
             {CtlKind::Edit, 1009, "", 58, 118, 160, 13, ctl::TabStop | ctl::AutoHScroll},
             {CtlKind::DefButton, IDOK, "注册", 50, 144, 50, 14, ctl::TabStop},
             {CtlKind::Button, IDCANCEL, "取消", 130, 144, 50, 14, ctl::TabStop},
         }});
    // ID 1065 is the serial number here but the old login password in the password dialog, so
    // handlers cannot be shared by ID alone. The result combo 1343 is a pure selection list and
    // starts without entries from the template. The upload button is IDOK.
    DialogTemplates::Register(
        {.id = 2044,
         .caption = "分析结果报告上传",
         .cx = 210,
         .cy = 118,
         .items = {
             {CtlKind::Static, -1, "用户名：", 12, 12, 46, 10},
             {CtlKind::Edit, 1341, "", 62, 10, 136, 13, ctl::TabStop | ctl::AutoHScroll},
             {CtlKind::Static, -1, "密码：", 12, 30, 46, 10},
             {CtlKind::Edit, 1342, "", 62, 28, 136, 13, ctl::TabStop | ctl::AutoHScroll | ctl::Password},
             {CtlKind::Static, -1, "流水号：", 12, 48, 46, 10},
             {CtlKind::Edit, 1065, "", 62, 46, 136, 13, ctl::TabStop | ctl::AutoHScroll},
             {CtlKind::Static, -1, "分析结果：", 12, 66, 46, 10},
             {CtlKind::ComboDropList, 1343, "", 62, 64, 136, 60, ctl::TabStop},
             {CtlKind::DefButton, IDOK, "上传", 40, 94, 50, 14, ctl::TabStop},
             {CtlKind::Button, IDCANCEL, "取消", 120, 94, 50, 14, ctl::TabStop},
         }});
}

} // namespace resources
