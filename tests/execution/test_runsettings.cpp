// Settings around a running test: next-level load, pump speeds, site position, and the
// run-control toolbar of the child frame.
#include "boxfixture.h"
#include "execution/boxframe.h"
#include "execution/rundialogs2.h"
#include "execution/runtoolbar.h"
#include "execution/testrun.h"
#include "platform/ui/command.h"
#include "platform/ui/commandframe.h"
#include "scripted.h"
#include "shell/childframe.h"
#include "shell/multidoctemplate.h"

#include <QAction>
#include <QDir>
#include <QLayout>
#include <cmath>
#include <deque>

namespace {
QString GrabDir() {
    const QString dir = QStringLiteral(QEL_BINARY_DIR "/grabs");
    QDir().mkpath(dir);
    return dir;
}

void Grab(CDialog& dlg, const char* name) {
    dlg.ShowWindow(true);
    EXPECT_TRUE(dlg.GetSafeHwnd()->grab().save(GrabDir() + "/" + name));
}

// The frames and documents of a document template, as the program keeps them.
struct Documents {
    Documents() : tmpl(129, nullptr) {
        previous = theApp.m_pDocTemplate;
        theApp.m_pDocTemplate = &tmpl;
    }
    ~Documents() { theApp.m_pDocTemplate = previous; }
    CMultiDocTemplate tmpl;
    CMultiDocTemplate* previous;
};
} // namespace

TEST(NextLoadDialog, RefusesALoadNotAboveTheCurrentOneAndKeepsTheTypedLoadPerFrame) {
    ScriptedUi ui;
    // Two frames never seen before in this process (a frame's dialog stays until the frame goes,
    // so a run repeated in one process must not meet the dialogs of the run before).
    static std::deque<char> frames;
    char& a = frames.emplace_back();
    char& b = frames.emplace_back();
    ui.Dialog([](CDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "设置下级荷载");
        EXPECT_EQ(d.GetDlgItemText(1595), "1000");
        EXPECT_EQ(d.GetDlgItemText(1168), "900");
        EXPECT_EQ(d.GetDlgItemText(1167), "0");
        EXPECT_TRUE(d.GetDlgItem(1595)->IsReadOnly());
        EXPECT_TRUE(d.GetDlgItem(1168)->IsReadOnly());
        d.SetDlgItemText(1167, "800"); // equal to the current load: refused, the dialog stays
        Grab(d, "dialog158_nextload.png");
        d.GetDlgItem(IDOK)->Click();
        d.SetDlgItemText(1167, "1150"); // above the maximum is accepted
        d.GetDlgItem(IDOK)->Click();
    });
    ui.Box(IDOK);
    int entered = 0;
    EXPECT_TRUE(runctl::RunNextLoadDialog(&a, 1000, 900, 800, entered));
    EXPECT_EQ(entered, 1150);
    EXPECT_EQ(ui.Texts(), QStringList{"下级荷载值应当大于当前荷载"});

    ui.Dialog([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1167), "1150") << "the frame's dialog keeps the last load";
        d.GetDlgItem(IDCANCEL)->Click();
    });
    EXPECT_FALSE(runctl::RunNextLoadDialog(&a, 1000, 1000, 900, entered));
    ui.Dialog([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1167), "0") << "another frame has its own dialog";
        d.GetDlgItem(IDCANCEL)->Click();
    });
    EXPECT_FALSE(runctl::RunNextLoadDialog(&b, 1000, 1000, 900, entered));
}

TEST(NextLoadDialog, ChildFrameCommandSetsTheTypedLoadAndRefusesAtTheMaximum) {
    runctl::InstallSettingsCommands();
    Documents docs;
    CQEL_VZIVDoc* doc = docs.tmpl.OpenDocumentFile(QString());
    ASSERT_NE(doc, nullptr);
    CChildFrame* frame = docs.tmpl.GetFrame(doc);
    doc->m_DataSetDlg.m_fMaxLoad = 1000;
    doc->m_DataSetDlg.m_fSingleLoad = 100;
    doc->m_nLevelLoad = 800;
    platform::CTestCmdUI state(32858);
    frame->OnUpdateNextLevel(&state);
    EXPECT_FALSE(state.m_bEnabled) << "enabled once the start was confirmed";
    doc->m_bStartConfirmed = 1;
    frame->OnUpdateNextLevel(&state);
    EXPECT_TRUE(state.m_bEnabled);

    ScriptedUi ui;
    ui.Dialog([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1168), "900");
        d.SetDlgItemText(1167, "1150");
        d.GetDlgItem(IDOK)->Click();
    });
    frame->OnNextLevel();
    EXPECT_EQ(doc->m_bNextLoadSet, 1);
    EXPECT_EQ(doc->m_nTargetLoad, 1050) << "one step is added again when the level starts";
    EXPECT_EQ(runctl::NextTarget(doc->m_nTargetLoad, doc->m_DataSetDlg.m_fCustomLoad, 100, 1000, true), 1150);

    doc->m_nLevelLoad = 1000;
    ui.Box(IDOK);
    frame->OnNextLevel(); // no dialog at the maximum
    EXPECT_EQ(ui.Texts(), QStringList{"这已经是最后一级,无法进行下级荷载设置"});
}

