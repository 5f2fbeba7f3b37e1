// A field test that the program lost in the middle of a level (the process killed), continued in
// the assembled program: networking again, File > 恢复工程 on the free box with the test's autosave
// file, start; the test carries on from its last recorded reading to its end, and is saved,
// reopened and reported.
#include "childprocess.h"
#include "journey.h"

#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "execution/networking.h"
#include "execution/nodenet.h"
#include "execution/testrun.h"
#include "grid/gridctrl.h"
#include "platform/core/clock.h"
#include "platform/ui/dialog.h"
#include "setup/wizard.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QTime>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr unsigned ID_NET_WIRED = 32896;
constexpr unsigned ID_RECOVER_PROJECT = 32867;
constexpr double kRunScale = 100.0; // a minute of the test in 0.6 s

int SecondsOfDay(const std::string& text) {
    const QTime time = QTime::fromString(QString::fromStdString(text).section(' ', -1), "HH:mm:ss");
    return time.isValid() ? time.msecsSinceStartOfDay() / 1000 : -1;
}

// The readings of a record as a run keeps them: without the running test's live row, and with
// the minute-0 readings a DBJ15-60 standard leaves out of the shown rows once the test has ended.
RowVector Readings(CQEL_VZIVDoc* doc) {
    auto lock = doc->m_TestData.Lock();
    const CTestData& rec = doc->m_TestData;
    RowVector rows = rec.m_bDBJFiltered ? rec.m_vAllData : rec.m_vData;
    if (rec.HasLiveRow())
        rows.pop_back();
    return rows;
}

// The readings of each level, in order (the zero reading before the first level left out).
std::vector<std::pair<float, int>> ReadingsPerLevel(const RowVector& rows) {
    std::vector<std::pair<float, int>> levels;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (levels.empty() || levels.back().first != rows[i].m_fControlLoad)
            levels.emplace_back(rows[i].m_fControlLoad, 0);
        ++levels.back().second;
    }
    return levels;
}

int ReadingsAt(const RowVector& rows, float level) {
    int n = 0;
    for (size_t i = 1; i < rows.size(); ++i)
        n += rows[i].m_fControlLoad == level;
    return n;
}

// What a test's window shows of its readings: the rows of each control-load cell of the detail
// table (one cell per level where they are merged, one per row where not) and the values of the
// summary's levels (load, minutes in the level and in all, displacement in the level and in all).
struct ShownTables {
    std::vector<int> rowsPerLoadCell;
    std::vector<std::vector<float>> levels;
};

// What the window of an ended test shows: the rows of the detail table and of each of its
// control-load cells, and the load and the minutes (in the level, in all) of each summary line.
struct EndedTables {
    int rows = 0;
    std::vector<int> rowsPerLoadCell;
    std::vector<std::vector<float>> levels;
    bool operator==(const EndedTables&) const = default;
};
std::ostream& operator<<(std::ostream& os, const EndedTables& t) {
    os << t.rows << " rows, per load cell:";
    for (int n : t.rowsPerLoadCell)
        os << ' ' << n;
    os << "; levels:";
    for (const auto& l : t.levels)
        os << " (" << l[0] << ", " << l[1] << " min, " << l[2] << " min)";
    return os;
}

// Where the test is lost: in a level after some of its readings.
struct LostAt {
    const char* name;
    float level;          // 200: the second loading level; 150: the first unloading step
    int readings;         // readings of that level before the loss
    const char* standard; // the standard's code on the scheme page; null: the custom standard, read every
                          // minute. A test under a standard is also run once without being lost.
    const char* clockAt = nullptr; // the time of day ("HH:mm") the run's clock starts at; null: the clock's own
    int type = 0;                  // position in the type list; 1 (uplift): the box's gauges mounted upward
    double scale = kRunScale;      // the run's pace: readings a quarter of an hour apart bear a faster one
};
void PrintTo(const LostAt& l, std::ostream* os) {
    *os << l.name;
}

