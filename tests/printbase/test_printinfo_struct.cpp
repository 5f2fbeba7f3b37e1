/*
 * Checks the print settings record as a plain value: its Chinese and English default tables, and
 * copying. The setters overwrite a record in place but pass over a few fields, so what a record
 * holds depends on the order of calls. Tests dirty fields by hand before calling a setter, then
 * compare single fields or whole records with ==.
 */
#include "print/base/printinfo_struct.h"

#include <gtest/gtest.h>

TEST(PrintInfoStruct, FreshRecordHoldsChineseDefaults) {
    PrintInfo_Struct fresh;
    PrintInfo_Struct chinese;
    chinese.m_WireWidthMax = -1; // scribble, then reset
    chinese.m_TitleList.clear();
    chinese.SetChineseDefaults(0);
    EXPECT_EQ(fresh, chinese);

    EXPECT_FLOAT_EQ(fresh.m_WireWidthMax, 4.0f);
    EXPECT_FLOAT_EQ(fresh.m_npheadhei, 10.5f);
    EXPECT_EQ(fresh.m_bpheadFrame, 1);
    EXPECT_EQ(fresh.m_ScaleFontHeight, 18);
    EXPECT_EQ(fresh.m_PrintLengthWidthRatio, 1);
    EXPECT_EQ(fresh.m_PrintLayout, 3);
    // The colour keeps red in the low byte and blue in the third, so pure blue is 0xFF0000 and
    // GetBValue gives 255.
    EXPECT_EQ(fresh.m_ColorJiaWave, MakeColorRef(0, 0, 255));
    EXPECT_EQ(GetBValue(fresh.m_ColorJiaWave), 255);
    EXPECT_EQ(fresh.m_ColorXieWave & 0xFF, 255u); // red in the low byte
    EXPECT_EQ(fresh.m_BKColor, 0xFFFFFFu);
    EXPECT_EQ(fresh.m_TitleFontType, "宋体");
    EXPECT_EQ(fresh.m_MarkFontType, "Times New Roman");
    EXPECT_EQ(fresh.m_PrintJackLoad, (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_TRUE(fresh.m_PrintTableTitle.empty());
    ASSERT_EQ(fresh.m_TitleList.size(), 12u);
    EXPECT_EQ(fresh.m_TitleList[7], "原位载荷试验-土层");
    EXPECT_EQ(fresh.m_TitleList[11], "添加自定义");
}

TEST(PrintInfoStruct, ChineseFlagLeavesInSituTitlesOutAndKeepsTableTitle) {
    PrintInfo_Struct info;
    info.m_PrintTableTitle = "单桩竖向抗拔";
    info.SetChineseDefaults(1);
    // With the flag at 1 the list has ten titles, not twelve, and the later ones move up: index 7
    // now holds the rock test.
    ASSERT_EQ(info.m_TitleList.size(), 10u);
    EXPECT_EQ(info.m_TitleList[6], "深层平板载荷试验");
    EXPECT_EQ(info.m_TitleList[7], "岩基荷载试验");
    EXPECT_EQ(info.m_TitleList[8], "单桩水平静载试验");
    EXPECT_EQ(info.m_PrintTableTitle, "单桩竖向抗拔");
}

TEST(PrintInfoStruct, EnglishDefaultsDifferAndLeaveRawHeadAndCurveFrame) {
    PrintInfo_Struct info;
    info.m_bCurveFrame = 1;
    info.m_nYSHeadTypeIndex = 3;
    info.m_bYSpheadFrame = 1;
    info.SetEnglishDefaults();
    EXPECT_EQ(info.m_bCurveFrame, 1);
    EXPECT_EQ(info.m_nYSHeadTypeIndex, 3);
    EXPECT_EQ(info.m_bYSpheadFrame, 1);
    EXPECT_EQ(info.m_bpheadFrame, 0);
    EXPECT_EQ(info.m_bXBpheadFrame, 0);
    EXPECT_EQ(info.m_bQXpheadFrame, 0);
    EXPECT_EQ(info.m_ScaleFontHeight, 15);
    EXPECT_EQ(info.m_PrintLengthWidthRatio, 0);
    EXPECT_EQ(info.m_PrintJackLoad, (std::array<int, 8>{}));
    ASSERT_EQ(info.m_TitleList.size(), 11u);
    EXPECT_EQ(info.m_TitleList.back(), "Custom");
    EXPECT_EQ(info.m_PrintTableTitle, "Vertical Bearing Capacity of Single Pile Static Test");

    // Back to Chinese: every field of the Chinese table again except the report title.
    info.SetChineseDefaults(0);
    PrintInfo_Struct fresh;
    // The Chinese setter leaves the report title alone, so the English one is still there. Copying
    // it over lets == compare the remaining fields, the three set by hand above included.
    fresh.m_PrintTableTitle = info.m_PrintTableTitle;
    EXPECT_EQ(info, fresh);
}

TEST(PrintInfoStruct, CopyIsIndependentValue) {
    PrintInfo_Struct a;
    PrintInfo_Struct b = a;
    b.m_TitleList.push_back("x");
    b.m_HeadStr = "h";
    EXPECT_EQ(a.m_TitleList.size(), 12u);
    EXPECT_TRUE(a.m_HeadStr.empty());
    a = b;
    EXPECT_EQ(a, b);
}
