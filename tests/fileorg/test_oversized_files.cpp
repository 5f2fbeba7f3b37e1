// A file far larger than any test, without the mark of a binary layout, is refused from its size
// and its first bytes: it is never read into memory (the files here are a terabyte, holes only).
#include "fileorg_fixture.h"

#include "document/fileqel.h"
#include "document/projectname.h"
#include "record/testdata.h"

#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

// Makes the file `size` bytes long, the bytes added holes (zeros that take no room).
void Extend(const std::string& path, off_t size) {
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

std::string Sparse(const std::string& path, const std::string& head, off_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return path;
}

} // namespace

TEST(OversizedFiles, BinaryMarksAreTheLeadingTextsOfTheBinaryLayouts) {
    const struct {
        std::string_view head;
        bool marked;
    } cases[] = {
        {"QEL-VZ6D-5.0.1", true}, {"qel-VZ5A", true},  {"BAD-VZ", true},     {"VZIV-1", true},
        {"vziv", true},           {"ABC-VZ6D", true},  {"VZ6-QEL", false},   {"\x89PNG\r\n", false},
        {"Vziv", false},          {"bad-VZ", false},   {std::string_view("QE\0L-VZ6", 8), false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasBinaryTestMark(c.head), c.marked) << c.head;
}

TEST_F(FileOrgTest, FilesFarLargerThanAnyTestAreRefusedUnread) {
    constexpr off_t kTerabyte = off_t{1} << 40;
    const std::string garbage = "\x89garbage\x01\x02 line\n";
    for (const char* name : {"big.QEL", "big.ORG"}) {
        const std::string path = Sparse(Path(name), garbage, kTerabyte);
        std::unique_ptr<CQEL_VZIVDoc> doc;
        const bool bSave = std::string(name) == "big.QEL";
        // as a document file it is handed to the text import, which refuses it in turn
        EXPECT_EQ(Parse(path, bSave, doc), bSave ? -2 : CFileORG::kNotATestFile) << name;
        CTestData rec;
        rec.m_strInfo[0] = "kept";
        CFileQEL importer(&rec);
        EXPECT_EQ(importer.ImportText(path), CFileQEL::kNotAText) << name;
        EXPECT_EQ(rec.m_strInfo[0], "kept");
        EXPECT_TRUE(rec.m_vData.empty());
    }
    EXPECT_TRUE(m_messages.empty());
}

// A file with a valid test-file header but far larger than the test its own counts describe is
// refused from its size and a few of its fields, before it is read (a terabyte here: read whole
// it could not even be held). The same test as written is read.
TEST_F(FileOrgTest, TestFilesFarLargerThanTheirOwnTestAreRefusedUnread) {
    constexpr off_t kTerabyte = off_t{1} << 40;
    struct Case {
        bool vz6, bSave;
    };
    for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
        SCOPED_TRACE(testing::Message() << (c.vz6 ? "VZ6" : "VZ5A") << (c.bSave ? " save" : " autosave"));
        CQEL_VZIVDoc src;
        src.m_nVZ6Mode = c.vz6 ? 1 : 0;
        src.BuildStandardCatalogue();
        src.m_SensorSetDlg.m_bChannel[0] = 1;
        AddReadings(src.m_TestData, {{100, "08:00:00"}, {100, "08:05:00"}, {200, "08:10:00"}});
        m_file.SetTestData(&src.m_SavedData);
        const std::string path = Path(c.bSave ? "t.qel" : "t.org");
        ASSERT_EQ(c.vz6 ? m_file.WriteVZ6File(path, &src, c.bSave) : m_file.WriteVZ5AFile(path, &src, c.bSave), 0);
        std::unique_ptr<CQEL_VZIVDoc> doc;
        ASSERT_EQ(Parse(path, c.bSave, doc), 1);
        for (const off_t size : {off_t{200} << 20, kTerabyte}) {
            Extend(path, size);
            EXPECT_EQ(Parse(path, c.bSave, doc), CFileORG::kNotATestFile) << size;
            EXPECT_TRUE(doc->m_SavedData.m_vData.empty());
        }
    }
    // A debug-build file is refused for its mark whatever its size.
    std::unique_ptr<CQEL_VZIVDoc> doc;
    EXPECT_EQ(Parse(Sparse(Path("big_vziv.QEL"), "VZIV-1.0", kTerabyte), true, doc), -1);
    EXPECT_TRUE(m_messages.empty());
}

