/*
 * Exercises the document object CQEL_VZIVDoc from its constructor to its destructor: default
 * values, settings read and saved, the catalogue of test types and standards, the predicates built
 * on it, channel directions, the preload rule, history entries and label texts. The tests set
 * public fields directly, call the method that derives something from them and compare the result.
 * Hooks, settings file, label texts and the serial counter live outside the documents, so the
 * fixture clears the first three after a test. Order matters in two places: settings are written
 * before a document is constructed, and the catalogue is rebuilt after its mode changes.
 */
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"

#include "platform/core/profile.h"
#include "setup/standardcatalogue.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>

namespace {

// Installs hooks and a language for one test and puts everything back afterwards.
class DocumentTest : public testing::Test {
protected:
    // Runs once the test body has ended, so documents local to the test have already been
    // destroyed and the settings they saved on the way out are removed too.
    void TearDown() override {
        // Hooks are static and some tests install lambdas that capture locals by reference; left
        // in place, a later document's destructor would call into a dead stack frame.
        CQEL_VZIVDoc::GetHooks() = {};
        QFile::remove(QString::fromStdString(CQEL_VZIVDoc::SettingsPath()));
        labels::SetUiLanguageSource({});
        // Constructing a document replaces the label texts, and LabelsFollowTheInterfaceLanguage
        // expects the creation texts before its first document, so they are put back here.
        labels::ResetToCreationTexts();
    }
    // Installs a callback that holds the language by value. Tests then construct a document or
    // call SetLabelLanguage, which bring the label texts into that language.
    static void UseLanguage(int language) {
        labels::SetUiLanguageSource([language] { return language; });
    }
    // Appends straight to m_vData with nothing but the control load set, bypassing AddReading.
    // That is enough for the preload rule and for making a document count as one with readings.
    static void AddRows(CTestData& data, std::initializer_list<float> loads) {
        for (float load : loads) {
            Data_Struct row;
            row.m_fControlLoad = load;
            data.m_vData.push_back(row);
        }
    }
};

} // namespace

TEST_F(DocumentTest, ConstructionDefaults) {
    auto first = std::make_unique<CQEL_VZIVDoc>();
    CQEL_VZIVDoc second;
    // Serials are compared with one another and not with fixed numbers, because the counter is
    // global and documents of earlier tests in the same process have advanced it.
    EXPECT_EQ(second.m_nDocSerial, first->m_nDocSerial + 1);
    EXPECT_EQ(second.m_nDocSerial, g_nDocCounter.load());

    const CQEL_VZIVDoc& d = second;
    EXPECT_EQ(d.m_nScale, 1);
    EXPECT_EQ(d.m_fDisplacementLimit, 1000.0f);
    EXPECT_EQ(d.m_bReportOneDecimal, 1);
    EXPECT_EQ(d.m_nFileType, 1);
    EXPECT_EQ(d.m_bNoExtraPressure, 1);
    EXPECT_EQ(d.m_nTargetLoad, -1);
    EXPECT_EQ(d.m_nReadingIndex, -1);
    EXPECT_EQ(d.m_nPauseSeconds, -1);
    EXPECT_EQ(d.m_nGprsRow, -1);
    EXPECT_EQ(d.m_bGprsUpload, 1);
    EXPECT_EQ(d.m_bAutoStart, 1);
    EXPECT_EQ(d.m_nSpeedJiazai, 30);
    EXPECT_EQ(d.m_nSpeedBuzai, 20);
    EXPECT_EQ(d.m_fLevelIncrement, -100.0f);
    EXPECT_EQ(d.m_bLockAverageColumns, 1);
    EXPECT_EQ(d.m_InitSetDlg.m_nPlateShape, 0);
    // Three sets of channel flags start differently: the document's own are off, the sheet's are
    // on, and the sensor settings have channels 0 to 3 on and 4 to 15 off.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(d.m_bChannelOn[i], 0);
        EXPECT_EQ(d.m_bSheetChannelOn[i], 1);
        EXPECT_EQ(d.m_SensorSetDlg.m_bChannel[i], i < 4 ? 1 : 0);
        EXPECT_EQ(d.m_SensorSetDlg.m_bChannelAvailable[i], 1);
        EXPECT_EQ(d.m_SensorSetDlg.m_byDirection[i], 1);
        EXPECT_EQ(d.m_SensorSetDlg.m_nDirection[i], 1);
        EXPECT_EQ(d.m_fGaugeZero[i], 0.0f);
    }
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(d.m_bExtraPressureShown[j], 0);
    // Names are addressed by position. Entries 8 and 11 are empty but still take up their places,
    // so dropping them would shift the name expected at 61.
    ASSERT_EQ(d.m_StandardNames.size(), 72u);
    EXPECT_TRUE(d.m_StandardNames[8].empty());
    EXPECT_TRUE(d.m_StandardNames[11].empty());
    EXPECT_EQ(d.m_StandardNames[61], "DB32/T3916-2020");
    ASSERT_EQ(d.m_ExpTypeNames.size(), 11u);
    ASSERT_EQ(d.m_ExpList.size(), 11u);
    EXPECT_EQ(d.m_ExpTypeNames[10], "水平静载");
    EXPECT_EQ(d.m_InitSetDlg.m_nExpType, 0);
    // The records know their owner.
    EXPECT_EQ(d.m_TestData.m_pDoc, &d);
    EXPECT_EQ(d.m_SavedData.m_pDoc, &d);
}

