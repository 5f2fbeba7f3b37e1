#include "platform/core/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paths = platform::paths;

namespace {
// Points the per-user folders, the temporary folder and the program home into a fresh folder
// for one test and puts the old environment back afterwards.
class PathsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        for (const char* name : kVars)
            m_saved.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv("XDG_CONFIG_HOME", Root("config").toUtf8());
        qputenv("XDG_DATA_HOME", Root("data").toUtf8());
        qputenv("XDG_CACHE_HOME", Root("cache").toUtf8());
        qputenv("TMPDIR", Root("tmp").toUtf8());
        QDir().mkpath(Root("tmp"));
        qputenv("QEL_VZIV_HOME", Root("home").toUtf8());
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(kVars); ++i) {
            if (m_saved[i])
                qputenv(kVars[i], *m_saved[i]);
            else
                qunsetenv(kVars[i]);
        }
    }
    QString Root(const QString& sub) const { return m_root.path() + "/" + sub; }
    std::string RootS(const QString& sub) const { return Root(sub).toStdString(); }

    static constexpr const char* kVars[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR",
                                            "QEL_VZIV_HOME"};
    QTemporaryDir m_root;
    std::vector<std::optional<QByteArray>> m_saved;
};

void WriteFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

TEST_F(PathsTest, IniNamesResolveLikeTheSystemFolderRule) {
    const std::string home = RootS("home") + "/";
    const std::string config = RootS("config") + "/QEL_VZIV/";
    const std::string temp = paths::TempDir();
    EXPECT_EQ(paths::ProgramDir(), home);
    EXPECT_EQ(paths::ConfigDir(), config);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(config)).isDir());

    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"Config.ini", config + "Config.ini"},
        {".\\QEL_VZIVINFO1.ini", home + "QEL_VZIVINFO1.ini"},
        {"./QEL_VZIVINFO1.ini", home + "QEL_VZIVINFO1.ini"},
        {"lang\\en.lng", home + "lang/en.lng"},
        {"/etc/some.ini", "/etc/some.ini"},
        {"C:\\pic\\x.ini", temp + "pic/x.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paths::ResolveIniPath(c.name), c.expected);
    }
    EXPECT_EQ(paths::ProgramPath("./Pile"), home + "Pile");
    EXPECT_EQ(paths::ProgramPath("Pile\\P1.org"), home + "Pile/P1.org");
    EXPECT_EQ(paths::ProgramPath(home + "\\/Record.xml"), home + "Record.xml");
}

TEST_F(PathsTest, WindowsPathTextsBecomeSlashPaths) {
    const std::string temp = paths::TempDir();
    struct Case {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"a\\b\\c.txt", "a/b/c.txt"},
        {"/opt/qel\\\\//Record.xml", "/opt/qel/Record.xml"},
        {"Pile\\", "Pile/"},
        {"C:\\pic\\bitmap1.bmp", temp + "pic/bitmap1.bmp"},
        {"c:\\pic\\", temp + "pic/"},
        {"D:pic", temp + "pic"},
        {"C:", temp},
        {"./Pile", "./Pile"},
        {"1:\\x", "1:/x"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(paths::FromWindowsPath(c.text), c.expected);
    }
}

TEST_F(PathsTest, ProgramFolderChoice) {
    // $QEL_VZIV_HOME wins and is created.
    EXPECT_EQ(paths::ProgramDir(), RootS("home") + "/");
    EXPECT_TRUE(QFileInfo(Root("home")).isDir());

    // Without it, the executable's folder (this test's own folder is writable).
    qunsetenv("QEL_VZIV_HOME");
    QString exeDir = QFileInfo(QFileInfo("/proc/self/exe").symLinkTarget()).absolutePath();
    EXPECT_EQ(paths::ProgramDir(), exeDir.toStdString() + "/");
    EXPECT_EQ(paths::detail::ChooseProgramDir("", "/opt/q", true, "/nowhere"), "/opt/q/");

    // An executable folder the user may not write: the per-user data folder, seeded with the
    // shipped data files that are not there yet; the user's own copies stay as they are.
    const QString bin = Root("prefix/bin"), share = Root("prefix/share/qel_vziv"),
                  user = Root("data/QEL_VZIV");
    WriteFile(bin + "/en.lng", "shipped en");
    WriteFile(bin + "/fr.lng", "shipped fr");
    WriteFile(bin + QString::fromUtf8("/竖向静载模板.dot"), "template");
    WriteFile(bin + "/QEL_VZIV_ZBHead.dat", "head");
    WriteFile(bin + "/qel_vziv", "program");
    WriteFile(bin + "/notes.txt", "other");
    WriteFile(share + "/de.lng", "shipped de");
    WriteFile(user + "/fr.lng", "user's fr");

    EXPECT_EQ(paths::detail::ChooseProgramDir("", bin.toStdString(), false, user.toStdString()),
              user.toStdString() + "/");
    EXPECT_EQ(ReadFile(user + "/en.lng"), "shipped en");
    EXPECT_EQ(ReadFile(user + "/fr.lng"), "user's fr");
    EXPECT_EQ(ReadFile(user + "/de.lng"), "shipped de");
    EXPECT_EQ(ReadFile(user + QString::fromUtf8("/竖向静载模板.dot")), "template");
    EXPECT_EQ(ReadFile(user + "/QEL_VZIV_ZBHead.dat"), "head");
    EXPECT_FALSE(QFileInfo::exists(user + "/qel_vziv"));
    EXPECT_FALSE(QFileInfo::exists(user + "/notes.txt"));
}

