// Editing a reading in its detail-table cell: the checks with their messages, the write-back, the
// undo snapshot asked for and the modification log of a running test.
#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "grid/inplaceedit.h"
#include "platform/core/text.h"
#include "scripted.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<CQEL_VZIVDoc> EditDoc() {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    doc->m_bAnalysisDoc = 1;
    doc->m_DataSetDlg.m_CheckTime = 1;
    doc->m_DataSetDlg.m_CheckP = 1;
    CTestData& r = doc->m_TestData;
    for (int ch = 0; ch < 16; ++ch) {
        doc->m_SensorSetDlg.m_bChannel[ch] = ch < 2;
        r.m_bChannelUsed[ch] = ch < 2;
        r.m_cChannelCode[ch] = ch < 2 ? '2' : '0';
        r.m_cChannelFlag[ch] = ch < 2 ? 'T' : 'F';
    }
    const float loads[] = {200, 200, 200, 200, 200, 300, 300};
    for (int i = 0; i < 7; ++i) {
        Data_Struct row;
        row.m_fControlLoad = row.m_fLoad = loads[i];
        row.m_strTime = "2024-05-01 14:0" + std::to_string(i) + ":00";
        row.m_fOilPressure = 2.0f + i * 0.1f;
        row.m_fDisp[0] = row.m_fDisp[1] = 1.0f + i;
        r.m_vData.push_back(row);
    }
    r.RebuildTables();
    return doc;
}

struct EditFixture : ::testing::Test {
    void SetUp() override {
        snapshots = 0;
        view::GetEditHooks().saveUndo = [this](CQEL_VZIVDoc&, int) { return ++snapshots, 0; };
        doc = EditDoc();
        v = std::make_unique<CQEL_VZIVView>(doc.get());
        v->OnInitialUpdate();
    }
    void TearDown() override { view::GetEditHooks().saveUndo = nullptr; }
    void Type(int row, int col, const QString& text) {
        v->m_pGridDetail->SetItemText(row, col, text);
        v->OnGridEndEdit(row, col);
    }
    int snapshots = 0;
    std::unique_ptr<CQEL_VZIVDoc> doc;
    std::unique_ptr<CQEL_VZIVView> v;
};

} // namespace

TEST_F(EditFixture, RefusedTextsShowTheirMessageAndLeaveRecordAndCell) {
    struct Case {
        int col;
        const char* text;
        const char* message;
    } cases[] = {
        {1, "24:00:00", "修改失败！小时不能大于23且不能小于0，例如： 23:20:05"},
        {1, "12:60:00", "修改失败！输入只能为数字且分钟输入不能大于59且不能小于0，例如： 23:20:05"},
        {1, "12:30", "修改失败！请按正确格式输入(两个冒号为英文冒号)，例如： 08:20:05"},
        {1, "0a:05:00", "修改失败！只能输入数字，例如： 08:20:05"},
        {4, "123456789", "输入数值的长度太长,修改失败!"},
        {4, "200001", "输入的值不在范围(0~200000)内，修改失败！"},
        {5, "1001", "输入的位移值超过最大范围，修改失败！"},
        {5, "abc", "请输入一个数。"},
    };
    for (const Case& c : cases) {
        ScriptedUi ui;
        ui.Box(IDOK);
        const QString before = v->m_pGridDetail->GetItemText(3, c.col);
        const Data_Struct row = doc->m_TestData.m_vData[1];
        Type(3, c.col, QString::fromUtf8(c.text));
        EXPECT_EQ(ui.Texts(), QStringList{QString::fromUtf8(c.message)}) << c.text;
        EXPECT_EQ(v->m_pGridDetail->GetItemText(3, c.col), before) << c.text;
        EXPECT_EQ(doc->m_TestData.m_vData[1].m_strTime, row.m_strTime);
        EXPECT_EQ(doc->m_TestData.m_vData[1].m_fLoad, row.m_fLoad);
        EXPECT_EQ(doc->m_TestData.m_vData[1].m_fDisp[0], row.m_fDisp[0]);
    }
    EXPECT_EQ(snapshots, 0);
}

TEST_F(EditFixture, AcceptedValuesAreStoredWithOneSnapshotEach) {
    ScriptedUi ui;
    Type(3, 1, "8:5:3"); // earlier than 14:01:00: the next day
    EXPECT_EQ(doc->m_TestData.m_vData[1].m_strTime, "2024-05-02 08:05:03");
    Type(4, 1, "13:00:00");
    EXPECT_EQ(doc->m_TestData.m_vData[2].m_strTime, "2024-05-02 13:00:00");
    Type(3, 5, "1000.5"); // the truncated value 1000 passes
    EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[1].m_fDisp[0], 1000.5f);
    Type(3, 4, "-0.5"); // integer part 0 passes
    EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[1].m_fLoad, -0.5f);
    Type(3, 4, "200000.5"); // integer part 200000 passes
    EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[1].m_fLoad, 200000.5f);
    EXPECT_EQ(snapshots, 5);
    // Retyping the stored value is no change: no snapshot.
    Type(4, 5, v->m_pGridDetail->GetItemText(4, 5));
    EXPECT_EQ(snapshots, 5);
    EXPECT_TRUE(ui.Texts().isEmpty());
}

