// The level figures a report states (load, durations, displacements this level and cumulative,
// the maximum and the rebound), worked out here from the readings and the reading intervals of
// each recorded test and compared with what the program shows on the screen and writes to the
// word-processor report and to the workbook.
#include "reportfixture.h"
#include "scripted.h"

#include "document/qel_vzivdoc.h"
#include "docxcheck.h"
#include "grid/gridctrl.h"
#include "platform/office/sheetreader.h"
#include "report/officeexcel.h"
#include "report/outputtoword.h"
#include "report/reportview.h"
#include "shell/langfile.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"
#include "view/reportadapter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

const QString kFixtures = QStringLiteral(QEL_FIXTURES_DIR);

// ---- the figures from the readings ----

// A group's average of a reading in whole thousandths of a millimetre: the mean of its gauges
// plus 0.0001, written with three decimals.
long long AverageThousandths(const Data_Struct& row, const std::vector<int>& channels) {
    float sum = 0.0f;
    for (int ch : channels)
        sum += row.m_fDisp[ch];
    const float mean = sum / static_cast<float>(channels.size()) + 0.0001f;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(mean));
    const bool negative = text[0] == '-';
    long long whole = 0, part = 0;
    std::sscanf(text + (negative ? 1 : 0), "%lld.%lld", &whole, &part);
    const long long v = whole * 1000 + part;
    return negative ? -v : v;
}

// The average cut to the display unit the record moves in (hundredths or thousandths), as the
// increments count it: the value plus 0.0052 (0.00052) cut toward zero.
long long CutUnits(long long thousandths, int decimals) {
    if (decimals == 3) {
        const double v = (static_cast<double>(thousandths) + 0.52);
        return static_cast<long long>(std::trunc(v));
    }
    return (10 * thousandths + 52) / 100; // integer division cuts toward zero
}

struct Level {
    float load = 0.0f;
    int minutes = 0;
    int total = 0;
    long long levelThou = 0;  // this level, in thousandths
    long long totalThou = 0;  // cumulative, in thousandths
    long long levelThouB = 0; // the second group
    long long totalThouB = 0;
};

// A whole number of display units as text: 123 hundredths read 1.23.
std::string UnitsText(long long units, int decimals) {
    const long long scale = decimals == 3 ? 1000 : 100;
    const long long a = std::llabs(units);
    char text[64];
    std::snprintf(text, sizeof text, "%s%lld.%0*lld", units < 0 ? "-" : "", a / scale, decimals, a % scale);
    return text;
}

// Thousandths rounded half up (a tie away from zero) to the decimals shown.
std::string HalfUpText(long long thousandths, int decimals) {
    if (decimals == 3)
        return UnitsText(thousandths, 3);
    const long long a = (std::llabs(thousandths) + 5) / 10;
    return UnitsText(thousandths < 0 && a != 0 ? -a : a, 2);
}

struct Figures {
    std::vector<Level> levels;
    bool both = false;
    bool timed = true; // the durations are worked out (not for a test this program recorded)
};

Figures Work(CQEL_VZIVDoc& doc) {
    Figures f;
    CTestData& rec = doc.m_TestData;
    auto lock = rec.Lock();
    f.both = rec.HasBothGroups();
    std::vector<int> first, second;
    for (int ch = 0; ch < 16; ++ch) {
        const int dir = doc.GetChannelDirection(ch);
        if (f.both ? dir == 1 : (dir == 0 || dir == 1))
            first.push_back(ch);
        else if (f.both && dir == 0)
            second.push_back(ch);
    }
    const int dec = doc.m_SensorSetDlg.m_nDecimals == 3 ? 3 : 2;
    const bool cyclic = doc.IsHorizontalCyclicTest();
    const std::size_t n = rec.m_vData.size();
    if (n == 0 || first.empty())
        return f;
    std::vector<float> loads(n);
    for (std::size_t i = 0; i < n; ++i)
        loads[i] = rec.m_vData[i].m_fControlLoad;

    // level ends: neighbouring control loads more than 0.1 apart
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (std::fabs(loads[i + 1] - loads[i]) > 0.1f)
            ends.push_back(i);
    ends.push_back(n - 1);

    // within-level displacement and averages per group, in thousandths: the first increment is
    // the first average, every later one the difference of the averages cut to display units
    const long long unit = dec == 3 ? 1 : 10;
    auto walk = [&](const std::vector<int>& channels, std::vector<long long>& within,
                    std::vector<long long>& avg) {
        within.assign(n, 0);
        avg.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            avg[i] = AverageThousandths(rec.m_vData[i], channels);
            const long long inc = i == 0 ? avg[0] : (CutUnits(avg[i], dec) - CutUnits(avg[i - 1], dec)) * unit;
            within[i] = (i > 0 && std::fabs(loads[i] - loads[i - 1]) < 0.1f) ? within[i - 1] + inc : inc;
        }
        if (!cyclic)
            return;
        // a cyclic test measures from the average before the latest rise of the load by more than
        // 1.0, both averages rounded to hundredths (a tie below zero toward zero)
        auto hundredths = [](long long t) { return t >= 0 ? (t + 5) / 10 : -((-t + 4) / 10); };
        float ref = loads[0];
        long long base = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0 && loads[i] - ref > 1.0) {
                ref = loads[i];
                base = avg[i - 1];
            }
            within[i] = (hundredths(avg[i]) - hundredths(base)) * 10;
        }
    };
    std::vector<long long> within, avg, withinB, avgB;
    walk(first, within, avg);
    if (f.both)
        walk(second, withinB, avgB);

    // durations from the reading intervals
    const bool dbj = rec.m_bDBJFiltered;
    const float maxLoad = doc.m_DataSetDlg.m_fMaxLoad;
    bool anyInterval = false;
    for (int i = 0; i < 20; ++i)
        anyInterval |= rec.m_nLoadTime[i] != 0 || rec.m_nUnloadTime[i] != 0 || rec.m_nMaxLevelTime[i] != 0;
    f.timed = !rec.m_bRecordedTest;
    std::vector<int> minutes;
    if (!anyInterval) {
        // no reading intervals: a level lasts from its first to its last reading, in whole
        // minutes, nearest (the time of day of the texts, a level past midnight ending the next day)
        auto seconds = [](const std::string& t) {
            const QTime time = QTime::fromString(QString::fromStdString(t.substr(t.size() - 8)), "HH:mm:ss");
            return time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0;
        };
        std::size_t from = 0;
        for (std::size_t e : ends) {
            int span = seconds(rec.m_vData[e].m_strTime.str()) - seconds(rec.m_vData[from].m_strTime.str());
            if (span < 0)
                span += 24 * 3600;
            minutes.push_back((span + 30) / 60);
            from = e + 1;
        }
    } else {
        int k = 0, m = 0;
        bool loading = true;
        // the maximum load's intervals; in a cyclic test only for a level's first reading
        auto loadingTable = [&](float load, bool firstOfLevel = true) {
            return std::fabs(load - maxLoad) < 0.1 && (firstOfLevel || !cyclic) ? rec.m_nMaxLevelTime
                                                                                 : rec.m_nLoadTime;
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (i == 0 && loads[0] < 0.001) {
                k = 0;
                m = 0;
            } else if (i == 0 || loads[i] - loads[i - 1] > 0.1) {
                if (i > 0)
                    minutes.push_back(m);
                k = dbj ? 1 : 0;
                m = dbj ? loadingTable(loads[i])[0] : 0;
                loading = true;
            } else if (loads[i - 1] - loads[i] > 0.1) {
                minutes.push_back(m);
                const bool first = dbj && loads[i] > 0.01;
                k = first ? 1 : 0;
                m = first ? rec.m_nUnloadTime[0] : 0;
                loading = false;
            } else {
                const int32_t* table = loading ? loadingTable(loads[i], false) : rec.m_nUnloadTime;
                m += table[k];
                if (k != 19)
                    ++k;
            }
        }
        minutes.push_back(m);
    }
    int total = 0;
    std::size_t start = 0;
    for (std::size_t k = 0; k < ends.size(); ++k) {
        Level l;
        const std::size_t e = ends[k];
        l.load = k + 1 == ends.size() ? loads[start] : loads[e];
        l.minutes = k < minutes.size() ? minutes[k] : 0;
        total += l.minutes;
        l.total = total;
        l.levelThou = within[e];
        l.totalThou = avg[e];
        if (f.both) {
            l.levelThouB = withinB[e];
            l.totalThouB = avgB[e];
        }
        f.levels.push_back(l);
        start = e + 1;
    }
    return f;
}

