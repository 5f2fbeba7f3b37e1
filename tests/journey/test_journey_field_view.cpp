// What the operator does in the view of a running test while its readings keep arriving.
#include "boxjourney.h"

#include "grid/gridctrl.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QThread>

namespace {
class LiveViewJourney : public BoxJourney {
protected:
    LiveViewJourney() : BoxJourney(60.0) {}

    // The gauge reading of row `row` of the running test's record.
    static float GaugeOf(CQEL_VZIVDoc* doc, int row, int channel) {
        auto lock = doc->m_TestData.Lock();
        return doc->m_TestData.m_vData[row].m_fDisp[channel];
    }
    // A run started on the box and shown; its view, its detail table and the column of gauge 1
    // are kept below.
    CQEL_VZIVDoc* StartRun() {
        StartBox({});
        if (!StartNetworked())
            return nullptr;
        CQEL_VZIVDoc* doc = StartCustomRun("P1", "1000", "10", "2", "2", false);
        view = ActiveView();
        detail = DetailGrid();
        gauge = detail ? ColumnOf(detail, QStringLiteral("表1"), 1) : -1;
        return doc && view && gauge > 0 ? doc : nullptr;
    }
    CQEL_VZIVView* view = nullptr;
    CGridCtrl* detail = nullptr;
    int gauge = -1;
};
} // namespace

