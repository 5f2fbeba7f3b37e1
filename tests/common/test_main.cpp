#include "platform/ui/messagebox.h"
#include "resources.h"

#include <QApplication>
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
    resources::RegisterAll();
    platform::ScriptedAnswers::Enable(true);
    platform::ScriptedAnswers::SetFailureHook(
        [](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetScriptedAnswers);
    return RUN_ALL_TESTS();
}
