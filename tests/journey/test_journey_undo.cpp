// A long edit session on a recorded test: readings and loads typed into the tables, rows and
// levels inserted and deleted, levels changed and points moved on the curves, the setup changed
// and axes set, in mixed orders. Each Undo takes back exactly the last step (tables, curves and
// setup as they were before it), Undo after the last step leaves the test as it was opened, and
// the edits made again, saved and opened again show as they did before the save.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "grid/gridctrl.h"
#include "view/qel_vzivview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <sstream>

namespace {

// What the user sees of the test: both tables, every curve's axes and marks, the picture of the
// curve shown, and the setup values the dialogs show.
struct Shown {
    // The text of the cells row by row from grid row 0, so the heading rows are compared along
    // with the readings.
    std::vector<QStringList> detail, summary;
    // Four floats for a curve in the order x minimum, x maximum, y minimum, y maximum, with the
    // curves one after another in tab order.
    std::vector<float> axes;
    // Load and displacement alternate, so two marks give four floats. They come from the graph in
    // slot 0 alone.
    std::vector<float> marks;
    // A tab that shows no curve adds no picture, so an index here equals the tab number only while
    // no tab before it was skipped.
    std::vector<QImage> curves;
    // The setup values written out as one labelled text, so a single comparison covers them and a
    // failure prints both versions. Floats go through a stream at its default precision of six
    // significant digits, so smaller differences do not show.
    std::string setup;
};

// Steps and snapshots for undo tests. A step helper makes one edit the way the user would, through
// a cell, a command or a dialog, and Now() records the result for ExpectSame() to compare. The
// helpers are public because the lambdas in the session table call them from outside the class.
class UndoJourney : public Journey {
public:
    // A null grid ends the loop before its first pass and gives an empty list, so a missing table
    // shows up as a difference in the number of rows.
    static std::vector<QStringList> Rows(CGridCtrl* grid) {
        std::vector<QStringList> rows;
        for (int r = 0; grid && r < grid->GetRowCount(); ++r)
            rows.push_back(Row(grid, r));
        return rows;
    }

    // Takes the snapshot by walking through the curve tabs, so it is not free of effects: it
    // clears the picked point of the graphs and leaves the first tab chosen. Both sides of a
    // comparison go through it, which puts them in the same state before they are painted.
    Shown Now() {
        Pump(20);
        Shown s;
        s.detail = Rows(DetailGrid());
        s.summary = Rows(SummaryGrid());
        CQEL_VZIVView* view = ActiveView();
        // Each curve tab as the user sees it when choosing it; a point picked by a click in the
        // table is left out.
        for (CGraph* g : view->m_Graph)
            if (g)
                g->m_bPointPicked = false;
        // The curve has to be the one on show when it is grabbed, so the tabs are chosen in turn,
        // with time for the events that the change sets off.
        for (int tab = 0; tab < view->m_tabCurves->count(); ++tab) {
            view->SelectCurveTab(tab);
            Pump(20);
            CGraph* g = ShownCurve();
            if (!g)
                continue;
            s.curves.push_back(g->grab().toImage());
            // Read after the grab, so these are the limits in force once the picture has been
            // painted.
            s.axes.insert(s.axes.end(), {g->m_fXMin, g->m_fXMax, g->m_fYMin, g->m_fYMax});
        }
        // Ends on the first tab wherever the walk began, so the next step starts from a known tab.
        view->SelectCurveTab(0);
        Pump(20);
        for (const auto& m : view->m_Graph[0]->m_Marks)
            s.marks.insert(s.marks.end(), {m.fLoad, m.fDisp});
        const CQEL_VZIVDoc* d = ActiveDoc();
        std::ostringstream o;
        const CInitSetDlg& i = d->m_InitSetDlg;
        // A kN test keeps no plate area in its file (it reads back as 1 m²).
        o << "kp " << i.m_nKp << " area " << (i.m_nKp != 0 ? i.m_fBoardArea : 1.0f) << " len " << i.m_fPegLength << " dia "
          << i.m_fPegPathway << " type " << i.m_nExpType << " project " << i.m_strProjectName << "\n";
        const CDataSetDlg& ds = d->m_DataSetDlg;
        o << "max " << ds.m_fMaxLoad << " first " << ds.m_fFirstLoad << " single " << ds.m_fSingleLoad
          << " coef " << ds.m_fPressureCoef << " subside " << ds.m_fStopSubside << " rpl "
          << ds.m_nReadingsPerLevel << "\n";
        const CSensorSetDlg& ss = d->m_SensorSetDlg;
        // One group for a channel: on or off, the direction number, the direction text, then the
        // correction. The cast to int makes the direction print as a number even if its type is a
        // character type.
        for (int c = 0; c < 16; ++c)
            o << ss.m_bChannel[c] << int(ss.m_byDirection[c]) << ss.m_nDirection[c] << ":" << ss.m_fCorrection[c]
              << " ";
        // This flag lives in the view and not in the document, so it is added here for a step that
        // changes it to be noticed.
        o << "\nreversed " << int(view->m_bReversed);
        s.setup = o.str();
        return s;
    }

