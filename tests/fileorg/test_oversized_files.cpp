// A file far larger than any test, without the mark of a binary layout, is refused from its size
// and its first bytes: it is never read into memory (the files here are a terabyte, holes only).
#include "fileorg_fixture.h"

#include "document/fileqel.h"
#include "record/testdata.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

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
        EXPECT_EQ(Parse(path, bSave, doc), bSave ? -2 : 0) << name;
        CTestData rec;
        rec.m_strInfo[0] = "kept";
        CFileQEL importer(&rec);
        EXPECT_EQ(importer.ImportText(path), 0) << name;
        EXPECT_EQ(rec.m_strInfo[0], "kept");
        EXPECT_TRUE(rec.m_vData.empty());
    }
    EXPECT_TRUE(m_messages.empty());
}
