#include "fileorg_fixture.h"

#include "record/filebytes.h"
#include "record/mathoperation.h"
#include "zonefortest.h"

#include <QDate>

#include <cmath>

namespace {

constexpr std::size_t kP = 54; // parameter block of the save variant

// A document with setup values, rows, log, secondary and raw rows.
void FillDocument(CQEL_VZIVDoc& doc) {
    doc.m_InitSetDlg.m_strProjectName = "测试工程 A";
    doc.m_InitSetDlg.m_strPileNo = "P-17";
    doc.m_InitSetDlg.m_fCarryCapacity = 3000.0f;
    doc.m_InitSetDlg.m_strStartTime = "08:30:00";
    doc.m_InitSetDlg.m_Time = 45358.0; // 2024-03-07
    doc.m_InitSetDlg.m_strDeviceNum = "DEV-42";
    doc.m_InitSetDlg.m_InitSetAdd.m_fPegModulus = 31.5f;
    doc.m_InitSetDlg.m_InitSetAdd.m_fMidPegLen = 4.25f;
    doc.m_strOriginalFileNo = "ORIG-7";
    doc.m_dLongitude = 113.25;
    doc.m_dLatitude = 23.125;
    doc.m_nBeginPointType = 0; // first axis byte 0
    doc.m_DataSetDlg.m_fMaxLoad = 3000.0f;
    doc.m_DataSetDlg.m_fSingleLoad = 300.0f; // as the reader derives it from 10 levels
    doc.m_DataSetDlg.m_ConversionDlg.m_fA = 0.0125f;
    doc.m_DataSetDlg.m_ConversionDlg.m_fStress[0] = 100.0f;
    doc.m_DataSetDlg.m_ConversionDlg.m_fPa[0] = 2.5f;
    for (int c = 0; c < 16; ++c)
        doc.m_SensorSetDlg.m_bChannel[c] = c < 4;
    doc.m_bNoExtraPressure = 0;
    doc.m_bExtraPressureShown[1] = 1;

    CTestData& t = doc.m_TestData;
    for (int i = 0; i < 3; ++i) {
        Data_Struct r;
        r.m_fControlLoad = 300.0f * (i + 1);
        r.m_strTime = platform::OleDateTime(2024, 3, 7, 8 + i, 30, 0).Format();
        r.m_fLoad = 301.0f * (i + 1);
        r.m_fOilPressure = 2.5f * (i + 1);
        for (int c = 0; c < 16; ++c)
            r.m_fDisp[c] = c < 4 ? 0.5f * (i + 1) + 0.01f * c : NO_READING;
        r.m_fPressure.Set(0, 1.5f * i);
        t.m_vData.push_back(r);
    }
    t.AddLog(3, "1#:修订", 1.25f, 1.5f);
    t.AddLog(5, "max load", 3000.0f, 3200.0f);
    for (Log_Struct& e : t.m_vLog)
        e.m_Time = platform::OleDateTime(2024, 3, 7, 9, 10, 0);
    DataTemp_Struct temp;
    temp.m_fControlLoad = 300.0f;
    temp.m_strTime = "2024-03-07 08:31:00";
    temp.m_nValue1 = 11;
    temp.m_nValue2 = 22;
    t.m_vDataTemp.push_back(temp);
    t.m_vRawData.push_back(t.m_vData[0]);
}

void ExpectSameRows(const RowVector& a, const RowVector& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].m_fControlLoad, b[i].m_fControlLoad) << i;
        EXPECT_EQ(a[i].m_strTime, b[i].m_strTime) << i;
        EXPECT_EQ(a[i].m_fLoad, b[i].m_fLoad) << i;
        EXPECT_EQ(a[i].m_fOilPressure, b[i].m_fOilPressure) << i;
        for (int c = 0; c < 16; ++c)
            EXPECT_EQ(a[i].m_fDisp[c], b[i].m_fDisp[c]) << i << " gauge " << c;
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(a[i].m_fPressure[c], b[i].m_fPressure[c]) << i << " pressure " << c;
    }
}

} // namespace

