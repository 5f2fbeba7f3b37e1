// Section "PrintInfo" of the settings file.
#include "platform/core/profile.h"
#include "print/base/printinfo_struct.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Lists the keys in file order, each cut at its first equals sign; section lines have none and
// drop out. EXPECT is used because ASSERT cannot return from a function that gives a value.
std::vector<std::string> Keys(const std::string& path) {
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<std::string> keys;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.contains('='))
            keys.push_back(line.left(line.indexOf('=')).toStdString());
    return keys;
}

// Each test writes its own settings file in a temporary folder, so it holds only the keys that
// test sets or saves.
class PrintInfoSettingsTest : public testing::Test {
protected:
    std::string Path() const { return m_dir.filePath("QEL_VZIVINFO1.ini").toStdString(); }
    void Set(const char* key, const char* value) {
        platform::WritePrivateProfileString("PrintInfo", key, value, Path());
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PrintInfoSettingsTest, SavedSectionHoldsItsKeysInOrderAndReadsBackEqual) {
    PrintInfo_Struct r;
    r.SetChineseDefaults(0);
    r.m_PrintTableTitle = "单桩竖向抗压静载试验";
    // This field is stored with one decimal, so 10.54 comes back as 10.5. The line width below is
    // stored with eight.
    r.m_npheadhei = 10.54f;
    r.m_PrintJackLoad.fill(1);
    r.SavePrintInfo(Path());
    const std::vector<std::string> keys = Keys(Path());
    // The count depends on the title list: its twelve titles each take a key, starting at index
    // 111 right after the number of titles.
    ASSERT_EQ(keys.size(), 126u);
    EXPECT_EQ(keys.front(), "m_WireWidthMax");
    EXPECT_EQ(keys[15], "m_ColorJiaWave0");
    EXPECT_EQ(keys[99], "m_PrintOriginalTable");
    EXPECT_EQ(keys[110], "titleListNums");
    EXPECT_EQ(keys[111], "titleListNums0");
    EXPECT_EQ(keys.back(), "m_pPrintComTable");
    EXPECT_EQ(platform::GetPrivateProfileString("PrintInfo", "m_WireWidthMax", "", Path()), "4.00000000");
    EXPECT_EQ(platform::GetPrivateProfileString("PrintInfo", "m_npheadhei", "", Path()), "10.5");

    PrintInfo_Struct back;
    // Starts from the other defaults, so a field the load failed to fill would differ from the
    // saved record.
    back.SetEnglishDefaults();
    back.LoadPrintInfo(Path(), "x");
    PrintInfo_Struct expected = r;
    expected.m_npheadhei = 10.5f;
    expected.m_PrintJackLoad = back.m_PrintJackLoad; // not stored
    EXPECT_TRUE(back == expected);
}

TEST_F(PrintInfoSettingsTest, DamagedValuesReadAsTheRulesSay) {
    // The switch accepts 0 or 1. A 2 reads as 0 even though the Chinese default is 1.
    Set("m_bpheadFrame", "2");
    // Only the low byte of a colour part is kept: 300 - 256 = 44. The key ending in 0 is the red
    // part.
    Set("m_ColorJiaWave0", "300");
    // Three titles are announced and two given, so the third reads as an empty string. The report
    // title is missing too and comes from the second argument of the load.
    Set("titleListNums", "3");
    Set("titleListNums0", "A");
    Set("titleListNums1", "B");
    PrintInfo_Struct r;
    r.SetChineseDefaults(0);
    r.LoadPrintInfo(Path(), "单桩竖向抗拔");
    EXPECT_EQ(r.m_bpheadFrame, 0);
    EXPECT_EQ(GetRValue(r.m_ColorJiaWave), 44);
    EXPECT_EQ(r.m_TitleList, (std::vector<std::string>{"A", "B", ""}));
    EXPECT_EQ(r.m_PrintTableTitle, "单桩竖向抗拔");
}

// Numbers of a damaged or hand-edited file outside their field's bounds, or beyond what a page
// can hold, are damaged: the default is used and the key is named among the reset settings.
// Values inside the bounds and enumerations read as written.
TEST_F(PrintInfoSettingsTest, DamagedNumbersTakeTheirDefaultsAndAreNamed) {
    // Each case names one field through a member pointer, either f for a float or i for an int,
    // and the other is null. The expected value is a double so that it can serve both.
    struct Case {
        const char* key;
        const char* value;
        float PrintInfo_Struct::*f;
        int PrintInfo_Struct::*i;
        double expected;
        bool reset;
    } cases[] = {
        {"m_WireWidthJiaWave", "-1e38", &PrintInfo_Struct::m_WireWidthJiaWave, nullptr, 0.1, true},
        {"m_WireWidthXieWave", "1e38", &PrintInfo_Struct::m_WireWidthXieWave, nullptr, 0.1, true},
        {"m_ScaleLineWidth", "1e39", &PrintInfo_Struct::m_ScaleLineWidth, nullptr, 0.1, true},
        {"m_MarkLineWidth", "0.3", &PrintInfo_Struct::m_MarkLineWidth, nullptr, 0.3, false},
        {"m_DPoint", "3e9", &PrintInfo_Struct::m_DPoint, nullptr, 2.5, true},
        {"m_WireWidthMax", "1e30", &PrintInfo_Struct::m_WireWidthMax, nullptr, 4.0, true},
        {"m_npheadhei", "1e38", &PrintInfo_Struct::m_npheadhei, nullptr, 10.5, true},
        {"m_PapleWidth", "1e38", &PrintInfo_Struct::m_PapleWidth, nullptr, 210.0, true},
        // a letter of 900 points (317 mm) is taller than the room between A4's margins
        {"m_TitleHeight", "900", nullptr, &PrintInfo_Struct::m_TitleHeight, 20, true},
        {"m_MarkFontHeight", "400", nullptr, &PrintInfo_Struct::m_MarkFontHeight, 400, false},
        {"m_ScaleFontHeight", "-2147483648", nullptr, &PrintInfo_Struct::m_ScaleFontHeight, 18, true},
        {"m_nMarginTop", "2147483647", nullptr, &PrintInfo_Struct::m_nMarginTop, 25, true},
        {"m_nRowHeight", "400", nullptr, &PrintInfo_Struct::m_nRowHeight, 6, true},
        {"m_GridNums", "99999999", nullptr, &PrintInfo_Struct::m_GridNums, 3, true},
        {"m_PagenumBegin", "2147483647", nullptr, &PrintInfo_Struct::m_PagenumBegin, 1, true},
        {"m_PrintLayout", "7", nullptr, &PrintInfo_Struct::m_PrintLayout, 7, false},
    };
    // All cases go into one file and are read in one load, so a damaged value must not disturb its
    // neighbours.
    for (const Case& c : cases)
        Set(c.key, c.value);
    PrintInfo_Struct r;
    r.SetChineseDefaults(0);
    std::vector<std::string> reset;
    r.LoadPrintInfo(Path(), "", &reset);
    for (const Case& c : cases) {
        if (c.f)
            EXPECT_FLOAT_EQ(r.*c.f, float(c.expected)) << c.key << "=" << c.value;
        else
            EXPECT_EQ(r.*c.i, int(c.expected)) << c.key << "=" << c.value;
        // A replaced value is named exactly once, and one read as written is not named. The letter
        // of 400 points is about 141 mm and fits the page, so it is kept, while 900 is reset.
        EXPECT_EQ(std::count(reset.begin(), reset.end(), c.key), c.reset ? 1 : 0) << c.key;
    }
}

// Margins that leave no room on the paper: the page is taken as damaged whole.
TEST_F(PrintInfoSettingsTest, MarginsThatLeaveNoRoomResetThePage) {
    // Together the margins take 200 + 150 = 350 mm, more than the 297 mm of the paper. Both return
    // to their defaults, not just the larger one.
    Set("m_nMarginTop", "200");
    Set("m_nMarginBottom", "150");
    PrintInfo_Struct r;
    r.SetChineseDefaults(0);
    std::vector<std::string> reset;
    r.LoadPrintInfo(Path(), "", &reset);
    EXPECT_EQ(r.m_nMarginTop, 25);
    EXPECT_EQ(r.m_nMarginBottom, 15);
    EXPECT_FLOAT_EQ(r.m_PapleHeight, 297.0f);
    EXPECT_EQ(std::count(reset.begin(), reset.end(), "m_nMarginTop"), 1);
}

TEST_F(PrintInfoSettingsTest, HugeTitleCountReadsAtMostAThousandTitles) {
    // The stored count is capped before titles are read, so a damaged number cannot make the list
    // grow without bound. The result is 1000 and not 1012: the twelve default titles are replaced.
    Set("titleListNums", "2000000000");
    PrintInfo_Struct r;
    r.LoadPrintInfo(Path(), "");
    EXPECT_EQ(r.m_TitleList.size(), 1000u);
}

TEST_F(PrintInfoSettingsTest, EnglishDefaultsKeepTheCurveFrame) {
    PrintInfo_Struct r;
    // Set by hand first, because the English setter has to leave whatever value it finds here.
    r.m_bCurveFrame = 1;
    r.SetEnglishDefaults();
    EXPECT_EQ(r.m_bCurveFrame, 1);
}
