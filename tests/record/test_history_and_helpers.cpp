#include "platform/core/clock.h"
#include "platform/core/messagebox.h"
#include "platform/core/paths.h"
#include "platform/core/replacefile.h"
#include "record/commonfunc.h"
#include "record/filebytes.h"
#include "record/xmldoc.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
std::string ReadAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
}
} // namespace

TEST(RecordHistory, FirstStartWithoutFileSavesEmptyRoot) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/Record.xml").toStdString();
    CXmlDoc doc;
    EXPECT_FALSE(doc.Load(path));
    EXPECT_TRUE(doc.HasRoot());
    ASSERT_TRUE(doc.Save(path));
    const std::string text = ReadAll(QString::fromStdString(path));
    EXPECT_NE(text.find("<?xml version=\"1.0\"?>"), std::string::npos) << text;
    EXPECT_NE(text.find("<ArrayOfRecord />"), std::string::npos) << text;
}

TEST(RecordHistory, EntriesAppendInOrderAndSurviveReload) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/Record.xml").toStdString();
    {
        CXmlDoc doc;
        doc.CreateDocument();
        doc.CreateRoot("ArrayOfRecord", "");
        for (const char* pile : {"P1", "P2"}) {
            doc.AddElement("Record", "");
            doc.AddSubElement("ProjectType", "静载");
            doc.AddSubElement("InstrumentNo", "123");
            doc.AddSubElement("ProjectName", "工程");
            doc.AddSubElement("PileName", pile);
        }
        ASSERT_TRUE(doc.Save(path));
    }
    CXmlDoc doc;
    ASSERT_TRUE(doc.Load(path));
    EXPECT_EQ(doc.EntryCount(), 2);
    auto record = doc.Document().document_element().first_child();
    std::vector<std::string> names;
    for (auto c = record.first_child(); c; c = c.next_sibling())
        names.push_back(c.name());
    EXPECT_EQ(names, (std::vector<std::string>{"ProjectType", "InstrumentNo", "ProjectName", "PileName"}));
    EXPECT_STREQ(record.next_sibling().child("PileName").text().get(), "P2");
    EXPECT_STREQ(record.child("ProjectType").text().get(), "静载");
}

TEST(RecordHistory, DamagedFileIsKeptAsideAndNewEntriesAreSaved) {
    QTemporaryDir dir;
    const QString qpath = dir.path() + "/Record.xml";
    {
        QFile f(qpath);
        f.open(QIODevice::WriteOnly);
        f.write("<ArrayOfRecord><Record><Pile");
    }
    CXmlDoc doc;
    EXPECT_FALSE(doc.Load(qpath.toStdString()));
    doc.AddElement("Record", "");
    doc.AddSubElement("PileName", "P9");
    ASSERT_TRUE(doc.Save(qpath.toStdString()));
    EXPECT_EQ(ReadAll(qpath + ".bad"), "<ArrayOfRecord><Record><Pile");
    CXmlDoc again;
    ASSERT_TRUE(again.Load(qpath.toStdString()));
    EXPECT_EQ(again.EntryCount(), 1);
}

namespace {
void AddPile(CXmlDoc& doc, const char* pile) {
    doc.AddElement("Record", "");
    doc.AddSubElement("ProjectType", "静载");
    doc.AddSubElement("PileName", pile);
}

std::vector<std::string> PilesIn(const std::string& path) {
    CXmlDoc doc;
    EXPECT_TRUE(doc.Load(path));
    std::vector<std::string> piles;
    for (auto r = doc.Document().document_element().first_child(); r; r = r.next_sibling())
        piles.push_back(r.child("PileName").text().get());
    return piles;
}
} // namespace