// A field test on the box simulator that the program loses and recovers.
class RecoveryBase : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        platform::InstallClock(RunClock(kRunScale));
    }
    void TearDown() override {
        Journey::TearDown();
        NetClose(1);
        m_box.End();
        platform::InstallClock(nullptr);
    }
    // The box simulator started and named in Config.ini, the program started and networked on it.
    void StartNetworkedOnTheBox(int type = 0) {
        QStringList args{"--box", "05:1A2B3C4D", "--scale", QString::number(m_runScale)};
        if (type == 1)
            for (const char* g : {"1", "2", "3", "4"})
                args << "--up" << g;
        const QString pty = m_box.StartPaced(QStringLiteral(QEL_BOXSIM_EXE), args).mid(4);
        ASSERT_FALSE(pty.isEmpty());
        platform::InstallClock(RunClock(m_runScale)); // from now on paced by the box's serving
        QFile f(Home() + "Config.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[NetWordInfo]\r\nPoint=1\r\nLimitTime=5\r\nPort=" + pty.toLocal8Bit() + "\r\nNodes=05:1A2B3C4D\r\n");
        f.close();
        ASSERT_TRUE(Start());
        ASSERT_TRUE(NetworkTheBox());
    }
    // The program lost while its box is held silent: the test's window goes without a word (as a
    // killed program's would), its autosave left as it was when the box fell silent; then the box
    // is let go and goes on alone. `autosave` is the test's autosave file.
    void LoseTheProgram(const char* testNo, QString& autosave) {
        autosave = QString::fromStdString(CFileORG::AutosavePath(testNo));
        ASSERT_TRUE(QFileInfo(autosave).isFile()) << autosave.toStdString();
        const QString copy = QDir(Home()).filePath("lost.org");
        ASSERT_TRUE(QFile::copy(autosave, copy));
        ui.Box(IDYES); // 实验正在进行,确定要关闭吗?
        ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE)) << "closing the lost test";
        ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 20000)) << ui.Texts().join(" | ").toStdString();
        QFile::remove(autosave);
        ASSERT_TRUE(QFile::copy(copy, autosave));
        m_box.Signal(SIGCONT);
    }
    // 恢复工程 with the free box and the autosave file: the recovered test.
    CQEL_VZIVDoc* Recover(const QString& autosave) {
        ui.Dialog(IDOK);
        ui.Path(autosave);
        return Command(ID_RECOVER_PROJECT) ? ActiveDoc() : nullptr;
    }
    // Network > wired on the box simulator's terminal, under a clock ten times slower than the
    // run's: the probe of the box then waits long enough for a simulator on a busy machine.
    bool NetworkTheBox() {
        ui.Dialog(IDOK);
        ui.Box(IDOK); // 有线连接正常
        platform::InstallClock(RunClock(10.0));
        const bool done =
            Command(ID_NET_WIRED) && RunUntil([] { return !execution::Networking()->IsBusy(); }, 20000);
        platform::InstallClock(m_clockAt.isValid()
                                   ? RunClock(m_runScale, QDateTime(QDate(2024, 3, 7), m_clockAt))
                                   : RunClock(m_runScale));
        return done && g_bNetworked.load() != 0;
    }

    // File > New: 300 kN in levels of 100 kN, two unloading steps, under the standard (or the
    // custom one, reading every minute).
    bool NewTest(const QString& name, const char* standard, int type = 0) {
        ui.Box(IDYES);
        ui.Dialog([name, standard, type](CDialog& dlg) {
            auto& wizard = static_cast<CWizard&>(dlg);
            if (type != 0) {
                wizard.Page(1)->GetDlgItem(1005)->SetCurSel(type);
                wizard.Page(1)->SendNotify(1005, CBN_SELCHANGE);
            }
            wizard.Page(1)->SetDlgItemText(1001, name);
            wizard.GetDlgItem(1003)->Click();
            CDialog* scheme = wizard.Page(2);
            CDlgItem* standards = scheme->GetDlgItem(1604);
            int pick = standards->GetCount() - 1;
            if (standard)
                for (int i = 0; i < standards->GetCount(); ++i)
                    if (standards->GetLBText(i) == QString::fromUtf8(standard))
                        pick = i;
            standards->SetCurSel(pick);
            scheme->SendNotify(1604, CBN_SELCHANGE);
            scheme->SetDlgItemText(1595, "300");
            scheme->SetDlgItemText(1596, "100");
            scheme->SetDlgItemText(1597, "100");
            if (!standard) {
                for (int id = 1574; id <= 1591; ++id)
                    scheme->SetDlgItemText(id, "1");
                scheme->SetDlgItemText(1592, "2");
                scheme->SetDlgItemText(1593, "3");
            }
            scheme->SetDlgItemText(1594, "2");
            wizard.GetDlgItem(1003)->Click();
            wizard.GetDlgItem(1004)->Click();
        });
        return Command(cmd::ID_FILE_NEW) && ActiveDoc() != nullptr;
    }

    // What the window of an ended (or opened) test shows.
    static EndedTables Ended(CGridCtrl* detail, CGridCtrl* summary) {
        EndedTables ended;
        ended.rows = detail->GetRowCount() - 2;
        const ShownTables shown = Shown(detail, summary, ended.rows);
        ended.rowsPerLoadCell = shown.rowsPerLoadCell;
        for (const auto& level : shown.levels)
            ended.levels.push_back({level[0], level[1], level[2]});
        return ended;
    }

    // What the window shows of the first `readings` readings of its test.
    static ShownTables Shown(CGridCtrl* detail, CGridCtrl* summary, int readings) {
        ShownTables shown;
        for (int r = 2; r < 2 + readings; ++r) {
            const CGridCell* cell = detail->GetCell(r, 0);
            if (cell && !cell->IsCovered())
                shown.rowsPerLoadCell.push_back(cell->GetRowSpan() + 1);
        }
        for (int r = 2; r < summary->GetRowCount() && !Text(summary, r, 1).trimmed().isEmpty(); ++r) {
            std::vector<float> values;
            for (int c = 1; c <= 5; ++c)
                values.push_back(Text(summary, r, c).toFloat());
            shown.levels.push_back(values);
        }
        return shown;
    }

    Child m_box;
    QTime m_clockAt; // where the run's clock starts (invalid: the clock's own start)
    double m_runScale = kRunScale;
};

class RecoveryJourney : public RecoveryBase, public ::testing::WithParamInterface<LostAt> {};

} // namespace

