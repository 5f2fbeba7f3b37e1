// A running test in the view: live refresh while rows arrive from another thread, the alarm
// lamps, the log table and the log tab.
#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "platform/core/text.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTabBar>
#include <QThread>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

namespace {

// Answers events until `done` holds (the view's timers fire late on a busy machine), for at
// most 10 s.
template <class F> void PumpUntil(F done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

std::unique_ptr<CQEL_VZIVDoc> LiveDoc() {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    doc->m_bLiveTest = 1;
    doc->m_bTestStarted = 1;
    doc->m_DataSetDlg.m_CheckTime = 1;
    doc->m_DataSetDlg.m_CheckP = 1;
    for (CTestData* r : {&doc->m_TestData, &doc->m_SavedData})
        for (int ch = 0; ch < 16; ++ch) {
            r->m_bChannelUsed[ch] = ch < 2;
            r->m_cChannelCode[ch] = ch < 2 ? '2' : '0';
            r->m_cChannelFlag[ch] = ch < 2 ? 'T' : 'F';
        }
    for (int ch = 0; ch < 2; ++ch)
        doc->m_SensorSetDlg.m_bChannel[ch] = 1;
    return doc;
}

struct ViewFixture : ::testing::Test {
    void SetUp() override {
        beeps.clear();
        view::SetBeeper([this](int f, int ms) { beeps.push_back({f, ms}); });
        view::SetAlarmSoundSource([this] { return sound; });
        std::memset(theApp.m_bAlarmBusy, 0, sizeof theApp.m_bAlarmBusy);
    }
    void TearDown() override {
        view::SetBeeper(nullptr);
        view::SetAlarmSoundSource(nullptr);
        theApp.m_nUserLevel = 0;
    }
    std::vector<std::pair<int, int>> beeps;
    view::AlarmSound sound{1000, 200, 2};
};

} // namespace

TEST_F(ViewFixture, LiveRefreshHoldsEveryRowAppendedFromAnotherThread) {
    auto doc = LiveDoc();
    CQEL_VZIVView v(doc.get());
    v.resize(1000, 600);
    v.OnInitialUpdate();
    const bool channels[16] = {true, true};
    const float loads[] = {100, 100, 100, 200, 200, 200, 300, 300, 200, 200, 100, 100};
    std::atomic<bool> done{false};
    std::thread source([&] {
        for (int i = 0; i < 12; ++i) {
            Data_Struct row;
            row.m_fControlLoad = row.m_fLoad = loads[i];
            char t[32];
            std::snprintf(t, sizeof t, "2024-05-01 08:%02d:00", i * 5);
            row.m_strTime = t;
            row.m_fDisp[0] = row.m_fDisp[1] = i * 0.25f;
            doc->AddReading(channels, row, true);
            doc->m_TestData.RebuildTables();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        done = true;
    });
    while (!done)
        v.OnTimer(0);
    source.join();
    v.OnTimer(0);
    v.OnTimer(0); // a tick without a new row rewrites the newest line only
    CGridCtrl* g = v.m_pGridDetail;
    const int n = int(doc->m_TestData.m_vData.size());
    ASSERT_EQ(n, 12);
    EXPECT_EQ(v.m_nLiveRowCount, n);
    EXPECT_GE(g->GetRowCount(), n + 2);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(g->GetItemText(i + 2, 0).toFloat(), loads[i]) << i;
        EXPECT_EQ(g->GetItemText(i + 2, 5), QString::asprintf("%.2f", i * 0.25 + 0.000052)) << i;
    }
    // Earlier lines may be corrected, the newest stays locked; the interval never.
    EXPECT_TRUE(g->IsCellEditable(n, 5));
    EXPECT_FALSE(g->IsCellEditable(n + 1, 5));
    EXPECT_FALSE(g->IsCellEditable(2, 2));
    EXPECT_EQ(v.m_pGridSummary->GetItemText(4, 1), QStringLiteral("300"));
    // The lines are what a full refill of the record shows; the live summary writes its minutes
    // with two decimals ("15.00" where the refill has "15").
    auto texts = [](CGridCtrl* grid, int rows) {
        QStringList out;
        for (int r = 2; r < rows; ++r)
            for (int c = 0; c < grid->GetColumnCount(); ++c)
                out << QStringLiteral("%1,%2:%3").arg(r).arg(c).arg(grid->GetItemText(r, c));
        return out;
    };
    CGridCtrl* s = v.m_pGridSummary;
    const int levels = int(doc->m_TestData.m_vZtable.size());
    ASSERT_EQ(levels, 5);
    const QStringList live = texts(g, n + 2);
    QStringList liveSummary;
    for (int r = 2; r < 2 + levels; ++r)
        for (int c = 0; c < 6; ++c)
            liveSummary << (c == 2 || c == 3 ? QString::number(s->GetItemText(r, c).toDouble()) : s->GetItemText(r, c));
    v.RefillTables(true);
    EXPECT_EQ(texts(g, n + 2), live);
    QStringList fullSummary;
    for (int r = 2; r < 2 + levels; ++r)
        for (int c = 0; c < 6; ++c)
            fullSummary << s->GetItemText(r, c);
    EXPECT_EQ(fullSummary, liveSummary);
}

// While a test runs, each line of the detail table shows under its heads what the table shows
// once it is filled again from the record, the newest line too while its reading is taken again
// each cycle: for a cyclic horizontal test the level's load and the cycle come before the time.
TEST_F(ViewFixture, LiveLinesOfEachKindMatchTheFilledTableWhileTheNewestReadingChanges) {
    struct Kind {
        const char* name;
        int type, method;
        const char* head1; // the head of column 1
    };
    for (const Kind& kind : {Kind{"plain", 0, 1, "观测时间"}, Kind{"cyclic horizontal", 10, 0, "加载(↑)\r\n/卸载(↓)"}}) {
        SCOPED_TRACE(kind.name);
        auto doc = LiveDoc();
        doc->m_InitSetDlg.m_nExpType = kind.type;
        doc->m_InitSetDlg.m_nTestMethod = kind.method;
        doc->m_SensorSetDlg.m_bShowZeroMinute = 1;
        CQEL_VZIVView v(doc.get());
        v.resize(1000, 600);
        v.OnInitialUpdate();
        CGridCtrl* g = v.m_pGridDetail;
        ASSERT_EQ(g->GetItemText(0, 1), QString::fromUtf8(kind.head1));
        const bool channels[16] = {true, true};
        const float loads[] = {100, 100, 0, 100, 200, 200, 0, 200, 200};
        auto row = [](float load, int second, float disp) {
            Data_Struct r;
            r.m_fControlLoad = r.m_fLoad = load;
            r.m_strTime = QString::asprintf("2024-05-01 08:%02d:%02d", second / 60, second % 60).toStdString();
            r.m_fDisp[0] = r.m_fDisp[1] = disp;
            return r;
        };
        for (int i = 0; i < 9; ++i) {
            doc->AddReading(channels, row(loads[i], i * 60, i * 0.25f), true);
            v.OnTimer(0);
        }
        // The newest reading, taken again with a later time and another load and displacement.
        for (int k = 1; k <= 2; ++k) {
            doc->AddLiveReading(row(200 + 5.0f * k, 9 * 60 + 7 * k, 2.0f + k));
            v.OnTimer(0);
        }
        const int n = int(doc->m_TestData.m_vData.size());
        ASSERT_EQ(n, 10);
        auto texts = [&] {
            QStringList out;
            for (int r = 2; r < n + 2; ++r) {
                QStringList line;
                for (int c = 0; c < v.BaseColumns() + v.m_nGaugeCols; ++c)
                    line << g->GetItemText(r, c);
                out << line.join('|');
            }
            return out;
        };
        const QStringList live = texts();
        EXPECT_TRUE(live.last().contains(QStringLiteral("|08:09:14|08:09:14|"))) << live.last().toStdString();
        v.RefillTables(true);
        EXPECT_EQ(live.join('\n').toStdString(), texts().join('\n').toStdString());
    }
}

// While a test runs, the averaged displacements of the detail table and the settlements of the
// summary show the decimals the full refill and the reports show them with: three for a
// rock-foundation test set to three decimals, two for any other test. A reading keeps its look
// when the test ends and the tables are filled again.
TEST_F(ViewFixture, LiveAveragesAndSummaryTakeTheDecimalsOfTheFilledTables) {
    const struct {
        int type, decimals;
        const char* total; // the cumulative average of the third line
    } cases[] = {{9, 3, "0.251"}, {9, 2, "0.25"}, {0, 3, "0.25"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " with " + std::to_string(c.decimals));
        auto doc = LiveDoc();
        doc->m_InitSetDlg.m_nExpType = c.type;
        doc->m_SensorSetDlg.m_nDecimals = c.decimals;
        CQEL_VZIVView v(doc.get());
        v.resize(1000, 600);
        v.OnInitialUpdate();
        const bool channels[16] = {true, true};
        const float loads[] = {100, 100, 100, 200, 200, 200, 300, 300, 200, 100};
        const int n = int(std::size(loads));
        for (int i = 0; i < n; ++i) {
            Data_Struct row;
            row.m_fControlLoad = row.m_fLoad = loads[i];
            row.m_strTime = QString::asprintf("2024-05-01 08:%02d:00", i * 5).toStdString();
            row.m_fDisp[0] = row.m_fDisp[1] = i * 0.125f + 0.001f;
            doc->AddReading(channels, row, true);
            v.OnTimer(0);
        }
        v.OnTimer(0); // a tick without a new row rewrites the newest line only
        ASSERT_EQ(int(doc->m_TestData.m_vData.size()), n);
        CGridCtrl* g = v.m_pGridDetail;
        CGridCtrl* s = v.m_pGridSummary;
        const int averages = v.BaseColumns() + v.m_nGaugeCols;
        EXPECT_EQ(g->GetItemText(4, averages + 1), QString::fromLatin1(c.total));
        auto detail = [&] {
            QStringList out;
            for (int r = 2; r < n + 2; ++r) {
                QStringList line;
                for (int col = 0; col < averages + 3; ++col)
                    line << g->GetItemText(r, col);
                out << line.join('|');
            }
            return out.join('\n').toStdString();
        };
        // The summary's level, load and settlements (the live summary writes its minutes with
        // two decimals).
        const int levels = int(doc->m_TestData.m_vZtable.size());
        ASSERT_GT(levels, 3);
        auto summary = [&] {
            QStringList out;
            for (int r = 2; r < 2 + levels; ++r)
                out << QStringList{s->GetItemText(r, 0), s->GetItemText(r, 1), s->GetItemText(r, 4),
                                   s->GetItemText(r, 5)}
                           .join('|');
            return out.join('\n').toStdString();
        };
        const std::string liveDetail = detail(), liveSummary = summary();
        v.RefillTables(true);
        EXPECT_EQ(liveDetail, detail());
        EXPECT_EQ(liveSummary, summary());
    }
}

TEST_F(ViewFixture, AlarmBlinksOncePerKindAndTheGprsLampStaysLit) {
    auto doc = LiveDoc();
    auto v = std::make_unique<CQEL_VZIVView>(doc.get());
    v->OnInitialUpdate();
    EXPECT_EQ(v->OnTestAlarm(1), 0);
    EXPECT_EQ(v->OnTestAlarm(1), 1);
    EXPECT_TRUE(v->IsLampLit(1));
    EXPECT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0], std::make_pair(1000, 200));
    // The blink ends after the beep: the lamp goes dark and the kind is free again.
    PumpUntil([] { return theApp.m_bAlarmBusy[1] == 0; });
    EXPECT_FALSE(v->IsLampLit(1));
    EXPECT_EQ(theApp.m_bAlarmBusy[1], 0);
    EXPECT_EQ(v->OnTestAlarm(4), 0);
    // The GPRS blink ends lit after its pause.
    PumpUntil([] { return theApp.m_bAlarmBusy[4] == 0; });
    EXPECT_TRUE(v->IsLampLit(4));
    EXPECT_EQ(theApp.m_bAlarmBusy[4], 0);
    v->ResetAlarmLights();
    EXPECT_FALSE(v->IsLampLit(4));
    EXPECT_EQ(beeps.size(), 1u); // the GPRS lamp is silent

    sound.nMode = 0; // mute: the lamp lights without a beep
    EXPECT_EQ(v->OnTestAlarm(0), 0);
    EXPECT_TRUE(v->IsLampLit(0));
    EXPECT_EQ(beeps.size(), 1u);
    // Closing the view during the blink is safe and frees the kind.
    v.reset();
    PumpUntil([] { return theApp.m_bAlarmBusy[0] == 0; });
    EXPECT_EQ(theApp.m_bAlarmBusy[0], 0);
}

