/*
 * Drives the curve axis dialog with scripted clicks and typed text and checks which targets it
 * writes back. In the first two tests Open queues a callback for the modal run, presses OK, notes
 * the edits and returns a DialogRun for the test to compare. The dialog holds pointers into a
 * Targets, so an accepted run shows there, while a refused or cancelled one must leave it as it
 * was. Callbacks and box answers have to be queued before DoModal.
 */
#include "graph/graphxydlg.h"
#include "scripted.h"
#include "setup/setupui.h"

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {
// Targets as the view hands them over, and the data extremes of the curve.
struct Targets {
    float xMax = 400, yMax = 4, yMin = 0;
    int direction = 0, start = 1;
    bool user = false;
};

struct DialogRun {
    int result = 0;
    QStringList boxes;
    Targets after;
    std::map<int, QString> fields; // edits after the run
    std::map<int, bool> enabled;
};

// Opens the dialog on `t`, lets `drive` act on it, presses OK once and cancels when it stays
// open.
DialogRun Open(Targets t, bool reversed, float dataX, float dataY, float dataYMin,
               const std::function<void(CDialog&)>& drive) {
    ScriptedUi ui;
    DialogRun r;
    ui.Dialog([&](CDialog& d) {
        drive(d);
        d.GetDlgItem(IDOK)->Click();
        // Read after OK but still inside the callback, so the map also catches text that the
        // dialog itself put into an edit.
        for (int id : {1199, 1202, 1204, 1800, 1801}) {
            r.fields[id] = d.GetDlgItemText(id);
            r.enabled[id] = d.GetDlgItem(id)->IsWindowEnabled();
        }
        // A logged box means that OK was refused and the dialog is still open; the cancel ends the
        // modal run, which then returns IDCANCEL.
        if (!platform::ScriptedAnswers::Log().empty())
            d.GetDlgItem(IDCANCEL)->Click();
    });
    ui.Box(IDOK);
    ui.Box(IDOK);
    CGraphXYDlg dlg(&t.xMax, &t.yMax, &t.yMin, &t.direction, &t.start, &t.user, reversed, dataX, dataY,
                    dataYMin);
    r.result = dlg.DoModal();
    r.boxes = ui.Texts();
    // The dialog wrote through pointers to this function's own copy of t, so the caller's Targets
    // stay unchanged and the result travels back here.
    r.after = t;
    platform::ScriptedAnswers::Reset();
    return r;
}

// The lambda copies the three strings because it runs after Typed has returned. It clicks 1271,
// the user-axes mode, before filling the edits.
std::function<void(CDialog&)> Typed(QString x, QString y, QString yMin) {
    return [=](CDialog& d) {
        d.GetDlgItem(1271)->Click();
        d.SetDlgItemText(1199, x);
        d.SetDlgItemText(1202, y);
        d.SetDlgItemText(1204, yMin);
    };
}
} // namespace

