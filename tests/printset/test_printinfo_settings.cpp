// Section "PrintInfo" of the settings file.
#include "platform/core/profile.h"
#include "print/base/printinfo_struct.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::vector<std::string> Keys(const std::string& path) {
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<std::string> keys;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.contains('='))
            keys.push_back(line.left(line.indexOf('=')).toStdString());
    return keys;
}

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
    r.m_npheadhei = 10.54f;
    r.m_PrintJackLoad.fill(1);
    r.SavePrintInfo(Path());
    const std::vector<std::string> keys = Keys(Path());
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
    back.SetEnglishDefaults();
    back.LoadPrintInfo(Path(), "x");
    PrintInfo_Struct expected = r;
    expected.m_npheadhei = 10.5f;
    expected.m_PrintJackLoad = back.m_PrintJackLoad; // not stored
    EXPECT_TRUE(back == expected);
}

TEST_F(PrintInfoSettingsTest, DamagedValuesReadAsTheRulesSay) {
    Set("m_bpheadFrame", "2");
    Set("m_ColorJiaWave0", "300");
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

TEST_F(PrintInfoSettingsTest, HugeTitleCountReadsAtMostAThousandTitles) {
    Set("titleListNums", "2000000000");
    PrintInfo_Struct r;
    r.LoadPrintInfo(Path(), "");
    EXPECT_EQ(r.m_TitleList.size(), 1000u);
}

TEST_F(PrintInfoSettingsTest, EnglishDefaultsKeepTheCurveFrame) {
    PrintInfo_Struct r;
    r.m_bCurveFrame = 1;
    r.SetEnglishDefaults();
    EXPECT_EQ(r.m_bCurveFrame, 1);
}