    // Compares with checks that do not stop the test, so one run reports the differences in
    // tables, axes, marks, setup and pictures together. `what` names the step in the messages. The
    // expected state comes first and the present one second.
    void ExpectSame(const Shown& want, const Shown& got, const std::string& what) {
        EXPECT_EQ(got.detail.size(), want.detail.size()) << what << ": detail rows";
        // Goes as far as the shorter table. With 41 rows against 40 the size check above reports
        // the extra row and the loop still stays inside both lists.
        for (std::size_t r = 0; r < std::min(got.detail.size(), want.detail.size()); ++r)
            if (got.detail[r] != want.detail[r]) {
                ADD_FAILURE() << what << ": detail line " << r << "\n got  " << got.detail[r].join('|').toStdString()
                              << "\n want " << want.detail[r].join('|').toStdString();
                // One inserted or missing row shifts all the rows below it, so the first
                // difference is enough and the rest would bury it.
                break;
            }
        EXPECT_EQ(got.summary.size(), want.summary.size()) << what << ": summary rows";
        for (std::size_t r = 0; r < std::min(got.summary.size(), want.summary.size()); ++r)
            if (got.summary[r] != want.summary[r]) {
                ADD_FAILURE() << what << ": summary line " << r << "\n got  "
                              << got.summary[r].join('|').toStdString() << "\n want "
                              << want.summary[r].join('|').toStdString();
                break;
            }
        // The floats are compared exactly, without a tolerance: an undo has to bring back the same
        // limits, not ones close to them.
        EXPECT_EQ(got.axes, want.axes) << what << ": axes";
        EXPECT_EQ(got.marks, want.marks) << what << ": marks";
        EXPECT_EQ(got.setup, want.setup) << what << ": setup";
        EXPECT_EQ(got.curves.size(), want.curves.size()) << what << ": curve tabs";
        // The pictures are compared whole, so a changed line, label or mark fails even if no
        // number above differs. Comparing inside EXPECT_TRUE keeps the image objects out of the
        // message.
        for (std::size_t i = 0; i < std::min(got.curves.size(), want.curves.size()); ++i)
            EXPECT_TRUE(got.curves[i] == want.curves[i]) << what << ": curve tab " << i;
    }

