/*
 * Checks how a command id finds the object that runs it, and how the state of a menu item or
 * button is worked out from the same objects. Small targets with command maps record their handler
 * calls, and a chain of view, document, child frame, main frame and application is offered an id
 * until one answers. Most tests build the chain by hand; the last lets an MDI frame build it from
 * its active child. The logs are globals shared between tests, so they must be cleared before a
 * route whose entries are compared.
 */
#include "platform/ui/command.h"
#include "platform/ui/commandmdi.h"

#include <QMdiArea>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using platform::CCmdChain;
using platform::CCmdTarget;
using platform::CCmdUI;
using platform::CTestCmdUI;

namespace {

// One list serves all targets, so a command that ran in two of them would show as two entries, in
// the order they ran.
std::vector<std::string> g_log;     // commands that ran
std::vector<std::string> g_updates; // update handlers that ran

// Five targets that answer overlapping ids: 1 all, 2 from the document on, 3 from the child frame
// on, 4 from the main frame on, 5 the application only, 6 nobody.
#define ROUTE_TARGET(Name, ...)                                                                              \
    class Name : public CCmdTarget {                                                                         \
    public:                                                                                                  \
        void OnCmd(unsigned nID) { g_log.push_back(#Name + std::to_string(nID)); }                           \
        void OnUpdate(CCmdUI* p) {                                                                           \
            g_updates.push_back(#Name + std::to_string(p->m_nID));                                           \
            p->SetText(#Name);                                                                               \
        }                                                                                                    \
        DECLARE_COMMAND_MAP()                                                                                \
    };                                                                                                       \
    BEGIN_COMMAND_MAP(Name, CCmdTarget)                                                                      \
    ON_COMMAND_RANGE(1, __VA_ARGS__, &Name::OnCmd)                                                           \
    ON_UPDATE_COMMAND_UI_RANGE(1, __VA_ARGS__, &Name::OnUpdate)                                              \
    END_COMMAND_MAP()

// The number is the upper end of a range that starts at 1, so the ranges grow along the chain. Id
// 3 passes View (1 to 1) and Doc (1 to 2) and stops at Child (1 to 3), although Main and App would
// take it too. The class name is also the log prefix and the text set by the update handler.
ROUTE_TARGET(View, 1)
ROUTE_TARGET(Doc, 2)
ROUTE_TARGET(Child, 3)
ROUTE_TARGET(Main, 4)
ROUTE_TARGET(App, 5)

} // namespace

TEST(CommandRouter, FirstTargetInChainOrderAnswers) {
    View view;
    Doc doc;
    Child child;
    Main mainFrame;
    App app;
    // The order of the arguments is the order in which the targets are asked.
    const CCmdChain chain{&view, &doc, &child, &mainFrame, &app};
    const struct {
        unsigned id;
        const char* command; // what runs, "" for nothing
    } cases[] = {{1, "View1"}, {2, "Doc2"}, {3, "Child3"}, {4, "Main4"}, {5, "App5"}, {6, ""}};
    for (const auto& c : cases) {
        g_log.clear();
        const bool ran = platform::RouteCommand(chain, c.id);
        // An empty expected string stands for "nobody answers": the call must return false and
        // leave the log empty.
        EXPECT_EQ(ran, *c.command != 0) << c.id;
        if (*c.command) {
            // The whole log is compared, so a later target that also ran the id would fail the
            // check.
            EXPECT_EQ(g_log, std::vector<std::string>{c.command}) << c.id;
        } else {
            EXPECT_TRUE(g_log.empty());
        }

        CTestCmdUI ui(c.id);
        g_updates.clear();
        EXPECT_EQ(platform::RouteUpdate(chain, ui), *c.command != 0);
        if (*c.command) {
            EXPECT_EQ(g_updates, std::vector<std::string>{c.command}) << c.id;
        } else {
            EXPECT_TRUE(g_updates.empty());
        }
    }

    // Missing members of the chain are skipped; a target named twice is tried once.
    g_log.clear();
    EXPECT_TRUE(platform::RouteCommand(CCmdChain{nullptr, nullptr, nullptr, &mainFrame, &mainFrame}, 1));
    EXPECT_EQ(g_log, std::vector<std::string>{"Main1"});
    // Three of the five slots are filled and two of those are the same view, which leaves two
    // targets.
    EXPECT_EQ((CCmdChain{&view, nullptr, &view, nullptr, &app}.Targets().size()), 2u);
}

namespace {

// A document whose update handler sets no enabled state, one that disables, and a frame with
// handlers for ids the document also updates.
class CUpdDoc : public CCmdTarget {
public:
    // Drives the enabled state of 10 and the check mark of 14. It starts false, so command 10 is
    // disabled until a test allows it.
    bool m_bAllow = false;
    int m_nRuns = 0;
    void OnUpdateDisable(CCmdUI* p) { p->Enable(m_bAllow); }
    // Leaves the enabled state alone, so DoUpdate has to decide it by looking for a command
    // handler.
    void OnUpdateTextOnly(CCmdUI* p) { p->SetText("Q-s曲线"); }
    void OnUpdateCheck(CCmdUI* p) { p->SetCheck(m_bAllow ? 1 : 0); }
    void OnRun() { ++m_nRuns; }
    DECLARE_COMMAND_MAP()
};
// Only 10 has both an update and a command handler. 11, 12 and 14 have an update handler alone,
// and 13 is left out on purpose for the case without any handler.
BEGIN_COMMAND_MAP(CUpdDoc, CCmdTarget)
ON_UPDATE_COMMAND_UI(10, &CUpdDoc::OnUpdateDisable)
ON_COMMAND(10, &CUpdDoc::OnRun)
ON_UPDATE_COMMAND_UI(11, &CUpdDoc::OnUpdateTextOnly)
ON_UPDATE_COMMAND_UI(12, &CUpdDoc::OnUpdateTextOnly)
ON_UPDATE_COMMAND_UI(14, &CUpdDoc::OnUpdateCheck)
END_COMMAND_MAP()

class CUpdFrame : public CCmdTarget {
public:
    int m_nUpdates = 0;
    // Empty because only its place in the map counts: it makes 11 a command that somebody can run.
    void OnCmd11() {}
    void OnUpdate11(CCmdUI* p) {
        // The count shows whether the frame was asked at all. If it were, the Enable(false) below
        // would also spoil the expected state of 11.
        ++m_nUpdates;
        p->Enable(false);
    }
    DECLARE_COMMAND_MAP()
};
BEGIN_COMMAND_MAP(CUpdFrame, CCmdTarget)
ON_COMMAND(11, &CUpdFrame::OnCmd11)
ON_UPDATE_COMMAND_UI(11, &CUpdFrame::OnUpdate11)
END_COMMAND_MAP()

} // namespace

TEST(CommandRouter, UpdateEnablesByHandlerOrByPresenceOfCommand) {
    CUpdDoc doc;
    CUpdFrame frame;
    // The view and child frame slots are null, so the document is asked first and the frame
    // second.
    const CCmdChain chain{nullptr, &doc, nullptr, &frame, nullptr};
    const struct {
        unsigned id;
        bool bDisableIfNoHandler;
        bool enabled;
        const char* text;
    } cases[] = {
        {10, true, false, ""}, // handler disables
        {11, true, true,
         "Q-s曲线"}, // the document's handler answers, leaves enabling: the frame has the command
        {12, true, false, "Q-s曲线"}, // text set, no command handler anywhere: disabled
        {13, true, false, ""},        // no handler at all: disabled
        {13, false, true, ""},        // ... unless automatic disabling is off
    };
    for (const auto& c : cases) {
        CTestCmdUI ui(c.id);
        platform::DoUpdate(chain, ui, c.bDisableIfNoHandler);
        EXPECT_EQ(ui.m_bEnabled, c.enabled) << c.id;
        EXPECT_EQ(ui.m_strText, QString::fromUtf8(c.text)) << c.id;
    }
    // The document answered 11 first, so the frame's update handler never ran.
    EXPECT_EQ(frame.m_nUpdates, 0);

    CTestCmdUI check(14);
    // The third argument is left at its default, and the disabled result shows that the default
    // disables an id without a command handler. The check state of 0 comes from m_bAllow being
    // false.
    platform::DoUpdate(chain, check);
    EXPECT_EQ(check.m_nCheck, 0);
    EXPECT_FALSE(check.m_bEnabled);
}

TEST(CommandRouter, DisabledCommandIsDropped) {
    CUpdDoc doc;
    const CCmdChain chain{nullptr, &doc, nullptr, nullptr, nullptr};
    // The update handler is consulted before the command: it disables 10, so OnRun is not reached
    // and the call returns false. Once m_bAllow is true, the same call runs it.
    EXPECT_FALSE(platform::ExecuteCommand(chain, 10));
    EXPECT_EQ(doc.m_nRuns, 0);
    doc.m_bAllow = true;
    EXPECT_TRUE(platform::ExecuteCommand(chain, 10));
    EXPECT_EQ(doc.m_nRuns, 1);
    // An unknown id also gives false, so the return value does not tell a disabled command from
    // one nobody handles.
    EXPECT_FALSE(platform::ExecuteCommand(chain, 99));
}

namespace {

class CBase : public CCmdTarget {
public:
    std::string m_last;
    void OnA() { m_last = "base A"; }
    void OnB() { m_last = "base B"; }
    DECLARE_COMMAND_MAP()
};
BEGIN_COMMAND_MAP(CBase, CCmdTarget)
ON_COMMAND(20, &CBase::OnA)
ON_COMMAND(21, &CBase::OnB)
END_COMMAND_MAP()

class CDerived : public CBase {
public:
    // Not an override of OnB: only the entry for 21 in the derived map puts it first.
    void OnB2() { m_last = "derived B"; }
    void OnRange(unsigned nID) { m_last = "range " + std::to_string(nID); }
    DECLARE_COMMAND_MAP()
};
// The second argument names the map to continue in. 20 is not listed here and so is found in
// CBase, while 21 is in both and stops here. The range includes both ends, 30 and 32.
BEGIN_COMMAND_MAP(CDerived, CBase)
ON_COMMAND(21, &CDerived::OnB2)
ON_COMMAND_RANGE(30, 32, &CDerived::OnRange)
END_COMMAND_MAP()

} // namespace

TEST(CommandRouter, DerivedMapComesBeforeBaseMap) {
    CDerived d;
    const struct {
        unsigned id;
        const char* expect;
    } cases[] = {{20, "base A"}, {21, "derived B"}, {30, "range 30"}, {32, "range 32"}};
    for (const auto& c : cases) {
        d.m_last.clear();
        // With null as the second argument the call runs the command, as m_last shows, instead of
        // updating a user interface item.
        EXPECT_TRUE(d.OnCmdMsg(c.id, nullptr));
        EXPECT_EQ(d.m_last, c.expect);
    }
    // 33 and 29 lie just outside the range on either side.
    EXPECT_FALSE(d.OnCmdMsg(33, nullptr));
    EXPECT_FALSE(d.HasCommandHandler(29));
    CBase b;
    // The derived entry for 21 does not touch plain CBase objects.
    b.OnCmdMsg(21, nullptr);
    EXPECT_EQ(b.m_last, "base B");
}

namespace {

class CTestMainFrame : public platform::CMDIFrameWnd {
public:
    void OnCmd(unsigned nID) { g_log.push_back("MainFrame" + std::to_string(nID)); }
    DECLARE_COMMAND_MAP()
};
// The main frame takes 1 to 5 and the child frame below 1 to 3, so 4 is the first id to get past
// the child frame.
BEGIN_COMMAND_MAP(CTestMainFrame, platform::CMDIFrameWnd)
ON_COMMAND_RANGE(1, 5, &CTestMainFrame::OnCmd)
END_COMMAND_MAP()

class CTestChildFrame : public platform::CMDIChildWnd {
public:
    void OnCmd(unsigned nID) { g_log.push_back("ChildFrame" + std::to_string(nID)); }
    DECLARE_COMMAND_MAP()
};
BEGIN_COMMAND_MAP(CTestChildFrame, platform::CMDIChildWnd)
ON_COMMAND_RANGE(1, 3, &CTestChildFrame::OnCmd)
END_COMMAND_MAP()

} // namespace

TEST(CommandRouter, MdiFrameRoutesThroughActiveChild) {
    CTestMainFrame frame;
    App app;
    // Sets a global pointer to a local object, so it has to be reset before this test ends.
    platform::SetAppCmdTarget(&app);
    // Gives the name of the first handler that ran, or an empty string if none did. The log is
    // cleared on each call, so the results do not mix.
    const auto routed = [&](unsigned id) {
        g_log.clear();
        frame.OnCommand(id);
        return g_log.empty() ? std::string() : g_log.front();
    };
    // No child: the main frame, then the application.
    EXPECT_EQ(routed(1), "MainFrame1");
    // Both the main frame and the application stop at 5.
    EXPECT_EQ(routed(6), "");

    View view;
    Doc doc;
    auto* child = new CTestChildFrame;
    child->SetCommandTargets(&view, &doc);
    frame.GetMDIClient()->addSubWindow(child);
    child->show();
    // Routing depends on which child is active, so it is activated explicitly and confirmed before
    // any route is checked.
    frame.GetMDIClient()->setActiveSubWindow(child);
    ASSERT_EQ(frame.MDIGetActive(), child);
    EXPECT_EQ(routed(1), "View1");
    EXPECT_EQ(routed(2), "Doc2");
    EXPECT_EQ(routed(3), "ChildFrame3");
    EXPECT_EQ(routed(4), "MainFrame4");

    // Updates take the same road: 1 is the view's, 5 (which no frame updates) the application's.
    CTestCmdUI ui1(1), ui5(5);
    platform::DoUpdate(frame.GetCommandChain(), ui1);
    platform::DoUpdate(frame.GetCommandChain(), ui5);
    EXPECT_EQ(ui1.m_strText, "View");
    EXPECT_EQ(ui5.m_strText, "App");

    child->close();
    // The close has to leave the object alive, as it is deleted here. Without the child, its view
    // and document are out of the chain as well, and 3 falls to the main frame.
    delete child;
    EXPECT_EQ(routed(3), "MainFrame3");
    // app is destroyed when the test returns; a pointer left behind would dangle for later tests.
    platform::SetAppCmdTarget(nullptr);
}
