#pragma once
// Killing a writer in the middle of its saves: the target must hold the old contents or the new
// ones, whole, after every kill, and the next write must leave nothing of the killed ones beside
// it, with the target's permissions as they were.
#include "platform/core/replacefile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <poll.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace killwriters {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline QStringList FolderEntries(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

inline mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Runs `write(round)` in a child process, over and over, and kills it at a random moment once
// its first round is done; `whole` checks the target after each kill and returns whether the kill
// caught a write in the middle. At least `minKills` kills are made, and more (up to `maxKills`)
// until `wanted` of them caught a write in the middle: how often a random moment falls inside a
// write depends on the machine's speed and load. Returns the number of kills that did.
//
// With `alsoInside`, every second kill is not left to chance: from its second round on, that
// child stops inside its write (its temporary file complete, the rename not yet made), tells so
// through a pipe, and is killed there; so kills land inside writes whatever the build's speed
// (sanitizers, a loaded machine). The write must go through platform::files::ReplaceFile.
inline int KillWritersRepeatedly(int minKills, int maxKills, int wanted, const std::function<void(int)>& write,
                                 const std::function<bool()>& whole, int maxDelayUs = 3000,
                                 bool alsoInside = false) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayUs(0, maxDelayUs);
    int interrupted = 0;
    for (int k = 0; k < maxKills && (k < minKills || interrupted < wanted); ++k) {
        const bool inside = alsoInside && k % 2 == 1;
        int ready[2], stopped[2];
        if (::pipe(ready) != 0)
            return interrupted;
        if (::pipe(stopped) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return interrupted;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(stopped[0]);
            for (int round = 0;; ++round) {
                write(round);
                if (round == 0) {
                    (void)!::write(ready[1], "r", 1);
                    ::close(ready[1]);
                    if (inside)
                        platform::files::SetCommitFailpoint([fd = stopped[1]](const std::string&) -> bool {
                            (void)!::write(fd, "s", 1);
                            for (;;)
                                ::pause(); // until the kill
                        });
                }
            }
        }
        ::close(ready[1]);
        ::close(stopped[1]);
        EXPECT_GT(pid, 0);
        if (pid <= 0) {
            ::close(ready[0]);
            ::close(stopped[0]);
            return interrupted;
        }
        char c = 0;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
        if (inside) {
            // The child's word that it stopped inside its write (or the end of the pipe, should the
            // child end without reaching one); a child that never gets there is killed after 30 s.
            pollfd word{stopped[0], POLLIN, 0};
            if (::poll(&word, 1, 30000) == 1)
                (void)!::read(stopped[0], &c, 1);
        } else {
            ::usleep(static_cast<useconds_t>(delayUs(random)));
        }
        ::close(stopped[0]);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        interrupted += whole();
    }
    return interrupted;
}

// The whole check for one writer of the file `name` in the empty folder `dir`: `write(round)`
// writes one of two contents by the round's parity and returns whether it succeeded; `whole`
// tells whether bytes read from the target are one of them, whole. The target is given `mode`
// first; killed writes must keep it whole, and the next write must leave the folder holding the
// target alone, still with `mode`. A target written new gets the mode of the process's mask.
// The kills fall anywhere within about two rounds; in the killed writers each complete temporary
// file waits a moment before its rename, so that kills also find writes at that point.
inline void ExpectKilledWritesLeaveNothingBehind(const QString& dir, const QString& name, mode_t mode,
                                                 const std::function<bool(int)>& write,
                                                 const std::function<bool(const std::string&)>& whole,
                                                 int minKills = 40) {
    const std::string path = QDir(dir).filePath(name).toStdString();
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(write(0));
    const int roundUs = static_cast<int>(timer.nsecsElapsed() / 1000);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    const int interrupted = KillWritersRepeatedly(
        minKills, 600, 3,
        [&](int round) {
            if (round == 0)
                platform::files::SetCommitFailpoint([](const std::string&) {
                    ::usleep(1000);
                    return true;
                });
            write(round);
        },
        [&] {
            EXPECT_TRUE(whole(ReadFile(path))) << name.toStdString() << " torn by a kill";
            return FolderEntries(dir).size() > 1;
        },
        std::max(3000, 2 * roundUs + 2000));
    EXPECT_GT(interrupted, 0) << "no kill caught a write of " << name.toStdString() << " in the middle";
    ASSERT_TRUE(write(1));
    EXPECT_TRUE(whole(ReadFile(path)));
    EXPECT_EQ(FolderEntries(dir), QStringList{name});
    EXPECT_EQ(ModeOf(path), mode) << name.toStdString();

    ASSERT_EQ(::unlink(path.c_str()), 0);
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(write(0));
    ::umask(mask);
    EXPECT_EQ(ModeOf(path), 0644u) << "a new " << name.toStdString() << " gets the usual mode";
}

} // namespace killwriters
