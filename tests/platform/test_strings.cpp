/*
 * Looks up texts by numeric id in a table filled by RegisterStrings, with an override function
 * asked first, and splits a text at its newlines into prompt and tool tip. LoadString goes through
 * the override, while LoadResourceString reads the table alone. Table and override are shared
 * state that outlives a single call, so both tests clear the override they set; CFrameWnd takes
 * its prompts from the same state.
 */
#include "platform/ui/commandframe.h"
#include "platform/ui/stringtable.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(StringTable, LookupOverrideAndParts) {
    RegisterStrings({{57345, "就绪"}, {32887, "开始实验\n开始实验"}, {100, "first"}});
    RegisterStrings({{100, "OLE 初始化失败。请确保 OLE 库是正确的版本。"}});
    QString s;
    EXPECT_TRUE(LoadString(57345, s));
    EXPECT_EQ(s, "就绪");
    EXPECT_EQ(LoadString(100), "OLE 初始化失败。请确保 OLE 库是正确的版本。") << "a later entry replaces";
    s = "unchanged";
    // A failed lookup leaves the caller's string as it was, while the one-argument form gives an
    // empty string.
    EXPECT_FALSE(LoadString(4711, s));
    EXPECT_EQ(s, "unchanged");
    EXPECT_EQ(LoadString(4711), "");

    // A language file replaces some ids; the others fall through to the table.
    SetStringOverride([](unsigned nID) -> std::optional<QString> {
        if (nID == 57345)
            return QString("Ready");
        if (nID == 4711)
            return QString("only in the file");
        return std::nullopt;
    });
    EXPECT_EQ(LoadString(57345), "Ready");
    EXPECT_EQ(LoadString(4711), "only in the file");
    EXPECT_EQ(LoadString(100), "OLE 初始化失败。请确保 OLE 库是正确的版本。");
    EXPECT_TRUE(LoadResourceString(57345, s));
    EXPECT_EQ(s, "就绪") << "the table itself is untouched";
    EXPECT_FALSE(LoadResourceString(4711, s));
    SetStringOverride({});
    EXPECT_EQ(LoadString(57345), "就绪");

    // Parts count from 0. An index that is negative or past the last part gives empty text, not
    // the whole string: "就绪" has no part 1.
    const struct {
        const char* text;
        int n;
        const char* part;
    } parts[] = {{"撤销上一步操作\n撤销", 0, "撤销上一步操作"},
                 {"撤销上一步操作\n撤销", 1, "撤销"},
                 {"就绪", 1, ""},
                 {"a\nb\nc", 2, "c"},
                 {"", 0, ""},
                 {"\ntip", 0, ""},
                 {"x", -1, ""}};
    for (const auto& p : parts)
        EXPECT_EQ(StringPart(QString::fromUtf8(p.text), p.n), QString::fromUtf8(p.part)) << p.text << p.n;
}

TEST(StringTable, FramePromptsComeFromTheTable) {
    RegisterStrings({{32981, "撤销上一步操作\n撤销"}});
    CFrameWnd frame;
    EXPECT_EQ(frame.GetMessageString(32981), "撤销上一步操作");
    EXPECT_EQ(frame.GetToolTipText(32981), "撤销");
    SetStringOverride([](unsigned nID) -> std::optional<QString> {
        if (nID == 32981)
            return QString("Undo the last step\nUndo");
        return std::nullopt;
    });
    EXPECT_EQ(frame.GetMessageString(32981), "Undo the last step");
    EXPECT_EQ(frame.GetToolTipText(32981), "Undo");
    SetStringOverride({});
    EXPECT_EQ(frame.GetMessageString(4711), "");
}
