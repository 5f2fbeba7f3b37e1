// The reading-record tables: the detail table (both forms), the self-balanced detail table, the
// original data table (both forms) and the self-balanced original data table. They share one
// layout engine: a list of columns, a first head row of merged heads, a second head row, the
// raw rows of the saved record, the reading rows, control-load cells merged per level and notes
// taken from the test events of the log.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/text.h"
#include "record/mathoperation.h"
#include "record/runevents.h"
#include "report/reportview.h"
#include "report/tablefit.h"
#include "report/wordoffice.h"
#include "shell/qel_vzivapp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

enum class Kind { Control, Time, Interval, RealInterval, Oil, Load, Jack, Gauge, Avg, Notes };

struct Column {
    Kind kind;
    int index = 0; // jack 0-7, gauge channel 0-15, average group
    int avg = 0;   // 0 this time, 1 total, 2 this level
};

// A head of the first head row over columns first .. first + span - 1 (0-based); a single
// column head is merged down over both head rows when `down` is set.
struct TopHead {
    std::string text;
    int first = 0;
    int span = 1;
    bool down = false;
    bool merge = true; // merge across its span
    bool tableFont = false;
};

struct Layout {
    std::vector<Column> cols;
    std::vector<TopHead> top;
    std::vector<std::string> second; // per column, empty for merged-down columns
    // formats and rules
    int gaugeDec = 2, avgDec = 2;
    bool dbj = false;
    bool exactRuns = false;   // control-load runs of equal loads instead of levels
    int rawMergeFrom = 1;     // merge the raw control-load cells from this many raw rows on
    int rawIncrementBias = 2; // 0.000052 added once or twice to a raw increment
    bool rawIntervals = true; // raw rows show minutes since the first raw row
    // fonts: body cells in Calibri (all / control and notes only)
    bool calibriAll = false, calibriControlNotes = false;
    std::string headFont; // font of every head cell (empty: none)
    bool smallTotalHead = false;
    int gaugeCount = 0;
    // data per average group
    std::vector<const DetailRowList*> detail;
    std::vector<const SeriesList*> rawAverage;
};

// The 1-based column of the observation time, 0 when the table has none.
int TimeColumn(const Layout& L) {
    int timeCol = 0;
    for (size_t c = 0; c < L.cols.size(); ++c)
        if (L.cols[c].kind == Kind::Time)
            timeCol = static_cast<int>(c) + 1;
    return timeCol;
}

std::string Last8(const std::string& t) {
    return t.size() > 8 ? t.substr(t.size() - 8) : t;
}

std::string Fmt2(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    std::string text = buf;
    DropNegativeZero(text); // 0.00, not -0.00, as in the view
    return text;
}


// The specified reading time within the level, row by row.
struct IntervalWalker {
    const CTestData& rec;
    float maxLoad;
    bool dbj;
    int T = 0, k = 0;
    bool loading = true;
    int levelFirst = 0;

    // The reading time of row i (from 1): a test this program recorded has it in the record's
    // marks (its readings' times, the first level starting after the baseline row), and so has a
    // test timed by its readings' clock times (its file carries no reading intervals).
    int At(int i, float c, float prev) {
        const bool baseline = rec.m_bRecordedTest && i == 2;
        const int t = Next(i, c, prev, baseline);
        if ((rec.m_bRecordedTest || rec.m_bTimedByReadings) && i >= 1 &&
            i <= static_cast<int>(rec.m_vMinute.size()))
            return rec.m_vMinute[static_cast<std::size_t>(i - 1)];
        return t;
    }

    int Next(int i, float c, float prev, bool afterBaseline = false) {
        auto table = [&](int idx) {
            if (!loading)
                return rec.m_nUnloadTime[idx];
            return std::fabs(c - maxLoad) < 0.01f ? rec.m_nMaxLevelTime[idx] : rec.m_nLoadTime[idx];
        };
        if (i == 1 || afterBaseline || std::fabs(c - prev) > 0.1f) {
            T = 0;
            k = dbj && c > 0.1f ? 1 : 0;
            levelFirst = i;
            loading = !(i > 1 && prev > c);
            if (dbj && c > 0.1f)
                T = table(0);
        } else {
            T += table(k);
            if (k < 19)
                ++k;
        }
        return T;
    }
};

} // namespace

