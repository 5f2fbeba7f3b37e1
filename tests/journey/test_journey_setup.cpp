// The setup of an opened test changed from the Parameters menu as a user does: the test
// information, the loading scheme and the sensors; what the tables show afterwards, what is saved
// and what a cancelled dialog leaves.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "grid/gridctrl.h"
#include "setup/conversionc1dlg.h"
#include "setup/conversiondlg.h"
#include "setup/wizard.h"
#include "view/qel_vzivview.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

class SetupJourney : public Journey {
protected:
    // The program started and a new test begun as a user does: integer or one-decimal loads
    // chosen, 下一步 to the wizard's loading scheme, `onScheme` run on that page, then 完成 (the
    // wizard opens with the next command; `onScheme` is kept until then).
    template <class F> void NewTestThroughTheScheme(bool oneDecimal, F onScheme) {
        ASSERT_TRUE(Start());
        ui.Box(oneDecimal ? IDNO : IDYES); // " 荷载值是否显示整数? ..."
        ui.Dialog([this, onScheme](CDialog& dlg) mutable {
            auto& wizard = static_cast<CWizard&>(dlg);
            wizard.GetDlgItem(1003)->Click(); // 下一步: the loading scheme
            ASSERT_EQ(wizard.m_nCurPage, 2) << ui.Texts().join(" | ").toStdString();
            onScheme(*wizard.Page(2));
            wizard.GetDlgItem(1004)->Click(); // 完成
        });
    }
    // Types `text` into an edit of the dialog shown as a user does: a click into it, its text
    // selected from the keyboard, the text typed key by key. `typed` is the edit's text after
    // the last key, `left` its text once Tab has left it.
    void TypeAndLeave(CDialog& dlg, int id, const QString& text, QString& typed, QString& left) {
        QWidget* w = dlg.GetDlgItem(id)->widget();
        ASSERT_TRUE(w && w->isEnabled()) << id;
        QTest::mouseClick(w, Qt::LeftButton);
        Pump();
        ASSERT_EQ(Focused(), w) << id;
        Keys(QKeySequence(Qt::Key_End));
        Keys(QKeySequence(Qt::SHIFT | Qt::Key_Home));
        Type(text);
        typed = dlg.GetDlgItemText(id);
        Keys(QKeySequence(Qt::Key_Tab));
        EXPECT_NE(Focused(), w) << "Tab did not leave " << id;
        left = dlg.GetDlgItemText(id);
    }
    // Every row of a grid, its cells joined: one line a row.
    static std::string Rows(CGridCtrl* grid) {
        QStringList rows;
        for (int r = 0; grid && r < grid->GetRowCount(); ++r)
            rows << Row(grid, r).join('|');
        return rows.join('\n').toStdString();
    }
};

} // namespace

// A recorded test whose reading intervals (5, 10, 15, 15, 20, 30, ...) are not its standard's:
// the scheme dialog shows the intervals the test was recorded with, and confirming it unchanged
// leaves the summary's level durations and the detail table as they were, with nothing to undo.
// A column switch confirmed takes its column out of the detail table; one cancelled leaves it.
// Neither is a change of the test's file to ask about on close.
TEST_F(SetupJourney, LoadingSchemeConfirmedUnchangedKeepsTheRecordedIntervals) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel", "scheme.qel")}));
    const std::string summary = Rows(SummaryGrid());
    const std::string detail = Rows(DetailGrid());
    ASSERT_GT(SummaryGrid()->GetRowCount(), 3);
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO));

    QStringList shown;
    ui.Dialog([&](CDialog& dlg) {
        for (int id = 1574; id <= 1582; ++id)
            shown << dlg.GetDlgItemText(id);
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS));
    EXPECT_EQ(shown.join(',').toStdString(), "5,10,15,15,20,30,30,30,45");
    EXPECT_EQ(Rows(SummaryGrid()), summary) << "the level durations follow the recorded intervals";
    EXPECT_EQ(Rows(DetailGrid()), detail);
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO)) << "nothing changed";

    const QString oil = QStringLiteral("油压\r\n(MPa)");
    const QString time = QStringLiteral("观测时间");
    ASSERT_GE(ColumnOf(DetailGrid(), oil), 0);
    ui.Dialog([](CDialog& dlg) {
        dlg.GetDlgItem(1222)->Click(); // "显示观测时间" off
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS));
    EXPECT_GE(ColumnOf(DetailGrid(), time), 0) << "a cancelled switch leaves its column";
    EXPECT_EQ(Rows(SummaryGrid()), summary);
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO));

    ui.Dialog([](CDialog& dlg) {
        dlg.GetDlgItem(1223)->Click(); // "显示油压" off
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS));
    EXPECT_EQ(ColumnOf(DetailGrid(), oil), -1);
    EXPECT_GE(ColumnOf(DetailGrid(), time), 0);
    EXPECT_EQ(Rows(SummaryGrid()), summary);
    EXPECT_TRUE(IsEnabled(cmd::ID_EDIT_UNDO)) << "the switch can be taken back";
    // The switches are the program's settings, not the test's: nothing to save.
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    EXPECT_FALSE(ActiveDoc());
    EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join(" | ").toStdString();
}

