// Opening tests as a user does: a file named on the command line, File > Open, a second file.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "grid/gridctrl.h"
#include "platform/ui/commandaction.h"
#include "platform/ui/messageboxstandin.h"
#include "shell/childframe.h"
#include "shell/mainframe.h"
#include "shell/mystatusbar.h"
#include "shell/sensormsg.h"
#include "view/qel_vzivview.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabBar>
#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// What the window of an opened test shows.
struct Shown {
    QString title;
    QStringList heads[2];
    int rows = 0;
    int cols = 0;
    QStringList firstReading;
    QStringList curveTabs;
    int curveInk = 0;
};

class OpenJourney : public Journey {
protected:
    Shown Look() {
        Shown s;
        s.title = ActiveFrame() ? ActiveFrame()->windowTitle() : QString();
        CGridCtrl* g = DetailGrid();
        if (!g)
            return s;
        s.rows = g->GetRowCount();
        s.cols = g->GetColumnCount();
        s.heads[0] = Row(g, 0);
        s.heads[1] = Row(g, 1);
        s.firstReading = Row(g, 2);
        s.curveTabs = CurveTabs();
        s.curveInk = InkPixels(ShownCurve());
        return s;
    }
};

} // namespace

// `qel_vziv <file>` opens the test as File > Open does: the detail table with the file's own
// heads and columns, the curves drawn, the chart commands enabled.
TEST_F(OpenJourney, FileOnTheCommandLineOpensAsFileOpenDoes) {
    for (const char* fixture : {"vz5a/save_429.qel", "vz6/vz6_501_save.qel"}) {
        SCOPED_TRACE(fixture);
        const QString path = Copy(fixture);
        ASSERT_TRUE(Start({path}));
        ASSERT_TRUE(ActiveDoc());
        const Shown fromCommandLine = Look();
        CQEL_VZIVDoc* doc = ActiveDoc();
        EXPECT_EQ(fromCommandLine.title, QFileInfo(path).absoluteFilePath());
        EXPECT_FALSE(fromCommandLine.firstReading.value(0).isEmpty()) << "no reading in the detail table";
        EXPECT_EQ(fromCommandLine.curveTabs.size(), 3);
        EXPECT_EQ(fromCommandLine.heads[1].filter(QRegularExpression("^表\\d+$")).size(),
                  std::count(std::begin(doc->m_TestData.m_bChannelUsed),
                             std::end(doc->m_TestData.m_bChannelUsed), 1));
        EXPECT_GT(fromCommandLine.curveInk, 200) << "the curve shown is blank";
        for (unsigned id : {cmd::ID_CHART_SWITCH, cmd::ID_CHART_QS, cmd::ID_CHART_SLGQ, cmd::ID_CHART_SLGT})
            EXPECT_TRUE(IsEnabled(id)) << id;

        // A copy of the file by File > Open (the file itself is open already: File > Open only
        // brings its window in front).
        const QString copy = Copy(fixture, QStringLiteral("again_") + QFileInfo(path).fileName());
        ui.Path(copy);
        ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
        ASSERT_EQ(Frames().size(), 2u);
        const Shown fromMenu = Look();
        EXPECT_EQ(fromMenu.title, QFileInfo(copy).absoluteFilePath());
        EXPECT_EQ(fromMenu.heads[0], fromCommandLine.heads[0]);
        EXPECT_EQ(fromMenu.heads[1], fromCommandLine.heads[1]);
        EXPECT_EQ(fromMenu.rows, fromCommandLine.rows);
        EXPECT_EQ(fromMenu.cols, fromCommandLine.cols);
        EXPECT_EQ(fromMenu.firstReading, fromCommandLine.firstReading);
        EXPECT_EQ(fromMenu.curveTabs, fromCommandLine.curveTabs);
        TearDown();
        SetUp();
    }
}

