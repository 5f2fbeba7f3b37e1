/*
 * Drives the program inside the test process as a user would, with commands, keys and clicks, and
 * reads back what its windows show. SetUp must precede Start, because the home and file folders
 * lie in a temporary folder it makes, and TearDown ends the program before deleting that folder.
 * Answers to dialogs, messages and file prompts are queued through `ui` before the command that
 * raises them. Command refuses a greyed command, then pumps the event loop so that the next check
 * sees the effects. The application object and several hooks are global, so both SetUp and
 * TearDown put them back to known values.
 */
#include "journey.h"
#include "programsetup.h"

#include "app/assemble.h"
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "grid/gridctrl.h"
#include "platform/ui/commandaction.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/toolbar.h"
#include "shell/childframe.h"
#include "shell/langfile.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace {
// The menu item of a command in the menu bar (any depth) and the pop-up that holds it.
QAction* findMenuItem(const QList<QAction*>& actions, unsigned nID, QMenu** popup, QMenu* owner) {
    // Depth first. An action that carries a sub-menu is only searched through, never matched
    // itself. `popup` is written only on a hit, and stays null for an item lying directly in the
    // menu bar, which has no pop-up to refresh.
    for (QAction* a : actions) {
        if (QMenu* sub = a->menu()) {
            if (QAction* found = findMenuItem(sub->actions(), nID, popup, sub))
                return found;
            continue;
        }
        if (!a->isSeparator() && platform::ActionCommandId(a) == nID) {
            *popup = owner;
            return a;
        }
    }
    return nullptr;
}

// A hidden button counts as absent, so the callers then fall back on the menu item or the command
// routing.
QAction* findButton(CMainFrame* frame, unsigned nID) {
    for (platform::CToolBar* bar : frame->findChildren<platform::CToolBar*>())
        for (QAction* a : bar->actions())
            if (!a->isSeparator() && a->isVisible() && platform::ActionCommandId(a) == nID)
                return a;
    return nullptr;
}
} // namespace

// The lock is held for the whole count, as the test thread may be adding rows. The load is
// compared exactly: level 200 counts rows of 200 but not of 200.05.
int ScheduledReadingsAt(CQEL_VZIVDoc* doc, float level) {
    auto lock = doc->m_TestData.Lock();
    int n = 0;
    for (const Data_Struct& r : doc->m_TestData.m_vData)
        n += r.m_fControlLoad == level && r.m_nScheduled == 1;
    return n;
}

void Journey::SetUp() {
    m_dir = new QTemporaryDir;
    ASSERT_TRUE(m_dir->isValid());
    QDir().mkpath(m_dir->path() + "/home");
    QDir().mkpath(m_dir->path() + "/files");
    testsetup::UseOwnFolders(m_dir->path());
    // The per-user key (recent files, background) of this journey alone: the settings keep the
    // folder they found first in the process.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path() + "/config");
    // A Chinese desktop, and what a fresh process has before main runs.
    testsetup::UseChineseDesktop();
    // theApp outlives a single journey, so whatever an earlier one in this process left in these
    // fields is overwritten here.
    theApp.m_bInteractive = 1;
    theApp.m_bManualRecord = 0;
    theApp.m_nRecoverState = 0;
    CMultiDocTemplate::GetHooks() = {};
}

