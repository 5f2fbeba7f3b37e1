// Menus, toolbar, accelerators and strings of the frames: frame menu 128, document menus 129
// (Chinese) and 200 (English), toolbar 128 and the string-table entries of their prompts.
#include "platform/ui/commandaccel.h"
#include "platform/ui/menu.h"
#include "platform/ui/stringtable.h"
#include "platform/ui/toolbar.h"
#include "resource.h"
#include "resources.h"

namespace resources {

namespace {
using namespace platform;

// The networking commands; they come before any document exists, so the frame menu has them too.
MenuItemDef networkMenu(bool english) {
    auto t = [english](const char* zh, const char* en) { return std::string(english ? en : zh); };
    // The frame menu and both document menus take their network popup from here, so a command
    // added to this list appears in all three. The ids are the same in both languages.
    return MenuPopup(t("网络(&N)", "Network(&N)"), {MenuItem(t("无线组网", "Wireless networking"), 32880),
                                                    MenuItem(t("单个有线", "Single wired box"), 32896),
                                                    MenuItem(t("重新组网", "Re-networking"), 32884),
                                                    MenuItem(t("删除节点", "Delete node"), 32886)});
}

// Builds the whole document menu for one language; ids and order are shared, only the texts
// change. Later steps find their places in the result by content: AddRunPopup by the title
// beginnings "窗口"/"Window" and "参数"/"Param", AddRecoverItem by "文件"/"File" and command 32905,
// AddGprsPopup by "帮助"/"Help" and command 32986. When a title or id is changed here, change the
// matching search too, or the added items are dropped or land at the end of their list.
MenuResource documentMenu(unsigned id, bool english) {
    auto t = [english](const char* zh, const char* en) { return std::string(english ? en : zh); };
    // The file popup must stay first: AddGprsPopup takes menu.items.front() as the file popup when
    // it adds the report upload. The chart popup has index 3, and the popups added later go behind
    // it, so that index holds. The recent-file entry stands between two separators as a single
    // item, which leaves room for the further entries the program puts after it.
    return {
        id,
        {MenuPopup(t("文件(&F)", "File(&F)"),
                   {MenuItem(t("打开文件(&O)...\tCtrl+O", "Open(&O)...\tCtrl+O"), 57601),
                    MenuItem(t("保存(&S)\tCtrl+S", "Save(&S)\tCtrl+S"), 57603),
                    MenuItem(t("另存为(&A)...", "Save as(&A)..."), 32898),
                    MenuItem(t("关闭(&C)", "Close(&C)"), 57602), MenuSeparator(),
                    MenuItem(t("手动记录", "Manual record"), 32821),
                    MenuItem(t("输出设置", "Output settings"), 57606),
                    MenuItem(t("打印预览(&V)", "Print preview(&V)"), 57609),
                    MenuItem(t("打印(&P)...\tCtrl+P", "Print(&P)...\tCtrl+P"), 57607),
                    MenuPopup(t("打印>>", "Print>>"), {MenuItem(t("Q-s曲线", "Q-s curve"), 32841),
                                                       MenuItem(t("s-lgQ曲线", "s-lgQ curve"), 32842),
                                                       MenuItem(t("s-lgt曲线", "s-lgt curve"), 32843),
                                                       MenuItem(t("数据总表", "Data total table"), 32844),
                                                       MenuItem(t("数据详表", "Data detail table"), 32845)}),
                    MenuItem(t("输出到WORD", "Output to WORD"), 32830),
                    MenuItem(t("输出到EXCEL", "Output to EXCEL"), 32829),
                    MenuItem(t("输出日志", "Output log"), 32986), MenuSeparator(),
                    MenuItem(t("最近的文件", "Recent file"), ID_FILE_MRU_FIRST), MenuSeparator(),
                    MenuItem(t("新建文件\tCtrl+N", "New file\tCtrl+N"), 57600),
                    MenuItem(t("重新启动", "Restart"), 32905), MenuItem(t("退出(&X)", "Exit(&X)"), 57665)}),
         MenuPopup(t("编辑(&E)", "Edit(&E)"), {MenuItem(t("撤销(&U)", "Cancel(&U)"), 32981), MenuSeparator(),
                                               MenuItem(t("删除当前行(&C)", "Delete current row(&C)"), 32819),
                                               MenuItem(t("删除当前级", "Delete current level"), 32943),
                                               MenuItem(t("在此行之前插入一行(&I)", "Insert a row before this line(&I)"), 32828),
                                               MenuItem(t("在此行之后插入一行", "Insert a row after this line"), 32988),
                                               MenuItem(t("在此级之前插入一级", "Insert a level before this level"), 32945),
                                               MenuItem(t("在此级之后插入一级", "Insert a level after this level"), 32989),
                                               MenuItem(t("以后全加", "Plus all afterwards"), 32820),
                                               MenuItem(t("以后全乘", "Multiply all afterwards"), 32947),
                                               MenuItem(t("位移取反", "Invert displacement"), 32822),
                                               MenuItem(t("压力归准", "force calibration"), 32823),
                                               MenuItem(t("添加卸载数据", "Add unload data"), 32979),
                                               MenuItem(t("曲线平移", "Curve translation"), 32953),
                                               MenuItem(t("开始生成", "Begin to generate"), 32977)}),
         MenuPopup(t("参数(&S)", "Paraments(&S)"),
                   {MenuItem(t("初始设置", "Initial setting"), 32815),
                    MenuItem(t("数据设置", "Data setting"), 32827),
                    MenuItem(t("位移传感器设置", "Displacement sensor setting"), 32826), MenuSeparator(),
                    MenuItem(t("软键盘启用/禁用", "Soft keyboard on/off"), 32929),
                    MenuItem(t("切换用户", "Switch user"), 32916),
                    MenuItem(t("密码修改", "Password modify"), 32868),
                    MenuItem(t("恢复出厂设置", "Factory default"), 32903)}),
         MenuPopup(
             t("图表(&T)", "Chart(&T)"),
             {MenuItem(t("Q-s曲线", "Q-s curve"), 32832), MenuItem(t("s-lgQ曲线", "s-lgQ curve"), 32848),
              MenuItem(t("s-lgt曲线", "s-lgt curve"), 32834), MenuSeparator(),
              MenuItem(t("图表切换", "Chart switch"), 32881),
              MenuPopup(t("坐标方式", "Coordinate mode"),
                        {MenuItem(t("坐标方式1", "Coordinate mode 1"), 32992),
                         MenuItem(t("坐标方式2", "Coordinate mode 2"), 32994),
                         MenuItem(t("坐标方式3", "Coordinate mode 3"), 33009)}),
              MenuItem(t("设定坐标尺寸", "Setting coordinate size"), 32996), MenuSeparator(),
              MenuItem(t("最佳视图", "Best view"), 32999), MenuItem(t("规范视图", "Canonical view"), 33007),
              MenuItem(t("辅助曲线", "Auxiliary curves"), 33005),
              MenuItem(t("等效荷载法", "Equivalent load method"), 33031)}),
         MenuPopup(t("窗口(&W)", "Window(&W)"), {MenuItem(t("层叠(&C)", "Cascade(&C)"), 57650),
                                                 MenuItem(t("平铺(&T)", "Tile(&T)"), 57651)}),
         networkMenu(english),
         MenuPopup(
             t("帮助(&H)", "Help(&H)"),
             {MenuItem(t("关于 QEL静载分析软件(&A)...", "About QEL static load software(&A)..."), 57664)})}};
}
} // namespace

// Has to run before the other menu steps, as RegisterAll does: RegisterMenus_Upload,
// RegisterMenus_Run and RegisterMenus_Recover look up the menus registered here and return without
// adding anything when a menu is not found.
void RegisterMenus_Shell() {
    // The frame menu exists in Chinese only, hence networkMenu(false). It is written out
    // separately from documentMenu because it offers just what makes sense with no document open,
    // so a command common to both must be edited in both places. AddRecoverItem looks for 32821 in
    // its file popup and inserts the recover command right behind it; AddGprsPopup puts its popup
    // before "帮助".
    RegisterMenu(
        {IDR_MAINFRAME,
         {MenuPopup("文件(&F)", {MenuPopup("语言", {MenuItem("默认", ID_LANGUAGE_DEFAULT, mf::Radio)}),
                                 MenuItem("打开文件(&O)...\tCtrl+O", 57601),
                                 MenuItem("新建文件\tCtrl+N", 57600), MenuItem("手动记录", 32821),
                                 MenuItem("输出设置", 57606), MenuSeparator(),
                                 MenuItem("最近的文件", ID_FILE_MRU_FIRST), MenuSeparator(),
                                 MenuItem("重新启动", 32905),
                                 MenuItem("退出(&X)", 57665)}),
          MenuPopup("视图(&V)", {MenuItem("工具栏(&T)", 59392), MenuItem("状态栏(&S)", 59393),
                                 MenuItem("软键盘启用/禁用", 32929)}),
          MenuPopup("参数(&S)", {MenuItem("切换用户", 32916), MenuItem("密码修改", 32868),
                                 MenuItem("恢复出厂设置", 32903)}),
          networkMenu(false), MenuPopup("帮助(&H)", {MenuItem("关于 QEL静载分析软件(&A)...", 57664)})}});
    // Two ids, one builder: 129 and 200 have the same popups at the same positions, which lets the
    // later steps treat both with one routine and a language flag.
    RegisterMenu(documentMenu(IDR_QEL_VZIVTYPE, false));
    RegisterMenu(documentMenu(IDR_QEL_VZIVTYPE_EN, true));

    // The list holds 14 command ids, each followed by a 0. Command 32867 is in none of the menus
    // built here; RegisterMenus_Recover adds it to them later. Each of the 14 has an entry in the
    // string table below, so a new button needs one there as well.
    RegisterToolBar(
        {IDR_MAINFRAME, 32, 32, {32821, 0, 57601, 0, 57603, 0, 32867, 0, 57606, 0, 57609, 0, 32830, 0,
                                 57607, 0, 32815, 0, 32827, 0, 32826, 0, 32878, 0, 32881, 0, 32981, 0}});
    // The first four keys must agree with the shortcut texts after \t in the menus above, for
    // example "Ctrl+S" beside command 57603: changing a key here does not change the menu text.
    // Ctrl+J sends 32860, which has no item in the menus of this file.
    RegisterAccelTable({IDR_MAINFRAME,
                        {{Qt::CTRL | Qt::Key_O, 57601},
                         {Qt::CTRL | Qt::Key_S, 57603},
                         {Qt::CTRL | Qt::Key_P, 57607},
                         {Qt::CTRL | Qt::Key_N, 57600},
                         {Qt::CTRL | Qt::Key_J, 32860}}});

    // In a command's entry the text before \n is the prompt and the text after it the tooltip: for
    // 57603 "保存活动文档" and "保存". The entry of IDR_QEL_VZIVTYPE is different: seven fields separated
    // by \n, the first of them empty, so its leading \n must stay or every later field moves up
    // one place. The fourth field is the file filter's text, the fifth its extensions. The last
    // id, 33033, equals ID_LANGUAGE_DEFAULT, the "默认" item of the language popup.
    RegisterStrings({
        {IDS_OLE_INIT_FAILED, "OLE 初始化失败。请确保 OLE 库是正确的版本。"},
        {IDS_PROGRESS_PANE, "                                        "},
        {IDS_IDLEMESSAGE, "就绪"},
        {IDR_QEL_VZIVTYPE,
         "\nQEL_VZIV\nQEL_VZIV\nQEL Program(*.QEL;*.ORG)\n.QEL;.ORG\nQELVZIV.Document\nQEL_VZIV.Document"},
        {57600, "新建一个连接数据箱的实验\n新建"},
        {32821, "新建一个手动记录的实验\n手动记录"},
        {57601, "打开一个现有文档\n打开"},
        {57603, "保存活动文档\n保存"},
        {32867, "恢复中断的实验\n恢复工程"},
        {57606, "设置打印和输出的内容及格式\n输出设置"},
        {57609, "显示整页\n打印预览"},
        {32830, "把数据和曲线输出到WORD文档\n输出到WORD"},
        {57607, "打印活动文档\n打印"},
        {32815, "设置实验的基本信息\n初始设置"},
        {32827, "设置加载方案\n数据设置"},
        {32826, "设置位移传感器\n位移传感器设置"},
        {32878, "切换到下一个文档\n文档切换"},
        {32881, "切换图表的显示\n图表切换"},
        {32981, "撤销上一步操作\n撤销"},
        {32905, "关闭并重新启动程序\n重新启动"},
        {32903, "恢复出厂的用户设置\n恢复出厂设置"},
        {32929, "启用或禁用触摸屏软键盘\n软键盘"},
        {32916, "切换用户权限\n切换用户"},
        {32868, "修改登录密码或解锁密码\n密码修改"},
        {57664, "显示程序信息、版本号和版权\n关于"},
        {57665, "退出应用程序\n退出"},
        {ID_FILE_MRU_FIRST, "打开此文档"},
        {ID_FILE_MRU_FIRST + 1, "打开此文档"},
        {ID_FILE_MRU_FIRST + 2, "打开此文档"},
        {ID_FILE_MRU_FIRST + 3, "打开此文档"},
        {33033, "使用程序内置的文字\n默认"},
    });
}

} // namespace resources