// The load with the decimals of the cell it is compared with.
std::string LoadText(float load, const std::string& cell) {
    const std::size_t dot = cell.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(cell.size() - dot - 1);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(load) + 0.0000005);
    return text;
}

// The expected cells of a level line: number, load, two durations, this level and cumulative of
// the first column group, and with two groups of the second.
std::vector<std::string> LevelCells(const Figures& f, std::size_t k, int dec, float area,
                                    const std::string& loadCell) {
    const Level& l = f.levels[k];
    std::vector<std::string> cells{std::to_string(k + 1), LoadText(l.load / area, loadCell)};
    cells.push_back(f.timed ? std::to_string(l.minutes) : "?");
    cells.push_back(f.timed ? std::to_string(l.total) : "?");
    if (!f.both) {
        cells.push_back(HalfUpText(l.levelThou, dec));
        cells.push_back(HalfUpText(l.totalThou, dec));
    } else {
        // the upward group first, then the downward group, both with two decimals
        cells.push_back(HalfUpText(l.levelThouB, 2));
        cells.push_back(HalfUpText(l.totalThouB, 2));
        cells.push_back(HalfUpText(l.levelThou, 2));
        cells.push_back(HalfUpText(l.totalThou, 2));
    }
    return cells;
}

std::string Join(const std::vector<std::string>& v) {
    std::ostringstream o;
    for (const auto& s : v)
        o << s << " | ";
    return o.str();
}

// The maximum cumulative displacement, the rebound from it to the last level and the rebound
// rate, as the report's line under the levels states them (in hundredths).
struct ReboundFigures {
    long long maximumThou = 0, maximum = 0, rebound = 0; // the maximum also in thousandths
    double rate = 0;
};

long long HalfUpHundredths(long long thousandths) {
    const long long a = (std::llabs(thousandths) + 5) / 10;
    return thousandths < 0 ? -a : a;
}

ReboundFigures ReboundOf(const std::vector<long long>& totals) {
    ReboundFigures r;
    if (totals.empty())
        return r;
    for (long long t : totals)
        r.maximumThou = std::max(r.maximumThou, t);
    r.maximum = HalfUpHundredths(r.maximumThou);
    r.rebound = r.maximum - HalfUpHundredths(totals.back());
    r.rate = r.maximum == 0 ? 0.0 : 100.0 * static_cast<double>(r.rebound) / static_cast<double>(r.maximum);
    return r;
}

std::string Line(const char* fmt, const std::string& label, const ReboundFigures& r, bool thousandths = false) {
    char text[512];
    std::snprintf(text, sizeof text, fmt, label.c_str(),
                  thousandths ? r.maximumThou / 1000.0 : r.maximum / 100.0, "最大回弹量", r.rebound / 100.0,
                  "回弹率", r.rate + 0.0000001);
    return text;
}

// The rebound line(s) of the report: the upward group first.
std::string ReboundText(CQEL_VZIVDoc& doc, const Figures& f) {
    std::vector<long long> first, second;
    for (const Level& l : f.levels) {
        first.push_back(l.totalThou);
        second.push_back(l.totalThouB);
    }
    const bool selfBalanced = doc.m_InitSetDlg.m_nExpType == 3;
    if (f.both)
        return Line("%s:%6.2f mm  %s:%6.2f mm  %s:%6.2f%%", "最大向上位移", ReboundOf(second)) + "\n" +
               Line("%s:%6.2f mm  %s:%6.2f mm  %s:%6.2f%%", "最大向下位移", ReboundOf(first));
    int nFirst = 0, nSecond = 0;
    doc.m_TestData.CountChannelGroups(nFirst, nSecond);
    if (nSecond > 0)
        return Line("%s:%.2f mm  %s:%.2f mm  %s:%.2f%%", selfBalanced ? "最大向上位移" : "最大上拔量",
                    ReboundOf(first));
    if (selfBalanced)
        return Line("%s:%.2f mm  %s:%.2f mm  %s:%.2f%%", "最大向下位移", ReboundOf(first));
    const bool three = doc.GetDisplacementDecimals() == 3;
    return Line(three ? "%s:%.3f mm  %s:%.2f mm  %s:%.2f%%" : "%s:%.2f mm  %s:%.2f mm  %s:%.2f%%", "最大沉降量",
                ReboundOf(first), three);
}

// The workbook's rebound lines, figures with two decimals: the first group's, then with two
// groups the upward one.
std::vector<std::string> WorkbookReboundLines(const Figures& f) {
    std::vector<long long> first, second;
    for (const Level& l : f.levels) {
        first.push_back(l.totalThou);
        second.push_back(l.totalThouB);
    }
    std::vector<std::string> lines{Line("%s:%.2f %s:%.2f %s:%.2f", "", ReboundOf(first))};
    if (f.both)
        lines.push_back(Line("%s:%.2f %s:%.2f %s:%.2f", "", ReboundOf(second)));
    return lines;
}