// The test is lost in the middle of a level (its second loading level, or its first unloading
// step); the program, started again, networks the box and recovers the test from its autosave
// file: the recovered window shows every reading taken before the loss as the running window
// showed it (control loads merged per level, the summary's durations and displacements), the start continues the
// level where it was (a loading level's earlier readings count towards its stability), the test
// runs on to its end; the file saved then holds each reading once, in time order, and opens again
// with the levels of the run; the autosave file holds the test as it ended. Under a DBJ15-60
// standard (whose ended test leaves each level's minute-0 reading out of its shown rows) the
// recovered test comes to what the same test never lost came to: the same readings per level, the
// same rows shown of them and the same level durations, and so does its saved file, opened again.
// A test begun late in the evening and lost just after midnight goes on with its readings dated
// the next day, after those of the evening.
TEST_P(RecoveryJourney, TestLostMidLevelIsRecoveredFromItsAutosaveAndRunsToItsEnd) {
    const LostAt lost = GetParam();
    m_runScale = lost.scale;
    if (lost.clockAt)
        m_clockAt = QTime::fromString(QString::fromLatin1(lost.clockAt), "HH:mm");
    ASSERT_NO_FATAL_FAILURE(StartNetworkedOnTheBox(lost.type));

    // The same test never lost, run to its end: what the recovered test is to come to.
    std::vector<std::pair<float, int>> unlostReadings;
    EndedTables unlost;
    if (lost.standard) {
        ASSERT_TRUE(NewTest(QStringLiteral("R6"), lost.standard)) << ui.Texts().join(" | ").toStdString();
        CQEL_VZIVDoc* whole = ActiveDoc();
        ASSERT_TRUE(StartRunAdvancingByItself(true, true));
        ASSERT_TRUE(RunUntil([whole] { return whole->m_bTestEnded == 1 && !whole->m_bRunning; }, 600000))
            << "rows " << Readings(whole).size() << " | " << ui.Texts().join(" | ").toStdString();
        ASSERT_TRUE(RunUntil([&] { return ui.Texts().last().startsWith(QStringLiteral("恭喜")); }, 5000));
        Pump(1500);
        unlostReadings = ReadingsPerLevel(Readings(whole));
        unlost = Ended(DetailGrid(), SummaryGrid());
        ui.Path(QDir(Home()).filePath("R6.QEL"));
        ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
        ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
        ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 10000)) << ui.Texts().join(" | ").toStdString();
        std::printf("[ journey  ] never lost: %s\n", ::testing::PrintToString(unlost).c_str());
    }

    ASSERT_TRUE(NewTest(QStringLiteral("R7"), lost.standard, lost.type));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr) << ui.Texts().join(" | ").toStdString();
    ASSERT_TRUE(StartRunAdvancingByItself(lost.level == 150 /* lost in the unloading */, false));
    ASSERT_TRUE(RunUntilSeen([&] { return ReadingsAt(Readings(doc), lost.level) >= lost.readings; }, 300000));

    // The program dies: the box goes silent first, so that what the autosave holds is what the
    // window showed; then the test's window goes without a word (as a killed program's would).
    m_box.Signal(SIGSTOP);
    Pump(400);
    const RowVector before = Readings(doc);
    if (lost.clockAt) {
        ASSERT_LT(SecondsOfDay(before.back().m_strTime), 3600) << "lost just after midnight: " << before.back().m_strTime.str();
        ASSERT_GT(SecondsOfDay(before[1].m_strTime), 23 * 3600) << "begun before midnight";
    }
    // What the running window shows once its refresh has taken the last reading.
    const QString lastTime = QString::fromStdString(before.back().m_strTime).right(8);
    ASSERT_TRUE(RunUntil([&] { return Text(DetailGrid(), 1 + int(before.size()), 1) == lastTime; }, 3000));
    ShownTables running = Shown(DetailGrid(), SummaryGrid(), int(before.size()));
    bool liveRowShown = false;
    {
        auto lock = doc->m_TestData.Lock();
        liveRowShown = doc->m_TestData.HasLiveRow();
    }
    if (liveRowShown && !running.rowsPerLoadCell.empty()) {
        // The newest reading between two scheduled ones was shown as the level's last line and
        // counted in its minutes; it is no recorded reading, so a recovered test has no such line.
        running.rowsPerLoadCell.back() -= 1;
    }
    QString autosave;
    ASSERT_NO_FATAL_FAILURE(LoseTheProgram("R7", autosave));
    const int levelReadingsBefore = ReadingsAt(before, lost.level);
    std::printf("[ journey  ] lost after %zu readings, %d at %.0f kN\n", before.size(), levelReadingsBefore,
                double(lost.level));

    // 恢复工程: the free box, then the test's autosave file, in the folder the file dialog opens.
    ASSERT_TRUE(IsEnabled(ID_RECOVER_PROJECT));
    ui.Dialog(IDOK);
    ui.Path(autosave);
    ASSERT_TRUE(Command(ID_RECOVER_PROJECT));
    const auto shown = ui.Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(QFileInfo(shown.back().path).absolutePath(), QFileInfo(autosave).absolutePath());
    EXPECT_EQ(QDir(shown.back().folder).absolutePath(), QFileInfo(autosave).absolutePath())
        << "the file dialog opens where the autosave files are";
    CQEL_VZIVDoc* back = ActiveDoc();
    ASSERT_NE(back, nullptr) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(back->m_bLiveTest, 1);
    EXPECT_EQ(back->m_bRecovery, 1);
    EXPECT_EQ(back->m_nNodeAddr, 0x05);
    ASSERT_EQ(theApp.m_NodeTable.size(), 1u);
    EXPECT_EQ(theApp.m_NodeTable[0].m_pDoc, back) << "the box is taken by the recovered test";
    {
        const RowVector rows = Readings(back);
        ASSERT_EQ(rows.size(), before.size()) << "every reading taken before the loss";
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].m_fControlLoad, before[i].m_fControlLoad) << "row " << i;
            EXPECT_EQ(SecondsOfDay(rows[i].m_strTime), SecondsOfDay(before[i].m_strTime)) << "row " << i;
            EXPECT_FLOAT_EQ(rows[i].m_fDisp[0], before[i].m_fDisp[0]) << "row " << i;
        }
    }
    Pump(1200);
    ASSERT_NE(DetailGrid(), nullptr);
    EXPECT_EQ(DetailGrid()->GetRowCount(), 2 + int(before.size())) << "the recovered readings are shown";
    // As the running window showed them: a control-load cell per level, and the summary's level
    // durations from the readings' times (shown in whole minutes until the test runs again).
    const ShownTables recovered = Shown(DetailGrid(), SummaryGrid(), int(before.size()));
    EXPECT_EQ(recovered.rowsPerLoadCell, running.rowsPerLoadCell);
    // Loads and displacements as shown. The running window counts a level's minutes from its
    // readings' times, rounded up (a reading late by a second on a busy machine, or the newest
    // reading between two scheduled ones, adds one); the recovered one counts the scheduled
    // minutes of its readings until the test runs again.
    ASSERT_EQ(recovered.levels.size(), running.levels.size());
    for (size_t k = 0; k < running.levels.size(); ++k) {
        const std::vector<float>& r = running.levels[k];
        const std::vector<float>& v = recovered.levels[k];
        EXPECT_EQ(v[0], r[0]) << "level " << k;
        EXPECT_EQ(v[3], r[3]) << "level " << k;
        EXPECT_EQ(v[4], r[4]) << "level " << k;
        EXPECT_GE(r[1], v[1]) << "level " << k;
        EXPECT_LE(r[1], v[1] + 1) << "level " << k;
        EXPECT_GE(r[2], v[2]) << "level " << k;
    }

    // Start: the test goes on to its end.
    ASSERT_TRUE(StartRunAdvancingByItself(true, true));
    ASSERT_TRUE(RunUntil([back] { return back->m_bTestEnded == 1 && !back->m_bRunning; }, 600000))
        << "rows " << Readings(back).size() << ", level " << back->m_nLevelLoad.load() << " | "
        << ui.Texts().join(" | ").toStdString();
    ASSERT_TRUE(RunUntil([&] { return ui.Texts().last().startsWith(QStringLiteral("恭喜")); }, 5000));
    Pump(1500);
    const EndedTables ended = Ended(DetailGrid(), SummaryGrid());
    if (lost.standard) {
        // As the test never lost: the readings of each level, the rows shown of them (each level's
        // minute-0 reading left out once) and the levels' durations. The level it was lost in holds
        // the standard's time again from the continuation: the readings it takes on are shown too.
        const auto perLevel = ReadingsPerLevel(Readings(back));
        SCOPED_TRACE(::testing::PrintToString(ended) + " | never lost: " + ::testing::PrintToString(unlost));
        ASSERT_EQ(perLevel.size(), unlostReadings.size());
        ASSERT_EQ(ended.rowsPerLoadCell.size(), unlost.rowsPerLoadCell.size());
        ASSERT_EQ(ended.levels.size(), unlost.levels.size());
        int more = 0;
        for (size_t k = 0; k < perLevel.size(); ++k) {
            EXPECT_EQ(perLevel[k].first, unlostReadings[k].first) << "level " << k;
            EXPECT_EQ(ended.levels[k][0], unlost.levels[k][0]) << "level " << k;
            const int extra = perLevel[k].second - unlostReadings[k].second;
            EXPECT_EQ(ended.rowsPerLoadCell[k] - unlost.rowsPerLoadCell[k], extra) << "level " << k;
            if (perLevel[k].first == lost.level) {
                EXPECT_GE(extra, 0);
                EXPECT_GE(ended.levels[k][1], unlost.levels[k][1]) << "level " << k;
            } else {
                EXPECT_EQ(extra, 0) << "level " << k;
                EXPECT_EQ(ended.levels[k][1], unlost.levels[k][1]) << "level " << k;
            }
            more += extra;
        }
        EXPECT_EQ(ended.rows, unlost.rows + more);
    }

    // Each reading once, in time order: the readings from before the loss as they were, then the
    // continued ones.
    const RowVector rows = Readings(back);
    ASSERT_GT(rows.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(rows[i].m_fControlLoad, before[i].m_fControlLoad) << "row " << i;
        EXPECT_EQ(rows[i].m_strTime, before[i].m_strTime) << "row " << i;
    }
    // Each gauge carries on from its last recorded displacement (upward gauges too).
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(rows[before.size()].m_fDisp[c], before.back().m_fDisp[c], 0.3f)
            << "gauge " << c + 1 << " at the first continued reading " << rows[before.size()].m_strTime.str();
    {
        // in the order of their dates and times: a reading past midnight is dated the next day
        auto lock = back->m_TestData.Lock();
        const FullTimes full = back->m_TestData.FullTimeTexts();
        ASSERT_EQ(full.size(), back->m_TestData.m_vData.size());
        for (size_t i = 2; i < full.size(); ++i)
            EXPECT_GT(full[i].str(), full[i - 1].str()) << "row " << i;
    }
    std::vector<float> levels;
    for (size_t i = 1; i < rows.size(); ++i)
        if (levels.empty() || levels.back() != rows[i].m_fControlLoad)
            levels.push_back(rows[i].m_fControlLoad);
    EXPECT_EQ(levels, (std::vector<float>{100, 200, 300, 150, 0}));
    EXPECT_GT(ReadingsAt(rows, lost.level), levelReadingsBefore);
    // A loading level that was lost takes no more readings than the levels that ran through: its
    // readings before the loss counted towards its stability (with the custom standard, whose
    // levels hold no longer than a reading's interval).
    if (lost.level == 200 && !lost.standard) {
        EXPECT_LE(ReadingsAt(rows, 200), std::max(ReadingsAt(rows, 100), ReadingsAt(rows, 300)))
            << "readings at 100, 200, 300 kN: " << ReadingsAt(rows, 100) << ", " << ReadingsAt(rows, 200) << ", "
            << ReadingsAt(rows, 300);
    }

    // Saved (beside the autosave file it was recovered from, as a test file), closed and opened
    // again: the same readings, and a line per level in the summary.
    const QString path = QFileInfo(autosave).path() + "/R7.QEL";
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(QFileInfo(path).isFile()) << ui.Texts().join(" | ").toStdString();
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 10000)) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(theApp.m_NodeTable[0].m_pDoc, nullptr) << "the box is free again";
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    CQEL_VZIVDoc* reopened = ActiveDoc();
    ASSERT_NE(reopened, nullptr) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(reopened->m_bAnalysisDoc, 1);
    const RowVector saved = Readings(reopened);
    ASSERT_EQ(saved.size(), rows.size());
    EXPECT_EQ(ReadingsPerLevel(saved), ReadingsPerLevel(rows));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(SecondsOfDay(saved[i].m_strTime), SecondsOfDay(rows[i].m_strTime)) << "row " << i;
    CGridCtrl* summary = SummaryGrid();
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(summary->GetRowCount(), 2 + int(levels.size()));
    for (size_t k = 0; k < levels.size(); ++k)
        EXPECT_EQ(Text(summary, 2 + int(k), 1).toFloat(), levels[k]) << "level " << k;
    EXPECT_EQ(Ended(DetailGrid(), summary), ended) << "the saved test shows what the ended test showed";

    // Had the program been lost once the test ended (in the save, say), the autosave file would
    // hold the whole test, the closing readings of the last unloading step included.
    ui.Path(autosave);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_NE(ActiveDoc(), reopened);
    const RowVector autosaved = Readings(ActiveDoc());
    ASSERT_EQ(autosaved.size(), rows.size()) << "last reading in the autosave file: "
                                             << (autosaved.empty() ? "" : autosaved.back().m_strTime);
    EXPECT_EQ(ReadingsPerLevel(autosaved), ReadingsPerLevel(rows));
    EXPECT_EQ(SecondsOfDay(autosaved.back().m_strTime), SecondsOfDay(rows.back().m_strTime));
}