// The view of an opened test is built from the test's own setup, not from the empty document the
// window was made for: its gauge heads are the file's channels, and a reading typed under a
// gauge's head is that gauge's reading.
TEST_F(OpenJourney, ReadingTypedUnderAGaugeHeadIsThatGaugesReading) {
    ASSERT_TRUE(Start());
    ui.Path(Copy("orgbox/box_3rows.org")); // gauges 1, 3 and 8
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc);
    CGridCtrl* grid = DetailGrid();
    const QStringList gauges = Row(grid, 1).filter(QRegularExpression("^表\\d+$"));
    EXPECT_EQ(gauges, (QStringList{"表1", "表3", "表8"}));

    // The same heads and columns as a view built for the opened document.
    CQEL_VZIVView reference(doc, nullptr);
    reference.OnInitialUpdate();
    EXPECT_EQ(Row(grid, 0), Row(reference.m_pGridDetail, 0));
    EXPECT_EQ(Row(grid, 1), Row(reference.m_pGridDetail, 1));
    EXPECT_EQ(grid->GetColumnCount(), reference.m_pGridDetail->GetColumnCount());

    const int col = ColumnOf(grid, "表8", 1);
    ASSERT_GE(col, 0);
    const int row = 2; // the first reading, below the two head rows
    ASSERT_EQ(Text(grid, row, 0), "100");
    const Data_Struct before = doc->m_TestData.m_vData[0];
    TypeIntoCell(grid, row, col, "1.23");
    const Data_Struct& after = doc->m_TestData.m_vData[0];
    EXPECT_FLOAT_EQ(after.m_fDisp[7], 1.23f);
    for (int ch = 0; ch < 16; ++ch) {
        if (ch != 7) {
            EXPECT_EQ(after.m_fDisp[ch], before.m_fDisp[ch]) << "channel " << ch + 1;
        }
    }
    EXPECT_EQ(Text(grid, row, col), "1.23");
}

// A second test opened while one is open comes in front, maximised, its view filling the
// document area, and the main window's title names only it; Window > Tile then shows both side by
// side. A new test (the manual record of the toolbar) made over tiled windows comes in front
// maximised in the same way.
TEST_F(OpenJourney, SecondTestComesInFrontMaximisedAndTileShowsBoth) {
    const QString first = Copy("vz5a/save_429.qel", "first.qel");
    const QString second = Copy("vz6/vz6_501_save.qel", "second.qel");
    ASSERT_TRUE(Start({first}));
    QMdiArea* area = Frame()->GetMDIClient();
    // Maximised and in front: the frame fills the area, its view fills the frame (no title bar
    // of its own over the view), the main window's title names this test only.
    auto expectInFront = [&](CChildFrame* f, const QString& name) {
        SCOPED_TRACE(name.toStdString());
        // The layout settles within some event-loop rounds (more on a loaded machine).
        RunUntil([&] { return f->isMaximized() && f->widget()->geometry() == f->rect(); }, 3000);
        EXPECT_EQ(ActiveFrame(), f) << "the new test is the active window";
        EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), f) << "and in front";
        EXPECT_TRUE(f->isMaximized());
        EXPECT_EQ(f->geometry(), area->viewport()->rect()) << "it fills the document area";
        EXPECT_EQ(f->widget()->geometry(), f->rect()) << "a title bar strip over the view";
        EXPECT_EQ(Title().count(" - ["), 1) << Title().toStdString();
        EXPECT_TRUE(Title().endsWith(name + "]")) << Title().toStdString();
    };
    ASSERT_EQ(Frames().size(), 1u);
    expectInFront(Frames()[0], "first.qel");

    ui.Path(second);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    std::vector<CChildFrame*> frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    expectInFront(frames[1], "second.qel");

    ASSERT_TRUE(Command(cmd::ID_WINDOW_TILE));
    Pump(50);
    const QRect inside = area->viewport()->rect();
    for (CChildFrame* f : frames) {
        EXPECT_TRUE(f->isVisible());
        EXPECT_FALSE(f->isMaximized());
        EXPECT_GE(f->width(), inside.width() / 3);
        EXPECT_GE(f->height(), inside.height() / 3);
        EXPECT_TRUE(inside.contains(f->geometry())) << "tiled window outside the document area";
    }
    EXPECT_FALSE(frames[0]->geometry().intersects(frames[1]->geometry())) << "tiled windows overlap";
    EXPECT_FALSE(Title().contains("first.qel") || Title().contains("second.qel")) << Title().toStdString();

    ui.Box(IDYES);                                                        // loads as integers
    ui.Dialog([](CDialog& wizard) { wizard.GetDlgItem(1004)->Click(); }); // the wizard's finish
    ASSERT_TRUE(Command(cmd::ID_MANUAL_RECORD));
    frames = Frames();
    ASSERT_EQ(frames.size(), 3u);
    expectInFront(frames[2], QStringLiteral("实验编号（桩号）：102"));
}

