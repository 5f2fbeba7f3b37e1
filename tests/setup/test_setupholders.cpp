/*
 * Pins down the starting values of the setup objects, the load levels they derive and what their
 * copies carry. The objects are built directly and their public fields read back, without running
 * a dialog. A document's object and a wizard page are instances of the same class, so the copy
 * tests change fields on a source, build or fill a target from it, and then check two groups:
 * settings that must cross over and state that must stay with its owner.
 */
#include "setup/conversiondlg.h"
#include "setup/datasetdlg.h"
#include "setup/initsetdlg.h"
#include "setup/sensorsetdlg.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace {
std::vector<float> Values(const float* v, int n) { return std::vector<float>(v, v + n); }
} // namespace

TEST(LoadingScheme, FreshSchemeDefaults) {
    CDataSetDlg s;
    EXPECT_EQ(s.m_fMaxLoad, 1000.0f);
    EXPECT_EQ(s.m_fFirstLoad, 200.0f);
    EXPECT_EQ(s.m_fSingleLoad, 100.0f);
    EXPECT_EQ(s.m_nLoadGread, 10);
    EXPECT_EQ(s.m_nUnloadGread, 5);
    EXPECT_EQ(s.m_nDecideTime, 2);
    EXPECT_FLOAT_EQ(s.m_fStopSubside, 0.1f);
    EXPECT_EQ(s.m_nMaintainTime, 60);
    EXPECT_EQ(s.m_nPerUnloadTime, 60);
    EXPECT_EQ(s.m_nLastTime, 180);
    EXPECT_EQ(s.m_CheckTime, 1);
    EXPECT_EQ(s.m_CheckP, 1);
    // Compared bit for bit, so even a change in the last binary digit of the coefficient fails; a
    // tolerant float comparison would let it pass.
    EXPECT_EQ(std::bit_cast<uint32_t>(s.m_fPressureCoef), 0x3D8FE2CCu);
    EXPECT_EQ(s.m_nIDD, 134);
    EXPECT_EQ(s.m_nADH, 3716);
    EXPECT_EQ(s.m_nADL, 456);
    EXPECT_EQ(s.m_nLoadMode, 1);
    EXPECT_EQ(s.m_nReadingsPerLevel, 8);
    EXPECT_EQ(s.m_iSingleCycle, 1);
    EXPECT_EQ(s.m_iMultiCycle, 1);
    EXPECT_EQ(s.m_bAskUnload, 1);
    EXPECT_EQ(s.m_fLoadEmend, 20.0f);
    EXPECT_EQ(s.m_nMaxLoadTime, 600);
    EXPECT_EQ(s.m_SavedLevels.m_nValid, 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(s.m_nLoadTime[i], 0);
    // -1 marks an unused slot. A level of 0 is a real value, the last unloading step, so 0 could
    // not serve as the marker.
    EXPECT_EQ(Values(s.m_fCustomLoad, 20), std::vector<float>(20, -1.0f));
    EXPECT_EQ(Values(s.m_fCustomUnload, 10), std::vector<float>(10, -1.0f));
}

TEST(LoadingScheme, LevelSeries) {
    CDataSetDlg s;
    s.BuildLoadSeries();
    s.BuildUnloadSeries();
    // First load 200, then steps of 100 up to the maximum of 1000: nine levels, which leaves
    // eleven of the twenty slots at -1.
    std::vector<float> load = {200, 300, 400, 500, 600, 700, 800, 900, 1000};
    load.resize(20, -1.0f);
    EXPECT_EQ(Values(s.m_fCustomLoad, 20), load);
    // The drop per level is the maximum divided by the level count, 1000 / 5 = 200. The series
    // starts one drop below the maximum and ends at 0.
    std::vector<float> unload = {800, 600, 400, 200, 0};
    unload.resize(10, -1.0f);
    EXPECT_EQ(Values(s.m_fCustomUnload, 10), unload);

    // A step that overshoots: the first value past the maximum becomes the maximum.
    s.m_fFirstLoad = 150;
    // 150, 550 and 950 fit; the next sum, 1350, is past 1000 and is stored as 1000, after which
    // the series ends.
    s.m_fSingleLoad = 400;
    s.BuildLoadSeries();
    EXPECT_EQ(Values(s.m_fCustomLoad, 4), (std::vector<float>{150, 550, 950, 1000}));
    EXPECT_EQ(s.m_fCustomLoad[4], -1.0f);
    // More unloading levels than slots fill the ten slots.
    s.m_nUnloadGread = 20;
    // The drop is now 1000 / 20 = 50, so the first slot holds 950 and the tenth 1000 - 10 * 50 =
    // 500. The series stops there without reaching 0.
    s.BuildUnloadSeries();
    EXPECT_EQ(s.m_fCustomUnload[0], 950.0f);
    EXPECT_EQ(s.m_fCustomUnload[9], 500.0f);

    // Wizard plan: composite foundation starts at a tenth, other types at two tenths.
    for (bool composite : {true, false}) {
        CDataSetDlg w;
        // Counts of 3 and 2 are put in first to show that ResetPlan restores 10 and 5 instead of
        // working with what it finds. With the maximum at 1000 the single load becomes 1000 / 10 =
        // 100.
        w.m_nLoadGread = 3;
        w.m_nUnloadGread = 2;
        w.ResetPlan(composite);
        EXPECT_EQ(w.m_nLoadGread, 10);
        EXPECT_EQ(w.m_nUnloadGread, 5);
        EXPECT_EQ(w.m_fSingleLoad, 100.0f);
        EXPECT_EQ(w.m_fFirstLoad, composite ? 100.0f : 200.0f);
    }

    LoadLevels_Struct kept;
    CDataSetDlg r;
    // These unloading levels start at the maximum itself, unlike those of BuildUnloadSeries: 1100,
    // then down by 1100 / 5 = 220 to 220, with -1 after it and no closing 0. The load levels fill
    // ten slots, the tenth holding the full 1100.
    kept.Restore(r); // nothing kept: the defaults
    EXPECT_EQ(r.m_fMaxLoad, 1100.0f);
    EXPECT_EQ(Values(r.m_fCustomUnload, 6), (std::vector<float>{1100, 880, 660, 440, 220, -1}));
    EXPECT_EQ(r.m_fCustomLoad[9], 1100.0f);
    EXPECT_EQ(r.m_fCustomLoad[10], -1.0f);
}

// CopyFrom moves the scheme between the document's object and a wizard page and leaves the
// texts, pointers, resource and initialisation state of the target alone.
TEST(LoadingScheme, CopyFromBetweenDocumentAndWizardPage) {
    // Values such as 2400 against the default 1000, or 4000 against 3716, differ from those of a
    // fresh object, so a field forgotten in the copy shows up below.
    CDataSetDlg doc;
    doc.m_fMaxLoad = 2400;
    doc.m_nFastLoad = 1;
    doc.m_nLoadTime[3] = 17;
    doc.m_nUnloadTime[8] = 45;
    doc.m_fPressureCoef = 0.5f;
    doc.m_nADH = 4000;
    doc.m_nStandard = 7;
    doc.m_nLoadMode = 0;
    doc.m_bCustomStandard = 1;
    doc.m_bCustomLoad = 1;
    doc.m_fCustomLoad[2] = 123.0f;
    doc.m_fCustomUnload[1] = 45.0f;
    doc.m_nTestMethod = 1;
    doc.m_nReadingsPerLevel = 5;
    doc.m_iMultiCycle = 4;
    doc.sendType = 2;
    doc.m_CheckP = 0;
    doc.m_bInXiangdao = 1;
    doc.m_bAskUnload = 0;
    doc.m_strMaxLoad = "2400";
    doc.m_fMinUnloadLoad = 12.0f;
    doc.m_ConversionDlg.m_fA = 0.02f;
    doc.m_ConversionDlg.m_nMethod = 2;
    // The nested conversion object is copied in part: m_fA and m_nMethod cross over, this table
    // entry does not.
    doc.m_ConversionDlg.m_fJackTableA[0] = 3.0f;

    CInitSetDlg initPage;
    CInitSetDlg* page = &initPage;
    // Takes the scheme from doc but gets its own resource number, 143 instead of 134, and the
    // pointer to the page passed in.
    CDataSetDlg wizard(nullptr, page, doc);
    EXPECT_EQ(wizard.m_nIDD, 143);
    EXPECT_EQ(wizard.m_pInitSetDlg, page);
    EXPECT_EQ(wizard.m_nInitCount, 0);
    // doc holds 0 here, so the 1 shows that this flag keeps its default and is not copied.
    EXPECT_EQ(wizard.m_bAskUnload, 1);
    EXPECT_EQ(wizard.m_fMaxLoad, 2400.0f);
    EXPECT_EQ(wizard.m_nFastLoad, 1);
    EXPECT_EQ(wizard.m_nLoadTime[3], 17);
    EXPECT_EQ(wizard.m_nUnloadTime[8], 45);
    EXPECT_EQ(wizard.m_fPressureCoef, 0.5f);
    EXPECT_EQ(wizard.m_nADH, 4000);
    EXPECT_EQ(wizard.m_nStandard, 7);
    EXPECT_EQ(wizard.m_nLoadMode, 0);
    EXPECT_EQ(wizard.m_bCustomStandard, 1);
    EXPECT_EQ(wizard.m_bCustomLoad, 1);
    EXPECT_EQ(wizard.m_fCustomLoad[2], 123.0f);
    EXPECT_EQ(wizard.m_fCustomUnload[1], 45.0f);
    EXPECT_EQ(wizard.m_nTestMethod, 1);
    EXPECT_EQ(wizard.m_nReadingsPerLevel, 5);
    EXPECT_EQ(wizard.m_iMultiCycle, 4);
    EXPECT_EQ(wizard.sendType, 2);
    EXPECT_EQ(wizard.m_CheckP, 0);
    EXPECT_EQ(wizard.m_ConversionDlg.m_fA, 0.02f);
    EXPECT_EQ(wizard.m_ConversionDlg.m_nMethod, 2);
    // Not copied.
    EXPECT_EQ(wizard.m_bInXiangdao, 0);
    EXPECT_TRUE(wizard.m_strMaxLoad.empty());
    EXPECT_EQ(wizard.m_fMinUnloadLoad, -1.0f);
    EXPECT_EQ(wizard.m_ConversionDlg.m_fJackTableA[0], -6666.0f);

    // Handing the page back keeps the document object's own resource and state.
    wizard.m_fMaxLoad = 3000;
    // Set to 2 so that an accidental copy would show: doc must still have 0 after CopyFrom.
    wizard.m_nInitCount = 2;
    doc.CopyFrom(wizard);
    EXPECT_EQ(doc.m_fMaxLoad, 3000.0f);
    EXPECT_EQ(doc.m_nIDD, 134);
    EXPECT_EQ(doc.m_nInitCount, 0);
    EXPECT_EQ(doc.m_pInitSetDlg, nullptr);
    EXPECT_EQ(doc.m_bInXiangdao, 1);
    // The text still reads 2400 while the number is already 3000: CopyFrom does not refresh texts,
    // so the two can differ after a copy.
    EXPECT_EQ(doc.m_strMaxLoad, "2400");
}

TEST(LoadConversion, DefaultsAndCopy) {
    CConversionDlg c;
    EXPECT_EQ(c.m_nMethod, 0);
    EXPECT_EQ(c.m_fqianstress, 63.0f);
    EXPECT_EQ(c.m_fSensorStress, 70.0f);
    EXPECT_EQ(c.m_fqianpress, 6300.0f);
    EXPECT_EQ(c.m_iqiannumber, 1);
    EXPECT_EQ(c.m_bEquation, 1);
    EXPECT_FLOAT_EQ(c.m_fA, 0.01f);
    EXPECT_EQ(c.m_nLength, 0);
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(c.m_fRatedKN[j], 200.0f);
        EXPECT_EQ(c.m_fa[j], 1.0f);
        EXPECT_EQ(c.m_fb[j], 0.0f);
        EXPECT_EQ(c.m_fJackTableA[j], -6666.0f);
        EXPECT_EQ(c.m_fJackTableB[j], -6666.0f);
    }
    // Index 7 is the last of the eight entries whose defaults are checked above, so a copy loop
    // that ends early is caught.
    CConversionDlg src;
    src.m_fStress[9] = 5.0f;
    src.m_fPa[9] = 6.0f;
    src.m_bCheck[4] = 1;
    src.m_fXiShu[4] = 1.5f;
    src.m_bDlg4Check[7] = 1;
    src.m_fRatedKN[7] = 500.0f;
    src.m_fb[7] = 0.3f;
    src.m_fSensorStress = 60.0f;
    // The active tab and the jack table are set only to show that they stay behind: the target
    // keeps 0 and -6666.
    src.m_nActiveTab = 3;
    src.m_fJackTableB[1] = 1.0f;
    c.CopyFrom(src);
    EXPECT_EQ(c.m_fStress[9], 5.0f);
    EXPECT_EQ(c.m_fPa[9], 6.0f);
    EXPECT_EQ(c.m_bCheck[4], 1);
    EXPECT_EQ(c.m_fXiShu[4], 1.5f);
    EXPECT_EQ(c.m_bDlg4Check[7], 1);
    EXPECT_EQ(c.m_fRatedKN[7], 500.0f);
    EXPECT_EQ(c.m_fb[7], 0.3f);
    EXPECT_EQ(c.m_fSensorStress, 60.0f);
    EXPECT_EQ(c.m_nActiveTab, 0);
    EXPECT_EQ(c.m_fJackTableB[1], -6666.0f);
}