TEST_F(FileOrgTest, EmptyDocumentLayout) {
    CQEL_VZIVDoc doc;
    m_file.SetTestData(&doc.m_SavedData);
    ASSERT_EQ(m_file.WriteVZ5AFile(Path("empty.qel"), &doc, true), 0);
    const std::string b = ReadBytes(Path("empty.qel"));
    ASSERT_EQ(b.size(), 1984u);
    EXPECT_EQ(b.substr(0, 40), "QEL-VZ-4.2.9-20180724" + std::string(19, ' '));
    EXPECT_EQ(I32At(b, 1700), 0);  // rows
    EXPECT_EQ(I32At(b, 1704), 0);  // log
    EXPECT_EQ(U16At(b, 1972), 10); // after the jack tables and the reserved bytes
    EXPECT_EQ(I32At(b, 1974), 0);  // secondary rows
    EXPECT_EQ(U16At(b, 1978), 10);
    EXPECT_EQ(I32At(b, 1980), 10);                    // raw-row field
    EXPECT_EQ(static_cast<uint8_t>(b[kP + 1605]), 1); // tail marker

    ASSERT_EQ(m_file.WriteVZ5AFile(Path("empty.org"), &doc, false), 0);
    const std::string a = ReadBytes(Path("empty.org"));
    EXPECT_EQ(a.size(), 2054u);
    EXPECT_EQ(a.substr(0, 40), "QEL-VZ5A-2.3.0-20130618-2.3.60222BG" + std::string(5, ' '));
}

TEST_F(FileOrgTest, WriterFieldValues) {
    CQEL_VZIVDoc doc;
    m_file.SetTestData(&doc.m_SavedData);
    doc.m_dLongitude = 113.25;
    for (int c = 0; c < 16; ++c)
        doc.m_SensorSetDlg.m_bChannel[c] = c == 0;
    Data_Struct r;
    r.m_strTime = "08:30:00"; // time of day only: padded to 19
    r.m_fDisp[0] = 0.004f;
    r.m_fDisp[1] = 0.004f;
    doc.m_TestData.m_vData.push_back(r);
    const int n = static_cast<int>(doc.m_ExpList[0].m_GuiFanList.size());
    doc.m_DataSetDlg.m_nStandard = n - 2;
    doc.m_DataSetDlg.m_nFastLoad = 0;

    const std::string b = m_file.BuildVZ5ABytes(&doc, true);
    EXPECT_EQ(F32At(b, kP + 164), 113.25f);
    EXPECT_EQ(I32At(b, kP + 694), 13);
    EXPECT_EQ(doc.m_DataSetDlg.m_nFastLoad, 1);
    EXPECT_EQ(static_cast<uint8_t>(b[kP + 798]), 1);
    const std::size_t R = kP + 1646;
    ASSERT_EQ(I32At(b, R), 1);
    EXPECT_EQ(b.substr(R + 8, 19), "08:30:00" + std::string(11, ' '));
    const std::size_t gauges = R + 4 + 31;
    EXPECT_EQ(F32At(b, gauges), 0.004f); // channel 1 is on
    EXPECT_EQ(b.substr(gauges + 4, 4), std::string("\x00\x50\xD0\xC5", 4));
}

