// The cycle tables of a horizontal multi-cycle test: the cycle summary and the cycle detail.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "record/mathoperation.h"
#include "report/cycleminutes.h"
#include "report/reportview.h"
#include "report/tablefit.h"
#include "report/wordoffice.h"
#include "shell/qel_vzivapp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Prints the value as it is, without the small offset FormatDisp adds. It serves the differences
// of readings that R2 has already rounded.
std::string F2(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    std::string text = buf;
    DropNegativeZero(text); // 0.00, not -0.00, as in the view
    return text;
}

// The value that a displacement reads as when printed with two decimals.
float R2(float v) {
    // Goes through the printed text and back, so the result carries FormatDisp's offset and
    // rounding exactly. Subtracting two such values gives a figure the reader can check against
    // the table: 12.346 and 2.344 read as 12.35 and 2.34 and differ by 10.01, while the raw
    // difference would print as 10.00.
    return std::strtof(FormatDisp(v, 2).c_str(), nullptr);
}

// The callers pass the upper reading minus the lower one, unrounded, so the angle does not pick up
// the rounding of the printed columns.
std::string Rotation(float diff, float distance) {
    return FormatDisp(RotationDegrees(diff, distance), 2);
}

} // namespace

// Writes one row per load level. Loaded and unloaded entries of a level both land in the same row,
// each rewriting it in full, so the finished row shows the level's last entry. `rows` must run in
// the order of the record's own level tables, because the upper gauge, the total minutes and the
// cycle count are looked up there by the same index.
void CWordOffice::FillCyclicSummaryTable(std::vector<Ztable_Struct> rows, const std::string& bookmark,
                                         CQEL_VZIVDoc* doc) {
    CReportView* view = ViewOf(doc);
    if (!m_wdDoc || !doc)
        return;
    docx::Document& d = *m_wdDoc;
    const CTestData& rec = Rec(doc);
    int g1 = 0, g3 = 0;
    const bool both = rec.CountChannelGroups(g1, g3);
    // Five leading columns and four of horizontal displacement are common to both layouts. Two
    // gauge groups add four displacement columns, the reading difference and the rotation (15); a
    // single group adds two displacement columns (11).
    const int C = both ? 15 : 11;
    const double size = both ? 8 : 10.5;
    const bool kpa = doc->m_InitSetDlg.m_nKp != 0;
    const std::string unit = kpa ? "(kPa)" : "(kN)";
    // In kPa the load is divided by the board area: 100 kN on 0.5 gives 200. The floor of 0.01
    // keeps an area of zero from dividing by zero. Levels are told apart by the undivided load, so
    // the unit does not change the rows.
    const float divisor = kpa ? std::max(doc->m_InitSetDlg.m_fBoardArea, 0.01f) : 1.0f;
    const std::string label = g3 != 0 ? "上表" : "下表";
    const int h = m_nZBHeadRows;
    const int r = h + 1;
    const int n = static_cast<int>(rows.size());
    // Counts the rows before the table is made, and has to agree with the step to a new row in the
    // fill loop below. The first entry counts whatever its load; a later one counts when it rises
    // above the last counted load. Loads 50, 0, 100, 0 give 2: the unloaded entries leave
    // lastCounted at 50, then at 100.
    int N = 0;
    float lastCounted = 0;
    for (int i = 0; i < n; ++i)
        if (i == 0 || (rows[i].m_fLoad > 0 && rows[i].m_fLoad - lastCounted > 0.01f)) {
            ++N;
            lastCounted = rows[i].m_fLoad;
        }
    m_wdBookmark = bookmark;
    m_wdRange = docx::Range{docx::Range::Bookmark, bookmark};
    d.Font().font = "Calibri";
    d.Font().size = 10.5;
    d.SetAlignment(1);
    // Three column-head rows and N level rows. They are addressed from r = h + 1, below the h rows
    // of the head block.
    m_wdTable = d.AddTable(m_wdRange, N + 3, C);
    if (m_wdTable < 0)
        return;
    d.SetPaddingZero(m_wdTable);
    SetTableFrame(view && view->PrintSettings().m_bpheadFrame, h, h + N + 3, C);
    d.SetVerticalCentre(m_wdTable);

    // Merging cells side by side shortens that row, and the cells to their right move down in
    // number; merging downwards does not. The calls below therefore run from left to right and one
    // column can have different numbers in different rows: once cells 3 and 4 of row r are joined,
    // the cycles column is cell 4 there but still cell 5 in row r + 2.
    auto head = [&](int r1, int c1, int r2, int c2, const std::string& text) {
        if (r1 != r2 || c1 != c2)
            Merge(r1, c1, r2, c2);
        CellText(r1, c1, text);
    };
    head(r, 1, r + 2, 1, g_strSerialNo);
    head(r, 2, r + 2, 2, g_strLoad + unit);
    head(r, 3, r, 4, g_strDuration + "(min)");
    head(r + 1, 3, r + 2, 3, g_strThisLevel);
    head(r + 1, 4, r + 2, 4, g_strTotal);
    head(r, 4, r + 2, 5, g_strCycles);
    if (both) {
        head(r, 5, r, 6, "加载位移(mm)");
        head(r + 1, 6, r + 2, 6, "上表");
        head(r + 1, 7, r + 2, 7, "下表");
        head(r, 6, r, 7, "卸载位移(mm)");
        head(r + 1, 8, r + 2, 8, "上表");
        head(r + 1, 9, r + 2, 9, "下表");
        head(r, 7, r, 10, "水平位移(mm)");
        head(r + 1, 10, r + 1, 11, "加载");
        head(r + 1, 11, r + 1, 12, "卸载");
        CellText(r + 2, 10, "本级");
        CellText(r + 2, 11, "累计");
        CellText(r + 2, 12, "本级");
        CellText(r + 2, 13, "累计");
        head(r, 8, r + 2, 14, "加载上下表读数差(mm)");
        head(r, 9, r + 2, 15, "转角(°)");
    } else {
        CellText(r, 5, "加载位移(mm)");
        head(r + 1, 6, r + 2, 6, label);
        CellText(r, 6, "卸载位移(mm)");
        head(r + 1, 7, r + 2, 7, label);
        head(r, 7, r, 10, "水平位移(mm)");
        head(r + 1, 8, r + 1, 9, "加载");
        head(r + 1, 9, r + 1, 10, "卸载");
        CellText(r + 2, 8, "本级");
        CellText(r + 2, 9, "累计");
        CellText(r + 2, 10, "本级");
        CellText(r + 2, 11, "累计");
    }

    const int loadDec = doc->IsOneDecimalReport() ? 1 : 0;
    const std::vector<Ztable_Struct>& up = rec.m_vZtableB;
    // The upper gauge reads 0 where its table is shorter than `rows`.
    auto cumUp = [&](int i) { return i < static_cast<int>(up.size()) ? up[i].m_fTotalDisp : 0.0f; };
    int row = r + 3;
    float levelLoad = 0;
    int minutes = 0, L = 0, U = 0;
    float base = 0;
    const int lastRow = d.RowCount(m_wdTable);
    for (int i = 0; i < n; ++i) {
        const Ztable_Struct& z = rows[i];
        // An entry opens a level when its load exceeds the current level's. Unloading and
        // reloading to the same load stay in the level, and their minutes add up.
        if (z.m_fLoad > 0.1f && z.m_fLoad - levelLoad > 0.01f) {
            minutes = 0;
            levelLoad = z.m_fLoad;
            // The first entry uses the row already set and a base of 0. Each later level moves one
            // row down and measures from the last unloaded displacement before it, which is the
            // set left by the earlier levels.
            if (i > 0) {
                ++row;
                base = rows[U].m_fTotalDisp;
            }
        }
        // L and U are the latest loaded and unloaded entries. While a level is still loaded, U
        // points into the level before; the row written then is replaced when the level's unloaded
        // entry comes.
        if (z.m_fLoad > 0.1f)
            L = i;
        else
            U = i;
        minutes += z.m_nLevelMinutes;
        if (row > lastRow)
            continue; // a level the count did not foresee: no row for it
        std::vector<std::string> cells;
        // The first body row is r + 3, which gives serial number 1.
        cells.push_back(std::to_string(row - r - 2));
        cells.push_back(FormatFloat(levelLoad / divisor + 0.000005f, loadDec));
        cells.push_back(std::to_string(minutes));
        cells.push_back(std::to_string(i < static_cast<int>(rec.m_vZtable.size())
                                           ? rec.m_vZtable[i].m_nTotalMinutes
                                           : z.m_nTotalMinutes));
        // The level's loadings as the record's cycle table counts them, as on the screen.
        const CZtable_Struct* cycle = rec.CycleRowOf(static_cast<std::size_t>(i));
        cells.push_back(std::to_string(cycle ? CTestData::CycleCount(*cycle) : 0));
        const float cumL = rows[L].m_fTotalDisp, cumU = rows[U].m_fTotalDisp;
        if (both) {
            cells.push_back(FormatDisp(cumUp(L)));
            cells.push_back(FormatDisp(cumL));
            cells.push_back(FormatDisp(cumUp(U)));
            cells.push_back(FormatDisp(cumU));
        } else {
            cells.push_back(FormatDisp(cumL));
            cells.push_back(FormatDisp(cumU));
        }
        // This level's share: cumulative displacement less the base, both as printed. With a base
        // of 1.00, a loaded reading of 5.50 gives 4.50 and an unloaded one of 1.20 gives 0.20.
        cells.push_back(FormatDisp(R2(cumL) - R2(base)));
        cells.push_back(FormatDisp(cumL));
        cells.push_back(FormatDisp(R2(cumU) - R2(base)));
        cells.push_back(FormatDisp(cumU));
        if (both) {
            // The gauges' difference at the last loading as the cycle detail table writes it
            // (the difference of the two readings this row shows), and the rotation from the
            // readings themselves.
            cells.push_back(F2(R2(cumUp(L)) - R2(cumL)));
            cells.push_back(Rotation(cumUp(L) - cumL, doc->m_SensorSetDlg.m_fGaugeDistance));
        }
        for (int c = 1; c <= C && c <= static_cast<int>(cells.size()); ++c) {
            CellFont(row, c, "Calibri", size);
            CellText(row, c, cells[c - 1]);
        }
    }
    // The column heads in the size of the figures under them: one size through the table.
    for (int hr = r; hr <= r + 2 && hr <= lastRow; ++hr)
        for (int c = 1; c <= d.CellCount(m_wdTable, hr); ++c)
            if (docx::CharFormat* f = d.CellFont(m_wdTable, hr, c); f && f->size > size)
                f->size = size;
    // No load, displacement or head word may break over two lines.
    tablefit::FitReportColumns(d, m_wdTable, r);
    // Has to follow the fill, as the block takes its size from the table's last row.
    MatchHeadBlock(h);
    // The head block and the three column-head rows together count as heading rows.
    d.SetHeadingRows(m_wdTable, r + 2);
    d.SetAutoFit(m_wdTable);
}