TEST_F(ViewFixture, LogTableListsCategoriesBelowFourAndTimesAsTimesOfDay) {
    auto doc = LiveDoc();
    doc->m_bAnalysisDoc = 1;
    auto add = [&](int kind, const char* text, float o, float n) {
        Log_Struct e;
        e.m_nKind = kind;
        const std::string gbk = platform::text::Utf8ToGbk(text);
        std::strncpy(e.m_szText, gbk.c_str(), sizeof e.m_szText - 1);
        e.m_fOld = o;
        e.m_fNew = n;
        doc->m_SavedData.m_vLog.push_back(e);
    };
    add(0, "控载: 1行", 200, 210);
    add(5, "hidden", 0, 0);
    const double t = platform::OleDateTime::Parse("2021-03-05 08:05:09").m_dt;
    add(2, "观测时间: 3行", float(t), float(t));
    // An entry made in the English interface, listed in the Chinese one.
    add(0, "Observation time: 4 line", float(t), float(t));
    theApp.m_nUserLevel = 2;
    CQEL_VZIVView v(doc.get());
    v.OnInitialUpdate();
    ASSERT_EQ(v.m_tabTables->count(), 3);
    v.SelectTableTab(2);
    CGridCtrl* g = v.m_pGridLog;
    EXPECT_EQ(g->GetRowCount(), 4);
    EXPECT_EQ(g->GetItemText(1, 1), QStringLiteral("控制"));
    EXPECT_EQ(g->GetItemText(2, 1), QStringLiteral("数据"));
    EXPECT_EQ(g->GetItemText(1, 4), QStringLiteral("200.00"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(g->GetItemText(2, 4)).hasMatch())
        << g->GetItemText(2, 4).toStdString();
    for (int c : {4, 5})
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(g->GetItemText(3, c)).hasMatch())
            << g->GetItemText(3, c).toStdString();

    theApp.m_nUserLevel = 1;
    v.OnUserLevel();
    EXPECT_EQ(v.m_tabTables->count(), 2);
    EXPECT_TRUE(v.m_bTableShown[0]);
    theApp.m_nUserLevel = 2;
    v.OnUserLevel();
    EXPECT_EQ(v.m_tabTables->count(), 3);
}