// The numbers of a rebound line, whatever their spacing.
std::vector<std::string> Figures3(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text + " ") {
        if ((c >= '0' && c <= '9') || c == '.' || (c == '-' && cur.empty()))
            cur += c;
        else if (!cur.empty()) {
            if (cur != "-" && cur != ".")
                out.push_back(cur);
            cur.clear();
        }
    }
    return out;
}

class SummaryFiguresTest : public ReportExportFixture {
protected:
    void SetUp() override {
        ReportExportFixture::SetUp();
        if (HasFatalFailure())
            return;
        PrintInfo_Struct& ps = Settings();
        ps.m_PrintTotleTable = 1;
        ps.m_PrintDetailTable = ps.m_PrintOriginalTable = 0;
        ps.m_PrintQ = ps.m_PrintLgQ = ps.m_PrintLgt = 0;
        ps.m_PrintLayout = 0;
        ps.m_bmp_emf = 0;
        theApp.GetMainFrame()->m_PrintSetDlg.m_bTotalReback = 1;
    }

    // Exports the active test's word report and reads its body back; a test of the newer layout
    // is asked whether its loads keep their decimal, and `loadsAnswer` answers.
    bool ExportedReport(const CQEL_VZIVDoc& doc, int loadsAnswer, std::vector<docx::BlockInfo>& body) {
        m_opened.clear();
        {
            ScriptedUi ui;
            if (doc.m_nVZ6Mode == 1)
                ui.Box(loadsAnswer);
            theApp.OnExportWord();
        }
        docx::PackageReader pkg;
        if (m_opened.size() != 1 || !pkg.Open(m_opened[0]))
            return false;
        body = docx::ReadBody(pkg.Part("word/document.xml"));
        return true;
    }
    // Exports the active test's workbook and reads its sheet back.
    bool ExportedSheet(platform::office::SheetReadBack& sheet) {
        m_opened.clear();
        {
            ScriptedUi ui;
            theApp.OnExportExcel();
        }
        return m_opened.size() == 1 && platform::office::ReadFirstSheet(m_opened[0], sheet);
    }
    // The row of the first cell of column `col` that reads `text` (0 when none does).
    static int RowOf(const platform::office::SheetReadBack& sheet, const std::string& text, int col) {
        for (const auto& [at, cell] : sheet.cells)
            if (cell == text && at.second == col)
                return at.first;
        return 0;
    }
};

// The recorded tests of every kind and every file layout.
const char* const kRecordedTests[] = {
    "vz6/vz6_201.qel",
    "vz6/vz6_202.qel",
    "vz6/vz6_203_org.org",
    "vz6/vz6_204_org.org",
    "vz6/vz6_503.qel",
    "vz6/vz6_501_save.qel",
    "vz6/vz6_501_12_levels.qel",
    "vz6/vz6_501_20_levels.qel",
    "vz6/vz6_501_long_level.qel",
    "vz6/vz6_501_paused.qel",
    "vz6/vz6_501_plate_kn.qel",
    "vz6/vz6_501_plate_kpa.qel",
    "vz6/vz6_501_deep_plate.qel",
    "vz6/vz6_501_horizontal.qel",
    "vz6/vz6_501_horizontal_axis.qel",
    "vz6/vz6_501_self_balanced.qel",
    "vz6/vz6_501_self_balanced_jacks.qel",
    "vz6/vz6_501_two_jacks.qel",
    "vz6/vz6_501_cyclic_two_groups.qel",
    "vz5a/save_429.qel",
    "vz5a/save_429_equal_loads.qel",
    "vz5a/save_429_channel_groups.qel",
    "vz5a/save_429_no_tail.qel",
    "vz5a/save_427_short_times.qel",
    "vz5a/save_328_early_add.qel",
    "vz5a/save_329_axis.qel",
    "vz5a/save_329_gates.qel",
    "vz5a/auto_230.org",
    "vz5a/auto_230_cyclic.org",
    "orgbox/box_3rows.org",
    "orgbox/org_plain_cn.org",
    "orgbox/org_gps.org",
    "text/text_sample.qel",
    "text/text_16_lines.qel",
    "orgbox/box_plate_levels.org",
    "orgbox/org_plain_levels.org",
    "text/text_levels.qel",
};