TEST_F(DocumentTest, SettingsDecideScaleAndTestType) {
    struct Case {
        int scale;
        int vz6;
        const char* typeName;
        int expectedScale, expectedType;
    };
    // Scales 0, 1 and 2 are kept, while 5 and -1 both come back as 1. Type names match despite
    // surrounding blanks, as in the first case, and an unknown name falls back to type 0.
    const Case cases[] = {
        {5, 0, "  水平静载 ", 1, 10},
        {-1, 0, "锚杆抗拔", 1, 2},
        {2, 1, "水平静载", 2, 8},
        {0, 1, "原位试验-土层", 0, 0}, // the VZ6 catalogue lacks the type
        {1, 0, "no such type", 1, 0},
        {1, 0, "Self-balancing", 1, 3},  // recorded in English, read in Chinese
        {1, 1, "Rock load", 1, 7},
    };
    for (const Case& c : cases) {
        // The settings file gives the scale and the type name; the mode is the document's own.
        ASSERT_TRUE(platform::WritePrivateProfileString("DocInfo", "Scale", std::to_string(c.scale),
                                                        CQEL_VZIVDoc::SettingsPath()));
        ASSERT_TRUE(platform::WritePrivateProfileString("InitInfo", "ComboExpType", c.typeName,
                                                        CQEL_VZIVDoc::SettingsPath()));
        // The constructor reads the settings file, so both keys must be written before this line.
        // They are written anew for each case because the previous case's document saved its
        // settings when it was destroyed.
        CQEL_VZIVDoc doc;
        EXPECT_EQ(doc.m_nScale, c.expectedScale) << c.typeName;
        if (c.vz6) {
            // The mode is not among the settings written here, so the constructor resolved the
            // name against the other catalogue. After switching the mode, the catalogue is rebuilt
            // and the name looked up again: "水平静载" is type 10 in the first catalogue and 8 in this
            // one.
            doc.m_nVZ6Mode = 1;
            doc.BuildStandardCatalogue();
            const int position = doc.FindExpTypePosition(doc.m_InitSetDlg.m_strComboExpType);
            // FindExpTypePosition gives a negative number for a name the catalogue lacks; the case
            // table writes that as 0, the type used as fallback.
            EXPECT_EQ(position < 0 ? 0 : position, c.expectedType) << c.typeName;
        } else {
            EXPECT_EQ(doc.m_InitSetDlg.m_nExpType, c.expectedType) << c.typeName;
        }
        EXPECT_EQ(doc.m_ExpList.size(), c.vz6 ? 9u : 11u);
    }
}