// Writes head rows r, r + 1 and the body of a reading-record table into m_wdTable.
static void WriteRecordBody(CWordOffice& w, CReportView* view, const CTestData& rec, const RowVector* raw,
                            const RowVector& rows, CQEL_VZIVDoc* doc, const Layout& L, int r, float divisor) {
    docx::Document& d = *w.m_wdDoc;
    const int t = w.m_wdTable;
    const int C = static_cast<int>(L.cols.size());
    const int loadDec = doc->IsOneDecimalReport() ? 1 : 0;
    auto load = [&](float v) { return FormatFloat(v / divisor + 0.000005f, loadDec); };
    auto font = [&](int row, int cell, const std::string& name, double size) {
        if (docx::CharFormat* f = d.CellFont(t, row, cell)) {
            f->font = name;
            f->size = size;
        }
    };
    int controlCol = -1;
    for (int c = 0; c < C; ++c)
        if (L.cols[c].kind == Kind::Control)
            controlCol = c + 1;
    auto put = [&](int row, int cell, const std::string& text) {
        w.m_wdRange = docx::Range{docx::Range::Cell, "", t, row, cell};
        d.SetCellText(t, row, cell, text);
    };
    // The cells a raw row and a reading row show alike.
    auto commonCell = [&](const Column& col, const Data_Struct& R) -> std::string {
        switch (col.kind) {
        case Kind::Control:
            return load(R.m_fControlLoad);
        case Kind::Time:
            return Last8(R.m_strTime);
        case Kind::Load:
            return load(R.m_fLoad);
        case Kind::Jack:
            // A jack without a load of its own in this row stays empty, as in the view.
            return IsNoReading(R.m_fPressure[col.index]) ? std::string() : load(R.m_fPressure[col.index]);
        case Kind::Gauge:
            return FormatDisp(R.m_fDisp[col.index], L.gaugeDec);
        default:
            return {};
        }
    };
    // A run of control loads in rows first..last: its rows kept on a page, in pieces where it is
    // longer than a page (heading rows 1..r + 1), and, where the control column is printed, each
    // piece's cells of it merged and its load written once. The rows keep together whether or not
    // the column is printed: without it nothing else holds a level's rows on one page.
    const int perPage = w.LevelRowsPerPage(r + 1);
    auto controlRun = [&](int first, int last, float value, bool calibri) {
        for (const auto& [from, to] : w.KeepLevelOnPages(first, last, perPage)) {
            if (controlCol < 1)
                continue; // no column to show the load in: the rows are kept together alone
            if (to > from)
                d.Merge(t, from, controlCol, to, controlCol);
            if (calibri)
                font(from, controlCol, "Calibri", 10.5);
            put(from, controlCol, load(value));
        }
    };

    // ---- heads ----
    int offset = 0; // cells merged away to the left in the first head row
    for (const TopHead& h : L.top) {
        const int pos = h.first + 1 - offset;
        if (h.down && h.span == 1) {
            d.Merge(t, r, pos, r + 1, pos);
        } else if (h.span > 1 && h.merge) {
            d.Merge(t, r, pos, r, pos + h.span - 1);
            offset += h.span - 1;
        }
        if (!L.headFont.empty() && !h.tableFont)
            font(r, pos, L.headFont, 10.5);
        put(r, pos, h.text);
    }
    for (int c = 0; c < C; ++c) {
        if (L.second[c].empty())
            continue;
        if (!L.headFont.empty())
            font(r + 1, c + 1, L.headFont, 10.5);
        if (L.smallTotalHead && L.cols[c].kind == Kind::Avg && L.cols[c].avg == 1)
            font(r + 1, c + 1, "Calibri", L.gaugeCount <= 3 ? 10 : 9);
        put(r + 1, c + 1, L.second[c]);
    }

    // ---- raw rows ----
    int row = r + 2;
    const int X = raw ? static_cast<int>(raw->size()) : 0;
    for (int j = 1; j <= X; ++j, ++row) {
        const Data_Struct& R = (*raw)[j - 1];
        for (int c = 0; c < C; ++c) {
            const Column& col = L.cols[c];
            std::string text;
            switch (col.kind) {
            case Kind::Interval:
            case Kind::RealInterval:
                text = std::to_string(MinutesBetween(R.m_strTime, (*raw)[0].m_strTime));
                break;
            case Kind::Oil:
                text = FormatDisp(R.m_fOilPressure, 2);
                break;
            case Kind::Avg: {
                const SeriesList* a = L.rawAverage[col.index];
                if (!a || j > static_cast<int>(a->size()))
                    break; // fewer averages than raw rows: left empty
                if (col.avg == 0)
                    text = j == 1 ? "0"
                                  : Fmt2((*a)[j - 1] - (*a)[j - 2] +
                                         0.000052f * static_cast<float>(L.rawIncrementBias));
                else
                    text = FormatDisp((*a)[j - 1], 2);
                break;
            }
            case Kind::Notes:
                break;
            default:
                text = commonCell(col, R);
                break;
            }
            if (L.calibriAll || (L.calibriControlNotes && col.kind == Kind::Notes))
                font(row, c + 1, "Calibri", 10.5);
            if (!text.empty())
                put(row, c + 1, text);
        }
    }
    if (X >= L.rawMergeFrom && X > 0)
        controlRun(r + 2, r + 1 + X, (*raw)[X - 1].m_fControlLoad, L.calibriAll || L.calibriControlNotes);

    // ---- reading rows ----
    const int n = static_cast<int>(rows.size());
    IntervalWalker walker{rec, doc->m_DataSetDlg.m_fMaxLoad, L.dbj};
    const FullTimes times = rec.FullTimeTexts();
    auto timeOf = [&](int k) -> std::string {
        return k >= 1 && k <= static_cast<int>(times.size()) ? times[k - 1].str() : std::string();
    };
    size_t resume = 0;
    float runLoad = n ? rows[0].m_fControlLoad : 0.0f;
    int runStart = row;
    for (int k = 1; k <= n; ++k, ++row) {
        const Data_Struct& D = rows[k - 1];
        const float prev = k > 1 ? rows[k - 2].m_fControlLoad : D.m_fControlLoad;
        const int M = walker.At(k, D.m_fControlLoad, prev);
        // control-load runs
        if (k > 1) {
            bool newRun =
                L.exactRuns ? D.m_fControlLoad != runLoad : std::fabs(D.m_fControlLoad - runLoad) > 0.1f;
            if (newRun) {
                controlRun(runStart, row - 1, runLoad, false);
                runLoad = D.m_fControlLoad;
                runStart = row;
            }
        }
        for (int c = 0; c < C; ++c) {
            const Column& col = L.cols[c];
            std::string text;
            switch (col.kind) {
            case Kind::Interval:
                text = std::to_string(M);
                break;
            case Kind::RealInterval:
                text = M == 0 ? "0" : std::to_string(MinutesBetween(timeOf(k), timeOf(walker.levelFirst)));
                break;
            case Kind::Oil:
            {
                // a test whose file carries no jack has no oil pressure: the cell stays empty
                const float p = view                  ? view->GetRowPressure(k - 1)
                                : doc->m_bNoJackInFile ? NO_READING
                                                       : D.m_fOilPressure;
                if (!IsNoReading(p))
                    text = FormatDisp(p, 2);
            }
                break;
            case Kind::Avg: {
                const DetailRowList* x = L.detail[col.index];
                if (!x || k > static_cast<int>(x->size()))
                    break;
                const Xtable_Struct& xr = (*x)[k - 1];
                text = FormatDisp(col.avg == 0   ? xr.m_fIncrement
                                  : col.avg == 1 ? xr.m_fTotal
                                                 : xr.m_fLevel,
                                  L.avgDec);
                break;
            }
            case Kind::Notes: {
                std::string cell;
                for (size_t e = resume; e < rec.m_vLog.size(); ++e) {
                    const Log_Struct& log = rec.m_vLog[e];
                    if (log.m_nKind > 3)
                        continue;
                    const std::string et = log.m_Time.Format("%Y-%m-%d %H:%M:%S");
                    if (k < static_cast<int>(times.size()) - 1 && IsTimeNotBefore(et, timeOf(k)))
                        break;
                    if (!HoldsRunEvent(cell))
                        cell.clear();
                    std::string note =
                        platform::text::GbkToUtf8(std::string_view(log.m_szText, strnlen(log.m_szText, 32)));
                    note.erase(std::remove_if(note.begin(), note.end(),
                                              [](char ch) { return ch == '!' || ch == '.'; }),
                               note.end());
                    const RunEvent event = RunEventOf(note);
                    const bool later = event == RunEvent::Later;
                    bool take = k == 1 ? (event == RunEvent::Start || (later && !IsTimeNotBefore(et, timeOf(1))))
                                       : (later && IsTimeNotBefore(et, timeOf(k - 1)) &&
                                          !IsTimeNotBefore(et, timeOf(k)));
                    if (take) {
                        cell = cell + (cell.empty() ? "" : ";") + note;
                        resume = e;
                    }
                }
                text = cell;
                break;
            }
            default:
                text = commonCell(col, D);
                break;
            }
            if (L.calibriAll ||
                (L.calibriControlNotes && (col.kind == Kind::Notes || col.kind == Kind::Control)))
                font(row, c + 1, "Calibri", 10.5);
            if (!text.empty())
                put(row, c + 1, text);
        }
    }
    if (n > 0)
        controlRun(runStart, row - 1, L.exactRuns ? runLoad : rows[n - 1].m_fControlLoad, false);
}

