#include "platform/ui/dialogtemplate.h"
#include "shell/base/dialogext.h"
#include "shell/base/messagetip.h"
#include "shell_fixture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

namespace {

constexpr int kDlgCheck = 9301;

// A dialog that refuses OK while edit 1001 is empty.
class CCheckedDlg : public CDialogExt {
public:
    CCheckedDlg() : CDialogExt(kDlgCheck) {}
    void CheckInput(int* pCtrlId, QString* pText) override {
        if (GetDlgItemText(1001).isEmpty()) {
            *pCtrlId = 1001;
            *pText = QStringLiteral("请输入桩号");
        }
    }
};

void RegisterCheckedDlg() {
    using platform::CtlKind;
    namespace ctl = platform::ctl;
    platform::DialogTemplates::Register(
        {.id = kDlgCheck,
         .caption = "检查",
         .cx = 160,
         .cy = 60,
         .items = {
             {CtlKind::Edit, 1001, "", 8, 8, 80, 14, ctl::TabStop},
             {CtlKind::Edit, 1002, "", 8, 26, 80, 14, ctl::TabStop},
             {CtlKind::DefButton, IDOK, "确定", 100, 8, 50, 14, ctl::TabStop},
             {CtlKind::Button, IDCANCEL, "取消", 100, 26, 50, 14, ctl::TabStop},
         }});
}

void PressKey(QWidget* target, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::processEvents();
}

} // namespace

// A tip is as wide as its widest line, also with an empty line in the middle.
TEST_F(ShellTest, MessageTipIsAsWideAsItsWidestLine) {
    QWidget owner;
    CMessageTip tip;
    ASSERT_TRUE(tip.Create(&owner));
    const QRect single = tip.CalcWindowRect(QStringLiteral("the widest line of them all"));
    const QRect lines = tip.CalcWindowRect(QStringLiteral("short\n\nthe widest line of them all\nmid"));
    EXPECT_EQ(lines.width(), single.width());
    EXPECT_GT(lines.height(), single.height());
    const QFontMetrics fm(tip.m_font);
    EXPECT_EQ(single.width(), fm.horizontalAdvance(QStringLiteral("the widest line of them all  ")) +
                                  tip.m_rcMargin.left() + tip.m_rcMargin.right() + tip.m_nShadowWidth);
}

// The tip lies above its anchor, extending right; near the screen's right edge it is shifted
// left to end at the edge, near the top shifted down, past the left edge shifted right.
TEST_F(ShellTest, MessageTipStaysOnTheScreen) {
    CMessageTip tip;
    const QRect screen(0, 0, 1024, 768);
    const QRect rc(0, 0, 200, 50);
    EXPECT_EQ(tip.PositionWindowRect(QPoint(300, 400), rc, screen), QRect(300, 351, 200, 50));
    EXPECT_EQ(tip.PositionWindowRect(QPoint(1000, 400), rc, screen).right(), screen.right());
    EXPECT_EQ(tip.PositionWindowRect(QPoint(300, 20), rc, screen).top(), 0);
    EXPECT_EQ(tip.PositionWindowRect(QPoint(-40, 400), rc, screen).left(), 0);
}

// Enter while the tip shows leaves it; another key or a click closes it.
TEST_F(ShellTest, MessageTipClosesOnKeysButEnterAndOnClicks) {
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    (void)QTest::qWaitForWindowExposed(&owner);
    CMessageTip tip;
    ASSERT_TRUE(tip.Create(&owner));
    tip.Show(QPoint(20, 100), QStringLiteral("请输入桩号"));
    ASSERT_TRUE(tip.isVisible());
    PressKey(&owner, Qt::Key_Return);
    EXPECT_TRUE(tip.isVisible());
    PressKey(&owner, Qt::Key_A);
    EXPECT_FALSE(tip.isVisible());

    tip.Show(QPoint(20, 100), QStringLiteral("请输入桩号"));
    ASSERT_TRUE(tip.isVisible());
    QTest::mouseClick(&owner, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    QApplication::processEvents();
    EXPECT_FALSE(tip.isVisible());
}

// OK with a refused field: the focus goes to that field and the dialog stays open; the balloon
// shows only when the focus was already on that field (or on OK).
TEST_F(ShellTest, DialogExtRefusedOkFocusesTheFieldThenShowsTheBalloon) {
    RegisterCheckedDlg();
    ScriptedUi ui;
    ui.Dialog([](CDialog& d) {
        auto& dlg = static_cast<CCheckedDlg&>(d);
        dlg.GetDlgItem(1002)->SetFocus();
        dlg.SendNotify(IDOK, BN_CLICKED); // as Enter in the other edit would
        EXPECT_TRUE(dlg.IsWindow());
        EXPECT_EQ(dlg.GetFocusId(), 1001);
        EXPECT_TRUE(!dlg.m_tip || !dlg.m_tip->isVisible());
        dlg.SendNotify(IDOK, BN_CLICKED); // again, now on the refused field
        ASSERT_TRUE(dlg.m_tip);
        EXPECT_TRUE(dlg.m_tip->isVisible());
        EXPECT_EQ(dlg.m_tip->m_strText, QStringLiteral("请输入桩号"));
        dlg.m_tip->Hide();
        dlg.SetDlgItemText(1001, "P1");
        dlg.SendNotify(IDOK, BN_CLICKED);
    });
    CCheckedDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
}