TEST_F(ViewFixture, EditDuringTheRunChangesItsRowOnlyAndLosesNoAppendedRow) {
    auto doc = LiveDoc();
    CQEL_VZIVView v(doc.get());
    v.OnInitialUpdate();
    const bool channels[16] = {true, true};
    auto append = [&](int i) {
        Data_Struct row;
        row.m_fControlLoad = row.m_fLoad = 100.0f * (1 + i / 4);
        char t[32];
        std::snprintf(t, sizeof t, "2024-05-01 08:%02d:00", i * 2);
        row.m_strTime = t;
        row.m_fDisp[0] = row.m_fDisp[1] = i * 0.25f;
        doc->AddReading(channels, row, true);
        doc->m_TestData.Recalculate();
    };
    for (int i = 0; i < 5; ++i)
        append(i);
    v.OnTimer(0);
    std::atomic<bool> done{false};
    std::thread source([&] {
        for (int i = 5; i < 25; ++i) {
            append(i);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        done = true;
    });
    // 表2 of the third reading, typed while rows keep arriving.
    const int col = v.BaseColumns() + 1;
    ASSERT_EQ(v.m_pGridDetail->GetItemText(1, col), QStringLiteral("表2"));
    v.m_pGridDetail->SetItemText(2 + 2, col, QStringLiteral("1.50"));
    v.OnGridEndEdit(2 + 2, col);
    while (!done)
        v.OnTimer(0);
    source.join();
    v.OnTimer(0);
    const auto& rows = doc->m_TestData.m_vData;
    ASSERT_EQ(rows.size(), 25u);
    for (int i = 0; i < 25; ++i) {
        EXPECT_FLOAT_EQ(rows[i].m_fDisp[1], i == 2 ? 1.5f : i * 0.25f) << i;
        EXPECT_FLOAT_EQ(rows[i].m_fDisp[0], i * 0.25f) << i;
        EXPECT_EQ(v.m_pGridDetail->GetItemText(2 + i, col),
                  QString::asprintf("%.2f", rows[i].m_fDisp[1] + 0.000052))
            << i;
    }
    const auto& log = doc->m_SavedData.m_vLog;
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].m_nKind, 0);
    EXPECT_EQ(platform::text::GbkToUtf8(log[0].m_szText), "表2: 3行");
    EXPECT_FLOAT_EQ(log[0].m_fOld, 0.5f);
    EXPECT_FLOAT_EQ(log[0].m_fNew, 1.5f);
    EXPECT_EQ(v.m_pGridDetail->IsCellEditable(2 + 24, col), false); // the newest line stays locked
    // The row, level and column commands are greyed during the run.
    for (unsigned id :
         {32819u, 32943u, 32828u, 32988u, 32945u, 32989u, 32820u, 32947u, 32822u, 32823u, 32979u})
        EXPECT_FALSE(v.IsPopupCommandEnabled(id)) << id;
}