// The test information of a recorded test: changes cancelled leave the test as it was and its
// window closes without a question; a length that is not a number is refused with its message
// and the dialog keeps everything typed; confirmed changes are asked about when the window
// closes (they would be lost otherwise), saved with Yes and there when the file is opened again.
TEST_F(SetupJourney, TestInformationChangedIsAskedAboutOnCloseAndKeptWhenSaved) {
    const QString path = Copy("vz6/vz6_501_12_levels.qel", "info.qel");
    ASSERT_TRUE(Start({path}));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc);
    const std::string project = doc->m_InitSetDlg.m_strProjectName;
    ui.Dialog([](CDialog& dlg) {
        Retype(dlg, 1000, "Bridge9");
        Retype(dlg, 1018, "77");
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_INITIAL_SETTINGS));
    EXPECT_EQ(doc->m_InitSetDlg.m_strProjectName, project);
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO));
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    EXPECT_FALSE(ActiveDoc());
    EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join(" | ").toStdString();

    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    doc = ActiveDoc();
    ASSERT_TRUE(doc);
    QString keptAfterRefusal;
    ui.Dialog([&](CDialog& dlg) {
        Retype(dlg, 1000, "Bridge9");
        Retype(dlg, 1001, "P-7");
        Retype(dlg, 1018, "77");
        Retype(dlg, 1215, "1..2");
        dlg.GetDlgItem(IDOK)->Click(); // refused: the dialog stays
        keptAfterRefusal = QStringList{dlg.GetDlgItemText(1000), dlg.GetDlgItemText(1001), dlg.GetDlgItemText(1018),
                                       dlg.GetDlgItemText(1215)}
                               .join(',');
        Retype(dlg, 1215, "12.5");
        dlg.GetDlgItem(IDOK)->Click();
    });
    ui.Box(IDOK); // the length is not a number
    ASSERT_TRUE(Command(cmd::ID_INITIAL_SETTINGS));
    ASSERT_EQ(ui.Texts().size(), 1);
    EXPECT_EQ(ui.Texts()[0], QStringLiteral("请输入一个数。"));
    EXPECT_EQ(keptAfterRefusal.toStdString(), "Bridge9,P-7,77,1..2");
    EXPECT_EQ(doc->m_InitSetDlg.m_strProjectName, "Bridge9");

    ui.Box(IDYES); // "数据已修改,是否保存实验编号为:P-7 的文件?"
    ui.Box(IDYES); // "是否要覆盖文件: ... ?"
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    EXPECT_FALSE(ActiveDoc());
    ASSERT_EQ(ui.Texts().size(), 3);
    EXPECT_EQ(ui.Texts()[1], QStringLiteral("数据已修改,是否保存实验编号为:P-7 的文件?"));

    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    doc = ActiveDoc();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->m_InitSetDlg.m_strProjectName, "Bridge9");
    EXPECT_EQ(doc->m_InitSetDlg.m_strPileNo, "P-7");
    EXPECT_FLOAT_EQ(doc->m_InitSetDlg.m_fCarryCapacity, 77.0f);
    EXPECT_FLOAT_EQ(doc->m_InitSetDlg.m_fPegLength, 12.5f);
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    EXPECT_EQ(ui.Texts().size(), 3) << "a test opened and closed asks nothing";
}

// A new conversion line typed into the scheme's load conversion (calibration-table page): with the
// scheme confirmed the oil pressures are worked out again from the loads by the new line, and the
// change is asked about on close; with the scheme cancelled the recorded oil pressures and the
// line stay as they were and nothing is asked.
TEST_F(SetupJourney, ConversionLineChangedInTheSchemeTakesEffectOnlyWhenTheSchemeIsConfirmed) {
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button == IDOK ? "confirmed" : "cancelled");
        ASSERT_TRUE(Start({Copy("vz5a/save_429.qel")}));
        CQEL_VZIVDoc* doc = ActiveDoc();
        ASSERT_TRUE(doc);
        const int oil = ColumnOf(DetailGrid(), QStringLiteral("油压\r\n(MPa)"));
        ASSERT_GT(oil, 0);
        auto oilColumn = [&] {
            QStringList values;
            for (int r = 2; r < 5; ++r)
                values << Text(DetailGrid(), r, oil);
            return values.join(',').toStdString();
        };
        ASSERT_EQ(oilColumn(), "2.50,5.00,5.10");
        const float a = doc->m_DataSetDlg.m_ConversionDlg.m_fA;

        bool typed = false;
        ui.Dialog([&](CDialog& scheme) {
            scheme.GetDlgItem(1602)->Click(); // "系数换算"
            scheme.GetDlgItem(button)->Click();
        });
        ui.Dialog([&](CDialog& conversion) {
            // The line's slope on the page shown: "油压(MPa)= 0.0125 压力(kN)+ 0.25 MPa".
            for (QLineEdit* edit : conversion.GetSafeHwnd()->findChildren<QLineEdit*>())
                if (edit->isVisible() && edit->isEnabled() && edit->text() == "0.0125") {
                    edit->setFocus();
                    edit->selectAll();
                    QTest::keyClicks(edit, "0.02");
                    typed = true;
                    break;
                }
            conversion.GetDlgItem(IDOK)->Click();
        });
        ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS));
        ASSERT_TRUE(typed);
        if (button == IDOK) {
            EXPECT_EQ(oilColumn(), "6.28,12.21,12.29") << "0.02 x load + 0.25";
            ui.Box(IDNO); // "数据已修改,是否保存实验编号为:... 的文件?"
        } else {
            EXPECT_EQ(oilColumn(), "2.50,5.00,5.10") << "the recorded oil pressures stay";
            EXPECT_FLOAT_EQ(doc->m_DataSetDlg.m_ConversionDlg.m_fA, a);
            EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO));
        }
        ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
        EXPECT_FALSE(ActiveDoc());
        EXPECT_EQ(ui.Texts().size(), button == IDOK ? 1 : 0) << ui.Texts().join(" | ").toStdString();
        TearDown();
        SetUp();
    }
}