class LevelChangeRecoveryJourney : public RecoveryJourney {};

// The operator commands the next level and the level takes long to be reached (here the box, once
// the command has taken the level's closing reading, acknowledges its commands but answers no
// reading, so the test thread never sees the load): that closing reading, shown in the window at
// once, is already in the autosave file, so a program lost before the next level is reached keeps
// it.
TEST_F(LevelChangeRecoveryJourney, ClosingReadingOfTheNextLevelCommandIsAutosavedBeforeTheLevelIsReached) {
    constexpr unsigned ID_NEXT_LEVEL = 32854;
    ASSERT_NO_FATAL_FAILURE(StartNetworkedOnTheBox());
    ASSERT_TRUE(NewTest(QStringLiteral("R9"), nullptr));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(StartRunAdvancingByItself(false, false));

    // A loading level held with two readings of its own.
    float level = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            level = float(doc->m_nLevelLoad.load());
            return !doc->m_bAddingLoad && level < 300 && ReadingsAt(Readings(doc), level) >= 2;
        },
        300000));
    ui.Box(IDOK); // 确定要进入下级荷载？
    ASSERT_TRUE(Command(ID_NEXT_LEVEL)); // the closing reading taken at the confirmation
    m_box.Write("fault ackonly on\n");
    ASSERT_TRUE(RunUntil([&] { return doc->m_nNextLevelBusy == 0; }, 10000)) << ui.Texts().join(" | ").toStdString();
    Pump(300);
    const RowVector shown = Readings(doc);
    ASSERT_EQ(doc->m_nLevelLoad, int(level) + 100);
    ASSERT_EQ(doc->m_bAddingLoad, 1) << "the next level is still being loaded";
    ASSERT_EQ(shown.back().m_fControlLoad, level) << "the level's closing reading";
    std::printf("[ journey  ] level %.0f left after %d readings, closing reading %s\n", double(level),
                ReadingsAt(shown, level), shown.back().m_strTime.c_str());

    const QString autosave = QString::fromStdString(CFileORG::AutosavePath("R9"));
    ui.Path(autosave);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_NE(ActiveDoc(), doc);
    const RowVector autosaved = Readings(ActiveDoc());
    ASSERT_EQ(autosaved.size(), shown.size()) << "last reading in the autosave file: "
                                              << (autosaved.empty() ? "" : autosaved.back().m_strTime);
    EXPECT_EQ(autosaved.back().m_strTime, shown.back().m_strTime);
    EXPECT_EQ(autosaved.back().m_fControlLoad, level);

    m_box.Write("fault ackonly off\n");
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ui.Box(IDYES); // 实验正在进行,确定要关闭吗?
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 20000)) << ui.Texts().join(" | ").toStdString();
}

