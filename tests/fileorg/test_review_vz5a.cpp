#include "fileorg_fixture.h"

// The tail of a save file: a marker byte of 1 with two blank-padded texts, the texts alone, or
// nothing; a row count whose first byte is 1 must not be taken for the marker.
TEST_F(FileOrgTest, SaveTailAndRowCount) {
    struct Case {
        const char* name;
        std::size_t rows;
        const char* device;
    };
    const std::vector<Case> cases = {
        {"save_429_no_tail_one_row.qel", 1, ""}, {"save_429_one_row.qel", 1, "DEV-42"},
        {"save_429_no_tail.qel", 3, ""},         {"save_429_texts_no_marker.qel", 3, "DEV-42"},
        {"save_429.qel", 3, "DEV-42"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CQEL_VZIVDoc> doc;
        ASSERT_EQ(Parse(Fixture(std::string("vz5a/") + c.name), true, doc), 1) << c.name;
        const auto& rows = doc->m_SavedData.m_vData;
        ASSERT_EQ(rows.size(), c.rows) << c.name;
        EXPECT_EQ(rows[0].m_strTime, "2024-03-07 08:30:00") << c.name;
        EXPECT_EQ(rows[0].m_fOilPressure, 2.5f) << c.name;
        EXPECT_EQ(doc->m_InitSetDlg.m_strDeviceNum, c.device) << c.name;
        EXPECT_EQ(doc->m_SavedData.m_vLog.size(), 2u) << c.name;
    }
}

// A version-3 document saved with the writer's date carries every block the writer writes:
// the jack flags and the extension read back as in a version-4 file.
TEST_F(FileOrgTest, WriterDatedVersionThreeFileReadsWhole) {
    for (const char* name : {"save_329_axis.qel", "save_429.qel"}) {
        std::unique_ptr<CQEL_VZIVDoc> doc;
        ASSERT_EQ(Parse(Fixture(std::string("vz5a/") + name), true, doc), 1) << name;
        const CTestData& t = doc->m_SavedData;
        EXPECT_EQ(doc->m_bNoExtraPressure, 0) << name;
        EXPECT_EQ(doc->m_bExtraPressureShown[1], 1) << name;
        EXPECT_EQ(doc->m_DataSetDlg.m_ConversionDlg.m_fJackTableA[7], 27.0f) << name;
        ASSERT_EQ(t.m_vData.size(), 3u) << name;
        EXPECT_EQ(t.m_vData[2].m_fPressure[7], 11.5f) << name;
        EXPECT_EQ(t.m_vOrgData[2].m_fPressure[7], 11.5f) << name;
        ASSERT_EQ(t.m_vDataTemp.size(), 1u) << name;
        EXPECT_EQ(t.m_vDataTemp[0].m_nValue2, 22) << name;
    }
    // An older version-3 file (another date) keeps the version-3 reading: no jack flags.
    std::unique_ptr<CQEL_VZIVDoc> doc;
    ASSERT_EQ(Parse(Fixture("vz5a/save_328_early_add.qel"), true, doc), 1);
    EXPECT_EQ(doc->m_bNoExtraPressure, 1);
    EXPECT_TRUE(doc->m_SavedData.m_vDataTemp.empty());
}

// A test type whose catalogue lists one code twice reopens the standard the file names by
// number, not the first one with that code.
TEST_F(FileOrgTest, StandardWithRepeatedCodeKeepsItsNumber) {
    std::unique_ptr<CQEL_VZIVDoc> doc;
    ASSERT_EQ(Parse(Fixture("vz5a/save_429_type9_second_of_two_codes.qel"), true, doc), 1);
    EXPECT_EQ(doc->m_InitSetDlg.m_nExpType, 9);
    ASSERT_EQ(doc->m_ExpList[9].m_GuiFanList[12].m_strCode, "DBJ/T15-60-2019");
    EXPECT_EQ(doc->m_DataSetDlg.m_nStandard, 12);
    EXPECT_EQ(doc->m_SavedData.m_nStandard, 12);
}

// Every standard of every test type, in both languages, comes back from a saved file.
TEST_F(FileOrgTest, EveryStandardSurvivesSaving) {
    for (int language : {labels::LANGUAGE_CHINESE, labels::LANGUAGE_ENGLISH}) {
        labels::SetUiLanguageSource([language] { return language; });
        CQEL_VZIVDoc probe;
        probe.BuildStandardCatalogue();
        const int types = static_cast<int>(probe.m_ExpList.size());
        for (int type = 0; type < types && type <= 10; ++type) {
            const int n = static_cast<int>(probe.m_ExpList[type].m_GuiFanList.size());
            for (int s = 0; s < n; ++s) {
                CQEL_VZIVDoc doc;
                doc.m_InitSetDlg.m_nExpType = type;
                doc.BuildStandardCatalogue();
                doc.m_DataSetDlg.m_nStandard = s;
                m_file.SetTestData(&doc.m_SavedData);
                ASSERT_EQ(m_file.WriteVZ5AFile(Path("std.qel"), &doc, true), 0);
                std::unique_ptr<CQEL_VZIVDoc> back;
                ASSERT_EQ(Parse(Path("std.qel"), true, back), 1);
                EXPECT_EQ(back->m_DataSetDlg.m_nStandard, s)
                    << "language " << language << " type " << type << " standard " << s;
            }
        }
    }
}

// A test under a DBJ15-60 standard written while it runs (its autosave: the rows still whole)
// and once it has ended (the rows filtered, the minute-0 readings kept apart): either file holds
// every reading once, in order, the minute-0 reading of each level included.
TEST_F(FileOrgTest, DbjTestWrittenRunningOrEndedHoldsEachReadingOnce) {
    // The initial row, two readings at 100 kN (minute 0 and 5), two at 200 kN.
    const Readings readings = {
        {100, "08:00:00"}, {100, "08:00:30"}, {100, "08:05:30"}, {200, "08:06:00"}, {200, "08:11:00"}};
    for (const bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "ended" : "running");
        CQEL_VZIVDoc doc;
        doc.m_InitSetDlg.m_nExpType = 0;
        doc.BuildStandardCatalogue();
        doc.m_DataSetDlg.m_nStandard = 2;
        ASSERT_TRUE(doc.IsDBJ1560Standard());
        AddReadings(doc.m_TestData, readings);
        if (ended)
            doc.m_TestData.RebuildTables();
        ASSERT_EQ(doc.m_TestData.m_bDBJFiltered, ended);
        m_file.SetTestData(&doc.m_SavedData);
        ASSERT_EQ(m_file.WriteVZ5AFile(Path("dbj.qel"), &doc, true), 0);

        std::unique_ptr<CQEL_VZIVDoc> back;
        ASSERT_EQ(Parse(Path("dbj.qel"), true, back), 1);
        CTestData& rec = back->m_SavedData;
        rec.RebuildTables();
        ASSERT_TRUE(rec.m_bDBJFiltered);
        EXPECT_EQ(TimesOfDay(rec.m_vAllData), TimesOfDay({&readings}));
    }
}

