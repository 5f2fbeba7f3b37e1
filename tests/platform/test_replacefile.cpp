#include "killwriters.h"
#include "platform/core/profile.h"
#include "platform/core/replacefile.h"
#include "platform/ui/emfdevice.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace files = platform::files;
using killwriters::FolderEntries;
using killwriters::KillWritersRepeatedly;
using killwriters::ReadFile;

TEST(ReplaceFile, TempNamesAreRecognisedExactly) {
    EXPECT_TRUE(files::IsTempNameOf(".Config.ini.0123456789abcdef.tmp", "Config.ini"));
    EXPECT_FALSE(files::IsTempNameOf("Config.ini.0123456789abcdef.tmp", "Config.ini"));
    EXPECT_FALSE(files::IsTempNameOf(".Config.ini.0123456789abcdeg.tmp", "Config.ini"));
    EXPECT_FALSE(files::IsTempNameOf(".Config.ini.0123456789abcdef.tmp", "Config.in"));
    EXPECT_FALSE(files::IsTempNameOf(".Config.ini.backup", "Config.ini"));
    EXPECT_FALSE(files::IsTempNameOf("Config.ini", "Config.ini"));
    std::string target;
    EXPECT_TRUE(files::IsTempName("..~P1_20240102.docx.0123456789abcdef.tmp", &target));
    EXPECT_EQ(target, ".~P1_20240102.docx");
    EXPECT_FALSE(files::IsTempName("..0123456789abcdef.tmp"));
    EXPECT_FALSE(files::IsTempName(".P1.docx.0123456789abcdef.tm"));
}

// A write killed at any moment leaves the old file or the new one, whole; the next write of the
// same file removes what the killed writes left beside it.
TEST(ReplaceFile, KilledWritesLeaveTheTargetWholeAndTheNextWriteCleansUp) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Record.xml").toStdString();
    const std::string a(300000, 'a'), b(200000, 'b');
    ASSERT_TRUE(files::WriteFileReplacing(path, a));
    const int interrupted = KillWritersRepeatedly(
        60, 600, 3, [&](int round) { files::WriteFileReplacing(path, round % 2 ? a : b); },
        [&] {
            const std::string now = ReadFile(path);
            EXPECT_TRUE(now == a || now == b) << "torn file of " << now.size() << " bytes";
            return FolderEntries(dir.path()).size() > 1;
        },
        3000, true);
    EXPECT_GT(interrupted, 0); // the kills did hit writes in the middle
    ASSERT_TRUE(files::WriteFileReplacing(path, b));
    EXPECT_EQ(ReadFile(path), b);
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{"Record.xml"});
}

// The settings writer likewise: its temporary files do not pile up over interrupted writes.
TEST(ReplaceFile, KilledProfileWritesLeaveNoLitterAfterTheNextWrite) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Config.ini").toStdString();
    const std::string big(100000, 'x');
    ASSERT_TRUE(platform::WritePrivateProfileString("Main", "Name2", big, path));
    const int interrupted = KillWritersRepeatedly(
        40, 600, 3,
        [&](int round) {
            platform::WritePrivateProfileString("Main", "Name3", std::to_string(round), path);
            platform::WritePrivateProfileString("Main", "Name2", big, path);
        },
        [&] {
            EXPECT_EQ(platform::GetPrivateProfileString("Main", "Name2", "", path, 200000), big);
            return FolderEntries(dir.path()).size() > 1;
        },
        3000, true);
    EXPECT_GT(interrupted, 0); // the kills did hit writes in the middle
    ASSERT_TRUE(platform::WritePrivateProfileString("Main", "Language", "2052", path));
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{"Config.ini"});
}

// Kills land inside writes even where every write takes longer than the random kill moments
// reach (a sanitizer build, a loaded machine): here each round spends 20 ms before it writes.
TEST(ReplaceFile, KillsLandInsideWritesHoweverSlowTheWriterIs) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Record.xml").toStdString();
    const std::string a(1000, 'a'), b(2000, 'b');
    ASSERT_TRUE(files::WriteFileReplacing(path, a));
    int kills = 0;
    const int interrupted = KillWritersRepeatedly(
        6, 6, 3,
        [&](int round) {
            ::usleep(20000);
            files::WriteFileReplacing(path, round % 2 ? a : b);
        },
        [&] {
            ++kills;
            const std::string now = ReadFile(path);
            EXPECT_TRUE(now == a || now == b) << "torn file of " << now.size() << " bytes";
            return FolderEntries(dir.path()).size() > 1;
        },
        3000, true);
    EXPECT_EQ(kills, 6);
    EXPECT_GE(interrupted, 3); // every second kill, at least
    ASSERT_TRUE(files::WriteFileReplacing(path, b));
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{"Record.xml"});
}

// A temporary file that a live writer holds is not taken away by another write of the target;
// an abandoned one is.
TEST(ReplaceFile, OnlyAbandonedTemporaryFilesAreRemoved) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("t.ORG").toStdString();
    files::ReplaceFile live(path);
    ASSERT_TRUE(live.Open());
    const std::string abandoned = dir.filePath(".t.ORG.00000000000000ff.tmp").toStdString();
    std::ofstream(abandoned) << "half";
    std::ofstream(dir.filePath("t.ORG.backup").toStdString()) << "mine";
    EXPECT_EQ(files::RemoveWriteLeftovers(path), 1);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(live.TempPath())));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(abandoned)));
    EXPECT_TRUE(QFile::exists(dir.filePath("t.ORG.backup")));
    ASSERT_TRUE(live.Write("whole"));
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(ReadFile(path), "whole");
    EXPECT_EQ(FolderEntries(dir.path()), (QStringList{"t.ORG", "t.ORG.backup"}));
}

