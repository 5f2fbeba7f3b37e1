/*
 * Runs modal dialogs without a person at them and checks how values travel between controls and
 * member variables. A registered template describes the controls, CSettingsDlg binds them to
 * fields and logs their notifications, and a step given to ScriptedUi acts inside the open dialog.
 * The step has to be queued before DoModal and has to close the dialog, because DoModal returns
 * only after that; the members are then compared with what was typed or chosen. The number parsing
 * and formatting helpers are checked separately against tables.
 */
#include "platform/ui/dataexchange.h"
#include "platform/ui/dialog.h"
#include "scripted.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

using platform::CtlKind;
namespace ctl = platform::ctl;

namespace {

// A settings dialog with one control of every common kind.
constexpr int kDlgSettings = 9001;
// Called from the dialog's constructor, so the same template is registered again under the same id
// for each dialog built.
void registerSettingsTemplate() {
    platform::DialogTemplate t;
    t.id = kDlgSettings;
    t.caption = "参数设置";
    t.cx = 240;
    t.cy = 200;
    // The order matters: the first entry with TabStop, 1003, gets the focus when the dialog opens,
    // and Tab then goes to 1173 and 1004. Group on 1007 opens the radio set that 1008 belongs to.
    t.items = {
        {CtlKind::GroupBox, 1377, "参数设置", 4, 4, 232, 150},
        {CtlKind::Static, -1, "压力(MPa):", 10, 18, 60, 8},
        {CtlKind::Edit, 1003, "", 80, 16, 60, 14, ctl::TabStop | ctl::AutoHScroll},
        {CtlKind::Static, -1, "ADH:", 10, 36, 60, 8},
        {CtlKind::Edit, 1173, "", 80, 34, 60, 14, ctl::TabStop},
        {CtlKind::Edit, 1004, "", 150, 34, 60, 14, ctl::TabStop},
        {CtlKind::Edit, 1064, "", 80, 52, 60, 14, ctl::TabStop},
        {CtlKind::CheckBox, 1267, "方程", 10, 70, 50, 10, ctl::TabStop},
        {CtlKind::Radio, 1007, "kN", 80, 70, 30, 10, ctl::Group | ctl::TabStop},
        {CtlKind::Radio, 1008, "kPa", 120, 70, 30, 10},
        {CtlKind::ComboDropList, 1258, "", 80, 86, 60, 100, ctl::TabStop},
        {CtlKind::ComboDropDown, 1163, "", 150, 86, 60, 100, ctl::TabStop},
        {CtlKind::ListBox, 1334, "", 10, 104, 60, 40, ctl::TabStop},
        {CtlKind::ScrollBar, 1614, "", 220, 10, 10, 60, ctl::Vertical | ctl::Hidden},
        {CtlKind::Progress, 1100, "", 80, 104, 100, 10},
        {CtlKind::Button, 1602, "系数换算", 80, 120, 60, 14, ctl::TabStop},
        {CtlKind::DefButton, IDOK, "确定", 120, 176, 50, 14, ctl::TabStop},
        {CtlKind::Button, IDCANCEL, "取消", 180, 176, 50, 14, ctl::TabStop},
    };
    platform::DialogTemplates::Register(t);
}

// Writes each watched notification to m_log in order of arrival, so a test can compare whole
// sequences and also notice a notification that should not have come.
class CSettingsDlg : public CDialog {
public:
    // The base gets the id before the template is registered in the body, so the template must not
    // be needed until the window is built.
    CSettingsDlg() : CDialog(kDlgSettings) {
        registerSettingsTemplate();
        On(1003, Notify::Changed, [this] { m_log << "change 1003"; });
        On(1003, Notify::SetFocus, [this] { m_log << "setfocus 1003"; });
        On(1003, Notify::KillFocus, [this] { m_log << "killfocus 1003"; });
        On(1267, Notify::Clicked,
           [this] { m_log << QString("click 1267 %1").arg(IsDlgButtonChecked(1267)); });
        On(1258, Notify::SelChange,
           [this] { m_log << QString("selchange 1258 %1").arg(GetDlgItem(1258)->GetCurSel()); });
        On(1602, Notify::Clicked, [this] { m_log << "click 1602"; });
        // One handler serves both radio buttons and is told which one was clicked.
        OnRange(1007, 1008, Notify::Clicked, [this](int id) { m_log << QString("radio %1").arg(id); });
    }