class SettingsTest : public BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        doc.m_bLiveTest = 1;
        doc.m_nLoadTolerance = 5;
    }
    // The load frames ('G') the box received, in order.
    std::vector<std::vector<uint8_t>> LoadFrames() {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : Box().m_received)
            if (f[0] == 0x68 && f[4] == 0x47)
                out.push_back(f);
        return out;
    }
};

TEST_F(SettingsTest, SpeedDialogChecksInOrderAndTheNewSpeedsReachTheBox) {
    struct Case {
        const char* name;
        int tickLoad, tickTopUp;
        const char* load;
        const char* topUp;
        const char* refusal; // nullptr: accepted
    } cases[] = {
        {"loading not 10 above top-up", 1, 1, "25", "20", "加载速度至少应该比补载速度大10"},
        {"letters in a ticked loading box", 1, 0, "5a", "20", "加载速度输入不合法"},
        {"letters in a ticked top-up box", 0, 1, "50", "2x", "补载速度输入不合法"},
        {"only top-up ticked, loading too low", 0, 1, "25", "20", "加载速度至少应该比补载速度大10"},
        {"above 100", 1, 0, "101", "20", "加载速度输入不合法"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUi ui;
        ui.Dialog([&](CDialog& d) {
            d.CheckDlgButton(1210, c.tickLoad);
            d.CheckDlgButton(1211, c.tickTopUp);
            d.SetDlgItemText(1213, c.load);
            d.SetDlgItemText(1214, c.topUp);
            d.GetDlgItem(IDOK)->Click();
            EXPECT_TRUE(d.GetSafeHwnd()->isVisible()) << "a refused OK keeps the dialog open";
            d.GetDlgItem(IDCANCEL)->Click();
        });
        ui.Box(IDOK);
        runctl::OnSpeedSet(doc);
        EXPECT_EQ(ui.Texts(), QStringList{c.refusal});
        EXPECT_EQ(doc.m_nSpeedJiazai, 30);
        EXPECT_EQ(doc.m_nSpeedBuzai, 20);
    }

    // Both boxes clear: OK closes and nothing changes, nothing is sent.
    doc.m_bTestStarted = 1;
    doc.m_nLevelLoad = 300;
    {
        ScriptedUi ui;
        ui.Dialog([](CDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "速度设置");
            EXPECT_EQ(d.GetDlgItemText(1213), "30");
            EXPECT_EQ(d.GetDlgItemText(1214), "20");
            EXPECT_EQ(d.GetDlgItem(1213)->GetCount(), 9);
            EXPECT_EQ(d.GetDlgItem(1213)->GetLBText(0), "20");
            EXPECT_FALSE(d.GetDlgItem(1212)->IsWindowVisible());
            EXPECT_FALSE(d.GetDlgItem(1215)->IsWindowVisible());
            d.SetDlgItemText(1213, "90");
            Grab(d, "dialog172_speed.png");
            d.GetDlgItem(IDOK)->Click();
        });
        runctl::OnSpeedSet(doc);
        EXPECT_EQ(doc.m_nSpeedJiazai, 30);
        EXPECT_TRUE(LoadFrames().empty());
    }
    // 100 with 20: stored, the level's load frame sent again with speed byte 0x64.
    {
        ScriptedUi ui;
        ui.Dialog([](CDialog& d) {
            d.CheckDlgButton(1210, 1);
            d.CheckDlgButton(1211, 1);
            d.SetDlgItemText(1213, "100");
            d.GetDlgItem(IDOK)->Click();
        });
        runctl::OnSpeedSet(doc);
    }
    EXPECT_EQ(doc.m_nSpeedJiazai, 100);
    EXPECT_EQ(doc.m_nSpeedBuzai, 20);
    auto frames = LoadFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ((frames[0][6] << 8) | frames[0][7], 300) << "the level's load";
    EXPECT_EQ(frames[0][12], 0x64);
    EXPECT_EQ(frames[0][13], 20);
    EXPECT_EQ(Box().m_speedLoad, 100);

    // Before the start the speeds are stored and nothing is sent.
    doc.m_bTestStarted = 0;
    {
        ScriptedUi ui;
        ui.Dialog([](CDialog& d) {
            d.CheckDlgButton(1210, 1);
            d.SetDlgItemText(1213, "60");
            d.GetDlgItem(IDOK)->Click();
        });
        runctl::OnSpeedSet(doc);
    }
    EXPECT_EQ(doc.m_nSpeedJiazai, 60);
    EXPECT_EQ(LoadFrames().size(), 1u);
}