TEST_F(DocumentTest, PredicatesInBothLoadModes) {
    CQEL_VZIVDoc doc;
    struct Case {
        int vz6, type, method, standard;
        bool horizontal, cyclic, dbj, pile;
    };
    // Type and standard are positions, so their meaning depends on the mode: the horizontal test
    // is type 10 in mode 0 and type 8 in mode 1. Within it, method 0 is cyclic and method 1 is
    // not. Standard -1 means that none is selected and must not count as a DBJ standard.
    const Case cases[] = {
        {0, 10, 0, 0, true, true, false, true},
        {0, 10, 1, 0, true, false, false, true},
        {0, 8, 0, 0, false, false, false, false},
        {1, 8, 0, 0, true, true, false, true},
        {1, 10, 0, 0, false, false, false, false},
        {0, 0, -1, 2, false, false, true, true},   // DBJ15-60-2008快速
        {0, 0, -1, 29, false, false, false, true}, // custom
        {0, 0, -1, -1, false, false, false, true},
        {1, 0, -1, 9, false, false, true, true},   // DBJ/T15-60-2019快速收敛
        {1, 2, -1, 7, false, false, false, true},  // DBJ/T15-60-2019土层, anchor uplift
        {1, 5, -1, 11, false, false, true, false}, // DBJ/T15-60-2019, shallow plate
        {0, 9, -1, 2, false, false, false, false},
    };
    for (const Case& c : cases) {
        // One document serves all the cases, so each pass sets the mode and all three indices; a
        // field left out would carry over from the case before.
        doc.m_nVZ6Mode = c.vz6;
        // The standard index points into the list of the chosen type, and that list belongs to the
        // mode. Without a rebuild, index 9 in mode 1 would be looked up in the other generation's
        // list.
        doc.BuildStandardCatalogue();
        doc.m_InitSetDlg.m_nExpType = c.type;
        doc.m_InitSetDlg.m_nTestMethod = c.method;
        doc.m_DataSetDlg.m_nStandard = c.standard;
        SCOPED_TRACE(testing::Message() << c.vz6 << "/" << c.type << "/" << c.standard);
        EXPECT_EQ(doc.IsVZ6Mode(), c.vz6 != 0);
        EXPECT_EQ(doc.IsHorizontalTest(), c.horizontal);
        EXPECT_EQ(doc.IsHorizontalCyclicTest(), c.cyclic);
        EXPECT_EQ(doc.IsDBJ1560Standard(), c.dbj);
        EXPECT_EQ(doc.IsPileTest(), c.pile);
    }
    // The report flag counts in VZ6 mode alone: with the flag at 1 the result is 1 in mode 1 and 0
    // in mode 0.
    doc.m_nVZ6Mode = 1;
    doc.m_bReportOneDecimal = 1;
    EXPECT_EQ(doc.IsOneDecimalReport(), 1);
    doc.m_nVZ6Mode = 0;
    EXPECT_EQ(doc.IsOneDecimalReport(), 0);

    doc.BuildStandardCatalogue();
    // For type 4 the plate predicate tells the 2019 edition at index 7 from the 2008 edition at
    // index 2.
    doc.m_InitSetDlg.m_nExpType = 4;
    doc.m_DataSetDlg.m_nStandard = 7; // composite DBJ/T15-60-2019
    EXPECT_TRUE(doc.IsDBJT1560PlateStandard());
    doc.m_DataSetDlg.m_nStandard = 2; // DBJ15-60-2008
    EXPECT_FALSE(doc.IsDBJT1560PlateStandard());

    // The rock-foundation test is type 9 in mode 0 and type 7 in mode 1. With three sensor
    // decimals it reports three in both modes, while type 9 in mode 1 is another test and gets
    // two.
    doc.m_SensorSetDlg.m_nDecimals = 3;
    doc.m_InitSetDlg.m_nExpType = 9;
    EXPECT_EQ(doc.GetDisplacementDecimals(), 3);
    doc.m_nVZ6Mode = 1;
    EXPECT_EQ(doc.GetDisplacementDecimals(), 2);
    doc.m_InitSetDlg.m_nExpType = 7;
    EXPECT_EQ(doc.GetDisplacementDecimals(), 3);
}

// The scheme values (load times, maintain time) are written into the catalogue in two ways: a full
// build puts them into the last, custom entry and selects it, while ApplyCustomStandard writes
// them into the standard already selected.
TEST_F(DocumentTest, CustomStandardFollowsTheScheme) {
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.m_strComboExpType = "单桩竖向抗拔";
    doc.m_InitSetDlg.m_nExpType = 1;
    doc.m_DataSetDlg.m_bCustomStandard = 1;
    doc.m_DataSetDlg.m_nStandard = 3;
    // Picks which of a standard's two methods receives the scheme: 1 fills m_Method[1] and 0 fills
    // m_Method[0].
    doc.m_DataSetDlg.m_nFastLoad = 1;
    for (int i = 0; i < 9; ++i)
        doc.m_DataSetDlg.m_nLoadTime[i] = 11;
    doc.m_DataSetDlg.m_nMaintainTime = 99;
    doc.BuildStandardCatalogue();
    // The reference is taken after the build, since the build replaces the catalogue's contents.
    const auto& list = doc.m_ExpList[1].m_GuiFanList;
    // The build moves the selection from 3 to 15, the custom entry of the uplift type.
    EXPECT_EQ(doc.m_DataSetDlg.m_nStandard, 15);
    EXPECT_EQ(list.back().m_Method[1].m_nLoadTime[8], 11);
    EXPECT_EQ(list.back().m_Method[1].m_nMaintainTime, 99);
    // The method that was not chosen still equals that of the first standard, so the scheme has
    // touched one method alone.
    EXPECT_EQ(list.back().m_Method[0], list.front().m_Method[0]);

    // The update after opening or the scheme command keeps the standard index.
    doc.m_DataSetDlg.m_nStandard = 0;
    doc.m_DataSetDlg.m_nFastLoad = 0;
    // No rebuild happens here: with index 0 and m_nFastLoad 0, the scheme goes into method 0 of
    // the first standard, and the index stays 0.
    doc.ApplyCustomStandard();
    EXPECT_EQ(doc.m_ExpList[1].m_GuiFanList[0].m_Method[0].m_nLoadTime[0], 11);
    EXPECT_EQ(doc.m_DataSetDlg.m_nStandard, 0);
}