// A large test is read whole when its counts describe all of it: here the raw rows that the
// writer's mark 10 leaves to run to the end of the file, more of them than the size from which
// the counts are looked at.
TEST_F(FileOrgTest, ALargeFileThatItsCountsDescribeIsRead) {
    CQEL_VZIVDoc src;
    src.BuildStandardCatalogue();
    src.m_SensorSetDlg.m_bChannel[0] = 1;
    AddReadings(src.m_TestData, {{100, "08:00:00"}, {200, "08:10:00"}});
    src.m_TestData.m_vRawData.push_back(Reading(10, "07:59:00"));
    m_file.SetTestData(&src.m_SavedData);
    const std::string path = Path("raw.qel");
    ASSERT_EQ(m_file.WriteVZ5AFile(path, &src, true), 0);
    const off_t written = static_cast<off_t>(ReadBytes(path).size());
    constexpr off_t kRawRow = 95 + 32;
    const off_t added = kMaxUnmarkedTestFileBytes / kRawRow + 1000;
    Extend(path, written + added * kRawRow);
    std::unique_ptr<CQEL_VZIVDoc> doc;
    ASSERT_EQ(Parse(path, true, doc), 1);
    EXPECT_EQ(doc->m_SavedData.m_vRawData.size(), static_cast<std::size_t>(1 + added));
    EXPECT_EQ(doc->m_SavedData.m_vData.size(), 2u);
}

namespace {
// Writes the int32 at `pos` of the file (the file grows with a hole when `pos` lies past its end).
void PutI32(const std::string& path, off_t pos, int32_t v) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, &v, 4, pos), 4);
    ::close(fd);
}
} // namespace