// User axes set for the curves (Chart > "设定坐标尺寸") are kept by the test's file: closing asks
// to save them, and the test opened again shows its curves on the axes set.
TEST_F(SetupJourney, UserCurveAxesAreAskedAboutOnCloseAndShownAgainWhenReopened) {
    const QString path = Copy("vz6/vz6_501_12_levels.qel", "axes.qel");
    ASSERT_TRUE(Start({path}));
    constexpr unsigned ID_SET_COORDINATE_SIZE = 32996;
    QString shown;
    auto readAxes = [&shown](CDialog& dlg) {
        shown = QStringList{dlg.GetDlgItemText(1202), dlg.GetDlgItemText(1204),
                            QString::number(dlg.IsDlgButtonChecked(1271))}
                    .join(',');
        dlg.GetDlgItem(IDCANCEL)->Click();
    };
    ui.Dialog(readAxes);
    ASSERT_TRUE(Command(ID_SET_COORDINATE_SIZE));
    EXPECT_EQ(shown.toStdString(), "6.5,0,0") << "automatic axes at first";
    ui.Dialog([](CDialog& dlg) {
        dlg.GetDlgItem(1271)->Click(); // "用户自定义"
        Retype(dlg, 1202, "20");
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(ID_SET_COORDINATE_SIZE));

    ui.Box(IDYES); // "数据已修改,是否保存实验编号为:C-12 的文件?"
    ui.Box(IDYES); // "是否要覆盖文件: ... ?"
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    EXPECT_FALSE(ActiveDoc());
    ASSERT_EQ(ui.Texts().size(), 2);

    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_TRUE(ActiveDoc());
    ui.Dialog(readAxes);
    ASSERT_TRUE(Command(ID_SET_COORDINATE_SIZE));
    EXPECT_EQ(shown.toStdString(), "20,0,1");
}

// The test date typed into the test information: a text that is not a date is refused with its
// message and stays in the field to be put right (it is not dropped without a word); a date is
// taken, saved and shown again when the test is opened again.
TEST_F(SetupJourney, TestDateThatIsNotADateIsRefusedAndADateIsSaved) {
    const QString path = Copy("vz6/vz6_501_12_levels.qel", "date.qel");
    ASSERT_TRUE(Start({path}));
    QString keptAfterRefusal;
    ui.Dialog([&](CDialog& dlg) {
        Retype(dlg, 1006, "9.3.2021");
        dlg.GetDlgItem(IDOK)->Click(); // refused: the dialog stays
        keptAfterRefusal = dlg.GetDlgItemText(1006);
        Retype(dlg, 1006, "2021-03-09");
        dlg.GetDlgItem(IDOK)->Click();
    });
    ui.Box(IDOK);
    ASSERT_TRUE(Command(cmd::ID_INITIAL_SETTINGS));
    ASSERT_EQ(ui.Texts().size(), 1);
    EXPECT_TRUE(ui.Texts()[0].startsWith(QStringLiteral("检测日期输入格式不正确"))) << ui.Texts()[0].toStdString();
    EXPECT_EQ(keptAfterRefusal.toStdString(), "9.3.2021");

    ui.Box(IDYES); // "数据已修改,是否保存实验编号为:C-12 的文件?"
    ui.Box(IDYES); // "是否要覆盖文件: ... ?"
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_EQ(ui.Texts().size(), 3);
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    QString shown;
    ui.Dialog([&](CDialog& dlg) {
        shown = dlg.GetDlgItemText(1006);
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_INITIAL_SETTINGS));
    EXPECT_EQ(shown.toStdString(), "2021-03-09");
}

// The test type of a recorded compression test changed to uplift in the test information: every
// gauge becomes an uplift gauge, and the summary names its displacement "上拔(mm)" as the detail
// table (and the reports) do, and the curves are drawn as uplift curves; the undo brings back
// "沉降(mm)" in both tables and the settlement curves.
TEST_F(SetupJourney, TestTypeChangedToUpliftAndTakenBackReachesTablesAndCurves) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel", "type.qel")}));
    const int gauges = ColumnOf(DetailGrid(), QStringLiteral("沉降(mm)"));
    ASSERT_GT(gauges, 0);
    ASSERT_EQ(Text(SummaryGrid(), 0, 4), QStringLiteral("沉降(mm)"));
    ASSERT_TRUE(ShownCurve());
    ASSERT_EQ(ShownCurve()->m_nDirection, 0) << "settlement curves";
    const std::string detail = Rows(DetailGrid());

    ui.Dialog([](CDialog& dlg) {
        auto* types = qobject_cast<QComboBox*>(dlg.GetDlgItem(1005)->widget());
        ASSERT_TRUE(types);
        ASSERT_EQ(types->currentIndex(), 0);
        types->setCurrentIndex(1); // 单桩竖向抗拔
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_INITIAL_SETTINGS));
    ASSERT_EQ(ActiveDoc()->m_InitSetDlg.m_nExpType, 1);
    EXPECT_EQ(Text(DetailGrid(), 0, gauges), QStringLiteral("上拔(mm)"));
    EXPECT_EQ(Text(SummaryGrid(), 0, 4), QStringLiteral("上拔(mm)"));
    EXPECT_EQ(ShownCurve()->m_nDirection, 1) << "uplift curves";

    ASSERT_TRUE(Command(cmd::ID_EDIT_UNDO));
    EXPECT_EQ(ActiveDoc()->m_InitSetDlg.m_nExpType, 0);
    EXPECT_EQ(Text(DetailGrid(), 0, gauges), QStringLiteral("沉降(mm)"));
    EXPECT_EQ(Text(SummaryGrid(), 0, 4), QStringLiteral("沉降(mm)"));
    EXPECT_EQ(ShownCurve()->m_nDirection, 0) << "settlement curves again";
    EXPECT_EQ(ActiveDoc()->m_InitSetDlg.m_nKp, 0);
    // The standard held filters each level's minute-0 reading for an uplift test only: the
    // readings come back with the compression test.
    EXPECT_EQ(Rows(DetailGrid()), detail);
}