    // ---- Steps ----
    int FirstLine() const { return 2 + int(ActiveDoc()->m_TestData.m_vRawData.size()); }
    // Finds the column by its heading, so the same step works on tests with different column
    // layouts. Column 0 is where ControlLoad() types, so a result of 0 or less is refused. The
    // ASSERT leaves this helper only; the calling test goes on.
    void Gauge(int line, const char* text) {
        const int col = ColumnOf(DetailGrid(), QStringLiteral("表1"), 1);
        ASSERT_GT(col, 0);
        TypeIntoCell(DetailGrid(), line, col, QString::fromLatin1(text));
    }
    // Column 0 holds the load, so no lookup by heading is needed.
    void ControlLoad(int line, const char* text) { TypeIntoCell(DetailGrid(), line, 0, QString::fromLatin1(text)); }
    // Clicks a cell of the line first, since the command takes its row from the grid and gets no
    // argument. `boxes` is the number of questions to be answered Yes, and those answers must be
    // waiting before the command runs.
    void RowCommand(int line, unsigned id, int boxes = 0) {
        ClickCell(DetailGrid(), line, 7);
        for (int i = 0; i < boxes; ++i)
            ui.Box(IDYES);
        ASSERT_TRUE(Command(id));
        Pump();
    }
    // The dialog's answer is set up before the command, because the dialog opens and closes while
    // the command is still running.
    void PlusAfter(int line, const char* value) {
        const int col = ColumnOf(DetailGrid(), QStringLiteral("表1"), 1);
        ClickCell(DetailGrid(), line, col);
        ui.Dialog([value](CDialog& dlg) {
            dlg.SetDlgItemText(1003, value);
            dlg.GetDlgItem(IDOK)->Click();
        });
        ASSERT_TRUE(Command(32820));
        Pump();
    }
    // Runs a command of a curve on the point `index`. The value goes into the dialog the command
    // opens; pass null for a command that opens none, such as the two deletions, or an unused
    // answer would be left for a later dialog.
    void CurveCommand(int slot, int index, void (CGraph::*cmd)(), const char* value) {
        CGraph* g = ActiveView()->m_Graph[slot];
        // The slot serves both as index into m_Graph and as tab number, so tab n must show graph
        // n.
        ActiveView()->SelectCurveTab(slot);
        Pump(50);
        g->grab(); // series built as the user sees them
        // Sets the picked point directly instead of clicking on the picture, so the step does not
        // depend on where the point lies in pixels.
        g->m_bPointPicked = true;
        g->m_nPickedIndex = index;
        if (value)
            ui.Dialog([value](CDialog& dlg) {
                dlg.SetDlgItemText(1003, value);
                dlg.GetDlgItem(IDOK)->Click();
            });
        (g->*cmd)();
        Pump(50);
        ActiveView()->SelectCurveTab(0);
        Pump(50);
    }
    // The load of a level changed on the Q-s curve by `delta` kN (its dialog shows the load in kN).
    void ChangeLevelLoad(int index, float delta) {
        CGraph* g = ActiveView()->m_Graph[0];
        ActiveView()->SelectCurveTab(0);
        Pump(50);
        // The grab builds the series, which must exist before its size and its x values are read
        // below.
        g->grab();
        ASSERT_LT(index, int(g->m_QsSeries.size()));
        // The new load is worked out from the one the curve has now: a point at 400 with a delta
        // of 10 types "410". Earlier steps may therefore change the level without spoiling this
        // one.
        const QString value = QString::number(g->m_QsSeries[index].x + delta);
        // The byte array behind constData() is a temporary that lives until the end of this
        // statement. That is long enough, because the dialog reads the pointer inside the call.
        CurveCommand(0, index, &CGraph::OnChangeLoad, value.toLatin1().constData());
    }
    // Lets `change` fill in the open dialog and then presses OK, so all it changes is accepted
    // together as one step. `change` is captured by value and does not depend on this function's
    // argument.
    void Initial(std::function<void(CDialog&)> change) {
        ui.Dialog([change](CDialog& dlg) {
            change(dlg);
            dlg.GetDlgItem(IDOK)->Click();
        });
        ASSERT_TRUE(Command(cmd::ID_INITIAL_SETTINGS));
        Pump();
    }
    // Works as Initial() does, on the dialog of the data settings.
    void Scheme(std::function<void(CDialog&)> change) {
        ui.Dialog([change](CDialog& dlg) {
            change(dlg);
            dlg.GetDlgItem(IDOK)->Click();
        });
        ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS));
        Pump();
    }
    // Works as Initial() does, on the dialog of the sensor settings.
    void Sensors(std::function<void(CDialog&)> change) {
        ui.Dialog([change](CDialog& dlg) {
            change(dlg);
            dlg.GetDlgItem(IDOK)->Click();
        });
        ASSERT_TRUE(Command(cmd::ID_SENSOR_SETTINGS));
        Pump();
    }
    // The settlement axis one step longer (the vertical zoom spinner), on the first curve.
    void ZoomOut() {
        ActiveView()->SelectCurveTab(0);
        Pump(20);
        // Calls the spinner's handler with one step instead of clicking its arrow.
        ActiveView()->OnDeltaposVertZoom(1);
        Pump(20);
    }
};

