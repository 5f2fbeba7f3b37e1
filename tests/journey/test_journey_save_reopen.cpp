// A recorded test saved and opened again is the same test: every table cell the window shows, the
// curves' points and axes, the test's setup, the modification log and the report numbers. Per
// recorded test of every file generation that opens, through Save as in the test-file layout and
// in the box-file layout and through Save over the opened file; and a test edited after a save.
#include "journey.h"
#include "reportcatcher.h"
#include "reportlines.h"

#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "grid/gridctrl.h"
#include "shell/childframe.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTabBar>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace {

// What a user sees of one open test, part by part (each part a list of lines).
using Seen = std::map<std::string, QStringList>;

QString Number(float v) {
    return QString::number(double(v), 'g', 9);
}

QStringList Points(const std::vector<Dot_Struct>& dots) {
    QStringList out;
    for (const Dot_Struct& d : dots)
        out << Number(d.x) + "," + Number(d.y);
    return out;
}

// The recorded test files that open: every fixture of the four generations but the damaged
// files, which the program refuses.
QStringList RecordedFixtures() {
    // Files the program refuses: heads of no layout it reads, a debugging build's files, a text
    // file too short to hold a test.
    static const QStringList refused{"header_empty_model.qel", "header_vz1.qel", "header_vziv.org",
                                     "vz6_not_qel.qel", "text_15_lines.qel"};
    // A box test without readings whose header names gauges of no group: the view leaves them
    // out while the reports list them, and a save gives them a group.
    static const QStringList groupless{"box_header_only.org"};
    QStringList out;
    for (const char* folder : {"vz5a", "vz6", "orgbox", "text"}) {
        const QDir dir(QStringLiteral(QEL_FIXTURES_DIR "/") + folder);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            if (!name.contains("damaged") && !refused.contains(name) && !groupless.contains(name))
                out << QString::fromLatin1(folder) + "/" + name;
    }
    return out;
}

} // namespace

