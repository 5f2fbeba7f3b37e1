/*
 * These tests write documents in the VZ6 layout, read them back and compare fields, rows and raw
 * bytes. They also read prepared fixture files of several header versions and damaged ones. The
 * writer takes its rows and log from m_TestData and leaves the finished record in m_SavedData,
 * which is also where the reader puts what it finds. Before each write or read, m_file must
 * therefore be pointed at the m_SavedData of the document in use. The layout is a padded text
 * header, four offsets at 0x50, then the parameters, data and log, and in a document save a
 * curve-axis block.
 */
#include "document/fileorg_vz6.h"
#include "fileorg_fixture.h"

#include "platform/core/oledate.h"
#include "platform/core/text.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Adds a fully populated source document and a row comparison to the shared fixture. Both helpers
// are static because they work only on their arguments. The file object, temporary paths and
// parsing come from FileOrgTest.
class Vz6Test : public FileOrgTest {
protected:
    // A one-decimal document with setup values, rows, log, secondary and raw rows.
    static void FillDocument(CQEL_VZIVDoc& doc) {
        // The mode has to be set before the catalogue is built, because the type and standard
        // lists differ between mode 0 and mode 1. The type and standard numbers given below are
        // indices into those lists.
        doc.m_nVZ6Mode = 1;
        doc.BuildStandardCatalogue();
        CInitSetDlg& init = doc.m_InitSetDlg;
        init.m_nExpType = 5; // shallow plate
        init.m_nKp = 1;
        init.m_fBoardArea = 0.5f;
        init.m_strPileNo = "S-3";
        init.m_strProjectName = "测试工程";
        init.m_strTestCompany = "检测公司";
        init.m_fCarryCapacity = 250.0f;
        init.m_Time = platform::OleDateTime(2024, 3, 7, 0, 0, 0).m_dt;
        init.m_strStartTime = "08:30:00";
        init.m_strDeviceNum = "DEV-6";
        init.m_InitSetAdd.m_fRes = 0.65f;
        CDataSetDlg& scheme = doc.m_DataSetDlg;
        scheme.m_nStandard = 1;
        scheme.m_fMaxLoad = 500.0f;
        scheme.m_nLoadGread = 8;
        scheme.m_fPressureCoef = 0.25f;
        // The two tables differ in every entry, 5 to 45 in steps of 5 against 10 to 18 in steps of
        // 1, so swapped tables or an entry shifted by one show up in the reading marks that the
        // writer derives from them.
        for (int i = 0; i < 9; ++i) {
            scheme.m_nLoadTime[i] = 5 * (i + 1);
            scheme.m_nUnloadTime[i] = 10 + i;
        }
        scheme.m_fCustomLoad[0] = 62.5f;
        scheme.m_ConversionDlg.m_nADH = 3900;
        scheme.m_ConversionDlg.m_fa[6] = 0.02f;
        scheme.m_ConversionDlg.m_fJackTableA[7] = 9.5f;
        // Each per-channel array follows its own pattern (below 6, even or odd, remainder of 3,
        // multiples of 0.25 and 0.5), so an array read from its neighbour's place or shifted by
        // one channel cannot match by chance.
        for (int ch = 0; ch < 16; ++ch) {
            doc.m_SensorSetDlg.m_bChannel[ch] = ch < 6;
            doc.m_SensorSetDlg.m_byDirection[ch] = ch % 2 == 0 ? 1 : 0;
            doc.m_SensorSetDlg.m_nDirection[ch] = ch % 3;
            doc.m_SensorSetDlg.m_fCorrection[ch] = 0.25f * ch;
            doc.m_fGaugeZero[ch] = 0.5f * ch;
        }
        doc.m_bNoExtraPressure = 0;
        doc.m_bExtraPressureShown[2] = 1;
        doc.m_nSpeedJiazai = 33;
        doc.m_nBeginPointType = 1;
        // Filled by position, so these values depend on the order in which the members of the axis
        // settings are declared.
        doc.m_AxisSettings = {1, 1, -1.5f, 42.0f};

        CTestData& t = doc.m_TestData;
        // Three load levels: two while loading and one while unloading. The reading mark starts
        // again at each change of load, so with the tables above the writer gives the seven rows
        // 0, 5, 10, then 0, 5, then 0, 10.
        const float loads[] = {62.5f, 62.5f, 62.5f, 125.0f, 125.0f, 62.5f, 62.5f};
        for (int i = 0; i < 7; ++i) {
            // m_nMinute is left alone here because the writer works it out. Comparisons of rows
            // therefore use m_SavedData after a write and not the m_TestData filled here.
            Data_Struct r;
            r.m_fControlLoad = loads[i];
            r.m_strTime = platform::OleDateTime(2024, 3, 7, 9, 5 * i, 0).Format();
            r.m_fLoad = loads[i] + 0.5f;
            r.m_fOilPressure = 0.1f * i;
            r.m_fPressure.Set(1, 1.25f * i);
            // Only gauges 0 to 5 get readings, matching the channels switched on above. The others
            // hold NO_READING and must come back as NO_READING.
            for (int c = 0; c < 16; ++c)
                r.m_fDisp[c] = c < 6 ? 0.05f * i + 0.01f * c : NO_READING;
            t.m_vData.push_back(r);
        }
        // ReadingMarksOfWrittenRows finds its rows by skipping exactly two raw rows, so a change
        // to this number needs the same change to the offset there.
        t.m_vRawData.assign(t.m_vData.begin(), t.m_vData.begin() + 2);
        DataTemp_Struct temp;
        temp.m_strTime = "2024-03-07 09:01:00";
        temp.m_nValue1 = 4;
        temp.m_nValue2 = -4;
        t.m_vDataTemp.push_back(temp);
        t.AddLog(3, "最大荷载", 400.0f, 500.0f);
        // The time is replaced by a fixed one, so the log entry that the round trip compares does
        // not depend on when the test runs.
        t.m_vLog.back().m_Time = platform::OleDateTime(2024, 3, 7, 10, 0, 0);
    }