// The unit of a recorded pile test changed from kN to kPa and nothing else: the tables show kPa,
// closing asks to save the change (it would be lost otherwise), and the test saved and opened
// again shows kPa.
TEST_F(SetupJourney, UnitChangedAloneIsAskedAboutOnCloseAndKeptWhenSaved) {
    const QString path = Copy("vz6/vz6_501_12_levels.qel", "unit.qel");
    ASSERT_TRUE(Start({path}));
    ASSERT_EQ(Text(SummaryGrid(), 0, 1), QStringLiteral("荷载(kN)"));
    ui.Dialog([](CDialog& dlg) {
        auto* units = qobject_cast<QComboBox*>(dlg.GetDlgItem(1007)->widget());
        ASSERT_TRUE(units);
        ASSERT_EQ(units->currentIndex(), 0);
        units->setCurrentIndex(1); // kPa
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_INITIAL_SETTINGS));
    EXPECT_EQ(Text(SummaryGrid(), 0, 1), QStringLiteral("荷载(kPa)"));
    EXPECT_EQ(DetailText(0, 0), QStringLiteral("控载\r\n(kPa)"));

    ui.Box(IDYES); // "数据已修改,是否保存实验编号为:C-12 的文件?"
    ui.Box(IDYES); // "是否要覆盖文件: ... ?"
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    EXPECT_FALSE(ActiveDoc());
    ASSERT_EQ(ui.Texts().size(), 2) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(ui.Texts()[0], QStringLiteral("数据已修改,是否保存实验编号为:C-12 的文件?"));

    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_TRUE(ActiveDoc());
    EXPECT_EQ(ActiveDoc()->m_InitSetDlg.m_nKp, 1);
    EXPECT_EQ(Text(SummaryGrid(), 0, 1), QStringLiteral("荷载(kPa)"));
}

namespace {

// The unit and plate area of a recorded plate test (500 kPa on 0.5 m², 250 kN at most) changed in
// the test information, and the largest load the tables and the load-settlement curve then show
// (the area changes each time: a change of the unit alone leaves nothing to undo).
struct PlateUnitCase {
    const char* name;
    int unit;         // 0 kN, 1 kPa
    const char* area; // m²
    const char* axis; // the curve's load-axis title
    float largest;    // the largest level load in that unit
};
constexpr PlateUnitCase kPlateUnitCases[] = {
    {"kN", 0, "1", "Q(kN)", 250.0f},
    {"kPa_on_1_m2", 1, "1", "p(kPa)", 250.0f},
    {"kPa_on_a_quarter_m2", 1, "0.25", "p(kPa)", 1000.0f},
};

} // namespace