class SaveReopenJourney : public Journey {
protected:
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("file");
        Journey::TearDown();
    }

    static QStringList GridLines(CGridCtrl* grid) {
        QStringList out;
        if (!grid)
            return out;
        for (int r = 0; r < grid->GetRowCount(); ++r)
            out << Row(grid, r).join('|');
        return out;
    }

    // The setup sections of the active test as its settings file holds them.
    QStringList SetupLines() {
        CQEL_VZIVDoc* doc = ActiveDoc();
        const QString path = Home() + "setup_snapshot.ini";
        QFile::remove(path);
        doc->m_InitSetDlg.SaveToIni(path.toStdString());
        doc->m_InitSetDlg.m_InitSetAdd.SaveToIni(path.toStdString());
        doc->m_DataSetDlg.SaveToIni(path.toStdString());
        doc->m_SensorSetDlg.m_SensorSet.SaveToIni(path.toStdString());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList lines;
        for (const QString& line : QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
            const QString key = line.section('=', 0, 0);
            // Derived by the readers from other values (the load step and its tenth; the jacks
            // marked, with their rated loads, by their coefficients; whether the conversion line
            // was typed in, by the layout), not carried by the layouts.
            static const QRegularExpression derived(
                "^(m_fSingleLoad|m_fLoadEmend|m_bDlg4Check\\d+|m_name\\d+|m_bEquation)$");
            if (derived.match(key).hasMatch())
                continue;
            // The type by its position: a box file names its type in a form the record does not
            // parse, and opens as the first type, which a save then names.
            if (key == "ComboExpType")
                continue;
            lines << line;
        }
        lines << QString("type %1").arg(doc->m_InitSetDlg.m_nExpType);
        QStringList channels;
        for (int ch = 0; ch < 16; ++ch)
            channels << QString("%1:%2/%3/%4")
                            .arg(ch + 1)
                            .arg(doc->m_SensorSetDlg.m_bChannel[ch])
                            .arg(doc->m_SensorSetDlg.m_nDirection[ch])
                            .arg(int(doc->m_SensorSetDlg.m_byDirection[ch]));
        lines << "channels " + channels.join(' ');
        lines << QString("mode %1").arg(doc->m_nVZ6Mode);
        return lines;
    }

    // Everything compared, read from the active test's window and its reports.
    Seen Look(bool bReports = true) {
        Seen s;
        CQEL_VZIVView* view = ActiveView();
        CQEL_VZIVDoc* doc = ActiveDoc();
        EXPECT_TRUE(view && doc);
        if (!view || !doc)
            return s;
        s["detail table"] = GridLines(view->m_pGridDetail);
        s["summary table"] = GridLines(view->m_pGridSummary);
        s["log table"] = GridLines(view->m_pGridLog);
        s["record table"] = GridLines(view->m_pGridRecord);
        s["equivalent table"] = GridLines(view->m_pGridEquivalent);
        s["curve tabs"] = CurveTabs();
        // Each curve as its tab shows it (a curve brings its points up to date when it is drawn;
        // the curves without a tab are drawn only into the reports' pictures).
        const int tabs = view->m_tabCurves ? view->m_tabCurves->count() : 0;
        const int shownTab = tabs > 0 ? view->m_tabCurves->currentIndex() : 0;
        for (int i = 0; i < std::min(tabs, 7); ++i) {
            CGraph* g = view->m_Graph[i];
            if (!g)
                continue;
            view->m_tabCurves->setCurrentIndex(i);
            Pump(30);
            const std::string name = "curve " + std::to_string(i + 1);
            s[name + " axes"] = QStringList{Number(g->m_fXMin), Number(g->m_fXMax), Number(g->m_fLgXMin),
                                            Number(g->m_fYMin), Number(g->m_fYMax)};
            s[name + " Q-s"] = Points(g->m_QsSeries);
            s[name + " levels"] = Points(g->m_LevelSeries);
            s[name + " times"] = Points(g->m_TimeSeries);
            s[name + " times 2"] = Points(g->m_TimeSeries2);
            s[name + " Q-t"] = Points(g->m_QtSeries);
        }
        if (tabs > 0) {
            view->m_tabCurves->setCurrentIndex(shownTab);
            Pump();
        }
        s["setup"] = SetupLines();
        {
            QStringList log;
            auto lock = doc->m_TestData.Lock();
            for (const Log_Struct& e : doc->m_TestData.m_vLog)
                log << QString("%1|%2|%3|%4|%5")
                           .arg(e.m_nKind)
                           .arg(QString::fromLatin1(QByteArray(e.m_szText).toHex()))
                           .arg(QString::fromStdString(e.m_Time.Format("%Y-%m-%d %H:%M:%S")))
                           .arg(Number(e.m_fOld), Number(e.m_fNew));
            s["modification log"] = log;
        }
        if (!bReports)
            return s;
        ReportCatcher desktop;
        QDesktopServices::setUrlHandler("file", &desktop, "open");
        if (doc->m_nVZ6Mode == 1)
            ui.Box(IDYES); // "是否显示一位小数?"
        EXPECT_TRUE(Command(cmd::ID_EXPORT_WORD));
        EXPECT_TRUE(Command(cmd::ID_EXPORT_EXCEL));
        QDesktopServices::unsetUrlHandler("file");
        std::vector<Line> detail, summary;
        QStringList all;
        if (!desktop.docx.isEmpty())
            ReadWord(desktop.docx, detail, summary, all);
        s["word report"] = all;
        all.clear();
        if (!desktop.xlsx.isEmpty())
            ReadSheet(desktop.xlsx, detail, summary, all);
        s["spreadsheet report"] = all;
        QFile::remove(desktop.docx);
        QFile::remove(desktop.xlsx);
        return s;
    }

    // Part by part, the lines that differ (the first few of them).
    static void ExpectSame(const Seen& before, const Seen& after) {
        for (const auto& [part, lines] : before) {
            const auto it = after.find(part);
            ASSERT_NE(it, after.end()) << part;
            const QStringList& again = it->second;
            if (lines == again)
                continue;
            std::string differ;
            int shown = 0;
            for (qsizetype i = 0; i < std::max(lines.size(), again.size()) && shown < 6; ++i) {
                if (lines.value(i) == again.value(i))
                    continue;
                ++shown;
                differ += "\n  line " + std::to_string(i + 1) + " before: " + lines.value(i).toStdString() +
                          "\n  line " + std::to_string(i + 1) + " after:  " + again.value(i).toStdString();
            }
            ADD_FAILURE() << part << " (" << lines.size() << " lines before, " << again.size()
                          << " after):" << differ;
        }
    }

    bool Open(const QString& path) {
        const std::size_t before = Frames().size();
        ui.Path(path);
        // A horizontal multi-cycle test asks at every opening whether to show the minute-0
        // readings of its loading and unloading holds.
        if (QFileInfo(path).completeBaseName().contains("_cyclic"))
            ui.Box(IDYES); // 是否显示加/卸载第0分钟读数?
        // A text test with readings that carry no time says so at every opening.
        if (QFileInfo(path).completeBaseName().contains("missing_times"))
            ui.Box(IDOK); // 此文件有2个读数没有记录观测时间 ...
        return Command(cmd::ID_FILE_OPEN) && Frames().size() == before + 1 && ActiveView();
    }
    bool CloseActive() {
        const std::size_t before = Frames().size();
        return Command(cmd::ID_FILE_CLOSE) && Frames().size() + 1 == before;
    }
};

// The fixtures walked below: every generation's folder is found.
TEST(RecordedFixtures, HoldTheRecordedTestsOfEveryGeneration) {
    const QStringList fixtures = RecordedFixtures();
    EXPECT_GE(fixtures.size(), 40);
    for (const char* folder : {"vz5a/", "vz6/", "orgbox/", "text/"})
        EXPECT_TRUE(std::any_of(fixtures.begin(), fixtures.end(), [&](const QString& f) { return f.startsWith(folder); }))
            << folder;
}

