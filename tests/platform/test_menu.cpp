/*
 * Builds menus from registered tables and checks lookup, editing, state updates and command
 * delivery. RegisterMenu stores a table under an id, and LoadFrameMenu or CMenu::LoadMenu turns it
 * into Qt menus and actions that CMenu handles refer to, so registration has to come first.
 * Opening a pop-up runs the update handlers, which refresh enabled state, marks and texts.
 * Triggering an item or an accelerator sends its command id to the frame, whose command map
 * consults the update handler before the command handler runs. A tracked pop-up instead returns
 * the id to its caller and can pass it to another target.
 */
#include "platform/ui/commandaccel.h"
#include "platform/ui/commandmdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/stringtable.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A small frame menu: File (language pop-up, open, separator, print pop-up, restart), Edit, Chart.
void RegisterSampleMenu(unsigned nID) {
    // The tests address items by position, with separators counted, so inserting or moving an
    // entry shifts keys such as "|0|3|1" and the ids expected by index.
    RegisterMenu(
        {nID,
         {
             MenuPopup("文件(&F)",
                       {
                           MenuPopup("语言", {MenuItem("默认", 33033, mf::Checked | mf::Radio)}),
                           MenuItem("打开文件(&O)...\tCtrl+O", 57601),
                           MenuSeparator(),
                           MenuPopup("打印>>", {MenuItem("Q-s曲线", 32841), MenuItem("s-lgQ曲线", 32842)}),
                           MenuItem("重新启动", 32905),
                       }),
             MenuPopup("编辑(&E)", {MenuItem("撤销(&U)", 32981), MenuItem("开始生成", 32977, mf::Grayed)}),
             MenuPopup("图表(&T)", {MenuItem("Q-s曲线", 32832), MenuItem("显示日志", 32931)}),
         }});
}

// The command handlers merely count or record, so a test can tell which command arrived. The tests
// set m_bCanUndo and m_bLog, and the update handlers read them.
class CMenuFrame : public CMDIFrameWnd {
public:
    bool m_bCanUndo = false;
    bool m_bLog = true;
    int m_nRestarts = 0;
    int m_nUndos = 0;
    unsigned m_nLastLanguage = 0;
    void OnRestart() { ++m_nRestarts; }
    void OnUndo() { ++m_nUndos; }
    void OnOpen() {}
    // Empty, yet needed: with automatic disabling on, a command without any handler is grayed when
    // its pop-up opens, and OnUpdateChartQs sets only the text, not the enabled state.
    void OnChartQs() {}
    void OnLanguage(unsigned nID) { m_nLastLanguage = nID; }
    void OnUpdateUndo(CCmdUI* p) { p->Enable(m_bCanUndo); }
    void OnUpdateChartQs(CCmdUI* p) { p->SetText("U -δ曲线"); }
    // Command 32931 has an update handler but no command handler. It is grayed while its check
    // mark still follows m_bLog, so both flags can appear together.
    void OnUpdateLog(CCmdUI* p) {
        p->Enable(false);
        p->SetCheck(m_bLog);
    }
    // One handler serves the whole range; m_nID tells which item is being updated, and only 33033
    // gets the mark.
    void OnUpdateLanguage(CCmdUI* p) { p->SetRadio(p->m_nID == 33033); }
    DECLARE_COMMAND_MAP()
};
// Command 32977 has no entry, which makes it the example of a command nobody handles. The language
// range reaches past the single item in the table, so items appended later with ids 33034 and
// 33035 are covered too.
BEGIN_COMMAND_MAP(CMenuFrame, CMDIFrameWnd)
ON_COMMAND(32905, &CMenuFrame::OnRestart)
ON_COMMAND(32981, &CMenuFrame::OnUndo)
ON_COMMAND(57601, &CMenuFrame::OnOpen)
ON_COMMAND(32832, &CMenuFrame::OnChartQs)
ON_COMMAND_RANGE(33033, 33082, &CMenuFrame::OnLanguage)
ON_UPDATE_COMMAND_UI(32981, &CMenuFrame::OnUpdateUndo)
ON_UPDATE_COMMAND_UI(32832, &CMenuFrame::OnUpdateChartQs)
ON_UPDATE_COMMAND_UI(32931, &CMenuFrame::OnUpdateLog)
ON_UPDATE_COMMAND_UI_RANGE(33033, 33082, &CMenuFrame::OnUpdateLanguage)
END_COMMAND_MAP()

