// The summary table (both forms) and the self-balanced equivalent table.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "record/mathoperation.h"
#include "report/reportview.h"
#include "report/wordoffice.h"
#include "shell/qel_vzivapp.h"

#include <algorithm>
#include <cstdio>

namespace {

// Figures for one rebound line, worked out by Scan and printed by Line. rebound is how far the
// last row lies below the maximum m, and rate is that fall as a percentage of m.
struct Rebound {
    float m = 0, rebound = 0, rate = 0;
};

// Maximum, rebound and rate over the rows in order.
Rebound Scan(const std::vector<const Ztable_Struct*>& rows) {
    Rebound r;
    for (const Ztable_Struct* z : rows)
        if (r.m < z->m_fTotalDisp)
            r.m = z->m_fTotalDisp + 0.000052f;
    if (rows.empty())
        return r;
    // The last row gets the same small addend as the maximum. When the last row set the maximum,
    // both scale to the same integer and the rebound is exactly 0.
    float last = rows.back()->m_fTotalDisp + 0.000052f;
    // The difference is taken in whole hundredths, so float remainders do not reach the printed
    // rebound. A maximum of 12.34 and a last row of 8.10 give 1234 and 810: rebound 4.24, rate
    // 4.24 / 12.34 x 100 = 34.36 %.
    int M = ScaleToInt(r.m, 2), L = ScaleToInt(last, 2);
    r.rebound = static_cast<float>(M - L) / 100.0f;
    // a maximum below half a hundredth rounds to 0: no rate rather than a division by zero
    r.rate = (r.m == 0.0f || M == 0) ? 0.0f : r.rebound / (static_cast<float>(M) / 100.0f) * 100.0f;
    return r;
}

// fmt must take a string and a double three times in turn, for the maximum, the rebound and the
// rate. Text past 511 characters is cut off by snprintf.
std::string Line(const char* fmt, const std::string& first, const Rebound& r) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, first.c_str(), static_cast<double>(r.m), g_strMaxRebound.c_str(),
                  static_cast<double>(r.rebound), g_strReboundRate.c_str(), static_cast<double>(r.rate));
    return buf;
}

} // namespace

// Row r carries the group heads, each over a pair of columns, and row r + 1 splits each pair into
// this level and total. C must be 8 when both is set, otherwise 6, as Settle chooses it.
void CWordOffice::SummaryColumns(int r, int C, bool both, bool upward, bool selfBalanced, bool horizontal,
                                 const std::string& unit) {
    Merge(r, 1, r + 1, 1);
    CellText(r, 1, g_strSerialNo);
    Merge(r, 2, r + 1, 2);
    CellText(r, 2, g_strLoad + unit);
    Merge(r, 3, r, 4);
    CellText(r, 3, g_strDuration + "(min)");
    // A merge renumbers the cells to its right in row r: with 3 and 4 joined, the former columns 5
    // and 6 are now cells 4 and 5. The merge for the second group counts on the same shift, so the
    // merges must run from left to right.
    Merge(r, 4, r, 5);
    // A horizontal test's groups are its upper and lower gauges.
    const std::string& head = horizontal     ? (upward ? g_strUpperGauge : g_strHorizontalDisp)
                              : selfBalanced ? (upward ? g_strUpward : g_strDownward)
                                             : (upward ? g_strUpPull : g_strSettlement);
    CellText(r, 4, head + "(mm)");
    if (both) {
        Merge(r, 5, r, 6);
        CellText(r, 5, (horizontal ? g_strHorizontalDisp : g_strDownward) + "(mm)");
    }
    for (int c = 3; c <= C; ++c)
        CellText(r + 1, c, (c % 2) ? g_strThisLevel : g_strTotal);
}

namespace {

struct SummaryContext {
    bool both = false, upward = false, selfBalanced = false;
    int C = 6;
    std::string unit = "(kN)";
    float divisor = 1.0f;
};

// Decides the layout that both summary writers share, from the channel groups of the record and
// the setup dialog.
SummaryContext Settle(const CTestData& rec, CQEL_VZIVDoc* doc) {
    SummaryContext c;
    int g1 = 0, g3 = 0;
    c.both = rec.CountChannelGroups(g1, g3);
    c.upward = g3 != 0;
    c.selfBalanced = doc->m_InitSetDlg.m_strComboExpType == g_strExpSelfBalanced;
    c.C = c.both ? 8 : 6;
    if (doc->m_InitSetDlg.m_nKp != 0) {
        c.unit = "(kPa)";
        // Loads are divided by the board area to give a pressure: 1000 kN over an area of 2 prints
        // as 500. The floor of 0.01 keeps an area of 0 from causing a division by zero.
        c.divisor = std::max(doc->m_InitSetDlg.m_fBoardArea, 0.01f);
    }
    return c;
}

} // namespace