// The metafile writer of the curve pictures, likewise.
TEST(ReplaceFile, KilledMetafileWritesLeaveNothingBehind) {
    QTemporaryDir dir;
    auto paint = [](platform::EmfPaintDevice& device, int round) {
        QPainter p(&device);
        for (int i = 0; i < 4000; ++i)
            p.drawLine(i % 800, 0, 800 - i % 800, 600 - (round % 2) * 100);
    };
    QByteArray a, b;
    for (QByteArray* bytes : {&a, &b}) {
        platform::EmfPaintDevice device(800, 600, {});
        paint(device, bytes == &a ? 0 : 1);
        *bytes = device.Finish();
    }
    ASSERT_NE(a, b);
    killwriters::ExpectKilledWritesLeaveNothingBehind(
        dir.path(), "bitmap1.emf", 0640,
        [&](int round) {
            platform::EmfPaintDevice device(800, 600, {});
            paint(device, round);
            return device.Save(dir.filePath("bitmap1.emf"));
        },
        [&](const std::string& bytes) {
            const QByteArray now(bytes.data(), static_cast<qsizetype>(bytes.size()));
            return now == a || now == b;
        });
}

// A writer that fills the temporary file by its name must write into that file: one that puts
// another file in its place (by a rename) fails the commit, and the target stays as it was.
TEST(ReplaceFile, TemporaryFileReplacedByNameFailsTheCommit) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("book.xlsx").toStdString();
    ASSERT_TRUE(files::WriteFileReplacing(path, "old"));
    struct Case {
        bool replace;
        bool committed;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        files::ReplaceFile file(path);
        ASSERT_TRUE(file.Open());
        const std::string other = dir.filePath("other").toStdString();
        if (c.replace) {
            std::ofstream(other) << "elsewhere";
            ASSERT_EQ(std::rename(other.c_str(), file.TempPath().c_str()), 0);
        } else {
            std::ofstream(file.TempPath(), std::ios::binary | std::ios::trunc) << "new";
        }
        EXPECT_EQ(file.Commit(), c.committed) << c.replace;
        EXPECT_EQ(ReadFile(path), c.committed ? "new" : "old");
        ASSERT_TRUE(files::WriteFileReplacing(path, "old"));
        EXPECT_EQ(FolderEntries(dir.path()), QStringList{"book.xlsx"});
    }
}

// A write that must not replace takes a free name whole, and leaves a name that another file
// took in the meantime (after the write began) as that file made it.
TEST(ReplaceFile, CommitNewTakesOnlyAFreeName) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("r.xlsx").toStdString();
    for (const bool takenMeanwhile : {true, false}) {
        files::ReplaceFile file(path);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("mine"));
        if (takenMeanwhile)
            std::ofstream(path) << "theirs";
        bool taken = !takenMeanwhile;
        EXPECT_EQ(file.CommitNew(&taken), !takenMeanwhile);
        EXPECT_EQ(taken, takenMeanwhile);
        EXPECT_EQ(ReadFile(path), takenMeanwhile ? "theirs" : "mine");
        EXPECT_EQ(FolderEntries(dir.path()), QStringList{"r.xlsx"});
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }
}

// A write-protected file stays as it is, for every user (the superuser too, whom the system
// would let write it), while the same file with write permission is replaced keeping its mode.
TEST(ReplaceFile, AWriteProtectedFileIsNotReplaced) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("t.qel").toStdString();
    const struct {
        mode_t mode;
        bool replaced;
    } cases[] = {{0444, false}, {0400, false}, {0644, true}, {0600, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::ofstream(path) << "old";
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        std::string why;
        EXPECT_EQ(files::WriteFileReplacing(path, "new", &why), c.replaced) << why;
        EXPECT_EQ(ReadFile(path), c.replaced ? "new" : "old");
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(FolderEntries(dir.path()), QStringList{"t.qel"});
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }
}

// A run that keeps drafts in a folder removes the drafts and temporary files that dead runs left
// there, but not those of a run still at work, nor other files.
TEST(ReplaceFile, FolderRunRemovesTheDraftsOfDeadRunsOnly) {
    QTemporaryDir dir;
    auto make = [&](const QString& name) { std::ofstream(dir.filePath(name).toStdString()) << "x"; };
    const auto isDraft = [](std::string_view f) { return f.substr(0, 2) == ".~"; };
    const auto isReport = [](std::string_view f) { return f.size() > 5 && f.substr(f.size() - 5) == ".docx"; };
    for (const char* name : {".~P1_1.docx", "..~P1_2.docx.0123456789abcdef.tmp", ".P3.docx.00000000000000aa.tmp",
                             "P0.docx", ".P0.ini.00000000000000aa.tmp"})
        make(name);
    {
        // A live writer's temporary file stays, whoever sweeps.
        files::ReplaceFile live(dir.filePath("P9.docx").toStdString());
        ASSERT_TRUE(live.Open());
        const files::FolderRun first(dir.path().toStdString(), isDraft, isReport);
        EXPECT_EQ(first.Removed(), 3);
        EXPECT_EQ(FolderEntries(dir.path()).size(), 3); // P0.docx, the .ini leftover, the live file
        // While the first run works, a second one leaves the first's drafts alone.
        make(".~P2_1.docx");
        const files::FolderRun second(dir.path().toStdString(), isDraft, isReport);
        EXPECT_EQ(second.Removed(), 0);
        EXPECT_TRUE(QFile::exists(dir.filePath(".~P2_1.docx")));
    }
    const files::FolderRun third(dir.path().toStdString(), isDraft, isReport);
    EXPECT_EQ(third.Removed(), 1);
    EXPECT_EQ(FolderEntries(dir.path()), (QStringList{".P0.ini.00000000000000aa.tmp", "P0.docx"}));
}