// A correction typed into an earlier reading stays in its editor while the readings that arrive
// meanwhile make the table grow, and lands whole, in the row and gauge chosen, when the operator
// ends it; the readings that arrived are all there.
TEST_F(LiveViewJourney, CorrectionTypedWhileTheTableGrowsLandsWholeInTheCellChosen) {
    CQEL_VZIVDoc* doc = StartRun();
    ASSERT_NE(doc, nullptr);
    // The table is one line short of growing: the next reading makes it longer.
    ASSERT_TRUE(RunUntil(
        [&] { return view->m_nLiveRowCount >= 4 && detail->GetRowCount() == view->m_nLiveRowCount + 3; },
        120000));
    const int rowsBefore = RowsOf(doc);
    const int gridRows = detail->GetRowCount();
    const float before = GaugeOf(doc, 1, 0);
    TypeIntoCell(detail, 3, gauge, QStringLiteral("9"), false); // the second reading, not ended
    ASSERT_TRUE(RunUntil([&] { return detail->GetRowCount() > gridRows; }, 30000));
    Pump(50);
    EXPECT_FLOAT_EQ(GaugeOf(doc, 1, 0), before) << "the half-typed correction was taken";
    ASSERT_NE(qobject_cast<QLineEdit*>(Focused()), nullptr) << "the editor closed when the table grew";
    Type(QStringLiteral(".99"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    Pump();
    EXPECT_FLOAT_EQ(GaugeOf(doc, 1, 0), 9.99f);
    EXPECT_EQ(Text(detail, 3, gauge), QStringLiteral("9.99"));
    EXPECT_GT(RowsOf(doc), rowsBefore);
    for (int r = 0; r < RowsOf(doc); ++r)
        if (r != 1) {
            EXPECT_NE(GaugeOf(doc, r, 0), 9.99f) << "row " << r;
        }
}

// A correction ended with Enter in the very moment the view writes a newly arrived reading into
// the table (the clock's tick comes before the end of the edit is handled) is not undone by that
// writing: it lands in the cell chosen, and the new reading is in the table too.
TEST_F(LiveViewJourney, CorrectionEndedAsAReadingArrivesIsKept) {
    CQEL_VZIVDoc* doc = StartRun();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(RunUntil([&] { return view->m_nLiveRowCount >= 4; }, 120000));
    TypeIntoCell(detail, 3, gauge, QStringLiteral("9.99"), false); // the second reading
    ASSERT_NE(qobject_cast<QLineEdit*>(Focused()), nullptr);
    // A reading arrives that the table does not show yet ...
    QElapsedTimer wait;
    wait.start();
    while (RowsOf(doc) <= view->m_nLiveRowCount && wait.elapsed() < 30000)
        QThread::msleep(5);
    const int arrived = RowsOf(doc);
    ASSERT_GT(arrived, view->m_nLiveRowCount);
    // ... Enter ends the edit, and the clock's tick is handled before the end of the edit is.
    QTest::keyClick(Focused(), Qt::Key_Return);
    view->OnTimer(0);
    Pump(50);
    EXPECT_FLOAT_EQ(GaugeOf(doc, 1, 0), 9.99f) << "the correction was undone by the reading arriving";
    EXPECT_EQ(Text(detail, 3, gauge), QStringLiteral("9.99"));
    // The reading that arrived is in the table at the next tick.
    EXPECT_TRUE(RunUntil([&] { return view->m_nLiveRowCount >= arrived; }, 5000));
    EXPECT_FALSE(Text(detail, arrived + 1, gauge).isEmpty()) << "the newest reading is not in the table";
}

// A correction still being typed when the test completes (its unloading held to the end while
// the editor is open) is taken as Enter takes it: the reading chosen keeps the value typed, the
// table shows it once the test has ended, and the change is logged once. No other reading
// changes.
TEST_F(LiveViewJourney, CorrectionBeingTypedWhenTheTestCompletesIsStoredInItsReadingAndLogged) {
    StartBox({});
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* doc = StartCustomRun("P2", "200", "4", "2", "2", true);
    ASSERT_NE(doc, nullptr);
    view = ActiveView();
    detail = DetailGrid();
    ASSERT_NE(detail, nullptr);
    gauge = ColumnOf(detail, QStringLiteral("表1"), 1);
    ASSERT_GT(gauge, 0);
    ASSERT_TRUE(RunUntil([&] { return doc->m_bUnloading && view->m_nLiveRowCount >= 4; }, 120000));
    ASSERT_FALSE(doc->m_bTestEnded);
    RowVector before;
    {
        auto lock = doc->m_TestData.Lock();
        before = doc->m_TestData.m_vData;
    }
    TypeIntoCell(detail, 3, gauge, QStringLiteral("9.99"), false); // the second reading, not ended
    ASSERT_NE(qobject_cast<QLineEdit*>(Focused()), nullptr);
    ASSERT_FALSE(doc->m_bTestEnded) << "the test ended before the correction was typed";
    ASSERT_TRUE(RunUntil([&] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, 120000));
    ASSERT_TRUE(RunUntil([&] { return ui.Texts().last().startsWith(QStringLiteral("恭喜")); }, 10000))
        << ui.Texts().join(" | ").toStdString();
    Pump(300);

    EXPECT_FLOAT_EQ(GaugeOf(doc, 1, 0), 9.99f) << "the correction typed as the test ended was dropped";
    EXPECT_EQ(Text(detail, 3, gauge), QStringLiteral("9.99"));
    for (size_t r = 0; r < before.size(); ++r)
        if (r != 1) {
            EXPECT_EQ(GaugeOf(doc, int(r), 0), before[r].m_fDisp[0]) << "row " << r;
        }
    std::vector<Log_Struct> log;
    {
        auto lock = doc->m_SavedData.Lock();
        for (const Log_Struct& e : doc->m_SavedData.m_vLog)
            if (e.m_nKind == 0)
                log.push_back(e);
    }
    ASSERT_EQ(log.size(), 1u) << "the correction logged once";
    EXPECT_FLOAT_EQ(log[0].m_fOld, before[1].m_fDisp[0]);
    EXPECT_FLOAT_EQ(log[0].m_fNew, 9.99f);
}

// The detail table of a running test keeps its newest reading in view, whole, as the readings
// arrive. The operator who scrolls back to the first readings finds them where they were while
// more arrive; scrolled back to the end, the table follows the readings again.
TEST_F(LiveViewJourney, DetailTableFollowsTheReadingsUnlessTheOperatorScrolledAway) {
    CQEL_VZIVDoc* doc = StartRun();
    ASSERT_NE(doc, nullptr);
    const int first = detail->GetFixedRowCount();
    const int fit = detail->GetUnobstructedNonFixedCellRange().GetMaxRow() - first + 1;
    ASSERT_GT(fit, 2);
    auto newestInView = [&] {
        const int newest = view->m_nLiveRowCount + 1;
        const CCellRange whole = detail->GetUnobstructedNonFixedCellRange();
        return newest >= whole.GetMinRow() && newest <= whole.GetMaxRow() &&
               !Text(detail, newest, gauge).isEmpty();
    };
    auto nextReadings = [&](int count) {
        const int seen = view->m_nLiveRowCount;
        return RunUntil([&] { return view->m_nLiveRowCount >= seen + count; }, 60000);
    };
    // More readings than the table shows at once: the newest stays in view at every refresh.
    ASSERT_TRUE(RunUntil([&] { return view->m_nLiveRowCount > fit + 2; }, 120000));
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(nextReadings(1));
        EXPECT_TRUE(newestInView()) << "reading " << view->m_nLiveRowCount << " is out of view";
    }
    // Scrolled to the top: the first readings stay in view while more arrive.
    QScrollBar* bar = detail->verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    Pump();
    ASSERT_EQ(detail->GetTopleftNonFixedCell().row, first);
    ASSERT_TRUE(nextReadings(2));
    EXPECT_EQ(detail->GetTopleftNonFixedCell().row, first)
        << "the table moved away from where the operator put it";
    EXPECT_FALSE(newestInView());
    // Scrolled back to the end: the table follows again.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    Pump();
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(nextReadings(1));
        EXPECT_TRUE(newestInView()) << "reading " << view->m_nLiveRowCount << " is out of view";
    }
}