// The unit or the plate area of a recorded plate test changed in the test information: the
// load-settlement curve draws its loads as the tables show them (the pressure on the new area, or
// kN), its load axis ending at the summary's largest load under the matching title; the undo
// brings back the pressures on the recorded area in both.
TEST_F(SetupJourney, PlateAreaOrUnitChangedReachesTheCurvesAsTheTables) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_plate_kpa.qel", "plate.qel")}));
    ASSERT_EQ(ActiveDoc()->m_InitSetDlg.m_fBoardArea, 0.5f);
    ActiveView()->SelectCurveTab(0);
    Pump(300);
    // The largest load of the summary, and the load axis of the curve shown (the Q-s slot).
    auto Largest = [this] {
        float most = 0.0f;
        for (int r = 2; r < SummaryGrid()->GetRowCount(); ++r)
            most = std::max(most, Text(SummaryGrid(), r, 1).toFloat());
        return most;
    };
    auto Axis = [this] {
        CGraph* g = ShownCurve();
        return g ? g->m_fXMax : -1.0f;
    };
    auto Title = [this] {
        CGraph* g = ShownCurve();
        return g ? g->GetAxisTitles(g->GetSlot(), false, ActiveDoc()) : std::string();
    };
    ASSERT_EQ(Largest(), 500.0f);
    ASSERT_EQ(Axis(), 500.0f);

    for (const PlateUnitCase& c : kPlateUnitCases) {
        SCOPED_TRACE(c.name);
        ui.Dialog([&c](CDialog& dlg) {
            auto* units = qobject_cast<QComboBox*>(dlg.GetDlgItem(1007)->widget());
            ASSERT_TRUE(units);
            units->setCurrentIndex(c.unit);
            Retype(dlg, 1013, QString::fromLatin1(c.area)); // 承压板面积(m²)
            dlg.GetDlgItem(IDOK)->Click();
        });
        ASSERT_TRUE(Command(cmd::ID_INITIAL_SETTINGS));
        Pump(300);
        EXPECT_EQ(Largest(), c.largest) << "the summary";
        EXPECT_EQ(Axis(), c.largest) << "the curve's load axis";
        EXPECT_NE(Title().find(c.axis), std::string::npos) << Title();

        ASSERT_TRUE(Command(cmd::ID_EDIT_UNDO));
        Pump(300);
        EXPECT_EQ(ActiveDoc()->m_InitSetDlg.m_fBoardArea, 0.5f);
        EXPECT_EQ(Largest(), 500.0f) << "the summary after the undo";
        EXPECT_EQ(Axis(), 500.0f) << "the curve's load axis after the undo";
        EXPECT_NE(Title().find("p(kPa)"), std::string::npos) << Title();
    }
}

// A load typed key by key into a load field of the loading scheme: the field keeps the digits as
// they are typed, shows the load as the test shows loads once it is left, and the test takes that
// load; a load above the ceiling of 200000 kN is said so at once and cut to it. On the new test
// wizard's scheme page (a manual-record test, integer or one-decimal loads) and in the
// loading-scheme dialog of an opened one-decimal test.
struct TypedLoad {
    const char* name;
    bool wizard;     // the new test wizard; else Parameters > loading scheme of an opened test
    bool oneDecimal; // the new test's answer to the question of integer loads
    int field;       // 1595 maximum load, 1596 first level load, 1597 load step
    const char* typed;
    const char* shownAfterTheLastKey;
    const char* shownWhenLeft;
    float value;     // kN
    bool ceiling;    // the ceiling's message is shown while typing
};

class TypedLoadJourney : public SetupJourney, public ::testing::WithParamInterface<TypedLoad> {};

TEST_P(TypedLoadJourney, StaysAsTypedAndIsFormattedWhenLeft) {
    const TypedLoad& c = GetParam();
    QString typed, left;
    auto type = [&](CDialog& scheme) { TypeAndLeave(scheme, c.field, c.typed, typed, left); };
    if (c.wizard) {
        ASSERT_NO_FATAL_FAILURE(NewTestThroughTheScheme(c.oneDecimal, type));
        if (c.ceiling)
            ui.Box(IDOK);
        ASSERT_TRUE(Command(cmd::ID_MANUAL_RECORD));
    } else {
        ASSERT_TRUE(Start({Copy("vz6/vz6_204_org.org", "scheme.org")}));
        ASSERT_NE(ActiveDoc(), nullptr);
        ASSERT_EQ(ActiveDoc()->m_nVZ6Mode, 1);
        // Its loads are typed in kPa on a plate of 2.5 m², and kept in kN.
        ASSERT_EQ(ActiveDoc()->m_InitSetDlg.m_nKp, 1);
        ASSERT_EQ(ActiveDoc()->m_InitSetDlg.m_fBoardArea, 2.5f);
        ui.Dialog([&](CDialog& dlg) {
            // The test was recorded with custom levels: 自定义荷载 off frees the load fields.
            ASSERT_EQ(dlg.IsDlgButtonChecked(1603), BST_CHECKED);
            dlg.GetDlgItem(1603)->Click();
            type(dlg);
            dlg.GetDlgItem(IDOK)->Click();
        });
        if (c.ceiling)
            ui.Box(IDOK);
        ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS));
    }
    EXPECT_EQ(typed.toStdString(), c.shownAfterTheLastKey);
    EXPECT_EQ(left.toStdString(), c.shownWhenLeft);
    EXPECT_EQ(ui.Texts().contains(QStringLiteral("最大荷载值大于200000kN，请重新设定！")), c.ceiling)
        << ui.Texts().join(" | ").toStdString();
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr) << ui.Texts().join(" | ").toStdString();
    const CDataSetDlg& scheme = doc->m_DataSetDlg;
    const float value =
        c.field == 1595 ? scheme.m_fMaxLoad : c.field == 1596 ? scheme.m_fFirstLoad : scheme.m_fSingleLoad;
    EXPECT_EQ(value, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    LoadFields, TypedLoadJourney,
    ::testing::Values(
        TypedLoad{"WizardOneDecimalMaximum", true, true, 1595, "300", "300", "300.0", 300.0f, false},
        TypedLoad{"WizardOneDecimalMaximumWithDecimal", true, true, 1595, "412.5", "412.5", "412.5", 412.5f, false},
        TypedLoad{"WizardOneDecimalFirstLevel", true, true, 1596, "50", "50", "50.0", 50.0f, false},
        TypedLoad{"WizardOneDecimalStep", true, true, 1597, "125", "125", "125.0", 125.0f, false},
        TypedLoad{"WizardIntegerMaximum", true, false, 1595, "300", "300", "300", 300.0f, false},
        TypedLoad{"SchemeOneDecimalMaximumInKpa", false, true, 1595, "300", "300", "300.0", 750.0f, false},
        TypedLoad{"SchemeOneDecimalFirstLevelInKpa", false, true, 1596, "62.5", "62.5", "62.5", 156.25f, false},
        // 90000 kPa on 2.5 m² is 225000 kN: cut to 200000 kN, 80000 kPa, as soon as it is typed.
        TypedLoad{"SchemeMaximumAboveTheCeiling", false, true, 1595, "90000", "80000.0", "80000.0", 200000.0f, true}),
    [](const ::testing::TestParamInfo<TypedLoad>& info) { return std::string(info.param.name); });


