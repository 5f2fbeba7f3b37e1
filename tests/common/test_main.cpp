#include "platform/core/profile.h"
#include "platform/ui/messagebox.h"
#include "resources.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
// Each test starts with an empty answer queue and log.
class ResetScriptedAnswers : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { platform::ScriptedAnswers::Reset(); }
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
    // Settings and history files go to a program folder of this run, never the build folder.
    QTemporaryDir home;
    if (!std::getenv("QEL_VZIV_HOME") && home.isValid())
        qputenv("QEL_VZIV_HOME", home.path().toUtf8());
    resources::RegisterAll();
    platform::ScriptedAnswers::Enable(true);
    platform::ScriptedAnswers::SetFailureHook(
        [](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetScriptedAnswers);
    return RUN_ALL_TESTS();
}
