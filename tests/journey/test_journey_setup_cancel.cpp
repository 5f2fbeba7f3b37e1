// The setup dialogs of an opened test left without confirming them: whatever was changed in them
// (and in the dialogs they open), the test, its undo history and its file are as they were. A
// confirmed dialog changes the test, and Undo takes the change back to the byte.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "setup/conversionc1dlg.h"
#include "setup/conversiondlg.h"
#include "setup/sensorsetdlg.h"
#include "shell/dlg_select.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTest>
#include <functional>

namespace {

constexpr unsigned ID_SOFT_KEYBOARD = 32929;

// A compression test (integer loads) with both displacement groups: gauges 5-6 measure uplift,
// 1-4 settlement, channels 15-16 belong to no group and the others are off.
const char* const kGroups = "vz5a/save_429_channel_groups.qel";

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QComboBox* Combo(CDialog& dlg, int id) {
    return qobject_cast<QComboBox*>(dlg.GetDlgItem(id)->widget());
}

// An entry of a drop-down list chosen as the user chooses it: the dialog hears of the change.
void Choose(CDialog& dlg, int id, int index) {
    QComboBox* combo = Combo(dlg, id);
    ASSERT_TRUE(combo) << id;
    ASSERT_LT(index, combo->count()) << id;
    combo->setCurrentIndex(index);
    dlg.SendNotify(id, CBN_SELCHANGE);
}

// The first byte where two files differ, for the message of a failed comparison.
std::string FirstDifference(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return "byte " + std::to_string(i) + ": " + std::to_string(uint8_t(a[i])) + " against " +
                   std::to_string(uint8_t(b[i]));
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// How a dialog is left without confirming it.
enum class Leave { CancelButton, CloseButton, EscapeThenCloseButton };

class SetupCancelJourney : public Journey {
protected:
    void LeaveWithout(CDialog& dlg, Leave how) {
        switch (how) {
        case Leave::CancelButton:
            dlg.GetDlgItem(IDCANCEL)->Click();
            break;
        case Leave::EscapeThenCloseButton: {
            // The setup dialogs keep Escape from closing them: it changes nothing.
            QWidget* w = dlg.GetSafeHwnd();
            QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
            EXPECT_TRUE(w->isVisible());
            w->close();
            break;
        }
        case Leave::CloseButton:
            dlg.GetSafeHwnd()->close();
            break;
        }
    }
    static std::string Heads(CGridCtrl* grid, int rows) {
        QStringList heads;
        for (int r = 0; r < rows; ++r)
            heads << Row(grid, r).join('|');
        return heads.join('\n').toStdString();
    }
    // Every kind of field of the test information changed as a user does: texts, numbers, the
    // date, the unit, the type (to self-balanced with its supplement changed and confirmed, to the
    // horizontal type with its method chosen, then to uplift).
    void ChangeTestInformation(CDialog& dlg) {
        Retype(dlg, 1000, "Other project");
        Retype(dlg, 1001, "X-9");
        Retype(dlg, 1014, "#7");
        Retype(dlg, 1015, "9#,10#");
        Retype(dlg, 1016, "#8");
        Retype(dlg, 1017, "Other company");
        Retype(dlg, 1018, "4321");
        Retype(dlg, 1215, "33.5");
        Retype(dlg, 1012, "850");
        Retype(dlg, 1006, "2020-02-02");
        Choose(dlg, 1007, 1); // kPa
        Choose(dlg, 1005, 3); // 自平衡: its supplement
        ui.Dialog([](CDialog& add) {
            for (int id : {1019, 1020, 1021, 1022, 1023, 1024})
                Retype(add, id, "7.5");
            add.GetDlgItem(IDOK)->Click();
        });
        dlg.GetDlgItem(1356)->Click();
        Choose(dlg, 1005, 10); // 水平: its method row
        Choose(dlg, 1609, 1);  // 维持荷载法
        Choose(dlg, 1005, 1);  // 单桩竖向抗拔
    }
    // Every kind of field of the loading scheme: loads, level counts, intervals, stability values,
    // coefficient, custom levels, standard, grading mode, method, the column switches, and the
    // load conversion with a new line confirmed.
    void ChangeLoadingScheme(CDialog& dlg) {
        Retype(dlg, 1595, "3000");
        Retype(dlg, 1596, "600");
        Retype(dlg, 1597, "300");
        Retype(dlg, 1605, "8");
        Retype(dlg, 1594, "4");
        Retype(dlg, 1574, "7");
        Retype(dlg, 1583, "9");
        for (int id : {1592, 1593, 1598})
            Retype(dlg, id, "77");
        Retype(dlg, 1599, "3");
        Retype(dlg, 1600, "0.05");
        Retype(dlg, 1601, "0.5");
        Choose(dlg, 1339, Combo(dlg, 1339)->currentIndex() == 0 ? 1 : 0); // 递加分级 / 平均分级
        ASSERT_GT(Combo(dlg, 1604)->count(), 1);
        Choose(dlg, 1604, Combo(dlg, 1604)->currentIndex() == 0 ? 1 : 0); // another standard
        if (dlg.GetDlgItem(1623)->IsWindowEnabled())
            dlg.GetDlgItem(1623)->Click();
        dlg.GetDlgItem(1222)->Click();
        dlg.GetDlgItem(1223)->Click();
        dlg.GetDlgItem(1603)->Click(); // 自定义荷载
        Retype(dlg, 1544, "123");
        Retype(dlg, 1564, "45");
        ui.Dialog([](CDialog& conversion) {
            CConversionC1Dlg* rated = static_cast<CConversionDlg&>(conversion).RatedPage();
            ASSERT_NE(rated, nullptr);
            if (rated->IsDlgButtonChecked(1267) == BST_CHECKED)
                rated->GetDlgItem(1267)->Click(); // the line from the rated values
            Retype(*rated, 1003, "50");
            Retype(*rated, 1005, "2000");
            conversion.GetDlgItem(IDOK)->Click();
        });
        dlg.GetDlgItem(1602)->Click(); // 系数换算
    }
    // Every kind of field of the sensors: a channel in use switched off, an unused one switched on
    // (its earlier readings taken from another gauge), directions (of the ungrouped 表16 too), a
    // correction, the limits, the threshold, the gauge distance.
    void ChangeSensors(CDialog& dlg) {
        dlg.GetDlgItem(CSensorSetDlg::CheckId(0))->Click();  // 表1 off
        dlg.GetDlgItem(CSensorSetDlg::CheckId(14))->Click(); // 表15 off
        ui.Dialog(IDOK);                                      // 表7's earlier readings: from 表2
        dlg.GetDlgItem(CSensorSetDlg::CheckId(6))->Click();  // 表7 on
        for (int channel : {4, 5, 6, 15})
            Choose(dlg, CSensorSetDlg::ComboId(channel), 0); // 沉降, as a compression test's gauges
        dlg.SetDlgItemText(CSensorSetDlg::ValueId(2), "0.25");
        Retype(dlg, 1338, "40");
        Retype(dlg, 1029, "20");
        Retype(dlg, 1198, "60");
        dlg.SetDlgItemText(1616, "800");
    }
    void Change(unsigned command, CDialog& dlg) {
        if (command == cmd::ID_INITIAL_SETTINGS)
            ChangeTestInformation(dlg);
        else if (command == cmd::ID_DATA_SETTINGS)
            ChangeLoadingScheme(dlg);
        else
            ChangeSensors(dlg);
    }
    // The test's file saved over itself (the overwrite question answered 是): its bytes.
    QByteArray SaveOver(const QString& path) {
        ui.Box(IDYES); // "是否要覆盖文件: ... ?"
        EXPECT_TRUE(Command(cmd::ID_FILE_SAVE));
        return ReadAll(path);
    }
    // The groups test opened under `name`, saved without any dialog: the bytes every save of it
    // that changed nothing must give.
    QByteArray SavedUntouched() {
        const QString path = Copy(kGroups, "untouched.QEL");
        ui.Path(path);
        EXPECT_TRUE(Command(cmd::ID_FILE_OPEN));
        const QByteArray bytes = SaveOver(path);
        EXPECT_TRUE(Command(cmd::ID_FILE_CLOSE));
        return bytes;
    }
};

struct CancelCase {
    const char* name;
    unsigned command;
    Leave leave;
    bool touch; // the screen keyboard on: lists and edits open their popups when touched
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class SetupDialogLeftJourney : public SetupCancelJourney, public ::testing::WithParamInterface<CancelCase> {};

} // namespace

// A setup dialog of an opened test with every kind of field changed, then left without 确定: the
// test shows what it showed, Undo stays greyed, closing asks nothing, and the file saved is byte
// for byte the file saved without opening the dialog.
TEST_P(SetupDialogLeftJourney, LeavesTheTestAndItsFileAsTheyWere) {
    const CancelCase& c = GetParam();
    ASSERT_TRUE(Start());
    const QByteArray untouched = SavedUntouched();
    ASSERT_FALSE(untouched.isEmpty()) << ui.Texts().join(" | ").toStdString();

    const QString path = Copy(kGroups, "left.QEL");
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc);
    std::string codes(doc->m_TestData.m_cChannelCode, 16);
    ASSERT_EQ(codes, "2222332222222200");
    const std::string detailHead = Heads(DetailGrid(), 2);
    const std::string summaryHead = Heads(SummaryGrid(), 1);
    QString touched;
    if (c.touch) {
        ASSERT_TRUE(Command(ID_SOFT_KEYBOARD));
        // One touch on the type list: its choice popup, where the touch picks 单桩竖向抗拔.
        // Every other field of the dialog is left alone.
        ui.Dialog([this, &c, &touched](CDialog& dlg) {
            ui.Dialog([](CDialog& popup) { popup.GetDlgItem(CDlg_Select::ButtonId(1))->Click(); });
            Combo(dlg, 1007)->setFocus(); // the unit list has it: the type list gets it by the touch
            QComboBox* types = Combo(dlg, 1005);
            QTest::mouseClick(types, Qt::LeftButton, Qt::NoModifier, types->rect().center());
            QApplication::processEvents();
            types->hidePopup();
            touched = types->currentText();
            LeaveWithout(dlg, c.leave);
        });
    } else {
        ui.Dialog([this, &c](CDialog& dlg) {
            Change(c.command, dlg);
            LeaveWithout(dlg, c.leave);
        });
    }
    ASSERT_TRUE(Command(c.command));
    EXPECT_EQ(std::string(doc->m_TestData.m_cChannelCode, 16), codes);
    EXPECT_EQ(Heads(DetailGrid(), 2), detailHead);
    EXPECT_EQ(Heads(SummaryGrid(), 1), summaryHead);
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO)) << "a dialog left is no step to take back";
    if (c.touch) {
        EXPECT_EQ(touched, QStringLiteral("单桩竖向抗拔")) << "the touch chose the type in the dialog";
        ASSERT_TRUE(Command(ID_SOFT_KEYBOARD));
    }

    const QByteArray saved = SaveOver(path);
    EXPECT_EQ(saved.size(), untouched.size());
    EXPECT_TRUE(saved == untouched) << FirstDifference(saved, untouched);
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    EXPECT_FALSE(ActiveDoc());
    EXPECT_EQ(ui.Texts().size(), 2) << "only the two overwrite questions: " << ui.Texts().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EveryDialog, SetupDialogLeftJourney,
    ::testing::Values(CancelCase{"TestInformationCancelled", cmd::ID_INITIAL_SETTINGS, Leave::CancelButton, false},
                      CancelCase{"TestInformationClosed", cmd::ID_INITIAL_SETTINGS, Leave::CloseButton, false},
                      CancelCase{"TestInformationEscapedThenClosed", cmd::ID_INITIAL_SETTINGS,
                                 Leave::EscapeThenCloseButton, false},
                      CancelCase{"TestInformationTouchedAndCancelled", cmd::ID_INITIAL_SETTINGS,
                                 Leave::CancelButton, true},
                      CancelCase{"LoadingSchemeCancelled", cmd::ID_DATA_SETTINGS, Leave::CancelButton, false},
                      CancelCase{"LoadingSchemeEscapedThenClosed", cmd::ID_DATA_SETTINGS,
                                 Leave::EscapeThenCloseButton, false},
                      CancelCase{"SensorsCancelled", cmd::ID_SENSOR_SETTINGS, Leave::CancelButton, false},
                      CancelCase{"SensorsEscapedThenClosed", cmd::ID_SENSOR_SETTINGS, Leave::EscapeThenCloseButton,
                                 false}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

namespace {

struct ConfirmCase {
    const char* name;
    unsigned command;
};

void PrintTo(const ConfirmCase& c, std::ostream* os) {
    *os << c.name;
}

class SetupDialogConfirmedJourney : public SetupCancelJourney, public ::testing::WithParamInterface<ConfirmCase> {};

} // namespace

// The same changes confirmed with 确定: the test's file saved then differs from the untouched
// save, Undo is offered, and after Undo the file saved is the untouched one again, byte for byte.
TEST_P(SetupDialogConfirmedJourney, AppliesAndUndoTakesItBack) {
    const ConfirmCase& c = GetParam();
    ASSERT_TRUE(Start());
    const QByteArray untouched = SavedUntouched();
    ASSERT_FALSE(untouched.isEmpty()) << ui.Texts().join(" | ").toStdString();

    const QString path = Copy(kGroups, "confirmed.QEL");
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc);
    ui.Dialog([this, &c](CDialog& dlg) {
        Change(c.command, dlg);
        dlg.GetDlgItem(IDOK)->Click();
    });
    const qsizetype asked = ui.Texts().size();
    ASSERT_TRUE(Command(c.command));
    ASSERT_EQ(ui.Texts().size(), asked) << ui.Texts().join(" | ").toStdString();
    EXPECT_TRUE(IsEnabled(cmd::ID_EDIT_UNDO));
    EXPECT_NE(SaveOver(path), untouched) << "the confirmed changes are saved";

    ASSERT_TRUE(Command(cmd::ID_EDIT_UNDO));
    EXPECT_EQ(std::string(doc->m_TestData.m_cChannelCode, 16), "2222332222222200");
    const QByteArray undone = SaveOver(path);
    EXPECT_TRUE(undone == untouched) << FirstDifference(undone, untouched);
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, SetupDialogConfirmedJourney,
                         ::testing::Values(ConfirmCase{"TestInformation", cmd::ID_INITIAL_SETTINGS},
                                           ConfirmCase{"LoadingScheme", cmd::ID_DATA_SETTINGS},
                                           ConfirmCase{"Sensors", cmd::ID_SENSOR_SETTINGS}),
                         [](const ::testing::TestParamInfo<ConfirmCase>& info) { return std::string(info.param.name); });