// Level rows and (when asked) the rebound row of a summary table whose column heads stand at r.
static void SummaryBody(CWordOffice& w, docx::Document& d, int table, int r,
                        const std::vector<Ztable_Struct>& rows, const CTestData& rec, CQEL_VZIVDoc* doc,
                        const SummaryContext& c, bool fontInColumn1, bool rebound) {
    auto text = [&](int row, int cell, const std::string& t, bool font) {
        if (font)
            if (docx::CharFormat* f = d.CellFont(table, row, cell)) {
                f->font = "Calibri";
                f->size = 10.5;
            }
        w.m_wdRange = docx::Range{docx::Range::Cell, "", table, row, cell};
        d.SetCellText(table, row, cell, t);
    };
    const int N = static_cast<int>(rows.size());
    const int loadDec = doc->IsOneDecimalReport() ? 1 : 0;
    const int dispDec = doc->GetDisplacementDecimals();
    for (int i = 1; i <= N; ++i) {
        const int row = r + 1 + i;
        const Ztable_Struct& z = rows[i - 1];
        text(row, 1, std::to_string(i), fontInColumn1);
        text(row, 2, FormatFloat(z.m_fLoad / c.divisor + 0.000005f, loadDec), true);
        text(row, 3, std::to_string(z.m_nLevelMinutes), true);
        // Total minutes, and the displacements of a one-group table, come from the record's own
        // m_vZtable. The passed row steps in only when the record has fewer levels.
        const Ztable_Struct* first =
            i - 1 < static_cast<int>(rec.m_vZtable.size()) ? &rec.m_vZtable[i - 1] : &z;
        text(row, 4, std::to_string(first->m_nTotalMinutes), true);
        // Displacements rounded half up (1.2345 mm reads 1.24), both groups alike, as the
        // spreadsheet report writes them.
        if (c.both) {
            // The first group comes from m_vZtableB, which may be shorter than rows; its cells
            // then stay blank while the second group is still written.
            const Ztable_Struct* up =
                i - 1 < static_cast<int>(rec.m_vZtableB.size()) ? &rec.m_vZtableB[i - 1] : nullptr;
            text(row, 5, up ? FormatHalfUp(up->m_fLevelDisp, 2) : "", true);
            text(row, 6, up ? FormatHalfUp(up->m_fTotalDisp, 2) : "", true);
            text(row, 7, FormatHalfUp(z.m_fLevelDisp, 2), true);
            text(row, 8, FormatHalfUp(z.m_fTotalDisp, 2), true);
        } else {
            text(row, 5, FormatHalfUp(first->m_fLevelDisp, dispDec), true);
            text(row, 6, FormatHalfUp(first->m_fTotalDisp, dispDec), true);
        }
    }
    if (!rebound)
        return;
    const int row = r + N + 2;
    d.Merge(table, row, 1, row, c.C);
    std::string line;
    if (c.both) {
        std::vector<const Ztable_Struct*> up, down;
        for (auto& z : rec.m_vZtableB)
            up.push_back(&z);
        for (auto& z : rows)
            down.push_back(&z);
        line = Line("%s:%6.2f mm  %s:%6.2f mm  %s:%6.2f%%", g_strMaxUpward, Scan(up)) + "\n" +
               Line("%s:%6.2f mm  %s:%6.2f mm  %s:%6.2f%%", g_strMaxDownward, Scan(down));
    } else {
        // One group takes its maximum from both lists. rows goes in last because Scan reads the
        // final displacement from the end of the list.
        std::vector<const Ztable_Struct*> scan;
        for (auto& z : rec.m_vZtableB)
            scan.push_back(&z);
        for (auto& z : rows)
            scan.push_back(&z);
        const std::string& label = c.upward ? (c.selfBalanced ? g_strMaxUpward : g_strMaxUpPull)
                                            : (c.selfBalanced ? g_strMaxDownward : g_strMaxSettlement);
        // Only the maximum gains a third decimal, and only in the plain settlement table. Scan
        // works the rebound out in whole hundredths, so a third digit there would carry nothing.
        const bool three = !c.upward && !c.selfBalanced && dispDec == 3;
        line = Line(three ? "%s:%.3f mm  %s:%.2f mm  %s:%.2f%%" : "%s:%.2f mm  %s:%.2f mm  %s:%.2f%%", label,
                    Scan(scan));
    }
    text(row, 1, line, true);
}