namespace {
class RecordedSaveReopenJourney : public SaveReopenJourney, public ::testing::WithParamInterface<std::string> {};
std::vector<std::string> RecordedFixtureNames() {
    std::vector<std::string> names;
    for (const QString& f : RecordedFixtures())
        names.push_back(f.toStdString());
    return names;
}
} // namespace

// Every recorded test that opens, saved by Save as in the test-file layout (.QEL) and in the
// box-file layout (.ORG), and saved by Save over the opened file (a file of an older layout is
// saved as a .QEL beside it), closed and opened again, shows the same tables, curves, setup and
// modification log, and reports the same numbers.
TEST_P(RecordedSaveReopenJourney, RecordedTestReopensTheSameAfterEverySave) {
    const QString fixture = QString::fromStdString(GetParam());
    ASSERT_TRUE(Start());
    const QString name = QFileInfo(fixture).completeBaseName();
    const QString opened = Copy(fixture, name + "." + QFileInfo(fixture).suffix());
    ASSERT_TRUE(Open(opened));
    const Seen seen = Look();
    // The box-file layout is the one-decimal generation's: a test of the integer generation
    // saved in it reopens as a one-decimal test.
    const bool oneDecimal = ActiveDoc()->m_nVZ6Mode == 1;
    // The box-file layout has no curve-axis block: a test that kept its own settlement axis
    // reopens from it with curves that scale themselves; all else reads the same.
    Seen seenWithoutAxes = seen;
    if (ActiveDoc()->m_bFileAxis)
        std::erase_if(seenWithoutAxes, [](const auto& part) { return part.first.ends_with(" axes"); });
    for (const char* ext : {"QEL", "ORG"}) {
        if (!oneDecimal && std::string_view(ext) == "ORG")
            continue;
        SCOPED_TRACE(std::string("Save as .") + ext);
        const QString saved = Home() + name + "_as." + ext;
        ui.Path(saved);
        ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS));
        ASSERT_TRUE(CloseActive()) << ui.Texts().join(" | ").toStdString();
        ASSERT_TRUE(Open(saved));
        ExpectSame(std::string_view(ext) == "ORG" ? seenWithoutAxes : seen, Look());
    }
    ASSERT_TRUE(CloseActive());

    // Save over the opened file (opened again: a text file's readings are timed anew at
    // every import, their first seconds at random).
    SCOPED_TRACE("Save");
    ASSERT_TRUE(Open(opened));
    const Seen seenAgain = Look();
    const QString target = QString::fromStdString(CQEL_VZIVDoc::QelTargetName(opened.toStdString()));
    if (QFileInfo::exists(target))
        ui.Box(IDYES); // "是否要覆盖文件: ... ?"
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(CloseActive());
    ASSERT_TRUE(Open(target));
    ExpectSame(seenAgain, Look());
    ASSERT_TRUE(CloseActive());
}

INSTANTIATE_TEST_SUITE_P(Recorded, RecordedSaveReopenJourney, ::testing::ValuesIn(RecordedFixtureNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// A test saved, a reading then typed into the detail table and the test saved again: opened
// again, it shows the reading typed and everything else as before the second save, its
// modification log included (an opened test's edits are not logged, only a running test's); of
// the integer and the one-decimal generations, a self-balanced test, and a text file and a
// text-block file saved as test files.
TEST_F(SaveReopenJourney, ReadingTypedAfterASaveIsKeptOnReopening) {
    ASSERT_TRUE(Start());
    for (const char* fixture : {"vz5a/save_429.qel", "vz6/vz6_501_save.qel", "vz6/vz6_501_self_balanced.qel",
                                "text/text_sample.qel", "orgbox/org_gps.org"}) {
        SCOPED_TRACE(fixture);
        const QString name = QFileInfo(QString::fromLatin1(fixture)).completeBaseName();
        ASSERT_TRUE(Open(Copy(fixture)));
        const QString saved = Home() + name + "_edited.QEL";
        ui.Path(saved);
        ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS));
        const qsizetype entries = Look(false)["modification log"].size();

        CGridCtrl* grid = DetailGrid();
        const int col = ColumnOf(grid, QStringLiteral("表1"), 1);
        ASSERT_GT(col, 0);
        // A reading row of a level not marked Y.
        int row = 3;
        while (row < grid->GetRowCount() && (Text(grid, row, 0).endsWith('Y') || !IsTime(Text(grid, row, 1))))
            ++row;
        ASSERT_LT(row, grid->GetRowCount());
        const QString typed = QString::number(Text(grid, row, col).toDouble() + 0.37, 'f', 2);
        TypeIntoCell(grid, row, col, typed);
        ASSERT_EQ(Text(DetailGrid(), row, col), typed);
        ui.Box(IDYES); // "是否要覆盖文件: ... ?"
        ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
        const Seen edited = Look();
        EXPECT_EQ(edited.at("modification log").size(), entries);
        ASSERT_TRUE(CloseActive()) << ui.Texts().join(" | ").toStdString();

        ASSERT_TRUE(Open(saved));
        EXPECT_EQ(Text(DetailGrid(), row, col), typed);
        ExpectSame(edited, Look());
        ASSERT_TRUE(CloseActive());
    }
}

