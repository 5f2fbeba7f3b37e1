// A new test through File > New: the load-resolution question, the new-test wizard with its
// checks, the pages taken over by the document and the settings file it writes.
#include "document/qel_vzivdoc.h"
#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "setup/datasetdlg.h"
#include "setup/initsetdlg.h"
#include "setup/sensorsetdlg.h"
#include "setup/wizard.h"
#include "shell/childframe.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/mymbox.h"
#include "shell_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QWidget>

namespace {

class NewTestTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        platform::InstallClock(
            std::make_shared<platform::SimulatedClock>(QDateTime(QDate(2024, 3, 7), QTime(10, 15, 30))));
        ASSERT_TRUE(theApp.InitInstance({}));
        m_frame = theApp.GetMainFrame();
        QFile::remove(QString::fromStdString(CQEL_VZIVDoc::SettingsPath()));
        // A network with a free data box: File > New is enabled.
        g_bNetworked = 1;
        theApp.m_NodeTable = {{0x12, 1, 0, nullptr}};
    }
    void TearDown() override {
        for (CQEL_VZIVDoc* doc : theApp.m_pDocTemplate->GetDocuments())
            doc->UpdateSavedRows();
        theApp.ExitInstance();
        theApp.m_NodeTable.clear();
        g_bNetworked = 0;
        theApp.m_bManualRecord = 0;
        CQEL_VZIVDoc::GetHooks().connectDataBox = {};
        platform::InstallClock(std::make_shared<platform::SystemClock>());
        ShellTest::TearDown();
    }
    // File > New with Yes to the question and `wizard` as the wizard's answer.
    // A manual record (command 32821) needs no data box: the node table is left empty.
    CQEL_VZIVDoc* NewThroughMenu(ScriptedUi& ui, platform::ScriptedAnswers::DialogAction wizard,
                                 int command = 57600) {
        const std::size_t before = theApp.m_pDocTemplate->GetDocuments().size();
        if (command == 32821)
            theApp.m_NodeTable.clear();
        ui.Box(IDYES);
        ui.Dialog(std::move(wizard));
        m_frame->OnCommand(command);
        const auto docs = theApp.m_pDocTemplate->GetDocuments();
        return docs.size() > before ? docs.back() : nullptr;
    }
    static CWizard& Wizard(CDialog& dlg) { return static_cast<CWizard&>(dlg); }
    static std::string SettingsText() {
        QFile f(QString::fromStdString(CQEL_VZIVDoc::SettingsPath()));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return platform::text::GbkToUtf8(f.readAll().toStdString());
    }
    static void Grab(CDialog& dlg, const char* name) {
        const QByteArray dir = qgetenv("QEL_GRAB_DIR");
        if (!dir.isEmpty() && dlg.GetSafeHwnd())
            dlg.GetSafeHwnd()->grab().save(QString::fromUtf8(dir) + "/" + name);
    }

    CMainFrame* m_frame = nullptr;
};

} // namespace

// The load-resolution question that opens a manual record shows 是 as its default button, and
// Enter answers it (integer loads), as Enter answers 是 in the report's one-decimal question.
TEST_F(NewTestTest, EnterAnswersTheLoadQuestionWithItsDefaultButton) {
    ScriptedUi ui;
    ASSERT_NE(NewThroughMenu(ui, [](CDialog& dlg) { Wizard(dlg).GetDlgItem(1004)->Click(); }, 32821), nullptr);
    const auto log = platform::ScriptedAnswers::Log();
    ASSERT_FALSE(log.empty());
    ASSERT_FALSE(log.front().isDialog);
    // The question as the program's box shows it, answered with Enter.
    QStringList defaults;
    ui.Dialog([&](CDialog& d) {
        auto& box = static_cast<CMyMBox&>(d);
        for (int k = 0; k < box.GetButtonCount(); ++k)
            if (box.GetButton(k)->isDefault())
                defaults << box.GetButton(k)->text();
        MSG m;
        m.message = WM_KEYDOWN;
        m.wParam = VK_RETURN;
        d.RouteKey(m);
    });
    CMyMBox box(log.front().text, log.front().caption, log.front().style);
    box.m_bScriptAsDialog = true;
    EXPECT_EQ(box.DoModal(), IDYES);
    EXPECT_EQ(defaults, QStringList{"是"});
}

