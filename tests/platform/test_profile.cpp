#include "platform/core/profile.h"
#include "platform/core/text.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::DeletePrivateProfileKey;
using platform::DeletePrivateProfileSection;
using platform::GetPrivateProfileInt;
using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;
using platform::text::Utf8ToGbk;

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class Profile : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return (m_dir.path() + "/" + name).toStdString(); }
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
};

// A hand-written file: comments, odd spacing, quotes, duplicates, LF-only lines and GBK text.
std::string SampleFile() {
    return Utf8ToGbk("; Language=comment\r\n"
                     "[Main]\r\n"
                     "Language=1033\r\n"
                     "  Spaced Key  =   padded value   \r\n"
                     "Quoted=\"  inner  \"\r\n"
                     "Single='x'\r\n"
                     "Mismatch=\"abc'\r\n"
                     "OnlyQuote=\"\r\n"
                     "QuotedNumber=\"12\"\r\n"
                     "Empty=\r\n"
                     "Blank=   \r\n"
                     "Number=  -42abc\r\n"
                     "Plus=+7\r\n"
                     "Text=abcdef\r\n"
                     "Wrap=4294967297\r\n"
                     "NoEquals\r\n"
                     "dup=first\r\n"
                     "DUP=second\r\n"
                     ";Commented=1\r\n"
                     "\r\n"
                     "[ main ]\r\n"
                     "Other=hidden\r\n"
                     "[单桩]\n"
                     "名称=单桩竖向抗压\n"
                     "Unix=lf line\n");
}

} // namespace

TEST_F(Profile, ReadsFollowTheRules) {
    const std::string path = PathOf("sample.ini");
    WriteBytes(path, SampleFile());
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        std::size_t buffer;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Main", "Language", "d", 1024, "1033"},
        {"MAIN", "language", "d", 1024, "1033"},           // names ignore case
        {" Main ", " Language ", "d", 1024, "1033"},       // and surrounding blanks
        {"main", "spaced key", "d", 1024, "padded value"}, // value trimmed
        {"Main", "Quoted", "d", 1024, "  inner  "},        // one pair of quotes removed
        {"Main", "Single", "d", 1024, "x"},
        {"Main", "Mismatch", "d", 1024, "\"abc'"},
        {"Main", "OnlyQuote", "d", 1024, "\""},
        {"Main", "Empty", "d", 1024, ""}, // present but empty: not the default
        {"Main", "Blank", "d", 1024, ""},
        {"Main", "NoEquals", "d", 1024, "d"}, // no value: the default
        {"Main", "dup", "d", 1024, "first"},  // first duplicate wins
        {"Main", "Other", "d", 1024, "d"},    // ... also among sections
        {"Main", "Commented", "d", 1024, "d"},
        {"Main", "; Language", "d", 1024, "d"},
        {"Main", "Missing", "default", 1024, "default"},
        {"Main", "Missing", "default   ", 1024, "default"}, // default loses trailing blanks
        {"Nowhere", "Language", "none", 1024, "none"},
        {"单桩", "名称", "d", 1024, "单桩竖向抗压"},
        {"单桩", "unix", "d", 1024, "lf line"},     // LF-only lines are read too
        {"Main", "Text", "d", 4, "abc"},            // buffer of 4 keeps 3 characters
        {"单桩", "名称", "d", 3, "单桩"},           // characters, not bytes
        {"Main", "Missing", "默认文本", 3, "默认"}, // the default is cut the same way
        {"Main", "Text", "d", 1, ""},
        {"Main", "Text", "d", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, path, c.buffer), c.expected)
            << c.section << "/" << c.key << " buffer " << c.buffer;
    {
        // The same file read once into memory answers every read the same way.
        platform::ProfileDraftScope draft(path, SampleFile());
        for (const Case& c : cases)
            EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, path, c.buffer), c.expected)
                << "in memory: " << c.section << "/" << c.key << " buffer " << c.buffer;
    }

    const std::string long1023(1100, 'x');
    WriteBytes(PathOf("long.ini"), "[S]\r\nk=" + long1023 + "\r\n");
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", PathOf("long.ini")).size(), 1023u);
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", PathOf("long.ini"), 260).size(), 259u);

    EXPECT_EQ(GetPrivateProfileString("Main", "Language", "missing", PathOf("absent.ini")), "missing");
}