// A DBJ15-60 test lost while it ran is continued from its autosave: the rows read for the run
// stay whole like the rows of the running test it was, so that the readings it takes next and
// the filter at its end leave each minute-0 reading out of the shown rows once; its save holds
// every reading once, in order.
TEST_F(FileOrgTest, DbjTestContinuedFromItsAutosaveIsWrittenWithEachReadingOnce) {
    // Lost at 200 kN after its minute-0 and minute-5 readings.
    const Readings before = {
        {100, "08:00:00"}, {100, "08:05:00"}, {100, "08:15:00"}, {200, "08:16:00"}, {200, "08:21:00"}};
    const Readings after = {
        {200, "08:31:00"}, {300, "08:32:00"}, {300, "08:37:00"}};
    CQEL_VZIVDoc lost;
    lost.m_InitSetDlg.m_nExpType = 0;
    lost.BuildStandardCatalogue();
    lost.m_DataSetDlg.m_nStandard = 2;
    ASSERT_TRUE(lost.IsDBJ1560Standard());
    lost.m_bLiveTest = 1;
    AddReadings(lost.m_TestData, before);
    m_file.SetTestData(&lost.m_SavedData);
    ASSERT_EQ(m_file.WriteVZ5AFile(Path("autosave.qel"), &lost, true), 0);

    std::unique_ptr<CQEL_VZIVDoc> doc;
    ASSERT_EQ(Parse(Path("autosave.qel"), true, doc), 1);
    doc->m_bLiveTest = 1; // continued: the read record is rebuilt, then run as the working record
    doc->m_SavedData.RebuildTables();
    doc->m_TestData = doc->m_SavedData;
    CTestData& rec = doc->m_TestData;
    EXPECT_FALSE(rec.m_bDBJFiltered);
    EXPECT_EQ(rec.m_vData.size(), before.size()) << "the rows of the running test it was";
    AddReadings(rec, after);
    doc->m_bTestEnded = 1;
    rec.RebuildTables();
    ASSERT_TRUE(rec.m_bDBJFiltered);
    std::vector<std::string> shown;
    for (const Data_Struct& row : rec.m_vData)
        shown.push_back(row.m_strTime.substr(11));
    EXPECT_EQ(shown, (std::vector<std::string>{"08:05:00", "08:15:00", "08:21:00", "08:31:00", "08:37:00"}));

    m_file.SetTestData(&doc->m_SavedData);
    ASSERT_EQ(m_file.WriteVZ5AFile(Path("ended.qel"), doc.get(), true), 0);
    std::unique_ptr<CQEL_VZIVDoc> back;
    ASSERT_EQ(Parse(Path("ended.qel"), true, back), 1);
    EXPECT_EQ(TimesOfDay(back->m_SavedData.m_vData), TimesOfDay({&before, &after})) << "each reading once, in order";
}
