// The manual-record road: 手动记录 opens the new-test wizard, the test is set up as a field
// engineer sets it up, and 开始生成 (the Edit menu or the detail table's right-click menu) fills
// the recording sheet, which is then an ordinary recorded test to save, close and open again.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "execution/recordsheet.h"
#include "grid/gridctrl.h"
#include "platform/core/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "setup/wizard.h"
#include "view/qel_vzivview.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPoint>
#include <QTest>

namespace {

constexpr unsigned ID_START_GENERATE = 32977;
constexpr unsigned ID_DETECT = 32856;

class ManualRecordJourney : public Journey {
protected:
    void TearDown() override {
        view::GetPopupHooks().track = nullptr;
        runctl::SetSheetSeed(std::nullopt);
        Journey::TearDown();
    }
    // 手动记录 of test `number` with integer loads, the wizard finished on its scheme page after
    // `onScheme`.
    template <class F> void NewManualRecord(const char* number, F onScheme) {
        ui.Box(IDYES); // "荷载值是否显示整数?"
        ui.Dialog([number, onScheme](CDialog& dlg) mutable {
            auto& wizard = static_cast<CWizard&>(dlg);
            wizard.Page(1)->SetDlgItemText(1001, QString::fromUtf8(number));
            wizard.GetDlgItem(1003)->Click(); // 下一步: the loading scheme
            onScheme(*wizard.Page(2));
            wizard.GetDlgItem(1004)->Click(); // 完成
        });
        ASSERT_TRUE(Command(cmd::ID_MANUAL_RECORD));
        ASSERT_NE(ActiveDoc(), nullptr) << ui.Texts().join(" | ").toStdString();
        ASSERT_TRUE(ActiveDoc()->m_bManualRecordDoc);
    }
    // The loads of the summary rows as the table shows them.
    QStringList SummaryLoads() {
        QStringList loads;
        CGridCtrl* g = SummaryGrid();
        for (int r = 2; g && r < g->GetRowCount(); ++r)
            loads << Text(g, r, 1);
        return loads;
    }
};

} // namespace

// The detail table's right-click menu offers 开始生成 on an empty manual record, and choosing it
// fills the sheet exactly as the Edit menu's command does: the command is then greyed in both.
TEST_F(ManualRecordJourney, RightClickMenuGeneratesTheSheet) {
    ASSERT_TRUE(Start());
    ASSERT_NO_FATAL_FAILURE(NewManualRecord("M1", [](CDialog&) {}));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_TRUE(IsEnabled(ID_START_GENERATE));
    EXPECT_FALSE(IsEnabled(ID_DETECT)) << "侦测 of a record that no box is bound to";
    runctl::SetSheetSeed(7u);

    bool offered = false;
    view::GetPopupHooks().track = [&](platform::CMenu& menu, QPoint) -> unsigned {
        offered = !(menu.GetMenuState(ID_START_GENERATE, platform::mf::ByCommand) & platform::mf::Grayed);
        return ID_START_GENERATE;
    };
    ActiveView()->OnGridPopupMenu(QPoint(20, 20));
    EXPECT_TRUE(offered);
    ASSERT_FALSE(doc->m_TestData.m_vData.empty()) << "the chosen 开始生成 generated nothing";
    EXPECT_EQ(DetailGrid()->GetRowCount(), int(doc->m_TestData.m_vData.size()) + 2);
    EXPECT_FALSE(IsEnabled(ID_START_GENERATE));
    EXPECT_TRUE(IsEnabled(cmd::ID_FILE_SAVE));

    offered = true;
    ActiveView()->OnGridPopupMenu(QPoint(20, 20));
    EXPECT_FALSE(offered) << "a generated sheet offers no second generation";
}