// The program is lost while the jack is being loaded on to the next level the operator commanded:
// the box goes on loading to that level by itself. The autosave file ends with the closing
// reading of the level left; once the test is continued, the level left takes no reading under
// the next level's load, and the test goes on at the next level.
TEST_F(LevelChangeRecoveryJourney, TestLostWhileLoadingTheNextLevelGoesOnAtThatLevel) {
    constexpr unsigned ID_NEXT_LEVEL = 32854;
    ASSERT_NO_FATAL_FAILURE(StartNetworkedOnTheBox());
    ASSERT_TRUE(NewTest(QStringLiteral("R10"), nullptr));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(StartRunAdvancingByItself(false, false));
    ASSERT_TRUE(RunUntil(
        [&] { return !doc->m_bAddingLoad && doc->m_nLevelLoad == 100 && ReadingsAt(Readings(doc), 100) >= 2; },
        300000));
    {
        // The box's time is held at most 10 s ahead of what a watching thread has seen until the
        // command has told the box the next level, and there until the box is stopped: the
        // command takes its closing reading and its worker tells the box the next level (some
        // 5 s of the box's time, longer when the machine starves the program's threads), and the
        // jack (6 kN/s from the run command on, the worker's last exchange) stays short of the
        // next level, however late this thread sees the worker done on a busy machine.
        boxsim::SharedTime* shared = boxsim::PacedTime();
        ASSERT_NE(shared, nullptr);
        boxsim::WakeClaim hold(shared);
        ASSERT_TRUE(hold.Held());
        std::atomic<bool> watching{true};
        hold.WakeAt(shared->nowMs.load() + 10000);
        std::thread watcher([&] {
            int64_t end = shared->nowMs.load() + 10000;
            while (watching.load() && !(doc->m_nLevelLoad.load() == 200 && doc->m_nNextLevelBusy.load() == 0)) {
                if (const int64_t now = shared->nowMs.load(); now > end - 5000)
                    hold.WakeAt(end = now + 10000);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        ui.Box(IDOK); // 确定要进入下级荷载？
        const bool commanded = Command(ID_NEXT_LEVEL);
        const bool told = commanded && RunUntil([&] { return doc->m_nNextLevelBusy == 0; }, 10000);
        watching = false;
        watcher.join();
        ASSERT_TRUE(commanded);
        ASSERT_TRUE(told) << ui.Texts().join(" | ").toStdString();
        ASSERT_EQ(doc->m_nLevelLoad, 200);
        // Lost while the jack is on its way: the box is told the level and loads on without the
        // program.
        m_box.Signal(SIGSTOP);
    }
    Pump(300);
    ASSERT_EQ(doc->m_bAddingLoad, 1) << "the next level is still being loaded";
    QString autosave;
    ASSERT_NO_FATAL_FAILURE(LoseTheProgram("R10", autosave));
    // A minute of the box's own time: the jack reaches the next level, however slowly the box is
    // served meanwhile.
    const qint64 lostAt = platform::CurrentClock().TickMs();
    ASSERT_TRUE(RunUntil([&] { return platform::CurrentClock().TickMs() - lostAt >= 60000; }, 60000));

    CQEL_VZIVDoc* back = Recover(autosave);
    ASSERT_NE(back, nullptr) << ui.Texts().join(" | ").toStdString();
    const RowVector before = Readings(back);
    ASSERT_EQ(before.back().m_fControlLoad, 100.0f) << "the autosave ends with the level left";
    ASSERT_TRUE(StartRunAdvancingByItself(false, false));
    ASSERT_TRUE(RunUntil([&] { return ReadingsAt(Readings(back), 200) >= 2; }, 300000))
        << ui.Texts().join(" | ").toStdString();
    const RowVector rows = Readings(back);
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i].m_fControlLoad == 100.0f) {
            EXPECT_LT(rows[i].m_fLoad, 110.0f) << "a reading of the 100 kN level at " << rows[i].m_fLoad << " kN, row "
                                               << i << " (" << rows[i].m_strTime.str() << ")";
        }
    EXPECT_EQ(ReadingsAt(rows, 100), ReadingsAt(before, 100)) << "the level left takes no more readings";
    ASSERT_GT(rows.size(), before.size());
    EXPECT_EQ(rows[before.size()].m_fControlLoad, 200.0f) << "the continued test goes on at the next level";

    ui.Box(IDYES); // 实验正在进行,确定要关闭吗?
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 20000)) << ui.Texts().join(" | ").toStdString();
}

