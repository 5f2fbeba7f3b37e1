// Several tests open at once in the one main window: a field test on the box simulator in one
// window while recorded tests are worked on in others, and the program closed over all of them.
#include "boxjourney.h"

#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {
constexpr double kScale = 100.0; // a minute of the test in 10 ms
constexpr unsigned ID_START_TEST = 32887;
constexpr unsigned ID_PAUSE_TEST = 32851;
constexpr unsigned ID_NEXT_LEVEL = 32854;

class WindowsJourney : public BoxJourney {
protected:
    WindowsJourney() : BoxJourney(kScale) {}
    static size_t Rows(CQEL_VZIVDoc* doc) {
        auto lock = doc->m_TestData.Lock();
        return doc->m_TestData.m_vData.size();
    }
    bool BoundToABox(CQEL_VZIVDoc* doc) const {
        for (const DocAddrInfo& node : theApp.m_NodeTable)
            if (node.m_pDoc == doc)
                return true;
        return false;
    }
};
} // namespace

// A field test runs in one window, a recorded test is changed in another; the engineer pauses the
// field test and closes the program. Only the changed test asks. Its question left with Escape
// keeps the program with both windows open: the paused field test keeps its box and its run, and
// continued it reads on. Closed again and answered No, the program ends and the recorded test's
// file is as it was.
TEST_F(WindowsJourney, ProgramCloseKeptOpenByAChangedTestKeepsThePausedFieldTestRunning) {
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const field = StartCustomRun("A1", "1000", "10", "1", "2", false);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Rows(field) >= 3; }, 30000));

    const QString path = Copy("vz5a/save_429.qel");
    const QByteArray before = HashOf(path);
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    CQEL_VZIVDoc* const recorded = ActiveDoc();
    ASSERT_NE(recorded, field);
    TypeIntoCell(DetailGrid(), 2, ColumnOf(DetailGrid(), QStringLiteral("表1"), 1), "7.77");
    ASSERT_TRUE(recorded->IsDataChanged());

    ASSERT_TRUE(Command(cmd::ID_NEXT_DOCUMENT));
    ASSERT_EQ(ActiveDoc(), field);
    ASSERT_TRUE(Command(ID_PAUSE_TEST));
    // the pause done (continue is offered only then)
    ASSERT_TRUE(RunUntil([&] { return !field->m_bRunning && field->m_nPauseBusy == 0; }, 30000));

    const QString question = QStringLiteral("数据已修改,是否保存实验编号为:P-17 的文件?");
    int asked = ui.Texts().size();
    ui.Box(IDCANCEL);
    Frame()->close();
    Pump(20);
    EXPECT_EQ(ui.Texts().mid(asked), QStringList{question});
    EXPECT_TRUE(Frame()->isVisible());
    ASSERT_EQ(Frames().size(), 2u) << "a test was closed although the program stays";
    ASSERT_EQ(theApp.m_pDocTemplate->GetDocuments(), (std::vector<CQEL_VZIVDoc*>{field, recorded}));
    EXPECT_TRUE(recorded->IsDataChanged());
    EXPECT_TRUE(BoundToABox(field)) << "the field test lost its box";
    ASSERT_TRUE(field->m_hTestThread && field->m_hTestThread->isRunning()) << "the field test's run ended";
    EXPECT_EQ(field->m_bTestEnded, 0);

    // Continued from its window, the field test reads on.
    if (ActiveDoc() != field) {
        ASSERT_TRUE(Command(cmd::ID_NEXT_DOCUMENT));
    }
    ASSERT_EQ(ActiveDoc(), field);
    const size_t rows = Rows(field);
    ASSERT_TRUE(Command(ID_START_TEST));
    EXPECT_TRUE(RunUntil([&] { return Rows(field) > rows + 1; }, 20000)) << "no reading after the continue";

    ASSERT_TRUE(Command(ID_PAUSE_TEST));
    // the pause done (continue is offered only then)
    ASSERT_TRUE(RunUntil([&] { return !field->m_bRunning && field->m_nPauseBusy == 0; }, 30000));
    asked = ui.Texts().size();
    ui.Box(IDNO);
    Frame()->close();
    Pump(20);
    EXPECT_EQ(ui.Texts().mid(asked), QStringList{question});
    EXPECT_FALSE(Frame()->isVisible());
    EXPECT_TRUE(Frames().empty());
    EXPECT_EQ(HashOf(path), before);
}