static void SetTimeWidths(docx::Document& d, int t, int C, int timeCol, double total, int fromRow) {
    if (timeCol == 0 || C <= 1)
        return; // the time column alone: widths stay as the split made them
    const double w = (total - 55.0) / (C - 1);
    if (!(w >= 1.0))
        return;
    for (int r = fromRow; r <= d.RowCount(t); ++r) {
        if (d.CellCount(t, r) != C)
            continue;
        for (int c = 1; c <= C; ++c)
            d.SetCellWidth(t, r, c, c == timeCol ? 55.0 : w);
    }
}

namespace {

struct Groups {
    int g1 = 0, g3 = 0;
    bool both = false;
};

std::string Lang(const char* zh, const char* en) {
    return theApp.m_nLanguage == 1 ? en : zh;
}

// Builds a layout column by column.
struct Adder {
    Layout& L;
    void Add(Kind k, int index, int avg, const std::string& second) {
        L.cols.push_back(Column{k, index, avg});
        L.second.push_back(second);
    }
    void Single(Kind k, const std::string& text) {
        L.top.push_back(TopHead{text, static_cast<int>(L.cols.size()), 1, true});
        Add(k, 0, 0, "");
    }
    // The columns before the loads: each one that is on, in this order, under its own head.
    struct FixedColumn {
        bool on;
        Kind kind;
        std::string head;
    };
    void Fixed(std::initializer_list<FixedColumn> columns) {
        for (const FixedColumn& c : columns)
            if (c.on)
                Single(c.kind, c.head);
    }
    void Load(const std::string& text, const std::vector<int>& jacks, bool combined, bool tableFont) {
        if (combined) {
            Single(Kind::Load, text);
            return;
        }
        TopHead h{text, static_cast<int>(L.cols.size()), 1 + static_cast<int>(jacks.size()), false};
        h.tableFont = tableFont;
        L.top.push_back(h);
        Add(Kind::Load, 0, 0, "合力");
    }
    void Jacks(const std::vector<int>& jacks) {
        for (int j : jacks)
            Add(Kind::Jack, j, 0, std::to_string(j + 1) + "#荷重");
    }
    void Gauges(const std::vector<int>& chs, const std::string& head, const std::string& name,
                bool mergeAllowed) {
        if (chs.empty())
            return;
        TopHead h{head, static_cast<int>(L.cols.size()), static_cast<int>(chs.size()), false};
        h.merge = mergeAllowed && chs.size() > 1;
        L.top.push_back(h);
        for (int ch : chs)
            Add(Kind::Gauge, ch, 0, name + std::to_string(ch + 1));
    }
    void Averages(int group, const std::string& head, const int kinds[3], const std::string names[3]) {
        int A = kinds[0] + kinds[1] + kinds[2];
        if (A == 0)
            return;
        L.top.push_back(TopHead{head, static_cast<int>(L.cols.size()), A, false, A > 1});
        for (int k = 0; k < 3; ++k)
            if (kinds[k])
                Add(Kind::Avg, group, k, names[k]);
    }
};

std::vector<int> ShownJacks(const CQEL_VZIVDoc* doc) {
    std::vector<int> jacks;
    if (!doc->m_bNoExtraPressure)
        for (int j = 0; j < 8; ++j)
            if (doc->m_bExtraPressureShown[j])
                jacks.push_back(j);
    return jacks;
}

} // namespace

