// Deleting reading rows and load levels from the detail table.
#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "scripted.h"
#include "view/qel_vzivview.h"

#include <gtest/gtest.h>

namespace {

// Builds a record with channel 0 as its one gauge and one reading per entry of loads: reading i
// carries load i and a settlement of i. Readings are a minute apart, so the time text stays valid
// for up to 60 of them.
std::unique_ptr<CQEL_VZIVDoc> LevelsDoc(const std::vector<float>& loads) {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    doc->m_bAnalysisDoc = 1;
    CTestData& r = doc->m_TestData;
    for (int ch = 0; ch < 16; ++ch) {
        doc->m_SensorSetDlg.m_bChannel[ch] = ch < 1;
        r.m_bChannelUsed[ch] = ch < 1;
        r.m_cChannelCode[ch] = ch < 1 ? '2' : '0';
        r.m_cChannelFlag[ch] = ch < 1 ? 'T' : 'F';
    }
    for (size_t i = 0; i < loads.size(); ++i) {
        Data_Struct row;
        row.m_fControlLoad = row.m_fLoad = loads[i];
        row.m_strTime = "2024-05-01 10:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00";
        row.m_fDisp[0] = float(i);
        r.m_vData.push_back(row);
    }
    r.RebuildTables();
    return doc;
}

struct RowsFixture : ::testing::Test {
    void Open(const std::vector<float>& loads) {
        snapshots = 0;
        // Counts the snapshots an edit asks for and returns 0 through the comma. The hook captures
        // this but lives outside the fixture, so TearDown has to clear it.
        view::GetEditHooks().saveUndo = [this](CQEL_VZIVDoc&, int) { return ++snapshots, 0; };
        doc = LevelsDoc(loads);
        v = std::make_unique<CQEL_VZIVView>(doc.get());
        v->OnInitialUpdate();
    }
    void TearDown() override { view::GetEditHooks().saveUndo = nullptr; }
    void Select(int line) {
        v->m_pGridDetail->SetSelectedRange(line, 0, line, v->m_pGridDetail->GetColumnCount() - 1);
    }
    std::vector<float> Loads() const {
        std::vector<float> out;
        for (const Data_Struct& r : doc->m_TestData.m_vData)
            out.push_back(r.m_fControlLoad);
        return out;
    }
    int snapshots = 0;
    // Declared before v, so at destruction the view goes first, while the document it was given
    // still exists.
    std::unique_ptr<CQEL_VZIVDoc> doc;
    std::unique_ptr<CQEL_VZIVView> v;
};

} // namespace

TEST_F(RowsFixture, DeletingTheMiddleLevelLeavesTheOthersAndOneSummaryLineFewer) {
    Open({0, 100, 100, 100, 200, 200, 200, 300, 300, 200, 200, 0});
    const int summary = v->m_pGridSummary->GetRowCount();
    Select(2 + 5); // the middle 200 line
    v->OnEditDeleteLevel();
    EXPECT_EQ(Loads(), (std::vector<float>{0, 100, 100, 100, 300, 300, 200, 200, 0}));
    EXPECT_EQ(v->m_pGridSummary->GetRowCount(), summary - 1);
    EXPECT_EQ(snapshots, 1);
    EXPECT_EQ(v->m_pGridDetail->GetItemText(2 + 4, 0), QStringLiteral("300"));
}

// The first case selects the only loading level while unloading readings follow it, the second a
// line past the last reading, the third a head row.
TEST_F(RowsFixture, RefusalsLeaveTheRecord) {
    struct Case {
        std::vector<float> loads;
        int line;
        bool level;
        const char* message;
    } cases[] = {
        {{200, 200, 200, 100, 100, 0}, 2, true, "不能删除最后一级加载数据!"},
        {{100, 100, 200}, 20, false, "请选择要删除的行!"},
        {{100, 100, 200}, 1, true, "请选择要删除的一级!"},
    };
    for (const Case& c : cases) {
        Open(c.loads);
        ScriptedUi ui;
        ui.Box(IDOK);
        Select(c.line);
        c.level ? v->OnEditDeleteLevel() : v->OnEditDeleteRow();
        EXPECT_EQ(ui.Texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(Loads(), c.loads);
        // A refusal has to come before the undo snapshot is taken.
        EXPECT_EQ(snapshots, 0);
    }
}

TEST_F(RowsFixture, DeletingARowAndALevelThatIsTheWholeRecord) {
    Open({100, 100, 200});
    Select(3);
    v->OnEditDeleteRow();
    EXPECT_EQ(Loads(), (std::vector<float>{100, 200}));
    // With no unloading readings after it, the only level may be deleted, which leaves an empty
    // record.
    Open({100, 100, 100});
    Select(3);
    v->OnEditDeleteLevel();
    EXPECT_TRUE(Loads().empty());
}