// Window > Cascade lays the open tests over each other, each offset from the one before and each
// large enough to show its tables and curves; the active test stays in front.
TEST_F(OpenJourney, CascadedTestsShowTheirTablesAndCurves) {
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel", "first.qel")}));
    ui.Path(Copy("vz6/vz6_501_save.qel", "second.qel"));
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ui.Path(Copy("vz6/vz6_501_12_levels.qel", "third.qel"));
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    const std::vector<CChildFrame*> frames = Frames();
    ASSERT_EQ(frames.size(), 3u);
    CChildFrame* active = ActiveFrame();
    ASSERT_EQ(active, frames[2]);

    ASSERT_TRUE(Command(cmd::ID_WINDOW_CASCADE));
    Pump(50);
    QMdiArea* area = Frame()->GetMDIClient();
    const QRect inside = area->viewport()->rect();
    for (CChildFrame* f : frames) {
        SCOPED_TRACE(f->windowTitle().toStdString());
        EXPECT_TRUE(f->isVisible());
        EXPECT_FALSE(f->isMaximized());
        EXPECT_GE(f->width(), inside.width() / 2);
        EXPECT_GE(f->height(), inside.height() / 2);
        EXPECT_TRUE(inside.contains(f->geometry())) << "cascaded window outside the document area";
        auto* view = qobject_cast<CQEL_VZIVView*>(f->GetActiveView());
        ASSERT_TRUE(view);
        EXPECT_GE(view->m_pGridDetail->height(), inside.height() / 4) << "the detail table is squeezed out";
    }
    for (std::size_t i = 0; i < frames.size(); ++i)
        for (std::size_t k = i + 1; k < frames.size(); ++k)
            EXPECT_NE(frames[i]->geometry().topLeft(), frames[k]->geometry().topLeft())
                << "windows on top of each other";
    EXPECT_EQ(ActiveFrame(), active);
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), active) << "the active test in front";

    // With the first test active, the cascade puts it last and in front, and the title bar of
    // every test shows above the tests stacked over it.
    Frame()->GetMDIClient()->setActiveSubWindow(frames[0]);
    Pump(20);
    ASSERT_TRUE(Command(cmd::ID_WINDOW_CASCADE));
    Pump(50);
    EXPECT_EQ(ActiveFrame(), frames[0]);
    const QList<QMdiSubWindow*> stacked = area->subWindowList(QMdiArea::StackingOrder);
    EXPECT_EQ(stacked.last(), frames[0]) << "the active test in front";
    for (qsizetype i = 0; i < stacked.size(); ++i)
        for (qsizetype k = i + 1; k < stacked.size(); ++k)
            EXPECT_FALSE(stacked[k]->geometry().contains(stacked[i]->geometry().topLeft() + QPoint(4, 4)))
                << stacked[i]->windowTitle().toStdString() << ": its title bar under "
                << stacked[k]->windowTitle().toStdString();
}

// An opened test left alone draws its curve once: the curve does not ask to be painted again
// from its own painting (the program would keep a processor busy doing nothing).
TEST_F(OpenJourney, OpenedTestLeftAloneStopsPainting) {
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel")}));
    CGraph* curve = ShownCurve();
    ASSERT_TRUE(curve);
    Pump(200);
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    curve->installEventFilter(&counter);
    Pump(500);
    curve->removeEventFilter(&counter);
    EXPECT_LE(counter.paints, 2) << "the curve keeps repainting itself";
}