// Files whose counts describe a test beyond the layout's limits (billions of rows, as a damaged or
// crafted file says) are refused from their counts before anything is allocated for them, whether
// or not the file is as large as its counts say (here holes only, up to a terabyte). The memory
// for reading is held at one megabyte: a file that were read would be refused for it instead.
TEST_F(FileOrgTest, CountsBeyondTheLayoutsLimitsAreRefusedBeforeAnythingIsRead) {
    CQEL_VZIVDoc src;
    src.BuildStandardCatalogue();
    src.m_SensorSetDlg.m_bChannel[0] = 1;
    AddReadings(src.m_TestData, {{100, "08:00:00"}, {200, "08:10:00"}});
    src.m_TestData.m_vRawData.push_back(Reading(10, "07:59:00"));
    m_file.SetTestData(&src.m_SavedData);
    src.m_nVZ6Mode = 1;
    const std::string vz6 = Path("t6.qel");
    ASSERT_EQ(m_file.WriteVZ6File(vz6, &src, true), 0);
    src.m_nVZ6Mode = 0;
    const std::string vz5a = Path("t5.qel");
    ASSERT_EQ(m_file.WriteVZ5AFile(vz5a, &src, true), 0);
    const std::string vz6Bytes = ReadBytes(vz6), vz5aBytes = ReadBytes(vz5a);
    const off_t dataPos = I32At(vz6Bytes, 0x54), logPos = I32At(vz6Bytes, 0x58);
    constexpr int32_t kBillions = 0x7FFFFFFF;
    constexpr off_t kTerabyte = off_t{1} << 40;
    CFileORG::s_nMemoryForReading = 1 << 20;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        int result;
    } cases[] = {
        {"VZ6: three blocks of 2^31 rows in a terabyte",
         [&](const std::string& p) {
             off_t pos = dataPos;
             for (const off_t width : {127, 135, 135}) {
                 PutI32(p, pos, kBillions);
                 pos += 4 + off_t{kBillions} * width;
             }
             Extend(p, kTerabyte);
         },
         0},
        {"VZ6: a block of 16.9 million rows, the file as large as they are",
         [&](const std::string& p) {
             PutI32(p, dataPos, 16900000);
             Extend(p, dataPos + 4 + off_t{16900000} * 127 + 8);
         },
         0},
        {"VZ6: a log of 2^31 entries in a terabyte",
         [&](const std::string& p) {
             PutI32(p, logPos, kBillions);
             Extend(p, kTerabyte);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteBytes("hostile.qel", vz6Bytes);
        c.make(path);
        std::unique_ptr<CQEL_VZIVDoc> doc;
        EXPECT_EQ(Parse(path, true, doc), c.result);
        EXPECT_TRUE(doc->m_SavedData.m_vData.empty());
        QFile::remove(QString::fromStdString(path));
    }
    // VZ5A: raw rows past the layout's limit, the file as large as they are (272 GB of holes).
    {
        const std::string path = WriteBytes("hostile5.qel", vz5aBytes);
        // the raw-row field: the writer's mark 10, then its one raw row (95 bytes, 32 of pressures)
        const off_t rawCount = off_t(vz5aBytes.size()) - 127 - 4;
        ASSERT_EQ(I32At(vz5aBytes, std::size_t(rawCount)), 10);
        PutI32(path, rawCount, kBillions);
        Extend(path, rawCount + 4 + off_t{kBillions} * 127);
        std::unique_ptr<CQEL_VZIVDoc> doc;
        EXPECT_EQ(Parse(path, true, doc), CFileORG::kNotATestFile);
        EXPECT_TRUE(doc->m_SavedData.m_vRawData.empty());
        QFile::remove(QString::fromStdString(path));
    }
    CFileORG::s_nMemoryForReading = 0;
    EXPECT_TRUE(m_messages.empty());
}

// A test that its counts describe rightly but that needs more memory than reading may take is
// refused (kReadFailed) before it is read, the record as it was; the project name of the grouping
// pass comes from the file's head alone and is read all the same.
TEST_F(FileOrgTest, ATestLargerThanTheMemoryIsRefusedButItsProjectIsNamed) {
    for (const bool vz6 : {false, true}) {
        SCOPED_TRACE(vz6 ? "VZ6" : "VZ5A");
        CQEL_VZIVDoc src;
        src.m_nVZ6Mode = vz6 ? 1 : 0;
        src.BuildStandardCatalogue();
        src.m_InitSetDlg.m_strProjectName = "工程 Z";
        src.m_SensorSetDlg.m_bChannel[0] = 1;
        Readings readings;
        for (int i = 0; i < 1000; ++i)
            readings.push_back({100.0f * float(1 + i / 100), "08:00:00"});
        AddReadings(src.m_TestData, readings);
        m_file.SetTestData(&src.m_SavedData);
        const std::string path = Path("big.qel");
        ASSERT_EQ(vz6 ? m_file.WriteVZ6File(path, &src, true) : m_file.WriteVZ5AFile(path, &src, true), 0);
        ASSERT_GT(ReadBytes(path).size(), 64u * 1024) << "larger than the head that names the project";
        CFileORG::s_nMemoryForReading = 64 * 1024;
        std::unique_ptr<CQEL_VZIVDoc> doc;
        EXPECT_EQ(Parse(path, true, doc), CFileORG::kReadFailed);
        EXPECT_TRUE(doc->m_SavedData.m_vData.empty());
        EXPECT_EQ(docfile::ReadProjectName(path), "工程 Z");
        CFileORG::s_nMemoryForReading = 0;
        EXPECT_EQ(Parse(path, true, doc), 1);
        EXPECT_EQ(doc->m_SavedData.m_vData.size(), 1000u);
    }
}

// A VZ6 test whose sections do not meet (a gap between its rows and its log, the offsets moved
// past it) is refused as damaged from its offsets and counts before anything is read: here even
// where reading it would take more memory than reading may (it was read whole, then refused).
TEST_F(FileOrgTest, AVz6TestWhoseSectionsDoNotMeetIsRefusedUnread) {
    CQEL_VZIVDoc src;
    src.m_nVZ6Mode = 1;
    src.BuildStandardCatalogue();
    src.m_SensorSetDlg.m_bChannel[0] = 1;
    Readings readings;
    for (int i = 0; i < 1000; ++i)
        readings.push_back({100.0f * float(1 + i / 100), "08:00:00"});
    AddReadings(src.m_TestData, readings);
    m_file.SetTestData(&src.m_SavedData);
    const std::string path = Path("gap.qel");
    ASSERT_EQ(m_file.WriteVZ6File(path, &src, true), 0);
    std::string bytes = ReadBytes(path);
    int32_t logPos = 0, axisPos = 0;
    std::memcpy(&logPos, bytes.data() + 0x58, 4);
    std::memcpy(&axisPos, bytes.data() + 0x5C, 4);
    ASSERT_GT(logPos, 0);
    bytes.insert(std::size_t(logPos), std::string(135, '\0'));
    logPos += 135;
    std::memcpy(bytes.data() + 0x58, &logPos, 4);
    if (axisPos > 0) {
        axisPos += 135;
        std::memcpy(bytes.data() + 0x5C, &axisPos, 4);
    }
    ASSERT_EQ(WriteBytes("gap.qel", bytes), path);
    std::unique_ptr<CQEL_VZIVDoc> doc;
    CFileORG::s_nMemoryForReading = 64 * 1024;
    EXPECT_EQ(Parse(path, true, doc), 0);
    CFileORG::s_nMemoryForReading = 0;
    EXPECT_EQ(Parse(path, true, doc), 0);
    EXPECT_TRUE(doc->m_SavedData.m_vData.empty());
}
