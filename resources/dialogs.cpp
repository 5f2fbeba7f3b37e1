// Dialog templates of the program. A template file dialogs_<area>.cpp holds the tables of one
// area as a function that registers them, e.g.
//
//   void RegisterDialogs_Shell() {
//       using namespace platform;
//       DialogTemplates::Register({.id = IDD_ADDAFTER, .caption = "", .cx = 160, .cy = 60,
//           .items = {
//               {CtlKind::Static, 1445, "请输入要加的数：", 8, 8, 100, 8},
//               {CtlKind::Edit, 1003, "", 8, 20, 80, 14, ctl::TabStop | ctl::Center},
//               {CtlKind::DefButton, IDOK, "确定", 20, 40, 50, 14, ctl::TabStop},
//               {CtlKind::Button, IDCANCEL, "取消", 90, 40, 50, 14, ctl::TabStop},
//           }});
//   }
//
// and RegisterDialogs below calls every such function.
#include "resources.h"

#include "platform/ui/dialogtemplate.h"
#include "resource.h"

namespace resources {

void RegisterDialogs() {
    RegisterDialogs_Shell();
    RegisterDialogs_Conversion();
    RegisterDialogs_DataSet();
    RegisterDialogs_InitSet();
    RegisterDialogs_Sensor();
    RegisterDialogs_Print();
    RegisterDialogs_Upload();
    RegisterDialogs_Graph();
}

} // namespace resources