TEST_F(NewTestTest, ManualRecordTestFromTheWizardAsItOpens) {
    ScriptedUi ui;
    CQEL_VZIVDoc* doc = NewThroughMenu(ui, [](CDialog& dlg) {
        CWizard& w = Wizard(dlg);
        EXPECT_EQ(w.GetWindowText(), "初始化向导");
        EXPECT_EQ(w.m_nCurPage, 1);
        EXPECT_FALSE(w.GetDlgItem(1002)->IsWindowEnabled());
        EXPECT_TRUE(w.InitPage()->IsWindowVisible());
        EXPECT_FALSE(w.DataPage()->IsWindowVisible());
        EXPECT_EQ(w.InitPage()->GetDlgItemText(1001), "102");
        Grab(dlg, "wizard_page1.png");
        w.GetDlgItem(1004)->Click();
    }, 32821);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(ui.Texts(), QStringList{" 荷载值是否显示整数? \n 是:整数 否:一位小数"});
    EXPECT_EQ(doc->m_nVZ6Mode, 0);
    EXPECT_EQ(doc->m_bLiveTest, 1);
    EXPECT_EQ(doc->m_bTestStarted, 1);
    EXPECT_EQ(doc->m_bManualRecordDoc, 1);
    EXPECT_EQ(doc->m_InitSetDlg.m_strDeviceId, "-1");
    EXPECT_EQ(doc->m_InitSetDlg.m_strDeviceIp, "-1");
    EXPECT_EQ(theApp.m_bManualRecord, 0);
    EXPECT_EQ(doc->m_InitSetDlg.m_strPileNo, "102");
    EXPECT_EQ(doc->m_InitSetDlg.m_strComboExpType, "单桩竖向抗压");
    CChildFrame* frame = theApp.m_pDocTemplate->GetFrame(doc);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle().toStdString(), "实验编号（桩号）：102");
    const int load[20] = {5, 10, 15, 15, 15, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(doc->m_TestData.m_nLoadTime[i], load[i]) << i;
        EXPECT_EQ(doc->m_TestData.m_nMaxLevelTime[i], load[i]) << i;
        EXPECT_EQ(doc->m_TestData.m_nUnloadTime[i], i < 2 ? 15 : 30) << i;
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(doc->m_TestData.m_cChannelCode[i], '2') << i;
        EXPECT_EQ(doc->m_TestData.m_bChannelUsed[i], i < 4) << i;
    }
    // The settings file of the new test: six sections in order, every key in its place.
    const std::string ini = SettingsText();
    std::vector<std::string> parts = {
        "[DocInfo]\r\nSpeedJiazai=30\r\nSpeedBuzai=20\r\nScale=1\r\nBeginPointType=0\r\n"
        "[InitInfo]\r\nComboExpType=单桩竖向抗压\r\nKp=0\r\nid=\r\nip=\r\nProjectName=",
        "\r\nCarryCapacity=",
        "\r\nJackNum=",
        "\r\nDisplaceSensorNum=",
        "\r\nStressSensorNum=",
        "\r\nTestCommany=",
        "\r\nBoardArea=1.00000000\r\nPegLength=20.00000000\r\nPegPathway=300.00000000\r\ntime=2024-03-07\r\n"
        "FirstTime=0\r\ndeviceNum=\r\n",
        "[InitAddInfo]\r\nUpPegLength=10.00000000\r\nPegModulus=30.00000000\r\nPegDen=2500.00000000\r\n"
        "Res=0.80000001\r\nAddWeight=0.00000000\r\nMidPegLen=0.00000000\r\n",
        "[DataInfo]"};
    for (int i = 0; i < 9; ++i)
        parts.push_back("\r\nm_nLoadTime" + std::to_string(i) + "=" + std::to_string(load[i]));
    parts.push_back("\r\n[ConversionInfo]\r\n");
    parts.push_back("[SensorSetInfo]\r\nm_paraData1=162.16999817\r\n");
    EXPECT_EQ(ini.rfind(parts[0], 0), 0u) << ini.substr(0, 300);
    std::size_t at = 0;
    for (const std::string& part : parts) {
        const std::size_t found = ini.find(part, at);
        EXPECT_NE(found, std::string::npos) << part;
        if (found != std::string::npos)
            at = found + part.size();
    }
    EXPECT_EQ(at, ini.size()); // nothing after the calibration parameter
}