TEST_F(Profile, IntegerReadsTakeTheLeadingSignedDigits) {
    const std::string path = PathOf("sample.ini");
    WriteBytes(path, SampleFile());
    const std::vector<std::pair<const char*, int>> cases = {
        {"Language", 1033},   {"Number", -42}, {"Plus", 7},     {"Text", 0},
        {"QuotedNumber", 12}, {"Wrap", 1},     {"Empty", -5},   {"Blank", -5},
        {"NoEquals", -5},     {"Missing", -5}, {"Mismatch", 0},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(GetPrivateProfileInt("main", key, -5, path), expected) << key;
    EXPECT_EQ(GetPrivateProfileInt("Main", "Language", 30, PathOf("absent.ini")), 30);
}

TEST_F(Profile, WritingOneKeyKeepsEveryOtherByte) {
    const std::string path = PathOf("sample.ini");
    const std::string before = SampleFile();
    WriteBytes(path, before);

    ASSERT_TRUE(WritePrivateProfileString("MAIN", "LANGUAGE", "2052", path));
    std::string expected = before;
    expected.replace(expected.find("Language=1033"), 13, "Language=2052");
    EXPECT_EQ(ReadBytes(path), expected);

    // A key in an LF-only section, with a Chinese value.
    ASSERT_TRUE(WritePrivateProfileString("单桩", "名称", "抗拔", path));
    expected.replace(expected.find(Utf8ToGbk("单桩竖向抗压")), 12, Utf8ToGbk("抗拔"));
    EXPECT_EQ(ReadBytes(path), expected);

    // Writing the value that is already there leaves the file as it is.
    ASSERT_TRUE(WritePrivateProfileString("Main", "Language", "2052", path));
    EXPECT_EQ(ReadBytes(path), expected);

    // A new value replaces the blanks around the old one; the key's side stays as it was.
    ASSERT_TRUE(WritePrivateProfileString("Main", "Spaced Key", "new", path));
    expected.replace(expected.find("   padded value   "), 18, "new");
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST_F(Profile, WritesAndDeletesEditTheFileAsExpected) {
    enum class Op { Write, DeleteKey, DeleteSection, WriteNull };
    struct Case {
        const char* what;
        std::string before; // "<missing>" for no file
        Op op;
        const char* section;
        const char* key;
        const char* value;
        std::string after; // "<missing>" when the file must not exist
    };
    const std::string missing = "<missing>";
    const std::vector<Case> cases = {
        {"missing file is created", missing, Op::Write, "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"new section at the end", "[A]\r\na=1\r\n", Op::Write, "N", "k", "v",
         "[A]\r\na=1\r\n[N]\r\nk=v\r\n"},
        {"new section after an unended last line", "[A]\r\na=1", Op::Write, "N", "k", "v",
         "[A]\r\na=1\r\n[N]\r\nk=v\r\n"},
        {"new key after the last line of its section", "[A]\r\na=1\r\n;c\r\n\r\n[B]\r\nb=2\r\n", Op::Write,
         "a", "c", "3", "[A]\r\na=1\r\n;c\r\nc=3\r\n\r\n[B]\r\nb=2\r\n"},
        {"new key in an empty last section", "[A]", Op::Write, "A", "b", "2", "[A]\r\nb=2\r\n"},
        {"new key keeps an LF file's other lines", "[A]\nx=1\n[B]\n", Op::Write, "A", "y", "2",
         "[A]\nx=1\ny=2\r\n[B]\n"},
        {"update in place, case-insensitive", "[A]\r\nKey = 1\r\nz=0\r\n", Op::Write, "a", "KEY", "9",
         "[A]\r\nKey =9\r\nz=0\r\n"},
        {"update the first duplicate only", "[A]\r\nk=1\r\nk=2\r\n", Op::Write, "A", "k", "3",
         "[A]\r\nk=3\r\nk=2\r\n"},
        {"update a key without value", "[A]\r\nflag  \r\n", Op::Write, "A", "flag", "1", "[A]\r\nflag=1\r\n"},
        {"update a key in the first of two sections", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", Op::Write, "A", "k",
         "5", "[A]\r\nk=5\r\n[a]\r\nk=2\r\n"},
        {"keys before any section are not in it", "k=0\r\n[A]\r\n", Op::Write, "A", "k", "1",
         "k=0\r\n[A]\r\nk=1\r\n"},
        {"delete a key (every duplicate)", "[A]\r\nk=1\r\nb=2\r\nK=3\r\n[B]\r\nk=4\r\n", Op::DeleteKey, "A",
         "k", nullptr, "[A]\r\nb=2\r\n[B]\r\nk=4\r\n"},
        {"null value deletes the key", "[A]\r\nk=1\r\nb=2\r\n", Op::WriteNull, "A", "k", nullptr,
         "[A]\r\nb=2\r\n"},
        {"delete a missing key", "[A]\r\nb=2", Op::DeleteKey, "A", "k", nullptr, "[A]\r\nb=2"},
        {"delete on a missing file creates nothing", missing, Op::DeleteKey, "A", "k", nullptr, missing},
        {"delete a section with its lines", "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n[a]\r\nc=3\r\n",
         Op::DeleteSection, "A", nullptr, nullptr, "[B]\r\nb=2\r\n"},
        {"delete the last section", "x=0\r\n[A]\r\n[B]\r\nb=2", Op::DeleteSection, "b", nullptr, nullptr,
         "x=0\r\n[A]\r\n"},
        {"delete a missing section on a missing file", missing, Op::DeleteSection, "A", nullptr, nullptr,
         missing},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = PathOf(("case" + std::to_string(n++) + ".ini").c_str());
        if (c.before != missing)
            WriteBytes(path, c.before);
        bool ok = false;
        switch (c.op) {
        case Op::Write:
            ok = WritePrivateProfileString(c.section, c.key, c.value, path);
            break;
        case Op::WriteNull:
            ok = WritePrivateProfileString(c.section, c.key, std::nullopt, path);
            break;
        case Op::DeleteKey:
            ok = DeletePrivateProfileKey(c.section, c.key, path);
            break;
        case Op::DeleteSection:
            ok = DeletePrivateProfileSection(c.section, path);
            break;
        }
        EXPECT_TRUE(ok) << c.what;
        if (c.after == missing)
            EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
        else
            EXPECT_EQ(ReadBytes(path), c.after) << c.what;
    }
    for (const QString& name : Files())
        EXPECT_TRUE(name.endsWith(".ini")) << "left behind: " << name.toStdString();
}

TEST_F(Profile, ChineseValueSurvivesAsGbkOnDisk) {
    const std::string path = PathOf("gbk.ini");
    ASSERT_TRUE(WritePrivateProfileString("试验信息", "桩型", "单桩竖向抗压", path));
    ASSERT_TRUE(WritePrivateProfileString("DataInfo", "m_fMaxLoad", "1000.00000000", path));
    EXPECT_EQ(ReadBytes(path), "[\xCA\xD4\xD1\xE9\xD0\xC5\xCF\xA2]\r\n\xD7\xAE\xD0\xCD="
                               "\xB5\xA5\xD7\xAE\xCA\xFA\xCF\xF2\xBF\xB9\xD1\xB9\r\n"
                               "[DataInfo]\r\nm_fMaxLoad=1000.00000000\r\n");
    EXPECT_EQ(GetPrivateProfileString("试验信息", "桩型", "", path), "单桩竖向抗压");
    EXPECT_EQ(GetPrivateProfileString("datainfo", "M_FMAXLOAD", "", path, 260), "1000.00000000");
}

TEST_F(Profile, RefusedWritesLeaveTheFileAlone) {
    const std::string path = PathOf("keep.ini");
    const std::string before = "[A]\r\nk=1\r\n";
    WriteBytes(path, before);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const std::vector<Case> refused = {
        {"A", "k", "1\r\n[UserInfo]\r\nName=x"}, // a value cannot add lines
        {"A", "k", "line\nbreak"},
        {"A", "k=2", "v"},
        {"A", "[B]", "v"},
        {"A", ";k", "v"},
        {"", "k", "v"},
        {"A", "  ", "v"},
        {"A\r\n[B", "k", "v"},
        // texts that GBK cannot hold: stored as '?', they could never be read back
        {"A", "k", "\xF0\x9F\x98\x80"},
        {"A", "\xE0\xB8\x81", "v"},
        {"\xF0\x9F\x98\x80", "k", "v"},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, path)) << c.key << "=" << c.value;
    EXPECT_EQ(ReadBytes(path), before);
    {
        platform::ProfileDraftScope draft(path, before); // the file in memory refuses them alike
        EXPECT_FALSE(WritePrivateProfileString("A", "k", "\xF0\x9F\x98\x80", path));
        EXPECT_FALSE(WritePrivateProfileString("Z", "\xE0\xB8\x81", "v", path));
        EXPECT_EQ(draft.Bytes(), before);
    }

    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", PathOf("no/such/folder.ini")));
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", m_dir.path().toStdString())); // a folder
    if (::geteuid() != 0) {
        ::chmod(path.c_str(), 0444);
        EXPECT_FALSE(WritePrivateProfileString("A", "k", "2", path));
        EXPECT_EQ(ReadBytes(path), before);
    }
    EXPECT_EQ(Files(), QStringList{"keep.ini"});
}

TEST_F(Profile, WriteKeepsPermissionsAndLinks) {
    const std::string path = PathOf("mode.ini");
    WriteBytes(path, "[A]\r\nk=1\r\n");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "2", path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    const std::string created = PathOf("created.ini");
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "1", created));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_EQ(::stat(created.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);

    const std::string link = PathOf("link.ini");
    std::filesystem::create_symlink(path, link);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "3", link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(path), "[A]\r\nk=3\r\n");
}

