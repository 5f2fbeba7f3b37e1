#include "document/fileqel.h"

#include "platform/core/text.h"
#include "record/testdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace {

std::string Fixture(const std::string& name) {
    return std::string(QEL_FIXTURES_DIR) + "/text/" + name;
}

} // namespace

TEST(FileQEL, TrimRightBlanksDropsBlanksOnly) {
    const struct {
        std::string in;
        const char* out;
    } cases[] = {
        {"Project name A", "Project name A"}, // no trailing blank: the last word stays
        {"Project name A   ", "Project name A"},
        {"   ", ""},
        {"word", "word"},
        {platform::text::Utf8ToGbk("工程 名称 "), "工程 名称"}, // decoded from the code page
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        CFileQEL::TrimRightBlanks(s);
        EXPECT_EQ(s, c.out);
    }
    std::string out = "x";
    EXPECT_EQ(CFileQEL::NarrowToText(nullptr, out), 0);
    EXPECT_EQ(CFileQEL::NarrowToText(platform::text::Utf8ToGbk("工程A").c_str(), out), 4);
    EXPECT_EQ(out, "工程A");
}

TEST(FileQEL, ImportsReadingLines) {
    CTestData rec;
    CFileQEL importer(&rec);
    ASSERT_EQ(importer.ImportText(Fixture("text_sample.qel")), 1);
    EXPECT_EQ(rec.m_strInfo[0], "工程 A");
    EXPECT_EQ(rec.m_strInfo[12], "单桩竖向抗压 0.12");
    EXPECT_EQ(std::string(rec.m_cChannelCode, 3), "223");
    EXPECT_EQ(std::string(rec.m_cChannelFlag, 3), "TTF");

    // The empty line and the line of two fields give no row and shift nothing.
    ASSERT_EQ(rec.m_vData.size(), 3u);
    ASSERT_EQ(rec.m_vOrgData.size(), 3u);
    const Data_Struct& a = rec.m_vData[0];
    EXPECT_EQ(a.m_fControlLoad, 100.0f);
    EXPECT_EQ(a.m_strTime, "08:30:00");
    EXPECT_EQ(a.m_fLoad, 1.25f);
    EXPECT_EQ(a.m_fDisp[0], 12.5f);
    EXPECT_EQ(a.m_fDisp[1], 0.1f); // a short number field is a number
    EXPECT_EQ(a.m_fDisp[2], 3.5f);
    for (int c = 3; c < 16; ++c)
        EXPECT_EQ(a.m_fDisp[c], 0.0f) << c;
    EXPECT_EQ(a.m_fOilPressure, -1.0f);
    EXPECT_EQ(a.m_nMinute, 0);
    for (float p : a.m_fPressure)
        EXPECT_EQ(p, NO_READING);

    // Two blanks separate like one; the time keeps its first eight characters; the fields past
    // the sixteenth gauge are dropped.
    const Data_Struct& b = rec.m_vData[1];
    EXPECT_EQ(b.m_fControlLoad, 200.0f);
    EXPECT_EQ(b.m_strTime, "08:40:00");
    EXPECT_EQ(b.m_fLoad, 2.5f);
    EXPECT_EQ(b.m_fDisp[0], 13.0f);
    EXPECT_EQ(b.m_fDisp[1], 0.25f);
    EXPECT_EQ(b.m_fDisp[15], 13.0f);

    EXPECT_EQ(rec.m_vData[2].m_fControlLoad, 300.0f);
    EXPECT_EQ(rec.m_vData[2].m_fDisp[0], 0.0f);

    // The original rows are the rows read, and stay so when the rows are edited.
    EXPECT_EQ(std::memcmp(std::as_const(rec.m_vOrgData).data(), std::as_const(rec.m_vData).data(),
                          3 * sizeof(Data_Struct)),
              0);
    rec.m_vData[0].m_fDisp[0] = 99.0f;
    rec.m_vData.erase(rec.m_vData.begin() + 1);
    ASSERT_EQ(rec.m_vOrgData.size(), 3u);
    EXPECT_EQ(std::as_const(rec.m_vOrgData)[0].m_fDisp[0], 12.5f);
    EXPECT_EQ(std::as_const(rec.m_vOrgData)[1].m_fControlLoad, 200.0f);

    // A record that holds rows takes the text's after them, in both lists.
    CFileQEL again(&rec);
    ASSERT_EQ(again.ImportText(Fixture("text_sample.qel")), 1);
    ASSERT_EQ(rec.m_vData.size(), 5u);
    ASSERT_EQ(rec.m_vOrgData.size(), 6u);
    EXPECT_EQ(std::as_const(rec.m_vData)[2].m_fControlLoad, 100.0f);
    EXPECT_EQ(std::as_const(rec.m_vData)[2].m_fDisp[0], 12.5f);
    EXPECT_EQ(std::as_const(rec.m_vOrgData)[3].m_fControlLoad, 100.0f);
    EXPECT_EQ(std::as_const(rec.m_vOrgData)[0].m_fDisp[0], 12.5f);
}

// Refused files leave the record as it was.
TEST(FileQEL, RefusedFiles) {
    const struct {
        const char* file;
        int result;
        std::size_t rows;
    } cases[] = {
        {"text_15_lines.qel", 0, 0},
        {"text_damaged_no_blank.qel", 0, 0},
        {"no_such_file.qel", 0, 0},
        {"text_16_lines.qel", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CTestData rec;
        rec.m_strInfo[0] = "kept";
        CFileQEL importer(&rec);
        EXPECT_EQ(importer.ImportText(Fixture(c.file)), c.result);
        EXPECT_EQ(rec.m_vData.size(), c.rows);
        EXPECT_EQ(rec.m_strInfo[0], c.result ? "工程 A" : "kept");
    }
}

// One test text saved in the system's GBK, in UTF-8 with its byte-order mark (an editor's save)
// and in UTF-8 without it: each is read in its own encoding, to the same information lines and
// rows.
TEST(FileQEL, TextsInUtf8AndGbkReadAlike) {
    const std::string gbk = [] {
        std::ifstream in(Fixture("text_sample.qel"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    const std::string utf8 = platform::text::GbkToUtf8(gbk);
    ASSERT_NE(utf8, gbk);
    CTestData expected;
    ASSERT_EQ(CFileQEL(&expected).ImportBytes(gbk.data(), gbk.size()), 1);
    ASSERT_EQ(expected.m_strInfo[0], "工程 A");
    for (const std::string& text : {std::string(), utf8}) {
        SCOPED_TRACE(text.empty() ? "with mark (the file)" : "without mark");
        CTestData rec;
        if (text.empty()) {
            ASSERT_EQ(CFileQEL(&rec).ImportText(Fixture("text_sample_utf8_bom.qel")), 1);
        } else {
            ASSERT_EQ(CFileQEL(&rec).ImportBytes(text.data(), text.size()), 1);
        }
        EXPECT_EQ(rec.m_strInfo, expected.m_strInfo);
        ASSERT_EQ(rec.m_vData.size(), expected.m_vData.size());
        for (std::size_t i = 0; i < rec.m_vData.size(); ++i)
            EXPECT_EQ(std::string(rec.m_vData[i].m_strTime), std::string(expected.m_vData[i].m_strTime));
    }
}