    // These start values are what the dialog shows on opening. The indexes count from 0: m_nUnit 1
    // checks the second radio button, 1008, and m_nJacks 2 selects the third entry, "3".
    // m_strDevice is matched by its text.
    float m_fStress = 1.23456789f;
    int m_nADH = 3716;
    double m_dValue = 0.1;
    QString m_strName = "张三";
    bool m_bEquation = false;
    int m_nUnit = 1;
    int m_nJacks = 2;
    QString m_strDevice = "B";
    int m_nScroll = 3;
    QStringList m_log;
    bool m_bInitRan = false;

protected:
    bool OnInitDialog() override {
        m_bInitRan = true;
        // The lists are filled before the base class is called, because its OnInitDialog brings
        // the member values into the controls, and an index or text can be selected only once its
        // entry exists.
        for (int i = 1; i <= 9; ++i)
            GetDlgItem(1258)->AddString(QString::number(i));
        for (const char* s : {"A", "B", "C"})
            GetDlgItem(1163)->AddString(s);
        return CDialog::OnInitDialog();
    }
    // The same list serves both directions; pDX knows which one is under way. The order is a rule:
    // reading stops at the first bad field, so members further down keep their old values.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 1003, m_fStress);
        DDX_Text(pDX, 1173, m_nADH);
        DDX_Text(pDX, 1004, m_dValue);
        DDX_Text(pDX, 1064, m_strName);
        DDX_Check(pDX, 1267, m_bEquation);
        DDX_Radio(pDX, 1007, m_nUnit);
        DDX_CBIndex(pDX, 1258, m_nJacks);
        DDX_CBString(pDX, 1163, m_strDevice);
        DDX_Scroll(pDX, 1614, m_nScroll);
    }
};

// The C library's own %g is the reference. With 15 digits the text stays far below 64 characters.
std::string printfG(int digits, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

} // namespace

TEST(DataExchange, FormatsLikePrintfG) {
    // The values lie on both sides of the switch to exponent form: with 6 digits 123456 stays as
    // it is, while 1234567 becomes 1.23457e+06 and 1e-5 becomes 1e-05. 0.1f shows its float error
    // at 15 digits but not at 6.
    const double values[] = {1.23456789, 6300, 0.01, 63.5, 0, -0.5, 1e-5, 1234567, 123456, 0.1f, 1e21, -3716};
    for (double v : values) {
        EXPECT_EQ(platform::ddx::FormatReal(v, 6).toStdString(), printfG(6, v)) << v;
        EXPECT_EQ(platform::ddx::FormatReal(v, 15).toStdString(), printfG(15, v)) << v;
    }
    EXPECT_EQ(platform::ddx::FormatReal(1.23456789f, 6), "1.23457");
}

TEST(DataExchange, ParsesWholeNumbersOnly) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Blanks around the number are allowed, anything else left over is not. Too large a number is
    // refused, but one too small, 1e-999, counts as 0. Words such as inf and nan and the
    // full-width digit are refused too.
    const Case reals[] = {{"1.5", true, 1.5},  {" 2 \t", true, 2},  {"-0.5", true, -0.5}, {"+3", true, 3},
                          {"1e3", true, 1000}, {".5", true, 0.5},   {"-0", true, 0},      {"12abc", false, 0},
                          {"1.2.3", false, 0}, {".", false, 0},     {"-", false, 0},      {"", false, 0},
                          {"  ", false, 0},    {"abc", false, 0},   {"inf", false, 0},    {"nan", false, 0},
                          {"1e999", false, 0}, {"1e-999", true, 0}, {"１", false, 0},     {"--1", false, 0},
                          {"1 2", false, 0}};
    for (const auto& c : reals) {
        auto v = platform::ddx::ParseReal(QString::fromUtf8(c.text));
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        // The value is read only if there is one; a wrong outcome has been reported by the line
        // above.
        if (v && c.ok) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
    struct IntCase {
        const char* text;
        bool ok;
        long value;
    };
    // 2147483647 is the upper limit and still accepted. One more is refused and does not wrap
    // round.
    const IntCase ints[] = {
        {"12", true, 12},         {" -7 ", true, -7},  {"+8", true, 8},   {"2147483647", true, INT_MAX},
        {"2147483648", false, 0}, {"12abc", false, 0}, {"3.5", false, 0}, {"", false, 0},
        {"-", false, 0}};
    for (const auto& c : ints) {
        auto v = platform::ddx::ParseInteger(QString::fromUtf8(c.text), INT_MIN, INT_MAX);
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (v && c.ok) {
            EXPECT_EQ(*v, c.value) << c.text;
        }
    }
}