TEST_F(Profile, ConcurrentWritersLoseNoKey) {
    const std::string path = PathOf("threads.ini");
    constexpr int kThreads = 6;
    constexpr int kKeys = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < kKeys; ++k) {
                const std::string key = "k" + std::to_string(t) + "_" + std::to_string(k);
                WritePrivateProfileString(t % 2 ? "Odd" : "Even", key, std::to_string(t * 100 + k), path);
                GetPrivateProfileInt("Even", "k0_0", 0, path);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = "k" + std::to_string(t) + "_" + std::to_string(k);
            EXPECT_EQ(GetPrivateProfileInt(t % 2 ? "Odd" : "Even", key, -1, path), t * 100 + k) << key;
        }
}

TEST_F(Profile, ReadsSeeTheLatestWrite) {
    // On disk: a change by another writer, in place with the same size and by a replaced file,
    // is seen at the next read.
    const std::string path = PathOf("other.ini");
    WriteBytes(path, "[S]\r\nk=1\r\nn=aa\r\n");
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, path), 1);
    EXPECT_EQ(GetPrivateProfileString("S", "n", "", path), "aa");
    WriteBytes(path, "[S]\r\nk=2\r\nn=bb\r\n");
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, path), 2);
    EXPECT_EQ(GetPrivateProfileString("S", "n", "", path), "bb");
    WriteBytes(PathOf("replacement.ini"), "[S]\r\nk=3\r\n");
    ASSERT_EQ(std::rename(PathOf("replacement.ini").c_str(), path.c_str()), 0);
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, path), 3);
    EXPECT_EQ(GetPrivateProfileString("S", "n", "gone", path), "gone");
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "4", path));
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, path), 4);
}