// The road of a field engineer: a 10-level scheme up to 1005 kN, 开始生成 from the Edit menu, the
// sheet's levels those of the scheme, File > Save (as) and Close without a question, opened
// again the same; a second sheet closed unsaved asks to be saved.
TEST_F(ManualRecordJourney, GeneratedSheetFollowsTheSchemeSurvivesSaveAndAsksWhenClosedUnsaved) {
    ASSERT_TRUE(Start());
    QStringList unloadTexts;
    ASSERT_NO_FATAL_FAILURE(NewManualRecord("S1", [&](CDialog& scheme) {
        scheme.SetDlgItemText(1605, "10"); // 加载分级
        scheme.SetDlgItemText(1595, "1005");
        scheme.SetDlgItemText(1594, "5"); // 卸载分级
        for (int id = 1564; id <= 1573; ++id)
            if (!scheme.GetDlgItemText(id).isEmpty())
                unloadTexts << scheme.GetDlgItemText(id);
    }));
    CQEL_VZIVDoc* doc = ActiveDoc();
    std::vector<float> schemeLoads;
    for (float v : doc->m_DataSetDlg.m_fCustomLoad)
        if (v >= 0)
            schemeLoads.push_back(v);
    ASSERT_EQ(schemeLoads.back(), 1005.0f);
    EXPECT_FALSE(IsEnabled(cmd::ID_FILE_SAVE)) << "nothing to save before the sheet exists";
    ASSERT_TRUE(Command(ID_START_GENERATE));
    EXPECT_FALSE(IsEnabled(ID_START_GENERATE));
    EXPECT_TRUE(IsEnabled(cmd::ID_FILE_SAVE));

    // The summary: the scheme's loading levels, then its unloading levels as the scheme shows them.
    const auto& z = doc->m_TestData.m_vZtable;
    ASSERT_EQ(z.size(), schemeLoads.size() + size_t(unloadTexts.size()));
    for (size_t i = 0; i < schemeLoads.size(); ++i)
        EXPECT_NEAR(z[i].m_fLoad, schemeLoads[i], 0.01f) << i;
    EXPECT_EQ(SummaryLoads().mid(int(schemeLoads.size())), unloadTexts);

    QStringList summary, detail;
    for (int r = 0; r < SummaryGrid()->GetRowCount(); ++r)
        summary << Row(SummaryGrid(), r).join('|');
    for (int r = 0; r < DetailGrid()->GetRowCount(); ++r)
        detail << Row(DetailGrid(), r).join('|');
    const QString path = Home() + "S1.QEL";
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(QFileInfo(path).isFile()) << ui.Texts().join(" | ").toStdString();
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE)); // saved: no question
    Pump();
    EXPECT_FALSE(ActiveDoc());
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    Pump();
    ASSERT_TRUE(ActiveDoc());
    QStringList summaryAgain, detailAgain;
    for (int r = 0; r < SummaryGrid()->GetRowCount(); ++r)
        summaryAgain << Row(SummaryGrid(), r).join('|');
    for (int r = 0; r < DetailGrid()->GetRowCount(); ++r)
        detailAgain << Row(DetailGrid(), r).join('|');
    EXPECT_EQ(summaryAgain, summary);
    EXPECT_EQ(detailAgain, detail);

    // A second sheet, not saved: closing it asks.
    ASSERT_NO_FATAL_FAILURE(NewManualRecord("S2", [](CDialog&) {}));
    ASSERT_TRUE(Command(ID_START_GENERATE));
    const int asked = ui.Texts().size();
    ui.Box(IDNO);
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    Pump();
    ASSERT_GT(ui.Texts().size(), asked);
    EXPECT_EQ(ui.Texts().last(), QStringLiteral("是否保存实验编号为:S2 的手动记录文件?"));
}

// A sheet of increasing levels (递加分级, 5 levels up to 1000 kN) saved and opened again: the
// loading-scheme dialog of the opened test shows the levels the sheet was made with under
// 递加分级, and confirming it leaves the test's levels and its summary as they were.
TEST_F(ManualRecordJourney, IncreasingLevelsAreShownAndKeptInTheSchemeOfTheReopenedTest) {
    ASSERT_TRUE(Start());
    ASSERT_NO_FATAL_FAILURE(NewManualRecord("S3", [&](CDialog& scheme) {
        ASSERT_EQ(scheme.GetDlgItemText(1595).toStdString(), "1000");
        ASSERT_EQ(scheme.GetDlgItemText(1596).toStdString(), "200");
        scheme.GetDlgItem(1339)->SetCurSel(0); // 递加分级
        scheme.SendNotify(1339, CBN_SELCHANGE);
        scheme.SetDlgItemText(1605, "5"); // 加载分级
    }));
    ASSERT_TRUE(Command(ID_START_GENERATE));
    const std::vector<float> plan{200, 280, 440, 680, 1000, -1};
    ASSERT_EQ(std::vector<float>(ActiveDoc()->m_DataSetDlg.m_fCustomLoad,
                                 ActiveDoc()->m_DataSetDlg.m_fCustomLoad + 6),
              plan);
    const QString path = Home() + "S3.QEL";
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    Pump();
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    Pump();
    ASSERT_TRUE(ActiveDoc());
    const QStringList summary = SummaryLoads();

    QString mode;
    QStringList loads;
    ui.Dialog([&](CDialog& dlg) {
        CDlgItem* combo = dlg.GetDlgItem(1339);
        mode = combo->GetLBText(combo->GetCurSel());
        for (int id = 1544; id <= 1563; ++id)
            if (!dlg.GetDlgItemText(id).isEmpty())
                loads << dlg.GetDlgItemText(id);
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS)); // 参数 > 数据设置
    EXPECT_EQ(mode, QStringLiteral("递加分级"));
    EXPECT_EQ(loads.join('|').toStdString(), "200|280|440|680|1000");
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc);
    EXPECT_EQ(std::vector<float>(doc->m_DataSetDlg.m_fCustomLoad, doc->m_DataSetDlg.m_fCustomLoad + 6), plan);
    EXPECT_EQ(SummaryLoads(), summary);
}

