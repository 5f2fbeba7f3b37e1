// What a test carries besides its readings survives save, reopening and Save as in the other
// layout: the modification log, the test information, the load conversion and the numbers of
// the instrument and the original file.
#include "document/docui.h"
#include "document/undostacks.h"
#include "fileorg_fixture.h"

#include "platform/core/text.h"

#include "platform/core/text.h"

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <sstream>

namespace {

using SavedFieldsTest = DocumentFileTest;

// The byte ranges where two saves of one file differ, as "offset+length" texts.
std::string DifferingRanges(const std::string& a, const std::string& b) {
    std::ostringstream s;
    if (a.size() != b.size())
        s << " size " << a.size() << " -> " << b.size();
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n;) {
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && a[j] != b[j])
            ++j;
        s << " 0x" << std::hex << i << std::dec << "+" << (j - i);
        i = j;
    }
    return s.str();
}

std::vector<std::string> RecordedFixtures() {
    std::vector<std::string> out;
    for (const char* folder : {"vz5a", "vz6", "orgbox", "text"}) {
        const QDir dir(QStringLiteral(QEL_FIXTURES_DIR "/") + folder);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            if (!name.contains("damaged"))
                out.push_back(std::string(folder) + "/" + name.toStdString());
    }
    return out;
}

} // namespace

// Every recorded test that opens, saved unchanged in its own layout (.QEL) and in the one-decimal
// layout (.ORG), opened again and saved again the same way, is written the same: whatever the
// first save wrote, the reopened test holds. Left out are the fields the readers derive instead
// of reading back: the load step of the integer layout (from the maximum load and the level
// count), the plate area of a one-decimal test in kN (read as 1), and the standard of an
// integer-load test that the one-decimal catalogue lacks (read as the custom standard).
TEST_F(SavedFieldsTest, AnUnchangedTestSavedAgainIsWrittenTheSame) {
    for (const std::string& fixture : RecordedFixtures()) {
        auto opened = Open(Fixture(fixture));
        if (!opened)
            continue; // the files the program refuses
        for (const std::string ext : {"QEL", "ORG"}) {
            SCOPED_TRACE(fixture + " as ." + ext);
            const std::string first = Path("first." + ext), second = Path("second." + ext);
            ASSERT_TRUE(SaveAs(*opened, first));
            auto reopened = Open(first);
            ASSERT_NE(reopened, nullptr);
            ASSERT_TRUE(SaveAs(*reopened, second));
            std::string a = ReadBytes(first), b = ReadBytes(second);
            ASSERT_EQ(a.size(), b.size());
            auto mask = [&](std::size_t at, std::size_t n) {
                a.replace(at, n, n, '\0');
                b.replace(at, n, n, '\0');
            };
            if (reopened->m_nVZ6Mode == 0) {
                mask(40 + 14 + 1329, 4); // load step
            } else {
                if (reopened->m_InitSetDlg.m_nKp == 0)
                    mask(0x179, 4); // plate area
                if (opened->m_nVZ6Mode == 0 && reopened->m_DataSetDlg.m_bCustomStandard)
                    mask(0x2EF, 4 + 40); // standard index and code
            }
            EXPECT_TRUE(a == b) << "differing bytes:" << DifferingRanges(a, b);
        }
    }
}

// The instrument number and the original file number are the test's own in either layout: an
// opened one-decimal test states those of its file (not those the settings file kept of the
// test open before), and a save in either layout keeps them.
TEST_F(SavedFieldsTest, InstrumentAndOriginalFileNumbersAreKept) {
    struct Case {
        const char* fixture;
        const char* device;
        const char* original;
    };
    for (const Case& c : {Case{"vz6/vz6_501_save.qel", "VZ6-0042", "ORG-77"},
                          Case{"vz5a/save_429.qel", "DEV-42", "ORIG-7"}}) {
        auto doc = Open(Fixture(c.fixture));
        ASSERT_NE(doc, nullptr) << c.fixture;
        EXPECT_EQ(doc->m_InitSetDlg.m_strDeviceNum, c.device) << c.fixture;
        EXPECT_EQ(doc->m_strOriginalFileNo, c.original) << c.fixture;
        for (const std::string ext : {"QEL", "ORG"}) {
            auto again = SaveAndReopen(*doc, ext);
            ASSERT_NE(again, nullptr) << c.fixture << " as " << ext;
            EXPECT_EQ(again->m_InitSetDlg.m_strDeviceNum, c.device) << c.fixture << " as " << ext;
            EXPECT_EQ(again->m_strOriginalFileNo, c.original) << c.fixture << " as " << ext;
        }
    }
}