TEST_F(SummaryFiguresTest, LevelFiguresOnScreenInTheReportAndInTheWorkbookAreThoseOfTheReadings) {
    for (const char* name : kRecordedTests) {
        SCOPED_TRACE(name);
        CQEL_VZIVDoc* doc = nullptr;
        {
            ScriptedUi ui;
            if (QString(name).contains("cyclic"))
                ui.Box(IDYES); // the minute-0 readings shown
            doc = theApp.m_pDocTemplate->OpenDocumentFile(kFixtures + "/" + name);
        }
        ASSERT_TRUE(doc);
        auto* v = qobject_cast<CQEL_VZIVView*>(theApp.m_pDocTemplate->GetView(doc));
        ASSERT_TRUE(v && v->m_pGridSummary);
        const Figures f = Work(*doc);
        const bool cyclic = doc->IsHorizontalCyclicTest();
        const int dec = f.both ? 2 : doc->GetDisplacementDecimals();
        const float area = doc->m_InitSetDlg.m_nKp ? std::max(doc->m_InitSetDlg.m_fBoardArea, 0.01f) : 1.0f;
        if (cyclic) { // the cycle table stands for the levels there
            theApp.m_pDocTemplate->CloseAllDocuments();
            continue;
        }
        auto expect = [&](const char* where, std::size_t k, std::vector<std::string> got) {
            ASSERT_GE(got.size(), 6u) << where << ", level " << k + 1;
            std::vector<std::string> want = LevelCells(f, k, dec, area, got[1]);
            if (!f.timed)
                want[2] = got[2], want[3] = got[3];
            got.resize(want.size());
            EXPECT_EQ(Join(got), Join(want)) << where << ", level " << k + 1;
        };
        const std::string rebound = ReboundText(*doc, f);

        // the screen
        CGridCtrl* g = v->m_pGridSummary;
        ASSERT_EQ(static_cast<std::size_t>(g->GetRowCount()), f.levels.size() + 2);
        for (std::size_t k = 0; k < f.levels.size(); ++k) {
            std::vector<std::string> screen;
            for (int c = 0; c < g->GetColumnCount(); ++c)
                screen.push_back(g->GetItemText(static_cast<int>(k) + 2, c).toStdString());
            expect("screen", k, screen);
        }

        // the word-processor report
        std::vector<docx::BlockInfo> body;
        ASSERT_TRUE(ExportedReport(*doc, IDYES, body)); // loads with their decimal
        bool found = false;
        for (const auto& b : body) {
            const auto& rows = b.table.rows;
            for (std::size_t r = 0; b.isTable && !found && r + 1 < rows.size(); ++r) {
                if (rows[r].empty() || rows[r][0].text != "序号" || rows[r + 1].size() < 3 ||
                    rows[r + 1].back().text != "累计")
                    continue;
                found = true;
                // a horizontal test's table ends with its last level
                const bool reboundRow = !doc->IsHorizontalTest();
                ASSERT_EQ(rows.size(), r + 2 + f.levels.size() + (reboundRow ? 1 : 0));
                for (std::size_t k = 0; k < f.levels.size(); ++k) {
                    std::vector<std::string> cells;
                    for (const auto& c : rows[r + 2 + k])
                        cells.push_back(c.text);
                    expect("report", k, cells);
                }
                if (reboundRow) {
                    EXPECT_EQ(rows.back()[0].text, rebound) << "report";
                }
            }
        }
        EXPECT_TRUE(found) << "no summary table in the report";

        // the workbook
        platform::office::SheetReadBack sheet;
        ASSERT_TRUE(ExportedSheet(sheet));
        const int head = RowOf(sheet, "序号", 1);
        ASSERT_GT(head, 0) << "no summary table in the workbook";
        for (std::size_t k = 0; k < f.levels.size(); ++k) {
            std::vector<std::string> cells;
            for (int c = 1; c <= (f.both ? 8 : 6); ++c)
                cells.push_back(sheet.Text(head + 2 + static_cast<int>(k), c));
            expect("workbook", k, cells);
        }
        if (!doc->IsHorizontalTest()) {
            const std::vector<std::string> lines = WorkbookReboundLines(f);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const std::string text = sheet.Text(head + 2 + static_cast<int>(f.levels.size() + i), 1);
                EXPECT_EQ(Figures3(text), Figures3(lines[i])) << "workbook: " << text;
            }
        }

        // the printed summary page
        const QString pdf = m_dir.path() + "/summary.pdf";
        QFile::remove(pdf);
        view::GetPrintRunners().printDialog = [pdf](QPrinter& printer, int) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        v->OnFilePrint();
        view::GetPrintRunners() = {};
        std::vector<std::vector<std::string>> printed;
        {
            QProcess text;
            text.start("pdftotext", {"-layout", pdf, "-"});
            ASSERT_TRUE(text.waitForFinished(60000));
            for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split('\n')) {
                std::vector<std::string> words;
                for (const QString& w : line.split(' ', Qt::SkipEmptyParts))
                    words.push_back(w.toStdString());
                if (!words.empty())
                    printed.push_back(words);
            }
        }
        if (!doc->IsHorizontalTest()) {
            std::vector<std::string> numbers;
            for (const auto& words : printed) {
                std::string line;
                for (const auto& w : words)
                    line += w + " ";
                if (line.find("最大回弹量") != std::string::npos)
                    for (const std::string& n : Figures3(line))
                        numbers.push_back(n);
            }
            // the maximum with two decimals also where the displacements have three
            std::vector<long long> first, second;
            for (const Level& l : f.levels) {
                first.push_back(l.totalThou);
                second.push_back(l.totalThouB);
            }
            std::string want;
            if (f.both)
                want = Line("%s:%.2f %s:%.2f %s:%.2f", "", ReboundOf(second)) + " ";
            want += Line("%s:%.2f %s:%.2f %s:%.2f", "", ReboundOf(first));
            EXPECT_EQ(numbers, Figures3(want)) << "printed page's rebound";
        }
        for (std::size_t k = 0; k < f.levels.size(); ++k) {
            const std::string number = std::to_string(k + 1);
            auto line = std::find_if(printed.begin(), printed.end(), [&](const std::vector<std::string>& w) {
                return w.size() >= 6 && w[0] == number && std::isdigit(static_cast<unsigned char>(w[1][0]));
            });
            if (line == printed.end()) {
                ADD_FAILURE() << "printed page: no line of level " << number;
                continue;
            }
            expect("printed page", k, *line);
        }
        theApp.m_pDocTemplate->CloseAllDocuments();
    }
}

} // namespace

namespace {

// Every reading a test file holds of the gauges in use, field by field and bit by bit: the rows
// shown and the raw rows of the data box. (Not the reading marks: a save stores each reading's
// interval of the scheme; nor the gauges not in use, which a save marks as without a value.)
std::vector<std::string> StoredReadings(const CTestData& rec, const std::vector<int>& gauges) {
    auto bits = [](float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        char text[16];
        std::snprintf(text, sizeof text, "%08x", u);
        return std::string(text);
    };
    auto line = [&](const char* list, std::size_t i, const Data_Struct& d) {
        std::string s = std::string(list) + std::to_string(i) + " " + bits(d.m_fControlLoad) + " " +
                        d.m_strTime.str() + " " + bits(d.m_fOilPressure) + " " + bits(d.m_fLoad);
        for (int g : gauges)
            s += " " + bits(d.m_fDisp[g]);
        return s;
    };
    std::vector<std::string> out;
    auto lock = rec.Lock();
    for (std::size_t i = 0; i < rec.m_vData.size(); ++i)
        out.push_back(line("row ", i, rec.m_vData[i]));
    for (std::size_t i = 0; i < rec.m_vRawData.size(); ++i)
        out.push_back(line("raw ", i, rec.m_vRawData[i]));
    return out;
}

} // namespace