// One edit of a session. `run` gets the fixture as an argument, so the table of steps can be built
// before any test object exists and the same step can be run twice in a test.
struct Step {
    const char* name;
    std::function<void(UndoJourney&)> run;
    int boxes = 0; // questions the step answers
};

// A recorded test and the edits made on it in order. The order matters, as a step's line or point
// index refers to the table or curve the earlier steps left. `name` becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct Session {
    const char* name;
    const char* fixture;
    std::vector<Step> steps;
};

} // namespace

// The parameter is an index into Sessions() and not the session itself, which keeps the functions
// out of the parameter and out of what the test framework prints for it.
class UndoSessionJourney : public UndoJourney, public ::testing::WithParamInterface<int> {
public:
    static std::vector<Session>& Sessions();
};

std::vector<Session>& UndoSessionJourney::Sessions() {
    using J = UndoJourney;
    // A local static is built at the first call, so the list is ready whether the test or the
    // naming function at the bottom asks first, and both see the same one.
    static std::vector<Session> all = {
        {"TablesOnly",
         "vz6/vz6_501_12_levels.qel",
         {
             {"gauge typed", [](J& j) { j.Gauge(7, "0.55"); }},
             {"level load typed", [](J& j) { j.ControlLoad(11, "170"); }},
             {"row deleted", [](J& j) { j.RowCommand(8, 32819); }},
             {"level inserted before", [](J& j) { j.RowCommand(11, 32945); }},
             {"row inserted before", [](J& j) { j.RowCommand(13, 32828); }},
             {"plus after", [](J& j) { j.PlusAfter(9, "0.1"); }},
             {"level deleted", [](J& j) { j.RowCommand(20, 32943); }},
             {"gauge typed again", [](J& j) { j.Gauge(7, "0.65"); }},
         }},
        {"TablesCurvesAndSetup",
         "vz6/vz6_501_12_levels.qel",
         {
             {"gauge typed", [](J& j) { j.Gauge(7, "0.55"); }},
             {"load changed on the Q-s curve",
              [](J& j) { j.ChangeLevelLoad(2, 10); }},
             {"pile length", [](J& j) { j.Initial([](CDialog& d) { J::Retype(d, 1215, "33"); }); }},
             {"point moved on s-lgQ", [](J& j) { j.CurveCommand(1, 3, &CGraph::OnMoveTo, "2.5"); }},
             {"settlement axis zoomed out", [](J& j) { j.ZoomOut(); }},
             {"row deleted", [](J& j) { j.RowCommand(9, 32819); }},
             {"level deleted on the curve", [](J& j) { j.CurveCommand(0, 4, &CGraph::OnDeleteLevel, nullptr); }},
             {"reading deleted on s-lgt", [](J& j) { j.CurveCommand(2, 5, &CGraph::OnDeleteReading, nullptr); }},
             {"gauge typed again", [](J& j) { j.Gauge(8, "0.77"); }},
         }},
        {"PlateKpa",
         "vz6/vz6_501_plate_kpa.qel",
         {
             {"gauge typed", [](J& j) { j.Gauge(8, "0.55"); }},
             {"area", [](J& j) { j.Initial([](CDialog& d) { J::Retype(d, 1013, "0.25"); }); }},
             {"level load typed", [](J& j) { j.ControlLoad(10, "450"); }},
             {"load changed on the curve", [](J& j) { j.ChangeLevelLoad(2, 5); }},
             {"unit", [](J& j) {
                  j.Initial([](CDialog& d) {
                      // The unit and the area are changed in one dialog closed with one OK, so
                      // they form one step and its undo must bring back both.
                      auto* units = qobject_cast<QComboBox*>(d.GetDlgItem(1007)->widget());
                      units->setCurrentIndex(0);
                      J::Retype(d, 1013, "0.5");
                  });
              }},
             {"level inserted after", [](J& j) { j.RowCommand(12, 32989); }},
             {"settlement axis zoomed out", [](J& j) { j.ZoomOut(); }},
         }},
        {"TwoGroups",
         "vz6/vz6_501_self_balanced.qel",
         {
             {"gauge typed", [](J& j) { j.Gauge(8, "0.55"); }},
             {"level deleted", [](J& j) { j.RowCommand(12, 32943); }},
             {"point moved on the curve", [](J& j) { j.CurveCommand(0, 2, &CGraph::OnMoveTo, "1.5"); }},
             {"level load typed", [](J& j) { j.ControlLoad(11, "170"); }},
             {"row inserted after", [](J& j) { j.RowCommand(9, 32988); }},
             {"settlement axis zoomed out", [](J& j) { j.ZoomOut(); }},
         }},
        {"CurvesOnly",
         "vz6/vz6_501_12_levels.qel",
         {
             {"mark", [](J& j) { j.CurveCommand(0, 3, &CGraph::OnMark, "400"); }},
             {"reading moved on s-lgt", [](J& j) { j.CurveCommand(2, 9, &CGraph::OnMoveTo, "-0.9"); }},
             {"second mark", [](J& j) { j.CurveCommand(0, 5, &CGraph::OnMark, "640"); }},
             {"settlement axis zoomed out", [](J& j) { j.ZoomOut(); }},
             {"level moved on Q-s", [](J& j) { j.CurveCommand(0, 4, &CGraph::OnMoveTo, "2.2"); }},
             {"gauge typed", [](J& j) { j.Gauge(7, "0.55"); }},
         }},
        {"SensorsAndScheme",
         "vz6/vz6_501_12_levels.qel",
         {
             {"gauge typed", [](J& j) { j.Gauge(7, "0.55"); }},
             {"gauge 1 corrected", [](J& j) { j.Sensors([](CDialog& d) { d.SetDlgItemText(1139, "0.5"); }); }},
             {"oil pressure column off", [](J& j) { j.Scheme([](CDialog& d) { d.GetDlgItem(1223)->Click(); }); }},
             {"gauge 2 off", [](J& j) { j.Sensors([](CDialog& d) { d.GetDlgItem(1036)->Click(); }); }},
             {"displacements inverted", [](J& j) { j.RowCommand(9, 32822); }},
             {"level deleted", [](J& j) { j.RowCommand(20, 32943); }},
             {"gauge typed again", [](J& j) { j.Gauge(8, "0.75"); }},
         }},
        {"TwoGroupSensors",
         "vz6/vz6_501_self_balanced.qel",
         {
             {"gauge 1 upward", [](J& j) {
                  j.Sensors([](CDialog& d) {
                      // Chosen through the combo box itself, as its list does not have to be
                      // opened for that.
                      qobject_cast<QComboBox*>(d.GetDlgItem(1009)->widget())->setCurrentIndex(1);
                  });
              }},
             {"gauge typed", [](J& j) { j.Gauge(8, "0.55"); }},
             {"gauge 2 corrected", [](J& j) { j.Sensors([](CDialog& d) { d.SetDlgItemText(1004, "-0.3"); }); }},
             {"level inserted before", [](J& j) { j.RowCommand(11, 32945); }},
             {"pile length", [](J& j) { j.Initial([](CDialog& d) { J::Retype(d, 1215, "33"); }); }},
         }},
        {"Vz5a",
         "vz5a/save_429.qel",
         {
             {"gauge typed", [](J& j) { j.Gauge(3, "0.45"); }},
             {"level load typed", [](J& j) { j.ControlLoad(3, "650"); }},
             {"level deleted", [](J& j) { j.RowCommand(2, 32943); }},
             {"settlement axis zoomed out", [](J& j) { j.ZoomOut(); }},
             {"plus after", [](J& j) { j.PlusAfter(2, "0.1"); }},
         }},
        {"Vz5aGroups",
         "vz5a/save_429_channel_groups.qel",
         {
             {"gauge typed", [](J& j) { j.Gauge(3, "7.25"); }},
             {"load changed on the curve", [](J& j) { j.ChangeLevelLoad(1, 50); }},
             {"pile length", [](J& j) { j.Initial([](CDialog& d) { J::Retype(d, 1215, "21"); }); }},
             {"level inserted before", [](J& j) { j.RowCommand(3, 32945); }},
             {"row deleted", [](J& j) { j.RowCommand(2, 32819); }},
             {"gauge typed again", [](J& j) { j.Gauge(3, "3.5"); }},
         }},
    };
    return all;
}