// Fills the table of a bookmark form at its bookmark: the head rows the marked head laid out,
// then the two column-head rows and the body from row `first` on. A time column makes the table
// one column wide, split into C from `first` on with the time column 55 points of the head's
// width; without one it has C columns throughout.
static void FillBookmarkTable(CWordOffice& w, CReportView* view, const CTestData& rec, const RowVector* raw,
                              const RowVector& rows, CQEL_VZIVDoc* doc, const Layout& L, float divisor,
                              const std::string& bookmark, int first, bool headFrame, double headWidth) {
    docx::Document& d = *w.m_wdDoc;
    const int C = static_cast<int>(L.cols.size());
    w.m_wdBookmark = bookmark;
    w.m_wdRange = docx::Range{docx::Range::Bookmark, bookmark};
    d.SetAlignment(1);
    const int timeCol = TimeColumn(L);
    const int bodyRows = static_cast<int>((raw ? raw->size() : 0) + rows.size());
    w.m_wdTable = d.AddTable(w.m_wdRange, bodyRows + 2, timeCol ? 1 : C);
    if (w.m_wdTable < 0 || C < 1)
        return;
    d.SetPaddingZero(w.m_wdTable);
    const int last = d.RowCount(w.m_wdTable);
    w.SetTableFrame(headFrame, first - 1, last, timeCol ? 1 : C);
    if (timeCol) {
        for (int r = first; r <= last; ++r)
            d.Split(w.m_wdTable, r, 1, C);
        SetTimeWidths(d, w.m_wdTable, C, timeCol, headWidth, first);
    }
    d.SetVerticalCentre(w.m_wdTable);
    WriteRecordBody(w, view, rec, raw, rows, doc, L, first, divisor);
    tablefit::FitReportColumns(d, w.m_wdTable, first);
    w.MatchHeadBlock(first - 1);
    d.SetHeadingRows(w.m_wdTable, first + 1);
}

// ---- Detail table (11.140) ----

static Layout DetailLayout(const CTestData& rec, const DetailRowList& detail, const bool* used,
                           const char* codes, CQEL_VZIVDoc* doc, const PrintInfo_Struct& ps,
                           bool bookmarkForm, const std::string& unit) {
    Layout L;
    Adder a{L};
    Groups g;
    g.both = rec.CountChannelGroups(g.g1, g.g3);
    const bool english = theApp.m_nLanguage == 1;
    a.Fixed({
        {ps.m_PrintDetailTableKongZai != 0, Kind::Control, Lang("控载", "Load control") + unit},
        {doc->m_DataSetDlg.m_CheckTime != 0, Kind::Time, Lang("观测时间", "Observation")},
        {ps.m_PrintDetailTableInterval != 0, Kind::Interval, Lang("间隔时间", "Interval time") + "(min)"},
        {doc->m_DataSetDlg.m_CheckP != 0, Kind::Oil, Lang("油压", "Oil pressure") + "(MPa)"},
    });
    const std::vector<int> jacks = ShownJacks(doc);
    if (ps.m_PrintDetailTableHeZai)
        a.Load(Lang("荷载", "Load") + unit, jacks, doc->m_bNoExtraPressure != 0, false);
    a.Jacks(jacks);
    const std::string gaugeName = bookmarkForm ? Lang("表", "table") : g_strTable;
    std::vector<int> first, second;
    for (int ch = 0; ch < 16; ++ch)
        if (used[ch]) {
            if (g.both && codes[ch] == '2')
                second.push_back(ch);
            else if (!g.both || codes[ch] == '3')
                first.push_back(ch);
        }
    const int G = static_cast<int>(first.size() + second.size());
    L.gaugeCount = G;
    // The groups of a horizontal test: its upper and its lower gauges.
    const bool horizontal = doc->IsHorizontalTest();
    const std::string word = horizontal   ? (g.g3 != 0 ? g_strUpperGauge : g_strHorizontalDisp)
                             : g.g3 != 0 ? Lang("上拔", "Up-pull")
                                         : Lang("沉降", "Settlement");
    if (g.both && horizontal) {
        a.Gauges(first, g_strUpperGauge + "(mm)", gaugeName, G != 1);
        a.Gauges(second, g_strHorizontalDisp + "(mm)", gaugeName, G != 1);
    } else if (g.both) {
        a.Gauges(first, english ? "(mm)" : "上表位移(mm)", gaugeName, G != 1);
        a.Gauges(second, "向下位移(mm)", gaugeName, G != 1);
    } else {
        a.Gauges(first, word + "(mm)", gaugeName, G != 1);
    }
    const int kinds[3] = {ps.m_PrintDetailTableTime ? 1 : 0, ps.m_PrintDetailTableTotle ? 1 : 0,
                          ps.m_PrintDetailTableLevel ? 1 : 0};
    const std::string names[3] = {Lang("本次", "This time"), Lang("累计", "Total"),
                                  Lang("本级", "This level")};
    auto avgSet = [&](int group, const std::string& label) {
        a.Averages(group, Lang("平均", "Average ") + label + "(mm)", kinds, names);
    };
    if (g.both) {
        avgSet(0, horizontal ? g_strUpperGauge : Lang("上拔", "Up-pull"));
        avgSet(1, horizontal ? g_strHorizontalDisp : Lang("向下位移", "Downward"));
        L.detail = {&rec.m_vXtableB, &detail};
        L.rawAverage = {&rec.m_vRawAverageB, &rec.m_vRawAverage};
    } else {
        avgSet(0, word);
        L.detail = {&detail};
        L.rawAverage = {&rec.m_vRawAverage};
    }
    if (ps.m_PrintDetailTableRemark)
        a.Single(Kind::Notes, Lang("备注", "notes"));
    const int dec = g.both ? 2 : doc->GetDisplacementDecimals();
    L.gaugeDec = dec;
    L.avgDec = dec;
    L.dbj = doc->IsDBJ1560Standard();
    L.rawMergeFrom = 1;
    L.rawIncrementBias = 2;
    L.smallTotalHead = bookmarkForm;
    return L;
}