// Writes one row per loading cycle. The hold under load opens the row and fills its left part; the
// unloaded hold after it completes the same row. The columns come from the view's print settings,
// so without a view nothing is written.
void CWordOffice::FillCyclicDetailTable(RowVector rows, DetailRowList, const bool*, const char*, int,
                                        const std::string& bookmark, CQEL_VZIVDoc* doc) {
    CReportView* view = ViewOf(doc);
    if (!m_wdDoc || !doc || !view)
        return;
    docx::Document& d = *m_wdDoc;
    const CTestData& rec = Rec(doc);
    const PrintInfo_Struct& ps = view->PrintSettings();
    const bool english = theApp.m_nLanguage == 1;
    // Each optional column is a 0 or 1, so the switches can be summed into the column count and
    // tested when the cells are written.
    const int K = ps.m_PrintDetailTableKongZai ? 1 : 0;
    const int T = ps.m_PrintDetailTableDetailTime ? 1 : 0;
    const int I = ps.m_PrintDetailTableInterval ? 1 : 0;
    const int M = ps.m_PrintDetailTableRemark ? 1 : 0;
    int g1 = 0, g3 = 0;
    const bool both = rec.CountChannelGroups(g1, g3);
    const int G = both ? 8 : 4;
    const int C = K + 1 + T + I + G + M;
    const bool kpa = doc->m_InitSetDlg.m_nKp != 0;
    const std::string unit = kpa ? "(kPa)" : "(kN)";
    const float divisor = kpa ? std::max(doc->m_InitSetDlg.m_fBoardArea, 0.01f) : 1.0f;
    const std::string label = g3 != 0 ? "上表" : "下表";
    const std::string dispHead = g1 != 0 ? "水平位移(mm)" : "上表位移(mm)";
    const int h = m_nXBHeadRows;
    const int r = h + 1;
    const int n = static_cast<int>(rows.size());
    // True for the last reading of a hold: the load changes by more than 0.1 at the next reading,
    // or there is none.
    auto closes = [&](int i) {
        return i == n - 1 || std::fabs(rows[i + 1].m_fControlLoad - rows[i].m_fControlLoad) > 0.1f;
    };
    // one table row per reading that closes a loading half
    int Q = 0;
    for (int i = 0; i < n; ++i)
        if (closes(i) && rows[i].m_fControlLoad > 0.1f)
            ++Q;
    m_wdBookmark = bookmark;
    m_wdRange = docx::Range{docx::Range::Bookmark, bookmark};
    d.SetAlignment(1);
    m_wdTable = d.AddTable(m_wdRange, Q + 2, C);
    if (m_wdTable < 0)
        return;
    d.SetPaddingZero(m_wdTable);
    SetTableFrame(ps.m_bXBpheadFrame != 0, h, h + Q + 2, C);
    d.SetVerticalCentre(m_wdTable);

    int p = 1;
    // Writes a head cell over both head rows and moves p on. It joins cells downwards only, so the
    // numbers of the following cells hold.
    auto down = [&](const std::string& text) {
        Merge(r, p, r + 1, p);
        CellText(r, p, text);
        ++p;
    };
    if (K)
        down(g_strLoadControl + unit);
    down(g_strCycles);
    if (T)
        down(english ? "Observation time" : "观测时间");
    if (I)
        down(english ? "interval time(min)" : "间隔时间(min)");
    // First displacement column. From here on, side-by-side merges shift the cell numbers of row r
    // but not of row r + 1, so the reading difference is cell k + 3 above and cell k + 6 below.
    const int k = p;
    const std::string remarks = english ? "notes" : "备注";
    if (both) {
        Merge(r, k, r, k + 1);
        CellText(r, k, "加载(mm)");
        CellText(r + 1, k, "上表");
        CellText(r + 1, k + 1, "下表");
        Merge(r, k + 1, r, k + 2);
        CellText(r, k + 1, "卸载(mm)");
        CellText(r + 1, k + 2, "上表");
        CellText(r + 1, k + 3, "下表");
        Merge(r, k + 2, r, k + 3);
        CellText(r, k + 2, dispHead);
        CellText(r + 1, k + 4, "加载");
        CellText(r + 1, k + 5, "卸载");
        Merge(r, k + 3, r + 1, k + 6);
        CellText(r, k + 3, "加载上下表读数差(mm)");
        Merge(r, k + 4, r + 1, k + 7);
        CellText(r, k + 4, "转角(°)");
        if (M) {
            Merge(r, k + 5, r + 1, k + 8);
            CellText(r, k + 5, remarks);
        }
    } else {
        CellText(r, k, "加载(mm)");
        CellText(r + 1, k, label);
        CellText(r, k + 1, "卸载(mm)");
        CellText(r + 1, k + 1, label);
        Merge(r, k + 2, r, k + 3);
        CellText(r, k + 2, dispHead);
        CellText(r + 1, k + 2, "加载");
        CellText(r + 1, k + 3, "卸载");
        if (M) {
            Merge(r, k + 3, r + 1, k + 4);
            CellText(r, k + 3, remarks);
        }
    }

    const int loadDec = doc->IsOneDecimalReport() ? 1 : 0;
    auto load = [&](float v) { return FormatFloat(v / divisor + 0.000005f, loadDec); };
    auto avg1 = [&](int i) {
        return i < static_cast<int>(rec.m_vXtable.size()) ? rec.m_vXtable[i].m_fTotal : 0.0f;
    };
    auto avg0 = [&](int i) {
        return i < static_cast<int>(rec.m_vXtableB.size()) ? rec.m_vXtableB[i].m_fTotal : 0.0f;
    };
    const int lastRow = d.RowCount(m_wdTable);
    const int perPage = LevelRowsPerPage(r + 1);
    const std::vector<int> cycleMinutes = report_detail::CycleMinutes(rows);
    // `row` starts on the last head row and moves down before a cycle is written. `run` counts the
    // readings of the current hold, and `next` is the column of the next cell, kept from the
    // loading half to the unloading half.
    int row = r + 1, levelStart = r + 2, cycle = 0, run = 1, next = 1;
    float levelLoad = n ? rows[0].m_fControlLoad : 0.0f;
    float base = 0;
    for (int i = 0; i < n; ++i) {
        const float c = rows[i].m_fControlLoad;
        // Measured against the level's load, not the previous reading: in 50, 0, 50, 100 only the
        // step to 100 opens a new level and restarts the cycle numbers.
        const bool newLevel = c - levelLoad > 1.0f;
        if (newLevel)
            cycle = 0;
        // The level before is finished at the first reading of the new one, while `row` is still
        // its last row; the final reading finishes the last level. A level of a single row needs
        // no merge, as its load was written with the row.
        if (newLevel || i == n - 1) {
            // The rows of a level stay on one page whether or not its load is shown beside them.
            if (row > levelStart) {
                for (const auto& [from, to] : KeepLevelOnPages(levelStart, row, perPage)) {
                    if (!K)
                        continue;
                    if (to > from)
                        Merge(from, 1, to, 1);
                    CellText(from, 1, load(levelLoad));
                }
            }
            levelStart = row + 1;
            levelLoad = c;
        }
        if (!closes(i)) {
            ++run;
            continue;
        }
        if (c > 0.1f) {
            if (row + 1 > lastRow) {
                run = 1;
                continue;
            }
            ++row;
            ++cycle;
            next = 1;
            auto put = [&](const std::string& text) { CellText(row, next++, text); };
            if (K)
                put(load(c));
            put(std::to_string(cycle));
            // Keeps the last eight characters of a longer time text, room for a clock time such as
            // 12:30:45.
            if (T)
                put(rows[i].m_strTime.size() > 8 ? rows[i].m_strTime.substr(rows[i].m_strTime.size() - 8)
                                                 : rows[i].m_strTime);
            if (I)
                put(std::to_string(cycleMinutes[static_cast<std::size_t>(i)]));
            if (both)
                put(FormatDisp(avg0(i)));
            put(FormatDisp(avg1(i)));
        } else if (row > r + 1) {
            // an unloading half completes the current row; none before the first loading half
            auto put = [&](const std::string& text) { CellText(row, next++, text); };
            if (both)
                put(FormatDisp(avg0(i)));
            put(FormatDisp(avg1(i)));
            // under load: the loading hold's last reading; after unloading: this hold's own
            // last reading, however many readings each hold took
            const int L = std::max(0, i - run);
            put(F2(R2(avg1(L)) - R2(base)));
            put(F2(R2(avg1(i)) - R2(base)));
            // The set after this unloading is the zero of the next cycle, so here the base moves
            // with every cycle, not with every level as in the summary. It has to change after
            // both differences above are written.
            base = avg1(i);
            if (both) {
                put(F2(R2(avg0(L)) - R2(avg1(L))));
                put(Rotation(avg0(L) - avg1(L), doc->m_SensorSetDlg.m_fGaugeDistance));
            }
        }
        run = 1;
    }
    // No time, displacement or head word may break over two lines.
    tablefit::FitReportColumns(d, m_wdTable, r);
    MatchHeadBlock(h);
    d.SetHeadingRows(m_wdTable, r + 1);
    if (both)
        d.SetAutoFit(m_wdTable);
}