// A test opened and saved without a change holds the same readings and times when it is opened
// again from the test file written.
TEST_F(SummaryFiguresTest, SavingAnUnchangedTestKeepsEveryReadingAndTime) {
    for (const char* name : kRecordedTests) {
        SCOPED_TRACE(name);
        const QString copy = m_dir.path() + "/" + QFileInfo(QString(name)).fileName();
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(kFixtures + "/" + name, copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        CQEL_VZIVDoc* doc = nullptr;
        {
            ScriptedUi ui;
            if (QString(name).contains("cyclic"))
                ui.Box(IDYES);
            doc = theApp.m_pDocTemplate->OpenDocumentFile(copy);
        }
        ASSERT_TRUE(doc);
        std::vector<int> gauges;
        for (int ch = 0; ch < 16; ++ch)
            if (doc->m_SensorSetDlg.m_bChannel[ch])
                gauges.push_back(ch);
        const std::vector<std::string> before = StoredReadings(doc->m_TestData, gauges);
        const QString saved = m_dir.path() + "/saved.QEL";
        QFile::remove(saved);
        {
            ScriptedUi ui;
            ASSERT_TRUE(doc->OnSaveDocument(saved.toStdString()));
        }
        theApp.m_pDocTemplate->CloseAllDocuments();
        {
            ScriptedUi ui;
            if (QString(name).contains("cyclic"))
                ui.Box(IDYES);
            doc = theApp.m_pDocTemplate->OpenDocumentFile(saved);
        }
        ASSERT_TRUE(doc);
        const std::vector<std::string> after = StoredReadings(doc->m_TestData, gauges);
        EXPECT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i)
            EXPECT_EQ(after[i], before[i]);
        theApp.m_pDocTemplate->CloseAllDocuments();
    }
}

namespace {

// The equivalent pile-top points of a self-balanced test, from its level figures: for each
// loading level of the downward group (load Q, cumulative s), the upward load Qu at which the
// upward group reached s (linear between its levels; its greatest load when it never did), then
// Q' = (Qu - W) / γ + Q and s' = s + (Qu - W) L / (2 E A γ) + Q L / (E A), with W the upper
// segment's weight and the added weight.
std::vector<std::pair<double, double>> EquivalentPoints(CQEL_VZIVDoc& doc, const Figures& f) {
    const double d = doc.m_InitSetDlg.m_fPegPathway; // mm
    const InitSetAdd& add = doc.m_InitSetDlg.m_InitSetAdd;
    const double L = add.m_fUpPegLength, E = add.m_fPegModulus, gamma = add.m_fRes;
    const double W = L * 3.14 * (d / 2000.0) * (d / 2000.0) * add.m_fPegDen * 10.0 / 1000.0 + add.m_fAddWeight;
    const double A = 3.14 * (d / 2.0) * (d / 2.0);
    std::vector<std::pair<double, double>> points;
    const std::vector<Level>& z = f.levels;
    double Qmax = z.empty() ? 0.0 : z[0].load;
    for (std::size_t i = 0; i < z.size(); ++i) {
        const double Q = z[i].load, s = z[i].totalThou / 1000.0;
        if (i > 0 && Q - z[i - 1].load < 1.0)
            break; // unloading
        double Qu = Qmax;
        for (std::size_t j = 0; j < z.size(); ++j) {
            const double qj = z[j].load, sj = z[j].totalThouB / 1000.0;
            if (Qmax - qj < 1.0)
                Qmax = qj;
            if (j > 0 && qj - z[j - 1].load < 1.0) {
                Qu = Qmax;
                break;
            }
            if (sj - s > 0.00001) {
                const double q0 = j > 0 ? z[j - 1].load : 0.0, s0 = j > 0 ? z[j - 1].totalThouB / 1000.0 : 0.0;
                Qu = sj != s0 ? (qj - q0) * (s - s0) / (sj - s0) + q0 : q0;
                break;
            }
            Qu = Qmax;
        }
        double x = Q, s2 = 0.0;
        if (Qu - W >= 0.1) {
            x = (Qu - W) / gamma + Q;
            s2 = (Qu - W) * L * 1000.0 / (E * 2.0 * A * gamma);
        }
        points.emplace_back(x, s + s2 + Q * L * 1000.0 / (E * A));
    }
    return points;
}

} // namespace

// The self-balanced equivalent table of the report: the pile-top load and displacement of each
// loading level, worked out from the readings, within the last digit the table shows.
TEST_F(SummaryFiguresTest, EquivalentTableStatesThePileTopFiguresOfTheLoadingLevels) {
    for (const char* name : {"vz6/vz6_501_self_balanced.qel", "vz6/vz6_501_self_balanced_jacks.qel"}) {
        SCOPED_TRACE(name);
        CQEL_VZIVDoc* doc = theApp.m_pDocTemplate->OpenDocumentFile(kFixtures + "/" + name);
        ASSERT_TRUE(doc);
        const Figures f = Work(*doc);
        ASSERT_TRUE(f.both);
        const auto points = EquivalentPoints(*doc, f);
        ASSERT_GE(points.size(), 2u);
        PrintInfo_Struct& ps = theApp.GetMainFrame()->m_PrintSetDlg.m_PrintInfo;
        ps.m_PrintTotleTable = 0;
        ps.m_pPrintComTable = 1;
        std::vector<docx::BlockInfo> body;
        ASSERT_TRUE(ExportedReport(*doc, IDNO, body)); // whole loads
        bool found = false;
        for (const auto& b : body) {
            const auto& rows = b.table.rows;
            for (std::size_t r = 0; b.isTable && !found && r < rows.size(); ++r) {
                if (rows[r].size() != 3 || rows[r][1].text != "桩顶等效荷载(kN)")
                    continue;
                found = true;
                ASSERT_EQ(rows.size() - r - 1, points.size());
                for (std::size_t k = 0; k < points.size(); ++k) {
                    const auto& row = rows[r + 1 + k];
                    EXPECT_EQ(row[0].text, std::to_string(k + 1));
                    EXPECT_NEAR(std::stod(row[1].text), points[k].first, 0.5 + 1e-6) << "level " << k + 1;
                    EXPECT_NEAR(std::stod(row[2].text), points[k].second, 0.005 + 1e-6) << "level " << k + 1;
                }
            }
        }
        EXPECT_TRUE(found) << "no equivalent table in the report";

        // the workbook's
        platform::office::SheetReadBack sheet;
        ASSERT_TRUE(ExportedSheet(sheet));
        const int head = RowOf(sheet, "桩顶等效荷载(kN)", 2);
        ASSERT_GT(head, 0) << "no equivalent table in the workbook";
        for (std::size_t k = 0; k < points.size(); ++k) {
            const int r = head + 1 + static_cast<int>(k);
            EXPECT_EQ(sheet.Text(r, 1), std::to_string(k + 1));
            EXPECT_NEAR(std::stod(sheet.Text(r, 2)), points[k].first, 0.5 + 1e-6) << "level " << k + 1;
            EXPECT_NEAR(std::stod(sheet.Text(r, 3)), points[k].second, 0.005 + 1e-6) << "level " << k + 1;
        }
        EXPECT_EQ(sheet.Text(head + 1 + static_cast<int>(points.size()), 1), "") << "a row after the last level";
        theApp.m_pDocTemplate->CloseAllDocuments();
    }
}

