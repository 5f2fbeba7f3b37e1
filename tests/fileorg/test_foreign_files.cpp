// Files that are no tests: another program's bytes under a test-file name, texts that are not of
// the plain-text layout, and paths that are not regular files. Each is refused and leaves the
// record as it was.
#include "fileorg_fixture.h"

#include "document/fileqel.h"
#include "platform/core/text.h"
#include "foreign_bytes.h"
#include "record/testdata.h"

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A record that already holds something, to see that a refusal leaves it alone.
void Prefill(CTestData& rec) {
    Data_Struct kept;
    kept.m_fLoad = 77.0f;
    rec.m_vData.push_back(kept);
    rec.m_strInfo[0] = "kept";
}

void ExpectUntouched(const CTestData& rec) {
    ASSERT_EQ(rec.m_vData.size(), 1u);
    EXPECT_EQ(rec.m_vData[0].m_fLoad, 77.0f);
    EXPECT_TRUE(rec.m_vOrgData.empty());
    EXPECT_EQ(rec.m_strInfo[0], "kept");
}

} // namespace

// A PDF, a PNG picture, a text and a word-processor file: as an ".ORG" file none is a box or
// text-block test, as a ".QEL" file none is a plain-text test. Each was made so that its bytes at
// the box header's date read as BCD digits, which is all the box layout's own check looks at.
TEST_F(FileOrgTest, FilesOfOtherProgramsAreNoTestsUnderEitherName) {
    for (const auto& [kind, bytes] : foreign::Files()) {
        SCOPED_TRACE(kind);
        ASSERT_NE(CFileORG::BcdDateText(reinterpret_cast<const uint8_t*>(bytes.data()) + 106), "ERROR");
        {
            std::unique_ptr<CQEL_VZIVDoc> doc;
            const std::string path = WriteBytes("foreign.ORG", bytes);
            doc = std::make_unique<CQEL_VZIVDoc>();
            Prefill(doc->m_SavedData);
            m_file.SetTestData(&doc->m_SavedData);
            EXPECT_EQ(m_file.ParseORG(path, doc.get(), false), CFileORG::kNotATestFile);
            EXPECT_EQ(doc->m_SavedData.m_vData.size(), 1u);
            EXPECT_TRUE(doc->m_SavedData.m_vOrgData.empty());
            EXPECT_EQ(doc->m_SavedData.m_vData[0].m_fLoad, 77.0f);
        }
        {
            std::unique_ptr<CQEL_VZIVDoc> doc;
            const std::string path = WriteBytes("foreign.QEL", bytes);
            EXPECT_EQ(Parse(path, true, doc), -2) << "no binary layout: handed to the text import";
            CTestData rec;
            Prefill(rec);
            CFileQEL importer(&rec);
            EXPECT_EQ(importer.ImportText(path), CFileQEL::kNotAText);
            ExpectUntouched(rec);
        }
    }
    EXPECT_TRUE(m_messages.empty());
    const std::string folder = Path("folder.QEL");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    std::unique_ptr<CQEL_VZIVDoc> doc;
    EXPECT_EQ(Parse(folder, true, doc), 0);
    EXPECT_EQ(m_messages, std::vector<std::string>{"不能打开文件!"});
}

// A test text in UTF-16 (with or without its byte-order mark, either byte order) holds zero
// bytes: it does not decode to the layout's lines and is refused, not read as rows of zeros.
TEST_F(FileOrgTest, TextsInUtf16AreRefused) {
    const std::string utf8 = platform::text::GbkToUtf8(ReadBytes(Fixture("text/text_sample.qel")));
    const QString text = QString::fromStdString(utf8);
    ASSERT_FALSE(text.isEmpty());
    struct Case {
        const char* what;
        bool bigEndian, mark;
    };
    for (const Case c : {Case{"UTF-16BE", true, false}, Case{"UTF-16BE with mark", true, true},
                         Case{"UTF-16LE", false, false}, Case{"UTF-16LE with mark", false, true}}) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.mark ? (c.bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (const QChar ch : text) {
            const char hi = static_cast<char>(ch.unicode() >> 8), lo = static_cast<char>(ch.unicode() & 0xFF);
            bytes += c.bigEndian ? std::string{hi, lo} : std::string{lo, hi};
        }
        CTestData rec;
        Prefill(rec);
        CFileQEL importer(&rec);
        EXPECT_EQ(importer.ImportText(WriteBytes("utf16.qel", bytes)), CFileQEL::kNotAText);
        ExpectUntouched(rec);
    }
    // The same text in the code page it was written in is a test.
    CTestData rec;
    CFileQEL importer(&rec);
    EXPECT_EQ(importer.ImportText(Fixture("text/text_sample.qel")), 1);
}

