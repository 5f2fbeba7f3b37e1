// Dialog templates of the print settings: the output-settings dialog 136 with its ten pages
// (247, 248, 251-258), the table-head editor 1999, the head-key picker 2000, the name dialog 2042
// and the duplicate notice 2043.
#include "platform/ui/dialog.h"
#include "platform/ui/dialogtemplate.h"
#include "resources.h"

namespace resources {
namespace {
using namespace platform;
using K = CtlKind;
// Builds the print-settings dialogs and registers them by id: a popup with a page tree and a
// preview, ten child pages without captions, and four more popups. RegisterDialogs_Print runs the
// builders in turn; each fills its own local template and hands it to DialogTemplates. Pages with
// repeated rows use Colour, Spin and Combo, which append a label and its controls at fixed offsets
// from the given position, and two pages pass through Narrow just before they are registered. A
// control id has meaning only within its template: 1289 is a frame check box on 247, a line-width
// edit on 248 and the paper width on 258.
constexpr unsigned TS = ctl::TabStop;
// Hidden controls are still part of the template and keep their ids, so removing such a row also
// removes the control that a lookup by id would find.
constexpr unsigned HID = ctl::Hidden;
constexpr unsigned G = ctl::Group | ctl::TabStop;
constexpr unsigned EDIT = ctl::TabStop | ctl::AutoHScroll;
// Turns a scroll bar into the narrow pair of arrows beside an edit.
constexpr unsigned SPIN = ctl::Vertical;
// A page is a child inside another window, so it has no title bar; that is why the page templates
// leave their caption empty.
constexpr unsigned PAGE = dlg::Child | dlg::NoCaption;

void Register136() {
    DialogTemplate t{
        .id = 136, .caption = "输出设置", .cx = 400, .cy = 262, .style = dlg::Popup, .items = {}};
    // The two Custom rows name their window class in the last field, which is what selects the
    // tree and the preview control. The four lower buttons start 56 units apart, and the last one
    // ends at 336 + 56 = 392, level with the right edge of the preview at 262 + 130.
    t.items = {
        // The page tree is wide enough for its longest English item ("Marking and background").
        {K::Custom, 1279, "", 7, 7, 120, 228, TS, "SysTreeView32"},
        {K::Custom, 1321, "", 262, 26, 130, 209, ctl::Sunken, "CPrintSetPreView"},
        {K::DefButton, IDOK, "确定", 168, 242, 50, 14, TS},
        {K::Button, IDCANCEL, "取消", 224, 242, 50, 14, TS},
        {K::Button, 1284, "预览", 280, 242, 50, 14, TS},
        {K::Button, 1109, "恢复默认", 336, 242, 56, 14, TS},
    };
    DialogTemplates::Register(std::move(t));
}

// Narrows a page whose controls were laid out on a 262-unit grid to the page area.
void Narrow(DialogTemplate& t) {
    // Changes the template in place, hidden items included, so it must run once, after the last
    // item has been added: a second call would shrink the page again, and later items would keep
    // their wide positions. Only horizontal values change; rows and heights stay.
    for (DlgItemTemplate& item : t.items) {
        // Multiply first: 23 / 26 alone is 0 in integers. The result is cut to a whole unit, so x
        // 197 gives 4531 / 26 = 174.
        item.x = item.x * 23 / 26;
        item.cx = item.cx * 23 / 26;
    }
    // A width of 262 becomes 231. The widest row of page 247 still fits: its check box at 197, 65
    // wide, moves to 174 with width 57 and ends exactly at 231.
    t.cx = t.cx * 23 / 26;
}

// Page 1: table heads.
void Register247() {
    DialogTemplate t{.id = 247, .caption = "", .cx = 262, .cy = 200, .style = PAGE, .items = {}};
    // Four parallel arrays: index k must mean the same table head in each, in the order summary,
    // detail, curve, raw data.
    const char* const labels[4] = {"总表表头格式", "详表表头格式", "曲线表头格式", "原始表表头格式"};
    const int combos[4] = {1332, 1333, 1334, 1335};
    const int buttons[4] = {2045, 2046, 2047, 2048};
    // Not a plain run: 1287 and 1288 belong to the preview frame and the row-height edit below, so
    // the id cannot be worked out as 1286 + k.
    const int frames[4] = {1286, 1289, 1290, 1291};
    for (int k = 0; k < 4; ++k) {
        // Rows start at 8, 30, 52 and 74. The last button ends at 73 + 14 = 87, clear of the check
        // boxes at 98.
        const int y = 8 + 22 * k;
        t.items.push_back({K::Static, -1, labels[k], 4, y + 2, 56, 8});
        // The height of 120 is that of the opened list, as usual for Windows combo boxes; the rows
        // themselves are only 22 apart.
        t.items.push_back({K::ComboDropList, combos[k], "", 60, y, 80, 120, TS});
        t.items.push_back({K::Button, buttons[k], "自定义表头", 143, y - 1, 52, 14, TS});
        t.items.push_back({K::CheckBox, frames[k], "绘制表头边框", 197, y + 1, 65, 10, TS});
    }
    // Appends to the rows made by the loop; assigning the list to items, as other pages do, would
    // discard them. Edit 1156 is read-only, so its text can be set by the program but not typed.
    t.items.insert(t.items.end(), {
                                      {K::CheckBox, 1357, "保持表头一致", 4, 98, 80, 10, TS},
                                      {K::CheckBox, 1627, "绘制曲线边框", 100, 98, 80, 10, TS},
                                      {K::Static, -1, "字体大小", 4, 122, 40, 8},
                                      {K::ComboDropList, 1144, "", 46, 120, 50, 160, TS},
                                      {K::Button, 1145, "字  体", 104, 119, 40, 14, TS},
                                      {K::Edit, 1156, "", 148, 120, 100, 12, ctl::ReadOnly | EDIT},
                                      {K::CheckBox, 1285, "检测单位", 4, 144, 60, 10, TS | HID},
                                      {K::Static, -1, "行高(mm)", 70, 146, 36, 8, HID},
                                      {K::Edit, 1288, "", 108, 144, 30, 12, EDIT | HID},
                                      {K::ScrollBar, 1114, "", 138, 144, 9, 12, SPIN | HID},
                                      {K::GroupBox, 1287, "预览", 4, 160, 250, 36, HID},
                                  });
    // Has to come before the move below, since the template must not be used once it has been
    // moved from.
    Narrow(t);
    DialogTemplates::Register(std::move(t));
}

// A colour row of the curve pages: label, colour button.
void Colour(DialogTemplate& t, int id, const char* label, int y) {
    // The label is 8 high and the button 14, so 3 units down centres it: (14 - 8) / 2.
    t.items.push_back({K::Static, -1, label, 4, y + 3, 80, 8});
    // The button covers 86 to 126, which is also where a Combo at x 10 with the default width
    // ends.
    t.items.push_back({K::Custom, id, "", 86, y, 40, 14, TS, "CColorPicker"});
}
// An edit with its up-down control and an optional unit.
void Spin(DialogTemplate& t, int edit, int spin, const char* label, int x, int y,
          const char* unit = nullptr) {
    // Offsets from x: label 0 to 36, edit 38 to 72, arrows 72 to 81, unit 84 to 98. With x = 140
    // the unit ends at 238. The label drops 2 units to centre on the 12-unit edit.
    t.items.push_back({K::Static, -1, label, x, y + 2, 36, 8});
    t.items.push_back({K::Edit, edit, "", x + 38, y, 34, 12, EDIT});
    // Starts exactly where the edit ends, so the two look like one control.
    t.items.push_back({K::ScrollBar, spin, "", x + 72, y, 9, 12, SPIN});
    // Without a unit, as for font sizes, no empty text control is added.
    if (unit)
        t.items.push_back({K::Static, -1, unit, x + 84, y + 2, 14, 8});
}
// The default width suits a Combo at x 10 that shares its line with a Spin at 140: 10 + 32 + 84 =
// 126 leaves a gap of 14. Pass a smaller width for short lists.
void Combo(DialogTemplate& t, int id, const char* label, int x, int y, int cx = 84) {
    t.items.push_back({K::Static, -1, label, x, y + 2, 30, 8});
    t.items.push_back({K::ComboDropList, id, "", x + 32, y, cx, 100, TS});
}

// Page 2: curve lines and data points.
void Register248() {
    DialogTemplate t{.id = 248, .caption = "", .cx = 262, .cy = 200, .style = PAGE, .items = {}};
    // Pages 248, 256 and 257 use the same ids for their colour buttons, combos and first spins,
    // with other meanings: 1282 is the loading line here, the title font on 256 and the mark text
    // on 257.
    Colour(t, 1282, "加载线的颜色", 6);
    Combo(t, 1218, "线型", 10, 26);
    Spin(t, 1289, 1290, "粗细", 140, 26, "mm");
    Colour(t, 1005, "卸载线的颜色", 50);
    Combo(t, 1219, "线型", 10, 70);
    Spin(t, 1291, 1292, "粗细", 140, 70, "mm");
    Colour(t, 1283, "数据点填充的颜色", 94);
    Spin(t, 1293, 1294, "直径", 10, 114, "mm");
    // G starts the hollow and solid pair as a run of its own, so that the two exclude each other.
    t.items.push_back({K::Radio, 1295, "空心", 140, 116, 40, 10, G});
    t.items.push_back({K::Radio, 1296, "实心", 190, 116, 40, 10, TS});
    Combo(t, 1337, "图片格式", 10, 140, 60);
    DialogTemplates::Register(std::move(t));
}

// Page 3: curve title, axis scale values, axis lines, grid.
void Register256() {
    DialogTemplate t{.id = 256, .caption = "", .cx = 262, .cy = 200, .style = PAGE, .items = {}};
    Colour(t, 1282, "标题字体的颜色", 6);
    Combo(t, 1218, "字体", 10, 26);
    Spin(t, 1289, 1290, "字体大小", 140, 26);
    Colour(t, 1005, "坐标刻度值的颜色", 50);
    Combo(t, 1219, "字体", 10, 70);
    Spin(t, 1291, 1292, "字体大小", 140, 70);
    Colour(t, 1283, "坐标线的颜色", 94);
    Spin(t, 1293, 1294, "粗细", 10, 114, "mm");
    t.items.push_back({K::CheckBox, 1297, "显示网格线", 10, 140, 60, 10, TS});
    // Here 1295 and 1296 are an edit and its arrows, while on pages 248 and 258 they are a pair of
    // radios.
    Spin(t, 1295, 1296, "网格线密度", 140, 138);
    DialogTemplates::Register(std::move(t));
}

// Page 4: curve marks and background.
void Register257() {
    DialogTemplate t{.id = 257, .caption = "", .cx = 262, .cy = 200, .style = PAGE, .items = {}};
    Colour(t, 1282, "标记字符的颜色", 6);
    Combo(t, 1218, "字体", 10, 26);
    Spin(t, 1289, 1290, "字体大小", 140, 26);
    Combo(t, 1298, "标记符号", 10, 46, 60);
    Colour(t, 1005, "标记线的颜色", 70);
    Combo(t, 1219, "线型", 10, 90);
    Spin(t, 1291, 1292, "粗细", 140, 90, "mm");
    t.items.push_back({K::GroupBox, -1, "背景颜色", 4, 112, 228, 30});
    // Written out instead of calling Colour, which would put the label at x 4, right on the left
    // edge of the frame; inside the frame it starts at 10.
    t.items.push_back({K::Static, -1, "曲线背景的颜色", 10, 126, 76, 8});
    t.items.push_back({K::Custom, 1283, "", 90, 123, 40, 14, TS, "CColorPicker"});
    DialogTemplates::Register(std::move(t));
}

// Page 5: paper.
void Register258() {
    DialogTemplate t{.id = 258, .caption = "", .cx = 150, .cy = 200, .style = PAGE, .items = {}};
    // Width and height have the edit ids 1289 and 1291 but no arrows beside them, unlike the same
    // ids on the curve pages. The picture 1299 stands to the right of both orientation radios.
    t.items = {
        {K::GroupBox, -1, "纸张大小", 4, 4, 142, 76},  {K::ComboDropList, 1218, "", 10, 18, 130, 120, TS},
        {K::Static, -1, "宽度", 10, 40, 24, 8},        {K::Edit, 1289, "", 40, 38, 60, 12, EDIT},
        {K::Static, -1, "mm", 104, 40, 14, 8},         {K::Static, -1, "高度", 10, 60, 24, 8},
        {K::Edit, 1291, "", 40, 58, 60, 12, EDIT},     {K::Static, -1, "mm", 104, 60, 14, 8},
        {K::GroupBox, -1, "纸张方向", 4, 86, 142, 56}, {K::Radio, 1295, "纵向", 10, 100, 40, 10, G},
        {K::Radio, 1296, "横向", 10, 120, 40, 10, TS}, {K::Picture, 1299, "", 70, 96, 40, 40},
    };
    DialogTemplates::Register(std::move(t));
}

// Page 6: margins and table row height.
void Register251() {
    DialogTemplate t{.id = 251, .caption = "", .cx = 150, .cy = 200, .style = PAGE, .items = {}};
    t.items.push_back({K::GroupBox, -1, "页边距", 4, 4, 142, 112});
    // The ids of edits and arrows do not run in step: top is 1115 with 1301, but left is 1118 with
    // 1300. Keep each pair together when changing a row. The rows are 20 apart, and the last ends
    // at 98 + 12 = 110, inside the frame that ends at 116.
    Spin(t, 1115, 1301, "顶部", 10, 18, "mm");
    Spin(t, 1116, 1303, "底部", 10, 38, "mm");
    Spin(t, 1118, 1300, "左边", 10, 58, "mm");
    Spin(t, 1120, 1302, "右边", 10, 78, "mm");
    Spin(t, 1122, 1304, "行高", 10, 98, "mm");
    DialogTemplates::Register(std::move(t));
}

// Page 7: page numbers.
void Register252() {
    DialogTemplate t{.id = 252, .caption = "", .cx = 150, .cy = 200, .style = PAGE, .items = {}};
    // The four radios form one choice, so page numbers go on nothing, everything, tables only or
    // curves only. The first page number has arrows, 1305; the page total below it is a plain
    // edit.
    t.items = {
        {K::GroupBox, -1, "打印页码", 4, 4, 142, 66},
        {K::Radio, 1306, "全部不打印", 10, 16, 120, 10, G},
        {K::Radio, 1008, "全部打印", 10, 28, 120, 10, TS},
        {K::Radio, 1240, "仅表格部分打印页码", 10, 40, 120, 10, TS},
        {K::Radio, 1172, "仅曲线部分打印页码", 10, 52, 120, 10, TS},
        {K::Static, -1, "页码样式", 6, 80, 40, 8},
        {K::ComboDropList, 1124, "", 50, 78, 92, 100, TS},
        {K::Static, -1, "页码位置", 6, 100, 40, 8},
        {K::ComboDropList, 1126, "", 50, 98, 92, 100, TS},
        {K::Static, -1, "起始页码", 6, 120, 40, 8},
        {K::Edit, 1247, "", 50, 118, 40, 12, EDIT},
        {K::ScrollBar, 1305, "", 90, 118, 9, 12, SPIN},
        {K::Static, -1, "总页数", 6, 140, 40, 8},
        {K::Edit, 1246, "", 50, 138, 40, 12, EDIT},
    };
    DialogTemplates::Register(std::move(t));
}

// Page 8: page header and footer.
void Register253() {
    DialogTemplate t{.id = 253, .caption = "", .cx = 150, .cy = 200, .style = PAGE, .items = {}};
    // Each check box pairs with the edit two ids higher: 1307 with 1309 for the header, 1308 with
    // 1310 for the footer.
    t.items = {
        {K::CheckBox, 1307, "打印页眉", 6, 8, 80, 10, TS}, {K::Static, -1, "页眉：", 6, 26, 26, 8},
        {K::Edit, 1309, "", 34, 24, 110, 12, EDIT},        {K::CheckBox, 1308, "打印页脚", 6, 48, 80, 10, TS},
        {K::Static, -1, "页脚：", 6, 66, 26, 8},           {K::Edit, 1310, "", 34, 64, 110, 12, EDIT},
    };
    DialogTemplates::Register(std::move(t));
}

// Page 9: curve part.
void Register254() {
    DialogTemplate t{.id = 254, .caption = "", .cx = 150, .cy = 200, .style = PAGE, .items = {}};
    // Check box 1311 is indented under 1100 because it refines the summary table that 1100
    // switches on. The radios form two runs, each opened by G: 1007 and 1008 for the aspect ratio,
    // 1240 to 1313 for the layout. Without G on 1240, picking a layout would clear the ratio.
    t.items = {
        {K::CheckBox, 1100, "打印简单的汇总表", 6, 4, 140, 10, TS},
        {K::CheckBox, 1311, "汇总表中包含每级沉降增量", 16, 16, 130, 10, TS},
        {K::CheckBox, 1541, "Q-s曲线", 6, 30, 66, 10, TS},
        {K::CheckBox, 1098, "s-lgQ曲线", 76, 30, 70, 10, TS},
        {K::CheckBox, 1099, "s-lgt曲线", 6, 42, 66, 10, TS},
        {K::CheckBox, 1101, "s-t/Q-t/lgQ-lgs曲线", 76, 42, 72, 10, TS},
        {K::GroupBox, -1, "曲线长宽比", 4, 56, 142, 26},
        {K::Radio, 1007, "3:2", 10, 68, 40, 10, G},
        {K::Radio, 1008, "1:1", 70, 68, 40, 10, TS},
        {K::GroupBox, -1, "曲线布局", 4, 86, 142, 64},
        {K::Radio, 1240, "每条曲线单独打印一页", 10, 98, 132, 10, G},
        {K::Radio, 1172, "Q-s和s-lgt曲线在同一页", 10, 110, 132, 10, TS},
        {K::Radio, 1312, "s-lgt和s-lgQ曲线在同一页", 10, 122, 132, 10, TS},
        {K::Radio, 1313, "三条曲线打印在同一页", 10, 134, 132, 10, TS},
    };
    DialogTemplates::Register(std::move(t));
}

// Page 10: table part.
void Register255() {
    DialogTemplate t{.id = 255, .caption = "", .cx = 262, .cy = 200, .style = PAGE, .items = {}};
    // Position shows which table a column option belongs to: the boxes at y 32 to 80 go with the
    // detail table 1101, those at 108 to 132 with the raw data table 1103. The same caption thus
    // appears twice under different ids, such as load with 1315 and 1325. The eight load-cell
    // boxes run from 1035 to 1042 except the fourth, which is 1543, so a loop over consecutive ids
    // would go wrong there.
    t.items = {
        {K::Static, -1, "表格标题", 4, 6, 36, 8},
        {K::ComboDropList, 1320, "", 42, 4, 190, 120, TS},
        {K::Button, 1004, "×", 236, 3, 18, 14, TS},
        {K::GroupBox, -1, "数据表选项", 4, 20, 254, 138},
        {K::CheckBox, 1101, "数据详表", 8, 32, 56, 10, TS},
        {K::CheckBox, 1314, "控载", 66, 32, 36, 10, TS},
        {K::CheckBox, 1315, "荷载", 104, 32, 36, 10, TS},
        {K::CheckBox, 1322, "观测时间", 142, 32, 50, 10, TS},
        {K::CheckBox, 1316, "间隔时间", 196, 32, 50, 10, TS},
        {K::CheckBox, 1323, "油压", 66, 44, 36, 10, TS},
        {K::CheckBox, 1439, "累计", 104, 44, 36, 10, TS},
        {K::CheckBox, 1317, "本次", 142, 44, 36, 10, TS},
        {K::CheckBox, 1318, "本级", 180, 44, 36, 10, TS},
        {K::CheckBox, 1321, "备注", 218, 44, 36, 10, TS},
        {K::CheckBox, 1035, "1#荷重", 66, 56, 44, 10, TS},
        {K::CheckBox, 1036, "2#荷重", 112, 56, 44, 10, TS},
        {K::CheckBox, 1037, "3#荷重", 158, 56, 44, 10, TS},
        {K::CheckBox, 1543, "4#荷重", 204, 56, 44, 10, TS},
        {K::CheckBox, 1039, "5#荷重", 66, 68, 44, 10, TS},
        {K::CheckBox, 1040, "6#荷重", 112, 68, 44, 10, TS},
        {K::CheckBox, 1041, "7#荷重", 158, 68, 44, 10, TS},
        {K::CheckBox, 1042, "8#荷重", 204, 68, 44, 10, TS},
        {K::CheckBox, 1618, "0分钟读数", 66, 80, 60, 10, TS},
        {K::CheckBox, 1100, "数据总表", 8, 94, 56, 10, TS},
        {K::CheckBox, 1103, "原始数据表", 8, 108, 56, 10, TS},
        {K::CheckBox, 1324, "控载", 66, 108, 36, 10, TS},
        {K::CheckBox, 1325, "荷载", 104, 108, 36, 10, TS},
        {K::CheckBox, 1330, "观测时间", 142, 108, 50, 10, TS},
        {K::CheckBox, 1331, "油压", 196, 108, 36, 10, TS},
        {K::CheckBox, 1326, "间隔时间(规范)", 66, 120, 78, 10, TS},
        {K::CheckBox, 1619, "间隔时间(实际)", 146, 120, 78, 10, TS},
        {K::CheckBox, 1327, "本次", 66, 132, 36, 10, TS},
        {K::CheckBox, 1440, "累计", 104, 132, 36, 10, TS},
        {K::CheckBox, 1328, "本级", 142, 132, 36, 10, TS},
        {K::CheckBox, 1329, "备注", 180, 132, 36, 10, TS},
        {K::CheckBox, 1626, "等效数据汇总表", 8, 144, 80, 10, TS},
        {K::GroupBox, -1, "试验、校核打印选项", 4, 160, 254, 34},
        {K::Radio, 1007, "每页都打印", 10, 174, 60, 10, G},
        {K::Radio, 1008, "每页都不打印", 74, 174, 66, 10, TS},
        {K::Radio, 1240, "仅表格部分打印", 138, 174, 60, 10, TS | HID},
        {K::Radio, 1172, "仅曲线部分打印", 10, 184, 60, 10, TS | HID},
        {K::Radio, 1312, "所有表格首页打印", 74, 184, 60, 10, TS | HID},
    };
    // The large frame, 254 wide at x 4, becomes 224 wide at 3 and so ends at 227, inside the page
    // width of 231.
    Narrow(t);
    DialogTemplates::Register(std::move(t));
}

// The table-head editor: ten rows of three cells (label, value, check box).
void Register1999() {
    DialogTemplate t{
        .id = 1999, .caption = "表头自定义", .cx = 573, .cy = 260, .style = dlg::Popup, .items = {}};
    // Indexed by row, cell and part, where the parts are label, edit and check box. The numbering
    // has no single rule: the check boxes count up in the first three rows and down in the later
    // ones, so take every id from this table and never compute it.
    static const int ids[10][3][3] = {
        {{2013, 2001, 2030}, {2014, 2002, 2031}, {2015, 2003, 2032}},
        {{2016, 2004, 2033}, {2017, 2005, 2034}, {2018, 2006, 2035}},
        {{2019, 2007, 2036}, {2020, 2008, 2037}, {2021, 2009, 2038}},
        {{2022, 2010, 2046}, {2023, 2011, 2045}, {2024, 2012, 2044}},
        {{2047, 2048, 2055}, {2049, 2051, 2054}, {2050, 2052, 2053}},
        {{2065, 2066, 2073}, {2067, 2069, 2072}, {2068, 2070, 2071}},
        {{2101, 2102, 2109}, {2103, 2105, 2108}, {2104, 2106, 2107}},
        {{2110, 2111, 2118}, {2112, 2114, 2117}, {2113, 2115, 2116}},
        {{2119, 2120, 2127}, {2121, 2123, 2126}, {2122, 2124, 2125}},
        {{2128, 2129, 2136}, {2130, 2132, 2135}, {2131, 2133, 2134}},
    };
    // The cells are 190 apart and 185 wide; the last one ends at 384 + 185 = 569, within the
    // dialog width of 573.
    static const int xs[3] = {4, 194, 384};
    for (int r = 0; r < 10; ++r) {
        // Row 0 is at 16 and row 9 at 214, whose edits end at 226, above the buttons at 239.
        const int y = 16 + 22 * r;
        // Rows 0 to 2 are visible at first. The other seven exist from the start but hidden, so
        // showing more rows needs no new controls, only a change of visibility.
        const unsigned hide = r >= 3 ? HID : 0;
        for (int c = 0; c < 3; ++c) {
            const int x = xs[c];
            // The label is a Custom control of class NotifyStatic, not a plain Static, and has its
            // own id. It has no tab stop, so the keyboard goes from edit to check box.
            t.items.push_back({K::Custom, ids[r][c][0], "静态", x, y + 2, 80, 10, hide, "NotifyStatic"});
            t.items.push_back({K::Edit, ids[r][c][1], "", x + 82, y, 91, 12, EDIT | hide});
            t.items.push_back({K::CheckBox, ids[r][c][2], "", x + 177, y + 2, 8, 8, TS | hide});
        }
    }
    // Edit 2025 starts hidden in the gap between the edit button and the save button, so showing
    // it moves nothing else.
    t.items.insert(t.items.end(), {
                                      {K::ComboDropList, 1162, "", 4, 240, 100, 100, TS},
                                      {K::Button, 1328, "删除", 108, 239, 36, 14, TS},
                                      {K::Button, 1329, "编辑", 148, 239, 36, 14, TS},
                                      {K::Edit, 2025, "", 188, 240, 80, 12, EDIT | HID},
                                      {K::Button, 100, "保存此表头模式", 272, 239, 70, 14, TS},
                                      {K::DefButton, IDOK, "确定", 346, 239, 46, 14, TS},
                                      {K::Button, IDCANCEL, "取消", 396, 239, 46, 14, TS},
                                      {K::Button, 1355, "添加行数", 446, 239, 58, 14, TS},
                                      {K::Button, 1005, "减少行数", 508, 239, 58, 14, TS},
                                  });
    DialogTemplates::Register(std::move(t));
}

void Register2000() {
    // Registers a frame without any controls: the template gives only the caption, size and style,
    // so looking up a control by a template id finds nothing in it.
    DialogTemplates::Register(
        {.id = 2000, .caption = "自定义表头选项", .cx = 371, .cy = 233, .style = dlg::Popup, .items = {}});
}

void Register2042() {
    DialogTemplate t{.id = 2042,
                     .caption = "输入要保存自定义表头模式名称",
                     .cx = 404,
                     .cy = 62,
                     .style = dlg::Popup,
                     .items = {}};
    // The name edit is 2044, a number that the table-head editor 1999 uses for a check box in its
    // fourth row, so search for it in this dialog only.
    t.items = {
        {K::Static, 1457, "模式名称：", 10, 14, 50, 8},
        {K::Edit, 2044, "", 62, 12, 330, 12, EDIT},
        {K::DefButton, IDOK, "确定", 284, 40, 50, 14, TS},
        {K::Button, IDCANCEL, "取消", 342, 40, 50, 14, TS},
    };
    DialogTemplates::Register(std::move(t));
}

void Register2043() {
    DialogTemplate t{
        .id = 2043, .caption = "自定义表头重复项提示", .cx = 198, .cy = 52, .style = dlg::Popup, .items = {}};
    // The message is 16 high, room for two lines of the usual 8, because the text may wrap within
    // its 182 units. OK means go on despite the duplicates, and Cancel means do not.
    t.items = {
        {K::Static, 1168, "注意,您定义的表头里面有重复，您是否继续？", 8, 8, 182, 16},
        {K::DefButton, IDOK, "确定", 84, 32, 50, 14, TS},
        {K::Button, IDCANCEL, "取消", 140, 32, 50, 14, TS},
    };
    DialogTemplates::Register(std::move(t));
}

} // namespace

// The calls follow the template ids, not the page order: page 2 is 248, but page 3 is 256. A
// builder left out here leaves its dialog unregistered, as nothing else in the file calls it.
void RegisterDialogs_Print() {
    Register136();
    Register247();
    Register248();
    Register251();
    Register252();
    Register253();
    Register254();
    Register255();
    Register256();
    Register257();
    Register258();
    Register1999();
    Register2000();
    Register2042();
    Register2043();
}

} // namespace resources