TEST_F(DocumentTest, EveryCatalogueBuildStartsFromTheStandardTables) {
    // A document changes its catalogue (custom standard, scheme written in): neither its next
    // build nor another document's sees the change, in either generation and language.
    std::vector<CExp> chinese;
    // Chinese has to come first: its mode 0 catalogue is kept in the outer variable and compared
    // with the English one in the second pass.
    for (int language : {labels::LANGUAGE_CHINESE, labels::LANGUAGE_ENGLISH}) {
        UseLanguage(language);
        for (int mode : {0, 1}) {
            SCOPED_TRACE("language " + std::to_string(language) + ", generation " + std::to_string(mode));
            CQEL_VZIVDoc doc; // applies the language to the labels
            doc.m_nVZ6Mode = mode;
            // Built after the document, because ExpTypeNames returns the labels in the language
            // which that document's constructor has just applied.
            const std::vector<CExp> expected =
                catalogue::BuildCatalogue(mode, labels::ExpTypeNames(), language != labels::LANGUAGE_CHINESE);
            doc.BuildStandardCatalogue();
            EXPECT_EQ(doc.m_ExpList, expected);
            if (mode == 0 && language == labels::LANGUAGE_CHINESE) {
                chinese = doc.m_ExpList;
            } else if (mode == 0) {
                EXPECT_NE(doc.m_ExpList, chinese); // the English names and codes
            }
            // Three depths of change: a number inside a method, a standard's code, and a whole
            // test type removed. If builds shared their tables instead of copying them, one of
            // these would show up in the next build.
            doc.m_ExpList[1].m_GuiFanList[0].m_Method[0].m_nLoadTime[0] = 77;
            doc.m_ExpList[1].m_GuiFanList.back().m_strCode = "changed";
            doc.m_ExpList.pop_back();
            doc.BuildStandardCatalogue();
            EXPECT_EQ(doc.m_ExpList, expected);
            // Constructed while the changed document is still alive, so a catalogue shared between
            // documents would be noticed as well.
            CQEL_VZIVDoc other;
            other.m_nVZ6Mode = mode;
            other.BuildStandardCatalogue();
            EXPECT_EQ(other.m_ExpList, expected);
        }
    }
}

TEST_F(DocumentTest, ReadingsPerLevelAcceptsEitherLanguage) {
    CQEL_VZIVDoc doc;
    const int32_t slow[9] = {5, 10, 15, 15, 15, 30, 30, 30, 30};
    // The test type is found through its name and not through m_nExpType, so both languages must
    // lead to the same standard while the interface stays Chinese.
    for (const char* name : {"单桩竖向抗压", "Vertical Bearing Capacity of Single Pile"}) {
        doc.m_InitSetDlg.m_strComboExpType = name;
        doc.m_DataSetDlg.m_nStandard = 0; // JGJ106-2014
        for (int i = 0; i < 9; ++i)
            doc.m_DataSetDlg.m_nLoadTime[i] = slow[i];
        // Cleared for each name, so that the 8 expected below cannot be left over from the pass
        // before.
        doc.m_DataSetDlg.m_nReadingsPerLevel = 0;
        doc.ComputeReadingsPerLevel(doc.m_DataSetDlg, doc.m_ExpList);
        EXPECT_EQ(doc.m_DataSetDlg.m_nReadingsPerLevel, 8) << name;
    }
    // No window: the count stays.
    doc.m_InitSetDlg.m_strComboExpType = "岩基荷载";
    // 4 differs from the 8 computed above and from 0, so a recomputed or cleared count would be
    // noticed.
    doc.m_DataSetDlg.m_nReadingsPerLevel = 4;
    doc.ComputeReadingsPerLevel(doc.m_DataSetDlg, doc.m_ExpList);
    EXPECT_EQ(doc.m_DataSetDlg.m_nReadingsPerLevel, 4);
    // A standard index past the list changes nothing.
    doc.m_InitSetDlg.m_strComboExpType = "锚杆抗拔";
    // Index 40 lies beyond the uplift anchor's standards; the lookup has to stop at the bound and
    // leave the count of 4 from the previous step.
    doc.m_DataSetDlg.m_nStandard = 40;
    doc.ComputeReadingsPerLevel(doc.m_DataSetDlg, doc.m_ExpList);
    EXPECT_EQ(doc.m_DataSetDlg.m_nReadingsPerLevel, 4);
}