namespace {
// The points of the averaged s-lgt curve of the active test: (minute, settlement), oldest first.
std::vector<Dot_Struct> SlgtPoints(CQEL_VZIVView* view) {
    for (CGraph* g : view->m_Graph)
        if (g && g->GetDlgCtrlID() == IDC_CURVE_SLGT)
            return g->m_TimeSeries;
    return {};
}
} // namespace

// The s-lgt curve of a running test draws each reading at the minute it was taken since its level's
// first reading, as the test's file draws it once it has ended and is opened again: each level's
// minute 0 at 0 (the first level's too, not one interval on), and the readings that a silent box
// held up at the minutes they came (not at those of the schedule).
TEST_F(LiveViewJourney, SlgtCurveOfARunningTestDrawsItsReadingsWhereItsFileDrawsThem) {
    constexpr unsigned ID_STOP_TEST = 32853;
    StartBox({});
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* doc = StartCustomRun("P4", "1000", "10", "2", "2", false);
    ASSERT_NE(doc, nullptr);
    view = ActiveView();
    ASSERT_NE(view, nullptr);
    // A level after the first held with two readings (its decision on the second one taken), then
    // the box silent for 5 minutes of the test, then a reading more.
    int level = 0;
    for (int tries = 0; tries < 3 && level == 0; ++tries) {
        int at = 0;
        ASSERT_TRUE(RunUntil(
            [&] {
                at = doc->m_nLevelLoad;
                return at > 200 && !doc->m_bAddingLoad && ScheduledReadingsAt(doc, float(at)) >= 2;
            },
            300000));
        Pump(200);
        if (doc->m_nLevelLoad == at && !doc->m_bAddingLoad)
            level = at;
    }
    ASSERT_NE(level, 0) << "no level held long enough";
    const int before = ScheduledReadingsAt(doc, float(level));
    m_box.Write("fault silence on\n");
    Pump(5000);
    m_box.Write("fault silence off\n");
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, float(level)) > before; }, 60000));

    // What the running window draws, once it has shown the newest reading.
    const int readings = RowsOf(doc);
    ASSERT_TRUE(RunUntil([&] { return view->m_nLiveRowCount >= readings; }, 10000));
    Pump(1500);
    // The curve and the rows compared are those of one moment: the readings held back (the
    // record's lock), the window's tick draws the rows as they are. The curve drawn by the last
    // tick may be older than the rows: a reading that came after it stands in it as the live row
    // the reading replaced, at the live row's minute.
    RowVector rows;
    std::vector<Dot_Struct> live;
    {
        auto lock = doc->m_TestData.Lock();
        view->OnTimer(0);
        rows = doc->m_TestData.m_vData;
        live = SlgtPoints(view);
    }
    size_t kept = 0; // the readings drawn: the baseline left out, and the live row
    while (kept + 1 < rows.size() && rows[kept + 1].m_nScheduled == 1)
        ++kept;
    ASSERT_GE(live.size(), kept);
    ASSERT_GE(kept, 5u);
    QStringList drawn;
    for (size_t k = 0; k < kept; ++k)
        drawn << QString::number(live[k].x);
    SCOPED_TRACE("minutes drawn: " + drawn.join(' ').toStdString());
    // Each level's first reading at 0, each further one its real minutes after the one before.
    const std::vector<Step> steps = StepsOf(RowVector(rows.begin() + 1, rows.begin() + 1 + long(kept)));
    size_t point = 0;
    bool outage = false;
    for (const Step& step : steps) {
        EXPECT_EQ(live[point].x, 0.0f) << "the first reading of level " << step.load;
        for (size_t i = 1; i < step.minutes.size(); ++i) {
            const double real = step.minutes[i] - step.minutes[i - 1];
            outage = outage || real > 2.5;
            EXPECT_NEAR(live[point + i].x - live[point + i - 1].x, real, 0.9)
                << "reading " << i << " of level " << step.load;
        }
        point += step.minutes.size();
    }
    EXPECT_TRUE(outage) << "no reading held up by the silent box";

    // Stopped, saved and opened again: the file draws the readings where the running window did.
    ui.Box(IDYES); // 确定要结束实验吗?
    ui.Box(IDOK);  // 实验已成功停止!
    ASSERT_TRUE(Command(ID_STOP_TEST));
    ASSERT_TRUE(RunUntil([&] { return doc->m_bTestEnded == 1 && doc->m_nNextLevelBusy == 0; }, 60000));
    ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen(Home() + "P4.QEL"));
    const std::vector<Dot_Struct> reopened = SlgtPoints(ActiveView());
    ASSERT_GE(reopened.size(), kept);
    QStringList filed;
    for (size_t k = 0; k < kept; ++k)
        filed << QString::number(reopened[k].x);
    EXPECT_EQ(drawn.join(' ').toStdString(), filed.join(' ').toStdString());
}