// The loading scheme of a new test filled in on the wizard's scheme page as a user fills it: the
// number of loading levels, then the maximum (which sets the first level and the step), the
// unloading levels; optionally custom levels switched on and one level typed over. The levels
// are worked out as numbers and only shown rounded: the test keeps them so (the scheme dialog
// opened afterwards works them out again from the first level and the step), its last loading
// level is the maximum without a level just below it, its last unloading level is 0, and a level
// typed by hand is kept as typed.
struct WizardLevels {
    const char* name;
    bool oneDecimal;
    const char* count;  // 加载分级
    const char* max;    // 最大荷载值
    const char* unload; // 卸载分级
    int typedSlot;      // a level typed over with custom levels on; -1 none
    const char* typed;
    float typedValue;
    const char* loads;   // the level texts the scheme dialog of the test shows
    const char* unloads; // its unloading texts
};

void PrintTo(const WizardLevels& c, std::ostream* os) {
    *os << c.name;
}

class WizardLevelsJourney : public SetupJourney, public ::testing::WithParamInterface<WizardLevels> {};

TEST_P(WizardLevelsJourney, LastLevelIsTheMaximumAndTypedLevelsStayAsTyped) {
    const WizardLevels& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(NewTestThroughTheScheme(c.oneDecimal, [&](CDialog& scheme) {
        QString typed, left;
        TypeAndLeave(scheme, 1605, c.count, typed, left);
        TypeAndLeave(scheme, 1595, c.max, typed, left);
        TypeAndLeave(scheme, 1594, c.unload, typed, left);
        if (c.typedSlot >= 0) {
            QTest::mouseClick(scheme.GetDlgItem(1603)->widget(), Qt::LeftButton); // 自定义荷载
            ASSERT_EQ(scheme.IsDlgButtonChecked(1603), BST_CHECKED);
            TypeAndLeave(scheme, 1544 + c.typedSlot, c.typed, typed, left);
        }
    }));
    ASSERT_TRUE(Command(cmd::ID_MANUAL_RECORD));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr) << ui.Texts().join(" | ").toStdString();
    const CDataSetDlg& s = doc->m_DataSetDlg;
    int last = 0;
    while (last + 1 < 20 && s.m_fCustomLoad[last + 1] >= 0)
        ++last;
    EXPECT_EQ(s.m_fCustomLoad[last], s.m_fMaxLoad);
    if (c.typedSlot >= 0) {
        EXPECT_EQ(s.m_fCustomLoad[c.typedSlot], c.typedValue);
    }

    QStringList loads, unloads;
    ui.Dialog([&](CDialog& dlg) {
        for (int id = 1544; id <= 1563; ++id)
            if (!dlg.GetDlgItemText(id).isEmpty())
                loads << dlg.GetDlgItemText(id);
        for (int id = 1564; id <= 1573; ++id)
            if (!dlg.GetDlgItemText(id).isEmpty())
                unloads << dlg.GetDlgItemText(id);
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS)); // 参数设置 > 加载方案
    EXPECT_EQ(loads.join('|').toStdString(), c.loads);
    EXPECT_EQ(unloads.join('|').toStdString(), c.unloads);
}