TEST_P(UndoSessionJourney, EachUndoTakesBackOneStepAndTheEditsSurviveSaveAndReopen) {
    const Session& s = Sessions()[GetParam()];
    // The session works on a copy, because the test saves over the file further down.
    const QString path = Copy(s.fixture, "session.qel");
    ASSERT_TRUE(Start({path}));
    ASSERT_TRUE(ActiveView());
    CTestData::SeedScheduleRandom(7); // the seconds of inserted readings' times
    // states[0] is the test as opened and states[i] the test after step i, so eight steps give
    // nine states.
    std::vector<Shown> states{Now()};
    // The length of the undo history, kept in step with `states`: depth[i] belongs to states[i].
    std::vector<std::size_t> depth{ActiveDoc()->m_Undo.m_Order.size()};
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO));
    for (const Step& step : s.steps) {
        SCOPED_TRACE(step.name);
        const auto seen = ui.Texts().size();
        step.run(*this);
        // Counted against the texts seen before the step, so an unexpected message fails at the
        // step that caused it. With `boxes` at 0 the number must not change.
        EXPECT_EQ(ui.Texts().size(), seen + step.boxes) << ui.Texts().join(" | ").toStdString();
        states.push_back(Now());
        depth.push_back(ActiveDoc()->m_Undo.m_Order.size());
        // The history has to grow by at least one entry. More is allowed, as one step may record
        // several.
        EXPECT_GT(depth.back(), depth[depth.size() - 2]) << "the step can be taken back\n" << states.back().setup;
        EXPECT_TRUE(IsEnabled(cmd::ID_EDIT_UNDO));
        EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_REDO));
    }
    // Goes backwards from the last step. With eight steps the first pass has i = 8: it undoes
    // steps[7] until the history is as long as depth[7], then compares with states[7], the test
    // after seven steps.
    for (std::size_t i = s.steps.size(); i > 0; --i) {
        const std::string what = std::string("undo of ") + s.steps[i - 1].name;
        // Repeats Undo until the history has its length from before the step, so a step that took
        // it from 3 to 5 entries needs two. A refused command ends the test here.
        while (ActiveDoc()->m_Undo.m_Order.size() > depth[i - 1]) {
            ASSERT_TRUE(Command(cmd::ID_EDIT_UNDO)) << what;
        }
        ExpectSame(states[i - 1], Now(), what);
    }
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO));
    // With all steps taken back the test equals its file again and must not count as changed.
    EXPECT_FALSE(ActiveDoc()->IsDataChanged());

    // The edits made again, saved, closed and opened again.
    CTestData::SeedScheduleRandom(7);
    ClickCell(DetailGrid(), 2, 1); // away from the cell the first edit goes to
    // Waits out the double click interval, so that the click above and the first one of the
    // repeated steps are not taken for a double click.
    Pump(QApplication::doubleClickInterval() + 50);
    for (const Step& step : s.steps) {
        SCOPED_TRACE(std::string("again: ") + step.name);
        step.run(*this);
    }
    const Shown edited = Now();
    // The same seed and the same steps must give the same result. A difference here means that the
    // undos left something behind which the checks after them did not show.
    ExpectSame(states.back(), edited, "the edits made again");
    const auto seen = ui.Texts().size();
    ui.Box(IDYES); // "是否要覆盖文件: ... ?"
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    EXPECT_TRUE(IsEnabled(cmd::ID_EDIT_UNDO)) << "the history outlives a save";
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    // One text is expected for save and close together, the question about overwriting. The close
    // adds none, because the test has just been saved.
    EXPECT_EQ(ui.Texts().size(), seen + 1) << ui.Texts().join(" | ").toStdString();
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    Pump(100);
    ASSERT_TRUE(ActiveView());
    const Shown reopened = Now();
    // After reopening, the tables and the setup are compared. Axes, marks and pictures are left
    // out of this comparison.
    EXPECT_EQ(reopened.detail, edited.detail);
    EXPECT_EQ(reopened.summary, edited.summary);
    EXPECT_EQ(reopened.setup, edited.setup);
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO)) << "a test opened has nothing to take back";
}