// Writes an end-of-document reading table after its title: one column split into C, the time
// column 55 points, the print-head rows merged back and written, then the column heads and the
// body; the document goes on after a page break. `headRows` takes the number of print-head rows.
// False when the table could not be made.
static bool WriteEndTable(CWordOffice& w, CQEL_VZIVDoc* doc, CReportView* view, const CTestData& rec,
                          const RowVector& rows, const Layout& L, float divisor, const std::string& tableFont,
                          bool autoFit, int& headRows) {
    docx::Document& d = *w.m_wdDoc;
    const RowVector* raw = w.RawRows(doc);
    const int H = CWordOffice::CountHeadRows(doc);
    const int C = static_cast<int>(L.cols.size());
    w.m_wdRange = d.SelectionRange();
    d.Font().font = tableFont;
    d.Font().size = 10.5;
    d.Font().color = 0;
    w.m_wdTable = d.AddTable(w.m_wdRange, H + 2 + static_cast<int>(raw->size() + rows.size()), 1);
    if (w.m_wdTable < 0 || C < 1)
        return false;
    d.SetPaddingZero(w.m_wdTable);
    const double W = std::floor(d.CellWidth(w.m_wdTable, 1, 1));
    for (int r = 1; r <= d.RowCount(w.m_wdTable); ++r)
        d.Split(w.m_wdTable, r, 1, C);
    SetTimeWidths(d, w.m_wdTable, C, TimeColumn(L), W, 1);
    w.WriteEndHeadBlock(doc, view, H, C, true, view->PrintSettings().m_bXBpheadFrame != 0);
    headRows = H;
    WriteRecordBody(w, view, rec, raw, rows, doc, L, H + 1, divisor);
    tablefit::FitReportColumns(d, w.m_wdTable, H + 1);
    w.MatchHeadBlock(H);
    d.SetHeadingRows(w.m_wdTable, H + 2);
    if (autoFit)
        d.SetAutoFit(w.m_wdTable);
    d.EndKey();
    d.InsertPageBreak();
    return true;
}

namespace {

// The load column's divisor and unit: the plate area (at least 0.01) and "(kPa)" in a kPa test,
// else 1 and "(kN)".
struct LoadUnit {
    float divisor = 1.0f;
    std::string text = "(kN)";
};

LoadUnit UnitOf(const CQEL_VZIVDoc* doc, bool kpa) {
    LoadUnit u;
    if (kpa) {
        u.divisor = std::max(doc->m_InitSetDlg.m_fBoardArea, 0.01f);
        u.text = "(kPa)";
    }
    return u;
}

// Whether a table shows kPa: the detail tables ask for unit 1, the others for any unit but kN.
bool KpaIsOne(const CQEL_VZIVDoc* doc) {
    return doc->m_InitSetDlg.m_nKp == 1;
}

bool KpaIsSet(const CQEL_VZIVDoc* doc) {
    return doc->m_InitSetDlg.m_nKp != 0;
}

// Makes a table's layout from the record, the print settings and the load unit's text.
using MakeLayout = std::function<Layout(const CTestData&, const PrintInfo_Struct&, const std::string&)>;

} // namespace

// An end-of-document reading table: the title (and `bodyFont` for what follows it, empty: the
// report's), the layout and the table with its print-head rows. `kpa` says whether the table
// shows kPa.
static bool WriteReadingTable(CWordOffice& w, const std::string& title, const std::string& bodyFont,
                              const RowVector& rows, CReportView* view, CQEL_VZIVDoc* doc,
                              bool (*kpa)(const CQEL_VZIVDoc*), const MakeLayout& makeLayout,
                              const std::string& tableFont, bool autoFit, int& headRows) {
    if (!w.m_wdDoc || !doc || !view)
        return false;
    const CTestData& rec = w.Rec(doc);
    w.WriteTitle(title, bodyFont);
    const LoadUnit unit = UnitOf(doc, kpa(doc));
    const Layout L = makeLayout(rec, view->PrintSettings(), unit.text);
    return WriteEndTable(w, doc, view, rec, rows, L, unit.divisor, tableFont, autoFit, headRows);
}