    static void ExpectSameRows(const RowVector& a, const RowVector& b) {
        // A failed ASSERT leaves only this helper, not the test that called it. It keeps the loop
        // from indexing past the shorter vector, and the caller then goes on with its own checks.
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].m_fControlLoad, b[i].m_fControlLoad) << i;
            EXPECT_EQ(a[i].m_strTime, b[i].m_strTime) << i;
            EXPECT_EQ(a[i].m_fLoad, b[i].m_fLoad) << i;
            EXPECT_EQ(a[i].m_fOilPressure, b[i].m_fOilPressure) << i;
            EXPECT_EQ(a[i].m_nMinute, b[i].m_nMinute) << i;
            for (int c = 0; c < 16; ++c)
                EXPECT_EQ(a[i].m_fDisp[c], b[i].m_fDisp[c]) << i << " gauge " << c;
            for (int c = 0; c < 8; ++c)
                EXPECT_EQ(a[i].m_fPressure[c], b[i].m_fPressure[c]) << i << " pressure " << c;
        }
    }
};

} // namespace

TEST_F(Vz6Test, EmptyDocumentLayout) {
    for (const bool bSave : {true, false}) {
        CQEL_VZIVDoc doc;
        doc.m_nVZ6Mode = 1;
        m_file.SetTestData(&doc.m_SavedData);
        ASSERT_EQ(m_file.WriteVZ6File(Path("empty.qel"), &doc, bSave), 0);
        const std::string b = ReadBytes(Path("empty.qel"));
        // The two variants differ by the 14 bytes of the curve-axis block, which only the document
        // save has: 5275 + 14 = 5289.
        ASSERT_EQ(b.size(), bSave ? 5289u : 5275u);
        const std::string header = bSave ? "QEL-VZ6D-5.0.1-20220415" : "QEL-VZ6C-2.0.4-20210319-2.0.10222BG";
        EXPECT_EQ(b.substr(0, 80), header + std::string(80 - header.size(), ' '));
        // Four offsets follow the 80-byte header: parameters, data, log and axis. Without rows,
        // the data section is three zero counts, so the log starts at 0x148B + 12 = 0x1497. The
        // log is one zero count, so the axis starts at 0x149B, which is 5275. An autosave has no
        // axis block, and there this last offset equals the file size.
        EXPECT_EQ(I32At(b, 0x50), 0x78);
        EXPECT_EQ(I32At(b, 0x54), 0x148B);
        EXPECT_EQ(I32At(b, 0x58), 0x1497);
        EXPECT_EQ(I32At(b, 0x5C), bSave ? 0x149B : 5275);
        // The 24 bytes between the last offset and the parameters at 0x78 are written as zeros.
        for (std::size_t at = 0x60; at < 0x78; ++at)
            EXPECT_EQ(b[at], 0) << at;
        // The first three positions are the counts of the data section and the last is the log
        // count. The parameters before them must fill 0x148B - 0x78 = 5139 bytes, the size that
        // ParamSize gives for the class of the header just written.
        for (std::size_t at : {0x148Bu, 0x148Fu, 0x1493u, 0x1497u})
            EXPECT_EQ(I32At(b, at), 0) << at;
        // The parameter groups of the class the header names.
        EXPECT_EQ(vz6::ParamSize(vz6::VersionClass(header)), 0x148Bu - 0x78u);
    }
}

