// The times of a file's rows are read with the rows: a test without interval tables, timed by
// its readings' own times, has the durations a record of the same rows has, in both layouts,
// whatever its times hold (new days, a missing or unreadable time, years far from today's).
#include "fileorg_fixture.h"

#include "platform/core/oledate.h"

#include <string>
#include <vector>

namespace {

// The rows of a test of several levels, a reading every few minutes over some days, with times
// the durations cannot read among them.
std::vector<Data_Struct> Rows() {
    std::vector<Data_Struct> rows;
    const platform::OleDateTime start(2024, 3, 7, 22, 0, 0);
    for (int i = 0; i < 400; ++i) {
        Data_Struct r;
        r.m_fControlLoad = 100.0f * float(1 + i / 37);
        r.m_fLoad = r.m_fControlLoad + 0.5f;
        r.m_fOilPressure = r.m_fLoad * 0.01f;
        r.m_fDisp[0] = 0.01f * float(i);
        r.m_fDisp[1] = 0.02f * float(i);
        r.m_strTime = start.AddSeconds(7LL * 60 * i + (i % 5) * 13).Format();
        rows.push_back(r);
    }
    rows[50].m_strTime = "2024-03-08 25:00:00"; // an hour past the day's end
    rows[51].m_strTime = "2024-03-08 07:0a:00";
    rows[120].m_strTime = "";
    rows[200].m_strTime = "1901-01-01 00:00:00"; // a year far before today's
    rows[201].m_strTime = "2100-01-01 00:00:00"; // and after
    rows[202].m_strTime = "2024-03-09 01:02:03";
    return rows;
}

} // namespace

TEST_F(FileOrgTest, RowsReadFromAFileHaveTheDurationsOfTheirTimes) {
    for (bool vz6 : {false, true}) {
        SCOPED_TRACE(vz6 ? "VZ6" : "VZ5A");
        const std::string path = Path(vz6 ? "times_vz6.qel" : "times_vz5a.qel");
        {
            CQEL_VZIVDoc doc;
            doc.m_nVZ6Mode = vz6 ? 1 : 0;
            doc.BuildStandardCatalogue();
            doc.SetDefaultChannelCodes();
            std::fill(std::begin(doc.m_DataSetDlg.m_nLoadTime), std::end(doc.m_DataSetDlg.m_nLoadTime), 0);
            std::fill(std::begin(doc.m_DataSetDlg.m_nUnloadTime), std::end(doc.m_DataSetDlg.m_nUnloadTime),
                      0);
            CTestData& t = doc.m_TestData;
            for (int c = 0; c < 16; ++c) {
                t.m_bChannelUsed[c] = c < 2;
                t.m_cChannelFlag[c] = c < 2 ? 'T' : 'F';
            }
            for (const Data_Struct& r : Rows())
                t.m_vData.push_back(r);
            if (vz6)
                t.m_vRawData = t.m_vData;
            CFileORG file;
            file.SetTestData(&doc.m_SavedData);
            ASSERT_EQ(vz6 ? file.WriteVZ6File(path, &doc, true) : file.WriteVZ5AFile(path, &doc, true), 0);
        }
        std::unique_ptr<CQEL_VZIVDoc> doc;
        ASSERT_EQ(Parse(path, true, doc), 1);
        doc->SetDefaultChannelCodes();
        CTestData read(doc->m_SavedData);
        read.RebuildTables();
        ASSERT_TRUE(read.m_bTimedByReadings);
        // the same rows set one by one, their times read as they are set
        CTestData made(read);
        made.m_vData.clear();
        for (const Data_Struct& r : std::as_const(read.m_vData)) {
            Data_Struct copy = r;
            copy.m_strTime = r.m_strTime.str();
            made.m_vData.push_back(copy);
        }
        made.m_bRefilter = true;
        made.RebuildTables();
        ASSERT_EQ(read.m_vData.size(), 400u);
        EXPECT_EQ(std::vector<int32_t>(read.m_vMinute.begin(), read.m_vMinute.end()),
                  std::vector<int32_t>(made.m_vMinute.begin(), made.m_vMinute.end()));
        EXPECT_EQ(read.m_vLevelMinutes, made.m_vLevelMinutes);
        EXPECT_EQ(read.m_vTotalMinutes, made.m_vTotalMinutes);
        // and the durations are those of the times' texts: a reading 7 minutes after the one
        // before it, in a level of readings that all have their times
        EXPECT_EQ(read.m_vMinute[2] - read.m_vMinute[1], 7);
        for (std::size_t i = 0; i < read.m_vData.size(); ++i) {
            int64_t kept = 0, text = 0;
            const TimeText& t = std::as_const(read.m_vData)[i].m_strTime;
            ASSERT_EQ(t.CalendarSeconds(kept), TimeText::ReadCalendarSeconds(t.view(), text)) << i;
            ASSERT_EQ(kept, text) << i;
        }
    }
}