TEST(CurveAxisDialog, UserAxesAreCheckedInOrderBeforeAnyTargetIsWritten) {
    // Some rows pin a limit from both sides: 200000 passes and 200000.5 is refused, so the bound
    // itself is allowed. With dataY 0, a typed maximum of 0 gets past the data check and is
    // refused for not exceeding the minimum.
    struct Case {
        const char* x;
        const char* y;
        const char* yMin;
        bool reversed;
        float dataX, dataY, dataYMin;
        const char* box; // empty: passes
        float xAfter, yAfter, yMinAfter;
    } cases[] = {
        {"400", "3.505", "0", false, 300, 3.5f, 0, "", 400, 3.5f, 0},
        {"250", "4", "0", false, 300, 3.5f, 0, "横轴坐标的最大值小于数据的最大值300.0，请重新设定！", 400, 4,
         0},
        {"200000", "4", "0", false, 300, 3.5f, 0, "", 200000, 4, 0},
        {"200000.5", "4", "0", false, 300, 3.5f, 0, "横轴坐标的最大值大于200000kN，请重新设定！", 400, 4, 0},
        {"400", "3.4", "0", false, 300, 3.5f, 0, "纵轴坐标的最大值小于数据的最大值3.5，请重新设定！", 400, 4,
         0},
        {"400", "20000000", "0", false, 300, 3.5f, 0, "纵轴坐标的最大值大于10000000.0，请重新设定！", 400, 4,
         0},
        {"400", "4", "0.5", false, 300, 3.5f, 0.2f, "纵轴坐标的最小值大于数据的最小值0.2，请重新设定！", 400,
         4, 0},
        {"400", "0", "0", false, 300, 0, 0, "纵轴坐标的最大值不大于纵轴坐标的最小值，请重新设定！", 400, 4,
         0},
        // Reversed view: the edits show the negated axis.
        {"400", "-4", "0", true, 300, 3.5f, 0, "", 400, 4, 0},
        {"400", "-3", "0", true, 300, 3.5f, 0, "纵轴坐标的最大值大于数据的最大值-3.5，请重新设定！", 400, 4,
         0},
        {"400", "-4", "1", true, 300, 3.5f, 0, "纵轴坐标的最小值大于零，请重新设定！", 400, 4, 0},
        {"400", "-4", "-0.5", true, 300, 3.5f, 0.2f, "纵轴坐标的最小值小于数据的最小值-0.2，请重新设定！",
         400, 4, 0},
        {"400", "0", "0", true, 300, 0, 0, "纵轴坐标的最大值不小于纵轴的最小值0.0，请重新设定！", 400, 4, 0},
    };
    for (const Case& c : cases) {
        Targets t;
        if (c.reversed)
            t.yMax = -4; // the view's reversed axis
        const DialogRun r = Open(t, c.reversed, c.dataX, c.dataY, c.dataYMin, Typed(c.x, c.y, c.yMin));
        const std::string label = std::string(c.x) + " " + c.y + " " + c.yMin;
        if (*c.box) {
            EXPECT_EQ(r.result, IDCANCEL) << label;
            // Exactly one box shows that checking stops at the first failure. The assertion also
            // guards front(), which must not be called on an empty list.
            ASSERT_EQ(r.boxes.size(), 1) << label;
            EXPECT_EQ(r.boxes.front().toStdString(), c.box) << label;
            EXPECT_FALSE(r.after.user) << label;
            EXPECT_FLOAT_EQ(r.after.xMax, 400) << label;
            // Refused rows do not use the After columns; the targets must keep their starting
            // values, which is -4 here for a reversed view.
            EXPECT_FLOAT_EQ(r.after.yMax, c.reversed ? -4 : 4) << label;
        } else {
            EXPECT_EQ(r.result, IDOK) << label;
            EXPECT_TRUE(r.boxes.isEmpty()) << label;
            EXPECT_TRUE(r.after.user) << label;
            EXPECT_FLOAT_EQ(r.after.xMax, c.xAfter) << label;
            // A reversed axis is stored with its sign turned back: typed -4 comes back as 4. In
            // the first row a typed 3.505 comes back as 3.5.
            EXPECT_FLOAT_EQ(r.after.yMax, c.yAfter) << label;
            EXPECT_FLOAT_EQ(r.after.yMin, c.yMinAfter) << label;
        }
    }
}