TEST_F(SettingsTest, PositionFromTheBoxIsShownAndStoredAndRefusedWhileAnyTestRuns) {
    // Found: the dialog shows the box's position (radians to degrees) and OK stores the edit.
    {
        ScriptedUi ui;
        ui.Dialog([](CDialog& d) {
            EXPECT_EQ(d.GetWindowText(), "GPS位置信息");
            EXPECT_NEAR(d.GetDlgItemText(1003).toDouble(), 2.0 * 180.0 / 3.1415926, 1e-3);
            EXPECT_NEAR(d.GetDlgItemText(1004).toDouble(), 0.5 * 180.0 / 3.1415926, 1e-3);
            EXPECT_FALSE(d.GetDlgItem(1005)->IsWindowVisible());
            Grab(d, "dialog175_gps.png");
            d.SetDlgItemText(1004, "30.5");
            d.GetDlgItem(IDOK)->Click();
        });
        EXPECT_TRUE(runctl::OnGetGps(doc));
    }
    EXPECT_NEAR(doc.m_dLongitude, 114.5916, 1e-3);
    EXPECT_NEAR(doc.m_dLatitude, 30.5, 1e-6);
    const double lon = doc.m_dLongitude;

    // Not valid, silent: the failure message, the position unchanged.
    for (unsigned fault : {0u, unsigned(boxsim::kSilence)}) {
        Box().m_gpsValid = fault == 0 ? false : true;
        Box().SetFault(boxsim::kSilence, fault != 0);
        ScriptedUi ui;
        ui.Box(IDOK);
        EXPECT_FALSE(runctl::OnGetGps(doc));
        EXPECT_EQ(ui.Texts(), QStringList{"获取GPS信息失败"});
        EXPECT_EQ(doc.m_dLongitude, lon);
    }
    Box().SetFault(boxsim::kSilence, false);
    Box().m_gpsValid = true;

    // Another document's running test refuses it before anything is sent.
    Documents docs;
    CQEL_VZIVDoc* other = docs.tmpl.OpenDocumentFile(QString());
    ASSERT_NE(other, nullptr);
    other->m_bRunning = 1;
    const size_t received = Box().m_received.size();
    {
        ScriptedUi ui;
        ui.Box(IDOK);
        EXPECT_FALSE(runctl::OnGetGps(doc));
        EXPECT_EQ(ui.Texts(), QStringList{"请先暂停实验"});
    }
    EXPECT_EQ(Box().m_received.size(), received);
    other->m_bRunning = 0;

    // The position dialog: Cancel keeps the position.
    ScriptedUi ui;
    ui.Dialog([](CDialog& d) {
        d.SetDlgItemText(1003, "1");
        d.GetDlgItem(IDCANCEL)->Click();
    });
    runctl::OnGpsInfo(doc);
    EXPECT_EQ(doc.m_dLongitude, lon);
}