TEST_F(EditFixture, ControlLoadOfALevelInARunningTestIsLoggedPerRow) {
    ScriptedUi ui;
    doc->m_bAnalysisDoc = 0;
    doc->m_bLiveTest = 1;
    Type(2, 0, "210");
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[i].m_fControlLoad, 210.0f) << i;
    EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[5].m_fControlLoad, 300.0f);
    const auto& log = doc->m_SavedData.m_vLog;
    ASSERT_EQ(log.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(platform::text::GbkToUtf8(log[size_t(i)].m_szText), "控载: " + std::to_string(i + 1) + "行");
    EXPECT_EQ(log[0].m_nKind, 0);
    EXPECT_FLOAT_EQ(log[0].m_fOld, 200.0f);
    EXPECT_FLOAT_EQ(log[4].m_fNew, 210.0f);
}

TEST_F(EditFixture, KpaLoadIsStoredTimesThePlateAreaAndHeadLinesAreIgnored) {
    ScriptedUi ui;
    doc->m_InitSetDlg.m_nKp = 1;
    doc->m_InitSetDlg.m_fBoardArea = 0.5f;
    v->RefillTables(true);
    Type(3, 4, "100");
    EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[1].m_fLoad, 50.0f);
    EXPECT_EQ(v->m_pGridDetail->GetItemText(3, 4), QStringLiteral("100"));
    // A padding line below the readings holds nothing: the typed text goes away.
    Type(20, 5, "7");
    EXPECT_EQ(v->m_pGridDetail->GetItemText(20, 5), QString());
    EXPECT_EQ(doc->m_SavedData.m_vLog.size(), 0u); // a recorded test logs nothing
    // The unit goes into the program's settings with the document: the next tests use kN.
    doc->m_InitSetDlg.m_nKp = 0;
}

// Typed into the cell: Ctrl+A selects the cell's text in its editor, and a text that is no number
// is refused with its message, after which the cell shows the stored reading again (the control
// load, merged over its level, the load and a gauge).
TEST_F(EditFixture, RefusedTypedEntryGivesTheCellItsStoredValueBack) {
    v->resize(1200, 700);
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
    CGridCtrl* grid = v->m_pGridDetail;
    const Data_Struct reading = doc->m_TestData.m_vData[1];
    for (int col : {0, 4, 5}) {
        const int row = 3; // the second reading
        const QString stored = grid->GetItemText(row, col);
        ASSERT_FALSE(stored.isEmpty()) << col;
        grid->OnEditCell(row, col, CGridCtrl::KeyLButton);
        CInPlaceEdit* edit = grid->GetInPlaceEdit();
        ASSERT_NE(edit, nullptr) << col;
        EXPECT_FALSE(edit->hasSelectedText());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(edit->selectedText(), grid->GetItemText(edit->GetRow(), col)) << col;
        ScriptedUi ui;
        ui.Box(IDOK);
        QTest::keyClicks(edit, QStringLiteral("1.072.50"));
        EXPECT_EQ(edit->text(), QStringLiteral("1.072.50")) << "the selection was replaced";
        QTest::keyClick(edit, Qt::Key_Return);
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(ui.Texts(), QStringList{QStringLiteral("请输入一个数。")}) << col;
        EXPECT_EQ(grid->GetItemText(row, col), stored) << col;
    }
    EXPECT_EQ(doc->m_TestData.m_vData[1].m_fControlLoad, reading.m_fControlLoad);
    EXPECT_EQ(doc->m_TestData.m_vData[1].m_fLoad, reading.m_fLoad);
    EXPECT_EQ(doc->m_TestData.m_vData[1].m_fDisp[0], reading.m_fDisp[0]);
    EXPECT_EQ(snapshots, 0);
}

// A reading that carries its time of day alone (a file's starting row, a text import) takes the
// time typed for it: the stored text is a time, the one typed.
TEST_F(EditFixture, TimeTypedForAReadingWithItsTimeOfDayAloneIsStoredAsTyped) {
    ScriptedUi ui;
    doc->m_TestData.m_vData[1].m_strTime = "14:01:00";
    doc->m_TestData.RebuildTables();
    v->RefillTables(true);
    Type(3, 1, "14:03:30");
    const std::string t = doc->m_TestData.m_vData[1].m_strTime;
    EXPECT_TRUE(t == "14:03:30" || (t.size() == 19 && t.substr(11) == "14:03:30")) << t;
}

// A load typed for a reading of a test without a jack (its oil pressures stay as recorded) is a
// change of the readings: closing the window asks to save it.
TEST_F(EditFixture, LoadTypedForATestWithoutAJackCountsAsAChange) {
    ScriptedUi ui;
    doc->m_bNoJackInFile = 1;
    doc->UpdateSavedRows();
    ASSERT_FALSE(doc->IsDataChanged());
    Type(3, 4, "250");
    ASSERT_FLOAT_EQ(doc->m_TestData.m_vData[1].m_fLoad, 250.0f);
    EXPECT_TRUE(doc->IsDataChanged());
}