TEST(TestInformation, DefaultsAndCopy) {
    CInitSetDlg d;
    EXPECT_EQ(d.m_strPileNo, "101");
    EXPECT_EQ(d.m_strDisplaceSensorNum, "1#,2#,3#,4#,5#,6#,7#,8#");
    EXPECT_EQ(d.m_fBoardArea, 1.0f);
    EXPECT_EQ(d.m_fPegLength, 20.0f);
    EXPECT_EQ(d.m_fPegPathway, 300.0f);
    EXPECT_EQ(d.m_nTestMethod, -1);
    EXPECT_EQ(d.m_nOpenExpType, -1);
    EXPECT_EQ(d.m_nDialogId, 132);
    EXPECT_GT(d.m_Time, 40000.0); // a date of this century
    EXPECT_EQ(d.m_InitSetAdd.m_fPegDen, 2500.0f);
    EXPECT_FLOAT_EQ(d.m_InitSetAdd.m_fRes, 0.8f);

    d.m_strComboExpType = "水平静载";
    d.m_nExpType = 10;
    // 0 is a real choice here, distinct from the default of -1, and must arrive on the page as 0.
    d.m_nTestMethod = 0;
    d.m_nKp = 1;
    d.m_strStartTime = "08:00:00";
    d.m_bLockExpType = 1;
    d.m_InitSetAdd.m_fAddWeight = -3.0f;
    // The empty WizardForm tag tells this constructor apart from plain copy construction, which
    // would take the same object. It copies the entered data, but the page starts with its own
    // dialog number, no start time and the type unlocked, although d has a start time and the lock
    // set.
    CInitSetDlg page(CInitSetDlg::WizardForm{}, d);
    EXPECT_EQ(page.m_nDialogId, 142);
    EXPECT_EQ(page.m_bFirstTime, 1);
    EXPECT_EQ(page.m_bLockExpType, 0);
    EXPECT_TRUE(page.m_strStartTime.empty());
    EXPECT_EQ(page.m_strComboExpType, "水平静载");
    EXPECT_EQ(page.m_nExpType, 10);
    EXPECT_EQ(page.m_nTestMethod, 0);
    EXPECT_EQ(page.m_nKp, 1);
    EXPECT_EQ(page.m_strPileNo, "101");
    EXPECT_EQ(page.m_InitSetAdd.m_fAddWeight, -3.0f);
}