// Two runs of the program share one history: each read it at its start, each adds the tests it
// closed, and the one that exits last keeps what the other saved before it.
TEST(RecordHistory, TwoRunsSavingInTurnKeepEachOthersEntries) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/Record.xml").toStdString();
    {
        CXmlDoc first;
        first.Load(path);
        AddPile(first, "P0");
        ASSERT_TRUE(first.Save(path));
    }
    CXmlDoc a, b;
    ASSERT_TRUE(a.Load(path));
    ASSERT_TRUE(b.Load(path));
    AddPile(a, "A1");
    AddPile(b, "B1");
    AddPile(a, "A2");
    ASSERT_TRUE(a.Save(path));
    ASSERT_TRUE(b.Save(path));
    EXPECT_EQ(PilesIn(path), (std::vector<std::string>{"P0", "A1", "A2", "B1"}));
    // A run that saves again adds only what it added since its last save.
    AddPile(a, "A3");
    ASSERT_TRUE(a.Save(path));
    EXPECT_EQ(PilesIn(path), (std::vector<std::string>{"P0", "A1", "A2", "B1", "A3"}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Record.xml"});

    // A history damaged after this run read it is kept aside as one read damaged.
    {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<ArrayOfRec");
    }
    AddPile(b, "B2");
    ASSERT_TRUE(b.Save(path));
    EXPECT_EQ(ReadAll(QString::fromStdString(path + ".bad")), "<ArrayOfRec");
    EXPECT_EQ(PilesIn(path), (std::vector<std::string>{"P0", "A1", "A2", "B1", "B2"}));
}

// The copy of a damaged history is as private as the history was.
TEST(RecordHistory, TheCopyOfADamagedHistoryKeepsTheHistorysMode) {
    for (const mode_t mode : {mode_t(0600), mode_t(0640)}) {
        QTemporaryDir dir;
        const QString qpath = dir.path() + "/Record.xml";
        {
            QFile f(qpath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<ArrayOfRecord><Rec");
        }
        ASSERT_EQ(::chmod(qpath.toLocal8Bit().constData(), mode), 0);
        CXmlDoc doc;
        EXPECT_FALSE(doc.Load(qpath.toStdString()));
        AddPile(doc, "P1");
        ASSERT_TRUE(doc.Save(qpath.toStdString()));
        struct stat bad {}, history {};
        ASSERT_EQ(::stat((qpath + ".bad").toLocal8Bit().constData(), &bad), 0);
        ASSERT_EQ(::stat(qpath.toLocal8Bit().constData(), &history), 0);
        EXPECT_EQ(bad.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(history.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(ReadAll(qpath + ".bad"), "<ArrayOfRecord><Rec");
    }
}

// A lock left by a run that is gone does not hold up the next save: one that names a process
// that no longer runs is taken over at once, one without an id (the run died while taking it)
// once it is older than taking a lock takes. A lock that a live run holds is waited for.
TEST(RecordHistory, ALockLeftByADeadRunIsTakenOverAndALiveOneIsWaitedFor) {
    // A process id that runs no more: a child that has ended.
    qint64 deadPid = 0;
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(0);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);
        deadPid = child;
    }
    // The lock file that a run leaves when it dies holding the lock, with the dead process's id.
    QByteArray deadHolder;
    {
        QTemporaryDir probeDir;
        QLockFile probe(probeDir.filePath("probe.lock"));
        ASSERT_TRUE(probe.tryLock(0));
        QFile f(probeDir.filePath("probe.lock"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray own = f.readAll();
        ASSERT_GT(own.indexOf('\n'), 0);
        deadHolder = QByteArray::number(deadPid) + own.mid(own.indexOf('\n'));
    }
    struct Case {
        const char* name;
        QByteArray contents; // of the lock file
        int ageMs;           // of the lock file when the save starts
        qint64 minMs, maxMs; // the save's duration
    } cases[] = {
        // Taken over at once: far inside the 10 s a save waits for a held lock, however busy the
        // machine.
        {"no id, old", QByteArray(), 5000, 0, 5000},
        {"no id, half written, old", QByteArray::number(deadPid), 5000, 0, 5000},
        {"dead holder", deadHolder, 0, 0, 5000},
        {"no id, just made", QByteArray(), 0, 800, 8000},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const std::string path = (dir.path() + "/Record.xml").toStdString();
        const QString lockName = QString::fromStdString(path + ".lock");
        {
            QFile f(lockName);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.contents);
            f.close();
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addMSecs(-c.ageMs),
                                      QFileDevice::FileModificationTime));
        }
        CXmlDoc doc;
        doc.Load(path);
        AddPile(doc, "P1");
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(doc.Save(path)) << c.name;
        EXPECT_GE(t.elapsed(), c.minMs) << c.name;
        EXPECT_LE(t.elapsed(), c.maxMs) << c.name;
        EXPECT_EQ(PilesIn(path), std::vector<std::string>{"P1"}) << c.name;
        EXPECT_FALSE(QFile::exists(lockName)) << c.name << ": the save's own lock is gone with it";
    }

    // A live holder (another run) keeps the history until it lets go.
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/Record.xml").toStdString();
    QLockFile holder(QString::fromStdString(path + ".lock"));
    ASSERT_TRUE(holder.tryLock(0));
    std::thread release([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        holder.unlock();
    });
    CXmlDoc doc;
    doc.Load(path);
    AddPile(doc, "P2");
    QElapsedTimer t;
    t.start();
    const bool saved = doc.Save(path);
    const qint64 took = t.elapsed();
    release.join();
    ASSERT_TRUE(saved);
    EXPECT_GE(took, 1400);
    EXPECT_EQ(PilesIn(path), std::vector<std::string>{"P2"});
}

// While a damaged history is replaced there is always a history: the new one is complete before
// the damaged one is copied aside, and the copy is complete before the new one takes its place. A
// save stopped just before that last step leaves the damaged history and its copy; the next save
// ends it.
TEST(RecordHistory, ADamagedHistoryIsNeverMissingWhileItIsReplaced) {
    QTemporaryDir dir;
    const QString qpath = dir.path() + "/Record.xml";
    const std::string damaged = "<ArrayOfRecord><Record><Pile";
    {
        QFile f(qpath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged.data());
    }
    CXmlDoc doc;
    EXPECT_FALSE(doc.Load(qpath.toStdString()));
    doc.AddElement("Record", "");
    doc.AddSubElement("PileName", "P9");
    int renames = 0;
    platform::files::SetCommitFailpoint([&](const std::string& temp) {
        if (!platform::files::IsTempNameOf(QFileInfo(QString::fromStdString(temp)).fileName().toStdString(),
                                           "Record.xml"))
            return true;
        ++renames;
        EXPECT_EQ(ReadAll(qpath), damaged);
        EXPECT_EQ(ReadAll(qpath + ".bad"), damaged);
        return renames > 1; // the first save stops here
    });
    EXPECT_FALSE(doc.Save(qpath.toStdString()));
    EXPECT_EQ(ReadAll(qpath), damaged);
    ASSERT_TRUE(doc.Save(qpath.toStdString()));
    platform::files::SetCommitFailpoint({});
    EXPECT_EQ(renames, 2);
    EXPECT_EQ(ReadAll(qpath + ".bad"), damaged);
    CXmlDoc again;
    ASSERT_TRUE(again.Load(qpath.toStdString()));
    EXPECT_EQ(again.EntryCount(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"Record.xml", "Record.xml.bad"}));
}