// Fields read by their leading number take the number at the start and ignore the rest.
TEST(DataExchange, LeadingNumberReads) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Reading goes as far as the text still makes a number: "1.2.3" gives 1.2, and "1e" gives 1
    // because the exponent has no digits. "1e999" is a complete number that is too large, so it is
    // refused and not cut back to 1.
    const Case reals[] = {{"12abc", true, 12},    {"1.2.3", true, 1.2}, {"6300kN", true, 6300},
                          {" -0.5x", true, -0.5}, {"+3", true, 3},      {".5", true, 0.5},
                          {"1e3", true, 1000},    {"1e", true, 1},      {"7千牛", true, 7},
                          {".", false, 0},        {"-", false, 0},      {"", false, 0},
                          {"abc", false, 0},      {"-.", false, 0},     {"inf", false, 0},
                          {"1e999", false, 0},    {"--1", false, 0},    {"１", false, 0}};
    for (const auto& c : reals) {
        auto v = platform::ddx::ParseLeadingReal(QString::fromUtf8(c.text));
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (v && c.ok) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
    struct IntCase {
        const char* text;
        bool ok;
        long value;
    };
    // "3.5" stops at the point and gives 3, while ".5" has no digit before the point and is
    // refused. 2147483648 is refused as a whole, not shortened until it fits.
    const IntCase ints[] = {{"3716abc", true, 3716},  {"3.5", true, 3}, {" -7 ", true, -7}, {"+8", true, 8},
                            {"2147483648", false, 0}, {".5", false, 0}, {"", false, 0},     {"-", false, 0}};
    for (const auto& c : ints) {
        auto v = platform::ddx::ParseLeadingInteger(QString::fromUtf8(c.text), INT_MIN, INT_MAX);
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (v && c.ok) {
            EXPECT_EQ(*v, c.value) << c.text;
        }
    }
}

TEST(DataExchange, FloatShownWithSixDigitsAndBadTextRefusedAtItsField) {
    ScriptedUi ui;
    CSettingsDlg dlg;
    dlg.m_nADH = 400;
    // Set on the last line of the step, so a step that never ran or ended early fails the test.
    bool checked = false;
    ui.Dialog([&](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1003), "1.23457");
        EXPECT_EQ(d.GetDlgItemText(1173), "400");
        EXPECT_EQ(d.GetDlgItemText(1004), "0.1");

        // A bad float: the framework's message, the focus on the field, the read stops there.
        d.SetDlgItemText(1003, "abc");
        // A valid number that must not arrive: the read stops at 1003, so m_nADH has to stay 400.
        d.SetDlgItemText(1173, "999");
        // Moves the focus away from 1003 first, so finding it there afterwards proves that the
        // failed read put it back.
        d.GetDlgItem(1064)->SetFocus();
        // The answer to the message box is queued before the call that raises it, since the box
        // appears inside UpdateData.
        ui.Box(IDOK);
        EXPECT_FALSE(d.UpdateData(true));
        EXPECT_EQ(ui.Texts(), QStringList{"请输入一个数。"});
        EXPECT_EQ(ui.Shown().back().style, MB_ICONEXCLAMATION);
        EXPECT_EQ(d.GetFocusId(), 1003);
        int s0 = -1, s1 = -1;
        d.GetDlgItem(1003)->GetSel(s0, s1);
        EXPECT_EQ(s0, 0);
        EXPECT_EQ(s1, 3);           // the bad text is selected
        EXPECT_EQ(dlg.m_nADH, 400); // fields after the bad one are not read

        // A bad integer after a good float: the float has been read.
        d.SetDlgItemText(1003, "2.5");
        d.SetDlgItemText(1173, "12abc");
        ui.Box(IDOK);
        // OK reads the controls first. 1173 fails, so the dialog stays open with the focus on that
        // field.
        d.GetDlgItem(IDOK)->Click(); // OK refuses to close
        EXPECT_TRUE(d.IsWindow());
        EXPECT_EQ(ui.Texts().last(), "请输入一个整数。");
        EXPECT_EQ(d.GetFocusId(), 1173);
        // A failed read is not rolled back: members ahead of the bad field already hold their new
        // values.
        EXPECT_FLOAT_EQ(dlg.m_fStress, 2.5f);

        // The blanks around the number are accepted, so this OK goes through and leaves 456 in
        // m_nADH.
        d.SetDlgItemText(1173, " 456 ");
        d.GetDlgItem(IDOK)->Click();
        checked = true;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(checked);
    EXPECT_EQ(dlg.m_nADH, 456);
    EXPECT_FALSE(dlg.IsWindow());
    EXPECT_EQ(dlg.GetDlgItem(1003), nullptr); // no window, no controls
}