// The end of the range is excluded, so 0 to 8 run the nine sessions. A session added to the list
// runs only if the 9 is raised with it.
INSTANTIATE_TEST_SUITE_P(Sessions, UndoSessionJourney, ::testing::Range(0, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(UndoSessionJourney::Sessions()[info.param].name);
                         });

// A self-balanced test (upward and downward gauges): a level's load typed into the detail table
// and a reading of the upward group typed: the Q-s and s-lgQ curves draw both groups' points at
// the levels as they now are, exactly as the test saved and opened again draws them.
TEST_F(UndoJourney, TheSecondGroupsLineFollowsAnEditAsTheSavedTestShowsIt) {
    const QString path = Copy("vz6/vz6_501_self_balanced.qel", "sb.qel");
    ASSERT_TRUE(Start({path}));
    ASSERT_TRUE(ActiveDoc()->m_TestData.HasBothGroups());
    // Makes sure the line holds the load this test was written for, so that typing 170 is a real
    // change.
    ASSERT_EQ(Text(DetailGrid(), 11, 0), QStringLiteral("160.0"));
    ControlLoad(11, "170");
    const int upward = ColumnOf(DetailGrid(), QStringLiteral("表3"), 1);
    ASSERT_GT(upward, 0);
    TypeIntoCell(DetailGrid(), 16, upward, QStringLiteral("0.95"));
    // Asks for the active view and the shown curve at each call, so the same lambda works on the
    // view that comes up after the file is reopened.
    auto pictures = [this] {
        std::vector<QImage> images;
        for (int tab : {0, 1}) {
            ActiveView()->SelectCurveTab(tab);
            Pump(50);
            // A point picked by the typing would be marked in the edited picture and not in the
            // reopened one, so the pick is cleared in both.
            ShownCurve()->m_bPointPicked = false;
            images.push_back(ShownCurve()->grab().toImage());
        }
        return images;
    };
    // Must be taken before the save and reopen, as the view with the edit is gone afterwards.
    const std::vector<QImage> edited = pictures();
    ASSERT_TRUE(SaveOverAndReopen(path));
    const std::vector<QImage> reopened = pictures();
    EXPECT_TRUE(edited[0] == reopened[0]) << "Q-s";
    EXPECT_TRUE(edited[1] == reopened[1]) << "s-lgQ";
}

