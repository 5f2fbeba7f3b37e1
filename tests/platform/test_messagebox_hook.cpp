/*
 * Checks which answer ShowMessageBox gives: without a handler that of the style's default button,
 * with one whatever the handler returns.
 */
#include "platform/core/messagebox.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(MessageBoxHook, DefaultAnswersAndInstalledHandler) {
    struct Case {
        unsigned style;
        int answer;
    } cases[] = {{MB_OK, IDOK},
                 {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
                 {MB_YESNO | MB_DEFBUTTON2, IDNO},
                 {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                 {MB_RETRYCANCEL, IDRETRY}};
    for (const auto& c : cases)
        EXPECT_EQ(ShowMessageBox("text", "caption", c.style), c.answer) << c.style;

    std::string seen;
    SetMessageBoxHandler([&](const std::string& text, const std::string& caption, unsigned) {
        seen = caption + ":" + text;
        return IDYES;
    });
    EXPECT_EQ(ShowMessageBox("不能打开文件!", "警告", MB_YESNO), IDYES);
    EXPECT_EQ(seen, "警告:不能打开文件!");
    // The handler refers to the local seen, so it has to be removed before the test ends.
    SetMessageBoxHandler(nullptr);
    EXPECT_EQ(ShowMessageBox("x", "y", MB_YESNO), IDYES);
}