QStringList BarTitles(QMainWindow& w) {
    // Reads the bar's own actions rather than a CMenu, so the tests compare what is really
    // displayed.
    QStringList out;
    for (QAction* a : w.menuBar()->actions())
        out << a->text();
    return out;
}

// Opens a pop-up the way the user does (its update handlers run first) and closes it again.
void OpenAndClose(QMenu* popup) {
    // popup() returns at once, unlike exec(), so the menu can be hidden again without an event
    // loop; the update handlers have run by then.
    popup->popup(QPoint(10, 10));
    popup->hide();
}

} // namespace

TEST(Menu, BuiltIntoMenuBarAndFoundByIdAndPositionKey) {
    RegisterSampleMenu(9128);
    CMenuFrame frame;
    ASSERT_TRUE(frame.LoadFrameMenu(9128));
    // A failed load leaves the menu loaded before it in place, as the titles on the next line
    // show.
    EXPECT_FALSE(frame.LoadFrameMenu(9999));
    EXPECT_EQ(BarTitles(frame), (QStringList{"文件(&F)", "编辑(&E)", "图表(&T)"}));

    CMenu menu = frame.GetMenu();
    ASSERT_EQ(menu.GetMenuItemCount(), 3);
    CMenu file = menu.GetSubMenu(0);
    ASSERT_TRUE(file.IsValid());
    EXPECT_EQ(file.GetMenuItemCount(), 5);
    // Pop-ups answer kMenuNone and the separator 0. An index past the end also gives kMenuNone, so
    // that value alone does not prove a pop-up.
    const unsigned ids[] = {kMenuNone, 57601, 0, kMenuNone, 32905};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(file.GetMenuItemID(i), ids[i]) << i;
    EXPECT_EQ(file.GetMenuItemID(5), kMenuNone);
    EXPECT_EQ(menu.GetMenuString(57601, mf::ByCommand), "打开文件(&O)...\tCtrl+O");
    EXPECT_EQ(menu.GetMenuState(32977, mf::ByCommand), mf::Grayed);
    EXPECT_EQ(menu.GetMenuState(33033, mf::ByCommand), mf::Checked | mf::Radio);
    EXPECT_EQ(file.GetMenuState(2, mf::ByPosition), mf::Separator);
    EXPECT_EQ(menu.GetMenuState(4711, mf::ByCommand), kMenuNone);

    // Position keys: pop-up items by "|pos|pos...", separators counted.
    const struct {
        // "|0|3|1" takes the first pop-up, then its item 3 (language 0, open 1, separator 2, print
        // 3), then item 1 in there. A separator is found and has empty text, which differs from
        // nullptr. An empty key, a missing leading bar, a position out of range or not a number,
        // and a step below a plain item all find nothing.
        const char* key;
        const char* text; // nullptr: no item
    } keys[] = {
        {"|0", "文件(&F)"},      {"|0|0", "语言"},   {"|0|0|0", "默认"}, {"|0|3", "打印>>"},
        {"|0|3|1", "s-lgQ曲线"}, {"|2", "图表(&T)"}, {"|0|2", ""},       {"", nullptr},
        {"0|1", nullptr},        {"|3", nullptr},    {"|0|x", nullptr},  {"|0|1|0", nullptr},
        {"|-1", nullptr},
    };
    for (const auto& k : keys) {
        QAction* a = menu.FindByKey(k.key);
        if (!k.text) {
            EXPECT_EQ(a, nullptr) << k.key;
        } else {
            ASSERT_NE(a, nullptr) << k.key;
            EXPECT_EQ(a->text(), QString::fromUtf8(k.text)) << k.key;
        }
    }
    // Each call appends one level: an empty key and 0 give "|0", and adding 3 gives "|0|3", the
    // form FindByKey reads.
    EXPECT_EQ(MenuItemKey(MenuItemKey(QString(), 0), 3), "|0|3");

    // Re-texting by command id (at any depth) and by position; the bar shows the new texts.
    EXPECT_TRUE(menu.SetMenuItemText(32842, "s-lgQ curve", mf::ByCommand));
    EXPECT_EQ(menu.FindByKey("|0|3|1")->text(), "s-lgQ curve");
    // file and menu are handles on the same items, so a change made through the one is found
    // through the other.
    EXPECT_TRUE(file.SetMenuItemText(3, "Print>>", mf::ByPosition));
    EXPECT_EQ(menu.FindByKey("|0|3")->text(), "Print>>");
    EXPECT_TRUE(menu.SetMenuItemText(0, "File(&F)", mf::ByPosition));
    EXPECT_EQ(frame.menuBar()->actions().at(0)->text(), "File(&F)");
    EXPECT_FALSE(file.SetMenuItemText(2, "x", mf::ByPosition)); // a separator stays one
    EXPECT_FALSE(menu.SetMenuItemText(4711, "x", mf::ByCommand));
    EXPECT_EQ(menu.FindCommand(32905), menu.FindByKey("|0|4"));
    EXPECT_EQ(menu.FindPopupContaining(32931), menu.GetSubMenu(2));
}