// Save as keeps the history: the edit saved under a new name can still be taken back, and the
// test taken back to the file's first state is then a change against the file written, asked
// about on closing; the window names the new file.
TEST_F(UndoJourney, AnEditSavedUnderANewNameCanStillBeTakenBack) {
    const QString first = Copy("vz6/vz6_501_12_levels.qel", "first.qel");
    ASSERT_TRUE(Start({first}));
    // Taken before the edit; the undo after the save is measured against it.
    const Shown original = Now();
    Gauge(7, "0.55");
    ASSERT_TRUE(IsEnabled(cmd::ID_EDIT_UNDO));
    // A second name in the same folder, so the file first opened is not the one written.
    const QString renamed = QFileInfo(first).dir().filePath("second.qel");
    ui.Path(renamed);
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS));
    EXPECT_TRUE(Title().contains(QStringLiteral("second"))) << Title().toStdString();
    EXPECT_FALSE(ActiveDoc()->IsDataChanged());
    EXPECT_TRUE(IsEnabled(cmd::ID_EDIT_UNDO)) << "the history outlives Save as";
    ASSERT_TRUE(Command(cmd::ID_EDIT_UNDO));
    // Saving must not have moved the point Undo goes back to: it is still the state opened from
    // the first file, not the one saved.
    ExpectSame(original, Now(), "undo after Save as");
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO));
    EXPECT_TRUE(ActiveDoc()->IsDataChanged()) << "the file holds the edit";
    const auto seen = ui.Texts().size();
    // No leaves the new file as Save as wrote it, with the edit in it, which the last check reads
    // back as 0.55.
    ui.Box(IDNO); // "数据已修改,是否保存实验编号为:... 的文件?"
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_EQ(ui.Texts().size(), seen + 1);
    EXPECT_TRUE(ui.Texts().back().startsWith(QStringLiteral("数据已修改")));
    ui.Path(renamed);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_TRUE(ActiveView());
    EXPECT_EQ(Text(DetailGrid(), 7, ColumnOf(DetailGrid(), QStringLiteral("表1"), 1)), QStringLiteral("0.55"));
}