INSTANTIATE_TEST_SUITE_P(
    NewTest, WizardLevelsJourney,
    ::testing::Values(
        WizardLevels{"OneDecimalEven", true, "5", "1000", "5", -1, "", 0.0f, "400.0|600.0|800.0|1000.0",
                     "800.0|600.0|400.0|200.0|0.0"},
        // first 206.25 and step 103.125 show as 206.2 and 103.1; 206.2 + 2 x 103.1 is 412.4. The
        // test unloads in whole-kN steps from the whole kN reached (412 / 5 = 82), as listed.
        WizardLevels{"OneDecimalStepRoundingDown", true, "4", "412.5", "5", -1, "", 0.0f, "206.2|309.4|412.5",
                     "330.0|248.0|166.0|84.0|0.0"},
        // 66.666664 + 33.333332 falls short of 100 in single precision.
        WizardLevels{"OneDecimalThirds", true, "3", "100", "2", -1, "", 0.0f, "66.7|100.0", "50.0|0.0"},
        // unloading from the 100 kN the test drives to: 100 / 3 = 33 a step, the last exactly 0
        WizardLevels{"OneDecimalUnloadingToZero", true, "10", "100.3", "3", -1, "", 0.0f,
                     "20.1|30.1|40.1|50.2|60.2|70.2|80.2|90.3|100.3", "67.0|34.0|0.0"},
        // first 201 and step 100.5 (shown 100): 201 + 8 x 100 is 1001.
        WizardLevels{"IntegerStepRoundingDown", false, "10", "1005", "5", -1, "", 0.0f,
                     "201|302|402|502|603|704|804|904|1005", "804|603|402|201|0"},
        // first 222.2 (shown 222), step 111.1 (shown 111): 222 + 7 x 111 is 999.
        WizardLevels{"IntegerFirstRoundingDown", false, "9", "1000", "5", -1, "", 0.0f,
                     "222|333|444|556|667|778|889|1000", "800|600|400|200|0"},
        WizardLevels{"IntegerEven", false, "10", "1000", "5", -1, "", 0.0f, "200|300|400|500|600|700|800|900|1000",
                     "800|600|400|200|0"},
        // Typed over with custom levels: the level is what was typed, also where it reads as the
        // level's shown text.
        WizardLevels{"OneDecimalTypedAsShown", true, "4", "412.5", "5", 0, "206.2", 206.2f, "206.2|309.4|412.5",
                     "330.0|248.0|166.0|84.0|0.0"},
        WizardLevels{"OneDecimalTypedWithTwoDecimals", true, "4", "412.5", "5", 1, "309.35", 309.35f,
                     "206.2|309.4|412.5", "330.0|248.0|166.0|84.0|0.0"},
        WizardLevels{"IntegerTyped", false, "10", "1005", "5", 0, "201.4", 201.4f,
                     "201|302|402|502|603|704|804|904|1005", "804|603|402|201|0"}),
    [](const ::testing::TestParamInfo<WizardLevels>& info) { return std::string(info.param.name); });

namespace {

// The new test wizard of a manual record (integer loads), `onPages` run on it, its result kept.
class WizardJourney : public SetupJourney {
protected:
    // `answers` queues the answers of what the pages show (after the wizard's own).
    template <class F> void RunWizard(F onPages, const std::function<void()>& answers = {}) {
        ui.Box(IDYES); // " 荷载值是否显示整数? ..."
        ui.Dialog([onPages](CDialog& dlg) mutable { onPages(static_cast<CWizard&>(dlg)); });
        if (answers)
            answers();
        ASSERT_TRUE(Command(cmd::ID_MANUAL_RECORD));
    }
};

} // namespace

// Enter and Tab in the load conversion opened from the wizard's loading scheme act in the
// conversion: Tab moves on to the next field (whose line follows the field left), Enter confirms
// the conversion; the wizard behind it stays open on its page and takes the new coefficient.
TEST_F(WizardJourney, EnterAndTabInTheLoadConversionActInItsOwnWindow) {
    ASSERT_TRUE(Start());
    QString tabbedTo, lineAfterTab, coefficient;
    bool wizardOpen = false;
    int page = 0;
    ASSERT_NO_FATAL_FAILURE(RunWizard([&](CWizard& wizard) {
        wizard.GetDlgItem(1003)->Click(); // 下一步: the loading scheme
        ASSERT_EQ(wizard.m_nCurPage, 2);
        CDialog& scheme = *wizard.Page(2);
        ui.Dialog([&](CDialog& conversion) {
            CConversionC1Dlg* rated = static_cast<CConversionDlg&>(conversion).RatedPage();
            ASSERT_NE(rated, nullptr);
            if (rated->IsDlgButtonChecked(1267) == BST_CHECKED)
                rated->GetDlgItem(1267)->Click(); // the line from the rated values
            Retype(*rated, 1003, "50");           // 千斤顶额定工作压强
            QWidget* pressure = rated->GetDlgItem(1003)->widget();
            QTest::keyClick(pressure, Qt::Key_Tab);
            Pump();
            QWidget* focused = QApplication::focusWidget();
            tabbedTo = focused == rated->GetDlgItem(1005)->widget() ? "1005" : focused ? focused->objectName() : "none";
            lineAfterTab = rated->GetDlgItemText(1216);
            Retype(*rated, 1005, "2000"); // 千斤顶额定额定出力
            QTest::keyClick(rated->GetDlgItem(1005)->widget(), Qt::Key_Return);
            Pump();
        });
        scheme.GetDlgItem(1602)->Click(); // "系数换算"
        wizardOpen = wizard.GetSafeHwnd() && wizard.GetSafeHwnd()->isVisible();
        page = wizard.m_nCurPage;
        coefficient = scheme.GetDlgItemText(1601);
        wizard.GetDlgItem(1004)->Click(); // 完成
    }));
    EXPECT_EQ(tabbedTo.toStdString(), "1005") << "Tab left the rated pressure for the rated force";
    EXPECT_EQ(lineAfterTab.toStdString(), "0.00793651") << "50 MPa at 6300 kN";
    EXPECT_TRUE(wizardOpen) << "the wizard was finished from the conversion";
    EXPECT_EQ(page, 2);
    // 70 MPa x 2000 kN / ((3716 - 456) x 50 MPa)
    EXPECT_EQ(coefficient.toStdString(), "0.858896");
    ASSERT_NE(ActiveDoc(), nullptr) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(ActiveDoc()->m_DataSetDlg.m_ConversionDlg.m_fqianpress, 2000.0f);
}