TEST(Dialog, TenControlsBuiltDrivenAndReadBack) {
    ScriptedUi ui;
    CSettingsDlg dlg;
    ui.Dialog([&](CDialog& d) {
        EXPECT_TRUE(dlg.m_bInitRan);
        // Written by the initial exchange without any notification; the focus went to the first
        // control that takes Tab.
        EXPECT_EQ(dlg.m_log, QStringList{"setfocus 1003"});
        EXPECT_EQ(d.GetFocusId(), 1003);
        dlg.m_log.clear();
        EXPECT_EQ(d.GetDlgItemText(1064), "张三");
        // The combo holds "1" to "9", so index 2 is the entry "3".
        EXPECT_EQ(d.GetDlgItem(1258)->GetCurSel(), 2);
        EXPECT_EQ(d.GetDlgItem(1163)->GetCurSel(), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(1008), BST_CHECKED);
        EXPECT_EQ(d.GetCheckedRadioButton(1007, 1008), 1008);
        EXPECT_FALSE(d.GetDlgItem(1614)->IsWindowVisible());
        // Hidden controls take part in the exchange too: the scroll bar has its position although
        // it is not visible.
        EXPECT_EQ(d.GetDlgItem(1614)->GetScrollPos(), 3);
        EXPECT_EQ(d.GetWindowText(), "参数设置");
        EXPECT_EQ(d.GetDlgItem(4242), nullptr);

        // Text set from code reports a change, also when it is the same text.
        d.SetDlgItemText(1003, "5");
        d.SetDlgItemText(1003, "5");
        EXPECT_EQ(dlg.m_log, QStringList({"change 1003", "change 1003"}));
        dlg.m_log.clear();

        // Typing, clicking, choosing.
        auto* edit = qobject_cast<QLineEdit*>(d.GetDlgItem(1003)->widget());
        ASSERT_NE(edit, nullptr);
        // Emptying the field is a change of its own, so the log is cleared after it. The four
        // characters of "7.25" then report one change each.
        edit->clear();
        dlg.m_log.clear();
        QTest::keyClicks(edit, "7.25");
        EXPECT_EQ(dlg.m_log.count("change 1003"), 4);
        dlg.m_log.clear();

        d.GetDlgItem(1267)->Click();
        d.GetDlgItem(1602)->Click();
        d.GetDlgItem(1007)->Click();
        EXPECT_EQ(d.IsDlgButtonChecked(1008), BST_UNCHECKED); // one of the group
        d.GetDlgItem(1258)->SetCurSel(5);                     // from code: no notification
        auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(1258)->widget());
        ASSERT_NE(combo, nullptr);
        // Qt sends activated only for a choice made by the user, so it is emitted by hand. The
        // index is moved first because the handler reads it from the control and logs 6. The
        // earlier move to 5 must leave no entry.
        combo->setCurrentIndex(6);
        emit combo->activated(6); // the user's choice
        EXPECT_EQ(dlg.m_log, QStringList({"click 1267 1", "click 1602", "radio 1007", "selchange 1258 6"}));

        // Combo and list operations.
        CDlgItem* list = d.GetDlgItem(1334);
        list->AddString("b");
        list->AddString("a");
        // The list keeps its order and now reads z, b, a. Searching for "A" ignores case and finds
        // index 2; deleting z returns the 2 entries left, with b first. An index past the end
        // gives -1.
        EXPECT_EQ(list->InsertString(0, "z"), 0);
        EXPECT_EQ(list->GetCount(), 3);
        EXPECT_EQ(list->FindStringExact(-1, "A"), 2);
        EXPECT_EQ(list->FindStringExact(-1, "y"), -1);
        EXPECT_EQ(list->DeleteString(0), 2);
        EXPECT_EQ(list->GetLBText(0), "b");
        EXPECT_EQ(list->SetCurSel(7), -1);
        d.GetDlgItem(1163)->ResetContent();
        EXPECT_EQ(d.GetDlgItem(1163)->GetCount(), 0);
        // This kind of combo accepts free text, so a value that is in no entry can be set and is
        // read back into m_strDevice.
        d.GetDlgItem(1163)->SetWindowText("自定义");

        // Enable, show, read-only, limit.
        CDlgItem* name = d.GetDlgItem(1064);
        name->SetReadOnly(true);
        EXPECT_TRUE(name->IsReadOnly());
        name->SetReadOnly(false);
        // The limit applies to typing: of "abcd" only "ab" gets in. The field is emptied first so
        // that the old name does not use up the two places.
        name->LimitText(2);
        name->SetWindowText("");
        QTest::keyClicks(name->widget(), "abcd");
        EXPECT_EQ(name->GetWindowText(), "ab");
        d.GetDlgItem(1004)->EnableWindow(false);
        EXPECT_FALSE(d.GetDlgItem(1004)->IsWindowEnabled());
        // The range goes first so that position 4 lies inside it.
        d.GetDlgItem(1100)->SetRange(0, 10);
        d.GetDlgItem(1100)->SetPos(4);
        EXPECT_EQ(d.GetDlgItem(1100)->GetPos(), 4);
        d.SetDlgItemInt(1173, -12);
        bool ok = false;
        // The flag tells a real number from a failed read, which the returned value alone cannot
        // do.
        EXPECT_EQ(d.GetDlgItemInt(1173, &ok), -12);
        EXPECT_TRUE(ok);
        d.GetDlgItem(IDOK)->Click();
    });
    // OK reads the controls back, so the members now show what the step left there: unit 0 for the
    // first radio button, 1007, index 6 from the user's choice and not 5, and the name cut to two
    // characters.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FLOAT_EQ(dlg.m_fStress, 7.25f);
    EXPECT_EQ(dlg.m_nADH, -12);
    EXPECT_TRUE(dlg.m_bEquation);
    EXPECT_EQ(dlg.m_nUnit, 0);
    EXPECT_EQ(dlg.m_nJacks, 6);
    EXPECT_EQ(dlg.m_strDevice, "自定义");
    EXPECT_EQ(dlg.m_strName, "ab");
}