// The reading lines decide whether a text is a test: lines that are no readings next to
// readings are kept as the layout has them, but a text without one reading is no test.
TEST_F(FileOrgTest, ATextWithoutOneReadingIsNoTest) {
    const std::string head = ReadBytes(Fixture("text/text_16_lines.qel"));
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < head.size();) {
        const std::size_t nl = head.find('\n', start);
        lines.push_back(head.substr(start, nl == std::string::npos ? std::string::npos : nl + 1 - start));
        start = nl == std::string::npos ? head.size() : nl + 1;
    }
    ASSERT_EQ(lines.size(), 16u);
    std::string info;
    for (std::size_t i = 0; i < 15; ++i)
        info += lines[i];
    const struct {
        const char* readings;
        int result;
        std::size_t rows;
    } cases[] = {
        {"100 08:30:00 1.25 12.5\r\n", 1, 1},
        {"100 8:30 1.25 12.5\r\nnot a reading at all\r\n", 1, 2},
        {"-5 08:30:00 1.25\r\n", 1, 1},
        {".5 08:30:00 1.25\r\n", 1, 1},
        {"\r\n", 1, 0}, // no line of three fields: nothing to judge by
        {"not a reading at all\r\nnor is this one\r\n", CFileQEL::kNotAText, 0},
        {"100 kN 08:30:00\r\n", CFileQEL::kNotAText, 0},
        {"5 0 obj\r\n<< /Length 44 >>\r\n", CFileQEL::kNotAText, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readings);
        CTestData rec;
        CFileQEL importer(&rec);
        EXPECT_EQ(importer.ImportText(WriteBytes("lines.qel", info + c.readings)), c.result);
        EXPECT_EQ(rec.m_vData.size(), c.rows);
    }
}

// A FIFO named as a test file is refused at once: its open would wait for a writer for ever.
// Guarded: a read that hangs is released and fails. A folder stays an open that fails.
TEST_F(FileOrgTest, PathsThatAreNotRegularFilesAreRefusedWithoutWaiting) {
    const std::string fifo = Path("pipe.ORG");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto guarded = [&fifo](auto read) {
        auto done = std::async(std::launch::async, read);
        if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // let the hanging open go on to its end: a writer comes and leaves
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            done.wait();
            ADD_FAILURE() << "the read waited on the FIFO";
            return -100;
        }
        return done.get();
    };
    for (const std::string& path : {fifo, Path("pipe.QEL")}) {
        SCOPED_TRACE(path);
        if (path != fifo) {
            ASSERT_EQ(::symlink(fifo.c_str(), path.c_str()), 0); // a link to it is no better
        }
        for (const bool bSave : {false, true}) {
            std::unique_ptr<CQEL_VZIVDoc> doc;
            EXPECT_EQ(guarded([&] { return Parse(path, bSave, doc); }), CFileORG::kNotATestFile) << bSave;
        }
        CTestData rec;
        Prefill(rec);
        CFileQEL importer(&rec);
        EXPECT_EQ(guarded([&] { return importer.ImportText(path); }), 0);
        ExpectUntouched(rec);
        EXPECT_EQ(guarded([&] { return m_file.ParseBoxFile(path); }), CFileORG::kNotATestFile);
    }
    EXPECT_TRUE(m_messages.empty());
    const std::string folder = Path("folder.QEL");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    std::unique_ptr<CQEL_VZIVDoc> doc;
    EXPECT_EQ(Parse(folder, true, doc), 0);
    EXPECT_EQ(m_messages, std::vector<std::string>{"不能打开文件!"});
}
