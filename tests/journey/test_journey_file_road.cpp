// The file road of a user's day: a test named on the command line as the shell names it, and
// the program closed with one of two tests changed.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "shell/childframe.h"
#include "shell/mainframe.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class FileRoadJourney : public Journey {
protected:
    void TearDown() override {
        Journey::TearDown();
        if (!m_strCwd.isEmpty())
            QDir::setCurrent(m_strCwd);
    }
    // The program started in `folder` (the shell's current folder).
    void StartIn(const QString& folder) {
        m_strCwd = QDir::currentPath();
        QDir::setCurrent(folder);
    }
    // A reading changed in the active test's detail table, as a user types it.
    void ChangeAReading() {
        const int col = ColumnOf(DetailGrid(), QStringLiteral("表1"), 1);
        ASSERT_GE(col, 0);
        TypeIntoCell(DetailGrid(), 2, col, "7.77");
        ASSERT_TRUE(ActiveDoc()->IsDataChanged());
    }

    QString m_strCwd;
};

} // namespace

// `qel_vziv save_429.qel` started in the file's folder opens the file by its whole path: the
// title names the folder as File > Open would, and File > Open of the same file by its whole
// path brings that window in front.
TEST_F(FileRoadJourney, FileNamedRelativeToTheStartFolderOpensByItsWholePath) {
    const QString path = QFileInfo(Copy("vz5a/save_429.qel")).absoluteFilePath();
    StartIn(QFileInfo(path).absolutePath());
    ASSERT_TRUE(Start({QFileInfo(path).fileName()}));
    ASSERT_TRUE(ActiveDoc());
    EXPECT_EQ(ActiveFrame()->windowTitle(), path);
    EXPECT_TRUE(Title().endsWith("[" + path + "]")) << Title().toStdString();
    EXPECT_EQ(QString::fromStdString(ActiveDoc()->GetPathName()), path);

    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    EXPECT_EQ(Frames().size(), 1u);
}

// The program closed with two tests open, the second changed: only the changed one asks. No
// leaves its file as it was and the program ends; Yes writes it (after the overwrite question);
// Yes with the overwrite declined and the Save-as dialog cancelled, and the question left with
// Escape, keep the program running with both tests open.
TEST_F(FileRoadJourney, ClosingTheProgramAsksOnlyForTheChangedTestAndDoesWhatTheAnswerSays) {
    const struct {
        const char* how;
        std::vector<int> answers; // the boxes after the change question: overwrite?
        bool cancelSaveAs;
        bool written;
        bool stays;
    } cases[] = {
        {"No", {IDNO}, false, false, false},
        {"Yes, overwrite", {IDYES, IDYES}, false, true, false},
        {"Yes, no overwrite, Save as cancelled", {IDYES, IDNO}, true, false, true},
        {"the question left with Escape", {IDCANCEL}, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const QString first = Copy("vz6/vz6_501_save.qel", "first.qel");
        const QString second = Copy("vz5a/save_429.qel", "second.qel");
        const QByteArray firstBefore = HashOf(first), secondBefore = HashOf(second);
        ASSERT_TRUE(Start({first}));
        ui.Path(second);
        ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
        ChangeAReading();
        for (int answer : c.answers)
            ui.Box(answer);
        if (c.cancelSaveAs)
            ui.Path(QString());
        Frame()->close();
        Pump(20);
        EXPECT_EQ(ui.Texts().value(0), QStringLiteral("数据已修改,是否保存实验编号为:P-17 的文件?"));
        EXPECT_EQ(ui.Texts().size(), static_cast<int>(c.answers.size()))
            << ui.Texts().join(" | ").toStdString();
        EXPECT_EQ(HashOf(first), firstBefore) << "the unchanged test was written";
        EXPECT_EQ(HashOf(second) != secondBefore, c.written);
        EXPECT_EQ(Frame()->isVisible(), c.stays);
        if (c.stays) {
            ASSERT_EQ(Frames().size(), 2u);
            EXPECT_TRUE(ActiveDoc()->IsDataChanged());
            EXPECT_EQ(ActiveFrame()->windowTitle(), QFileInfo(second).absoluteFilePath());
            ActiveDoc()->UpdateSavedRows();
        }
        TearDown();
        SetUp();
    }
}

// File > Close of a changed test, its question left with Escape (or its box closed): the window
// stays with the changed readings; No closes it and leaves the file as it was.
TEST_F(FileRoadJourney, CloseQuestionLeftWithEscapeKeepsTheChangedTest) {
    const QString path = Copy("vz5a/save_429.qel");
    const QByteArray before = HashOf(path);
    ASSERT_TRUE(Start({path}));
    ChangeAReading();
    ui.Box(IDCANCEL);
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    EXPECT_EQ(ui.Texts(), QStringList{QStringLiteral("数据已修改,是否保存实验编号为:P-17 的文件?")});
    ASSERT_EQ(Frames().size(), 1u) << "the changed test was closed";
    EXPECT_TRUE(ActiveDoc()->IsDataChanged());
    EXPECT_EQ(Text(DetailGrid(), 2, ColumnOf(DetailGrid(), QStringLiteral("表1"), 1)), "7.77");
    EXPECT_EQ(HashOf(path), before);

    ui.Box(IDNO);
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    EXPECT_TRUE(Frames().empty());
    EXPECT_EQ(HashOf(path), before);
}
