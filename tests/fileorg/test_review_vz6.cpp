#include "fileorg_fixture.h"
#include "platform/core/oledate.h"

#include <tuple>

namespace {

// Parameter fields of the sample test of tools/fixtures/make_vz6.py, one from each stretch of
// the parameter groups whose place depends on the layout variant.
void ExpectSampleParameters(const CQEL_VZIVDoc& doc) {
    EXPECT_EQ(doc.m_InitSetDlg.m_fCarryCapacity, 5400.0f);
    EXPECT_EQ(doc.m_InitSetDlg.m_strJackNum, "J-2");
    EXPECT_EQ(doc.m_InitSetDlg.m_strStartTime, "09:15:00");
    EXPECT_EQ(doc.m_InitSetDlg.m_InitSetAdd.m_fAddWeight, 12.5f);
    const CDataSetDlg& scheme = doc.m_DataSetDlg;
    EXPECT_EQ(scheme.m_nMaintainTime, 60);
    EXPECT_EQ(scheme.m_nUnloadTime[8], 60);
    EXPECT_EQ(scheme.m_fMaxSubside, 60.0f);
    EXPECT_EQ(scheme.m_fMaxLoad, 5400.0f);
    EXPECT_EQ(scheme.m_nUnloadGread, 5);
    EXPECT_EQ(scheme.m_fPressureCoef, 0.125f);
    EXPECT_EQ(doc.m_SensorSetDlg.m_nDecimals, 3);
    EXPECT_EQ(scheme.m_fCustomUnload[3], 1080.0f);
    const CConversionDlg& conv = scheme.m_ConversionDlg;
    EXPECT_EQ(conv.m_nADH, 3800);
    EXPECT_EQ(conv.m_fShowKN[4], 5.1f);
    EXPECT_EQ(conv.m_fJackTableA[7], 7.0f);
    EXPECT_EQ(doc.m_SensorSetDlg.m_fGaugeDistance, 600.0f);
    EXPECT_EQ(doc.m_nSpeedBuzai, 25);
    EXPECT_EQ(doc.m_SavedData.m_vData.size(), 3u);
}

} // namespace

// The parameter layout follows the version class of the header; a file whose offset table shows
// the parameter groups of another class (the ".ORG" save-as of earlier releases wrote the 2.0.4
// groups under a 2.0.3 header) is read with the groups it holds.
TEST_F(FileOrgTest, Vz6ParameterLayoutOfTheFile) {
    const struct {
        const char* file;
        bool bSave;
    } cases[] = {
        {"vz6_203_org.org", false}, {"vz6_204_org.org", false}, {"vz6_203_header_204_layout.org", false},
        {"vz6_202.qel", true},      {"vz6_501_save.qel", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<CQEL_VZIVDoc> doc;
        ASSERT_EQ(Parse(Fixture(std::string("vz6/") + c.file), c.bSave, doc), 1);
        ExpectSampleParameters(*doc);
    }
}

// A one-decimal test under a DBJ15-60 standard, ended (its shown rows leave out the minute-0
// reading of each level), saved and opened again, twice: the file keeps every reading once, in
// order, the minute-0 reading of each level included.
TEST_F(FileOrgTest, Vz6DbjTestSavedAndReopenedKeepsEachLevelsMinuteZeroReading) {
    // The initial row, two readings at 100 kN (minute 0 and 5), two at 200 kN.
    const Readings readings = {
        {0, "07:59:00"}, {100, "08:00:30"}, {100, "08:05:30"}, {200, "08:06:00"}, {200, "08:11:00"}};
    CQEL_VZIVDoc doc;
    doc.m_nVZ6Mode = 1;
    doc.m_InitSetDlg.m_nExpType = 0;
    doc.BuildStandardCatalogue();
    for (int s = 0; s < static_cast<int>(doc.m_ExpList[0].m_GuiFanList.size()) && !doc.IsDBJ1560Standard(); ++s)
        doc.m_DataSetDlg.m_nStandard = s;
    ASSERT_TRUE(doc.IsDBJ1560Standard());
    AddReadings(doc.m_TestData, readings);
    doc.m_TestData.RebuildTables();
    ASSERT_TRUE(doc.m_TestData.m_bDBJFiltered);
    ASSERT_EQ(doc.m_TestData.m_vData.size(), 3u) << "100 and 200 kN without their minute-0 readings";

    CQEL_VZIVDoc* written = &doc;
    std::unique_ptr<CQEL_VZIVDoc> back;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        m_file.SetTestData(&written->m_SavedData);
        ASSERT_EQ(m_file.WriteVZ6File(Path("dbj.qel"), written, true), 0);
        std::unique_ptr<CQEL_VZIVDoc> read;
        ASSERT_EQ(Parse(Path("dbj.qel"), true, read), 1);
        CTestData& rec = read->m_SavedData;
        rec.RebuildTables();
        ASSERT_TRUE(rec.m_bDBJFiltered);
        EXPECT_EQ(TimesOfDay(rec.m_vAllData), TimesOfDay({&readings}));
        EXPECT_EQ(rec.m_vData.size(), 3u);
        read->m_TestData = rec;
        back = std::move(read);
        written = back.get();
    }
}

