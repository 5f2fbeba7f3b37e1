#pragma once
// Journeys: the program built exactly as its main builds it (app::Assemble: the same hooks in the
// same order, the real main frame, document template, child frames and views), offscreen, and
// driven the way a user drives it. A journey checks what the screen shows and what is on disk.
//
//   class MyJourney : public Journey {};
//   TEST_F(MyJourney, OpensATest) {
//       ASSERT_TRUE(Start({Fixture("vz6/vz6_501_save.qel")}));  // qel_vziv <file>
//       EXPECT_EQ(DetailText(0, 0), "控载(kN)");
//       ui.Path(Copy("vz5a/save_429.qel"));                      // the file dialog's answer
//       Command(ID_FILE_OPEN);                                   // File > Open, if enabled
//       ui.Box(IDYES);                                           // the next message box: Yes
//       Keys(QKeySequence("Ctrl+S"));                            // to the focused widget
//   }
//
// Rules the helpers keep:
// - Command() runs a command only after its update handlers said it is enabled, exactly as the
//   menu item or toolbar button shows it; a greyed command fails the journey (it is not run).
// - Keys go to the widget that has the keyboard focus (QTest), so accelerators and the grid's
//   in-place editor react as they do for a user.
// - Message boxes and modal dialogs answer from `ui` (tests/common/scripted.h); a box without an
//   answer fails the journey. File dialogs take the queued paths (ui.Path).
// - Every journey starts in an empty program folder of its own, Chinese interface.
#include "pacedtime.h"
#include "scripted.h"

#include "platform/core/clock.h"

#include <QElapsedTimer>
#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class CChildFrame;
class CGraph;
class CGridCtrl;
class CMainFrame;
class CQEL_VZIVDoc;
class CQEL_VZIVView;
class QImage;
class QTemporaryDir;
class QWidget;

// Command ids a journey sends (the menus' and toolbar's ids).
namespace cmd {
inline constexpr unsigned ID_FILE_NEW = 57600;
inline constexpr unsigned ID_MANUAL_RECORD = 32821;
inline constexpr unsigned ID_FILE_OPEN = 57601;
inline constexpr unsigned ID_FILE_CLOSE = 57602;
inline constexpr unsigned ID_FILE_SAVE = 57603;
inline constexpr unsigned ID_FILE_SAVE_AS = 32898;
inline constexpr unsigned ID_FILE_PRINT = 57607;
inline constexpr unsigned ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr unsigned ID_OUTPUT_SETTINGS = 57606;
inline constexpr unsigned ID_EXPORT_WORD = 32830;
inline constexpr unsigned ID_EXPORT_EXCEL = 32829;
inline constexpr unsigned ID_EDIT_UNDO = 32981;
inline constexpr unsigned ID_EDIT_REDO = 32984;
inline constexpr unsigned ID_INITIAL_SETTINGS = 32815;
inline constexpr unsigned ID_DATA_SETTINGS = 32827;
inline constexpr unsigned ID_SENSOR_SETTINGS = 32826;
inline constexpr unsigned ID_PASSWORD = 32868;
inline constexpr unsigned ID_SWITCH_USER = 32916;
inline constexpr unsigned ID_FACTORY_RESET = 32903;
inline constexpr unsigned ID_CHART_SWITCH = 32881;
inline constexpr unsigned ID_CHART_QS = 32832;
inline constexpr unsigned ID_CHART_SLGQ = 32848;
inline constexpr unsigned ID_CHART_SLGT = 32834;
inline constexpr unsigned ID_CHART_BEST_VIEW = 32999;
inline constexpr unsigned ID_AUX_CURVE = 33005;
inline constexpr unsigned ID_NEXT_DOCUMENT = 32878;
inline constexpr unsigned ID_WINDOW_TILE = 57651;
inline constexpr unsigned ID_WINDOW_CASCADE = 57650;
} // namespace cmd

// The scheduled readings a running test has taken at a level so far.
int ScheduledReadingsAt(CQEL_VZIVDoc* doc, float level);