namespace {

// One load level of a cyclic test: its load, its minutes and the test's at its latest row, the
// cycles less one, and the displacements (thousandths) at its latest loaded and unloaded rows,
// also relative to the residual displacement of the level before.
struct Cycle {
    float load = 0.0f;
    int minutes = 0, total = 0, cycle = 0;
    long long loadedInc = 0, loaded = 0, residualInc = 0, residual = 0;
};

std::vector<Cycle> CyclesOf(const std::vector<Level>& z, bool second) {
    auto cut = [](long long t) { return (10 * t + 52) / 100; }; // hundredths, cut toward zero
    std::vector<Cycle> t;
    if (z.empty())
        return t;
    float ref = z[0].load;
    Cycle r;
    r.load = ref;
    bool loading = true;
    for (std::size_t k = 0; k < z.size(); ++k) {
        const Level& l = z[k];
        const long long total = second ? l.totalThouB : l.totalThou;
        r.total = l.total;
        const bool higher = l.load - ref > 0.1;
        const bool rose = k > 0 && l.load - z[k - 1].load > 0.1;
        if (higher)
            r.cycle = 0;
        else if (rose)
            ++r.cycle;
        if (higher) {
            r.load = l.load;
            r.minutes = l.minutes;
            ref = l.load;
        } else {
            r.minutes += l.minutes;
        }
        if (rose)
            loading = true;
        else if (k > 0 && z[k - 1].load - l.load > 0.1)
            loading = false;
        (loading ? r.loaded : r.residual) = total;
        const bool hasBase = t.size() >= 2;
        const long long base = hasBase ? cut(t[t.size() - 2].residual) : 0;
        const bool plain = r.cycle == 0 ? t.empty() : t.size() == 1;
        r.loadedInc = plain ? r.loaded : (cut(r.loaded) - base) * 10;
        r.residualInc = plain ? r.residual : (cut(r.residual) - base) * 10;
        if (r.cycle == 0 && !(std::fabs(l.load) < 0.1 && !t.empty()))
            t.push_back(r);
        else if (!t.empty())
            t.back() = r;
    }
    return t;
}

// "%.2f" of a value in thousandths with 0.000052 added: a tie below zero toward zero.
std::string TwoDecimals(long long t) {
    const long long h = t >= 0 ? (t + 5) / 10 : -((-t + 4) / 10);
    return UnitsText(h, 2);
}

} // namespace

// The cycle table of a cyclic horizontal test on the screen: one line per load level with its
// minutes, cycles and displacements, worked out from the readings.
TEST_F(SummaryFiguresTest, CycleTableOnScreenStatesTheLevelsOfTheReadings) {
    for (const char* name : {"vz6/vz6_501_cyclic_two_groups.qel", "vz5a/auto_230_cyclic.org"}) {
        SCOPED_TRACE(name);
        CQEL_VZIVDoc* doc = nullptr;
        {
            ScriptedUi ui;
            ui.Box(IDYES); // the minute-0 readings shown
            doc = theApp.m_pDocTemplate->OpenDocumentFile(kFixtures + "/" + name);
        }
        ASSERT_TRUE(doc);
        ASSERT_TRUE(doc->IsHorizontalCyclicTest());
        auto* v = qobject_cast<CQEL_VZIVView*>(theApp.m_pDocTemplate->GetView(doc));
        ASSERT_TRUE(v && v->m_pGridSummary);
        const Figures f = Work(*doc);
        const std::vector<Cycle> t = CyclesOf(f.levels, false);
        const std::vector<Cycle> t2 = f.both ? CyclesOf(f.levels, true) : std::vector<Cycle>{};
        const float area = doc->m_InitSetDlg.m_nKp ? std::max(doc->m_InitSetDlg.m_fBoardArea, 0.01f) : 1.0f;
        CGridCtrl* g = v->m_pGridSummary;
        ASSERT_EQ(static_cast<std::size_t>(g->GetRowCount()), t.size() + 3);
        for (std::size_t j = 0; j < t.size(); ++j) {
            std::vector<std::string> screen;
            for (int c = 0; c < g->GetColumnCount(); ++c)
                screen.push_back(g->GetItemText(static_cast<int>(j) + 3, c).toStdString());
            ASSERT_GE(screen.size(), 11u);
            const Cycle& c = t[j];
            std::vector<std::string> want{std::to_string(j + 1), LoadText(c.load / area, screen[1]),
                                          f.timed ? std::to_string(c.minutes) : screen[2],
                                          f.timed ? std::to_string(c.total) : screen[3], std::to_string(c.cycle + 1)};
            if (!f.both) {
                for (long long x : {c.loaded, c.residual, c.loadedInc, c.loaded, c.residualInc, c.residual})
                    want.push_back(TwoDecimals(x));
            } else {
                const Cycle& u = t2[j];
                for (long long x : {u.loaded, c.loaded, u.residual, c.residual, c.loadedInc, c.loaded,
                                    c.residualInc, c.residual})
                    want.push_back(TwoDecimals(x));
                // the upper less the lower gauges under loading as the row shows them, and the
                // angle of the readings themselves
                auto hundredths = [](long long t) { return t >= 0 ? (t + 5) / 10 : -((-t + 4) / 10); };
                want.push_back(UnitsText(hundredths(u.loaded) - hundredths(c.loaded), 2));
                char angle[32];
                std::snprintf(angle, sizeof angle, "%.2f",
                              std::atan2((u.loaded - c.loaded) / 1000.0,
                                         static_cast<double>(doc->m_SensorSetDlg.m_fGaugeDistance)) /
                                      3.1415926 * 180.0 +
                                  0.000052);
                want.push_back(std::string(angle) == "-0.00" ? "0.00" : angle);
            }
            screen.resize(want.size());
            EXPECT_EQ(Join(screen), Join(want)) << "cycle " << j + 1;
        }
        theApp.m_pDocTemplate->CloseAllDocuments();
    }
}

