/*
 * Checks the settings store in platform::registry: single integers and strings, the recent file
 * list and the MDI client settings. Each test runs on the fixture, which points the user scope of
 * QSettings at its own temporary folder, so values written by one test are not there for the next.
 * Most checks write and read back through the same functions; StoredText looks at the file on disk
 * instead, to show that the values got there.
 */
#include "platform/core/registry.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace reg = platform::registry;

namespace {
// Keeps the program's key in a fresh folder for one test.
class RegistryTest : public testing::Test {
protected:
    // The path is a setting of the whole process and does not affect QSettings objects that
    // already exist, so it has to be set before the test body makes its first registry call.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    }
    // Gives empty bytes when the file cannot be opened, so a contains() check on it then fails.
    QByteArray StoredText() const {
        QFile f(m_dir.path() + "/QEL_VZIV/QEL_VZIV.conf");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};
} // namespace

TEST_F(RegistryTest, ProfileValuesWithDefaults) {
    EXPECT_EQ(reg::GetProfileInt("Settings", "Missing", 7), 7);
    EXPECT_EQ(reg::GetProfileString("Settings", "Missing", "dflt"), "dflt");

    EXPECT_TRUE(reg::WriteProfileInt("Settings", "Count", -42));
    EXPECT_TRUE(reg::WriteProfileString("Settings", "Name", "单桩竖向抗压"));
    EXPECT_TRUE(reg::WriteProfileString("Settings", "Word", "abc"));
    EXPECT_TRUE(reg::WriteProfileString("Other", "Count", ""));
    EXPECT_EQ(reg::GetProfileInt("Settings", "Count", 0), -42);
    EXPECT_EQ(reg::GetProfileString("Settings", "Name"), "单桩竖向抗压");
    EXPECT_EQ(reg::GetProfileInt("Settings", "Word", 5), 5);     // not an integer
    EXPECT_EQ(reg::GetProfileString("Other", "Count", "x"), ""); // present, empty
    // An empty value is no integer, so the default 3 comes back, although the string read above
    // finds the key present.
    EXPECT_EQ(reg::GetProfileInt("Other", "Count", 3), 3);
    EXPECT_EQ(reg::GetProfileInt("settings", "Count", 9), 9); // names keep their case

    EXPECT_TRUE(reg::WriteProfileInt("Settings", "Count", 8));
    EXPECT_EQ(reg::GetProfileInt("Settings", "Count", 0), 8);
    EXPECT_TRUE(StoredText().contains("[Settings]"));
}

TEST_F(RegistryTest, RecentFilesMostRecentFirst) {
    EXPECT_TRUE(reg::GetRecentFiles().empty());
    // Five names go in and four are kept: a.QEL, the oldest, drops out.
    for (const char* f : {"/t/a.QEL", "/t/b.QEL", "/t/c.QEL", "/t/d.QEL", "/t/e.QEL"})
        reg::AddRecentFile(f);
    EXPECT_EQ(reg::GetRecentFiles(),
              (std::vector<std::string>{"/t/e.QEL", "/t/d.QEL", "/t/c.QEL", "/t/b.QEL"}));

    reg::AddRecentFile("/t/c.QEL"); // moves to the front, no repeat
    EXPECT_EQ(reg::GetRecentFiles(),
              (std::vector<std::string>{"/t/c.QEL", "/t/e.QEL", "/t/d.QEL", "/t/b.QEL"}));
    reg::AddRecentFile("/t/C.QEL"); // another file on this system
    EXPECT_EQ(reg::GetRecentFiles(),
              (std::vector<std::string>{"/t/C.QEL", "/t/c.QEL", "/t/e.QEL", "/t/d.QEL"}));
    reg::AddRecentFile("");
    EXPECT_EQ(reg::GetRecentFiles().size(), 4u);

    // The index counts from 0, so 1 takes out /t/c.QEL; 7 is past the end and changes nothing.
    reg::RemoveRecentFile(1);
    reg::RemoveRecentFile(7);
    EXPECT_EQ(reg::GetRecentFiles(), (std::vector<std::string>{"/t/C.QEL", "/t/e.QEL", "/t/d.QEL"}));
    // Stored names count from 1 and close up after a removal: three files are left, so File4 is
    // gone.
    EXPECT_EQ(reg::GetProfileString(reg::kRecentFileSection, "File1"), "/t/C.QEL");
    EXPECT_EQ(reg::GetProfileString(reg::kRecentFileSection, "File4", "none"), "none");

    // A relative name is kept as the full path of the file.
    reg::AddRecentFile("rel/x.QEL");
    EXPECT_EQ(reg::GetRecentFiles().front(), QDir::current().absoluteFilePath("rel/x.QEL").toStdString());
}

TEST_F(RegistryTest, MdiClientSettingsRoundTrip) {
    auto fresh = reg::ReadMdiClientSettings(0xABCDEF);
    EXPECT_EQ(fresh.nDisplayMode, 0);
    EXPECT_EQ(fresh.crBkColor, 0xABCDEFu);
    EXPECT_EQ(fresh.strFileName, "");
    EXPECT_EQ(fresh.nOriginX, 0);
    EXPECT_EQ(fresh.nOriginY, 0);

    reg::MdiClientSettings m{3, 0x00FF8040, "/home/u/背景.bmp", -5, 120};
    EXPECT_TRUE(reg::WriteMdiClientSettings(m));
    // The default colour differs from the written one, so a match must come from the store.
    auto back = reg::ReadMdiClientSettings(0);
    EXPECT_EQ(back.nDisplayMode, 3);
    EXPECT_EQ(back.crBkColor, 0x00FF8040u);
    EXPECT_EQ(back.strFileName, "/home/u/背景.bmp");
    EXPECT_EQ(back.nOriginX, -5);
    EXPECT_EQ(back.nOriginY, 120);
    EXPECT_EQ(reg::GetProfileInt(reg::kMdiClientSection, "DisplayMode", 0), 3);
    EXPECT_TRUE(StoredText().contains("[MDIClient]"));
}