// A bookmark-form reading table at `bookmark`, its body from the row after `headRows`.
static void FillReadingTable(CWordOffice& w, const RowVector* raw, const RowVector& rows, CQEL_VZIVDoc* doc,
                             bool (*kpa)(const CQEL_VZIVDoc*), const MakeLayout& makeLayout,
                             const std::string& bookmark, int headRows, bool headFrame, double headWidth) {
    CReportView* view = w.ViewOf(doc);
    if (!w.m_wdDoc || !doc || !view)
        return;
    const CTestData& rec = w.Rec(doc);
    const LoadUnit unit = UnitOf(doc, kpa(doc));
    const Layout L = makeLayout(rec, view->PrintSettings(), unit.text);
    FillBookmarkTable(w, view, rec, raw, rows, doc, L, unit.divisor, bookmark, headRows + 1, headFrame,
                      headWidth);
}

bool CWordOffice::WriteDetailTable(const std::string& title, RowVector rows, DetailRowList detail,
                                   const bool* used, const char* codes, CReportView* view,
                                   CQEL_VZIVDoc* doc) {
    auto layout = [&](const CTestData& rec, const PrintInfo_Struct& ps, const std::string& unit) {
        Layout L = DetailLayout(rec, detail, used, codes, doc, ps, false, unit);
        L.calibriControlNotes = true;
        return L;
    };
    return WriteReadingTable(*this, title, "", rows, view, doc, KpaIsOne, layout, TitleFont(), false,
                             m_nXBHeadRows);
}

void CWordOffice::FillDetailTable(RowVector rows, DetailRowList detail, const bool* used, const char* codes,
                                  int, const std::string& bookmark, CQEL_VZIVDoc* doc) {
    auto layout = [&](const CTestData& rec, const PrintInfo_Struct& ps, const std::string& unit) {
        Layout L = DetailLayout(rec, detail, used, codes, doc, ps, true, unit);
        L.calibriAll = true;
        return L;
    };
    if (CReportView* view = ViewOf(doc))
        FillReadingTable(*this, RawRows(doc), rows, doc, KpaIsOne, layout, bookmark, m_nXBHeadRows,
                         view->PrintSettings().m_bXBpheadFrame != 0, m_fXBHeadWidth);
}

// ---- Gauge groups by direction (self-balanced tables) ----

namespace {

struct DirectionGroups {
    std::vector<int> up, down, pile, other; // channels in use by direction
    bool both = false;
    int upCount = 0;
};

DirectionGroups ByDirection(const CTestData& rec, const bool* used, const int* directions) {
    DirectionGroups g;
    int g1 = 0, g3 = 0;
    g.both = rec.CountChannelGroups(g1, g3);
    g.upCount = g3;
    for (int ch = 0; ch < 16; ++ch) {
        if (!used[ch])
            continue;
        int dir = directions[ch];
        if (dir == 2)
            g.pile.push_back(ch);
        else if (g.both && dir == 0)
            g.up.push_back(ch);
        else if (g.both && dir == 1)
            g.down.push_back(ch);
        else if (!g.both)
            g.other.push_back(ch);
        else
            g.other.push_back(ch); // neither group of a two-group test: shown after the groups
    }
    return g;
}

// The average columns of a self-balanced table and the rows they read: the upward and the
// downward group of a two-group test (else the one group, by its direction), then the pile top.
void DirectionAverages(Adder& a, const CTestData& rec, const DetailRowList& detail, const DirectionGroups& g,
                       const std::string& upHead, const std::string& downHead, const std::string& pileHead,
                       const int kinds[3], const std::string names[3]) {
    Layout& L = a.L;
    if (g.both) {
        a.Averages(0, upHead, kinds, names);
        a.Averages(1, downHead, kinds, names);
        L.detail = {&rec.m_vXtableB, &detail};
        L.rawAverage = {&rec.m_vRawAverageB, &rec.m_vRawAverage};
    } else {
        a.Averages(0, g.upCount > 0 ? upHead : downHead, kinds, names);
        L.detail = {&detail};
        L.rawAverage = {&rec.m_vRawAverage};
    }
    if (!g.pile.empty()) {
        a.Averages(static_cast<int>(L.detail.size()), pileHead, kinds, names);
        L.detail.push_back(&rec.m_vXtableTop);
        L.rawAverage.push_back(&rec.m_vRawAverageTop);
    }
}

} // namespace

