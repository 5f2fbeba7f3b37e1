// A test opened and closed again and again, as a user does it: nothing stays behind from one open
// and close to the next.
#include "journey.h"

#include "platform/ui/commandaction.h"
#include "shell/mainframe.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>

namespace {

class ReopenJourney : public Journey {};

int CountObjects(const QObject* o) {
    int n = 1;
    for (const QObject* child : o->children())
        n += CountObjects(child);
    return n;
}

// Every object under the application object and under the windows that have no parent.
int LiveObjects() {
    int n = CountObjects(qApp);
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (!w->parent())
            n += CountObjects(w);
    return n;
}

// The items of a command in the main frame's menus, shown or taken out.
int MenuItemsOf(CMainFrame* frame, unsigned nID) {
    int n = 0;
    for (const QMenu* menu : frame->findChildren<QMenu*>())
        for (const QAction* a : menu->findChildren<QAction*>(Qt::FindDirectChildrenOnly))
            n += !a->menu() && platform::ActionCommandId(a) == nID;
    return n;
}

} // namespace

// Each open makes the test's window, its view, tables and curves and the items of the document
// menus; each close takes them all away again. After a hundred opens and closes as many objects
// live as after the first, and the chart menu has its one log item.
TEST_F(ReopenJourney, AHundredOpensAndClosesLeaveNoObjectBehind) {
    constexpr unsigned kShowLog = 32931;
    const QString path = Copy("vz5a/save_429.qel");
    ASSERT_TRUE(Start());
    const auto openAndClose = [&] {
        ui.Path(path);
        if (!Command(cmd::ID_FILE_OPEN) || !ActiveDoc())
            return false;
        EXPECT_EQ(MenuItemsOf(Frame(), kShowLog), 1) << "the chart menu's log item";
        return Command(cmd::ID_FILE_CLOSE) && RunUntil([this] { return Frames().empty(); }, 5000);
    };
    ASSERT_TRUE(openAndClose());
    Pump();
    const int afterFirst = LiveObjects();
    for (int cycle = 2; cycle <= 100; ++cycle) {
        ASSERT_TRUE(openAndClose()) << "cycle " << cycle;
        Pump();
        ASSERT_EQ(LiveObjects(), afterFirst) << "objects left behind after " << cycle << " opens and closes";
    }
}