// The load conversion of a new test (rated values, no line typed in) and the pressure-sensor
// coefficient it gave are the next test's: the settings file keeps them, and the next new test's
// wizard shows that coefficient and that conversion, not the line and coefficient the program
// starts with.
TEST_F(WizardJourney, ConversionAndCoefficientAcceptedAreTheNextTestsToo) {
    ASSERT_TRUE(Start());
    QString first;
    ASSERT_NO_FATAL_FAILURE(RunWizard([&](CWizard& wizard) {
        wizard.GetDlgItem(1003)->Click(); // 下一步
        CDialog& scheme = *wizard.Page(2);
        ui.Dialog([](CDialog& conversion) {
            CConversionC1Dlg* rated = static_cast<CConversionDlg&>(conversion).RatedPage();
            ASSERT_NE(rated, nullptr);
            if (rated->IsDlgButtonChecked(1267) == BST_CHECKED)
                rated->GetDlgItem(1267)->Click();
            Retype(*rated, 1003, "50");
            Retype(*rated, 1005, "2000");
            rated->GetDlgItem(1258)->SetCurSel(1); // 千斤顶数目: 2
            rated->SendNotify(1258, CBN_SELCHANGE);
            conversion.GetDlgItem(IDOK)->Click();
        });
        scheme.GetDlgItem(1602)->Click(); // "系数换算"
        first = scheme.GetDlgItemText(1601);
        wizard.GetDlgItem(1004)->Click(); // 完成
    }));
    ASSERT_NE(ActiveDoc(), nullptr) << ui.Texts().join(" | ").toStdString();
    // 70 MPa x 2 x 2000 kN / ((3716 - 456) x 50 MPa)
    ASSERT_EQ(first.toStdString(), "1.71779");
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));

    QString next, shown;
    ASSERT_NO_FATAL_FAILURE(RunWizard([&](CWizard& wizard) {
        wizard.GetDlgItem(1003)->Click();
        CDialog& scheme = *wizard.Page(2);
        next = scheme.GetDlgItemText(1601);
        ui.Dialog([&shown](CDialog& conversion) {
            CConversionC1Dlg* rated = static_cast<CConversionDlg&>(conversion).RatedPage();
            ASSERT_NE(rated, nullptr);
            shown = QStringList{QString::number(rated->IsDlgButtonChecked(1267)), rated->GetDlgItemText(1003),
                                rated->GetDlgItemText(1005), rated->GetDlgItem(1258)->GetWindowText(),
                                rated->GetDlgItemText(1216), rated->GetDlgItemText(1217)}
                        .join(',');
            conversion.GetDlgItem(IDOK)->Click();
        });
        scheme.GetDlgItem(1602)->Click(); // "系数换算", confirmed as it is
        next += " " + scheme.GetDlgItemText(1601);
        wizard.GetDlgItem(1004)->Click();
    }));
    EXPECT_EQ(next.toStdString(), "1.71779 1.71779") << "before and after the conversion confirmed unchanged";
    EXPECT_EQ(shown.toStdString(), "0,50,2000,2,0.0125,0");
}

// Finish refused for a field of the sensor page that is not a number: its message is shown and
// the wizard keeps showing that page with the text to put right (it does not go blank); put right,
// Finish makes the test.
TEST_F(WizardJourney, FinishRefusedKeepsTheLastPageInView) {
    ASSERT_TRUE(Start());
    bool sensorsShown = false;
    QString kept;
    ASSERT_NO_FATAL_FAILURE(RunWizard([&](CWizard& wizard) {
        wizard.GetDlgItem(1003)->Click();
        wizard.GetDlgItem(1003)->Click(); // the sensors
        ASSERT_EQ(wizard.m_nCurPage, 3);
        CDialog& sensors = *wizard.Page(3);
        Retype(sensors, 1029, "1.2.3"); // 卸载最终位移
        wizard.GetDlgItem(1004)->Click(); // 完成: refused
        sensorsShown = sensors.GetSafeHwnd()->isVisible();
        kept = sensors.GetDlgItemText(1029);
        Retype(sensors, 1029, "12");
        wizard.GetDlgItem(1004)->Click();
    }, [this] { ui.Box(IDOK); })); // "请输入一个数。"
    ASSERT_EQ(ui.Texts().size(), 2);
    EXPECT_EQ(ui.Texts()[1], QStringLiteral("请输入一个数。"));
    EXPECT_TRUE(sensorsShown) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(kept.toStdString(), "1.2.3");
    ASSERT_NE(ActiveDoc(), nullptr) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(ActiveDoc()->m_SensorSetDlg.m_fUnloadFinalDisp, 12.0f);
}