TEST(Menu, UpdateHandlersRunBeforePopupOpens) {
    RegisterSampleMenu(9129);
    // Only the part before the line break becomes the item's status tip.
    RegisterStrings({{32981, "撤销上一步操作\n撤销"}});
    CMenuFrame frame;
    // QMainWindow creates its status bar on the first call, so one exists before the prompt is
    // shown.
    frame.statusBar();
    ASSERT_TRUE(frame.LoadFrameMenu(9129));
    CMenu menu = frame.GetMenu();
    QAction* undo = menu.FindCommand(32981);
    QAction* generate = menu.FindCommand(32977);
    QAction* chart = menu.FindCommand(32832);
    QAction* log = menu.FindCommand(32931);

    frame.m_bCanUndo = true;
    // The table already grays this item. Enabling it by hand first proves that opening the pop-up
    // is what disables it.
    generate->setEnabled(true);
    OpenAndClose(menu.GetSubMenu(1).GetQMenu());
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(generate->isEnabled()) << "no handler anywhere: disabled";
    EXPECT_EQ(undo->statusTip(), "撤销上一步操作");
    // Hovering the item puts its prompt in the frame's status bar.
    undo->showStatusText(frame.menuBar());
    EXPECT_EQ(frame.statusBar()->currentMessage(), "撤销上一步操作");

    frame.m_bCanUndo = false;
    OpenAndClose(menu.GetSubMenu(1).GetQMenu());
    EXPECT_FALSE(undo->isEnabled());

    OpenAndClose(menu.GetSubMenu(2).GetQMenu());
    EXPECT_EQ(chart->text(), "U -δ曲线");
    EXPECT_TRUE(chart->isEnabled());
    EXPECT_FALSE(log->isEnabled());
    EXPECT_EQ(menu.GetMenuState(32931, mf::ByCommand), mf::Grayed | mf::Checked);
    frame.m_bLog = false;
    OpenAndClose(menu.GetSubMenu(2).GetQMenu());
    EXPECT_EQ(menu.GetMenuState(32931, mf::ByCommand), mf::Grayed);

    // Without automatic disabling a command without handler keeps its state.
    frame.m_bAutoMenuEnable = false;
    // The earlier openings disabled the item, so it is enabled again to see whether this one
    // leaves it alone.
    generate->setEnabled(true);
    OpenAndClose(menu.GetSubMenu(1).GetQMenu());
    EXPECT_TRUE(generate->isEnabled());
}

TEST(Menu, ItemsSendCommandsThatHandlersAllow) {
    RegisterSampleMenu(9130);
    CMenuFrame frame;
    ASSERT_TRUE(frame.LoadFrameMenu(9130));
    CMenu menu = frame.GetMenu();

    menu.FindCommand(32905)->trigger();
    EXPECT_EQ(frame.m_nRestarts, 1);

    // Enabled in the menu, but the handler now says no: the command is dropped.
    frame.m_bCanUndo = false;
    // No pop-up has been opened, so the action is still enabled and does fire; the refusal comes
    // from asking the update handler when the command is sent.
    menu.FindCommand(32981)->trigger();
    EXPECT_EQ(frame.m_nUndos, 0);
    frame.m_bCanUndo = true;
    menu.FindCommand(32981)->trigger();
    EXPECT_EQ(frame.m_nUndos, 1);

    // A click does not toggle a check mark: the update handlers own it.
    QAction* lang = menu.FindCommand(33033);
    ASSERT_TRUE(lang->isChecked());
    lang->trigger();
    EXPECT_TRUE(lang->isChecked());
    EXPECT_EQ(frame.m_nLastLanguage, 33033u);
}