TEST_F(FileOrgTest, ReadsSaveFileOfVersion429) {
    std::unique_ptr<CQEL_VZIVDoc> doc;
    ASSERT_EQ(Parse(Fixture("vz5a/save_429.qel"), true, doc), 1);
    const CQEL_VZIVDoc& d = *doc;
    const CTestData& t = d.m_SavedData;
    EXPECT_EQ(t.m_nSettingsInFile, 1);
    EXPECT_EQ(d.m_bFileAxis, 1);
    EXPECT_EQ(d.m_nBeginPointType, 2);
    EXPECT_EQ(d.m_AxisSettings.m_bUserXAxis, 1);
    EXPECT_EQ(d.m_AxisSettings.m_fAxisYMax, 80.0f);
    EXPECT_EQ(d.m_InitSetDlg.m_strProjectName, "Harbour bridge");
    EXPECT_EQ(d.m_InitSetDlg.m_strPileNo, "P-17");
    EXPECT_EQ(d.m_dLongitude, 113.25);
    EXPECT_EQ(d.m_dLatitude, 23.125);
    EXPECT_EQ(d.m_InitSetDlg.m_strStartTime, "08:30:00");
    EXPECT_EQ(t.m_strTestDate, "2024-03-07");
    EXPECT_EQ(d.m_InitSetDlg.m_InitSetAdd.m_fUpPegLength, 12.5f); // writer's arrangement
    EXPECT_EQ(d.m_InitSetDlg.m_InitSetAdd.m_fPegDen, 2400.0f);
    EXPECT_EQ(d.m_InitSetDlg.m_InitSetAdd.m_fMidPegLen, 3.0f);
    EXPECT_EQ(d.m_InitSetDlg.m_strDeviceNum, "DEV-42");
    EXPECT_EQ(d.m_strOriginalFileNo, "ORIG-7");
    EXPECT_EQ(d.m_DataSetDlg.m_nLoadTime[8], 30);
    EXPECT_EQ(d.m_DataSetDlg.m_ConversionDlg.m_nADH, 3716);
    EXPECT_EQ(d.m_nPressureFull, 3716);
    EXPECT_EQ(t.m_fPressureCoef, 0.8125f);
    EXPECT_EQ(d.m_DataSetDlg.m_ConversionDlg.m_nLength, 9);
    EXPECT_EQ(d.m_DataSetDlg.m_fSingleLoad, 300.0f);
    EXPECT_EQ(d.m_bNoExtraPressure, 0);
    EXPECT_EQ(d.m_bExtraPressureShown[1], 1);
    EXPECT_EQ(d.m_DataSetDlg.m_ConversionDlg.m_fJackTableB[0], 10.0f);
    EXPECT_EQ(d.m_DataSetDlg.m_ConversionDlg.m_fJackTableA[7], 27.0f);
    EXPECT_EQ(std::string(t.m_cChannelFlag, 5), "TTTTF");
    EXPECT_EQ(d.m_InitSetDlg.m_strComboExpType, d.m_ExpTypeNames[0]);
    const auto& list = d.m_ExpList[0].m_GuiFanList;
    ASSERT_GE(d.m_DataSetDlg.m_nStandard, 0);
    EXPECT_EQ(list[d.m_DataSetDlg.m_nStandard].m_strCode, "JGJ106-2014");

    ASSERT_EQ(t.m_vData.size(), 3u);
    EXPECT_EQ(t.m_vData[1].m_strTime, "2024-03-07 09:00:00");
    EXPECT_EQ(t.m_vData[1].m_fLoad, 598.0f);
    EXPECT_EQ(t.m_vData[2].m_fDisp[3], 0.78f);
    EXPECT_EQ(t.m_vData[2].m_fPressure[7], 11.5f);
    EXPECT_EQ(t.m_vOrgData.size(), 3u);
    // "C-WeiYi" entries stay out of the log.
    ASSERT_EQ(t.m_vLog.size(), 2u);
    EXPECT_STREQ(t.m_vLog[0].m_szText, "1#:displacement");
    EXPECT_EQ(t.m_vLog[1].m_nKind, 5);
    EXPECT_EQ(t.m_vLog[1].m_Time.Format(), "2024-03-07 09:30:00");
    ASSERT_EQ(t.m_vDataTemp.size(), 1u);
    EXPECT_EQ(t.m_vDataTemp[0].m_nValue2, 22);
    EXPECT_TRUE(t.m_vRawData.empty()); // raw-row field 10
}