TEST_F(NewTestTest, WizardRefusesBadSchemesAndAsksBeforeAnAutosaveFile) {
    theApp.m_bManualRecord = 1;
    QDir().mkpath(Home() + "Pile");
    {
        QFile f(Home() + "Pile/102.org");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ScriptedUi ui;
    ui.Box(IDYES);
    ui.Dialog([&ui](CDialog& dlg) {
        CWizard& w = Wizard(dlg);
        // The autosave file of test number 102: Cancel stays on page 1, OK goes on.
        ui.Box(IDCANCEL);
        w.GetDlgItem(1003)->Click();
        EXPECT_EQ(w.m_nCurPage, 1);
        ui.Box(IDOK);
        w.GetDlgItem(1003)->Click();
        ASSERT_EQ(w.m_nCurPage, 2);
        CDataSetDlg& scheme = *w.DataPage();
        Grab(*w.DataPage(), "wizard_page2.png");
        // Custom levels 200, 400, 400, 600.
        scheme.m_bCustomLoad = 1;
        const float custom[4] = {200, 400, 400, 600};
        for (int i = 0; i < 20; ++i)
            scheme.m_fCustomLoad[i] = i < 4 ? custom[i] : -1.0f;
        for (int i = 0; i < 10; ++i)
            scheme.m_fCustomUnload[i] = i < 2 ? 400.0f - 200.0f * i : -1.0f;
        scheme.m_fMaxLoad = 600;
        scheme.m_fFirstLoad = 200;
        scheme.UpdateCustomLevels(0);
        ui.Box(IDOK);
        w.GetDlgItem(1003)->Click();
        EXPECT_EQ(w.m_nCurPage, 2);
        // Generated levels: 200 levels refused on Next.
        scheme.m_bCustomLoad = 0;
        scheme.UpdateCustomLevels(0);
        scheme.SetDlgItemText(1595, "1000");
        scheme.SetDlgItemText(1597, "5");
        ui.Box(IDOK);
        w.GetDlgItem(1003)->Click();
        EXPECT_EQ(w.m_nCurPage, 2);
        // 33 levels pass Next; page 3 opens.
        scheme.SetDlgItemText(1597, "30");
        w.GetDlgItem(1003)->Click();
        EXPECT_EQ(w.m_nCurPage, 3);
        EXPECT_FALSE(w.GetDlgItem(1003)->IsWindowEnabled());
        Grab(*w.SensorPage(), "wizard_page3.png");
        // Back to page 1: Finish there checks the scheme with the stricter limit.
        w.GetDlgItem(1002)->Click();
        w.GetDlgItem(1002)->Click();
        EXPECT_EQ(w.m_nCurPage, 1);
        ui.Box(IDOK); // the autosave question again
        ui.Box(IDOK); // 33 levels are too many for Finish on page 1
        w.GetDlgItem(1004)->Click();
        EXPECT_EQ(w.m_nCurPage, 2);
        // Cancel, then Cancel in the question: the wizard stays; then OK.
        ui.Box(IDCANCEL);
        w.GetDlgItem(1005)->Click();
        ui.Box(IDOK);
        w.GetDlgItem(1005)->Click();
    });
    m_frame->OnCommand(57600);
    EXPECT_TRUE(theApp.m_pDocTemplate->GetDocuments().empty());
    const QStringList texts = ui.Texts();
    ASSERT_EQ(texts.size(), 9) << texts.join("|").toStdString();
    EXPECT_EQ(texts[1], "当前目录中已存在编号为：102 的文件，是否覆盖？ 是：覆盖，否：重新输入");
    EXPECT_EQ(texts[3], "第3级的加载值不大于第2级的加载值，请重新输入自定义加载第2级的加载值或第3级的加载值！");
    EXPECT_EQ(texts[4], "加载分级太多，请重新输入最大荷载值、首级荷载或单级加荷值！");
    EXPECT_EQ(texts[6], "加载分级太多，请重新输入最大荷载值、首级荷载或单级加荷值！");
    EXPECT_EQ(texts[5], texts[1]);
    EXPECT_EQ(texts[7], "参数设置尚未完成，确定退出吗？");
    EXPECT_EQ(texts[8], texts[7]);
    EXPECT_EQ(theApp.m_bManualRecord, 1); // nothing was created: the switch stays
}

TEST_F(NewTestTest, AutosaveQuestionLooksOnlyInsideThePileFolder) {
    QDir().mkpath(Home() + "Pile");
    {
        QFile f(Home() + "x.org"); // "../x" must not reach this file
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ScriptedUi ui;
    CQEL_VZIVDoc* doc = NewThroughMenu(ui, [](CDialog& dlg) {
        CWizard& w = Wizard(dlg);
        w.InitPage()->SetDlgItemText(1001, "../x");
        w.GetDlgItem(1003)->Click();
        EXPECT_EQ(w.m_nCurPage, 2);
        w.GetDlgItem(1004)->Click();
    }, 32821);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(ui.Texts().size(), 1); // only the load-resolution question
    EXPECT_EQ(CFileORG::AutosavePath("../x"), (Home() + "Pile/_x.org").toStdString());
}

TEST_F(NewTestTest, LiveTestNeedsItsDataBoxAndKeepsTheGaugeDistance) {
    ScriptedUi ui;
    // Outside manual-record mode Finish wants a data box.
    CQEL_VZIVDoc* refused = NewThroughMenu(ui, [&ui](CDialog& dlg) {
        CWizard& w = Wizard(dlg);
        // The free data box of the node table is offered; without a choice Finish refuses.
        EXPECT_EQ(w.InitPage()->GetDlgItemText(1163), "00000001");
        EXPECT_EQ(w.InitPage()->GetDlgItemText(1010), "12");
        w.InitPage()->GetDlgItem(1163)->ResetContent();
        w.InitPage()->GetDlgItem(1010)->ResetContent();
        ui.Box(IDOK);
        w.GetDlgItem(1004)->Click();
        EXPECT_EQ(w.m_nCurPage, 2);
        ui.Box(IDOK);
        w.GetDlgItem(1005)->Click();
    });
    EXPECT_EQ(refused, nullptr);
    EXPECT_TRUE(ui.Texts().contains("请选择设备ID或设备IP"));

    int bound = 0;
    CQEL_VZIVDoc::GetHooks().connectDataBox = [&bound](CQEL_VZIVDoc&) { return ++bound; };
    CQEL_VZIVDoc* doc = NewThroughMenu(ui, [](CDialog& dlg) {
        CWizard& w = Wizard(dlg);
        CInitSetDlg& init = *w.InitPage();
        // A horizontal test with its gauge distance.
        CDlgItem* types = init.GetDlgItem(1005);
        types->SetCurSel(types->GetCount() - 1);
        init.SendNotify(1005, CBN_SELCHANGE);
        w.GetDlgItem(1003)->Click();
        w.GetDlgItem(1003)->Click();
        ASSERT_EQ(w.m_nCurPage, 3);
        EXPECT_TRUE(w.SensorPage()->GetDlgItem(1616)->widget()->isVisibleTo(w.SensorPage()->GetSafeHwnd()));
        w.SensorPage()->SetDlgItemText(1616, "650");
        w.GetDlgItem(1004)->Click();
    });
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(bound, 1);
    EXPECT_EQ(doc->m_bManualRecordDoc, 0);
    EXPECT_EQ(doc->m_InitSetDlg.m_strDeviceId, "00000001");
    EXPECT_EQ(doc->m_InitSetDlg.m_strDeviceIp, "12");
    EXPECT_EQ(doc->m_InitSetDlg.m_nExpType, 10);
    EXPECT_EQ(doc->m_SensorSetDlg.m_fGaugeDistance, 650.0f);
}