TEST(Menu, RuntimeItemsRadioMarksAndBarEdits) {
    RegisterSampleMenu(9131);
    RegisterMenu({9132, {MenuPopup("Doc1", {}), MenuPopup("Doc2", {MenuItem("撤销(&U)", 32981)})}});
    CMenuFrame frame;
    ASSERT_TRUE(frame.LoadFrameMenu(9131));
    CMenu menu = frame.GetMenu();

    // Language items appended at run time behave like resource items.
    CMenu lang = menu.GetSubMenu(0).GetSubMenu(0);
    // The separator takes position 1 after the existing item, which puts "English" at "|0|0|2".
    ASSERT_TRUE(lang.AppendMenu(mf::Separator));
    ASSERT_TRUE(lang.AppendMenu(mf::Enabled, 33034, "English"));
    ASSERT_TRUE(lang.AppendMenu(mf::Enabled, 33035, "日本語"));
    EXPECT_EQ(menu.FindByKey("|0|0|2")->text(), "English");
    // Marks 33034 and clears the rest of the range; 33033 loses its radio flag as well as its
    // check and ends at 0. An id outside the range is refused in the call further down.
    EXPECT_TRUE(lang.CheckMenuRadioItem(33033, 33035, 33034, mf::ByCommand));
    EXPECT_EQ(lang.GetMenuState(33034, mf::ByCommand), mf::Checked | mf::Radio);
    EXPECT_EQ(lang.GetMenuState(33033, mf::ByCommand), 0u);
    EXPECT_FALSE(lang.CheckMenuRadioItem(33033, 33035, 33099, mf::ByCommand));
    menu.FindCommand(33035)->trigger();
    EXPECT_EQ(frame.m_nLastLanguage, 33035u);

    // These calls return the state from before the change, so the second one reports the graying
    // done by the first.
    EXPECT_EQ(menu.EnableMenuItem(32905, mf::ByCommand | mf::Grayed), mf::Enabled);
    EXPECT_EQ(menu.EnableMenuItem(32905, mf::ByCommand | mf::Enabled), mf::Grayed);
    EXPECT_EQ(menu.CheckMenuItem(32905, mf::ByCommand | mf::Checked), mf::Unchecked);
    EXPECT_EQ(menu.GetMenuState(32905, mf::ByCommand), mf::Checked);

    // Removing and inserting by position on the frame's menu shows in the bar at once; a removed
    // pop-up survives and can be put back; insertion before a command id lands in its pop-up.
    CMenu chart = menu.GetSubMenu(2);
    // The higher position goes first: removing 1 before 2 would move the chart pop-up down to 1.
    // Its handle was taken beforehand, because no position leads to it after removal.
    EXPECT_TRUE(menu.RemoveMenu(2, mf::ByPosition));
    EXPECT_TRUE(menu.RemoveMenu(1, mf::ByPosition));
    EXPECT_EQ(BarTitles(frame), QStringList{"文件(&F)"});
    EXPECT_FALSE(menu.RemoveMenu(5, mf::ByPosition));
    CMenu doc = CMenu::LoadMenu(9132, &frame);
    // Both pop-ups are inserted at 0, so the second pushes the first to position 1. Position 99
    // lies past the end and appends.
    EXPECT_TRUE(menu.InsertPopup(0, mf::ByPosition, doc.GetSubMenu(1), "编辑(&E)"));
    EXPECT_TRUE(menu.InsertPopup(0, mf::ByPosition, doc.GetSubMenu(0), "文件(&F)"));
    EXPECT_TRUE(menu.InsertPopup(99, mf::ByPosition, chart, "图表(&T)"));
    EXPECT_EQ(BarTitles(frame), (QStringList{"文件(&F)", "编辑(&E)", "文件(&F)", "图表(&T)"}));
    // 32832 is the first item of the chart pop-up, so the new item becomes its position 0 and
    // 32832 moves to 1 until the deletion.
    EXPECT_TRUE(menu.InsertMenu(32832, mf::ByCommand, 32990, "新项"));
    EXPECT_EQ(chart.GetMenuItemID(0), 32990u);
    EXPECT_TRUE(menu.DeleteMenu(32990, mf::ByCommand));
    EXPECT_EQ(menu.FindCommand(32990), nullptr);
    EXPECT_EQ(chart.GetMenuItemID(0), 32832u);
    EXPECT_FALSE(menu.InsertMenu(4711, mf::ByCommand, 1, "x"));

    // The inserted pop-up's items reach the frame as well.
    frame.m_bCanUndo = true;
    menu.FindByKey("|1|0")->trigger();
    EXPECT_EQ(frame.m_nUndos, 1);

    // Destroying the shown menu empties the bar.
    menu.DestroyMenu();
    EXPECT_TRUE(frame.menuBar()->actions().isEmpty());
}

