#include "fileorg_fixture.h"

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