bool CWordOffice::WriteSelfBalancedDetailTable(const std::string& title, RowVector rows, DetailRowList detail,
                                               const bool* used, const char*, const int* directions,
                                               CReportView* view, CQEL_VZIVDoc* doc) {
    const bool english = theApp.m_nLanguage == 1;
    auto layout = [&](const CTestData& rec, const PrintInfo_Struct& ps, const std::string& unit) {
        DirectionGroups g = ByDirection(rec, used, directions);
        Layout L;
        Adder a{L};
        a.Fixed({
            {ps.m_PrintDetailTableKongZai != 0, Kind::Control, g_strLoadControl + unit},
            {doc->m_DataSetDlg.m_CheckTime != 0, Kind::Time, g_strObserveTime},
            {ps.m_PrintDetailTableInterval != 0, Kind::Interval, g_strIntervalTime + "(min)"},
            {doc->m_DataSetDlg.m_CheckP != 0, Kind::Oil, g_strOilPressure + "(MPa)"},
        });
        std::vector<int> jacks = ShownJacks(doc);
        if (ps.m_PrintDetailTableHeZai)
            a.Load(g_strLoad + unit, jacks, doc->m_bNoExtraPressure != 0, false);
        a.Jacks(jacks);
        const std::string table = english ? "table" : "表";
        if (g.both) {
            a.Gauges(g.up, g_strUpward + "(mm)", table, true);
            a.Gauges(g.down, g_strDownward + "(mm)", english ? "talbe" : "表", true);
            a.Gauges(g.other, g_strDownward + "(mm)", table, true);
        } else {
            a.Gauges(g.other, (g.upCount > 0 ? g_strUpward : g_strDownward) + "(mm)", table, true);
        }
        a.Gauges(g.pile, g_strPileTop + "(mm)", table, true);
        const int kinds[3] = {ps.m_PrintDetailTableTime ? 1 : 0, ps.m_PrintDetailTableTotle ? 1 : 0,
                              ps.m_PrintDetailTableLevel ? 1 : 0};
        const std::string names[3] = {Lang("本次", "this time"), Lang("累计", "total"),
                                      Lang("本级", "this level")};
        DirectionAverages(a, rec, detail, g, g_strAverage + g_strUpward + "(mm)",
                          g_strAverage + g_strDownward + "(mm)", g_strAverage + g_strPileTop + "(mm)", kinds,
                          names);
        if (ps.m_PrintDetailTableRemark)
            a.Single(Kind::Notes, Lang("备注", "notes"));
        L.rawMergeFrom = 2;
        L.rawIncrementBias = 1;
        return L;
    };
    return WriteReadingTable(*this, title, "", rows, view, doc, KpaIsSet, layout, "Calibri", true,
                             m_nXBHeadRows);
}

// ---- Original data table (11.160) ----

static Layout OriginalLayout(const CTestData& rec, const DetailRowList& detail, const bool* used,
                             const char* codes, CQEL_VZIVDoc* doc, const PrintInfo_Struct& ps,
                             bool bookmarkForm, const std::string& unit) {
    Layout L;
    Adder a{L};
    int down = 0, up = 0;
    const bool both = rec.CountChannelGroups(down, up);
    a.Fixed({
        {ps.m_PrintOriginalTableKongZai != 0, Kind::Control,
         bookmarkForm ? Lang("控载", "load control") + unit : g_strLoadControl + unit},
        {ps.m_PrintOriginalTableDetailTime != 0, Kind::Time, g_strObserveTime},
        {ps.m_PrintOriginalTableNormInterval != 0, Kind::Interval,
         bookmarkForm ? Lang("间隔时间(规范)(min)", "interval time(min)") : g_strIntervalTime + "(min)"},
        {ps.m_PrintOriginalTableRealInterval != 0, Kind::RealInterval,
         bookmarkForm ? Lang("间隔时间(实际)(min)", "interval time(min)") : "间隔时间(实际)(min)"},
        {ps.m_PrintOriginalTablePressure != 0, Kind::Oil,
         bookmarkForm ? Lang("油压(MPa)", "oil pressure(MPa)") : g_strOilPressure + "(MPa)"},
    });
    std::vector<int> jacks = bookmarkForm ? std::vector<int>{} : ShownJacks(doc);
    if (ps.m_PrintOriginalTableHeZai)
        a.Load(bookmarkForm ? Lang("荷载", "load") + unit : g_strLoad + unit, jacks, jacks.empty(), true);
    a.Jacks(jacks);
    std::vector<int> first, second;
    for (int ch = 0; ch < 16; ++ch)
        if (used[ch]) {
            if (both && bookmarkForm && codes[ch] == '2')
                second.push_back(ch);
            else if (!(both && bookmarkForm) || codes[ch] == '3')
                first.push_back(ch);
        }
    const std::string name = bookmarkForm ? Lang("表", "table") : g_strTable;
    std::string head1, avg1, avg2;
    if (bookmarkForm) {
        head1 = (both || up > 0) ? "上拔(mm)" : "沉降(mm)";
        avg1 = "平均" + head1;
        avg2 = "平均向下位移(mm)";
    } else {
        const std::string& label = up > 0 ? g_strUpPull : g_strSettlement;
        head1 = label + "(mm)";
        avg1 = g_strAverage + label + "(mm)";
    }
    a.Gauges(first, head1, name, true);
    if (both && bookmarkForm)
        a.Gauges(second, "向下位移(mm)", name, true);
    const int kinds[3] = {ps.m_PrintOriginalTableTime ? 1 : 0, ps.m_PrintOriginalTableTotle ? 1 : 0,
                          ps.m_PrintOriginalTableLevel ? 1 : 0};
    const std::string names[3] = {bookmarkForm ? Lang("本次", "this time") : g_strThisTime,
                                  bookmarkForm ? Lang("累计", "total") : g_strTotal,
                                  bookmarkForm ? Lang("本级", "this level") : g_strThisLevel};
    a.Averages(0, avg1, kinds, names);
    if (both && bookmarkForm) {
        a.Averages(1, avg2, kinds, names);
        L.detail = {&rec.m_vXtableB, &detail};
    } else {
        L.detail = {&detail};
    }
    L.rawAverage = {&rec.m_vRawAverage, &rec.m_vRawAverage};
    if (ps.m_PrintOriginalTableRemark)
        a.Single(Kind::Notes, Lang("备注", "notes"));
    L.gaugeCount = static_cast<int>(first.size() + second.size());
    const int dec = bookmarkForm ? 2 : doc->GetDisplacementDecimals();
    L.gaugeDec = dec;
    L.avgDec = dec;
    L.dbj = doc->IsDBJ1560Standard();
    L.rawMergeFrom = 1;
    L.rawIncrementBias = 2;
    return L;
}