TEST_F(Vz6Test, VersionClasses) {
    // The class does not rise with the version number: 5.0.1 is class 4 but 5.0.3 is class 3. It
    // also needs the whole header form, since 2.0.4 with its date is class 4 and without it class
    // 0. Both headers that the writer produces in the layout test above are class 4.
    const struct {
        const char* header;
        int cls;
    } cases[] = {
        {"QEL-VZ6D-5.0.1-20220415", 4},
        {"QEL-VZ6D-5.0.3-20230101", 3},
        {"QEL-VZ6C-2.0.4-20210319-2.0.10222BG", 4},
        {"QEL-VZ6C-2.0.3-20210319-2.0.10222BG", 3},
        {"QEL-VZ6C-2.0.2-20200101", 2},
        {"QEL-VZ6C-2.0.1-20190101", 1},
        {"QEL-VZ6C-2.0.5-20240101", 0},
        {"QEL-VZ6C-2.0.4", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vz6::VersionClass(c.header), c.cls) << c.header;
}

// Every version class of the layout, made from the byte layout by tools/fixtures/make_vz6.py.
TEST_F(Vz6Test, ReadsEveryVersionClass) {
    // All of these files must give the same values below, whatever their class. That includes the
    // two named for an unknown and a three-field version, which have to open like the rest.
    const char* files[] = {
        "vz6_501_save.qel", "vz6_503.qel", "vz6_204_org.org",     "vz6_203_org.org",
        "vz6_202.qel",      "vz6_201.qel", "vz6_205_unknown.qel", "vz6_three_field_version.qel"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        std::unique_ptr<CQEL_VZIVDoc> doc;
        // The extension chooses the save flag: true for ".qel", false for ".org".
        ASSERT_EQ(Parse(Fixture(std::string("vz6/") + name), std::string(name).ends_with(".qel"), doc), 1);
        EXPECT_EQ(doc->m_nVZ6Mode, 1);
        const CInitSetDlg& init = doc->m_InitSetDlg;
        EXPECT_EQ(init.m_strPileNo, "P-21");
        EXPECT_EQ(init.m_strProjectName, "河口大桥");
        EXPECT_EQ(init.m_fBoardArea, 2.5f);
        EXPECT_EQ(init.m_fCarryCapacity, 5400.0f);
        EXPECT_EQ(init.m_strDisplaceSensorNum, "1#,2#,3#,4#");
        EXPECT_EQ(platform::OleDateTime(init.m_Time).Format("%Y-%m-%d"), "2022-04-15");
        EXPECT_EQ(init.m_strStartTime, "09:15:00");
        EXPECT_EQ(init.m_InitSetAdd.m_fMidPegLen, 4.0f);
        EXPECT_EQ(init.m_InitSetAdd.m_fAddWeight, 12.5f);
        const CDataSetDlg& scheme = doc->m_DataSetDlg;
        // Several settings are held in more than one object, and the reader must keep the copies
        // equal. The test method is checked in the scheme and the setup, the pressure coefficient
        // 0.125 in the scheme, the document and the record, and the value 3800 in the conversion
        // dialog, the document and the record.
        EXPECT_EQ(scheme.m_nTestMethod, 1);
        EXPECT_EQ(init.m_nTestMethod, 1);
        EXPECT_EQ(scheme.m_nLoadTime[8], 45);
        EXPECT_EQ(scheme.m_nUnloadTime[8], 60);
        EXPECT_EQ(scheme.m_fMaxSubside, 60.0f);
        EXPECT_EQ(scheme.m_fPressureCoef, 0.125f);
        EXPECT_EQ(doc->m_SensorSetDlg.m_nDecimals, 3);
        EXPECT_EQ(scheme.m_fMaxLoad, 5400.0f);
        EXPECT_EQ(scheme.m_nLoadGread, 10);
        EXPECT_EQ(scheme.m_fCustomLoad[9], 5400.0f);
        EXPECT_EQ(scheme.m_fCustomUnload[3], 1080.0f);
        const CConversionDlg& conv = scheme.m_ConversionDlg;
        EXPECT_EQ(conv.m_nMethod, 2);
        EXPECT_EQ(conv.m_nADH, 3800);
        EXPECT_EQ(conv.m_fqianpress, 5000.0f);
        EXPECT_EQ(conv.m_fStress[5], 600.0f);
        EXPECT_EQ(conv.m_fShowKN[4], 5.1f);
        EXPECT_EQ(conv.m_fJackTableA[7], 7.0f);
        EXPECT_EQ(conv.m_bDlg4Check[0], 1);
        EXPECT_EQ(conv.m_fRatedKN[0], 5000.0f);
        EXPECT_EQ(conv.m_bEquation, 0);
        EXPECT_EQ(conv.m_nLength, 6);
        const CSensorSetDlg& sensor = doc->m_SensorSetDlg;
        EXPECT_EQ(sensor.m_fCorrection[15], 7.5f);
        EXPECT_EQ(sensor.m_fOverThreshold, 45.0f);
        EXPECT_EQ(sensor.m_nDirection[3], 2);
        EXPECT_EQ(sensor.m_fGaugeDistance, 600.0f);
        EXPECT_EQ(doc->m_bNoExtraPressure, 0);
        EXPECT_EQ(doc->m_bExtraPressureShown[1], 1);
        EXPECT_FLOAT_EQ(doc->m_fGaugeZero[15], 0.15f);
        EXPECT_EQ(doc->m_bProtection, 1);
        EXPECT_EQ(doc->m_nSpeedBuzai, 25);
        EXPECT_EQ(doc->m_nPressureFull, 3800);
        EXPECT_EQ(doc->m_fPressureCoef, 0.125f);

        const CTestData& rec = doc->m_SavedData;
        EXPECT_FLOAT_EQ(rec.m_fAdjustValues[15], 0.15f);
        // The flag letters, the used marks and the selected marks describe the same channels: the
        // first four are on, so index 3 is true and index 4 is false.
        EXPECT_EQ(std::string(rec.m_cChannelFlag, 6), "TTTTFF");
        EXPECT_EQ(std::string(rec.m_cChannelCode, 4), "2233");
        EXPECT_TRUE(rec.m_bChannelUsed[3]);
        EXPECT_FALSE(rec.m_bChannelSel[4]);
        ASSERT_EQ(rec.m_vRawData.size(), 2u);
        EXPECT_EQ(rec.m_vRawData[1].m_strTime, "2022-04-15 09:20:00");
        EXPECT_EQ(rec.m_vRawData[1].m_nMinute, 0);
        ASSERT_EQ(rec.m_vData.size(), 3u);
        EXPECT_EQ(rec.m_vData[1].m_nMinute, 5);
        // This row comes back with a time of day alone, although the test date is known. The
        // reader does not complete it with the date here, unlike the raw row checked above, whose
        // text has both.
        EXPECT_EQ(rec.m_vData[2].m_strTime, "09:30:00");
        EXPECT_EQ(rec.m_vData[0].m_fPressure[1], 1.25f);
        EXPECT_FLOAT_EQ(rec.m_vData[2].m_fDisp[3], 1.2f);
        EXPECT_EQ(rec.m_vData[2].m_fDisp[4], NO_READING);
        // The original rows are filled together with the live ones, so both vectors have the same
        // length after a read into an empty record.
        EXPECT_EQ(rec.m_vOrgData.size(), 3u);
        EXPECT_TRUE(rec.m_bRefilter);
        ASSERT_EQ(rec.m_vDataTemp.size(), 1u);
        EXPECT_EQ(rec.m_vDataTemp[0].m_nValue2, -8);
        ASSERT_EQ(rec.m_vLog.size(), 2u);
        // Log text is held as GBK bytes and needs converting before it can be compared with a
        // UTF-8 literal. The project name above is compared directly.
        EXPECT_EQ(platform::text::GbkToUtf8(rec.m_vLog[0].m_szText), "最大荷载");
        EXPECT_EQ(rec.m_vLog[1].m_Time.Format(), "2022-04-15 10:05:30");
        EXPECT_EQ(rec.m_vLog[1].m_fNew, 540.0f);
        EXPECT_EQ(rec.m_nADH, 3800);
        EXPECT_EQ(rec.m_fInfoPressureCoef, 0.125f);
        // The load step is the maximum load over the number of levels, 5400 / 10 = 540, and the 54
        // checked next is a tenth of that step.
        EXPECT_EQ(rec.m_fSingleLoad, 540.0f);
        EXPECT_EQ(scheme.m_fLoadEmend, 54.0f);
        EXPECT_EQ(rec.m_fqianpress, 5000.0f);
        // The record's table runs longer than the nine entries used in the scheme. Entry 19 holds
        // 45, the same value as the scheme's entry 8, so the last time carries on past the end of
        // the scheme.
        EXPECT_EQ(rec.m_nLoadTime[19], 45);
        EXPECT_EQ(rec.m_nMaxLevelTime[0], 5);
        EXPECT_EQ(rec.m_nSettingsInFile, 0);
        EXPECT_EQ(rec.m_strExpType, doc->m_ExpTypeNames[0]);

        // Only the document-save files carry the curve axis.
        const bool axis =
            std::string(name).find("_save") != std::string::npos || std::string(name) == "vz6_503.qel";
        // The axis depends on what the file holds and not on the save flag alone: the 2.0.1 and
        // 2.0.2 fixtures are read with the flag true and still must report no axis.
        EXPECT_EQ(doc->m_bFileAxis, axis ? 1 : 0);
        if (axis) {
            EXPECT_EQ(doc->m_nBeginPointType, 1);
            EXPECT_EQ(doc->m_AxisSettings.m_bUserXAxis, 1);
            EXPECT_EQ(doc->m_AxisSettings.m_bUserYAxis, 0);
            EXPECT_EQ(doc->m_AxisSettings.m_fAxisYMax, 80.0f);
        }
    }
}

TEST_F(Vz6Test, StandardByItsStoredCode) {
    // The flag staleCustom is put into the document before the read, so the reader has to
    // overwrite a leftover 1 and may not merely set the flag when needed. A standard of -1 stands
    // for the last entry of the list, whose index is known only after the catalogue exists.
    const struct {
        const char* file;
        uint8_t staleCustom;
        int standard;
        uint8_t custom;
    } cases[] = {
        // The padded code "SJG09-2020收敛" is the fourth standard whatever the stored index.
        {"vz6_501_save.qel", 0, 3, 0},
        {"vz6_501_save.qel", 1, 3, 0},
        // A code the catalogue does not know keeps the stored index.
        {"vz6_501_unknown_code.qel", 0, 2, 0},
        // An index just past the list is the custom standard; one far past it the first.
        {"vz6_501_index_past_list.qel", 0, -1, 1},
        {"vz6_501_index_far_past.qel", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The document is made here and not by Parse, because the stale flag must be in it before
        // the read. Each case has a new document, so m_file must be given the new record before
        // parsing.
        auto doc = std::make_unique<CQEL_VZIVDoc>();
        doc->m_DataSetDlg.m_bCustomStandard = c.staleCustom;
        m_file.SetTestData(&doc->m_SavedData);
        ASSERT_EQ(m_file.ParseORG(Fixture(std::string("vz6/") + c.file), doc.get(), true), 1);
        const int last = static_cast<int>(doc->m_ExpList[0].m_GuiFanList.size()) - 1;
        EXPECT_EQ(doc->m_DataSetDlg.m_nStandard, c.standard < 0 ? last : c.standard);
        EXPECT_EQ(doc->m_DataSetDlg.m_bCustomStandard, c.custom);
        EXPECT_EQ(doc->m_SavedData.m_nStandard, doc->m_DataSetDlg.m_nStandard);
    }
}

TEST_F(Vz6Test, PlateAreaByUnit) {
    std::unique_ptr<CQEL_VZIVDoc> doc;
    ASSERT_EQ(Parse(Fixture("vz6/vz6_501_plate_kn.qel"), true, doc), 1);
    // With unit 0 the area reads as 1, while the unit 1 document below has to keep its 0.5.
    EXPECT_EQ(doc->m_InitSetDlg.m_nKp, 0);
    EXPECT_EQ(doc->m_InitSetDlg.m_fBoardArea, 1.0f);

    // A plate test in kPa keeps its area through a write and a read.
    CQEL_VZIVDoc src;
    FillDocument(src);
    m_file.SetTestData(&src.m_SavedData);
    ASSERT_EQ(m_file.WriteVZ6File(Path("plate.qel"), &src, true), 0);
    ASSERT_EQ(Parse(Path("plate.qel"), true, doc), 1);
    EXPECT_EQ(doc->m_InitSetDlg.m_nKp, 1);
    EXPECT_EQ(doc->m_InitSetDlg.m_fBoardArea, 0.5f);
}

TEST_F(Vz6Test, RoundTrip) {
    for (const bool bSave : {true, false}) {
        SCOPED_TRACE(bSave);
        CQEL_VZIVDoc src;
        FillDocument(src);
        m_file.SetTestData(&src.m_SavedData);
        ASSERT_EQ(m_file.WriteVZ6File(Path("trip.qel"), &src, bSave), 0);
        const std::string first = ReadBytes(Path("trip.qel"));

        std::unique_ptr<CQEL_VZIVDoc> doc;
        ASSERT_EQ(Parse(Path("trip.qel"), bSave, doc), 1);
        const CTestData& rec = doc->m_SavedData;
        // The expected rows are those in m_SavedData after the write, which already carry the
        // reading marks. The rows in m_TestData would differ in m_nMinute.
        ExpectSameRows(rec.m_vData, src.m_SavedData.m_vData);
        ExpectSameRows(rec.m_vRawData, src.m_SavedData.m_vRawData);
        ASSERT_EQ(rec.m_vDataTemp.size(), 1u);
        EXPECT_EQ(rec.m_vDataTemp[0].m_strTime, "2024-03-07 09:01:00");
        EXPECT_EQ(rec.m_vDataTemp[0].m_nValue2, -4);
        ASSERT_EQ(rec.m_vLog.size(), 1u);
        EXPECT_STREQ(rec.m_vLog[0].m_szText, src.m_TestData.m_vLog[0].m_szText);
        EXPECT_EQ(rec.m_vLog[0].m_Time, src.m_TestData.m_vLog[0].m_Time);
        EXPECT_EQ(doc->m_InitSetDlg.m_nExpType, 5);
        EXPECT_EQ(doc->m_InitSetDlg.m_strProjectName, "测试工程");
        EXPECT_EQ(doc->m_InitSetDlg.m_strDeviceNum, src.m_InitSetDlg.m_strDeviceNum);
        EXPECT_EQ(doc->m_DataSetDlg.m_nStandard, 1);
        EXPECT_EQ(doc->m_DataSetDlg.m_ConversionDlg.m_fJackTableA[7], 9.5f);
        EXPECT_EQ(doc->m_DataSetDlg.m_ConversionDlg.m_bDlg4Check[6], 1);
        EXPECT_EQ(doc->m_bExtraPressureShown[2], 1);
        EXPECT_EQ(doc->m_bFileAxis, bSave ? 1 : 0);
        for (int ch = 0; ch < 16; ++ch) {
            // The record's code letter follows m_byDirection: 1 becomes '2' and 0 becomes '3'. The
            // separate m_nDirection values 0 to 2 come back unchanged.
            EXPECT_EQ(rec.m_cChannelCode[ch], ch % 2 == 0 ? '2' : '3') << ch;
            EXPECT_EQ(rec.m_cChannelFlag[ch], ch < 6 ? 'T' : 'F') << ch;
            EXPECT_EQ(doc->m_SensorSetDlg.m_nDirection[ch], ch % 3) << ch;
        }

        // Written again from what was read: the same bytes.
        doc->m_TestData = doc->m_SavedData;
        // The second write needs the rows that were just copied into m_TestData, since the writer
        // builds from there. A separate file object keeps state from the first write and read out
        // of the second.
        CFileORG again;
        again.SetTestData(&doc->m_SavedData);
        ASSERT_EQ(again.WriteVZ6File(Path("again.qel"), doc.get(), bSave), 0);
        // Compared as a plain condition, so a mismatch does not print both binary files.
        EXPECT_TRUE(ReadBytes(Path("again.qel")) == first);
    }
}

TEST_F(Vz6Test, ReadingMarksOfWrittenRows) {
    CQEL_VZIVDoc doc;
    FillDocument(doc);
    // Level 1: 11 rows, level 2 (unloading): 3 rows.
    doc.m_TestData.m_vData.clear();
    for (int i = 0; i < 14; ++i) {
        Data_Struct r;
        r.m_fControlLoad = i < 11 ? 100.0f : 50.0f;
        // A mark of 99 is in neither time table, so any 99 in the result would mean that the
        // writer passed on the old mark and did not compute a new one.
        r.m_nMinute = 99;
        doc.m_TestData.m_vData.push_back(r);
    }
    m_file.SetTestData(&doc.m_SavedData);
    const std::string b = m_file.BuildVZ6Bytes(&doc, true);
    auto marks = [&] {
        std::vector<int> m;
        // The data section starts with the raw-row count (4 bytes), the two raw rows of
        // FillDocument (127 bytes each) and the row count (4 bytes). So block2 is the first row,
        // and the count lies 4 bytes before it. Rows take 135 bytes, with the mark at 4 + 19 + 4 +
        // 32 + 4 = 63.
        const std::size_t block2 = static_cast<std::size_t>(I32At(b, 0x54)) + 4 + 127 * 2 + 4;
        for (int i = 0; i < I32At(b, block2 - 4); ++i)
            m.push_back(I32At(b, block2 + 135 * i + 4 + 19 + 4 + 32 + 4));
        return m;
    };
    // The first row of a level gets 0 and each later one the next entry of its table. The eleventh
    // row has run past the nine loading times and repeats the last one, 45. The fall from 100 to
    // 50 switches to the unloading table, giving 0, 10, 11.
    const std::vector<int> expected = {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 45, 0, 10, 11};
    EXPECT_EQ(marks(), expected);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(doc.m_SavedData.m_vData[i].m_nMinute, expected[i]) << i;

    // Horizontal one-decimal test, method 0, fast flag: 4 while loading, 2 while unloading.
    doc.m_InitSetDlg.m_nExpType = 8;
    doc.m_DataSetDlg.m_nTestMethod = 0;
    doc.m_DataSetDlg.m_nFastLoad = 1;
    // The marks are computed afresh for each build, so the changed type and method act on the same
    // rows without refilling the document.
    const std::string h = m_file.BuildVZ6Bytes(&doc, true);
    std::vector<int> hm;
    const std::size_t block2 = static_cast<std::size_t>(I32At(h, 0x54)) + 4 + 127 * 2 + 4;
    for (int i = 0; i < 14; ++i)
        hm.push_back(I32At(h, block2 + 135 * i + 63));
    EXPECT_EQ(hm, (std::vector<int>{0, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 0, 2, 2}));
}

TEST_F(Vz6Test, LogEntryWithInvalidDateIsLeftOut) {
    CQEL_VZIVDoc doc;
    FillDocument(doc);
    doc.m_TestData.AddLog(4, "bad", 1.0f, 2.0f);
    // The status is set after the entry was added, so the entry is in the log and it is the writer
    // that has to drop it.
    doc.m_TestData.m_vLog.back().m_Time.SetStatus(platform::OleDateTime::invalid);
    doc.m_TestData.AddLog(5, "good", 3.0f, 4.0f);
    doc.m_TestData.m_vLog.back().m_Time = platform::OleDateTime(2024, 3, 8, 7, 0, 0);
    m_file.SetTestData(&doc.m_SavedData);
    ASSERT_EQ(m_file.WriteVZ6File(Path("log.qel"), &doc, true), 0);
    const std::string b = ReadBytes(Path("log.qel"));
    // The log holds three entries, but the stored count must be the two that are written. The axis
    // offset must agree with it: the log offset, 4 bytes of count and 2 * 58 bytes of entries.
    // Counting the dropped entry would make the reader look for a third one.
    EXPECT_EQ(I32At(b, I32At(b, 0x58)), 2);
    EXPECT_EQ(static_cast<std::size_t>(I32At(b, 0x5C)),
              static_cast<std::size_t>(I32At(b, 0x58)) + 4 + 2 * 58);

    std::unique_ptr<CQEL_VZIVDoc> read;
    ASSERT_EQ(Parse(Path("log.qel"), true, read), 1);
    ASSERT_EQ(read->m_SavedData.m_vLog.size(), 2u);
    EXPECT_STREQ(read->m_SavedData.m_vLog[1].m_szText, "good");
    EXPECT_EQ(read->m_SavedData.m_vLog[1].m_nKind, 5);
}

// Damaged files give their code and leave what the document already held.
TEST_F(Vz6Test, DamagedFiles) {
    const struct {
        const char* file;
        int result;
    } cases[] = {
        {"vz6_damaged_short_header.qel", 0},
        {"vz6_damaged_truncated_params.qel", 0},
        {"vz6_damaged_truncated_rows.qel", 0},
        {"vz6_damaged_truncated_axis.qel", 0},
        {"vz6_damaged_raw_count.qel", 0},
        {"vz6_damaged_row_count.qel", 0},
        {"vz6_damaged_log_count.qel", 0},
        {"vz6_damaged_data_offset.qel", 0},
        {"vz6_damaged_param_offset.qel", 0},
        {"vz6_damaged_log_offset.qel", 0},
        {"vz6_not_qel.qel", -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto doc = std::make_unique<CQEL_VZIVDoc>();
        // A row and a pile number are placed in the document before the read. A reader that stored
        // anything before it had checked the whole file would change the row count or one of these
        // values.
        Data_Struct kept;
        kept.m_fLoad = 77.0f;
        doc->m_SavedData.m_vData.push_back(kept);
        doc->m_InitSetDlg.m_strPileNo = "KEEP";
        m_file.SetTestData(&doc->m_SavedData);
        EXPECT_EQ(m_file.ParseORG(Fixture(std::string("vz6/") + c.file), doc.get(), true), c.result);
        ASSERT_EQ(doc->m_SavedData.m_vData.size(), 1u);
        EXPECT_EQ(doc->m_SavedData.m_vData[0].m_fLoad, 77.0f);
        EXPECT_EQ(doc->m_InitSetDlg.m_strPileNo, "KEEP");
        // The same bytes straight into the reader, as the fuzz target gives them.
        const std::string bytes = ReadBytes(Fixture(std::string("vz6/") + c.file));
        // The direct call must give the same codes as ParseORG: -3 for a file of another kind and
        // 0 for a damaged one.
        EXPECT_EQ(
            m_file.ReadVZ6(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), doc.get(), true),
            c.result);
    }
}

// A file whose offset table was changed by damage is refused as a whole: a section that no
// longer lies where the writer put it would be read from another section's bytes (rows none at
// all without a word, a setup read from the header).
TEST_F(Vz6Test, SectionsThatDoNotMeetAreRefused) {
    // Despite its name this one writes: it overwrites four bytes in place. It uses memcpy because
    // a position in the string need not be aligned for an int32_t.
    auto i32At = [](std::string& b, std::size_t pos, int32_t v) { std::memcpy(b.data() + pos, &v, 4); };
    auto i32 = [](const std::string& b, std::size_t pos) {
        int32_t v;
        std::memcpy(&v, b.data() + pos, 4);
        return v;
    };
    const struct {
        const char* what;
        const char* file;
        // A std::function is used because some of the damage lambdas capture the helpers above,
        // and such lambdas do not convert to a plain function pointer.
        std::function<void(std::string&)> damage;
    } cases[] = {
        // the data offset lands inside the raw rows, where the three counts read as none
        {"data offset moved into the rows", "vz6_501_self_balanced.qel", [](std::string& b) { b[0x54] ^= 0x5A; }},
        {"parameter offset inside the header", "vz6_501_save.qel", [&](std::string& b) { i32At(b, 0x50, 0x22); }},
        {"axis offset inside the log", "vz6_501_save.qel", [&](std::string& b) { i32At(b, 0x5C, i32(b, 0x5C) - 58); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = ReadBytes(Fixture(std::string("vz6/") + c.file));
        {
            // the file as written opens
            CQEL_VZIVDoc doc;
            m_file.SetTestData(&doc.m_SavedData);
            // Reading the undamaged bytes first shows that the refusal below comes from the
            // changed offset and not from the fixture itself.
            ASSERT_EQ(m_file.ReadVZ6(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &doc, true), 1);
        }
        c.damage(bytes);
        CQEL_VZIVDoc doc;
        Data_Struct kept;
        kept.m_fLoad = 77.0f;
        doc.m_SavedData.m_vData.push_back(kept);
        doc.m_InitSetDlg.m_strPileNo = "KEEP";
        m_file.SetTestData(&doc.m_SavedData);
        EXPECT_EQ(m_file.ReadVZ6(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &doc, true), 0);
        // nothing of the file was taken
        EXPECT_EQ(doc.m_SavedData.m_vData.size(), 1u);
        // The test for an empty vector stands in for an ASSERT, which would leave the function at
        // once and skip the reset of the record pointer at the end of this case.
        EXPECT_EQ(doc.m_SavedData.m_vData.empty() ? 0.0f : doc.m_SavedData.m_vData[0].m_fLoad, 77.0f);
        EXPECT_EQ(doc.m_InitSetDlg.m_strPileNo, "KEEP");
        m_file.SetTestData(nullptr); // the record goes with this case's document
    }
}

TEST_F(Vz6Test, FailedWriteIsReported) {
    CQEL_VZIVDoc doc;
    FillDocument(doc);
    m_file.SetTestData(&doc.m_SavedData);
    // The writer does not create missing folders. It returns -1 and leaves nothing at the path.
    EXPECT_EQ(m_file.WriteVZ6File(Path("no-such-folder/x.qel"), &doc, true), -1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("no-such-folder/x.qel"))));
}

// An integer-load document saved in the one-decimal layout (".ORG") reopens as the same test
// type and standard: each is stated by name in the one-decimal lists. The two in-situ types,
// which that list lacks, reopen as its nearest kinds; a standard it lacks reopens as the custom
// standard.
TEST_F(Vz6Test, IntegerLoadDocumentSavedAsOrgKeepsTypeAndStandard) {
    // Indexed by the type number of the integer-load list, so it must have as many entries as that
    // list, which the size check below makes sure of. Entries 5 and 7 share one name, as do 8 and
    // 9, because two types fall back to a neighbouring kind.
    const char* const reopenedAs[11] = {"单桩竖向抗压", "单桩竖向抗拔", "锚杆抗拔", "自平衡",
                                        "复合地基",     "浅层平板",     "深层平板", "浅层平板",
                                        "岩基荷载",     "岩基荷载",     "水平静载"};
    CQEL_VZIVDoc probe;
    probe.m_nVZ6Mode = 0;
    probe.BuildStandardCatalogue();
    ASSERT_EQ(probe.m_ExpTypeNames.size(), 11u);
    // Counting both outcomes keeps the test from passing when every standard ends up as the custom
    // one, or when that fallback is never reached.
    int kept = 0, custom = 0;
    for (int type = 0; type < 11; ++type) {
        const int standards =
            static_cast<int>(probe.m_ExpList[type].m_GuiFanList.size()) - 1; // not the custom one
        for (int standard = 0; standard < standards; ++standard) {
            SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(standard));
            CQEL_VZIVDoc src;
            src.m_nVZ6Mode = 0;
            src.BuildStandardCatalogue();
            src.m_InitSetDlg.m_nExpType = type;
            src.m_InitSetDlg.m_strComboExpType = src.m_ExpTypeNames[type];
            src.m_DataSetDlg.m_nStandard = standard;
            const std::string code = src.m_ExpList[type].m_GuiFanList[standard].m_strCode;
            m_file.SetTestData(&src.m_SavedData);
            // The file is written with the save flag true and read with it false, so the type and
            // standard must survive whichever flag the reader is given.
            ASSERT_EQ(m_file.WriteVZ6File(Path("int.ORG"), &src, true), 0);
            std::unique_ptr<CQEL_VZIVDoc> doc;
            ASSERT_EQ(Parse(Path("int.ORG"), false, doc), 1);
            EXPECT_EQ(doc->m_InitSetDlg.m_strComboExpType, reopenedAs[type]);
            // The list is looked up with the type number of the reopened document, because the
            // same test has another number in the one-decimal list: the horizontal test is 10 in
            // the source and 8 there.
            const auto& list = doc->m_ExpList[doc->m_InitSetDlg.m_nExpType].m_GuiFanList;
            ASSERT_LT(doc->m_DataSetDlg.m_nStandard, static_cast<int>(list.size()));
            if (doc->m_DataSetDlg.m_bCustomStandard) {
                EXPECT_EQ(doc->m_DataSetDlg.m_nStandard, static_cast<int>(list.size()) - 1);
                ++custom;
            } else {
                EXPECT_EQ(list[doc->m_DataSetDlg.m_nStandard].m_strCode, code);
                ++kept;
            }
        }
    }
    EXPECT_GT(kept, 20); // most standards exist in both lists
    EXPECT_GT(custom, 0);
}