TEST(Menu, MdiFrameShowsActiveChildsMenu) {
    RegisterMenu({9133, {MenuPopup("文件(&F)", {MenuItem("重新启动", 32905)})}});
    RegisterMenu({9134, {MenuPopup("文件(&F)", {}), MenuPopup("编辑(&E)", {}), MenuPopup("参数(&S)", {})}});
    CMenuFrame frame;
    // The default menu is what the bar shows while no child with a menu is active.
    frame.SetDefaultMenu(CMenu::LoadMenu(9133, &frame));
    EXPECT_EQ(BarTitles(frame), QStringList{"文件(&F)"});
    CMenu shared = CMenu::LoadMenu(9134, &frame);
    auto* child = new CMDIChildWnd;
    child->SetSharedMenu(shared);
    frame.GetMDIClient()->addSubWindow(child);
    child->show();
    frame.GetMDIClient()->setActiveSubWindow(child);
    EXPECT_EQ(frame.GetMenu(), shared);
    EXPECT_EQ(BarTitles(frame).size(), 3);
    delete child;
    // With the child gone there is no active menu to show, so the refresh falls back to the
    // default one.
    frame.UpdateFrameMenu();
    EXPECT_EQ(BarTitles(frame), QStringList{"文件(&F)"});
}

namespace {
// A command target that is not a window, used to show that a tracked command can go somewhere
// other than the frame.
class CCurve : public CCmdTarget {
public:
    unsigned m_nRan = 0;
    void OnMark() { m_nRan = 32954; }
    DECLARE_COMMAND_MAP()
};
BEGIN_COMMAND_MAP(CCurve, CCmdTarget)
ON_COMMAND(32954, &CCurve::OnMark)
END_COMMAND_MAP()

// Chooses the item at nPos of the pop-up that is open, with the keyboard.
void ChooseLater(int nPos) {
    // TrackPopupMenu blocks until the pop-up closes, so the choice has to be scheduled before that
    // call. The zero timer fires in the pop-up's event loop, when the menu is the active pop-up.
    QTimer::singleShot(0, [nPos] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        popup->setActiveAction(popup->actions().at(nPos));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(popup, &press);
    });
}
} // namespace

TEST(Menu, TrackPopupMenuReturnsCommandToItsCaller) {
    RegisterMenu({9176, {MenuPopup("", {MenuItem("标记", 32954), MenuItem("重新启动", 32905)})}});
    CMenuFrame frame;
    CMenu curveMenu = CMenu::LoadMenu(9176, &frame);
    CMenu popup = curveMenu.GetSubMenu(0);

    ChooseLater(1);
    // Without a target the chosen id is only returned; with one, as below, it is returned and the
    // target's handler runs too.
    EXPECT_EQ(popup.TrackPopupMenu(QPoint(20, 20)), 32905u);
    EXPECT_EQ(frame.m_nRestarts, 0) << "the frame does not receive a tracked command";

    CCurve curve;
    ChooseLater(0);
    EXPECT_EQ(popup.TrackPopupMenu(QPoint(20, 20), &curve), 32954u);
    EXPECT_EQ(curve.m_nRan, 32954u);
}

TEST(Menu, AcceleratorsSendCommands) {
    RegisterAccelTable({9128, {{Qt::CTRL | Qt::Key_J, 32905}, {Qt::CTRL | Qt::Key_Z, 32981}}});
    CMenuFrame frame;
    EXPECT_FALSE(frame.LoadAccelTable(9999));
    ASSERT_TRUE(frame.LoadAccelTable(9128));
    const auto shortcuts = frame.findChildren<QShortcut*>();
    ASSERT_EQ(shortcuts.size(), 2);
    // The shortcuts are children of the frame, named "accel" followed by the command id.
    QShortcut* restart = frame.findChild<QShortcut*>("accel32905");
    QShortcut* undo = frame.findChild<QShortcut*>("accel32981");
    ASSERT_TRUE(restart && undo);
    EXPECT_EQ(restart->key(), QKeySequence(Qt::CTRL | Qt::Key_J));
    // Emitting the signal directly avoids needing a visible, focused window for the key press.
    emit restart->activated();
    EXPECT_EQ(frame.m_nRestarts, 1);
    frame.m_bCanUndo = false;
    emit undo->activated();
    EXPECT_EQ(frame.m_nUndos, 0) << "a disabled command is not sent by its key either";
    // Two shortcuts with the same key would be ambiguous in Qt and stop firing normally, so the
    // old ones must be gone after a reload. The restart and undo pointers must not be used from
    // here on.
    ASSERT_TRUE(frame.LoadAccelTable(9128));
    EXPECT_EQ(frame.findChildren<QShortcut*>().size(), 2) << "reloading replaces the table";
}
