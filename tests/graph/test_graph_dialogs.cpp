/*
 * Runs the curve dialogs for offset, load, move-to and mark without an operator. Each test queues
 * a handler and any message-box answers in a ScriptedUi, then calls DoModal, and the handler
 * types, clicks and reads the fields while the dialog is open. Results are checked after DoModal
 * returns, so the handler copies what it reads into locals of the test. The mark tests also need a
 * curve, which they get from a Q-s pane over record R.
 */
#include "graph/dlg_change_hezai.h"
#include "graph/dlg_curve_move.h"
#include "graph/dlg_mark.h"
#include "graph/dlg_move_to.h"
#include "graph_fixture.h"
#include "scripted.h"
#include "setup/setupui.h"

#include <QFile>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Types `text` into edit 1003 and presses OK; when the dialog stays open, records the field and
// cancels.
struct Typed {
    // fieldAfter is filled only on a refusal; after an accepted value it stays empty.
    int result = 0;
    QString fieldAfter;
    QStringList boxes;
    float value = 0.0f;
};

Typed Type(CCurveValueDlg& dlg, const QString& text) {
    ScriptedUi ui;
    Typed t;
    ui.Dialog([&](CDialog& d) {
        d.SetDlgItemText(1003, text);
        d.GetDlgItem(IDOK)->Click();
        // A refusal is recognised by its message box: an accepted text logs none and OK has
        // already closed the dialog. Without the cancel here a refused dialog would have nothing
        // to end it.
        if (!platform::ScriptedAnswers::Log().empty()) { // refused: the dialog stays open
            t.fieldAfter = d.GetDlgItemText(1003);
            d.GetDlgItem(IDCANCEL)->Click();
        }
    });
    // Answers are queued before DoModal, which blocks until the dialog ends. An accepted value
    // raises no box and leaves both unused.
    for (int i = 0; i < 2; ++i)
        ui.Box(IDOK);
    t.result = dlg.DoModal();
    // The box texts are copied out before the scripted answers are reset.
    t.boxes = ui.Texts();
    t.value = dlg.m_fValue;
    platform::ScriptedAnswers::Reset();
    return t;
}
} // namespace

