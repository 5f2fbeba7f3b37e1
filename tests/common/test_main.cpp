#include "platform/core/profile.h"
#include "platform/ui/messagebox.h"
#include "resources.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
// Each test starts with an empty answer queue and log.
class ResetScriptedAnswers : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { platform::ScriptedAnswers::Reset(); }
};

// Each test starts in an empty program folder of its own, as it does when it runs alone: settings
// a document saved in an earlier test of the same run (unit, table mode, header mode ...) never
// reach the next one.
class FreshProgramFolder : public ::testing::EmptyTestEventListener {
public:
    explicit FreshProgramFolder(QString root) : m_root(std::move(root)) {}
    void OnTestStart(const ::testing::TestInfo&) override {
        const QString dir = m_root + "/t" + QString::number(++m_nTest);
        QDir().mkpath(dir);
        qputenv("QEL_VZIV_HOME", dir.toUtf8());
    }

private:
    QString m_root;
    int m_nTest = 0;
};
} // namespace

// Every test program runs with an offscreen QApplication, so widget tests need no display.
// Message boxes and modal dialogs answer from the scripted queue: one without an answer fails
// the running test instead of waiting for a person.
int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The rename keeps old files whole; tests need no flush against a power loss.
    platform::SetDiskSync(false);
    // Temporary files go to a folder of this run: CTest runs many test programs at once, and
    // files the program puts under fixed names in its temporary folder, or a check that the
    // folder holds nothing left over, must not meet those of another test program.
    QTemporaryDir temp;
    if (temp.isValid())
        qputenv("TMPDIR", temp.path().toUtf8());
    // The per-user settings (the recent-file list, the window background) of this run, never the
    // user's own: the program started by a test inherits the folder too.
    QTemporaryDir config;
    if (config.isValid()) {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    }
    // Settings and history files go to a program folder of this run, never the build folder.
    QTemporaryDir home;
    const bool ownHome = !std::getenv("QEL_VZIV_HOME") && home.isValid();
    if (ownHome)
        qputenv("QEL_VZIV_HOME", home.path().toUtf8());
    resources::RegisterAll();
    platform::ScriptedAnswers::Enable(true);
    platform::ScriptedAnswers::SetFailureHook(
        [](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetScriptedAnswers);
    if (ownHome)
        ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProgramFolder(home.path()));
    return RUN_ALL_TESTS();
}
