// Files with more rows than one core reads: the readers split their rows into ranges read on
// several cores. The record must be the one a read on one core gives, every row in its place.
#include "fileorg_fixture.h"

#include "platform/core/oledate.h"
#include "platform/core/parallel.h"
#include "record/filebytes.h"

#include <algorithm>

namespace {

// Enough rows for several ranges, and a last range that is not whole.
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
            r.m_fPressure[c] = static_cast<float>(i) + 0.5f * static_cast<float>(c);
        rows.push_back(r);
    }
    rows[count / 2].m_strTime = "时间 08:00";
    return rows;
}

bool SameRow(const Data_Struct& a, const Data_Struct& b) {
    return a.m_fControlLoad == b.m_fControlLoad && a.m_strTime == b.m_strTime && a.m_fLoad == b.m_fLoad &&
           a.m_fOilPressure == b.m_fOilPressure && a.m_nMinute == b.m_nMinute &&
           a.m_nScheduled == b.m_nScheduled &&
           std::equal(std::begin(a.m_fDisp), std::end(a.m_fDisp), std::begin(b.m_fDisp)) &&
           std::equal(std::begin(a.m_fPressure), std::end(a.m_fPressure), std::begin(b.m_fPressure));
}

void ExpectSameRows(const RowVector& got, const RowVector& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_TRUE(SameRow(got[i], want[i])) << "row " << i << " of " << got.size();
}

} // namespace

// Both layouts, both variants: the live, original, raw and secondary rows of a large file read as
// on one core, and the times of the rows are the written ones.
TEST_F(FileOrgTest, LargeFileReadsAsOnOneCore) {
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

        std::unique_ptr<CQEL_VZIVDoc> doc, single;
        ASSERT_EQ(Parse(path, c.bSave, doc), 1);
        // A read from inside a parallel range runs on that one core.
        int result = 0;
        platform::ParallelFor(2, 1, [&](std::size_t begin, std::size_t) {
            if (begin == 0)
                result = Parse(path, c.bSave, single);
        });
        ASSERT_EQ(result, 1);
        EXPECT_TRUE(m_messages.empty());

        const CTestData &rec = doc->m_SavedData, &one = single->m_SavedData;
        ExpectSameRows(rec.m_vData, one.m_vData);
        ExpectSameRows(rec.m_vOrgData, one.m_vOrgData);
        ExpectSameRows(rec.m_vRawData, one.m_vRawData);
        ASSERT_EQ(rec.m_vData.size(), static_cast<std::size_t>(kRows));
        ASSERT_EQ(rec.m_vRawData.size(), static_cast<std::size_t>(kRows + 1));
        for (std::size_t i = 0; i < rec.m_vData.size(); ++i) {
            if (i != kRows / 2) {
                ASSERT_EQ(rec.m_vData[i].m_strTime, src.m_TestData.m_vData[i].m_strTime) << i;
            }
        }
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
