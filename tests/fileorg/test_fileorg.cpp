/*
 * Checks how a test file is recognised by its leading text, what a parse leaves in the document,
 * and which names autosaves and project groups get. Most tests go through the fixture's Parse,
 * which builds a new document, points the shared reader at its saved record and returns the
 * reader's code. In these tests 1 means read, 0 not opened or empty, and negative codes a refused
 * layout. The quick-read flag and the project-name reader are static state, so a test that changes
 * either relies on it being put back.
 */
#include "fileorg_fixture.h"

#include "document/projectname.h"
#include "record/commonfunc.h"

#include "platform/core/paths.h"

namespace {

std::string Padded(const std::string& header, std::size_t n = 40) {
    std::string s = header;
    // Fills with blanks up to n, but would also cut a longer header. The autosave header below has
    // 35 characters, so it gains 5 blanks.
    s.resize(n, ' ');
    return s;
}

} // namespace

TEST_F(FileOrgTest, OpeningFailuresGiveZero) {
    std::unique_ptr<CQEL_VZIVDoc> doc;
    EXPECT_EQ(Parse(Path("missing.qel"), true, doc), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "不能打开文件!");

    // Cleared so that the count below covers the folder alone and not the missing file's message
    // too.
    m_messages.clear();
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.qel"));
    EXPECT_EQ(Parse(Path("folder.qel"), true, doc), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "不能打开文件!");

    m_messages.clear();
    // An empty file opens, so it gives the same 0 without a message; only the message list tells
    // the two outcomes apart.
    EXPECT_EQ(Parse(WriteBytes("empty.qel", ""), true, doc), 0);
    EXPECT_TRUE(m_messages.empty());
}

// Classification by the leading text, for document files (bSave) and ".ORG" files.
TEST_F(FileOrgTest, ClassificationTable) {
    struct Case {
        const char* name;
        std::string bytes;
        bool bSave;
        int expected;
    };
    const std::string autosave = "QEL-VZ5A-2.3.0-20130618-2.3.60222BG";
    // Expected codes: -1 for VZIV wholly in upper or lower case, -2 for a text with no known
    // header, -3 for a product-style header whose model, version, date or way of opening does not
    // fit.
    const std::vector<Case> cases = {
        {"VZIV", "VZIV-1.0" + std::string(20, '\0'), true, -1},
        {"vziv", "vziv-1.0" + std::string(20, '\0'), false, -1},
        {"mixed-case vzIV is not refused", "vzIV text", true, -2},
        {"bad is not VZ5A", "bad header", true, -2},
        {"unknown with bSave", "hello world", true, -2},
        {"VZ6 at position 0", "VZ6 something", true, -2},
        {"VZ6 inside a text, not in the header", "Test VZ6 report", true, -2},
        {"VZ6 mark under another product word", "ABC-VZ6D-5.0.1-20220415", true, -3},
        {"autosave header as document", Padded(autosave) + std::string(10, '\0'), true, -3},
        {"model VZ with version 1", Padded("QEL-VZ-1.2.9-20180724") + std::string(10, '\0'), true, -3},
        {"empty model", Padded("QEL--4.2.9-20180724") + std::string(10, '\0'), true, -3},
        {"version 4 with another model", Padded("QEL-VZ5A-4.2.9-20180724") + std::string(10, '\0'), false,
         -3},
        {"version 2 as document", Padded("QEL-VZ-2.3.0-20180724") + std::string(10, '\0'), true, -3},
        {"no date", Padded("QEL-VZ-4.2.9") + std::string(10, '\0'), true, -3},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CQEL_VZIVDoc> doc;
        // Each pass overwrites case.bin, and Parse replaces the document, so no case sees what the
        // one before it left.
        EXPECT_EQ(Parse(WriteBytes("case.bin", c.bytes), c.bSave, doc), c.expected) << c.name;
    }
}

TEST_F(FileOrgTest, LeadingTextAndVersionFlag) {
    std::unique_ptr<CQEL_VZIVDoc> doc;
    EXPECT_EQ(Parse(Fixture("vz5a/save_329_axis.qel"), true, doc), 1);
    EXPECT_EQ(doc->m_bOldFileVersion, 1);
    EXPECT_EQ(doc->m_nVZ6Mode, 0);
    // The header proper is 21 characters long; the comparison stops there, so whatever follows it
    // in the line does not matter.
    EXPECT_EQ(doc->m_SavedData.m_strInfo[0].substr(0, 21), "QEL-VZ-3.2.9-20180724");

    EXPECT_EQ(Parse(Fixture("vz5a/save_429.qel"), true, doc), 1);
    EXPECT_EQ(doc->m_bOldFileVersion, 0);
}

