// Files with more rows than the readers make and fill at a time: every row comes back in its
// place, the last stretch not whole.
#include "fileorg_fixture.h"

#include "platform/core/oledate.h"
#include "record/filebytes.h"

#include <algorithm>

namespace {

// Enough rows for several stretches, and a last stretch that is not whole.
constexpr int kRows = 3 * 4096 + 5;

// Rows that differ in every field, one of them with a time text outside ASCII.
RowVector LargeRows(int count) {
    RowVector rows;
    const platform::OleDateTime start(2024, 3, 7, 8, 0, 0);
    for (int i = 0; i < count; ++i) {
        Data_Struct r;
        r.m_fControlLoad = 100.0f * static_cast<float>(i / 12 % 30 + 1);
        r.m_strTime = start.AddSeconds(37LL * i).Format();
        r.m_fLoad = r.m_fControlLoad + 0.25f * static_cast<float>(i % 7);
        r.m_fOilPressure = 0.001f * static_cast<float>(i);
        r.m_nMinute = i % 120;
        for (int c = 0; c < 16; ++c)
            r.m_fDisp[c] = 0.01f * static_cast<float>(i % 1000) + 0.125f * static_cast<float>(c);
        for (int c = 0; c < 8; ++c)
            r.m_fPressure.Set(std::size_t(c), static_cast<float>(i) + 0.5f * static_cast<float>(c));
        rows.push_back(r);
    }
    rows[count / 2].m_strTime = "时间 08:00";
    return rows;
}

// The fields a file keeps of a row, as written (the minute marks are the reader's own).
void ExpectWrittenRows(const RowVector& got, const RowVector& written) {
    ASSERT_EQ(got.size(), written.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Data_Struct &a = got[i], &b = written[i];
        ASSERT_TRUE(a.m_fControlLoad == b.m_fControlLoad && a.m_fLoad == b.m_fLoad &&
                    a.m_fOilPressure == b.m_fOilPressure &&
                    std::equal(std::begin(a.m_fDisp), std::end(a.m_fDisp), std::begin(b.m_fDisp)))
            << "row " << i << " of " << got.size();
        if (i != got.size() / 2) { // the row with the text outside ASCII (below)
            ASSERT_EQ(a.m_strTime, b.m_strTime) << "row " << i;
        }
    }
}

} // namespace

// Both layouts, both variants: the live, original and raw rows of a large file are the written
// ones, every row in its place.
TEST_F(FileOrgTest, LargeFileReadsBackEveryRowInItsPlace) {
    struct Case {
        bool vz6, bSave;
    };
    for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
        SCOPED_TRACE(testing::Message() << (c.vz6 ? "VZ6" : "VZ5A") << (c.bSave ? " save" : " autosave"));
        CQEL_VZIVDoc src;
        src.m_nVZ6Mode = c.vz6 ? 1 : 0;
        src.BuildStandardCatalogue();
        for (int ch = 0; ch < 16; ++ch)
            src.m_SensorSetDlg.m_bChannel[ch] = 1;
        src.m_TestData.m_vData = LargeRows(kRows);
        src.m_TestData.m_vRawData = LargeRows(kRows + 1);
        m_file.SetTestData(&src.m_SavedData);
        const std::string path = Path(c.bSave ? "large.qel" : "large.org");
        ASSERT_EQ(
            c.vz6 ? m_file.WriteVZ6File(path, &src, c.bSave) : m_file.WriteVZ5AFile(path, &src, c.bSave), 0);

        std::unique_ptr<CQEL_VZIVDoc> doc;
        ASSERT_EQ(Parse(path, c.bSave, doc), 1);
        EXPECT_TRUE(m_messages.empty());

        const CTestData& rec = doc->m_SavedData;
        ExpectWrittenRows(rec.m_vData, src.m_TestData.m_vData);
        ExpectWrittenRows(rec.m_vOrgData, src.m_TestData.m_vData);
        ExpectWrittenRows(rec.m_vRawData, src.m_TestData.m_vRawData);
        if (c.vz6) {
            EXPECT_EQ(rec.m_vData[kRows / 2].m_strTime, "时间 08:00");
        }
    }
}

// The word-wise scan of the row time fields gives what a scan byte by byte gives: every place of
// the first zero byte (or none), with a byte outside ASCII before it, after it or nowhere.
TEST(FieldLengthTest, MatchesAByteScan) {
    for (std::size_t zero = 0; zero <= 19; ++zero) {
        for (std::size_t high = 0; high <= 20; ++high) {
            uint8_t field[19];
            for (std::size_t i = 0; i < 19; ++i)
                field[i] = static_cast<uint8_t>('0' + i);
            if (high < 19)
                field[high] = 0xB0;
            if (zero < 19)
                field[zero] = 0;
            std::size_t len = 0;
            bool ascii = true;
            for (; len < 19 && field[len] != 0; ++len)
                ascii = ascii && field[len] < 0x80;
            bool fastAscii = false;
            EXPECT_EQ(CByteReader::FieldLength<19>(field, fastAscii), len) << zero << " " << high;
            EXPECT_EQ(fastAscii, ascii) << zero << " " << high;
        }
    }
}