// A one-decimal file opened under the ".ORG" extension keeps the load conversion and pressure
// coefficient it carries, also when its scheme has no reading intervals (a test timed by its
// readings' clock): it is not taken for a file of the older layouts, which carry no jack.
TEST_F(SavedFieldsTest, OneDecimalFileWithoutReadingIntervalsKeepsItsLoadConversion) {
    auto doc = Open(Fixture("vz5a/auto_230_cyclic.org")); // no reading intervals
    ASSERT_NE(doc, nullptr);
    const CConversionDlg& conv = doc->m_DataSetDlg.m_ConversionDlg;
    ASSERT_NE(conv.m_fA, 0.0f);
    auto again = SaveAndReopen(*doc, "ORG");
    ASSERT_NE(again, nullptr);
    const CConversionDlg& kept = again->m_DataSetDlg.m_ConversionDlg;
    EXPECT_EQ(again->m_bNoJackInFile, 0);
    EXPECT_EQ(again->m_DataSetDlg.m_fPressureCoef, doc->m_DataSetDlg.m_fPressureCoef);
    EXPECT_EQ(kept.m_fA, conv.m_fA);
    EXPECT_EQ(kept.m_fB, conv.m_fB);
    EXPECT_EQ(kept.m_fqianstress, conv.m_fqianstress);
    EXPECT_EQ(kept.m_fqianpress, conv.m_fqianpress);
    EXPECT_EQ(kept.m_fSensorStress, conv.m_fSensorStress);
}

// The modification log through save, reopening, a second save and Save as in the other layout:
// a long log, texts that fill the entry, Chinese texts (GBK) and English ones. Every entry comes
// back with its category, values and time (to the second); its text as far as the layouts' 30
// bytes hold it, never cut inside a Chinese character.
TEST_F(SavedFieldsTest, ModificationLogSurvivesEverySaveInEitherLayout) {
    const std::string full = "位移传感器零点修正值重新设定了"; // 15 characters, 30 bytes
    const std::string longer = "a" + full;                     // 31 bytes: the entry holds them all
    const std::string english = "Settlement Multiples Between Levels (Multiple)";
    // What the layouts keep of a text (GBK): the first 30 bytes, never half a character.
    auto kept = [](const std::string& utf8) {
        const std::string gbk = platform::text::Utf8ToGbk(utf8);
        return gbk.substr(
            0, std::min(platform::text::GbkPrefixLength(gbk, 31), platform::text::GbkPrefixLength(gbk, 30)));
    };
    for (const char* fixture : {"vz5a/save_429.qel", "vz6/vz6_501_save.qel"}) {
        SCOPED_TRACE(fixture);
        auto doc = Open(Fixture(fixture));
        ASSERT_NE(doc, nullptr);
        std::vector<Log_Struct> expected;
        {
            auto lock = doc->m_TestData.Lock();
            expected = doc->m_TestData.m_vLog;
        }
        const std::string texts[] = {full, longer, english, "表3: 12行", "Load: 3 line"};
        for (int i = 0; i < 3000; ++i) {
            const std::string& text = texts[i % 5];
            // as the document logs a change: the same entry in both records
            Log_Struct e = doc->m_SavedData.AddLog(i % 2, text, 0.25f * float(i), -1.5f * float(i));
            doc->m_TestData.AppendLog(e);
            const std::string k = kept(text);
            std::memset(e.m_szText, 0, sizeof e.m_szText);
            std::memcpy(e.m_szText, k.data(), k.size());
            expected.push_back(e);
        }
        auto same = [&](const CQEL_VZIVDoc& d, const std::string& step) {
            auto lock = d.m_TestData.Lock();
            const std::vector<Log_Struct>& log = d.m_TestData.m_vLog;
            ASSERT_EQ(log.size(), expected.size()) << step;
            int shown = 0;
            for (std::size_t i = 0; i < log.size() && shown < 5; ++i) {
                const Log_Struct &a = expected[i], &b = log[i];
                if (a.m_nKind == b.m_nKind && std::strcmp(a.m_szText, b.m_szText) == 0 &&
                    a.m_Time.Format() == b.m_Time.Format() && a.m_fOld == b.m_fOld && a.m_fNew == b.m_fNew)
                    continue;
                ++shown;
                ADD_FAILURE() << step << ": entry " << i << " '" << platform::text::GbkToUtf8(b.m_szText)
                              << "' " << b.m_Time.Format() << " " << b.m_fOld << " " << b.m_fNew
                              << ", written '" << platform::text::GbkToUtf8(a.m_szText) << "' "
                              << a.m_Time.Format() << " " << a.m_fOld << " " << a.m_fNew;
            }
        };
        // each save from the test the save before it reopened
        const std::pair<const char*, const char*> saves[] = {{"QEL", "saved"},
                                                             {"QEL", "saved again"},
                                                             {"ORG", "saved as .ORG"},
                                                             {"QEL", "saved as .ORG and again as .QEL"}};
        std::unique_ptr<CQEL_VZIVDoc> reopened;
        for (const auto& [ext, step] : saves) {
            auto next = SaveAndReopen(reopened ? *reopened : *doc, ext);
            ASSERT_NE(next, nullptr) << step;
            same(*next, step);
            reopened = std::move(next);
        }
    }
}

