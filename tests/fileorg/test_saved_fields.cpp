// What a test carries besides its readings survives save, reopening and Save as in the other
// layout.
#include "document/docui.h"
#include "fileorg_fixture.h"

#include <QFileInfo>
#include <optional>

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

} // namespace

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