bool CWordOffice::WriteOriginalTable(const std::string& title, RowVector rows, DetailRowList detail,
                                     const bool* used, const char* codes, CReportView* view,
                                     CQEL_VZIVDoc* doc) {
    auto layout = [&](const CTestData& rec, const PrintInfo_Struct& ps, const std::string& unit) {
        Layout L = OriginalLayout(rec, detail, used, codes, doc, ps, false, unit);
        L.headFont = TitleFont();
        return L;
    };
    return WriteReadingTable(*this, title, "", rows, view, doc, KpaIsSet, layout, "Calibri", false,
                             m_nYSHeadRows);
}

void CWordOffice::FillOriginalTable(RowVector rows, DetailRowList detail, const bool* used, const char* codes,
                                    int, const std::string& bookmark, CQEL_VZIVDoc* doc) {
    auto layout = [&](const CTestData& rec, const PrintInfo_Struct& ps, const std::string& unit) {
        Layout L = OriginalLayout(rec, detail, used, codes, doc, ps, true, unit);
        L.calibriAll = true;
        L.smallTotalHead = true;
        return L;
    };
    if (CReportView* view = ViewOf(doc))
        FillReadingTable(*this, nullptr, rows, doc, KpaIsSet, layout, bookmark, m_nYSHeadRows,
                         view->PrintSettings().m_bYSpheadFrame != 0, m_fYSHeadWidth);
}

// ---- Self-balanced original data table (11.170) ----

bool CWordOffice::WriteSelfBalancedOriginalTable(const std::string& title, RowVector rows,
                                                 DetailRowList detail, const bool* used, const char*,
                                                 const int* directions, CReportView* view,
                                                 CQEL_VZIVDoc* doc) {
    const bool english = theApp.m_nLanguage == 1;
    auto layout = [&](const CTestData& rec, const PrintInfo_Struct& ps, const std::string& unit) {
        DirectionGroups g = ByDirection(rec, used, directions);
        Layout L;
        Adder a{L};
        a.Fixed({
            {ps.m_PrintOriginalTableKongZai != 0, Kind::Control, g_strLoadControl + unit},
            {ps.m_PrintOriginalTableDetailTime != 0, Kind::Time, g_strObserveTime},
            {ps.m_PrintOriginalTableNormInterval != 0, Kind::Interval,
             Lang("间隔时间(规范)(min)", "interval time(min)")},
            {ps.m_PrintOriginalTableRealInterval != 0, Kind::RealInterval,
             Lang("间隔时间(实际)(min)", "interval time(min)")},
            {ps.m_PrintOriginalTablePressure != 0, Kind::Oil, Lang("油压(MPa)", "oil pressure(MPa)")},
        });
        std::vector<int> jacks = ShownJacks(doc);
        if (ps.m_PrintOriginalTableHeZai)
            a.Load(Lang("荷载", "load") + unit, jacks, jacks.empty(), false);
        a.Jacks(jacks);
        const std::string table = english ? "table" : "表";
        const int n = static_cast<int>(g.up.size() + g.down.size() + g.pile.size() + g.other.size());
        const bool mergeOk = n > 1;
        if (g.both) {
            a.Gauges(g.up, Lang("向上位移(mm)", "upward(mm)"), table, mergeOk);
            a.Gauges(g.down, Lang("向下位移(mm)", "downward(mm)"), english ? "talbe" : "表", mergeOk);
            a.Gauges(g.other, Lang("向下位移(mm)", "downward(mm)"), table, mergeOk);
            a.Gauges(g.pile, Lang("桩顶位移(mm)", "Pile top displacement(mm)"), table, mergeOk);
        } else {
            a.Gauges(g.other,
                     g.upCount > 0 ? Lang("向上位移(mm)", "upward(mm)")
                                   : Lang("向下位移(mm)", "downward(mm)"),
                     table, mergeOk);
            a.Gauges(g.pile, Lang("桩顶位移(mm)", "pile top displacement(mm)"), table, mergeOk);
        }
        const int kinds[3] = {ps.m_PrintOriginalTableTime ? 1 : 0, ps.m_PrintOriginalTableTotle ? 1 : 0,
                              ps.m_PrintOriginalTableLevel ? 1 : 0};
        const std::string names[3] = {Lang("本次", "this time"), Lang("累计", "total"),
                                      Lang("本级", "this level")};
        DirectionAverages(a, rec, detail, g, Lang("平均向上位移(mm)", "average upward(mm)"),
                          Lang("平均向下位移(mm)", "average downward(mm)"),
                          Lang("平均桩顶位移(mm)", "average pile top displacement(mm)"), kinds, names);
        if (ps.m_PrintOriginalTableRemark)
            a.Single(Kind::Notes, Lang("备注", "notes"));
        L.exactRuns = true;
        L.rawMergeFrom = 1;
        L.rawIncrementBias = 2;
        return L;
    };
    return WriteReadingTable(*this, title, "Calibri", rows, view, doc, KpaIsSet, layout, TitleFont(), false,
                             m_nYSHeadRows);
}