// The same in the unloading: lost once an unloading step has ended and the pump unloads on to the
// next step by itself, the continued test takes no reading of the step left under the next
// step's load.
TEST_F(LevelChangeRecoveryJourney, TestLostWhileUnloadingToTheNextStepGoesOnAtThatStep) {
    ASSERT_NO_FATAL_FAILURE(StartNetworkedOnTheBox());
    ASSERT_TRUE(NewTest(QStringLiteral("R11"), nullptr));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(StartRunAdvancingByItself(true, false));
    // The step of 150 kN over, the pump on its way to 0.
    const auto newest = [](CQEL_VZIVDoc* d) {
        auto lock = d->m_TestData.Lock();
        return d->m_TestData.m_vData.empty() ? Data_Struct{} : d->m_TestData.m_vData.back();
    };
    ASSERT_TRUE(
        RunUntilSeen([&] { return ReadingsAt(Readings(doc), 150) >= 2 && newest(doc).m_fControlLoad == 0.0f; }, 300000));
    m_box.Signal(SIGSTOP);
    Pump(300);
    QString autosave;
    ASSERT_NO_FATAL_FAILURE(LoseTheProgram("R11", autosave));
    Pump(1500);

    CQEL_VZIVDoc* back = Recover(autosave);
    ASSERT_NE(back, nullptr) << ui.Texts().join(" | ").toStdString();
    const RowVector before = Readings(back);
    ASSERT_EQ(before.back().m_fControlLoad, 150.0f) << "the autosave ends with the step left";
    ASSERT_TRUE(StartRunAdvancingByItself(true, true));
    ASSERT_TRUE(RunUntil([back] { return back->m_bTestEnded == 1 && !back->m_bRunning; }, 300000))
        << ui.Texts().join(" | ").toStdString();
    ASSERT_TRUE(RunUntil([&] { return ui.Texts().last().startsWith(QStringLiteral("恭喜")); }, 5000));
    const RowVector rows = Readings(back);
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i].m_fControlLoad == 150.0f) {
            EXPECT_GT(rows[i].m_fLoad, 140.0f) << "a reading of the 150 kN step at " << rows[i].m_fLoad << " kN, row "
                                               << i << " (" << rows[i].m_strTime.str() << ")";
        }
    EXPECT_EQ(ReadingsAt(rows, 150), ReadingsAt(before, 150)) << "the step left takes no more readings";
    ASSERT_GT(rows.size(), before.size());
    EXPECT_EQ(rows[before.size()].m_fControlLoad, 0.0f) << "the continued test goes on at the next step";
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 20000)) << ui.Texts().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryJourney,
                         ::testing::Values(LostAt{"in_a_loading_level", 200, 3, nullptr},
                                           LostAt{"in_an_unloading_step", 150, 2, nullptr},
                                           LostAt{"dbj_in_a_loading_level", 200, 3, "DBJ15-60-2008快速", nullptr, 0, 2400},
                                           LostAt{"just_after_midnight", 200, 3, nullptr, "23:51"},
                                           LostAt{"uplift_in_a_loading_level", 200, 3, nullptr, nullptr, 1},
                                           LostAt{"self_balanced_in_a_loading_level", 200, 3, nullptr, nullptr, 3}),
                         [](const ::testing::TestParamInfo<LostAt>& info) { return std::string(info.param.name); });