// A manual record whose test information is changed, the change taken back with Undo and made
// again: the modification log keeps one entry per change made (the undone one included, with
// its old and new value), the sheet generated and saved carries them, and the log table of the
// test opened again lists them.
TEST_F(ManualRecordJourney, SetupChangesAreLoggedOnceEachAndKeptThroughUndoAndSave) {
    ASSERT_TRUE(Start());
    ASSERT_NO_FATAL_FAILURE(NewManualRecord("L1", [](CDialog&) {}));
    CQEL_VZIVDoc* doc = ActiveDoc();
    const float length = doc->m_InitSetDlg.m_fPegLength;
    const std::size_t logged = doc->m_SavedData.m_vLog.size();
    auto setLength = [this](const char* text) {
        ui.Dialog([text](CDialog& dlg) {
            QWidget* w = dlg.GetDlgItem(1215)->widget();
            w->setFocus();
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->selectAll();
            QTest::keyClick(w, Qt::Key_Delete);
            QTest::keyClicks(w, text);
            dlg.GetDlgItem(IDOK)->Click();
        });
        ASSERT_TRUE(Command(cmd::ID_INITIAL_SETTINGS));
    };
    setLength("33");
    ASSERT_EQ(doc->m_InitSetDlg.m_fPegLength, 33.0f);
    ASSERT_TRUE(Command(cmd::ID_EDIT_UNDO));
    EXPECT_EQ(doc->m_InitSetDlg.m_fPegLength, length);
    setLength("34");
    auto entries = [](const CTestData& r, std::size_t from) {
        QStringList out;
        for (std::size_t i = from; i < r.m_vLog.size(); ++i)
            out << QStringLiteral("%1 %2 %3")
                       .arg(QString::fromStdString(platform::text::GbkToUtf8(r.m_vLog[i].m_szText)))
                       .arg(double(r.m_vLog[i].m_fOld))
                       .arg(double(r.m_vLog[i].m_fNew));
        return out;
    };
    const QStringList expected{QStringLiteral("桩长 %1 33").arg(double(length)),
                               QStringLiteral("桩长 %1 34").arg(double(length))};
    EXPECT_EQ(entries(doc->m_SavedData, logged), expected);
    EXPECT_EQ(entries(doc->m_TestData, logged), expected);

    ASSERT_TRUE(Command(ID_START_GENERATE));
    const QString path = Home() + "L1.QEL";
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_TRUE(ActiveDoc());
    EXPECT_EQ(entries(ActiveDoc()->m_SavedData, 0).filter(QStringLiteral("桩长")), expected);
    ActiveView()->SelectTableTab(2);
    Pump();
    QStringList listed;
    CGridCtrl* log = ActiveView()->m_pGridLog;
    for (int r = 1; log && r < log->GetRowCount(); ++r)
        if (Text(log, r, 2) == QStringLiteral("桩长"))
            listed << Row(log, r).mid(4).join(' ');
    EXPECT_EQ(listed, (QStringList{QStringLiteral("%1 33.00").arg(double(length), 0, 'f', 2),
                                   QStringLiteral("%1 34.00").arg(double(length), 0, 'f', 2)}));
}