// The history and the test files are written whole through a temporary file renamed over the
// target; what an interrupted earlier write left beside them goes with the next write.
TEST(RecordHistory, WritesRemoveTheLeftoversOfInterruptedWrites) {
    QTemporaryDir dir;
    const QString history = dir.path() + "/Record.xml";
    const QString test = dir.path() + "/P1.ORG";
    for (const QString& leftover :
         {dir.path() + "/.Record.xml.0123456789abcdef.tmp", dir.path() + "/.P1.ORG.fedcba9876543210.tmp"}) {
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half a file");
    }
    CXmlDoc doc;
    doc.Load(history.toStdString());
    ASSERT_TRUE(doc.Save(history.toStdString()));
    ASSERT_TRUE(WriteFileReplacing(test.toStdString(), "bytes of a test"));
    EXPECT_EQ(ReadAll(test), "bytes of a test");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"P1.ORG", "Record.xml"}));
}

TEST(CommonFunc, GroupsFilesByProjectNewestFirst) {
    CCommonFunc::SetProjectNameReader(
        [](const std::string& path) { return path == "b.QEL" ? std::string("Q") : std::string("P"); });
    CCommonFunc func;
    const auto groups = func.GroupFilesByProject({"a.QEL", "b.QEL", "c.QEL"});
    CCommonFunc::SetProjectNameReader(nullptr);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].strFilePath, "c.QEL");
    EXPECT_EQ(groups[0].nGroup, 1);
    EXPECT_EQ(groups[1].strFilePath, "a.QEL");
    EXPECT_EQ(groups[1].nGroup, 1);
    EXPECT_EQ(groups[2].strFilePath, "b.QEL");
    EXPECT_EQ(groups[2].nGroup, 2);
}

TEST(CommonFunc, CreatesNestedFoldersAndReportsTheLevelThatFails) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    EXPECT_EQ(CCommonFunc::CreateDirectories(base + "/a/b/c"), 1);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(base + "/a/b/c")).isDir());
    EXPECT_EQ(CCommonFunc::CreateDirectories(base + "\\a\\b\\d\\"), 1);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(base + "/a/b/d")).isDir());
    // A drive path goes through the path mapping: no folder named "C:" in the working folder.
    EXPECT_EQ(CCommonFunc::CreateDirectories("C:\\pic\\x"), 1);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(platform::paths::TempDir() + "pic/x")).isDir());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("C:")));

    QFile blocker(QString::fromStdString(base + "/file"));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    std::string shown;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
        shown = text;
        return platform::IDOK;
    });
    EXPECT_EQ(CCommonFunc::CreateDirectories(base + "/file/x"), 0);
    platform::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(shown, "创建目录【" + base + "/file/】失败！");
}