// Variants of the layout by version and tail.
TEST_F(FileOrgTest, ReadsVersionVariants) {
    std::unique_ptr<CQEL_VZIVDoc> doc;
    // Without marker and texts: one attempt, the row count follows at once.
    ASSERT_EQ(Parse(Fixture("vz5a/save_429_no_tail.qel"), true, doc), 1);
    EXPECT_EQ(doc->m_SavedData.m_vData.size(), 3u);
    EXPECT_EQ(doc->m_InitSetDlg.m_strDeviceNum, "");
    // Texts without the marker: the second attempt reads them.
    ASSERT_EQ(Parse(Fixture("vz5a/save_429_texts_no_marker.qel"), true, doc), 1);
    EXPECT_EQ(doc->m_InitSetDlg.m_strDeviceNum, "DEV-42");
    EXPECT_EQ(doc->m_SavedData.m_vData.size(), 3u);

    // Autosave 2.3.0: 19-byte times, jack flags, adjustment values, raw rows.
    ASSERT_EQ(Parse(Fixture("vz5a/auto_230.org"), false, doc), 1);
    EXPECT_EQ(doc->m_bFileAxis, 0);
    EXPECT_EQ(doc->m_bNoExtraPressure, 0);
    EXPECT_EQ(doc->m_fGaugeZero[5], 0.5f);
    EXPECT_EQ(doc->m_SavedData.m_fAdjustValues[5], 0.5f);
    EXPECT_EQ(doc->m_nSpeedJiazai, 40);
    EXPECT_EQ(doc->m_InitSetDlg.m_strDeviceNum, "DEV-42");
    ASSERT_EQ(doc->m_SavedData.m_vRawData.size(), 2u);
    EXPECT_EQ(doc->m_SavedData.m_vRawData[1].m_fPressure[2], 5.0f);

    // 4.2.7: eight-byte times completed from the date, no jack flags, decimals kept for type 9.
    ASSERT_EQ(Parse(Fixture("vz5a/save_427_short_times.qel"), true, doc), 1);
    const auto& rows = doc->m_SavedData.m_vData;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].m_strTime, "2024-03-07 08:30:00");
    EXPECT_EQ(rows[2].m_strTime, "2024-03-08 00:10:00");
    EXPECT_EQ(doc->m_SavedData.m_vLog[0].m_Time.Format(), "2024-03-07 09:10:00");
    EXPECT_EQ(doc->m_bNoExtraPressure, 1);
    EXPECT_EQ(doc->m_SensorSetDlg.m_nDecimals, 3);
    EXPECT_EQ(rows[1].m_fPressure[0], 3.0f); // extension of 4.2.7

    // 3.2.9 saved by the current writer generation carries the curve-axis block.
    ASSERT_EQ(Parse(Fixture("vz5a/save_329_axis.qel"), true, doc), 1);
    EXPECT_EQ(doc->m_bFileAxis, 1);
    EXPECT_EQ(doc->m_InitSetDlg.m_strProjectName, "Harbour bridge");
    EXPECT_EQ(doc->m_SavedData.m_vData.size(), 3u);

    // 3.2.9 of the same date laid out by the version gates: no curve-axis block, no jack flags,
    // no extension; the rows and the log read all the same.
    {
        std::unique_ptr<CQEL_VZIVDoc> gates;
        ASSERT_EQ(Parse(Fixture("vz5a/save_329_gates.qel"), true, gates), 1);
        EXPECT_EQ(gates->m_bFileAxis, 0);
        EXPECT_EQ(gates->m_bNoExtraPressure, 1);
        EXPECT_EQ(gates->m_InitSetDlg.m_strProjectName, "Gates three");
        EXPECT_EQ(gates->m_InitSetDlg.m_strPileNo, "P-17");
        EXPECT_EQ(gates->m_InitSetDlg.m_strDeviceNum, "DEV-42");
        EXPECT_EQ(gates->m_DataSetDlg.m_fMaxLoad, 3000.0f);
        const auto& g = gates->m_SavedData.m_vData;
        ASSERT_EQ(g.size(), 3u);
        EXPECT_EQ(g[1].m_strTime, "2024-03-07 09:00:00");
        EXPECT_EQ(g[2].m_fDisp[1], 0.76f);
        EXPECT_EQ(g[0].m_fPressure[0], NO_READING); // no extension
        EXPECT_EQ(gates->m_SavedData.m_vLog.size(), 2u);
    }

    // An older 3.2.8 file: the self-balanced values right after the start time, AD defaults.
    ASSERT_EQ(Parse(Fixture("vz5a/save_328_early_add.qel"), true, doc), 1);
    EXPECT_EQ(doc->m_InitSetDlg.m_InitSetAdd.m_fUpPegLength, 12.5f);
    EXPECT_EQ(doc->m_InitSetDlg.m_InitSetAdd.m_fRes, 0.75f);
    EXPECT_EQ(doc->m_DataSetDlg.m_ConversionDlg.m_nADH, 3000);
    EXPECT_EQ(doc->m_DataSetDlg.m_ConversionDlg.m_nADL, 600);
}