// The test information confirmed with nothing changed: a type without the test-method row keeps
// the test method it has (the saved byte does not become 255).
TEST_F(SetupCancelJourney, TestInformationConfirmedKeepsTheTestMethod) {
    ASSERT_TRUE(Start({Copy(kGroups, "method.QEL")}));
    const int method = ActiveDoc()->m_InitSetDlg.m_nTestMethod;
    ASSERT_GE(method, 0);
    ui.Dialog([](CDialog& dlg) { dlg.GetDlgItem(IDOK)->Click(); });
    ASSERT_TRUE(Command(cmd::ID_INITIAL_SETTINGS));
    EXPECT_EQ(ActiveDoc()->m_InitSetDlg.m_nTestMethod, method);
}

// The test information of a kN test whose file holds a plate area of 2 (a kN test's loads are not
// divided by it; the dialog shows such an area as 1) confirmed with nothing changed, on a test that
// has started (whose changes of its information are logged): nothing to undo, nothing logged, the
// area kept, and the file saved is the untouched save byte for byte.
TEST_F(SetupCancelJourney, TestInformationConfirmedUnchangedOnAKnTestChangesNothing) {
    ASSERT_TRUE(Start());
    const QByteArray untouched = SavedUntouched();
    ASSERT_FALSE(untouched.isEmpty());
    const QString path = Copy(kGroups, "unchanged.QEL");
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->m_InitSetDlg.m_nKp, 0);
    ASSERT_EQ(doc->m_InitSetDlg.m_fBoardArea, 2.0f);
    doc->m_bTestStarted = 1;
    const std::size_t logged = doc->m_TestData.m_vLog.size();
    QString shown;
    ui.Dialog([&shown](CDialog& dlg) {
        shown = dlg.GetDlgItemText(1013);
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_INITIAL_SETTINGS));
    EXPECT_EQ(shown, QStringLiteral("1")) << "the dialog shows a kN test's area as 1";
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO)) << "nothing changed";
    EXPECT_EQ(doc->m_TestData.m_vLog.size(), logged) << "nothing to log";
    EXPECT_EQ(doc->m_InitSetDlg.m_fBoardArea, 2.0f);
    doc->m_bTestStarted = 0;
    const QByteArray saved = SaveOver(path);
    EXPECT_TRUE(saved == untouched) << FirstDifference(saved, untouched);
}