// The rows sit on both sides of each length limit. For the load, 8 characters pass and 9 are
// refused; for move-to, 6 pass and 7 are refused. A text that is too long leaves "1" in the field
// and an empty one leaves "0", while a malformed or negative one stays as typed for correction.
TEST(CurveValueDialogs, TypedTextIsCheckedBeforeTheValueReturns) {
    struct Case {
        int dialog; // 177 offset, 178 load, 179 move to
        const char* text;
        int result;
        const char* box;   // message shown, or empty
        const char* field; // field after a refusal
        float value;       // value on OK
    } cases[] = {
        {178, "", IDCANCEL, "输入不能为空！", "0", 0},
        {178, "123456789", IDCANCEL, "输入字符过长，请重新输入！", "1", 0},
        {178, "12345678", IDOK, "", "", 12345678},
        {178, "-5", IDCANCEL, "输入不能为负数！", "-5", 0},
        {178, "5-", IDCANCEL, "输入的格式不正确！", "5-", 0},
        {178, " 250 ", IDOK, "", "", 250},
        {177, "1000", IDOK, "", "", 1000},
        {177, "-1000", IDOK, "", "", -1000},
        {177, "1000.1", IDCANCEL, "输入字符过长，请重新输入(-1000~1000)！", "1", 0},
        {177, "-2.5", IDOK, "", "", -2.5f},
        {177, "-2a", IDCANCEL, "请输入一个数。", "-2a", 0},
        {179, "1234567", IDCANCEL, "输入字符过长，请重新输入！", "1", 0},
        {179, "123456", IDOK, "", "", 123456},
        {179, "", IDCANCEL, "输入不能为空！", "0", 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CCurveValueDlg> dlg;
        if (c.dialog == 178)
            dlg = std::make_unique<CDlg_Change_Hezai>(300.0f);
        else if (c.dialog == 177)
            dlg = std::make_unique<CDlg_curve_move>();
        else
            dlg = std::make_unique<CDlg_Move_To>(3.5f);
        const Typed t = Type(*dlg, QString::fromUtf8(c.text));
        EXPECT_EQ(t.result, c.result) << c.dialog << " '" << c.text << "'";
        // The value is compared only for accepted texts; the 0 in the refused rows is never
        // checked.
        if (*c.box) {
            ASSERT_FALSE(t.boxes.isEmpty()) << c.dialog << " '" << c.text << "'";
            EXPECT_EQ(t.boxes.front().toStdString(), c.box) << c.text;
            EXPECT_EQ(t.fieldAfter.toStdString(), c.field) << c.text;
        } else {
            EXPECT_TRUE(t.boxes.isEmpty()) << c.text;
            EXPECT_FLOAT_EQ(t.value, c.value) << c.text;
        }
    }
}

// The value comes from the number pad, not from keys, so the length check must hold on this path
// too. Nine digits raise a box and the field keeps the 300 the dialog opened with; eight digits go
// into the field.
TEST(CurveValueDialogs, TouchKeypadValueLongerThanEightIsRefused) {
    for (const char* typed : {"123456789", "12345678"}) {
        const QString value = typed;
        setupui::SetNumPad([value](CDialog*, int) { return std::optional<QString>(value); });
        CDlg_Change_Hezai dlg(300.0f);
        ScriptedUi ui;
        QString field;
        ui.Dialog([&](CDialog& d) {
            setupui::SetSoftKeyboardSource([] { return true; }); // touch mode from here on
            // The focus notification is what brings up the pad, so the touch source must be set
            // before it and the field read after it.
            d.SendNotify(1003, EN_SETFOCUS);
            field = d.GetDlgItemText(1003);
            setupui::SetSoftKeyboardSource({});
            d.GetDlgItem(IDCANCEL)->Click();
        });
        if (value.size() > 8)
            ui.Box(IDOK);
        dlg.DoModal();
        if (value.size() > 8) {
            EXPECT_EQ(ui.Texts(), QStringList{"输入值太大!"});
            EXPECT_EQ(field, "300");
        } else {
            EXPECT_EQ(field, value);
        }
    }
    // The pad hook is global and would otherwise still answer in later tests.
    setupui::SetNumPad({});
}

namespace {
// The pane points into doc and view, so it is declared last and destroyed first.
struct MarkRun {
    CQEL_VZIVDoc doc;
    FakeView view;
    std::unique_ptr<CGraph> g;
    MarkRun() {
        MakeR(doc);
        view.doc = &doc;
        g = MakeCurve(view, IDC_CURVE_QS);
        g->m_nDirection = 0;
        g->SetData(&doc.m_TestData);
    }
};
} // namespace

// Values are interpolated along the Q-s points (0, 0), (100, 1.0), (200, 2.0), (300, 3.5). A load
// of 250 gives 2.0 + 0.5 * 1.5 = 2.75 and the ratio 2.75 / 250 = 0.011; a settlement of 3 gives
// 200 + 100 / 1.5 = 266.667. Past the last point the results are 0: a load of 350 does so
// silently, a settlement of 4 with a box.
TEST(CurveMarkDialog, ValuesDerivedFromTheCurve) {
    MarkRun r;
    struct Case {
        int radio, field;
        const char* text;
        float load, disp, ratio;
        const char* box;
    } cases[] = {
        {1221, 1003, "250", 250, 2.75f, 0.011f, ""},
        {1221, 1003, "50", 50, 0.5f, 0.01f, ""},
        {1221, 1003, "200", 200, 2.0f, 0.01f, ""},
        {1221, 1003, "350", 350, 0, 0, ""},
        {1009, 1005, "3", 266.667f, 3.0f, 0.01125f, ""},
        {1009, 1005, "4", 0, 0, 0, "您输入的标记位移超出累计位移,请重新选择！"},
    };
    for (const Case& c : cases) {
        CDlg_Mark dlg(r.g.get());
        ScriptedUi ui;
        QString loadText;
        // Starting at -1 keeps the rows that expect zeros from passing when the handler has copied
        // nothing.
        float load = -1, disp = -1, ratio = -1;
        ui.Dialog([&](CDialog& d) {
            d.GetDlgItem(c.radio)->Click();
            d.SetDlgItemText(c.field, c.text);
            loadText = d.GetDlgItemText(1003);
            load = dlg.m_fLoad;
            disp = dlg.m_fDisp;
            ratio = dlg.m_fRatio;
            d.GetDlgItem(IDOK)->Click();
        });
        if (*c.box)
            ui.Box(IDOK);
        // Even the settlement past the curve ends in IDOK: its box does not keep the dialog open.
        ASSERT_EQ(dlg.DoModal(), IDOK) << c.text;
        EXPECT_NEAR(load, c.load, 0.01) << c.text;
        EXPECT_NEAR(disp, c.disp, 1e-4) << c.text;
        EXPECT_NEAR(ratio, c.ratio, 1e-6) << c.text;
        if (*c.box) {
            EXPECT_EQ(ui.Texts(), QStringList{QString::fromUtf8(c.box)});
        }
        // The derived load is shown rounded, 266.667 as 267, while m_fLoad keeps the fraction.
        if (c.field == 1005 && !*c.box) {
            EXPECT_EQ(loadText, "267");
        }
    }
}

TEST(CurveMarkDialog, TypingInProgressLabelLimitAreaAndLimitMode) {
    MarkRun r;
    {
        CDlg_Mark dlg(r.g.get());
        ScriptedUi ui;
        QString loadAfter;
        ui.Dialog([&](CDialog& d) {
            d.GetDlgItem(1009)->Click();
            // No box is queued, although 12 lies past the last settlement of 3.5: a text ending in
            // a point counts as unfinished. So does 0.10, which leaves the load at 0 where
            // interpolation would give 10.
            d.SetDlgItemText(1005, "12.");
            d.SetDlgItemText(1005, "0.10");
            loadAfter = d.GetDlgItemText(1003);
            // 25 letters are typed and the first 20 are kept.
            d.SetDlgItemText(1006, "abcdefghijklmnopqrstuvwxy");
            d.SendNotify(1006, EN_KILLFOCUS);
            d.GetDlgItem(IDOK)->Click();
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(loadAfter, "0");
        EXPECT_EQ(dlg.m_strText, "abcdefghijklmnopqrst");
    }
    {
        CDlg_Mark dlg(r.g.get());
        // With an area of 2, a typed 100 becomes a load of 100 * 2 = 200, and a typed ratio of
        // 0.02 becomes 0.02 / 2 = 0.01.
        dlg.m_bKPa = true;
        dlg.m_fArea = 2.0f;
        ScriptedUi ui;
        float load = 0, ratio = 0;
        ui.Dialog([&](CDialog& d) {
            d.GetDlgItem(1011)->Click();
            d.SetDlgItemText(1003, "100");
            load = dlg.m_fLoad;
            d.GetDlgItem(1010)->Click();
            d.SetDlgItemText(1004, "0.02");
            ratio = dlg.m_fRatio;
            d.GetDlgItem(IDOK)->Click();
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_FLOAT_EQ(load, 200.0f);
        EXPECT_FLOAT_EQ(ratio, 0.01f);
    }
    {
        CDlg_Mark dlg(r.g.get());
        dlg.m_nMode = 1;
        ScriptedUi ui;
        std::vector<int> visible;
        QString hcr, hu;
        ui.Dialog([&](CDialog& d) {
            // Visibility has to be read while the dialog is open. The list is compared in control
            // order, and in this mode the entry fields 1003 to 1006 are not in it.
            for (int id : d.GetControlIds())
                if (id > 0 && d.GetDlgItem(id)->IsWindowVisible())
                    visible.push_back(id);
            hcr = d.GetDlgItemText(1212);
            hu = d.GetDlgItemText(1216);
            d.GetDlgItem(IDOK)->Click();
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(visible, (std::vector<int>{1175, 1212, 1268, 1216, IDOK, IDCANCEL}));
        EXPECT_EQ(hcr, "140");
        EXPECT_EQ(hu, "255");
    }
}

// The operator types a value key by key: the field being typed in keeps what was typed while the
// values it derives appear in the other fields, in a one-decimal test as in a whole-number one.
TEST(CurveMarkDialog, ValuesTypedKeyByKeyAreTakenWhole) {
    MarkRun r;
    // For the ratio 0.011, 243 kN gives 2.645 / 243 = 0.010885, off by 0.000115, and 244 kN gives
    // 2.66 / 244 = 0.010902, off by 0.000098, so 244 is the first match.
    struct Case {
        int oneDecimal, radio, field;
        const char* keys;
        float load, disp;
        const char* loadShown;
    } cases[] = {
        {1, 1221, 1003, "250", 250, 2.75f, "250"},
        {0, 1221, 1003, "250", 250, 2.75f, "250"},
        // A ratio is met within 0.0001 at the first whole kN along the segment.
        {1, 1010, 1004, "0.011", 244, 2.66f, "244.0"},
        {0, 1010, 1004, "0.011", 244, 2.66f, "244"},
        {1, 1009, 1005, "2.75", 250, 2.75f, "250.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys << " one decimal " << c.oneDecimal);
        CDlg_Mark dlg(r.g.get());
        dlg.m_bOneDecimal = c.oneDecimal;
        ScriptedUi ui;
        QString typed, loadShown;
        ui.Dialog([&](CDialog& d) {
            d.GetDlgItem(c.radio)->Click();
            QWidget* edit = d.GetDlgItem(c.field)->widget();
            // Selecting everything makes the first key replace the old text instead of adding to
            // it.
            d.GetDlgItem(c.field)->SetSel(0, -1);
            QTest::keyClicks(edit, c.keys);
            typed = d.GetDlgItemText(c.field);
            loadShown = d.GetDlgItemText(1003);
            d.GetDlgItem(IDOK)->Click();
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(typed, c.keys);
        EXPECT_EQ(loadShown, c.loadShown);
        EXPECT_NEAR(dlg.m_fLoad, c.load, 0.01);
        EXPECT_NEAR(dlg.m_fDisp, c.disp, 1e-4);
    }
}

TEST(CurveMarkDialog, GrabsOfTheFourDialogs) {
    MarkRun r;
    auto grab = [](CDialog& dlg, const char* name) {
        ScriptedUi ui;
        // The picture is taken inside the handler, while the window exists; cancelling then lets
        // DoModal return.
        ui.Dialog([name](CDialog& d) {
            d.GetSafeHwnd()->grab().save(QString(QEL_BINARY_DIR) + "/" + name);
            d.GetDlgItem(IDCANCEL)->Click();
        });
        dlg.DoModal();
    };
    CDlg_curve_move move;
    grab(move, "graph_dlg177.png");
    CDlg_Change_Hezai load(300.0f);
    grab(load, "graph_dlg178.png");
    CDlg_Move_To to(3.5f);
    grab(to, "graph_dlg179.png");
    CDlg_Mark mark(r.g.get());
    grab(mark, "graph_dlg180.png");
    EXPECT_TRUE(QFile::exists(QString(QEL_BINARY_DIR) + "/graph_dlg180.png"));
}
