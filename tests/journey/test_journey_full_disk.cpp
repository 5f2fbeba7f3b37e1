// Where the program writes, when the disk fills up or a folder cannot be written: a field test
// whose autosave folder fills up during the run, saves of a changed test and report exports that
// cannot be written. The user is told, what was written before stays whole, nothing half-written
// is left, and the program goes on working.
#include "boxjourney.h"
#include "reportcatcher.h"

#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "platform/core/paths.h"
#include "platform/ui/dialog.h"
#include "setup/wizard.h"
#include "shell/childframe.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>
#include <csignal>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// A folder where writes fail once Fail() or ReadOnly() is called, until Heal(). For the
// superuser (whom permissions do not stop) it is a small file system of its own: Fail() fills it
// up, ReadOnly() mounts it read-only. For other users both take the folder's write permission.
class FailingFolder {
public:
    explicit FailingFolder(const QString& folder) : m_folder(folder), m_protected(folder) {
        QDir().mkpath(folder);
        if (::geteuid() == 0)
            m_mounted = ::mount("tmpfs", Path(), "tmpfs", 0, "size=1m") == 0;
    }
    ~FailingFolder() {
        Heal();
        if (m_mounted)
            ::umount2(Path(), MNT_DETACH);
    }
    bool Usable() const { return ::geteuid() != 0 || m_mounted; }
    // Another user: the folder in it whose write permission is taken.
    void Protect(const QString& folder) { m_protected = folder; }
    // The disk is full (another user: the folder cannot be written).
    void Fail() {
        if (!m_mounted) {
            SetProtected(true);
            return;
        }
        QFile filler(Filler());
        filler.open(QIODevice::WriteOnly);
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    // The folder cannot be written.
    void ReadOnly() {
        if (m_mounted)
            ::mount("tmpfs", Path(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m");
        else
            SetProtected(true);
    }
    // Room again, and the folder writable.
    void Heal() {
        if (m_mounted) {
            ::mount("tmpfs", Path(), "tmpfs", MS_REMOUNT, "size=1m");
            QFile::remove(Filler());
        } else {
            SetProtected(false);
        }
    }
    // The files in the folder but the filler.
    QStringList Files() const {
        QStringList files = QDir(m_folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        files.removeAll("filler");
        return files;
    }

private:
    const char* Path() {
        m_path = QFile::encodeName(m_folder).toStdString();
        return m_path.c_str();
    }
    QString Filler() const { return m_folder + "/filler"; }
    void SetProtected(bool on) {
        QFile::setPermissions(m_protected, on ? QFile::ReadOwner | QFile::ExeOwner
                                              : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString m_folder;
    QString m_protected;
    std::string m_path;
    bool m_mounted = false;
};

// The readings a run keeps (without the running test's live row).
RowVector Readings(CQEL_VZIVDoc* doc) {
    auto lock = doc->m_TestData.Lock();
    RowVector rows = doc->m_TestData.m_vData;
    if (doc->m_TestData.HasLiveRow())
        rows.pop_back();
    return rows;
}

constexpr unsigned kExportLog = 32986; // 输出日志

const QString kAutosaveFailed = QStringLiteral("自动保存文件写入失败");

class AutosaveFullJourney : public BoxJourney {
protected:
    AutosaveFullJourney() : BoxJourney(100.0) {}

    // The readings of the autosave file as File > Open (and so the recovery) reads them; the
    // window it opened is closed again.
    RowVector AutosavedReadings(const QString& autosave) {
        CChildFrame* const running = ActiveFrame();
        ui.Path(autosave);
        if (!Command(cmd::ID_FILE_OPEN) || ActiveFrame() == running) {
            ADD_FAILURE() << "the autosave file did not open: " << ui.Texts().join(" | ").toStdString();
            return {};
        }
        const RowVector rows = Readings(ActiveDoc());
        Command(cmd::ID_FILE_CLOSE);
        return rows;
    }
    // The box answers no more readings while `check` runs; the program has taken the last one.
    template <class F> void WithTheBoxSilent(F check) {
        m_box.Signal(SIGSTOP);
        Pump(400);
        check();
        m_box.Signal(SIGCONT);
    }
    static void ExpectSameReadings(const RowVector& got, const RowVector& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].m_strTime, want[i].m_strTime) << "row " << i;
            EXPECT_EQ(got[i].m_fControlLoad, want[i].m_fControlLoad) << "row " << i;
            EXPECT_FLOAT_EQ(got[i].m_fDisp[0], want[i].m_fDisp[0]) << "row " << i;
        }
    }
};

} // namespace

// The autosave folder fills up while a field test runs. The operator is told once (not at every
// failed autosave), the run goes on and keeps every reading; the autosave file stays as it was
// last written, whole (what a recovery after a kill would open), and no half-written file is
// left beside it. Once the disk has room again the autosaves resume with every reading. Full
// again, the operator is told again, and the test's window closed then asks to save its readings.
TEST_F(AutosaveFullJourney,
       FullAutosaveFolderIsToldKeepsTheLastAutosaveResumesAndClosingAsksToSaveTheReadings) {
    FailingFolder pile(Home() + "Pile");
    if (!pile.Usable())
        GTEST_SKIP() << "no file system of its own could be mounted";
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const doc = StartCustomRun("F1", "800", "16", "1", "2", false);
    ASSERT_NE(doc, nullptr);
    const QString autosave = QString::fromStdString(CFileORG::AutosavePath("F1"));
    ASSERT_TRUE(
        RunUntil([&] { return ScheduledReadingsAt(doc, 100) + ScheduledReadingsAt(doc, 50) >= 3; }, 60000));

    RowVector lastWritten;
    WithTheBoxSilent([&] {
        lastWritten = Readings(doc);
        pile.Fail();
    });
    const QByteArray whole = HashOf(autosave);
    ASSERT_FALSE(whole.isEmpty());
    ui.Box(IDOK);
    ASSERT_TRUE(RunUntil([&] { return Readings(doc).size() >= lastWritten.size() + 6; }, 60000));
    Pump(300);
    EXPECT_EQ(ui.Texts().filter(kAutosaveFailed).size(), 1) << ui.Texts().join(" | ").toStdString();
    const QString told = ui.Texts().filter(kAutosaveFailed).value(0);
    EXPECT_TRUE(told.contains(autosave)) << told.toStdString();
    EXPECT_TRUE(doc->m_bRunning);
    EXPECT_EQ(HashOf(autosave), whole);
    EXPECT_EQ(pile.Files(), QStringList{"F1.org"});
    WithTheBoxSilent([&] {
        const RowVector running = Readings(doc);
        ExpectSameReadings(RowVector(running.begin(), running.begin() + lastWritten.size()), lastWritten);
        ExpectSameReadings(AutosavedReadings(autosave), lastWritten);
    });

    pile.Heal();
    ASSERT_TRUE(RunUntil([&] { return HashOf(autosave) != whole; }, 60000))
        << "no autosave once there is room";
    WithTheBoxSilent([&] { ExpectSameReadings(AutosavedReadings(autosave), Readings(doc)); });
    EXPECT_EQ(ui.Texts().filter(kAutosaveFailed).size(), 1);

    // Full again: told again. The test closed meanwhile asks whether to save the readings that
    // are in its window alone, and saves them.
    pile.Fail();
    ui.Box(IDOK);
    ASSERT_TRUE(RunUntil([&] { return ui.Texts().filter(kAutosaveFailed).size() == 2; }, 60000))
        << ui.Texts().join(" | ").toStdString();
    m_box.Signal(SIGSTOP);
    Pump(400);
    const RowVector kept = Readings(doc);
    const QString saved = Home() + "F1.QEL";
    ui.Box(IDYES); // 实验正在进行,确定要关闭吗?
    ui.Box(IDYES);
    ui.Path(saved);
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 20000)) << ui.Texts().join(" | ").toStdString();
    m_box.Signal(SIGCONT);
    EXPECT_EQ(ui.Texts().value(ui.Texts().size() - 1),
              QStringLiteral("自动保存文件未能写入,是否保存实验编号为:F1 的文件?"));
    ui.Path(saved);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_NE(ActiveDoc(), nullptr);
    const RowVector inFile = Readings(ActiveDoc());
    ASSERT_GE(inFile.size(), kept.size());
    ExpectSameReadings(RowVector(inFile.begin(), inFile.begin() + kept.size()), kept);
}