// Where a channel's direction comes from depends on the test type: the channel codes for
// compression and uplift, and the sensor settings' m_nDirection for self-balanced and horizontal
// tests. -1 means that the channel has no direction.
TEST_F(DocumentTest, ChannelDirectionsAndDefaultCodes) {
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.m_nExpType = 1; // pile uplift
    // Uses the current type, so m_nExpType must be set first. For uplift, channels get code '3'
    // and direction 0, even those that are switched off, such as channel 7.
    doc.SetDefaultChannelCodes();
    EXPECT_EQ(doc.m_TestData.m_cChannelCode[7], '3');
    EXPECT_EQ(doc.m_SensorSetDlg.m_byDirection[7], 0);
    EXPECT_EQ(doc.GetChannelDirection(0), 0);
    EXPECT_EQ(doc.GetChannelDirection(7), -1); // switched off whatever its code
    doc.m_InitSetDlg.m_nExpType = 0;
    doc.SetDefaultChannelCodes();
    EXPECT_EQ(doc.GetChannelDirection(1), 1);
    // Channel 2 is switched on by default, so the -1 that follows comes from its code '0' and not
    // from the switch.
    doc.m_TestData.m_cChannelCode[2] = '0';
    EXPECT_EQ(doc.GetChannelDirection(2), -1);

    doc.m_InitSetDlg.m_nExpType = 3; // self-balanced: the sensor directions, codes untouched
    // '9' is a marker: if the call below assigned codes for the self-balanced type, it would be
    // overwritten.
    doc.m_TestData.m_cChannelCode[0] = '9';
    doc.SetDefaultChannelCodes();
    EXPECT_EQ(doc.m_TestData.m_cChannelCode[0], '9');
    doc.m_SensorSetDlg.m_nDirection[0] = 2;
    doc.m_SensorSetDlg.m_nDirection[1] = 0;
    EXPECT_EQ(doc.GetChannelDirection(0), 2);
    EXPECT_EQ(doc.GetChannelDirection(1), 0);
    doc.m_InitSetDlg.m_nExpType = 10; // horizontal: pile top is no direction
    // Channels 0 and 1 still hold the directions 2 and 0 set above. The horizontal test rejects 2,
    // which the self-balanced test accepted, and keeps 0.
    EXPECT_EQ(doc.GetChannelDirection(0), -1);
    EXPECT_EQ(doc.GetChannelDirection(1), 0);
    // Channels run from 0 to 15, so 16 is the first index out of range and gets -1 like a channel
    // without direction.
    EXPECT_EQ(doc.GetChannelDirection(16), -1);
}

// The derived tables take the sensor settings' decimals for every test type; the reports'
// decimals stay 3 only for the rock-foundation test.
TEST_F(DocumentTest, TablesFollowTheSensorDecimalsOfEveryType) {
    struct Case {
        int type, decimals;
        float increment;
        int reportDecimals;
    } cases[] = {{0, 3, 0.005f, 2}, {0, 2, 0.01f, 2}, {9, 3, 0.005f, 3}};
    // With three decimals the two readings differ by 1.239 - 1.234 = 0.005. With two they are
    // rounded first, to 1.24 and 1.23, and differ by 0.01.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.decimals);
        CQEL_VZIVDoc doc;
        doc.BuildStandardCatalogue();
        doc.m_InitSetDlg.m_nExpType = c.type;
        doc.m_SensorSetDlg.m_nDecimals = c.decimals;
        // Needs the type set above, as the codes it assigns depend on it.
        doc.SetDefaultChannelCodes();
        CTestData& t = doc.m_TestData;
        for (float disp : {1.234f, 1.239f}) {
            Data_Struct row;
            // Both rows have the same load and the same time, so the displacement is what differs
            // between them.
            row.m_fControlLoad = row.m_fLoad = 100.0f;
            row.m_strTime = "2021-03-01 08:00:00";
            for (int ch = 0; ch < 4; ++ch)
                row.m_fDisp[ch] = disp;
            t.m_vData.push_back(row);
        }
        // The rows were pushed into m_vData directly, so the flags of the four channels in use are
        // set by hand before the tables are rebuilt.
        for (int ch = 0; ch < 4; ++ch) {
            t.m_cChannelFlag[ch] = 'T';
            t.m_bChannelUsed[ch] = true;
        }
        t.m_nSettingsInFile = 1;
        t.RebuildTables();
        ASSERT_EQ(t.m_vIncrement.size(), 2u);
        EXPECT_EQ(t.m_vIncrement[1], c.increment);
        EXPECT_EQ(doc.GetDisplacementDecimals(), c.reportDecimals);
    }
}

