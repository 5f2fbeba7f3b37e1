#include "platform/core/profile.h"
#include "platform/core/replacefile.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace files = platform::files;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

QStringList FolderEntries(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Runs `write(round)` in a child process, over and over, and kills it at a random moment once
// its first round is done; `whole` checks the target after each kill and returns whether the kill
// caught a write in the middle. At least `minKills` kills are made, and more (up to `maxKills`)
// until `wanted` of them caught a write in the middle: how often a random moment falls inside a
// write depends on the machine's speed and load. Returns the number of kills that did.
int KillWritersRepeatedly(int minKills, int maxKills, int wanted,
                          const std::function<void(int)>& write,
                          const std::function<bool()>& whole) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    int interrupted = 0;
    for (int k = 0; k < maxKills && (k < minKills || interrupted < wanted); ++k) {
        int ready[2];
        if (::pipe(ready) != 0)
            return interrupted;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            for (int round = 0;; ++round) {
                write(round);
                if (round == 0) {
                    (void)!::write(ready[1], "r", 1);
                    ::close(ready[1]);
                }
            }
        }
        ::close(ready[1]);
        EXPECT_GT(pid, 0);
        if (pid <= 0)
            return interrupted;
        char c = 0;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        interrupted += whole();
    }
    return interrupted;
}

} // namespace

TEST(ReplaceFile, TempNamesAreRecognisedExactly) {
    EXPECT_TRUE(files::IsTempNameOf(".Config.ini.0123456789abcdef.tmp", "Config.ini"));
    EXPECT_FALSE(files::IsTempNameOf("Config.ini.0123456789abcdef.tmp", "Config.ini"));
    EXPECT_FALSE(files::IsTempNameOf(".Config.ini.0123456789abcdeg.tmp", "Config.ini"));
    EXPECT_FALSE(files::IsTempNameOf(".Config.ini.0123456789abcdef.tmp", "Config.in"));
    EXPECT_FALSE(files::IsTempNameOf(".Config.ini.backup", "Config.ini"));
    EXPECT_FALSE(files::IsTempNameOf("Config.ini", "Config.ini"));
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
        });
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
        });
    EXPECT_GT(interrupted, 0); // the kills did hit writes in the middle
    ASSERT_TRUE(platform::WritePrivateProfileString("Main", "Language", "2052", path));
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{"Config.ini"});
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