namespace {

// Where a cyclic horizontal test is lost.
struct CyclicLostAt {
    const char* name;
    float level;  // the control load of the newest reading the loss leaves in the autosave file
    int readings; // readings of that level before the loss
    bool loadingOn = false; // lost once the level's last reading was taken, the jack on its way to the next level
    bool atUnloadQuestion = false; // lost at the question whether to unload, the last level's readings taken
};
void PrintTo(const CyclicLostAt& l, std::ostream* os) {
    *os << l.name;
}

std::vector<CZtable_Struct> CycleRows(CQEL_VZIVDoc* doc) {
    auto lock = doc->m_TestData.Lock();
    return doc->m_TestData.m_vCZtable;
}

// Load, cycle index and cumulative minutes of each cycle row, in one line.
std::string Describe(const std::vector<CZtable_Struct>& rows) {
    std::string out;
    for (const CZtable_Struct& r : rows)
        out += "(" + std::to_string(int(r.m_fLoad)) + " kN, cycle " + std::to_string(r.m_nCycle) + ", " +
               std::to_string(r.m_nMinutes) + "/" + std::to_string(r.m_nTotalMinutes) + " min) ";
    return out;
}

class CyclicRecoveryJourney : public RecoveryBase, public ::testing::WithParamInterface<CyclicLostAt> {
protected:
    // File > New: a horizontal pile by the cyclic method under JGJ106-2014 (its levels held a fixed
    // time), 300 kN in levels of 100 kN, unloaded in two steps.
    bool NewCyclicTest(const QString& name) {
        ui.Box(IDYES);
        ui.Dialog([name](CDialog& dlg) {
            auto& wizard = static_cast<CWizard&>(dlg);
            CDialog* info = wizard.Page(1);
            info->GetDlgItem(1005)->SetCurSel(10);
            info->SendNotify(1005, CBN_SELCHANGE);
            info->GetDlgItem(1609)->SetCurSel(0);
            info->SendNotify(1609, CBN_SELCHANGE);
            info->SetDlgItemText(1001, name);
            wizard.GetDlgItem(1003)->Click();
            CDialog* scheme = wizard.Page(2);
            CDlgItem* standards = scheme->GetDlgItem(1604);
            for (int i = 0; i < standards->GetCount(); ++i)
                if (standards->GetLBText(i) == QStringLiteral("JGJ106-2014"))
                    standards->SetCurSel(i);
            scheme->SendNotify(1604, CBN_SELCHANGE);
            scheme->SetDlgItemText(1595, "300");
            scheme->SetDlgItemText(1596, "100");
            scheme->SetDlgItemText(1597, "100");
            scheme->SetDlgItemText(1594, "2");
            wizard.GetDlgItem(1003)->Click();
            wizard.GetDlgItem(1004)->Click();
        });
        return Command(cmd::ID_FILE_NEW) && ActiveDoc() != nullptr && ActiveDoc()->IsHorizontalCyclicTest();
    }
    // Started with the levels advancing by themselves and unloaded by the pump; run to its end
    // (the minute-0 question answered Yes, the completion message acknowledged).
    bool RunToTheEnd(CQEL_VZIVDoc* doc) {
        if (!StartRunAdvancingByItself(true, false))
            return false;
        ui.Box(IDYES); // 是否显示加/卸载第0分钟读数?
        ui.Box(IDOK);
        return RunUntil([doc] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, 600000) &&
               RunUntil([&] { return ui.Texts().last().startsWith(QStringLiteral("恭喜")); }, 5000);
    }
};

} // namespace