TEST(Dialog, FocusNotificationsAndKeys) {
    ScriptedUi ui;
    class CKeyDlg : public CSettingsDlg {
    public:
        // Sees a key before its control does. Returning true swallows it; returning false lets it
        // go on with any change made to pMsg, which is how Enter becomes Tab. ctrlId limits both
        // rules to 1173.
        bool PreTranslateMessage(MSG* pMsg) override {
            // Enter moves on like Tab; only digits and '.' reach edit 1173.
            if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->ctrlId == 1173)
                pMsg->wParam = VK_TAB;
            // From "1a-2x5" the a, the minus and the x are dropped, which leaves 125.
            if (pMsg->message == WM_CHAR && pMsg->ctrlId == 1173 && pMsg->wParam != '.' &&
                !(pMsg->wParam >= '0' && pMsg->wParam <= '9'))
                return true;
            return false;
        }
    } dlg;
    ui.Dialog([&](CDialog& d) {
        // Focus changes are delivered reliably only to an active window, so the step waits for
        // that first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.GetSafeHwnd()));
        // 1003 has had the focus since the dialog opened, so this adds no second "setfocus" entry.
        // 1173 has no focus handlers, so only the loss at 1003 is logged.
        d.GetDlgItem(1003)->SetFocus();
        d.GetDlgItem(1173)->SetFocus();
        EXPECT_EQ(dlg.m_log, QStringList({"setfocus 1003", "killfocus 1003"}));
        QWidget* adh = d.GetDlgItem(1173)->widget();
        // Removes the 3716 shown at the start, so that the field holds only what gets past the
        // filter.
        d.SetDlgItemText(1173, "");
        QTest::keyClicks(adh, "1a-2x5");
        EXPECT_EQ(d.GetDlgItemText(1173), "125");
        QTest::keyClick(adh, Qt::Key_Return); // turned into Tab: the next control, not OK
        EXPECT_TRUE(d.IsWindow());
        EXPECT_EQ(d.GetFocusId(), 1004);
        // 1004 is outside the rule for 1173, so Enter keeps its usual meaning and presses the
        // default button, which closes the dialog.
        QTest::keyClick(d.GetDlgItem(1004)->widget(), Qt::Key_Return); // Enter elsewhere: OK
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nADH, 125);
}