TEST(SensorSettings, DefaultsCopyAndPileTopCount) {
    CSensorSetDlg s;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(s.m_bChannel[i], 0);
        EXPECT_EQ(s.m_byDirection[i], 1);
        EXPECT_EQ(s.m_nDirection[i], 1);
    }
    EXPECT_EQ(s.m_fOverThreshold, 50.0f);
    EXPECT_EQ(s.m_nDecimals, 2);
    EXPECT_EQ(s.m_fGaugeDistance, 500.0f);
    EXPECT_EQ(s.m_SensorSet.m_fFrequency[15][20], 19935.0f);
    // The two points fit a fall of 2.5 per index: from 47.5 at index 1, nineteen steps of 2.5 lead
    // to 0 at index 20.
    EXPECT_EQ(s.m_SensorSet.m_fDisplacement[3][1], 47.5f);
    EXPECT_EQ(s.m_SensorSet.m_fDisplacement[3][20], 0.0f);
    EXPECT_FLOAT_EQ(s.m_SensorSet.m_paraData1, 162.17f);

    struct Case {
        std::vector<int> directions; // of channels 0.. in use
        int expected;
        const char* message;
    };
    // Direction 2 counts as pile top. The result 5 also serves as the refusal value: three such
    // channels with no upward or downward one give 5, not 3. Four are accepted, a fifth is refused
    // with its own message, and none at all is valid and gives 0.
    const Case cases[] = {
        {{1, 0}, 0, ""},
        {{2, 2, 1}, 2, ""},
        {{2, 2, 2}, 5, "必须有一个向上位移或向下位移通道！"},
        {{2, 2, 2, 2, 2, 1}, 5, "桩顶通道数量不能超过4个！"},
        {{2, 2, 2, 2, 0}, 4, ""},
    };
    for (const Case& c : cases) {
        CSensorSetDlg d;
        for (std::size_t i = 0; i < c.directions.size(); ++i) {
            d.m_bChannel[i] = 1;
            d.m_nDirection[i] = c.directions[i];
        }
        d.m_nDirection[15] = 2; // not in use: not counted
        std::string message;
        EXPECT_EQ(d.CountPileTopChannels(message, false), c.expected);
        EXPECT_EQ(message, c.message);
    }
    // The second argument selects the English text. Its closing exclamation mark is the full-width
    // character, and the comparison depends on it.
    CSensorSetDlg english;
    english.m_bChannel[0] = 1;
    english.m_nDirection[0] = 2;
    std::string message;
    EXPECT_EQ(english.CountPileTopChannels(message, true), 5);
    EXPECT_EQ(message, "There must be an upward or downward passage！");

    CSensorSetDlg src;
    src.m_bChannel[5] = 1;
    src.m_nDecimals = 3;
    src.m_fGaugeDistance = 300.0f;
    src.m_bShowZeroMinute = 1;
    src.m_fCorrection[2] = 0.5f;
    // Channels, decimals and corrections come from src; the gauge distance and the zero-minute
    // flag keep their defaults of 500 and 0 although src changed both.
    CSensorSetDlg page(src, nullptr);
    EXPECT_EQ(page.m_nDialogId, 144);
    EXPECT_EQ(page.m_bChannel[5], 1);
    EXPECT_EQ(page.m_nDecimals, 3);
    EXPECT_EQ(page.m_fCorrection[2], 0.5f);
    EXPECT_EQ(page.m_fGaugeDistance, 500.0f);
    EXPECT_EQ(page.m_bShowZeroMinute, 0);
}