class FullDiskFileJourney : public Journey {
protected:
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("file");
        if (m_bTmpSet)
            qputenv("TMPDIR", m_tmp);
        Journey::TearDown();
    }
    // The reports' temporary folder in `folder`, made at once.
    void ReportsIn(const QString& folder) {
        m_tmp = qgetenv("TMPDIR");
        m_bTmpSet = true;
        qputenv("TMPDIR", QFile::encodeName(folder));
        ASSERT_TRUE(QString::fromStdString(platform::paths::TempDir()).startsWith(folder));
    }
    // A changed test saved where `fail` makes writes fail, then saved to a writable folder.
    void SaveOnto(void (FailingFolder::*fail)());
    QByteArray m_tmp;
    bool m_bTmpSet = false;
};

// A changed test saved onto a full disk or into a folder that cannot be written, over its file
// and by Save as (test-file and box-file layouts), and its modification log exported there:
// each says it failed, the file stays
// whole, nothing is left beside it, and the window keeps its changed readings, its file and its
// modified state; Save as to a writable folder then saves it.
TEST_F(FullDiskFileJourney, FailedSavesKeepTheFileAndTheChangedTestAndALaterSaveWorks) {
    const struct {
        const char* name;
        void (FailingFolder::*fail)();
    } cases[] = {{"full disk", &FailingFolder::Fail}, {"read-only folder", &FailingFolder::ReadOnly}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(SaveOnto(c.fail));
        TearDown();
        SetUp();
    }
}