TEST_F(PathsTest, TempFolderIsPrivate) {
    const std::string expected = RootS("tmp") + "/qel_vziv-" + std::to_string(getuid()) + "/";
    EXPECT_EQ(paths::TempDir(), expected);
    struct stat st {};
    ASSERT_EQ(lstat(expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());

    // Loosened permissions are tightened again.
    chmod(expected.c_str(), 0755);
    EXPECT_EQ(paths::TempDir(), expected);
    ASSERT_EQ(lstat(expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PathsTest, TempFolderNameTakenBySomethingElse) {
    // In another temporary folder, the usual name is a symbolic link to a folder someone else
    // may control: it is not used, a fresh private folder is made instead.
    QDir().mkpath(Root("tmp2"));
    QDir().mkpath(Root("elsewhere"));
    qputenv("TMPDIR", Root("tmp2").toUtf8());
    const std::string usual = RootS("tmp2") + "/qel_vziv-" + std::to_string(getuid());
    ASSERT_EQ(symlink(RootS("elsewhere").c_str(), usual.c_str()), 0);
    std::string dir = paths::TempDir();
    EXPECT_NE(dir, usual + "/");
    EXPECT_EQ(dir.rfind(usual + "-", 0), 0u) << dir;
    struct stat st {};
    ASSERT_EQ(lstat(dir.substr(0, dir.size() - 1).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SafeFileName, ReducesNamesFromFileDataToOneSafeName) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"P-12", "P-12"},
        {"桩号 1#", "桩号 1#"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"..\\..\\x", "_.._x"},
        {"..", "_"},
        {".", "_"},
        {"", "_"},
        {".hidden", "hidden"},
        {"a/b", "a_b"},
        // The offered name in the file dialog: '"' would split it; it, the patterns and the
        // characters other file systems refuse take their full-width forms.
        {"P\"17\" A*B?", "P＂17＂ A＊B？"},
        {"1<2>3:4|5", "1＜2＞3：4｜5"},
        {" 桩 & 1;2,3 ", " 桩 & 1;2,3 "},
        {std::string("x\ny\t\x7f", 5), "x_y__"},
        {std::string("a\0b", 3), "a_b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(paths::SafeFileName(c.in), c.out);
    }
    // Long names are cut on a character boundary.
    std::string longName;
    for (int i = 0; i < 100; ++i)
        longName += "桩";
    std::string cut = paths::SafeFileName(longName);
    EXPECT_LE(cut.size(), 200u);
    EXPECT_EQ(cut.size() % 3, 0u);
    EXPECT_EQ(QString::fromUtf8(cut.data(), qsizetype(cut.size())).toUtf8().toStdString(), cut);
}

// File names are bytes: a GBK name (an archive from a Chinese Windows system unpacked here) is
// shown decoded, and the decoded text finds the file again, part by part: a GBK file in a UTF-8
// folder, a GBK folder, names as they are when they exist, a name under neither as written.
TEST(FileNameBytes, GbkNamesAreShownDecodedAndFoundAgain) {
    QTemporaryDir dir;
    const std::string base = QFile::encodeName(dir.path()).toStdString();
    const std::string gbkPile = "\xD7\xAE\xBA\xC5"
                                "3.qel";              // 桩号3.qel in GBK
    const std::string gbkFolder = "\xB9\xA4\xB3\xCC"; // 工程 in GBK
    ASSERT_EQ(::mkdir((base + "/数据").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((base + "/" + gbkFolder).c_str(), 0700), 0);
    for (const std::string& file :
         {base + "/数据/" + gbkPile, base + "/" + gbkFolder + "/" + gbkPile, base + "/数据/桩号4.qel"}) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << file;
        ::close(fd);
    }
    using platform::paths::DecodedName;
    using platform::paths::OnDiskPath;
    EXPECT_EQ(DecodedName(gbkPile), "桩号3.qel");
    EXPECT_EQ(DecodedName("桩号4.qel"), "桩号4.qel");
    EXPECT_EQ(OnDiskPath(base + "/数据/桩号3.qel"), base + "/数据/" + gbkPile);
    EXPECT_EQ(OnDiskPath(base + "/工程/桩号3.qel"), base + "/" + gbkFolder + "/" + gbkPile);
    EXPECT_EQ(OnDiskPath(base + "/数据/桩号4.qel"), base + "/数据/桩号4.qel");
    EXPECT_EQ(OnDiskPath(base + "/数据/桩号5.qel"), base + "/数据/桩号5.qel");
    EXPECT_EQ(OnDiskPath(DecodedName(base + "/数据/" + gbkPile)), base + "/数据/" + gbkPile);
}