// The box of a running test falls silent; the engineer asks for the next level and, while the
// program still tries to hold the jack for it, closes the test's window. The close waits for that
// command to give up (its failure is told) before the test goes, so nothing is left working on a
// test that is gone; the program stays up and the box is free for a new test.
TEST_F(WindowsJourney, ClosingATestWhileItsNextLevelIsBeingCommandedWaitsForTheCommand) {
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const field = StartCustomRun("A1", "1000", "10", "1", "2", false);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Rows(field) >= 3 && field->m_nLevelLoad > 0; }, 30000));

    m_box.Write("fault silence on\n");
    Pump(200);
    // The program's waits for the box at a tenth of real time: the hold is tried for a while.
    platform::InstallClock(RunClock(10.0));
    ui.Box(IDOK); // 确定要进入下级荷载？
    ASSERT_TRUE(Command(ID_NEXT_LEVEL));
    ASSERT_NE(field->m_nNextLevelBusy, 0) << "the command is no longer in flight";
    const int asked = ui.Texts().size();
    // The test is gone once its destruction writes its history entry.
    bool gone = false;
    auto& history = CQEL_VZIVDoc::GetHooks().addHistory;
    const auto previous = history;
    const std::unique_ptr<void, std::function<void(void*)>> restore(&history,
                                                                    [&](void*) { history = previous; });
    history = [&gone, previous](const std::vector<CHistoryEntry>& entries) {
        gone = true;
        if (previous)
            previous(entries);
    };
    ui.Box(IDYES); // 实验正在进行,确定要关闭吗?
    ui.Box(IDOK);  // the command's failure
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    EXPECT_TRUE(Frames().empty());
    ASSERT_TRUE(RunUntil([&] { return gone; }, 30000));
    const QStringList told = ui.Texts().mid(asked);
    ASSERT_EQ(told.size(), 2) << "the test went before the command in flight gave up";
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("实验正在进行,确定要关闭吗?"))) << told[0].toStdString();
    EXPECT_TRUE(told[1].endsWith(QStringLiteral("命令发送失败"))) << told[1].toStdString();
    EXPECT_TRUE(Frame()->isVisible());
    m_box.Write("fault silence off\n");
    EXPECT_TRUE(IsEnabled(cmd::ID_FILE_NEW)) << "the box is not free for a new test";
}

// Closing the window of a running test asks first, and the question says where the readings taken
// so far are: the test's autosave file, named with its full path. Closed, that file opens as the
// test with its readings.
TEST_F(WindowsJourney, ClosingARunningTestNamesTheAutosaveFileThatHoldsItsReadings) {
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const field = StartCustomRun("A7", "1000", "10", "1", "2", false);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(field, 200) >= 3; }, 30000));

    const int asked = ui.Texts().size();
    ui.Box(IDYES); // 实验正在进行,确定要关闭吗?
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 20000));
    const QStringList told = ui.Texts().mid(asked);
    ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
    const QStringList lines = told[0].split('\n');
    ASSERT_EQ(lines.size(), 3) << told[0].toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("实验正在进行,确定要关闭吗?"));
    EXPECT_EQ(lines[1], QStringLiteral("实验数据已保存在自动保存文件:"));
    const QString named = lines[2];
    EXPECT_TRUE(QFileInfo(named).isAbsolute()) << named.toStdString();
    EXPECT_EQ(QFileInfo(named).canonicalFilePath(),
              QFileInfo(QString::fromStdString(CFileORG::AutosavePath("A7"))).canonicalFilePath());

    // The file named holds the test: its readings of the first level are there.
    ui.Path(named);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    CQEL_VZIVDoc* const opened = ActiveDoc();
    ASSERT_NE(opened, nullptr) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(opened->m_InitSetDlg.m_strPileNo, "A7");
    int atFirstLevel = 0;
    {
        auto lock = opened->m_TestData.Lock();
        for (const Data_Struct& r : opened->m_TestData.m_vData)
            atFirstLevel += r.m_fControlLoad == 200;
    }
    EXPECT_GE(atFirstLevel, 3);
}