TEST_F(DocumentTest, PreloadRows) {
    CQEL_VZIVDoc doc;
    // The first load is 100, the second 50 is lower and the third 200 is higher, so the 50 was a
    // release after a preload. Rows 2 and 3 hold it and are the preload rows.
    AddRows(doc.m_TestData, {100, 100, 50, 50, 200});
    // Row -1 asks whether the test has a preload at all; a row from 0 up asks whether that row
    // belongs to it.
    EXPECT_TRUE(doc.IsPreloadRow(-1));
    const bool inside[5] = {false, false, true, true, false};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(doc.IsPreloadRow(r), inside[r]) << r;
    doc.m_TestData.m_vData.clear();
    AddRows(doc.m_TestData, {100, 200, 300});
    EXPECT_FALSE(doc.IsPreloadRow(-1));
    doc.m_TestData.m_vData.clear();
    // The second load is lower, but without a third it could just as well be the start of
    // unloading, so the answer is no.
    AddRows(doc.m_TestData, {100, 50});
    EXPECT_FALSE(doc.IsPreloadRow(-1));
}

// Guards against an answer that outlives the rows it was worked out from: the same document is
// asked again after appending, replacing a live reading, editing a row in place and shortening the
// list.
TEST_F(DocumentTest, PreloadRuleFollowsReadingsAppendedAndRowsChanged) {
    // The rule reads the rows up to the third load; readings that come after them, a live
    // reading replaced and an edit of a row it read each give what the rows now say.
    CQEL_VZIVDoc doc;
    CTestData& t = doc.m_TestData;
    AddRows(t, {100, 100, 50});
    const bool on[16] = {true};
    // Sends one load in by either route: as the live reading, which the next live one replaces, or
    // as a scheduled reading that is added to the rows.
    auto reading = [&](float load, bool bLive) {
        Data_Struct row;
        row.m_fControlLoad = load;
        row.m_nScheduled = bLive ? 0 : 1;
        if (bLive)
            t.SetLiveReading(row);
        else
            t.AddReading(on, row, true);
    };
    // The steps build on one another, starting from 100, 100, 50, so their order cannot be
    // changed. Editing row 0 to 40 makes the loads run 40, 100, 50, where the second is no longer
    // below the first. Cutting to two rows leaves the single load 100.
    struct Step {
        const char* name;
        std::function<void()> change;
        bool preload;
    } steps[] = {
        {"two loads so far", [] {}, false},
        {"the second load goes on", [&] { reading(50, false); }, false},
        {"a live reading of a third load", [&] { reading(200, true); }, true},
        {"the live reading replaced by the second load", [&] { reading(50, true); }, false},
        {"a third load appended", [&] { reading(200, false); }, true},
        {"more readings of it", [&] { reading(200, false); }, true},
        {"the first row edited below the second", [&] { t.m_vData[0].m_fControlLoad = 40; }, false},
        {"the first row edited back", [&] { t.m_vData[0].m_fControlLoad = 100; }, true},
        {"the rows read given up", [&] { t.m_vData.resize(2); }, false},
    };
    // Asking after every step matters: it gives the document the chance to remember an answer
    // which the next change must overturn.
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(doc.IsPreloadRow(-1), step.preload) << step.name;
        // the second load's rows, and only they, are the released preload's
        EXPECT_EQ(doc.IsPreloadRow(2), step.preload) << step.name;
        // Row 1 belongs to the first load, or after the edit of row 0 to a second load that is no
        // preload, so it is expected to be false throughout.
        EXPECT_FALSE(doc.IsPreloadRow(1)) << step.name;
    }
}