void Journey::TearDown() {
    // Read before any Reset below, which would otherwise hide the answers left over.
    EXPECT_EQ(platform::ScriptedAnswers::Pending(), 0u) << "scripted answers left unused by the journey";
    if (m_bStarted) {
        // The journey is over: questions of the shut-down (save changed data?) answer Cancel
        // without failing it.
        platform::ScriptedAnswers::Reset();
        platform::ScriptedAnswers::SetFailureHook(nullptr);
        theApp.ExitInstance();
        // Lets the closing windows finish their deferred deletion while questions still cannot
        // fail the journey and the folder still exists.
        Pump();
        platform::ScriptedAnswers::Reset();
        // The next journey in this process again fails on a question nobody scripted.
        platform::ScriptedAnswers::SetFailureHook([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    }
    CMultiDocTemplate::GetHooks() = {};
    testsetup::LeaveDesktop();
    theApp.m_nUserLevel = 0;
    // Deleting the object also removes the folder from the disk, so it comes after the program has
    // ended.
    delete m_dir;
    m_dir = nullptr;
}

bool Journey::Start(const QStringList& args) {
    // Set before the start is tried, so that TearDown also shuts down a program that came up only
    // halfway.
    m_bStarted = true;
    const bool up = app::Assemble(args);
    if (up && Frame()) {
        Frame()->activateWindow();
        Pump();
    }
    return up;
}

CMainFrame* Journey::Frame() const {
    return theApp.GetMainFrame();
}

// Ends in a slash, so callers append a file name directly, as in Home() + "English.lng".
QString Journey::Home() const {
    return m_dir->path() + "/home/";
}

// A file that cannot be opened gives an empty array, which differs from the 20-byte hash of an
// empty file.
QByteArray Journey::HashOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Sends real key events instead of setting the text, so the control reacts as it does to typing.
// In a line edit everything is selected first, so one Delete empties it.
void Journey::Retype(CDialog& dlg, int id, const QString& text) {
    QWidget* w = dlg.GetDlgItem(id)->widget();
    ASSERT_TRUE(w) << id;
    w->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
    QTest::keyClick(w, Qt::Key_Delete);
    QTest::keyClicks(w, text);
}

// Called before Start, as StartInEnglish does. The system language and the language file carry the
// same id, 1033, and the file is closed and complete on return.
void Journey::UseEnglish() {
    language::SetSystemLanguageIdForTesting(1033);
    QFile lng(Home() + "English.lng");
    ASSERT_TRUE(lng.open(QIODevice::WriteOnly));
    lng.write("[Language]\nLanguage=1033\n");
}

QString Journey::Fixture(const QString& relative) {
    return QStringLiteral(QEL_FIXTURES_DIR "/") + relative;
}

// Copies a fixture into this journey's own files folder, so that saving never touches the
// original. Without `name` it keeps its file name: "a/b.dat" becomes files/b.dat.
QString Journey::Copy(const QString& relative, const QString& name) {
    const QString target =
        m_dir->path() + "/files/" + (name.isEmpty() ? QFileInfo(relative).fileName() : name);
    // QFile::copy does not overwrite, so a second copy under the same name would fail without
    // this.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(Fixture(relative), target)) << relative.toStdString();
    // The copy inherits the fixture's permissions. A read-only fixture would leave a file the
    // program cannot save over.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// Makes at least one pass even for 0 ms, then goes on until the time is up. Handlers that run long
// can make it overrun.
void Journey::Pump(int ms) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        // processEvents leaves deleteLater requests pending when called outside a running loop, so
        // closed windows would linger without this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const qint64 left = ms - t.elapsed();
        if (left <= 0)
            break;
        // Idle until an event comes (a post from another thread wakes the loop) or a millisecond
        // has passed: a waiting journey leaves the processor to the program's threads and the
        // simulators instead of spinning.
        QTimer wake;
        wake.setTimerType(Qt::PreciseTimer);
        wake.setSingleShot(true);
        wake.start(int(std::min<qint64>(left, 1)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Tells whether a user could choose the command now. The menu item decides first, then the toolbar
// button, then the command routing; without a main frame the answer is false.
bool Journey::IsEnabled(unsigned nID) {
    CMainFrame* frame = Frame();
    if (!frame)
        return false;
    QMenu* popup = nullptr;
    QAction* item = findMenuItem(frame->menuBar()->actions(), nID, &popup, nullptr);
    // Items are refreshed as their pop-up opens. Here nobody opens it, so without this call the
    // state read would be an old one.
    if (item && popup)
        frame->UpdateMenuPopup(popup);
    QAction* button = findButton(frame, nID);
    if (button)
        frame->UpdateToolBars();
    if (item && button) {
        EXPECT_EQ(item->isEnabled(), button->isEnabled())
            << "menu item and toolbar button of command " << nID << " disagree";
    }
    if (item)
        return item->isEnabled();
    if (button)
        return button->isEnabled();
    // No item shows it: the command as its routing enables it.
    platform::CTestCmdUI cmdUI(nID);
    platform::DoUpdate(frame->GetCommandChain(), cmdUI, frame->m_bAutoMenuEnable);
    return cmdUI.m_bEnabled;
}

// Looks in the same order as IsEnabled and refreshes in the same way before reading. The answer is
// 1 or 0; from the routing, any positive check value, such as 2, gives 1.
int Journey::CheckOf(unsigned nID) {
    CMainFrame* frame = Frame();
    QMenu* popup = nullptr;
    if (QAction* item = findMenuItem(frame->menuBar()->actions(), nID, &popup, nullptr)) {
        if (popup)
            frame->UpdateMenuPopup(popup);
        return item->isChecked() ? 1 : 0;
    }
    if (QAction* button = findButton(frame, nID)) {
        frame->UpdateToolBars();
        return button->isChecked() ? 1 : 0;
    }
    platform::CTestCmdUI cmdUI(nID);
    platform::DoUpdate(frame->GetCommandChain(), cmdUI, frame->m_bAutoMenuEnable);
    return cmdUI.m_nCheck > 0 ? 1 : 0;
}

// The answer is only queued here and runs when the command opens its dialog, which is why `index`
// is captured by value.
bool Journey::ChooseTestType(int index) {
    ui.Dialog([index](CDialog& dlg) {
        auto* types = qobject_cast<QComboBox*>(dlg.GetDlgItem(1005)->widget());
        ASSERT_TRUE(types);
        types->setCurrentIndex(index);
        dlg.GetDlgItem(IDOK)->Click();
    });
    return Command(cmd::ID_INITIAL_SETTINGS);
}

// The language has to be in place before the program starts. A negative `type` skips the settings
// dialog and keeps the fixture's own test type.
bool Journey::StartInEnglish(const char* fixture, int type) {
    UseEnglish();
    if (!Start({Copy(fixture)}))
        return false;
    return type < 0 || ChooseTestType(type);
}

// For a document that already has its file: the save asks only about overwriting. The path is
// queued after the close, so that the open command is the one to take it.
bool Journey::SaveOverAndReopen(const QString& path) {
    ui.Box(IDYES); // "是否要覆盖文件: ... ?"
    if (!Command(cmd::ID_FILE_SAVE) || !Command(cmd::ID_FILE_CLOSE))
        return false;
    ui.Path(path);
    return Command(cmd::ID_FILE_OPEN) && ActiveView();
}

void Journey::SaveCloseAndReopen(const QString& path) {
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    // Command reports that the command was handled, not that a file was written, so the file
    // itself is checked.
    ASSERT_TRUE(QFileInfo(path).isFile()) << ui.Texts().join(" | ").toStdString();
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    // The child frame may go only after further events, and reopening must not find the old
    // document still there.
    ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 5000)) << ui.Texts().join(" | ").toStdString();
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_NE(ActiveDoc(), nullptr);
}

// Queues the answers in the order the run will ask for them, then starts it. With a flag false,
// the caller has to supply that answer before the question comes up.
bool Journey::StartRunAdvancingByItself(bool unloadingDialog, bool completionMessage) {
    constexpr unsigned kStartTest = 32887;
    const auto secondChoice = [](CDialog& dlg) {
        dlg.CheckRadioButton(1007, 1008, 1008);
        dlg.GetDlgItem(IDOK)->Click();
    };
    ui.Dialog(secondChoice); // levels advance by themselves
    if (unloadingDialog)
        ui.Dialog(secondChoice); // unloading by the pump
    if (completionMessage)
        ui.Box(IDOK);
    return Command(kStartTest);
}

// The pop-up is refreshed first, because updating can change an item's text. A command without a
// menu item gives an empty string.
QString Journey::MenuText(unsigned nID) {
    CMainFrame* frame = Frame();
    QMenu* popup = nullptr;
    QAction* item = findMenuItem(frame->menuBar()->actions(), nID, &popup, nullptr);
    if (!item)
        return {};
    if (popup)
        frame->UpdateMenuPopup(popup);
    return item->text();
}

std::vector<unsigned> Journey::MenuCommands() {
    std::vector<unsigned> ids;
    // A std::function rather than a plain lambda, because it calls itself for nested menus.
    std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            if (QMenu* sub = a->menu()) {
                Frame()->UpdateMenuPopup(sub); // a pop-up may fill its items as it opens
                collect(sub->actions());
            } else if (!a->isSeparator() && platform::ActionCommandId(a) != 0) {
                ids.push_back(platform::ActionCommandId(a));
            }
        }
    };
    if (Frame())
        collect(Frame()->menuBar()->actions());
    return ids;
}

// In bar order, with hidden buttons left out. A command shown on two bars appears twice.
std::vector<unsigned> Journey::ToolBarCommands() {
    std::vector<unsigned> ids;
    if (Frame())
        for (platform::CToolBar* bar : Frame()->findChildren<platform::CToolBar*>())
            for (QAction* a : bar->actions())
                if (!a->isSeparator() && a->isVisible() && platform::ActionCommandId(a) != 0)
                    ids.push_back(platform::ActionCommandId(a));
    return ids;
}

std::set<unsigned> Journey::RunEveryCommandCancelling(const std::function<void()>& after) {
    // Questions without a scripted answer are expected here, so they must not fail the journey.
    platform::ScriptedAnswers::SetFailureHook([](const QString&) {});
    QTimer closer; // the user closing windows of their own (the print preview, the printer's dialog)
    closer.setInterval(50);
    // A modal window runs its own event loop inside OnCommand, and this timer still fires there.
    // Each tick closes one window, so nested ones go one after another.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start();
    std::set<unsigned> run;
    // The two that end the program: Exit, and Restart (a new instance in its place).
    constexpr unsigned kExit = 57665, kRestart = 32905;
    // Collected before any command runs, since running them can change the menus.
    std::vector<unsigned> ids = MenuCommands();
    for (unsigned id : ToolBarCommands())
        ids.push_back(id);
    for (unsigned id : ids) {
        // A command found in both menu and toolbar runs once. Enabling is asked at its turn, so
        // one that an earlier command has enabled is run and one it has greyed is skipped.
        if (id == kExit || id == kRestart || run.count(id) || !IsEnabled(id))
            continue;
        SCOPED_TRACE("command " + std::to_string(id) + " \"" + MenuText(id).toStdString() + "\"");
        run.insert(id);
        Frame()->OnCommand(id);
        Pump(30);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a modal window stayed open";
        EXPECT_NE(Frame(), nullptr);
        if (!Frame())
            break;
        if (after)
            after();
    }
    platform::ScriptedAnswers::Reset();
    platform::ScriptedAnswers::SetFailureHook([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    return run;
}

// A greyed command fails the journey and is not sent. Otherwise the result is whether the frame
// handled it, and posted follow-up work gets a pump before the return.
bool Journey::Command(unsigned nID) {
    if (!IsEnabled(nID)) {
        ADD_FAILURE() << "command " << nID << " is greyed where the journey needs it";
        return false;
    }
    const bool ran = Frame()->OnCommand(nID);
    Pump();
    return ran;
}

// Picks the window that would get the keyboard: the modal one, else an active visible dialog, else
// the main frame. It is activated if needed, and stands in itself when none of its widgets has the
// focus.
QWidget* Journey::Focused() {
    QWidget* window = QApplication::activeModalWidget();
    // A dialog driven by its scripted answer is shown without a modal loop of its own: while it
    // is the active window, keys go to it.
    if (!window) {
        QWidget* active = QApplication::activeWindow();
        if (qobject_cast<QDialog*>(active) && active->isVisible())
            window = active;
    }
    if (!window)
        window = Frame();
    if (window && QApplication::activeWindow() != window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    QWidget* w = QApplication::focusWidget();
    return w ? w : window;
}

// The focus is looked up anew for each chord, because one may open a dialog that the next belongs
// to. "Ctrl+A, Delete" makes two clicks.
void Journey::Keys(const QKeySequence& keys) {
    for (int i = 0; i < keys.count(); ++i) {
        const QKeyCombination k = keys[i];
        QTest::keyClick(Focused(), k.key(), k.keyboardModifiers());
        Pump();
    }
}

// One character at a time, so if the first opens an editor, the rest go into it.
void Journey::Type(const QString& text) {
    for (const QChar c : text) {
        QTest::keyClicks(Focused(), QString(c));
        Pump();
    }
}

void Journey::OpenCellEditor(CGridCtrl* grid, int nRow, int nCol) {
    // A click makes it the current cell, a second click on the current cell opens its editor.
    ClickCell(grid, nRow, nCol);
    // A failed assertion leaves only ClickCell, so the failure has to be asked for here before
    // going on.
    if (HasFatalFailure())
        return;
    QRect cell;
    grid->GetCellRect(nRow, nCol, &cell);
    // The wait is longer than the double-click interval, so the two clicks are not joined into a
    // double click. With an interval of 400 ms it is 450 ms.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center(),
                      QApplication::doubleClickInterval() + 50);
    Pump();
}

QString Journey::PrintToPdf(const QString& name) {
    const QString pdf = QDir(Home()).filePath(name);
    // Stands in for the printer dialog and returns true as its OK would. `pdf` is captured by
    // value because the runner outlives this call.
    view::GetPrintRunners().printDialog = [pdf](QPrinter& printer, int) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    EXPECT_TRUE(Command(cmd::ID_FILE_PRINT));
    return pdf;
}

void Journey::TypeIntoCell(CGridCtrl* grid, int nRow, int nCol, const QString& text, bool bEnter) {
    OpenCellEditor(grid, nRow, nCol);
    if (HasFatalFailure())
        return;
    // Focus still on the grid means no editor took it, and the keys below would go to the grid
    // itself.
    ASSERT_NE(Focused(), grid) << "the cell's editor did not open";
    // The editor starts with the cell's text: End, then Backspace until it is empty.
    QTest::keyClick(Focused(), Qt::Key_End);
    // The limit of 64 ends the loop even if the editor refuses to become empty.
    if (auto* edit = qobject_cast<QLineEdit*>(Focused()))
        for (int i = 0; i < 64 && !edit->text().isEmpty(); ++i)
            QTest::keyClick(edit, Qt::Key_Backspace);
    Type(text);
    // Without Enter the editor stays open with the text typed but not confirmed.
    if (!bEnter)
        return;
    QTest::keyClick(Focused(), Qt::Key_Return);
    Pump();
}

// Null before the program is up or while no test window is active. ActiveDoc and ActiveView pass
// the null on, so they can be asked at any moment.
CChildFrame* Journey::ActiveFrame() const {
    return Frame() ? qobject_cast<CChildFrame*>(Frame()->MDIGetActive()) : nullptr;
}

CQEL_VZIVDoc* Journey::ActiveDoc() const {
    CChildFrame* f = ActiveFrame();
    return f ? f->GetActiveDocument() : nullptr;
}

CQEL_VZIVView* Journey::ActiveView() const {
    CChildFrame* f = ActiveFrame();
    return f ? qobject_cast<CQEL_VZIVView*>(f->GetActiveView()) : nullptr;
}

// One frame for each open document, in the template's order; empty when no template exists yet.
std::vector<CChildFrame*> Journey::Frames() const {
    std::vector<CChildFrame*> out;
    if (theApp.m_pDocTemplate)
        for (CQEL_VZIVDoc* doc : theApp.m_pDocTemplate->GetDocuments())
            out.push_back(theApp.m_pDocTemplate->GetFrame(doc));
    return out;
}

QString Journey::Title() const {
    return Frame() ? Frame()->windowTitle() : QString();
}

QWidget* Journey::ActiveWindow() const {
    return QApplication::activeWindow();
}

CGridCtrl* Journey::DetailGrid() const {
    CQEL_VZIVView* v = ActiveView();
    return v ? v->m_pGridDetail : nullptr;
}

CGridCtrl* Journey::SummaryGrid() const {
    CQEL_VZIVView* v = ActiveView();
    return v ? v->m_pGridSummary : nullptr;
}

// A missing grid or a cell outside it reads as empty text, so the -1 of a failed ColumnOf can be
// passed in without reading out of range.
QString Journey::Text(CGridCtrl* grid, int nRow, int nCol) {
    if (!grid || nRow < 0 || nCol < 0 || nRow >= grid->GetRowCount() || nCol >= grid->GetColumnCount())
        return {};
    return grid->GetItemText(nRow, nCol);
}

QStringList Journey::Row(CGridCtrl* grid, int nRow) {
    QStringList out;
    if (grid)
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            out << Text(grid, nRow, c);
    return out;
}

// The heading must match exactly. The leftmost match wins, and -1 means there is none.
int Journey::ColumnOf(CGridCtrl* grid, const QString& head, int nHeadRow) {
    if (grid)
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            if (Text(grid, nHeadRow, c) == head)
                return c;
    return -1;
}

QStringList Journey::CurveTabs() const {
    QStringList out;
    if (CQEL_VZIVView* v = ActiveView(); v && v->m_tabCurves)
        for (int i = 0; i < v->m_tabCurves->count(); ++i)
            out << v->m_tabCurves->tabText(i);
    return out;
}

// isVisible is also false when a parent is hidden, so a curve on a hidden page is not taken.
CGraph* Journey::ShownCurve() const {
    if (CQEL_VZIVView* v = ActiveView())
        for (CGraph* g : v->m_Graph)
            if (g && g->isVisible())
                return g;
    return nullptr;
}

// Takes the most frequent colour as background and counts all other pixels. Of 100 pixels with 90
// white, 7 black and 3 red, the ink is 10; a single-coloured or empty image gives 0.
int Journey::InkPixels(const QImage& image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    int most = 0;
    for (int n : counts)
        most = std::max(most, n);
    return image.width() * image.height() - most;
}

int Journey::InkPixels(QWidget* w) {
    if (!w || w->width() <= 0 || w->height() <= 0)
        return 0;
    return InkPixels(w->grab().toImage());
}

void Journey::ClickCell(CGridCtrl* grid, int nRow, int nCol) {
    ASSERT_TRUE(grid);
    // Called for its side effect: it activates the window that should receive the click.
    Focused();
    // The cell's rectangle depends on the scroll position, so the grid scrolls and settles before
    // it is asked for.
    grid->EnsureVisible(nRow, nCol);
    Pump();
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(nRow, nCol, &cell)) << "cell " << nRow << "," << nCol << " is not shown";
    // The rectangle is in the viewport's coordinates, so the click goes to the viewport and not to
    // the grid widget around it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    Pump();
}