// 另存为 opens where the test lives, with "Pile" and its number proposed: for a new test the
// program folder's test folder, for an opened test the folder of its file; never the folder the
// program happened to be started in.
TEST_F(WindowsJourney, SaveAsOpensInTheTestsOwnFolder) {
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    ASSERT_NE(StartCustomRun("A8", "1000", "10", "1", "2", false), nullptr);
    ui.Path(QString()); // the dialog cancelled
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS));
    platform::ScriptedAnswers::Shown shown = ui.Shown().back();
    ASSERT_TRUE(shown.isDialog);
    EXPECT_FALSE(shown.folder.isEmpty()) << "the dialog opens in the working folder";
    EXPECT_EQ(QDir(shown.folder).canonicalPath(), QDir(Home() + "Pile").canonicalPath());
    EXPECT_EQ(shown.text, QStringLiteral("PileA8"));

    const QString file = Copy("vz5a/save_429.qel");
    ui.Path(file);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    CQEL_VZIVDoc* const opened = ActiveDoc();
    ASSERT_NE(opened, nullptr);
    ui.Path(QString());
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS));
    shown = ui.Shown().back();
    ASSERT_TRUE(shown.isDialog);
    EXPECT_EQ(QDir(shown.folder).canonicalPath(), QFileInfo(file).canonicalPath());
    EXPECT_EQ(shown.text, "Pile" + QString::fromStdString(opened->m_InitSetDlg.m_strPileNo));
}

// A field test runs beside a recorded test; the engineer tiles the windows, then cascades them.
// Where no window stands after the cascade the document area shows its own background, not a
// picture of the running test left from where its tile was; nor once the running test is closed.
// What the screen shows is read from the screen itself (a widget's grab would paint it anew).
TEST_F(WindowsJourney, TileThenCascadeLeavesNoPictureOfTheRunningTestBehind) {
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const field = StartCustomRun("A9", "1000", "10", "1", "2", false);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Rows(field) >= 2; }, 30000));
    ui.Path(Copy("vz5a/save_429.qel"));
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_EQ(Frames().size(), 2u);

    QMdiArea* area = Frame()->GetMDIClient();
    QWidget* viewport = area->viewport();
    // The pixels of the document area on the screen that no window covers and that differ from
    // the area's own background (a stretched picture painted in parts may differ in the last bit).
    auto Near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4 &&
               std::abs(qBlue(a) - qBlue(b)) <= 4;
    };
    auto staleOutsideWindows = [&] {
        QWindow* top = Frame()->windowHandle();
        const QImage screen = top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at = viewport->mapTo(Frame(), QPoint(0, 0));
        const QImage shown = screen.copy(QRect(at, viewport->size()));
        QImage background(viewport->size(), QImage::Format_RGB32);
        {
            QPainter p(&background);
            Frame()->m_wndMDIClient.Paint(p, background.width(), background.height());
        }
        QRegion covered;
        for (QMdiSubWindow* w : area->subWindowList())
            if (w->isVisible())
                covered += w->geometry();
        int stale = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (!covered.contains(QPoint(x, y)) && !Near(shown.pixel(x, y), background.pixel(x, y)))
                    ++stale;
        return stale;
    };
    ASSERT_TRUE(Command(cmd::ID_WINDOW_TILE));
    Pump(300); // the running test's clock ticks in its tile
    ASSERT_TRUE(Command(cmd::ID_WINDOW_CASCADE));
    Pump(300);
    EXPECT_EQ(staleOutsideWindows(), 0) << "a picture of a window is left where no window is";

    ui.Box(IDYES); // 实验正在进行,确定要关闭吗?
    for (CChildFrame* f : Frames())
        if (f->GetActiveDocument() == field)
            area->setActiveSubWindow(f);
    ASSERT_EQ(ActiveDoc(), field);
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(RunUntil([this] { return Frames().size() == 1u; }, 20000));
    Pump(300);
    EXPECT_EQ(staleOutsideWindows(), 0) << "a picture of the closed test is left";
}