class Journey : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // ---- Start ----
    // Starts the program with these command-line arguments (without the program name), exactly
    // as main does after the QApplication exists. True when the window is up (main would enter
    // its event loop).
    bool Start(const QStringList& args = {});
    CMainFrame* Frame() const;
    // The program folder of this journey (settings, Record.xml), with a trailing '/'.
    QString Home() const;
    // An English system with an English language file in the program folder (before Start).
    void UseEnglish();
    // A fixture of tests/fixtures by its relative path, and a copy of it in a folder of this
    // journey (to open and save without touching the fixture).
    static QString Fixture(const QString& relative);
    QString Copy(const QString& relative, const QString& name = QString());
    // A digest of a file's bytes (empty when it cannot be read): whether a file was written.
    static QByteArray HashOf(const QString& path);
    // Replaces the text of an edit of the dialog shown as a user does: selects it all and types.
    static void Retype(CDialog& dlg, int id, const QString& text);
    // Lets the event loop run for `ms` milliseconds (posted events, timers, deferred deletes).
    static void Pump(int ms = 0);
    // Lets the program run until `done` holds (false when `ms` of real time passed first).
    // Under a clock paced by the box simulator, `ms` is also counted in the run's time: on a busy
    // machine the simulated time runs slow and the wait lasts longer (at most kBusyStretch times).
    template <class F> static bool RunUntil(F done, int ms) {
        QElapsedTimer t;
        t.start();
        auto* paced = dynamic_cast<boxsim::PacedClock*>(&platform::CurrentClock());
        const qint64 from = paced ? paced->TickMs() : 0;
        while (!done()) {
            if (t.elapsed() > ms &&
                (!paced || t.elapsed() > kBusyStretch * qint64(ms) || double(paced->TickMs() - from) / paced->Factor() > ms))
                return false;
            Pump(5);
        }
        return true;
    }
    static constexpr int kBusyStretch = 20;
    // As RunUntil, with the box simulator's time held at most `stepMs` ahead of where it stood when
    // `done` was last looked at: a state of the program that lasts longer than that in the run's
    // time is seen before it passes, however late this thread gets the processor on a busy
    // machine (the run then goes slower, as the simulator waits for it). For waits in which the
    // window's own thread takes no exchange or sleep of the run's time longer than `stepMs`: the
    // time held would not reach its end.
    template <class F> static bool RunUntilSeen(F done, int ms, int stepMs = 5000) {
        boxsim::SharedTime* shared = boxsim::PacedTime();
        if (!shared)
            return RunUntil(done, ms);
        boxsim::WakeClaim hold(shared);
        if (!hold.Held())
            return RunUntil(done, ms);
        return RunUntil(
            [&] {
                hold.WakeAt(shared->nowMs.load() + stepMs);
                return done();
            },
            ms);
    }

    // ---- Commands ----
    // The enabled state the user sees: the menu item's (its pop-up's update handlers run as
    // when it opens) or the toolbar button's; a command with neither is asked along the frame's
    // command routing. A command that no target handles is greyed.
    bool IsEnabled(unsigned nID);
    // Check mark of a menu item or button after its update (0 none, 1 checked).
    int CheckOf(unsigned nID);
    // Sends the command through the main frame's command routing after checking that it is
    // enabled; a greyed command fails the journey and is not run. False when it did not run.
    bool Command(unsigned nID);
    // Starts the active test's run as the field user does: the start dialog set to levels that
    // advance by themselves, the unloading dialog (where asked) to unloading by the pump, the
    // completion message (where asked) answered, then 开始实验. False when the command did not run.
    bool StartRunAdvancingByItself(bool unloadingDialog, bool completionMessage);
    // The test type at this position of 初始设置's list chosen for the active test and
    // confirmed. False when the command did not run.
    bool ChooseTestType(int index);
    // An English start on a copy of the fixture, its test type first chosen at this position of
    // 初始设置's list (-1 keeps the file's). False when the program did not come up or the
    // command did not run.
    bool StartInEnglish(const char* fixture, int type = -1);
    // Save of the active test over its file (the overwrite question answered 是), close, and
    // File > Open of the file again. False when a command did not run or no test came up.
    bool SaveOverAndReopen(const QString& path);
    // File > Save as `path` (the file dialog answered with it), File > Close, and File > Open of
    // it again: fails the test when a step did not run or no test came up.
    void SaveCloseAndReopen(const QString& path);
    // The text of a menu item (after its update), empty when the menu bar has no such item.
    QString MenuText(unsigned nID);
    // The command ids of the menu bar's items, every pop-up and sub-menu, in menu order; and of
    // the toolbars' shown buttons.
    std::vector<unsigned> MenuCommands();
    std::vector<unsigned> ToolBarCommands();
    // Runs every enabled command of the menus and the toolbar once but Exit and Restart, as a
    // user who cancels whatever each asks (boxes and dialogs answer Cancel) and closes whatever
    // window each opens. A command may not leave a modal window behind. `after` runs after each
    // command (to open a test again that a command closed, say). Returns the commands run.
    std::set<unsigned> RunEveryCommandCancelling(const std::function<void()>& after);

    // ---- Keys ----
    // The widget with the keyboard focus of the window keys go to: the modal window, a dialog
    // driven by its scripted answer while it is active, else the main window (made active first).
    QWidget* Focused();
    // Key presses to the focused widget.
    void Keys(const QKeySequence& keys);
    void Type(const QString& text);
    // Types a value into a cell of a grid as a user does: the cell gets the focus, the text is
    // typed (the grid opens its editor on the first key) and Enter ends the edit (without
    // bEnter the editor stays open with the text typed).
    void TypeIntoCell(CGridCtrl* grid, int nRow, int nCol, const QString& text, bool bEnter = true);
    // A click on a cell: it becomes the current cell and the grid has the keyboard focus.
    void ClickCell(CGridCtrl* grid, int nRow, int nCol);
    // A click on a cell and a second click on it, the current cell: the grid opens its editor
    // (in touch mode a keypad).
    void OpenCellEditor(CGridCtrl* grid, int nRow, int nCol);
    // File > Print, its dialog answered with a PDF printer writing `name` in the program folder;
    // the PDF's path.
    QString PrintToPdf(const QString& name);

    // ---- What the screen shows ----
    CChildFrame* ActiveFrame() const;
    CQEL_VZIVDoc* ActiveDoc() const;
    CQEL_VZIVView* ActiveView() const;
    std::vector<CChildFrame*> Frames() const; // document windows in the order they were made
    QString Title() const;                    // the main window's title bar
    QWidget* ActiveWindow() const;            // the application's active top-level window
    // Texts of the active view's grids; a row of texts; the index of a column by its head text
    // in row `nHeadRow` (-1 when absent).
    CGridCtrl* DetailGrid() const;
    CGridCtrl* SummaryGrid() const;
    static QString Text(CGridCtrl* grid, int nRow, int nCol);
    static QStringList Row(CGridCtrl* grid, int nRow);
    static int ColumnOf(CGridCtrl* grid, const QString& head, int nHeadRow = 0);
    QString DetailText(int nRow, int nCol) const { return Text(DetailGrid(), nRow, nCol); }
    // The curve tabs' names, the curve shown, and how many of its pixels are not its background
    // (0 for a blank curve).
    QStringList CurveTabs() const;
    CGraph* ShownCurve() const;
    static int InkPixels(QWidget* w);
    static int InkPixels(const QImage& image);

    ScriptedUi ui;

private:
    QTemporaryDir* m_dir = nullptr;
    bool m_bStarted = false;
};

// The clock of a run `scale` times as fast as real time, from `start` (8:00 on 1 January 2024 when
// not given) and tick `startTick`: paced by the box simulator while one serves with its time shared
// (Child::StartPaced), a plain scaled clock otherwise.
inline std::shared_ptr<platform::Clock> RunClock(double scale, QDateTime start = {}, qint64 startTick = 0) {
    if (!start.isValid())
        start = QDateTime(QDate(2024, 1, 1), QTime(8, 0, 0));
    if (boxsim::SharedTime* shared = boxsim::PacedTime())
        return std::make_shared<boxsim::PacedClock>(shared, scale, start, startTick);
    return std::make_shared<platform::ScaledClock>(scale, start, startTick);
}