TEST(CurveAxisDialog, ModesDirectionAndStartPoint) {
    // Automatic mode writes only direction, start point and the flag.
    {
        Targets t;
        // Starts as true so that false after OK proves the dialog wrote the flag.
        t.user = true;
        const DialogRun r = Open(t, false, 300, 3.5f, 0, [](CDialog& d) {
            d.GetDlgItem(1270)->Click();
            // 5 lies below the data maximum of 300, yet OK passes and xMax stays 400, so this edit
            // is neither checked nor stored in automatic mode.
            d.SetDlgItemText(1199, "5");
            // 1800 turns the starting direction 0 into 1, and 1802 turns the starting start point
            // 1 into 0.
            d.GetDlgItem(1800)->Click();
            d.GetDlgItem(1802)->Click();
        });
        EXPECT_EQ(r.result, IDOK);
        EXPECT_FALSE(r.after.user);
        EXPECT_FLOAT_EQ(r.after.xMax, 400);
        EXPECT_FLOAT_EQ(r.after.yMax, 4);
        EXPECT_EQ(r.after.direction, 1);
        EXPECT_EQ(r.after.start, 0);
        EXPECT_FALSE(r.enabled.at(1199));
    }
    // A two-sided curve keeps its mode; its direction radios and minimum are greyed.
    {
        Targets t;
        // The start point keeps its default of 1, so the greyed minimum below comes from direction
        // 2 alone.
        t.direction = 2;
        const DialogRun r = Open(t, false, 300, 3.5f, 0, [](CDialog& d) { d.GetDlgItem(1271)->Click(); });
        EXPECT_EQ(r.result, IDOK);
        EXPECT_EQ(r.after.direction, 2);
        EXPECT_FALSE(r.enabled.at(1800));
        EXPECT_FALSE(r.enabled.at(1801));
        EXPECT_FALSE(r.enabled.at(1204));
    }
    // Start point (0,0) greys the minimum and writes "0" into it, so a user OK stores 0.
    {
        Targets t;
        // Differs from the 0 expected at the end, so that the stored 0 can only come from choosing
        // 1802.
        t.yMin = 0.5f;
        const DialogRun r = Open(t, false, 300, 3.5f, 0.6f, [](CDialog& d) {
            d.GetDlgItem(1271)->Click();
            EXPECT_TRUE(d.GetDlgItem(1204)->IsWindowEnabled());
            EXPECT_EQ(d.GetDlgItemText(1204), "0.5");
            d.GetDlgItem(1802)->Click();
        });
        EXPECT_EQ(r.result, IDOK);
        EXPECT_EQ(r.fields.at(1204), "0");
        EXPECT_FALSE(r.enabled.at(1204));
        EXPECT_FLOAT_EQ(r.after.yMin, 0);
        EXPECT_EQ(r.after.start, 0);
    }
}

TEST(CurveAxisDialog, LeavingAnEditClampsItAndRefusesText) {
    struct Case {
        int id;
        const char* text;
        bool reversed;
        const char* after;
        const char* box;
    } cases[] = {
        {1199, "-5", false, "1000", ""},         {1199, "250000", false, "200000", ""},
        {1199, "250", false, "250", ""},         {1202, "20000000", false, "1e+07", ""},
        {1202, "-20000000", true, "-1e+07", ""}, {1204, "abc", false, "abc", "请输入一个数。"},
    };
    for (const Case& c : cases) {
        Targets t;
        ScriptedUi ui;
        QString after;
        ui.Dialog([&](CDialog& d) {
            d.GetDlgItem(1271)->Click();
            d.GetDlgItem(1803)->Click();
            d.SetDlgItemText(c.id, c.text);
            // Setting the text stands for typing, and this notification for leaving the edit. An x
            // of -5 becomes 1000 and 250000 is cut to 200000, while "abc" stays as typed and
            // raises a box.
            d.SendNotify(c.id, EN_KILLFOCUS);
            after = d.GetDlgItemText(c.id);
            d.GetDlgItem(IDCANCEL)->Click();
        });
        if (*c.box)
            ui.Box(IDOK);
        CGraphXYDlg dlg(&t.xMax, &t.yMax, &t.yMin, &t.direction, &t.start, &t.user, c.reversed, 300, 3.5f, 0);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(after.toStdString(), c.after) << c.text;
        // An empty list joins to an empty string, so this line also proves that the clamping cases
        // showed no box.
        EXPECT_EQ(ui.Texts().join("|").toStdString(), c.box) << c.text;
        EXPECT_FLOAT_EQ(t.xMax, 400) << "cancel writes nothing";
    }
}

// Writes a picture of the dialog into QEL_BINARY_DIR and has no expectations of its own. The grab
// is made inside the callback, before the cancel ends the modal run.
TEST(CurveAxisDialog, Grab) {
    Targets t;
    t.user = true;
    ScriptedUi ui;
    ui.Dialog([](CDialog& d) {
        d.GetSafeHwnd()->grab().save(QString(QEL_BINARY_DIR) + "/graph_dlg164.png");
        d.GetDlgItem(IDCANCEL)->Click();
    });
    CGraphXYDlg dlg(&t.xMax, &t.yMax, &t.yMin, &t.direction, &t.start, &t.user, false, 300, 3.5f, 0);
    dlg.DoModal();
}