// Writes the table at the current selection, with a title before it and a page break after it.
// When AddTable refuses, the result is false but the title has already been written.
bool CWordOffice::WriteSummaryTable(const std::string& title, std::vector<Ztable_Struct> rows,
                                    CReportView* view, CQEL_VZIVDoc* doc) {
    if (!m_wdDoc || !doc)
        return false;
    docx::Document& d = *m_wdDoc;
    const CTestData& rec = Rec(doc);
    SummaryContext c = Settle(rec, doc);
    WriteTitle(title);
    const int h = CountHeadRows(doc);
    const int N = static_cast<int>(rows.size());
    m_wdRange = d.SelectionRange();
    d.Font().font = TitleFont();
    d.Font().size = 10.5;
    // Room for the h head rows, two rows of column heads, N levels and the rebound row. With h = 4
    // and N = 10 that is 17 rows: column heads at 5 and 6, levels at 7 to 16, rebound at 17.
    m_wdTable = d.AddTable(m_wdRange, h + N + 3, c.C);
    if (m_wdTable < 0)
        return false;
    d.SetPaddingZero(m_wdTable);
    const PrintInfo_Struct* ps = view ? &view->PrintSettings() : nullptr;
    WriteEndHeadBlock(doc, view, h, c.C, true, ps && ps->m_bXBpheadFrame);
    // Kept as member state because FillSummaryTable takes its h from here.
    m_nZBHeadRows = h;
    const int r = h + 1;
    SummaryColumns(r, c.C, c.both, c.upward, c.selfBalanced, doc->IsHorizontalTest(), c.unit);
    SummaryBody(*this, d, m_wdTable, r, rows, rec, doc, c, false, true);
    d.EndKey();
    d.InsertPageBreak();
    return true;
}

// Builds the table at a bookmark, without title, head block or page break. Column 1 gets Calibri
// here too, and a horizontal test gets no rebound row.
void CWordOffice::FillSummaryTable(std::vector<Ztable_Struct> rows, const std::string& bookmark,
                                   CQEL_VZIVDoc* doc) {
    if (!m_wdDoc || !doc)
        return;
    docx::Document& d = *m_wdDoc;
    const CTestData& rec = Rec(doc);
    SummaryContext c = Settle(rec, doc);
    m_wdBookmark = bookmark;
    m_wdRange = docx::Range{docx::Range::Bookmark, bookmark};
    d.Font().font = "Calibri";
    d.Font().size = 10.5;
    d.SetAlignment(1);
    CReportView* view = ViewOf(doc);
    const int N = static_cast<int>(rows.size());
    const bool horizontal = doc->IsHorizontalTest();
    const int R = N + 2 + (horizontal ? 0 : 1);
    const int h = m_nZBHeadRows;
    m_wdTable = d.AddTable(m_wdRange, R, c.C);
    if (m_wdTable < 0)
        return;
    d.SetPaddingZero(m_wdTable);
    SetTableFrame(view && view->PrintSettings().m_bpheadFrame, h, h + R, c.C);
    d.SetVerticalCentre(m_wdTable);
    const int r = h + 1;
    SummaryColumns(r, c.C, c.both, c.upward, c.selfBalanced, doc->IsHorizontalTest(), c.unit);
    SummaryBody(*this, d, m_wdTable, r, rows, rec, doc, c, true, !horizontal);
}

// Writes one row per point, x as the load and y as the displacement. An empty list still gives a
// table with its heads.
bool CWordOffice::WriteEquivalentTable(const std::string& title, std::vector<Dot_Struct> points,
                                       CReportView* view, CQEL_VZIVDoc* doc) {
    if (!m_wdDoc || !doc)
        return false;
    docx::Document& d = *m_wdDoc;
    WriteTitle(title);
    const int h = CountHeadRows(doc);
    const int M = static_cast<int>(points.size());
    m_wdRange = d.SelectionRange();
    d.Font().font = TitleFont();
    d.Font().size = 10.5;
    m_wdTable = d.AddTable(m_wdRange, h + M + 1, 3);
    if (m_wdTable < 0)
        return false;
    d.SetPaddingZero(m_wdTable);
    const PrintInfo_Struct* ps = view ? &view->PrintSettings() : nullptr;
    WriteEndHeadBlock(doc, view, h, 3, true, ps && ps->m_bXBpheadFrame);
    CellText(h + 1, 1, g_strSerialNo);
    CellText(h + 1, 2, "桩顶等效荷载(kN)");
    CellText(h + 1, 3, "桩顶等效位移(mm)");
    const int dec = doc->IsOneDecimalReport() ? 1 : 0;
    for (int k = 1; k <= M; ++k) {
        const int row = h + 1 + k;
        CellText(row, 1, std::to_string(k));
        CellFont(row, 2, "Calibri", 10.5);
        CellText(row, 2, FormatFloat(points[k - 1].x + 0.000005f, dec));
        CellFont(row, 3, "Calibri", 10.5);
        char buf[64];
        // A small negative value such as -0.003 prints as "-0.00", so the text goes through
        // DropNegativeZero before it reaches the cell.
        std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(points[k - 1].y));
        std::string disp = buf;
        DropNegativeZero(disp);
        CellText(row, 3, disp);
    }
    d.EndKey();
    d.InsertPageBreak();
    return true;
}