// The cycles column of the cycle table states, for every load level, how many times the readings
// loaded that level: on the screen (and so on paper), in the word-processor report and in the
// workbook alike, whatever number of cycles the loading scheme planned.
TEST_F(SummaryFiguresTest, CycleCountOfEveryOutputIsTheLoadingsOfTheLevelInTheReadings) {
    for (const char* name : {"vz6/vz6_501_cyclic_two_groups.qel", "vz5a/auto_230_cyclic.org"}) {
        SCOPED_TRACE(name);
        CQEL_VZIVDoc* doc = nullptr;
        {
            ScriptedUi ui;
            ui.Box(IDYES); // the minute-0 readings shown
            doc = theApp.m_pDocTemplate->OpenDocumentFile(kFixtures + "/" + name);
        }
        ASSERT_TRUE(doc);
        ASSERT_TRUE(doc->IsHorizontalCyclicTest());
        auto* v = qobject_cast<CQEL_VZIVView*>(theApp.m_pDocTemplate->GetView(doc));
        ASSERT_TRUE(v && v->m_pGridSummary);

        // From the readings: a load above every earlier one opens a level; each rise of the load
        // from below (the first reading, or after an unloading) is one loading of the level.
        std::vector<std::string> want;
        float level = 0.0f;
        const auto& data = doc->m_TestData.m_vData;
        for (std::size_t i = 0; i < data.size(); ++i) {
            const float load = data[i].m_fControlLoad;
            if (load <= 0.1f)
                continue;
            if (want.empty() || load > level + 0.1f) {
                level = load;
                want.push_back("0");
            }
            if (i == 0 || data[i - 1].m_fControlLoad <= 0.1f || load > data[i - 1].m_fControlLoad + 0.1f)
                want.back() = std::to_string(std::stoi(want.back()) + 1);
        }
        ASSERT_FALSE(want.empty());
        // the scheme plans another number, so that a column copying it shows
        doc->m_DataSetDlg.m_iSingleCycle = std::stoi(want.front()) + 5;

        CGridCtrl* g = v->m_pGridSummary;
        std::vector<std::string> screen;
        for (int r = 3; r < g->GetRowCount(); ++r)
            screen.push_back(g->GetItemText(r, 4).toStdString());
        EXPECT_EQ(Join(screen), Join(want)) << "screen";

        PrintInfo_Struct& ps = theApp.GetMainFrame()->m_PrintSetDlg.m_PrintInfo;
        ps.m_PrintTotleTable = 1;
        std::vector<docx::BlockInfo> body;
        ASSERT_TRUE(ExportedReport(*doc, IDYES, body)); // loads with their decimal
        bool found = false;
        for (const auto& b : body) {
            const auto& rows = b.table.rows;
            for (std::size_t h = 0; b.isTable && !found && h + 3 < rows.size(); ++h) {
                // the head spans three rows; the body's cells are not merged
                if (rows[h].empty() || rows[h][0].text != "序号" ||
                    std::none_of(rows[h].begin(), rows[h].end(), [](const auto& c) { return c.text == "循环数"; }))
                    continue;
                found = true;
                std::vector<std::string> report;
                for (std::size_t r = h + 3; r < rows.size(); ++r)
                    report.push_back(rows[r].size() > 4 ? rows[r][4].text : std::string());
                EXPECT_EQ(Join(report), Join(want)) << "report";
            }
        }
        EXPECT_TRUE(found) << "no cycle table in the report";

        platform::office::SheetReadBack sheet;
        ASSERT_TRUE(ExportedSheet(sheet));
        const int head = RowOf(sheet, "循环数", 5);
        ASSERT_GT(head, 0) << "no cycle table in the workbook";
        std::vector<std::string> book;
        for (int r = head + 3; !sheet.Text(r, 1).empty(); ++r)
            book.push_back(sheet.Text(r, 5));
        EXPECT_EQ(Join(book), Join(want)) << "workbook";
        theApp.m_pDocTemplate->CloseAllDocuments();
    }
}

namespace {

// The cells of the body rows of the word report's cycle table (the table headed "序号" with a
// "循环数" column), from the row under its three head rows; `detail` picks the cycle detail table
// (headed by the control load and "间隔时间(min)", two head rows) instead.
std::vector<std::vector<std::string>> ReportCycleRows(const std::vector<docx::BlockInfo>& body, bool detail) {
    std::vector<std::vector<std::string>> out;
    for (const auto& b : body) {
        const auto& rows = b.table.rows;
        for (std::size_t h = 0; b.isTable && out.empty() && h < rows.size(); ++h) {
            const auto has = [&](const char* text) {
                return std::any_of(rows[h].begin(), rows[h].end(), [&](const auto& c) { return c.text == text; });
            };
            if (detail ? !has("间隔时间(min)") : (rows[h].empty() || rows[h][0].text != "序号" || !has("循环数")))
                continue;
            for (std::size_t r = h + (detail ? 2 : 3); r < rows.size(); ++r) {
                std::vector<std::string> cells;
                for (const auto& c : rows[r])
                    cells.push_back(c.text);
                out.push_back(cells);
            }
        }
    }
    return out;
}

} // namespace