TEST_F(FileOrgTest, ReadRepairs) {
    std::unique_ptr<CQEL_VZIVDoc> doc;
    // Type 11 becomes 0, unit byte 5 becomes 0 with plate area 1; two equal loads become 0.
    ASSERT_EQ(Parse(Fixture("vz5a/save_429_equal_loads.qel"), true, doc), 1);
    EXPECT_EQ(doc->m_InitSetDlg.m_nExpType, 0);
    EXPECT_EQ(doc->m_InitSetDlg.m_nUnitChoice, 0);
    EXPECT_EQ(doc->m_InitSetDlg.m_fBoardArea, 1.0f);
    ASSERT_EQ(doc->m_SavedData.m_vData.size(), 2u);
    EXPECT_EQ(doc->m_SavedData.m_vData[0].m_fLoad, 0.0f);
    EXPECT_EQ(doc->m_SavedData.m_vData[1].m_fLoad, 0.0f);
    // A single row keeps its load.
    ASSERT_EQ(Parse(Fixture("vz5a/save_429_one_row.qel"), true, doc), 1);
    ASSERT_EQ(doc->m_SavedData.m_vData.size(), 1u);
    EXPECT_EQ(doc->m_SavedData.m_vData[0].m_fLoad, 301.5f);
    // An empty log still leaves the extension readable.
    ASSERT_EQ(Parse(Fixture("vz5a/save_429_empty_log.qel"), true, doc), 1);
    EXPECT_TRUE(doc->m_SavedData.m_vLog.empty());
    EXPECT_EQ(doc->m_SavedData.m_vData[0].m_fPressure[1], 2.5f);
    EXPECT_EQ(doc->m_SavedData.m_vDataTemp.size(), 1u);
}