// Test files of the older text-block and box layouts hold each reading's time (the box layout
// its date once, in its header): the detail table shows the times as recorded, the same at every
// opening (not times made up from the reading schedule).
TEST_F(OpenJourney, RecordedReadingTimesOfOlderLayoutsShowAsRecorded) {
    const QStringList textBlock{"08:30:15", "08:40:15", "08:50:15"};
    const struct {
        const char* fixture;
        QStringList times;
    } cases[] = {
        {"orgbox/org_gps.org", textBlock},
        {"orgbox/org_plain_cn.org", textBlock},
        {"orgbox/box_3rows.org", {"08:30:00", "09:00:15", "09:30:45"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        ASSERT_TRUE(Start({Copy(c.fixture)}));
        CGridCtrl* grid = DetailGrid();
        ASSERT_TRUE(grid);
        const int col = ColumnOf(grid, QStringLiteral("观测时间"));
        ASSERT_GE(col, 0) << Row(grid, 0).join(' ').toStdString();
        QStringList times;
        for (int row = 2; row < 2 + c.times.size(); ++row)
            times << Text(grid, row, col);
        EXPECT_EQ(times, c.times);
        TearDown();
        SetUp();
    }
}

// Enter and Escape pressed in an opened test's window, wherever the keyboard focus is (where the
// window leaves it, in the detail table, on the curve's tabs), leave the window showing the test.
TEST_F(OpenJourney, EnterAndEscapeInTheTestsWindowLeaveItShowing) {
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel")}));
    CQEL_VZIVView* view = ActiveView();
    ASSERT_TRUE(view);
    QWidget* form = view->GetForm().GetSafeHwnd();
    ASSERT_TRUE(form);
    const auto focusAt = [&](const char* where) {
        if (std::string_view(where) == "grid")
            ClickCell(DetailGrid(), 3, 1);
        else if (std::string_view(where) == "tabs")
            for (QTabBar* tabs : form->findChildren<QTabBar*>())
                if (tabs->isVisible())
                    tabs->setFocus(Qt::TabFocusReason);
    };
    for (const char* where : {"as opened", "grid", "tabs"})
        for (const char* key : {"Return", "Enter", "Escape"}) {
            SCOPED_TRACE(std::string(where) + " / " + key);
            focusAt(where);
            Keys(QKeySequence(QString::fromLatin1(key)));
            Pump(50);
            EXPECT_TRUE(form->isVisible()) << "the test's window went blank";
            ASSERT_TRUE(ActiveView()) << "the test's window closed";
            EXPECT_GT(DetailGrid()->GetRowCount(), 2);
        }
}

// A box-layout test carries its gauges and groups in its readings, not in a settings block: its
// detail table averages exactly the gauges it shows, whatever gauges the test opened before it
// had (the program's first test here: gauges 1 to 4 of the default settings).
TEST_F(OpenJourney, BoxFileAveragesTheGaugesItShows) {
    ASSERT_TRUE(Start());
    for (const char* fixture : {"orgbox/box_3rows.org", "orgbox/box_zero_date.org"}) {
        SCOPED_TRACE(fixture);
        ui.Path(Copy(fixture));
        ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
        CGridCtrl* grid = DetailGrid();
        ASSERT_TRUE(grid);
        std::vector<int> gauges;
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            if (QRegularExpression("^表\\d+$").match(Text(grid, 1, c)).hasMatch())
                gauges.push_back(c);
        const int total = ColumnOf(grid, QStringLiteral("累计"), 1);
        ASSERT_FALSE(gauges.empty());
        ASSERT_GT(total, 0);
        int rows = 0;
        for (int r = 2; r < grid->GetRowCount(); ++r) {
            if (Text(grid, r, 1).isEmpty())
                continue;
            double sum = 0;
            for (int c : gauges)
                sum += Text(grid, r, c).toDouble();
            EXPECT_EQ(Text(grid, r, total), QString::number(sum / double(gauges.size()), 'f', 2))
                << "reading " << Text(grid, r, 1).toStdString() << " of " << gauges.size() << " gauges";
            ++rows;
        }
        EXPECT_GT(rows, 0);
        ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    }
}

// Damaged copies of recorded tests, opened by File > Open, say that the file cannot be opened
// and open no window: neither a test without readings nor one set up from the wrong bytes.
TEST_F(OpenJourney, DamagedCopiesAreRefusedWithAMessageAndOpenNoWindow) {
    ASSERT_TRUE(Start());
    const auto i32 = [](const QByteArray& b, qsizetype at) {
        int32_t v;
        std::memcpy(&v, b.constData() + at, 4);
        return v;
    };
    const auto setI32 = [](QByteArray& b, qsizetype at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
    const struct {
        const char* what;
        const char* fixture;
        std::function<void(QByteArray&)> damage;
    } cases[] = {
        // the data offset lands inside the raw rows, where the three block counts read as none
        {"one-decimal file, data offset changed", "vz6/vz6_501_self_balanced.qel",
         [](QByteArray& b) { b[0x54] = char(b[0x54] ^ 0x5A); }},
        {"one-decimal file, parameter offset changed", "vz6/vz6_501_save.qel",
         [](QByteArray& b) { b[0x50] = char(b[0x50] ^ 0x5A); }},
        {"one-decimal file, axis offset changed", "vz6/vz6_501_save.qel",
         [&](QByteArray& b) { setI32(b, 0x5C, i32(b, 0x5C) - 58); }},
        {"text-block file, row count negative", "orgbox/org_plain_cn.org",
         [&](QByteArray& b) {
             qsizetype at = 1200;
             while (b[at] == ' ')
                 ++at;
             setI32(b, at, -1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Copy(c.fixture, QString("damaged_") + QFileInfo(c.fixture).fileName());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        c.damage(bytes);
        f.seek(0);
        f.write(bytes);
        f.close();
        ui.Path(path);
        ui.Box(IDOK);
        ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
        EXPECT_EQ(ui.Texts().value(0), QStringLiteral("打开文件失败!"));
        EXPECT_TRUE(Frames().empty());
        platform::ScriptedAnswers::Reset();
    }
}

// The 窗口 menu lists the open tests after 层叠 and 平铺, in the order they were opened, the active
// one checked; choosing another one brings that test in front as the active window.
TEST_F(OpenJourney, WindowMenuListsTheOpenTestsAndActivatesTheOneChosen) {
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel", "first.qel")}));
    ui.Path(Copy("vz6/vz6_501_save.qel", "second.qel"));
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    const std::vector<CChildFrame*> frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    struct Item {
        QString text;
        bool checked;
        unsigned id;
    };
    // The items of the 窗口 menu after 平铺, as the menu shows them when it opens.
    auto windowMenu = [&] {
        std::vector<Item> items;
        for (QAction* top : Frame()->menuBar()->actions()) {
            QMenu* popup = top->menu();
            const QList<QAction*> actions = popup ? popup->actions() : QList<QAction*>();
            if (!std::any_of(actions.begin(), actions.end(),
                             [](QAction* a) { return platform::ActionCommandId(a) == cmd::ID_WINDOW_TILE; }))
                continue;
            Frame()->UpdateMenuPopup(popup);
            bool after = false;
            for (QAction* a : popup->actions()) {
                if (after && !a->isSeparator() && a->isVisible())
                    items.push_back({a->text(), a->isChecked(), platform::ActionCommandId(a)});
                after = after || platform::ActionCommandId(a) == cmd::ID_WINDOW_TILE;
            }
        }
        return items;
    };
    std::vector<Item> items = windowMenu();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].text.startsWith("&1 ") && items[0].text.endsWith("first.qel"))
        << items[0].text.toStdString();
    EXPECT_TRUE(items[1].text.startsWith("&2 ") && items[1].text.endsWith("second.qel"))
        << items[1].text.toStdString();
    EXPECT_FALSE(items[0].checked);
    EXPECT_TRUE(items[1].checked) << "the active test is not checked";

    ASSERT_TRUE(Command(items[0].id));
    EXPECT_EQ(ActiveFrame(), frames[0]);
    EXPECT_EQ(Frame()->GetMDIClient()->subWindowList(QMdiArea::StackingOrder).last(), frames[0]);
    items = windowMenu();
    ASSERT_EQ(items.size(), 2u) << "the list grew at the second opening";
    EXPECT_TRUE(items[0].checked);
    EXPECT_FALSE(items[1].checked);
}

// After 平铺 or 层叠, a test chosen in the 窗口 menu comes in front where it is and as large as it
// is: no window of the document area changes its size.
TEST_F(OpenJourney, TestChosenInTheWindowMenuKeepsItsPlaceAfterTileAndCascade) {
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel", "first.qel")}));
    ui.Path(Copy("vz6/vz6_501_save.qel", "second.qel"));
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ui.Path(Copy("vz5a/save_429.qel", "third.qel"));
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    const std::vector<CChildFrame*> frames = Frames();
    ASSERT_EQ(frames.size(), 3u);
    auto places = [&] {
        std::vector<QRect> r;
        for (CChildFrame* f : frames)
            r.push_back(f->geometry());
        return r;
    };
    for (unsigned arrange : {cmd::ID_WINDOW_TILE, cmd::ID_WINDOW_CASCADE}) {
        SCOPED_TRACE(arrange);
        ASSERT_TRUE(Command(arrange));
        Pump();
        const std::vector<QRect> arranged = places();
        for (int k : {0, 2, 1}) {
            ASSERT_TRUE(Command(CMainFrame::ID_WINDOW_FIRST_CHILD + unsigned(k)));
            Pump();
            EXPECT_EQ(ActiveFrame(), frames[k]);
            const std::vector<QRect> now = places();
            for (std::size_t i = 0; i < frames.size(); ++i)
                EXPECT_EQ(now[i], arranged[i]) << "window " << i << " after choosing " << k << ": "
                                               << now[i].width() << "x" << now[i].height() << " was "
                                               << arranged[i].width() << "x" << arranged[i].height();
        }
    }
}

// A file named on the command line that cannot be opened shows its message alone: the main
// window comes up after it, with no test.
TEST_F(OpenJourney, FileThatCannotBeOpenedShowsItsMessageBeforeTheMainWindow) {
    const QString path = Copy("vz6/vz6_501_save.qel", "broken.qel");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(40));
    }
    struct Seen {
        QString text;
        bool mainShown;
    };
    std::vector<Seen> seen;
    platform::SetMessageBoxStandIn([&](QWidget*, const QString& text, const QString&, unsigned) {
        seen.push_back({text, Frame() && Frame()->isVisible()});
        return IDOK;
    });
    const bool up = Start({path});
    platform::SetMessageBoxStandIn({});
    ASSERT_TRUE(up);
    ASSERT_FALSE(seen.empty());
    for (const Seen& s : seen)
        EXPECT_FALSE(s.mainShown) << "the main window showed behind " << s.text.toStdString();
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_TRUE(Frames().empty());
}

// File > Open lists each type of file once, by its own text: the test files and all files; the
// patterns are not repeated after it.
TEST_F(OpenJourney, OpenDialogNamesEachTypeOfFileOnce) {
    ASSERT_TRUE(Start());
    ui.Path(QString());
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    const platform::ScriptedAnswers::Shown shown = ui.Shown().back();
    ASSERT_TRUE(shown.isDialog);
    EXPECT_EQ(shown.filters,
              (QStringList{QStringLiteral("QEL Program(*.QEL;*.ORG)"), QStringLiteral("所有文件 (*.*)")}));
}

// The status bar's sensor alarms name their pile. Closing a test takes its pile's alarms out of
// the rotation; those of another open test's pile stay.
TEST_F(OpenJourney, ClosedTestsSensorAlarmsLeaveTheStatusBar) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel", "first.qel")}));
    ui.Path(Copy("vz6/vz6_501_self_balanced_jacks.qel", "second.qel"));
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    const std::vector<CChildFrame*> frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    CQEL_VZIVDoc* closing = ActiveDoc();
    ASSERT_TRUE(closing);
    const std::string closed = closing->m_InitSetDlg.m_strPileNo;
    std::string kept;
    for (CChildFrame* f : frames)
        if (auto* v = qobject_cast<CQEL_VZIVView*>(f->GetActiveView()); v && v->GetDocument() != closing)
            kept = v->GetDocument()->m_InitSetDlg.m_strPileNo;
    ASSERT_FALSE(kept.empty());
    ASSERT_NE(kept, closed);
    CMyStatusBar* status = Frame()->m_wndStatusBar;
    Frame()->OnSensorStatus(new SensorMsg_Struct{closed, 0}, 2);
    Frame()->OnSensorStatus(new SensorMsg_Struct{closed, 0}, 4);
    Frame()->OnSensorStatus(new SensorMsg_Struct{kept, 0}, 3);
    ASSERT_EQ(status->m_SensorTexts.size(), 3);

    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    Pump(50);
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(status->m_SensorTexts, QStringList{QString::fromStdString(kept) + QStringLiteral("号桩,3号超值")});
    for (int tick = 0; tick < 3; ++tick) {
        status->OnTimer();
        EXPECT_FALSE(status->GetPaneText(1).startsWith(QString::fromStdString(closed) + QStringLiteral("号桩")))
            << "the closed test's pile still shown";
    }
}