TEST(CommonFunc, FileHelpers) {
    EXPECT_EQ(CCommonFunc::GetFileModifyTime("/nonexistent/file.QEL"), "");
    QTemporaryDir dir;
    const QString path = dir.path() + "/list.txt";
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("a.QEL\r\n\r\n\xd5\xc5\xc8\xfd.QEL\n"); // third line: GBK "张三"
    }
    bool read = false;
    EXPECT_EQ(CCommonFunc::ReadTextLines(path.toStdString(), &read),
              (std::vector<std::string>{"a.QEL", "", "张三.QEL"}));
    EXPECT_TRUE(read);
    // a missing file and a folder give no lines, and say they were not read
    for (const QString& unreadable : {dir.path() + "/missing.txt", dir.path()}) {
        read = true;
        EXPECT_TRUE(CCommonFunc::ReadTextLines(unreadable.toStdString(), &read).empty());
        EXPECT_FALSE(read) << unreadable.toStdString();
    }
    EXPECT_EQ(CCommonFunc::GetFileModifyTime(path.toStdString()).size(), 19u);
    EXPECT_EQ(CCommonFunc::GetExeDirectory().back(), '/');
}

// A list of test files names them as the system that wrote it does: in UTF-8 here (an editor may
// begin it with a byte-order mark), in GBK on a Chinese Windows system. The file as a whole is
// read in the encoding it is written in: a GBK line that alone would pass for UTF-8 ("桩" is the
// bytes D7 AE) is still read as GBK.
TEST(CommonFunc, ListLinesInUtf8OrGbk) {
    struct Case {
        const char* what;
        QByteArray bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"UTF-8", "/项目/试桩 一.qel\n桩2.QEL\n", {"/项目/试桩 一.qel", "桩2.QEL"}},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF桩1.qel\r\n桩2.qel\r\n", {"桩1.qel", "桩2.qel"}},
        {"GBK", "\xca\xd4\xd7\xae/\xd7\xae" "1.qel\r\n\xd7\xae" "2.qel\r\n", {"试桩/桩1.qel", "桩2.qel"}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.path() + "/list.txt";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(CCommonFunc::ReadTextLines(path.toStdString()), c.lines);
    }
}

TEST(CommonFunc, TimeStampReadsTheProgramClock) {
    auto clock = std::make_shared<platform::SimulatedClock>(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
    platform::InstallClock(clock);
    EXPECT_EQ(CCommonFunc::GetTimeStamp(), "20240307090503");
    platform::InstallClock(nullptr);
}

// Something other than a file under the history's names, in the program folder: a FIFO as the
// history or as its lock, a folder as its lock. Nothing waits on it (a FIFO's open waits for a
// writer), the history it holds is neither read nor replaced, and a lock that cannot be a lock
// file holds no save up: the save goes on alone at once, not after the 10 s a held lock is waited
// for. Guarded: a save that hangs is released by a writer coming to the FIFO.
TEST(RecordHistory, NamesThatAreNoFilesNeitherHangNorHoldUpTheHistory) {
    struct Case {
        const char* name;
        const char* fifo;   // the name made a FIFO, or null
        const char* folder; // the name made a folder, or null
        bool saved;         // whether the history is written
    } cases[] = {
        {"history a FIFO", "Record.xml", nullptr, false},
        {"lock a FIFO", "Record.xml.lock", nullptr, true},
        {"lock a folder", nullptr, "Record.xml.lock", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string path = (dir.path() + "/Record.xml").toStdString();
        const std::string fifo = c.fifo ? (dir.path() + "/" + c.fifo).toStdString() : std::string();
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        }
        if (c.folder) {
            ASSERT_TRUE(QDir(dir.path()).mkdir(c.folder));
        }
        std::atomic<bool> done{false};
        std::thread guard([&] {
            for (int i = 0; i < 1000 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done && c.fifo) {
                const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
        });
        QElapsedTimer t;
        t.start();
        CXmlDoc doc;
        doc.Load(path);
        AddPile(doc, "P1");
        const bool saved = doc.Save(path);
        const qint64 took = t.elapsed();
        done = true;
        guard.join();
        EXPECT_LT(took, 5000) << "waited on something that is no file";
        EXPECT_EQ(saved, c.saved);
        if (c.saved) {
            EXPECT_EQ(PilesIn(path), std::vector<std::string>{"P1"});
        } else {
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left as it is";
        }
    }
}