// A cyclic horizontal test whose levels are held a fixed time is lost at a moment of its run (in
// a level after its first reading, right after a level's last reading with the jack on its way
// to the next level, at the question whether to unload once the last level has ended, in the
// unloading) and recovered from its autosave file: the continued test files each reading under
// its own level, takes each level once, reads no level at its minute 0 twice and holds no ended
// level again, and ends with the cycle table of the same test never lost: a row per load level
// with its cycle index, minutes that only grow, and the same rows in the file saved and opened
// again.
TEST_P(CyclicRecoveryJourney, LostCyclicTestGoesOnWithItsLevelsAndCycleTable) {
    const CyclicLostAt lost = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartNetworkedOnTheBox());

    // The same test never lost.
    ASSERT_TRUE(NewCyclicTest(QStringLiteral("C6"))) << ui.Texts().join(" | ").toStdString();
    CQEL_VZIVDoc* whole = ActiveDoc();
    ASSERT_TRUE(RunToTheEnd(whole)) << ui.Texts().join(" | ").toStdString();
    const auto unlostLevels = ReadingsPerLevel(Readings(whole));
    const std::vector<CZtable_Struct> unlostCycles = CycleRows(whole);
    std::printf("[ journey  ] never lost: %s\n", Describe(unlostCycles).c_str());
    ui.Path(QDir(Home()).filePath("C6.QEL"));
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 10000)) << ui.Texts().join(" | ").toStdString();

    ASSERT_TRUE(NewCyclicTest(QStringLiteral("C7")));
    CQEL_VZIVDoc* doc = ActiveDoc();
    bool asked = false;
    if (lost.atUnloadQuestion) {
        // The program dies while it asks whether to unload: the box falls silent first.
        ui.Dialog([](CDialog& dlg) {
            dlg.CheckRadioButton(1007, 1008, 1008);
            dlg.GetDlgItem(IDOK)->Click();
        });
        ui.Dialog([&](CDialog& dlg) {
            m_box.Signal(SIGSTOP);
            asked = true;
            dlg.CheckRadioButton(1007, 1008, 1008);
            dlg.GetDlgItem(IDOK)->Click();
        });
        ASSERT_TRUE(Command(32887));
    } else {
        ASSERT_TRUE(StartRunAdvancingByItself(lost.level == 150 /* lost in the unloading */, false));
    }
    ASSERT_TRUE(RunUntilSeen(
        [&] {
            if (lost.atUnloadQuestion)
                return asked;
            // the readings kept (the live row of a level being loaded is none of them)
            const RowVector kept = Readings(doc);
            if (ReadingsAt(kept, lost.level) < lost.readings || kept.back().m_fControlLoad != lost.level)
                return false;
            return !lost.loadingOn || (doc->m_nLevelLoad > int(lost.level) && doc->m_bAddingLoad);
        },
        300000));
    m_box.Signal(SIGSTOP);
    Pump(300);
    const RowVector before = Readings(doc);
    ASSERT_EQ(before.back().m_fControlLoad, lost.level);
    ASSERT_EQ(ReadingsAt(before, lost.level), lost.readings);
    if (lost.loadingOn) {
        ASSERT_EQ(doc->m_bAddingLoad, 1) << "the next level is still being loaded";
    }
    QString autosave;
    ASSERT_NO_FATAL_FAILURE(LoseTheProgram("C7", autosave));
    Pump(1500);

    ui.Dialog(IDOK);
    ui.Path(autosave);
    ui.Box(IDYES); // 是否显示加/卸载第0分钟读数?
    CQEL_VZIVDoc* back = Command(ID_RECOVER_PROJECT) ? ActiveDoc() : nullptr;
    ASSERT_NE(back, nullptr) << ui.Texts().join(" | ").toStdString();
    ASSERT_EQ(Readings(back).size(), before.size()) << "every reading taken before the loss";
    std::printf("[ journey  ] lost after %zu readings, the newest at %.0f kN\n", before.size(), double(lost.level));
    ASSERT_TRUE(RunToTheEnd(back)) << "rows " << Readings(back).size() << ", level "
                                         << back->m_nLevelLoad.load() << " | " << ui.Texts().join(" | ").toStdString();

    const RowVector rows = Readings(back);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(rows[i].m_fControlLoad, before[i].m_fControlLoad) << "row " << i;
        EXPECT_EQ(rows[i].m_strTime, before[i].m_strTime) << "row " << i;
    }
    // Each level once, in the order of the scheme, with as many readings as the level took in
    // the test never lost: one at its minute 0, one as it ended.
    const auto levels = ReadingsPerLevel(rows);
    SCOPED_TRACE("lost: " + Describe(CycleRows(back)) + "| never lost: " + Describe(unlostCycles));
    ASSERT_EQ(levels.size(), unlostLevels.size());
    for (size_t k = 0; k < levels.size(); ++k) {
        EXPECT_EQ(levels[k].first, unlostLevels[k].first) << "level " << k;
        EXPECT_EQ(levels[k].second, unlostLevels[k].second) << "readings of level " << levels[k].first;
    }
    // Every reading under the load of its level (each level is reached before it is read).
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].m_fControlLoad > 0.1f) {
            EXPECT_NEAR(rows[i].m_fLoad, rows[i].m_fControlLoad, 10.0f)
                << "row " << i << " (" << rows[i].m_strTime.str() << ")";
        }
    }

    // The cycle table: a row per load level with its cycle index, as the test never lost has
    // it; the minutes grow from row to row.
    const std::vector<CZtable_Struct> cycles = CycleRows(back);
    ASSERT_EQ(cycles.size(), unlostCycles.size());
    for (size_t k = 0; k < cycles.size(); ++k) {
        EXPECT_EQ(cycles[k].m_fLoad, unlostCycles[k].m_fLoad) << "cycle row " << k;
        EXPECT_EQ(cycles[k].m_nCycle, unlostCycles[k].m_nCycle) << "cycle row " << k;
        if (k > 0) {
            EXPECT_GT(cycles[k].m_nTotalMinutes, cycles[k - 1].m_nTotalMinutes) << "cycle row " << k;
        }
    }
    CGridCtrl* summary = SummaryGrid();
    ASSERT_NE(summary, nullptr);
    std::vector<QStringList> shown;
    for (int r = 3; r < summary->GetRowCount() && !Text(summary, r, 1).trimmed().isEmpty(); ++r)
        shown.push_back(Row(summary, r));
    ASSERT_EQ(shown.size(), cycles.size());

    // Saved, closed and opened again: the same readings and the same cycle table.
    const QString path = QFileInfo(autosave).path() + "/C7.QEL";
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 10000)) << ui.Texts().join(" | ").toStdString();
    ui.Path(path);
    ui.Box(IDYES); // 是否显示加/卸载第0分钟读数?
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    CQEL_VZIVDoc* reopened = ActiveDoc();
    ASSERT_NE(reopened, nullptr) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(ReadingsPerLevel(Readings(reopened)), levels);
    const std::vector<CZtable_Struct> savedCycles = CycleRows(reopened);
    ASSERT_EQ(savedCycles.size(), cycles.size());
    for (size_t k = 0; k < cycles.size(); ++k) {
        EXPECT_EQ(savedCycles[k].m_fLoad, cycles[k].m_fLoad) << "cycle row " << k;
        EXPECT_EQ(savedCycles[k].m_nCycle, cycles[k].m_nCycle) << "cycle row " << k;
        EXPECT_EQ(savedCycles[k].m_nTotalMinutes, cycles[k].m_nTotalMinutes) << "cycle row " << k;
        EXPECT_FLOAT_EQ(savedCycles[k].m_fLoaded, cycles[k].m_fLoaded) << "cycle row " << k;
        EXPECT_FLOAT_EQ(savedCycles[k].m_fResidual, cycles[k].m_fResidual) << "cycle row " << k;
    }
    for (size_t k = 0; k < shown.size(); ++k)
        EXPECT_EQ(Row(SummaryGrid(), 3 + int(k)), shown[k]) << "summary line " << k;
}

INSTANTIATE_TEST_SUITE_P(Recovery, CyclicRecoveryJourney,
                         ::testing::Values(CyclicLostAt{"after_the_first_reading_of_a_level", 200, 1},
                                           CyclicLostAt{"after_a_levels_last_reading", 100, 2, true},
                                           CyclicLostAt{"at_the_unloading_question", 300, 2, false, true},
                                           CyclicLostAt{"in_the_unloading", 150, 1}),
                         [](const ::testing::TestParamInfo<CyclicLostAt>& info) { return std::string(info.param.name); });