TEST_F(FileOrgTest, AutosaveHeaderReadsAsOrgFile) {
    std::unique_ptr<CQEL_VZIVDoc> doc;
    // The same bytes give both results: only bSave differs, so version 2.3 is refused as a
    // document and read as an ".ORG" file.
    EXPECT_EQ(Parse(Fixture("vz5a/auto_230.org"), true, doc), -3);
    EXPECT_EQ(Parse(Fixture("vz5a/auto_230.org"), false, doc), 1);
    EXPECT_EQ(doc->m_SavedData.m_vData.size(), 3u);
}

TEST_F(FileOrgTest, QuickReadTakesTypeAndProjectOnly) {
    // Must be set before Parse. The fixture's TearDown clears it, so later tests read whole files
    // again.
    CFileORG::s_bQuickRead = true;
    std::unique_ptr<CQEL_VZIVDoc> doc;
    EXPECT_EQ(Parse(Fixture("vz5a/save_429.qel"), true, doc), 1);
    EXPECT_EQ(doc->m_InitSetDlg.m_strProjectName, "Harbour bridge");
    EXPECT_EQ(doc->m_InitSetDlg.m_strPileNo, "101");
    // A full read of this same file gives 3 rows, so an empty list shows that the quick read
    // stopped before the readings.
    EXPECT_TRUE(doc->m_SavedData.m_vData.empty());
}

TEST_F(FileOrgTest, AutosavePathStaysInProgramPileFolder) {
    std::string dir = platform::paths::ProgramDir();
    // The program folder may come with or without a closing slash; one is added only when needed,
    // so the expected path never has two.
    if (dir.back() != '/')
        dir += '/';
    EXPECT_EQ(CFileORG::AutosavePath("101"), dir + "Pile/101.org");
    const std::string p = CFileORG::AutosavePath("../../etc/x");
    // A match at position 0 means the path starts with the Pile folder. The next check finds no
    // further slash, so the name "../../etc/x" has become a single file name that cannot climb
    // out.
    EXPECT_EQ(p.rfind(dir + "Pile/", 0), 0u);
    EXPECT_EQ(p.find('/', (dir + "Pile/").size()), std::string::npos);
}

TEST_F(FileOrgTest, DocumentFileObjectReadsIntoSavedRecord) {
    CQEL_VZIVDoc doc;
    // The document's own reader is used here without SetTestData, so it must already point at the
    // saved record, not at the running test's m_TestData.
    ASSERT_EQ(doc.m_FileORG.m_pTestData, &doc.m_SavedData);
    EXPECT_EQ(doc.m_FileORG.ParseORG(Fixture("vz5a/save_429.qel"), &doc, true), 1);
    EXPECT_EQ(doc.m_SavedData.m_vData.size(), 3u);
    EXPECT_TRUE(doc.m_TestData.m_vData.empty());
}

// The report mode's file groups read each file's project name from its head in a temporary
// document: files of projects P, Q, P give P (third), P (first), Q.
TEST_F(FileOrgTest, FileGroupsReadTheProjectNameOfEachFile) {
    std::vector<std::string> paths;
    for (const char* project : {"P", "Q", "P"}) {
        CQEL_VZIVDoc doc;
        doc.m_InitSetDlg.m_strProjectName = project;
        CFileORG file;
        file.SetTestData(&doc.m_SavedData);
        // Numbered from the paths collected so far: pile1 and pile3 belong to P, pile2 to Q.
        const std::string path = Path("pile" + std::to_string(paths.size() + 1) + ".qel");
        ASSERT_EQ(file.WriteVZ5AFile(path, &doc, true), 0);
        paths.push_back(path);
    }
    EXPECT_EQ(docfile::ReadProjectName(paths[1]), "Q");
    CCommonFunc::SetProjectNameReader(&docfile::ReadProjectName);
    const std::vector<ProNameClassify> groups = CCommonFunc().GroupFilesByProject(paths);
    // The reader is held statically, so it is taken out again before the checks, where a failed
    // ASSERT would leave the test early.
    CCommonFunc::SetProjectNameReader(nullptr);
    ASSERT_EQ(groups.size(), 3u);
    // Within a project the later file comes first, so P gives pile3, then pile1. Group numbers
    // start at 1 and are shared by files of one project, hence 1, 1, 2.
    EXPECT_EQ(groups[0].strFilePath, paths[2]);
    EXPECT_EQ(groups[1].strFilePath, paths[0]);
    EXPECT_EQ(groups[2].strFilePath, paths[1]);
    EXPECT_EQ(groups[0].nGroup, 1);
    EXPECT_EQ(groups[1].nGroup, 1);
    EXPECT_EQ(groups[2].nGroup, 2);
    EXPECT_FALSE(CFileORG::s_bQuickRead); // the quick read is only for the name
}