void FullDiskFileJourney::SaveOnto(void (FailingFolder::*fail)()) {
    FailingFolder disk(Home() + "disk");
    if (!disk.Usable())
        GTEST_SKIP() << "no file system of its own could be mounted";
    const QString path = Home() + "disk/t.qel";
    ASSERT_TRUE(QFile::copy(Fixture("vz5a/save_429.qel"), path));
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = HashOf(path);
    theApp.m_nUserLevel = 2; // the administrator, whose File menu exports the modification log
    ASSERT_TRUE(Start({path}));
    const int col = ColumnOf(DetailGrid(), QStringLiteral("表1"), 1);
    ASSERT_GE(col, 0);
    TypeIntoCell(DetailGrid(), 2, col, "7.77");
    ASSERT_TRUE(ActiveDoc()->IsDataChanged());
    (disk.*fail)();

    ui.Box(IDYES); // 是否要覆盖文件
    ui.Box(IDOK);
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    for (const char* name : {"new.QEL", "new.ORG"}) {
        ui.Path(Home() + "disk/" + name);
        ui.Box(IDOK);
        ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS));
    }
    ASSERT_GE(ActiveView()->m_tabTables->count(), 3) << "the log tab of the administrator";
    ActiveView()->m_tabTables->setCurrentIndex(2);
    Pump();
    ui.Path(Home() + "disk/log.txt");
    ui.Box(IDOK);
    ASSERT_TRUE(Command(kExportLog));
    ActiveView()->m_tabTables->setCurrentIndex(0);
    Pump();
    EXPECT_EQ(ui.Texts().mid(1), QStringList(4, QStringLiteral("保存文件失败!")));
    EXPECT_EQ(HashOf(path), before);
    EXPECT_EQ(disk.Files(), QStringList{"t.qel"});
    EXPECT_TRUE(ActiveDoc()->IsDataChanged());
    EXPECT_EQ(Text(DetailGrid(), 2, col), "7.77");
    EXPECT_EQ(ActiveFrame()->windowTitle(), path);

    const QString good = Home() + "good.QEL";
    ui.Path(good);
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS));
    EXPECT_FALSE(ActiveDoc()->IsDataChanged());
    EXPECT_EQ(ActiveFrame()->windowTitle(), good);
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ui.Path(good);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    EXPECT_EQ(Text(DetailGrid(), 2, col), "7.77");
}

// Word-processor and spreadsheet reports on a full disk: each says it could not be made, no
// report (nor part of one) is left, and nothing is handed to the desktop to open.
TEST_F(FullDiskFileJourney, ReportsOnAFullDiskSayTheyFailedAndLeaveNothing) {
    FailingFolder disk(Home() + "tmp");
    if (!disk.Usable())
        GTEST_SKIP() << "no file system of its own could be mounted";
    ASSERT_NO_FATAL_FAILURE(ReportsIn(Home() + "tmp"));
    const QString reports = QString::fromStdString(platform::paths::TempDir());
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel")}));
    ReportCatcher desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    disk.Protect(reports);
    disk.Fail();
    ui.Box(IDOK);
    ASSERT_TRUE(Command(cmd::ID_EXPORT_WORD));
    ui.Box(IDOK);
    ASSERT_TRUE(Command(cmd::ID_EXPORT_EXCEL));
    EXPECT_EQ(ui.Texts(),
              (QStringList{QStringLiteral("Word文档创建失败！"), QStringLiteral("创建Excel失败!")}));
    EXPECT_TRUE(desktop.docx.isEmpty() && desktop.xlsx.isEmpty());
    EXPECT_EQ(QDir(reports).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    QDesktopServices::unsetUrlHandler("file");
}

// A program folder that cannot be written: the program starts with the test named on its command
// line and without a word about the folder, and keeps working: a changed reading is saved to a
// writable folder and a word-processor report is made and handed on.
TEST_F(FullDiskFileJourney, ProgramFolderThatCannotBeWrittenStartsAndKeepsWorking) {
    FailingFolder home(Home());
    if (!home.Usable())
        GTEST_SKIP() << "no file system of its own could be mounted";
    home.ReadOnly();
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel")}));
    ASSERT_NE(ActiveDoc(), nullptr);
    const int col = ColumnOf(DetailGrid(), QStringLiteral("表1"), 1);
    ASSERT_GE(col, 0);
    TypeIntoCell(DetailGrid(), 2, col, "7.77");
    const QString saved = QFileInfo(Copy("vz5a/save_429.qel")).absolutePath() + "/saved.QEL";
    ui.Path(saved);
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS));
    EXPECT_FALSE(ActiveDoc()->IsDataChanged());
    EXPECT_TRUE(QFileInfo(saved).isFile());
    ReportCatcher desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    ASSERT_TRUE(Command(cmd::ID_EXPORT_WORD));
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_TRUE(QFileInfo(desktop.docx).isFile()) << desktop.docx.toStdString();
    EXPECT_EQ(ui.Texts(), QStringList{});
    EXPECT_EQ(home.Files(), QStringList{});
}