// A test this program recorded starts with its starting row (the first level's load, no load
// measured, every gauge at 0), whose time field holds the time of day it was written at, as every
// reading's does. Written in either layout, the file holds that time of day in the row's field,
// and opens as a recorded test with the durations of the same test written by earlier releases
// (whose starting row carries the date in front).
TEST_F(FileOrgTest, StartingRowIsWrittenWithItsTimeOfDayAndReadBackWithTheSameDurations) {
    auto write = [&](bool vz6, bool datedStart, const std::string& name) {
        CQEL_VZIVDoc doc;
        doc.m_nVZ6Mode = vz6 ? 1 : 0;
        doc.m_InitSetDlg.m_nExpType = 0;
        doc.m_InitSetDlg.m_Time = platform::OleDateTime::Parse("2024-01-01", "%Y-%m-%d").m_dt;
        doc.BuildStandardCatalogue();
        doc.m_DataSetDlg.m_nStandard = 0;
        const bool channels[16] = {true, true};
        Data_Struct start;
        start.m_fControlLoad = 100.0f;
        start.m_strTime = datedStart ? "2024-01-01 07:59:00" : "07:59:00";
        doc.m_TestData.AddReading(channels, start, false);
        for (const auto& [load, time, disp] : std::vector<std::tuple<float, const char*, float>>{
                 {100, "07:59:40", 0.2f}, {100, "08:04:41", 0.3f}, {100, "08:21:00", 0.4f},
                 {200, "08:22:00", 0.6f}, {200, "08:27:01", 0.7f}, {200, "08:32:02", 0.75f}}) {
            Data_Struct row;
            row.m_fControlLoad = load;
            row.m_fLoad = load + 0.5f;
            row.m_strTime = time;
            row.m_fDisp[0] = row.m_fDisp[1] = disp;
            doc.m_TestData.AddReading(channels, row, true);
        }
        doc.m_SavedData = doc.m_TestData;
        m_file.SetTestData(&doc.m_SavedData);
        const std::string path = Path(name);
        EXPECT_EQ(vz6 ? m_file.WriteVZ6File(path, &doc, true) : m_file.WriteVZ5AFile(path, &doc, true), 0);
        return path;
    };
    for (const bool vz6 : {false, true}) {
        SCOPED_TRACE(vz6 ? "one-decimal layout" : "integer layout");
        const std::string now = write(vz6, false, "now.qel");
        const std::string older = write(vz6, true, "older.qel");
        const std::string bytes = ReadBytes(now);
        EXPECT_NE(bytes.find("07:59:00"), std::string::npos);
        EXPECT_EQ(bytes.find("2024-01-01 07:59:00"), std::string::npos) << "the field holds a time of day";
        EXPECT_NE(ReadBytes(older).find("2024-01-01 07:59:00"), std::string::npos);

        struct Read {
            bool recorded = false;
            std::vector<float> levels;
            std::vector<std::string> times;
        };
        auto read = [&](const std::string& path) {
            Read r;
            std::unique_ptr<CQEL_VZIVDoc> doc;
            EXPECT_EQ(Parse(path, true, doc), 1);
            CTestData& rec = doc->m_SavedData;
            rec.RebuildTables();
            r.recorded = rec.m_bRecordedTest;
            r.levels = rec.m_vLevelMinutes;
            const FullTimes full = rec.FullTimeTexts();
            for (std::size_t i = 0; i < full.size(); ++i)
                r.times.push_back(full[i].str());
            return r;
        };
        const Read a = read(now), b = read(older);
        EXPECT_TRUE(a.recorded);
        EXPECT_TRUE(b.recorded);
        EXPECT_EQ(a.levels, b.levels);
        EXPECT_EQ(a.levels.size(), 2u);
        EXPECT_EQ(a.times, b.times);
        ASSERT_FALSE(a.times.empty());
        EXPECT_EQ(a.times[0], "2024-01-01 07:59:00");
    }
}