// A document writes its history in its destructor, so each case is a block of its own and the
// checks follow the closing brace.
TEST_F(DocumentTest, HistoryEntryWhenDestroyedWithReadings) {
    // Declared ahead of the documents because the hook keeps a reference to it and is called while
    // they are being destroyed. Each call adds one list of entries.
    std::vector<std::vector<CHistoryEntry>> written;
    CQEL_VZIVDoc::GetHooks().addHistory = [&](const std::vector<CHistoryEntry>& e) { written.push_back(e); };
    // Puts the path into the made-up time, so that the checks can tell which file the document
    // asked about.
    CQEL_VZIVDoc::GetHooks().fileModifyTime = [](const std::string& path) { return "time of " + path; };

    QFile::remove(QString::fromStdString(CQEL_VZIVDoc::SettingsPath()));
    {
        CQEL_VZIVDoc empty;
        // 44 differs both from the constructed default of 30 and from the 0 returned when the key
        // is missing, so finding it proves that this document saved it.
        empty.m_nSpeedJiazai = 44;
    }
    // The destroyed document saved its settings.
    EXPECT_EQ(platform::GetPrivateProfileInt("DocInfo", "SpeedJiazai", 0, CQEL_VZIVDoc::SettingsPath()), 44);
    // Without readings the settings are saved but no history is written.
    EXPECT_TRUE(written.empty());

    {
        CQEL_VZIVDoc doc;
        doc.m_InitSetDlg.m_strDeviceNum = "VZ-7";
        doc.m_InitSetDlg.m_strProjectName = "P";
        doc.m_InitSetDlg.m_strPileNo = "12";
        // One row is enough to make the document write its history.
        AddRows(doc.m_TestData, {100});
    }
    ASSERT_EQ(written.size(), 1u);
    ASSERT_EQ(written[0].size(), 1u);
    using Items = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(written[0][0].m_SubElements,
              (Items{{"ProjectType", "静载"}, {"InstrumentNo", "VZ-7"}, {"ProjectName", "P"}, {"PileName", "12"}}));

    {
        // With an analysis file and a report but no original file there is one entry of eight
        // items. The analysis file goes in as "OriginalFile", the report as "AnalysisFile", and
        // the stored time is used as it is.
        CQEL_VZIVDoc doc;
        AddRows(doc.m_TestData, {100});
        doc.m_strAnalysisFile = "/t/a.QEL";
        doc.m_strReportFile = "/t/a.docx";
        doc.m_strAnalysisTime = "T0";
    }
    ASSERT_EQ(written.size(), 2u);
    const Items& opened = written[1][0].m_SubElements;
    ASSERT_EQ(opened.size(), 8u);
    EXPECT_EQ(opened[4], (std::pair<std::string, std::string>{"OriginalFile", "/t/a.QEL"}));
    EXPECT_EQ(opened[5], (std::pair<std::string, std::string>{"AnalysisFile", "/t/a.docx"}));
    EXPECT_EQ(opened[6], (std::pair<std::string, std::string>{"AnalysisTime", "T0"}));
    EXPECT_EQ(opened[7], (std::pair<std::string, std::string>{"FileType", "1"}));

    {
        // With all three files the history gets two entries, one per step: original to analysis
        // with file type 0, then analysis to report with the document's own type 2. The time in
        // each is that of the step's resulting file.
        CQEL_VZIVDoc doc;
        AddRows(doc.m_TestData, {100});
        doc.m_strOriginalFile = "/t/o.ORG";
        doc.m_strAnalysisFile = "/t/a.QEL";
        doc.m_strReportFile = "/t/a.docx";
        doc.SetFileType(2);
    }
    ASSERT_EQ(written.size(), 3u);
    ASSERT_EQ(written[2].size(), 2u);
    const Items& a = written[2][0].m_SubElements;
    const Items& b = written[2][1].m_SubElements;
    EXPECT_EQ(a[4].second, "/t/o.ORG");
    EXPECT_EQ(a[6].second, "time of /t/a.QEL");
    EXPECT_EQ(a[7].second, "0");
    EXPECT_EQ(b[4].second, "/t/a.QEL");
    EXPECT_EQ(b[5].second, "/t/a.docx");
    EXPECT_EQ(b[6].second, "time of /t/a.docx");
    EXPECT_EQ(b[7].second, "2");
}