// Damaged files give their result code, keep nothing half read and never read past the end.
TEST_F(FileOrgTest, DamagedFiles) {
    struct Case {
        const char* name;
        bool bSave;
        int expected;
        std::size_t rows, log, temp, raw;
    };
    const std::vector<Case> cases = {
        {"damaged_truncated_params.qel", true, 0, 0, 0, 0, 0},
        {"damaged_truncated_rows.qel", true, 0, 0, 0, 0, 0},
        {"damaged_row_count.qel", true, 0, 0, 0, 0, 0},
        {"damaged_row_count_fits_range.qel", true, 0, 0, 0, 0, 0},
        {"damaged_log_count.qel", true, 0, 0, 0, 0, 0},
        {"damaged_truncated_log.qel", true, 1, 3, 0, 0, 0},
        {"damaged_log_too_long.qel", true, 1, 3, 0, 0, 0},
        {"damaged_truncated_extension.qel", true, 1, 3, 2, 0, 0},
        {"damaged_secondary_count.qel", true, 1, 3, 2, 0, 0},
        {"damaged_raw_count.org", false, 1, 3, 2, 1, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CQEL_VZIVDoc> doc;
        EXPECT_EQ(Parse(Fixture(std::string("vz5a/") + c.name), c.bSave, doc), c.expected) << c.name;
        const CTestData& t = doc->m_SavedData;
        EXPECT_EQ(t.m_vData.size(), c.rows) << c.name;
        if (c.expected == 0) {
            // A refused file, also one that fails late at its counts, leaves the setup alone.
            EXPECT_EQ(doc->m_InitSetDlg.m_strProjectName, CQEL_VZIVDoc().m_InitSetDlg.m_strProjectName) << c.name;
            EXPECT_EQ(doc->m_DataSetDlg.m_fMaxLoad, CQEL_VZIVDoc().m_DataSetDlg.m_fMaxLoad) << c.name;
            EXPECT_EQ(doc->m_bFileAxis, 0) << c.name;
        }
        EXPECT_EQ(t.m_vLog.size(), c.log) << c.name;
        EXPECT_EQ(t.m_vDataTemp.size(), c.temp) << c.name;
        EXPECT_EQ(t.m_vRawData.size(), c.raw) << c.name;
    }
    EXPECT_TRUE(m_messages.empty());
}

// Write, read, write again: the same record and the same bytes.
TEST_F(FileOrgTest, RoundTrip) {
    for (bool bSave : {true, false}) {
        CQEL_VZIVDoc doc;
        FillDocument(doc);
        m_file.SetTestData(&doc.m_SavedData);
        const std::string path = Path(bSave ? "round.qel" : "round.org");
        ASSERT_EQ(m_file.WriteVZ5AFile(path, &doc, bSave), 0);

        std::unique_ptr<CQEL_VZIVDoc> back;
        ASSERT_EQ(Parse(path, bSave, back), 1) << bSave;
        const CTestData& t = back->m_SavedData;
        ExpectSameRows(t.m_vData, doc.m_SavedData.m_vData);
        ExpectSameRows(t.m_vRawData, doc.m_SavedData.m_vRawData);
        ASSERT_EQ(t.m_vLog.size(), 2u);
        EXPECT_STREQ(t.m_vLog[0].m_szText, doc.m_SavedData.m_vLog[0].m_szText);
        EXPECT_EQ(t.m_vLog[1].m_fNew, 3200.0f);
        EXPECT_EQ(t.m_vLog[1].m_Time, doc.m_SavedData.m_vLog[1].m_Time);
        ASSERT_EQ(t.m_vDataTemp.size(), 1u);
        EXPECT_EQ(t.m_vDataTemp[0].m_nValue1, 11);
        EXPECT_EQ(back->m_InitSetDlg.m_strProjectName, "测试工程 A");
        EXPECT_EQ(back->m_dLongitude, 113.25);
        EXPECT_EQ(back->m_dLatitude, 23.125);
        EXPECT_EQ(back->m_InitSetDlg.m_InitSetAdd.m_fPegModulus, 31.5f);
        EXPECT_EQ(back->m_InitSetDlg.m_InitSetAdd.m_fMidPegLen, 4.25f);
        EXPECT_EQ(back->m_DataSetDlg.m_ConversionDlg.m_fA, 0.0125f);
        EXPECT_EQ(back->m_DataSetDlg.m_ConversionDlg.m_fStress[0], 100.0f);
        EXPECT_EQ(back->m_InitSetDlg.m_strDeviceNum, "DEV-42");
        EXPECT_EQ(back->m_bExtraPressureShown[1], 1);

        // Written again from what was read: byte for byte the same file.
        back->m_TestData = back->m_SavedData;
        CFileORG again;
        again.SetTestData(&back->m_SavedData);
        const std::string first = ReadBytes(path), second = again.BuildVZ5ABytes(back.get(), bSave);
        ASSERT_EQ(first.size(), second.size()) << bSave;
        for (std::size_t i = 0; i < first.size(); ++i)
            ASSERT_EQ(first[i], second[i]) << "byte " << i << (bSave ? " save" : " autosave");
    }
}

// The standard comes back by its code text also where the number is remapped.
TEST_F(FileOrgTest, StandardSurvivesRemappedNumber) {
    for (int type : {0, 1, 5}) {
        CQEL_VZIVDoc doc;
        doc.m_InitSetDlg.m_nExpType = type;
        doc.BuildStandardCatalogue();
        const int n = static_cast<int>(doc.m_ExpList[type].m_GuiFanList.size());
        for (int s : {n - 2, n - 1, 0}) {
            doc.m_DataSetDlg.m_nStandard = s;
            m_file.SetTestData(&doc.m_SavedData);
            ASSERT_EQ(m_file.WriteVZ5AFile(Path("std.qel"), &doc, true), 0);
            std::unique_ptr<CQEL_VZIVDoc> back;
            ASSERT_EQ(Parse(Path("std.qel"), true, back), 1);
            EXPECT_EQ(back->m_DataSetDlg.m_nStandard, s) << "type " << type << " standard " << s;
            EXPECT_EQ(back->m_DataSetDlg.m_bCustomStandard, s == n - 1 ? 1 : 0);
        }
    }
}

// A document read from a version-3 file is written with the header of the block it carries.
TEST_F(FileOrgTest, VersionThreeDocumentSavesReadably) {
    std::unique_ptr<CQEL_VZIVDoc> doc;
    ASSERT_EQ(Parse(Fixture("vz5a/save_328_early_add.qel"), true, doc), 1);
    doc->m_TestData = doc->m_SavedData;
    doc->m_nBeginPointType = 1;
    doc->m_AxisSettings.m_fAxisYMax = 55.0f;
    CFileORG writer;
    writer.SetTestData(&doc->m_SavedData);
    ASSERT_EQ(writer.WriteVZ5AFile(Path("v3.qel"), doc.get(), true), 0);
    EXPECT_EQ(ReadBytes(Path("v3.qel")).substr(0, 21), "QEL-VZ-4.2.9-20180724");
    std::unique_ptr<CQEL_VZIVDoc> back;
    ASSERT_EQ(Parse(Path("v3.qel"), true, back), 1);
    EXPECT_EQ(back->m_nBeginPointType, 1);
    EXPECT_EQ(back->m_AxisSettings.m_fAxisYMax, 55.0f);
    EXPECT_EQ(back->m_InitSetDlg.m_InitSetAdd.m_fUpPegLength, 12.5f);
    EXPECT_EQ(back->m_SavedData.m_vData.size(), 3u);
}

TEST_F(FileOrgTest, FailedWriteKeepsOldFile) {
    CQEL_VZIVDoc doc;
    m_file.SetTestData(&doc.m_SavedData);
    EXPECT_EQ(m_file.WriteVZ5AFile(Path("no/such/folder/x.qel"), &doc, true), -1);

    const std::string path = WriteBytes("old.qel", "old contents");
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool canStillWrite = QFileInfo(m_dir.path()).isWritable();
    if (!canStillWrite) { // (running as root ignores the permission)
        EXPECT_EQ(m_file.WriteVZ5AFile(path, &doc, true), -1);
        EXPECT_EQ(ReadBytes(path), "old contents");
    }
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(FileOrgTest, ByteReaderStopsAtTheEnd) {
    const uint8_t data[6] = {1, 0, 0, 0, 'a', 'b'};
    CByteReader r(data, sizeof data);
    EXPECT_EQ(r.I32(), 1);
    EXPECT_FALSE(r.HasItems(1ull << 62, 4));
    EXPECT_EQ(r.I32(), 0);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.Pos(), 4u);
    EXPECT_EQ(r.Text(2), "ab");
}

// Reading into a record that already holds rows adds the file's rows after them, in the live and
// the original rows alike, with the pressure columns on the added rows.
TEST_F(FileOrgTest, ReadAppendsToHeldRows) {
    CQEL_VZIVDoc doc;
    FillDocument(doc);
    m_file.SetTestData(&doc.m_SavedData);
    const std::string path = Path("append.qel");
    ASSERT_EQ(m_file.WriteVZ5AFile(path, &doc, true), 0);

    CQEL_VZIVDoc into;
    Data_Struct held;
    held.m_strTime = "2024-03-06 07:00:00";
    held.m_fLoad = 12.0f;
    into.m_SavedData.m_vData.push_back(held);
    into.m_SavedData.m_vOrgData.push_back(held);
    CFileORG file;
    file.SetTestData(&into.m_SavedData);
    ASSERT_EQ(file.ParseORG(path, &into, true), 1);
    const CTestData& t = into.m_SavedData;
    for (const RowList* rows : {&t.m_vData, &t.m_vOrgData}) {
        ASSERT_EQ(rows->size(), 4u);
        EXPECT_EQ((*rows)[0].m_strTime, held.m_strTime);
        EXPECT_EQ((*rows)[0].m_fLoad, 12.0f);
        EXPECT_EQ((*rows)[0].m_fPressure[0], NO_READING);
        ExpectSameRows({rows->begin() + 1, rows->end()}, doc.m_SavedData.m_vData);
    }
}

// The older layout's times of day, in a test of more rows than the reader makes at once: each is
// dated from the row before it (the first from the test's date), a clock time earlier than the
// one before it on the next day, across many midnights. A field that is no time of day ("12:00")
// is kept after the date before it, and the row after it takes that date again as it is.
TEST_F(FileOrgTest, TimesOfDayOfALongOlderTestAreDatedFromTheRowBefore) {
    const std::string small = ReadBytes(Fixture("vz5a/save_427_short_times.qel"));
    constexpr std::size_t kHead = 40 + 1605 + 1 + 20 + 20; // header, settings, device and file texts
    ASSERT_GT(small.size(), kHead + 4);
    ASSERT_EQ(I32At(small, kHead), 3); // the layout this expects
    constexpr int kRows = 5000;
    std::vector<std::string> clocks, expected;
    int day = 0, previous = -1;
    bool afterOdd = false;
    for (int i = 0; i < kRows; ++i) {
        char full[32];
        const QDate date = QDate(2024, 3, 7).addDays(day);
        if (i % 1013 == 600) { // no time of day: the date before it and the field's text
            clocks.push_back(std::string("12:00\0\0\0", 8));
            std::snprintf(full, sizeof full, "%04d-%02d-%02d ", date.year(), date.month(), date.day());
            expected.push_back(std::string(full) + "12:00");
            afterOdd = true;
            continue;
        }
        // 7 min 13 s apart, with the same clock twice now and then and a step back of a minute
        int seconds = (8 * 3600 + i * 433) % 86400;
        if (i % 97 == 5)
            seconds = previous;
        if (i % 89 == 7)
            seconds = (previous + 86400 - 60) % 86400;
        if (previous >= 0 && seconds < previous && !afterOdd)
            ++day;
        afterOdd = false;
        previous = seconds;
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
        const QDate dated = QDate(2024, 3, 7).addDays(day);
        std::snprintf(full, sizeof full, "%04d-%02d-%02d %s", dated.year(), dated.month(), dated.day(),
                      clock);
        clocks.push_back(clock);
        expected.push_back(full);
    }
    std::string bytes = small.substr(0, kHead);
    auto append = [&bytes](auto v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); };
    append(int32_t{kRows});
    for (int i = 0; i < kRows; ++i)
        append(100.0f * float(1 + i / 10));
    for (const std::string& c : clocks)
        bytes += c;
    for (int i = 0; i < kRows; ++i)
        append(100.0f * float(1 + i / 10) + 0.5f);
    for (int i = 0; i < kRows; ++i)
        append(1.0f);
    for (int g = 0; g < 16; ++g)
        for (int i = 0; i < kRows; ++i)
            append(g < 4 ? 0.01f * float(i) + float(g) : NO_READING);
    append(int32_t{0}); // no log
    const std::string path = WriteBytes("long_times_of_day.qel", bytes);

    std::unique_ptr<CQEL_VZIVDoc> doc;
    // the rows read, their texts and their seconds
    auto expectRows = [&](const std::vector<std::string>& want) {
        ASSERT_EQ(Parse(path, true, doc), 1);
        const RowVector& rows = doc->m_SavedData.m_vData;
        ASSERT_EQ(rows.size(), std::size_t(kRows));
        int wrong = 0;
        for (int i = 0; i < kRows; ++i) {
            if (rows[i].m_strTime != want[i] && ++wrong <= 5)
                ADD_FAILURE() << "row " << i << ": " << rows[i].m_strTime << ", not " << want[i];
            int64_t seconds = 0, wantSeconds = 0;
            if (!TimeText::ReadCalendarSeconds(want[i], wantSeconds)) {
                EXPECT_FALSE(rows[i].m_strTime.CalendarSeconds(seconds)) << "row " << i;
                continue;
            }
            EXPECT_TRUE(rows[i].m_strTime.CalendarSeconds(seconds)) << "row " << i;
            if (seconds != wantSeconds && ++wrong <= 5)
                ADD_FAILURE() << "row " << i << ": " << seconds << " seconds, not " << wantSeconds;
        }
        EXPECT_EQ(wrong, 0);
    };
    expectRows(expected);
    int zonesThatMatter = 0;
    // In zones whose clocks change on one of the test's days (forward on 2024-03-10 and 03-31,
    // back on 04-07), each row is the time of day after the full time before it as AlignTimeAfter
    // makes it, the rows of that day and those after it too.
    for (const char* changing :
         {"EST5EDT,M3.2.0,M11.1.0", "CET-1CEST,M3.5.0,M10.5.0/3", "AEST-10AEDT,M10.1.0,M4.1.0/3"}) {
        SCOPED_TRACE(changing);
        ZoneForTest zone(changing);
        std::vector<std::string> chain;
        for (int i = 0; i < kRows; ++i) {
            const std::string clock = clocks[i].substr(0, clocks[i].find('\0'));
            chain.push_back(i == 0 ? "2024-03-07 " + clock
                                   : AlignTimeAfter(chain.back().substr(0, 11) + clock, chain.back()));
        }
        zonesThatMatter += chain != expected ? 1 : 0; // a time in the hour a change leaves out
        expectRows(chain);
    }
    EXPECT_GE(zonesThatMatter, 1);
    const RowVector& rows = doc->m_SavedData.m_vData;
    EXPECT_EQ(rows[kRows - 1].m_fDisp[3], 0.01f * float(kRows - 1) + 3.0f);
    EXPECT_EQ(rows[kRows - 1].m_fControlLoad, 100.0f * float(1 + (kRows - 1) / 10));
}
