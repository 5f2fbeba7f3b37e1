// The settings file QEL_VZIVINFO1.ini as the documents read and rewrite it.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/oledate.h"
#include "platform/core/profile.h"
#include "platform/core/text.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Checks the settings file through the life of a document: constructing one reads the file, or
// writes the defaults when there is none, and destroying one rewrites it. The tests therefore put
// the first document in an inner block, so that its destructor has saved before the text is read
// or a second document loads it. The file is removed before and after each test, because all
// documents share its path. Helpers convert between the GBK of the file and the UTF-8 of the
// expectations.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override { QFile::remove(Path()); }
    void TearDown() override { QFile::remove(Path()); }
    static QString Path() { return QString::fromStdString(CQEL_VZIVDoc::SettingsPath()); }
    static std::string Text() {
        QFile f(Path());
        // A file that cannot be opened gives an empty text, so the comparisons fail instead of the
        // helper.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return platform::text::GbkToUtf8(f.readAll().toStdString());
    }
    static void Write(const std::string& utf8) {
        QFile f(Path());
        // Opened without text mode, so the \r\n in the given string reaches the file unchanged. A
        // failed assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const std::string gbk = platform::text::Utf8ToGbk(utf8);
        f.write(gbk.data(), qint64(gbk.size()));
    }
    static std::vector<std::string> Sections(const std::string& text) {
        std::vector<std::string> out;
        std::size_t pos = 0;
        // Takes what stands between each "[" and the next "]", in file order and with duplicates
        // kept. A "[" without an end yields the rest of the text and stops the loop.
        while ((pos = text.find('[', pos)) != std::string::npos) {
            const std::size_t end = text.find(']', pos);
            out.push_back(text.substr(pos + 1, end - pos - 1));
            pos = end;
        }
        return out;
    }
};

} // namespace

TEST_F(SettingsTest, FirstDocumentWritesTheDefaultsInSectionOrder) {
    CQEL_VZIVDoc doc;
    // The document is still alive, so this text was written by its constructor.
    const std::string text = Text();
    EXPECT_EQ(Sections(text), (std::vector<std::string>{"DocInfo", "InitInfo", "InitAddInfo", "DataInfo",
                                                        "ConversionInfo", "SensorSetInfo"}));
    EXPECT_EQ(text.substr(0, text.find("[InitInfo]")),
              "[DocInfo]\r\nSpeedJiazai=30\r\nSpeedBuzai=20\r\nScale=1\r\nBeginPointType=0\r\n");
    const std::size_t sensor = text.find("[SensorSetInfo]");
    // The section runs to the end of the file and holds one key: the calibration points are not
    // written. 162.16999817 is 162.17 as a float with eight decimals.
    EXPECT_EQ(text.substr(sensor), "[SensorSetInfo]\r\nm_paraData1=162.16999817\r\n");
    EXPECT_NE(text.find("UpPegLength=10.00000000\r\nPegModulus=30.00000000\r\nPegDen=2500.00000000\r\n"
                        "Res=0.80000001\r\nAddWeight=0.00000000\r\nMidPegLen=0.00000000\r\n"),
              std::string::npos);
}

TEST_F(SettingsTest, ReadDefaultsAndRepairs) {
    // Scale out of range, no loading speed, a hand-added key and section, one calibration key
    // naming two points.
    Write("[DocInfo]\r\nSpeedBuzai=25\r\nScale=5\r\nHandKey=1\r\n[Mine]\r\na=b\r\n"
          "[InitInfo]\r\ntime=2023/05/06\r\n[SensorSetInfo]\r\nweiyi110=7\r\n");
    {
        CQEL_VZIVDoc doc;
        EXPECT_EQ(doc.m_nScale, 1);
        // A key missing from an existing file reads as 0, not as the 30 a new file receives.
        EXPECT_EQ(doc.m_nSpeedJiazai, 0);
        EXPECT_EQ(doc.m_nSpeedBuzai, 25);
        EXPECT_EQ(platform::OleDateTime(doc.m_InitSetDlg.m_Time).Format("%Y-%m-%d"), "2023-05-06");
        const CSensorSet& t = doc.m_SensorSetDlg.m_SensorSet;
        // The indexes are joined without a separator, so 110 is both 1, 10 and 11, 0, and each
        // point takes the 7. Point 1, 11 is not named and keeps its default.
        EXPECT_EQ(t.m_fDisplacement[1][10], 7.0f);
        EXPECT_EQ(t.m_fDisplacement[11][0], 7.0f);
        EXPECT_EQ(t.m_fDisplacement[1][11], 22.5f);
        EXPECT_EQ(t.m_paraData1, 162.17f);
    }
    // The destroyed document rewrote the file whole: the hand-made lines are gone.
    const std::string text = Text();
    EXPECT_EQ(text.find("HandKey"), std::string::npos);
    EXPECT_EQ(text.find("[Mine]"), std::string::npos);
}

TEST_F(SettingsTest, CalibrationTableSurvivesSaveAndReload) {
    {
        CQEL_VZIVDoc doc;
        doc.m_SensorSetDlg.m_SensorSet.m_paraData1 = 150.5f;
    }
    CQEL_VZIVDoc doc;
    const CSensorSet& t = doc.m_SensorSetDlg.m_SensorSet;
    // The first and last points are compared with their default values; the section checked below
    // stores only m_paraData1, so the table does not come from the file.
    EXPECT_EQ(t.m_fFrequency[0][0], 11868.0f);
    EXPECT_EQ(t.m_fDisplacement[0][0], 50.0f);
    EXPECT_EQ(t.m_fFrequency[15][20], 19935.0f);
    EXPECT_EQ(t.m_fDisplacement[15][20], 0.0f);
    EXPECT_EQ(t.m_paraData1, 150.5f);
    const std::string text = Text();
    EXPECT_EQ(text.substr(text.find("[SensorSetInfo]")), "[SensorSetInfo]\r\nm_paraData1=150.50000000\r\n");
}

TEST_F(SettingsTest, InformationAndSupplementRoundTrip) {
    {
        CQEL_VZIVDoc doc;
        // Only the name of the type is set; the type number 1 expected below has to follow from
        // it.
        doc.m_InitSetDlg.m_strComboExpType = "单桩竖向抗拔";
        doc.m_InitSetDlg.m_nKp = 5;
        doc.m_InitSetDlg.m_strProjectName = "桥";
        doc.m_InitSetDlg.m_fBoardArea = 2.5f;
        doc.m_InitSetDlg.m_InitSetAdd.m_fUpPegLength = 0.0001f; // repaired to the default
        doc.m_InitSetDlg.m_InitSetAdd.m_fAddWeight = -3.0f;     // kept
        doc.m_nBeginPointType = 1;
    }
    CQEL_VZIVDoc doc;
    EXPECT_EQ(doc.m_InitSetDlg.m_strComboExpType, "单桩竖向抗拔");
    EXPECT_EQ(doc.m_InitSetDlg.m_nExpType, 1);
    // The 5 set above does not survive the round trip and comes back as 1.
    EXPECT_EQ(doc.m_InitSetDlg.m_nKp, 1);
    EXPECT_EQ(doc.m_InitSetDlg.m_strProjectName, "桥");
    EXPECT_EQ(doc.m_InitSetDlg.m_fBoardArea, 2.5f);
    EXPECT_EQ(doc.m_InitSetDlg.m_InitSetAdd.m_fUpPegLength, 10.0f);
    EXPECT_EQ(doc.m_InitSetDlg.m_InitSetAdd.m_fAddWeight, -3.0f);
    EXPECT_EQ(doc.m_nBeginPointType, 1);
}