// The cycle table's difference of the upper and lower gauges under loading and the rotation it
// gives, with the gauges 2 mm apart: on the screen, on the printed page, in the word-processor
// report and in the workbook alike, the difference of the two readings the row shows and the
// angle of the readings themselves. At the first level's last loading the lower gauges average
// 1.025 mm (shown 1.03) and the upper ones 1.00: -0.03 and atan2(-0.025, 2) = -0.72 degrees, where
// cutting each reading to hundredths made -0.02 and -0.57.
TEST_F(SummaryFiguresTest, CycleTableStatesOneGaugeDifferenceAndRotationInEveryOutput) {
    CQEL_VZIVDoc* doc = nullptr;
    {
        ScriptedUi ui;
        ui.Box(IDYES); // the minute-0 readings shown
        doc = theApp.m_pDocTemplate->OpenDocumentFile(kFixtures + "/vz6/vz6_501_cyclic_two_groups.qel");
    }
    ASSERT_TRUE(doc);
    auto* v = qobject_cast<CQEL_VZIVView*>(theApp.m_pDocTemplate->GetView(doc));
    ASSERT_TRUE(v && v->m_pGridSummary);
    doc->m_SensorSetDlg.m_fGaugeDistance = 2.0f;
    v->RefillTables(&doc->m_TestData);

    const Figures f = Work(*doc);
    ASSERT_TRUE(f.both);
    const std::vector<Cycle> lower = CyclesOf(f.levels, false), upper = CyclesOf(f.levels, true);
    ASSERT_EQ(lower.size(), 2u);
    auto hundredths = [](long long t) { return t >= 0 ? (t + 5) / 10 : -((-t + 4) / 10); };
    std::vector<std::vector<std::string>> want;
    for (std::size_t j = 0; j < lower.size(); ++j) {
        char angle[32];
        std::snprintf(angle, sizeof angle, "%.2f",
                      std::atan2((upper[j].loaded - lower[j].loaded) / 1000.0, 2.0) / 3.1415926 * 180.0 + 0.000052);
        want.push_back({UnitsText(hundredths(upper[j].loaded) - hundredths(lower[j].loaded), 2), angle});
    }
    EXPECT_EQ(Join(want[0]), Join({"-0.03", "-0.72"}));
    auto last2 = [](const std::vector<std::string>& cells) {
        return cells.size() < 2 ? Join(cells) : Join({cells[cells.size() - 2], cells.back()});
    };

    CGridCtrl* g = v->m_pGridSummary;
    for (std::size_t j = 0; j < want.size(); ++j)
        EXPECT_EQ(Join({g->GetItemText(int(j) + 3, 13).toStdString(), g->GetItemText(int(j) + 3, 14).toStdString()}),
                  Join(want[j]))
            << "screen, level " << j + 1;

    std::vector<docx::BlockInfo> body;
    ASSERT_TRUE(ExportedReport(*doc, IDYES, body));
    const auto report = ReportCycleRows(body, false);
    ASSERT_EQ(report.size(), want.size());
    for (std::size_t j = 0; j < want.size(); ++j)
        EXPECT_EQ(last2(report[j]), Join(want[j])) << "report, level " << j + 1;

    platform::office::SheetReadBack sheet;
    ASSERT_TRUE(ExportedSheet(sheet));
    const int head = RowOf(sheet, "循环数", 5);
    ASSERT_GT(head, 0);
    for (std::size_t j = 0; j < want.size(); ++j)
        EXPECT_EQ(Join({sheet.Text(head + 3 + int(j), 14), sheet.Text(head + 3 + int(j), 15)}), Join(want[j]))
            << "workbook, level " << j + 1;

    const QString pdf = m_dir.path() + "/cycles.pdf";
    QFile::remove(pdf);
    view::GetPrintRunners().printDialog = [pdf](QPrinter& printer, int) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    v->OnFilePrint();
    view::GetPrintRunners() = {};
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    std::vector<std::vector<std::string>> printed;
    for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split('\n')) {
        std::vector<std::string> words;
        for (const QString& w : line.split(' ', Qt::SkipEmptyParts))
            words.push_back(w.toStdString());
        if (words.size() >= 15)
            printed.push_back(words);
    }
    for (std::size_t j = 0; j < want.size(); ++j) {
        auto line = std::find_if(printed.begin(), printed.end(),
                                 [&](const std::vector<std::string>& w) { return w[0] == std::to_string(j + 1); });
        ASSERT_NE(line, printed.end()) << "printed page: no line of level " << j + 1;
        EXPECT_EQ(last2(*line), Join(want[j])) << "printed page, level " << j + 1;
    }
    theApp.m_pDocTemplate->CloseAllDocuments();
}

// An autosave of a cyclic test read once per hold, at the hold's end, under a scheme with reading
// intervals: three cycles at 40 kN read 09:00 to 09:16 and one at 80 kN read 09:18:30 to 09:22:30.
// Each level lasts from its first reading to its last (16 and 4 min, 20 in all) on the screen and
// in both reports; each cycle's interval is the minutes it adds to its level (2, 6 and 8 at 40 kN,
// 4 at 80 kN); the displacement after unloading is the unloading hold's own reading less the one
// before the cycle (0.06, 0.07, 0.11 and 0.15 mm read after unloading: 0.06, 0.01, 0.04, 0.04).
TEST_F(SummaryFiguresTest, CyclicTestReadOnceAHoldStatesItsReadingsTimesAndUnloadingsInEveryOutput) {
    CQEL_VZIVDoc* doc = nullptr;
    {
        ScriptedUi ui;
        ui.Box(IDYES); // the minute-0 readings shown
        doc = theApp.m_pDocTemplate->OpenDocumentFile(kFixtures + "/vz5a/auto_230_cyclic_read_once.org");
    }
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->IsHorizontalCyclicTest());
    auto* v = qobject_cast<CQEL_VZIVView*>(theApp.m_pDocTemplate->GetView(doc));
    ASSERT_TRUE(v && v->m_pGridSummary);
    const std::vector<std::string> durations{"16 16", "4 20"};
    const std::vector<std::string> intervals{"2", "6", "8", "4"};
    const std::vector<std::string> unloaded{"0.06", "0.01", "0.04", "0.04"};

    CGridCtrl* g = v->m_pGridSummary;
    ASSERT_EQ(g->GetRowCount(), 5);
    for (int j = 0; j < 2; ++j)
        EXPECT_EQ(g->GetItemText(j + 3, 2).toStdString() + " " + g->GetItemText(j + 3, 3).toStdString(),
                  durations[j])
            << "screen, level " << j + 1;

    PrintInfo_Struct& ps = theApp.GetMainFrame()->m_PrintSetDlg.m_PrintInfo;
    ps.m_PrintDetailTable = 1;
    ps.m_PrintDetailTableKongZai = 1;
    ps.m_PrintDetailTableDetailTime = 0;
    ps.m_PrintDetailTableInterval = 1;
    ps.m_PrintDetailTableRemark = 0;
    std::vector<docx::BlockInfo> body;
    ASSERT_TRUE(ExportedReport(*doc, IDYES, body));
    const auto summary = ReportCycleRows(body, false);
    ASSERT_EQ(summary.size(), 2u);
    for (int j = 0; j < 2; ++j)
        EXPECT_EQ(summary[j].size() > 3 ? summary[j][2] + " " + summary[j][3] : "", durations[j])
            << "report, level " << j + 1;
    const auto detail = ReportCycleRows(body, true);
    ASSERT_EQ(detail.size(), 4u);
    // control load, cycle, interval, loaded, unloaded, displacement under load and after unloading
    for (std::size_t k = 0; k < 4; ++k) {
        ASSERT_EQ(detail[k].size(), 7u) << "report, cycle row " << k + 1;
        EXPECT_EQ(detail[k][2], intervals[k]) << "report, cycle row " << k + 1;
        EXPECT_EQ(detail[k][6], unloaded[k]) << "report, cycle row " << k + 1;
    }

    platform::office::SheetReadBack sheet;
    ASSERT_TRUE(ExportedSheet(sheet));
    const int head = RowOf(sheet, "循环数", 5);
    ASSERT_GT(head, 0);
    for (int j = 0; j < 2; ++j)
        EXPECT_EQ(sheet.Text(head + 3 + j, 3) + " " + sheet.Text(head + 3 + j, 4), durations[j])
            << "workbook, level " << j + 1;
    const int detailHead = RowOf(sheet, "间隔时间", 3);
    ASSERT_GT(detailHead, 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(sheet.Text(detailHead + 2 + k, 3), intervals[k]) << "workbook, cycle row " << k + 1;
        EXPECT_EQ(sheet.Text(detailHead + 2 + k, 7), unloaded[k]) << "workbook, cycle row " << k + 1;
    }
    theApp.m_pDocTemplate->CloseAllDocuments();
}