// A change of the test information, the loading scheme, the sensors or a reading, taken back
// with undo: the test saved again is the file saved before the change, byte for byte (of each
// layout, and of a text-block and a text import saved as test files).
TEST_F(SavedFieldsTest, AChangeUndoneSavesTheFileSavedBeforeIt) {
    const std::pair<UndoKind, const char*> changes[] = {{UNDO_PROJECT, "test information"},
                                                        {UNDO_SETTINGS, "loading scheme"},
                                                        {UNDO_SENSOR, "sensors"},
                                                        {UNDO_DATA, "a reading"}};
    for (const char* fixture :
         {"vz5a/save_429.qel", "vz6/vz6_501_save.qel", "orgbox/org_gps.org", "text/text_sample.qel"}) {
        for (const auto& [kind, what] : changes) {
            SCOPED_TRACE(std::string(fixture) + ", " + what);
            auto doc = Open(Fixture(fixture));
            ASSERT_NE(doc, nullptr);
            const std::string before = Path("before.QEL"), after = Path("after.QEL");
            ASSERT_TRUE(SaveAs(*doc, before));
            doc->SaveUndo(kind);
            if (kind == UNDO_PROJECT) {
                CInitSetDlg& d = doc->m_InitSetDlg;
                d.m_strProjectName = "另一工程";
                d.m_strPileNo = "Q-2";
                d.m_fCarryCapacity += 1.0f;
                d.m_fPegLength += 1.0f;
                d.m_fPegPathway += 1.0f;
                d.m_fBoardArea += 1.0f;
                d.m_strJackNum = "J-2";
                d.m_strDisplaceSensorNum = "D-2";
                d.m_strStressSensorNum = "S-2";
                d.m_strTestCompany = "另一单位";
                d.m_strDeviceNum = "DEV-2";
                d.m_Time += 1.0;
                d.m_InitSetAdd.m_fPegModulus += 1.0f;
                d.m_InitSetAdd.m_fMidPegLen += 1.0f;
            } else if (kind == UNDO_SETTINGS) {
                CDataSetDlg& s = doc->m_DataSetDlg;
                s.m_fMaxLoad += 100.0f;
                s.m_nLoadGread += 1;
                s.m_fFirstLoad += 1.0f;
                s.m_nLoadTime[2] += 5;
                s.m_nUnloadTime[1] += 5;
                s.m_nDecideShiJian += 1;
                s.m_fPressureCoef += 1.0f;
                s.m_fCustomLoad[0] += 1.0f;
                s.m_ConversionDlg.m_fA += 1.0f;
            } else if (kind == UNDO_SENSOR) {
                CSensorSetDlg& s = doc->m_SensorSetDlg;
                s.m_fCorrection[0] += 1.0f;
                s.m_fOverThreshold += 1.0f;
                s.m_nDirection[1] = 0;
                s.m_fGaugeDistance += 1.0f;
                s.m_nDecimals = 3;
            } else {
                auto lock = doc->m_TestData.Lock();
                doc->m_TestData.m_vData[0].m_fDisp[0] += 1.0f;
            }
            doc->OnEditUndo();
            ASSERT_TRUE(SaveAs(*doc, after));
            const std::string a = ReadBytes(before), b = ReadBytes(after);
            EXPECT_TRUE(a == b) << "differing bytes:" << DifferingRanges(a, b);
        }
    }
}