TEST_F(Profile, FileInMemoryChangesLikeTheFileOnDisk) {
    // The same edits on a file on disk and on that file held in memory give the same bytes, and
    // after each edit every read gives the same answer: in memory a change parses again only the
    // lines from the change on, and edits in the middle move the lines after them. A key or a
    // section added at the end of the file in memory is appended in place, so the files start
    // with and without a last section that ends the file, and as a missing file.
    struct Edit {
        const char* section;
        const char* key;
        std::optional<const char*> value; // nothing: delete the key; key "": delete the section
    };
    const std::vector<Edit> edits = {
        {"A", "x", "a much longer value"}, // in the middle: later lines move
        {"c", "last", "1"},                // the last line, without a line break
        {"D", "w", "6"},                   // a new section after a last line without a line break
        {"c", "new", "4"},                 // a key after that line
        {"B", "y2", "5"},                  // a key in the middle of the file
        {"D", "v", "7"},
        {"A", "x", std::nullopt},
        {"B", "", std::nullopt},
        {"a", "X", "8"},
        {"c", "z", ""},
        {"d", "u", "9"},          // the last section, named in other letters
        {"单桩", "名称", "抗压"}, // a new section of GBK names at the end, then keys in it
        {"单桩", "k", "1"},
        {"单桩", "名称", "抗拔"},
        {"A", "x", "2"},
    };
    const std::vector<std::pair<const char*, const char*>> reads = {
        {"A", "x"}, {"a", "X"}, {"B", "y"},    {"B", "y2"}, {"c", "z"},       {"c", "last"}, {"c", "new"},
        {"D", "w"}, {"D", "v"}, {"head", "x"}, {"d", "u"},  {"单桩", "名称"}, {"单桩", "k"},
    };
    const std::string missing = "<missing>";
    const std::vector<std::string> starts = {
        "; head\r\n[A]\r\nx=1\r\n\r\n[B]\ny=2\n[c]\r\nz = 3\r\nlast=no break", missing,
        "[A]\r\nw=0\r\n\r\n",           // the last section ends with a blank line
        "[d]\r\n[A]\r\n[D]\r\nv=1\r\n", // a later section of the same name is not the one written
    };
    int n = 0;
    for (const std::string& start : starts) {
        SCOPED_TRACE("start " + start);
        const std::string disk = PathOf(("disk" + std::to_string(n) + ".ini").c_str());
        const std::string memory = PathOf(("memory" + std::to_string(n++) + ".ini").c_str());
        std::optional<platform::ProfileDraftScope> draft;
        if (start == missing) {
            draft.emplace(memory);
        } else {
            WriteBytes(disk, Utf8ToGbk(start));
            draft.emplace(memory, Utf8ToGbk(start));
        }
        for (const Edit& e : edits) {
            for (const std::string& path : {disk, memory}) {
                if (std::string_view(e.key).empty())
                    ASSERT_TRUE(DeletePrivateProfileSection(e.section, path));
                else if (!e.value)
                    ASSERT_TRUE(DeletePrivateProfileKey(e.section, e.key, path));
                else
                    ASSERT_TRUE(WritePrivateProfileString(e.section, e.key, *e.value, path));
            }
            SCOPED_TRACE(std::string("after ") + e.section + "/" + e.key);
            EXPECT_EQ(draft->Bytes(), ReadBytes(disk));
            for (const auto& [section, key] : reads)
                EXPECT_EQ(GetPrivateProfileString(section, key, "missing", memory),
                          GetPrivateProfileString(section, key, "missing", disk))
                    << section << "/" << key;
        }
        EXPECT_EQ(GetPrivateProfileString("a", "x", "", memory), "2");
        EXPECT_EQ(GetPrivateProfileString("单桩", "名称", "", memory), "抗拔");
        draft.reset();
        EXPECT_FALSE(std::filesystem::exists(memory));
    }
}

// A settings name that something other than a file has (a FIFO, a device): it is never opened,
// so nothing waits for a writer or reads without end. Reads give their defaults, writes are
// refused and leave it as it is. Guarded: a read that hangs is released by a writer coming.
TEST_F(Profile, NamesThatAreNoFilesAreNeitherWaitedOnNorReplaced) {
    const std::string fifo = PathOf("Config.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        auto read = std::async(std::launch::async, [&path] {
            return GetPrivateProfileString("UserInfo", "Name", "none", path) + "/" +
                   std::to_string(GetPrivateProfileInt("Main", "Language", 7, path));
        });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            ADD_FAILURE() << "the read waited";
        }
        EXPECT_EQ(read.get(), "none/7");
    }
    EXPECT_FALSE(WritePrivateProfileString("Main", "Language", "1", fifo));
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
