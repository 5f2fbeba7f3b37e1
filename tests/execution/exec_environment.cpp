// Boxes of the core (raised by worker code) are shown by the scripted box of the tests.
#include "platform/core/messagebox.h"
#include "platform/ui/messagebox.h"

#include <QString>
#include <gtest/gtest.h>

namespace {
class CoreBoxesScripted : public ::testing::Environment {
public:
    void SetUp() override {
        platform::SetMessageBoxHandler(
            [](const std::string& text, const std::string& caption, unsigned style) {
                return platform::MessageBox(nullptr, QString::fromStdString(text),
                                            QString::fromStdString(caption), style);
            });
    }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new CoreBoxesScripted);
} // namespace
