// Dialog templates of the application shell: the about box, the touch keypads and choice popup,
// the password, login, add-after and channel-choice dialogs and the message box.
#include "platform/ui/dialogtemplate.h"
#include "platform/ui/messagebox.h"
#include "resource.h"
#include "resources.h"

namespace resources {

namespace {
using platform::CtlKind;
namespace ctl = platform::ctl;
using Items = std::vector<platform::DlgItemTemplate>;

// Builds a template from its parts and returns it by value. The item list comes in by value and is
// moved into the template, so a caller that hands over its list with std::move avoids copying the
// items and must not use that list afterwards. The style field is not set here, so these templates
// keep whatever default DialogTemplate gives it; a dialog that needs another style has to set it
// on the result before registering it.
platform::DialogTemplate make(int id, const char* caption, int cx, int cy, Items items) {
    platform::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.cx = cx;
    t.cy = cy;
    t.items = std::move(items);
    return t;
}

// Numeric keypad: four rows of four keys under the value.
platform::DialogTemplate numericKeypad() {
    // The value field ends at y 14 (2 + 12), which leaves two units before the first key row at y
    // 16.
    Items items{{CtlKind::Edit, 1017, "", 2, 2, 68, 12, ctl::Right | ctl::TabStop}};
    // The IDs follow neither the digits nor the screen order: 7 is 1013, 4 is 1001, 1 is 1007 and
    // 0 is 1004. A digit therefore cannot be computed from the ID with a single offset.
    const int rows[4][4] = {{1013, 1014, 1015, 1016},
                            {1001, 1002, 1003, 1010},
                            {1007, 1008, 1009, 1012},
                            {1004, 1005, 1006, 1213}};
    // Parallel to the ID table: the same [r][c] picks both the ID and the caption, so a key has to
    // be moved in both tables at once. The cancel and OK keys are 1012 and 1213, ordinary control
    // IDs instead of IDCANCEL and IDOK.
    const char* captions[4][4] = {
        {"7", "8", "9", "C"}, {"4", "5", "6", "BACK"}, {"1", "2", "3", "取消"}, {"0", ".", "+/-", "确定"}};
    // Keys 16 wide stand 17 apart and keys 11 high stand 13 apart. With r = 3 and c = 3 the OK key
    // lands at x 53, y 55 and ends at 69 by 66, just inside the 72 by 68 dialog; a fifth row or
    // column would need a larger dialog. The keys get no style flags, so unlike the edit field
    // they request no tab stop.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            items.push_back({CtlKind::Button, rows[r][c], captions[r][c], 2 + c * 17, 16 + r * 13, 16, 11});
    return make(IDD_INPUTNUM, "", 72, 68, std::move(items));
}

// Text keyboard: five rows of keys; a two-sign key shows its upper sign over its lower sign.
platform::DialogTemplate textKeyboard() {
    // AutoHScroll lets the entered text grow past the visible width of the field.
    Items items{{CtlKind::Edit, 1003, "", 2, 2, 236, 12, ctl::TabStop | ctl::AutoHScroll}};
    // One key of the layout. No position is stored, because it follows from the widths of the keys
    // before it in the same row, so inserting or widening a key shifts the rest of its row. The
    // style flags also decide which kind of control the key becomes.
    struct K {
        int id;
        const char* text;
        int width;
        unsigned style;
    };
    // IDs run mostly in sequence but with jumps (the 7 key is 1115, E is 1420, J is 1110, K is
    // 1542), so a key has to be recognised by its exact ID and not by a range. The doubled
    // ampersand on the 7 key follows the Win32 caption convention, where a single one would mark a
    // mnemonic instead of being shown. Both Shift keys have their own IDs, 1044 and 1051. Cancel
    // (1030) and OK (1043) are ordinary IDs here too.
    const std::vector<std::vector<K>> rows = {{{1004, " !\n 1", 15, 0},
                                               {1005, " @\n 2", 15, 0},
                                               {1006, " #\n 3", 15, 0},
                                               {1007, " $\n 4", 15, 0},
                                               {1008, " %\n 5", 15, 0},
                                               {1009, " %\n 6", 15, 0},
                                               {1115, " &&\n 7", 15, 0},
                                               {1011, " *\n 8", 15, 0},
                                               {1012, " (\n 9", 15, 0},
                                               {1013, " )\n 0", 15, 0},
                                               {1014, " _\n -", 15, 0},
                                               {1015, " +\n =", 15, 0},
                                               {1017, "<---", 24, 0}},
                                              {{1018, "Q", 15, 0},
                                               {1019, "W", 15, 0},
                                               {1420, "E", 15, 0},
                                               {1021, "R", 15, 0},
                                               {1022, "T", 15, 0},
                                               {1023, "Y", 15, 0},
                                               {1029, "U", 15, 0},
                                               {1024, "I", 15, 0},
                                               {1025, "O", 15, 0},
                                               {1026, "P", 15, 0},
                                               {1027, " {\n [", 15, 0},
                                               {1028, " }\n ]", 15, 0},
                                               {1030, "取消", 24, 0}},
                                              {{1031, "Cap", 20, ctl::PushLike},
                                               {1032, "A", 15, 0},
                                               {1033, "S", 15, 0},
                                               {1034, "D", 15, 0},
                                               {1035, "F", 15, 0},
                                               {1036, "G", 15, 0},
                                               {1042, "H", 15, 0},
                                               {1110, "J", 15, 0},
                                               {1542, "K", 15, 0},
                                               {1039, "L", 15, 0},
                                               {1040, " :\n ;", 15, 0},
                                               {1041, " \"\n '", 15, 0},
                                               {1043, "确定", 24, 0}},
                                              {{1044, "Shift", 24, ctl::PushLike},
                                               {1045, "Z", 15, 0},
                                               {1046, "X", 15, 0},
                                               {1047, "C", 15, 0},
                                               {1048, "V", 15, 0},
                                               {1049, "B", 15, 0},
                                               {1055, "N", 15, 0},
                                               {1050, "M", 15, 0},
                                               {1111, " <\n ,", 15, 0},
                                               {1112, " >\n .", 15, 0},
                                               {1053, " ?\n /", 15, 0},
                                               {1051, "Shift", 24, ctl::PushLike},
                                               {1016, " |\n \\", 15, 0}},
                                              {{1057, "Ctrl", 24, 0},
                                               {1058, "Alt", 24, 0},
                                               {1059, "", 122, 0},
                                               {1063, "Alt", 24, 0},
                                               {1062, "Ctrl", 24, 0}}};
    int y = 16;
    // Lays the rows out from left to right, with x starting again at 2 in each row and two units
    // between keys. The fourth row is the widest: 24 for Shift, ten keys of 15, 24 for the second
    // Shift and a last key of 15, with the gaps, end at x 239 in a dialog 240 wide. Nothing here
    // checks the width, so a wider key in that row would run over the edge.
    for (const auto& row : rows) {
        int x = 2;
        for (const K& k : row) {
            // Cap and the two Shift keys become push-like check boxes, which stay down after a
            // click and so can show their state. Ctrl and Alt have no such flag and become plain
            // buttons.
            const CtlKind kind = (k.style & ctl::PushLike) ? CtlKind::CheckBox : CtlKind::Button;
            items.push_back({kind, k.id, k.text, x, y, k.width, 16, k.style});
            x += k.width + 2;
        }
        // Keys are 16 high, so a step of 17 leaves one unit between rows. The fifth row starts at
        // 16 + 4 * 17 = 84 and ends at 100, inside the height of 103.
        y += 17;
    }
    return make(IDD_INPUTSTR, "", 240, 103, std::move(items));
}

// Builds a grid of sixteen buttons with empty captions; the template supplies no texts, only IDs
// and places. The grid is filled column by column, so the order of the ID table is top to bottom
// and then left to right.
platform::DialogTemplate choicePopup() {
    Items items;
    // Position in this table decides the place on screen. Entry k = 6 (ID 1013) falls in column 6
    // / 4 = 1 and row 6 % 4 = 2, so it stands at x 61, y 46. The IDs are not consecutive, so an
    // index cannot be derived from an ID by subtraction.
    const int ids[16] = {1007, 1008, 1009, 1001, 1002, 1003, 1013, 1014,
                         1015, 1073, 1077, 1081, 1070, 1074, 1078, 1082};
    for (int k = 0; k < 16; ++k)
        items.push_back({CtlKind::Button, ids[k], "", 2 + (k / 4) * 59, 2 + (k % 4) * 22, 58, 20});
    return make(IDD_SELECT, "", 236, 89, std::move(items));
}
} // namespace

// Hands each finished template to DialogTemplates. Control IDs are meant to be read per dialog:
// 1003, for instance, is the edit field in both the text keyboard and the add-after dialog, and
// 1064 is the user name in both the password and login dialogs. Labels numbered -1 share that
// number, so they cannot be told apart by ID.
void RegisterDialogs_Shell() {
    using platform::DialogTemplates;
    // The link is a custom control, and its window class name is the ninth value of the item. The
    // 0 before it fills the style position and cannot be dropped, or the class name would land in
    // the wrong field.
    DialogTemplates::Register(make(IDD_ABOUTBOX, "关于 QEL静载分析软件", 236, 110,
                                   {{CtlKind::Picture, 1364, "", 10, 10, 21, 20},
                                    {CtlKind::Static, 1359, "QEL静载分析软件", 40, 10, 180, 10},
                                    {CtlKind::Static, 1360, "版本号:1.5.220929", 40, 24, 180, 10},
                                    {CtlKind::Static, 1361, "QEL 静载分析软件开发组", 40, 38, 180, 10},
                                    {CtlKind::Static, 1362, "电话: 见随机说明书", 40, 52, 180, 10},
                                    {CtlKind::Static, -1, "网址:", 40, 66, 24, 10},
                                    {CtlKind::Custom, 1253, "https://www.example.org/qel-vziv", 66, 66, 150, 10, 0, "CHyperLink"},
                                    {CtlKind::Static, 1363, "版权所有 © QEL 静载分析软件开发组", 40, 80, 180, 10},
                                    {CtlKind::DefButton, IDOK, "确定", 176, 92, 50, 14, ctl::TabStop}}));
    DialogTemplates::Register(numericKeypad());
    DialogTemplates::Register(textKeyboard());
    // Holds two independent password pairs whose IDs interleave: 1065 and 1067 are the old and new
    // login password, 1066 and 1069 the old and new unlock password. The user name 1064 opens
    // read-only, and the template itself does not tie it to check box 1068.
    DialogTemplates::Register(make(IDD_PASSWORD, "密码修改", 200, 170,
                                   {{CtlKind::GroupBox, -1, "登录密码", 6, 4, 188, 86},
                                    {CtlKind::Static, -1, "用户名：", 14, 20, 44, 10},
                                    {CtlKind::Edit, 1064, "", 62, 18, 70, 13, ctl::TabStop | ctl::ReadOnly},
                                    {CtlKind::CheckBox, 1068, "修改用户名", 136, 19, 54, 12, ctl::TabStop},
                                    {CtlKind::Static, -1, "原密码", 14, 42, 44, 10},
                                    {CtlKind::Edit, 1065, "", 62, 40, 70, 13, ctl::TabStop | ctl::Password},
                                    {CtlKind::Static, -1, "新密码", 14, 64, 44, 10},
                                    {CtlKind::Edit, 1067, "", 62, 62, 70, 13, ctl::TabStop | ctl::Password},
                                    {CtlKind::GroupBox, -1, "解锁密码", 6, 94, 188, 50},
                                    {CtlKind::Static, -1, "原密码", 14, 108, 44, 10},
                                    {CtlKind::Edit, 1066, "", 62, 106, 70, 13, ctl::TabStop | ctl::Password},
                                    {CtlKind::Static, -1, "新密码", 14, 126, 44, 10},
                                    {CtlKind::Edit, 1069, "", 62, 124, 70, 13, ctl::TabStop | ctl::Password},
                                    {CtlKind::DefButton, IDOK, "确定", 40, 150, 50, 14, ctl::TabStop},
                                    {CtlKind::Button, IDCANCEL, "取消", 110, 150, 50, 14, ctl::TabStop}}));
    // The prompt has an ID of its own, 1445, so its text can be replaced at run time, while the
    // empty label to the right of the field is numbered -1.
    DialogTemplates::Register(make(IDD_ADDAFTER, "", 160, 62,
                                   {{CtlKind::Static, 1445, "请输入要加的数：", 8, 8, 144, 10},
                                    {CtlKind::Edit, 1003, "", 8, 22, 100, 13, ctl::TabStop | ctl::Center},
                                    {CtlKind::Static, -1, "", 112, 24, 40, 10},
                                    {CtlKind::DefButton, IDOK, "确定", 20, 42, 50, 14, ctl::TabStop},
                                    {CtlKind::Button, IDCANCEL, "取消", 90, 42, 50, 14, ctl::TabStop}}));
    // The user name uses ID 1064 as in the password dialog but is editable here. The password
    // field is 1166, not one of the IDs of the password dialog.
    DialogTemplates::Register(make(IDD_LOGIN, "登录", 180, 92,
                                   {{CtlKind::Picture, -1, "", 8, 8, 21, 20},
                                    {CtlKind::Static, -1, "用户名：", 36, 12, 36, 10},
                                    {CtlKind::Edit, 1064, "", 74, 10, 96, 13, ctl::TabStop},
                                    {CtlKind::Static, -1, "密码：", 36, 34, 36, 10},
                                    {CtlKind::Edit, 1166, "", 74, 32, 96, 13, ctl::TabStop | ctl::Password},
                                    {CtlKind::DefButton, IDOK, "确定", 36, 66, 50, 14, ctl::TabStop},
                                    {CtlKind::Button, IDCANCEL, "取消", 100, 66, 50, 14, ctl::TabStop}}));
    // Three separate fields, 1241 to 1243, with colons as plain labels between them. The template
    // sets no numeric style or range on them, so whoever reads the time gets three independent
    // texts to convert and combine.
    DialogTemplates::Register(make(IDD_INPUTTIME, "修改时间", 160, 70,
                                   {{CtlKind::Static, -1, "请输入新的时间:", 8, 8, 144, 10},
                                    {CtlKind::Edit, 1241, "", 20, 24, 30, 13, ctl::TabStop | ctl::Center},
                                    {CtlKind::Static, -1, ":", 52, 26, 6, 10},
                                    {CtlKind::Edit, 1242, "", 60, 24, 30, 13, ctl::TabStop | ctl::Center},
                                    {CtlKind::Static, -1, ":", 92, 26, 6, 10},
                                    {CtlKind::Edit, 1243, "", 100, 24, 30, 13, ctl::TabStop | ctl::Center},
                                    {CtlKind::DefButton, IDOK, "确定", 24, 48, 50, 14, ctl::TabStop},
                                    {CtlKind::Button, IDCANCEL, "取消", 88, 48, 50, 14, ctl::TabStop}}));
    DialogTemplates::Register(choicePopup());
    // The height of 80 for the combo box exceeds the dialog's 64 on purpose of its kind: by Win32
    // convention it covers the opened list as well as the closed field. OK is the only button in
    // this template.
    DialogTemplates::Register(make(IDD_SELPILEDATA, "位移数据选取", 160, 64,
                                   {{CtlKind::Static, -1, "选取位移通道数据", 8, 8, 144, 10},
                                    {CtlKind::ComboDropList, 1334, "", 8, 22, 144, 80, ctl::TabStop},
                                    {CtlKind::DefButton, IDOK, "确定", 55, 44, 50, 14, ctl::TabStop}}));
    // The only item is a picture that starts hidden. The template carries no text and no buttons,
    // so it fixes just the starting size and the picture's place.
    DialogTemplates::Register(
        make(IDD_MYMBOX, "", 120, 40, {{CtlKind::Picture, 1556, "", 4, 4, 21, 20, ctl::Hidden}}));
}

} // namespace resources
