// Every command the menus and the toolbar offer but the two that end the program, run as a user who opens each
// one and then cancels whatever it asks: with no test open, and with a recorded test open. None may bring the program down, leave
// a modal window behind or write the test on disk. And the View menu's two bars.
#include "journey.h"

#include "platform/ui/messagebox.h"
#include "platform/ui/toolbar.h"
#include "shell/langfile.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMenuBar>
#include <QStatusBar>
#include <QWidget>
#include <set>

namespace {

class CommandSweepJourney : public Journey {};

TEST_F(CommandSweepJourney, EveryMenuCommandWithoutATestOpenRunsAndCancels) {
    ASSERT_TRUE(Start());
    // Nothing to report on: the report buttons are greyed, not live and doing nothing.
    EXPECT_FALSE(IsEnabled(cmd::ID_EXPORT_WORD));
    EXPECT_FALSE(IsEnabled(cmd::ID_EXPORT_EXCEL));
    const std::set<unsigned> run = RunEveryCommandCancelling(nullptr);
    EXPECT_TRUE(run.count(cmd::ID_FILE_OPEN));
    EXPECT_TRUE(run.count(59392)) << "View > Toolbar";
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->isVisible());
}

// In the Chinese interface, and in the English one (an English system with an English language
// file in the program folder).
TEST_F(CommandSweepJourney, EveryMenuCommandWithARecordedTestOpenRunsAndCancelsLeavingTheFileAlone) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English interface" : "Chinese interface");
        if (english)
            UseEnglish();
        const QString path = Copy("vz6/vz6_501_12_levels.qel");
        const QByteArray before = HashOf(path);
        ASSERT_TRUE(Start({path}));
        ASSERT_NE(ActiveDoc(), nullptr);
        ASSERT_EQ(theApp.m_nLanguage, english ? 1 : 0);
        int reopened = 0;
        const std::set<unsigned> run = RunEveryCommandCancelling([&] {
            if (ActiveDoc())
                return;
            // a command that closes the test (Close, a new test in its place): open it again
            ++reopened;
            platform::ScriptedAnswers::PushPath(path);
            Frame()->OnCommand(cmd::ID_FILE_OPEN);
            Pump(30);
        });
        EXPECT_TRUE(run.count(cmd::ID_FILE_SAVE));
        EXPECT_TRUE(run.count(cmd::ID_EXPORT_WORD));
        EXPECT_TRUE(run.count(cmd::ID_CHART_QS));
        ASSERT_NE(ActiveDoc(), nullptr);
        EXPECT_TRUE(Frame()->isVisible());
        EXPECT_EQ(HashOf(path), before) << "a cancelled command changed the test on disk";
        EXPECT_LE(reopened, 3);
        TearDown();
        SetUp();
    }
}

TEST_F(CommandSweepJourney, ViewMenuHidesAndShowsTheBarsAndAPreviewLeavesThemAsTheUserSetThem) {
    constexpr unsigned kToolBar = 59392, kStatusBar = 59393;
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel")}));
    auto* toolBar = Frame()->findChild<platform::CToolBar*>();
    auto* statusBar = Frame()->statusBar();
    ASSERT_NE(toolBar, nullptr);
    for (unsigned id : {kToolBar, kStatusBar})
        EXPECT_TRUE(IsEnabled(id) && CheckOf(id) == 1) << id;

    ASSERT_TRUE(Command(kStatusBar));
    EXPECT_TRUE(statusBar->isHidden());
    EXPECT_EQ(CheckOf(kStatusBar), 0);
    ASSERT_TRUE(Command(kStatusBar));
    EXPECT_FALSE(statusBar->isHidden());

    ASSERT_TRUE(Command(kToolBar));
    EXPECT_TRUE(toolBar->isHidden());
    EXPECT_EQ(CheckOf(kToolBar), 0);
    // A print preview with the toolbar hidden leaves the menus and the toolbar as the user left
    // them, while it shows and after it.
    const int menus = Frame()->menuBar()->actions().size();
    ASSERT_GT(menus, 0);
    int menusInPreview = -1;
    view::GetPrintRunners().showPreview = [&](QDialog&) { menusInPreview = Frame()->menuBar()->actions().size(); };
    ASSERT_TRUE(Command(cmd::ID_FILE_PRINT_PREVIEW));
    view::GetPrintRunners() = {};
    EXPECT_EQ(menusInPreview, menus);
    EXPECT_EQ(Frame()->menuBar()->actions().size(), menus);
    EXPECT_TRUE(toolBar->isHidden());
    ASSERT_TRUE(Command(kToolBar));
    EXPECT_FALSE(toolBar->isHidden());
    EXPECT_EQ(CheckOf(kToolBar), 1);
}

} // namespace
