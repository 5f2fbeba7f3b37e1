// What a test carries besides its readings survives save, reopening and Save as in the other
// layout: the modification log, the test information, the load conversion and the numbers of
// the instrument and the original file.
#include "document/docui.h"
#include "fileorg_fixture.h"

#include "platform/core/text.h"

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <sstream>

namespace {

class SavedFieldsTest : public FileOrgTest {
protected:
    void SetUp() override {
        FileOrgTest::SetUp();
        docui::ShellHooks().userLevel = [] { return 2; };
        docui::ShellHooks().fileDialog = [this](bool, const std::string&, const std::string&,
                                                const std::string&) {
            return std::optional<std::string>(m_strNextPath);
        };
    }
    void TearDown() override {
        docui::ShellHooks() = {};
        FileOrgTest::TearDown();
    }

    std::unique_ptr<CQEL_VZIVDoc> Open(const std::string& path) {
        QFile::remove(QString::fromStdString(CQEL_VZIVDoc::SettingsPath()));
        auto doc = std::make_unique<CQEL_VZIVDoc>();
        if (!doc->OnOpenDocument(path))
            return nullptr;
        return doc;
    }
    // Save as (".QEL": the document's own layout; ".ORG": the one-decimal layout).
    bool SaveAs(CQEL_VZIVDoc& doc, const std::string& path) {
        QFile::remove(QString::fromStdString(path));
        m_strNextPath = path;
        doc.OnFileSaveAs();
        return QFileInfo::exists(QString::fromStdString(path));
    }
    std::unique_ptr<CQEL_VZIVDoc> SaveAndReopen(CQEL_VZIVDoc& doc, const std::string& ext) {
        const std::string p = Path("saved" + std::to_string(m_nSaves++) + "." + ext);
        return SaveAs(doc, p) ? Open(p) : nullptr;
    }

    std::string m_strNextPath;
    int m_nSaves = 0;
};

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