TEST_F(DocumentTest, LabelsFollowTheInterfaceLanguage) {
    // Read before a document exists, so these are the creation texts; the first construction
    // changes them.
    EXPECT_EQ(g_strCapacity, "承载力特征值");
    EXPECT_EQ(g_strInputEmpty, "输入不能为空");
    { CQEL_VZIVDoc chinese; }
    EXPECT_EQ(g_strCapacity, "设计承载力");
    EXPECT_EQ(g_strInputEmpty, "输入不能为空!");

    UseLanguage(labels::LANGUAGE_ENGLISH);
    CQEL_VZIVDoc doc;
    EXPECT_EQ(g_strCapacity, "Capacity");
    EXPECT_EQ(g_strAverage, "Average ");
    EXPECT_EQ(g_strCurve, " curve");
    // These two labels have no English text and stay Chinese when the rest changes.
    EXPECT_EQ(g_strExpBoltBasic, "锚杆基本试验");
    EXPECT_EQ(g_strExpMultiCycle, "多级多循环试验");
    // Eleven distinct names are needed because a type is looked up by its name; two alike would
    // lead to the same type.
    std::set<std::string> names(doc.m_ExpTypeNames.begin(), doc.m_ExpTypeNames.end());
    EXPECT_EQ(names.size(), 11u);
    EXPECT_EQ(doc.m_ExpTypeNames[3], "Self-balancing");
    EXPECT_EQ(doc.m_ExpList[0].m_GuiFanList[2].m_strCode, "DBJ15-60-2008 fast");
    EXPECT_EQ(doc.m_ExpList[0].m_GuiFanList.back().m_strCode, "Custom");
    // Every type name finds its own type in either language.
    for (int t = 0; t < 11; ++t) {
        // The interface is English at this point, so finding the Chinese names shows that the
        // lookup does not depend on the current language.
        const std::string* label = labels::ExpTypeLabels()[t];
        EXPECT_EQ(labels::ExpTypeFromName(labels::TextIn(label, labels::LANGUAGE_CHINESE)), t);
        EXPECT_EQ(labels::ExpTypeFromName(labels::TextIn(label, labels::LANGUAGE_ENGLISH)), t);
        EXPECT_EQ(doc.FindExpTypePosition(labels::TextIn(label, labels::LANGUAGE_CHINESE)), t);
    }
    const auto twoGroup = doc.GetTwoGroupTypeNames();
    EXPECT_EQ(twoGroup.size(), 4u);

    UseLanguage(labels::LANGUAGE_CHINESE);
    // Applies the language without constructing a document, as a change of language in a running
    // program needs.
    CQEL_VZIVDoc::SetLabelLanguage();
    EXPECT_EQ(g_strCapacity, "设计承载力");
    EXPECT_EQ(g_strExpHorizontal, "水平静载");
}

// A channel is switched on when any row, of the working rows or of the rows as first read, holds
// a reading on it: neither 0 (either sign) nor the no-reading marker.
TEST_F(DocumentTest, ChannelsWithAReadingInAnyRowAreSwitchedOn) {
    CQEL_VZIVDoc doc;
    // Both sets of flags are cleared, since the sensor settings start with channels 0 to 3 on;
    // what is on at the end then comes from the readings.
    for (int c = 0; c < 16; ++c) {
        doc.m_SensorSetDlg.m_bChannel[c] = 0;
        doc.m_bChannelOn[c] = 0;
    }
    Data_Struct a, b, first;
    // Fills the three rows with both kinds of "no reading": 0 on even channels and the marker on
    // odd ones. The values set below are the exceptions.
    for (float* disp : {a.m_fDisp, b.m_fDisp, first.m_fDisp})
        for (int c = 0; c < 16; ++c)
            disp[c] = c % 2 ? NO_READING : 0.0f;
    a.m_fDisp[0] = -0.0f;                                    // no reading
    a.m_fDisp[3] = 0.25f;                                    // on, in one row
    b.m_fDisp[9] = -1.5f;                                    // on, negative
    b.m_fDisp[14] = std::numeric_limits<float>::quiet_NaN(); // a value, if not a number
    first.m_fDisp[15] = 2.0f;                                // on in the rows as first read only
    doc.m_TestData.m_vData = {a, b};
    doc.m_TestData.m_vOrgData = {first};
    doc.SwitchOnChannelsWithReadings();
    std::string on;
    for (int c = 0; c < 16; ++c)
        on += doc.m_bChannelOn[c] ? '1' : '0';
    // Position in the string is the channel number: 3 and 9 come from the working rows, 14 from
    // the NaN and 15 from the rows as first read. Channel 0 stays off, as -0.0 compares equal to
    // 0.
    EXPECT_EQ(on, "0001000001000011");
}