// The position dialog confirmed without an edit keeps the position it shows: the box gives
// single-precision degrees, and they travel to the server and into the reports with six
// decimals, so the dialog must not round them to fewer digits.
TEST_F(SettingsTest, PositionConfirmedUnchangedKeepsEveryDigit) {
    const struct {
        float longitude, latitude;
    } cases[] = {
        {114.591553f, 28.6478901f}, // 2 and 0.5 radians, as the box reports them
        {113.265434f, 23.1291637f},
        {-73.9854279f, -0.000123456f},
        {0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        doc.m_dLongitude = c.longitude;
        doc.m_dLatitude = c.latitude;
        QString shownLongitude, shownLatitude;
        ScriptedUi ui;
        ui.Dialog([&](CDialog& d) {
            shownLongitude = d.GetDlgItemText(1003);
            shownLatitude = d.GetDlgItemText(1004);
            d.GetDlgItem(IDOK)->Click();
        });
        runctl::OnGpsInfo(doc);
        EXPECT_EQ(doc.m_dLongitude, double(c.longitude)) << "shown " << shownLongitude.toStdString();
        EXPECT_EQ(doc.m_dLatitude, double(c.latitude)) << "shown " << shownLatitude.toStdString();
    }
}

TEST(RunToolBar, ButtonsFollowTheirFramesDocumentAndRunItsCommands) {
    runctl::InstallIntoProgram();
    Documents docs;
    CQEL_VZIVDoc* a = docs.tmpl.OpenDocumentFile(QString());
    CQEL_VZIVDoc* b = docs.tmpl.OpenDocumentFile(QString());
    ASSERT_TRUE(a && b);
    CChildFrame* fa = docs.tmpl.GetFrame(a);
    CChildFrame* fb = docs.tmpl.GetFrame(b);
    runctl::CRunToolBar* ta = runctl::FindRunToolBar(*fa);
    runctl::CRunToolBar* tb = runctl::FindRunToolBar(*fb);
    ASSERT_TRUE(ta && tb);
    EXPECT_EQ(fa->layout()->indexOf(ta), 0) << "above the view";
    ta->UpdateButtons();
    EXPECT_TRUE(ta->isHidden()) << "an analysis document has no run controls";

    a->m_bLiveTest = 1;
    b->m_bLiveTest = 1;
    b->m_bTestStarted = 1;
    b->m_bRunning = 1;
    b->m_bStartConfirmed = 1;
    theApp.m_nUserLevel = 2;
    ta->UpdateButtons();
    tb->UpdateButtons();
    ASSERT_FALSE(ta->isHidden());
    auto state = [](runctl::CRunToolBar* t) {
        QStringList s;
        for (unsigned id : runctl::CRunToolBar::kButtons)
            s << QStringLiteral("%1%2").arg(t->Button(id)->text(), t->Button(id)->isEnabled() ? "+" : "-");
        return s;
    };
    EXPECT_EQ(state(ta), (QStringList{"开始实验+", "暂停实验-", "下级荷载-", "调表+", "侦测+"}));
    EXPECT_EQ(state(tb), (QStringList{"继续实验-", "暂停实验+", "下级荷载+", "调表+", "侦测+"}))
        << "a frame shows its own document's test";
    b->m_bRunning = 0;
    b->m_bAdjusting = 1;
    tb->UpdateButtons();
    EXPECT_EQ(state(tb), (QStringList{"继续实验-", "暂停实验-", "下级荷载-", "调表结束+", "侦测+"}));
    EXPECT_EQ(tb->Button(32887)->toolTip(), "继续实验");
    EXPECT_EQ(tb->Button(32855)->toolTip(), "结束调表");
    EXPECT_EQ(ta->Button(32851)->toolTip(), "暂停实验");
    EXPECT_EQ(ta->Button(32856)->toolTip(), "侦测");
    b->m_bAdjusting = 0;

    // A click runs the command of its own frame's document: the start dialog, cancelled.
    ScriptedUi ui;
    a->m_bChannelOn[0] = 1;
    ui.Dialog([](CDialog& d) {
        EXPECT_EQ(d.GetTemplateId(), 159);
        d.GetDlgItem(IDCANCEL)->Click();
    });
    ta->Press(32887);
    EXPECT_EQ(a->m_bTestStarted, 0);
    ta->Press(32851); // disabled: nothing happens
    EXPECT_EQ(a->m_nPauseBusy.load(), 0);

    // A manual record (live, started, bound to no box) shows no run controls, and its detection
    // is greyed wherever the command is offered.
    a->m_bManualRecordDoc = 1;
    a->m_bTestStarted = 1;
    ta->UpdateButtons();
    EXPECT_TRUE(ta->isHidden()) << "a manual record has no run controls";
    {
        platform::CCmdChain chain;
        chain.pDocument = fa->GetActiveDocumentTarget();
        platform::CTestCmdUI detect(32856);
        platform::DoUpdate(chain, detect, true);
        EXPECT_FALSE(detect.m_bEnabled) << "detection of a manual record";
    }
    a->m_bManualRecordDoc = 0;
    a->m_bTestStarted = 0;

    fa->resize(520, 140);
    fa->show();
    ta->UpdateButtons();
    EXPECT_TRUE(fa->grab().save(GrabDir() + "/childframe_runtoolbar.png"));
    theApp.m_nUserLevel = 0;
}

