// Summary tables: the level summary of vertical tests and the folded summary of horizontal
// multi-cycle tests.
#include "report/excelformat.h"
#include "report/officeexcel.h"

#include "record/testdata.h"

#include <cmath>

using namespace excel_detail;
using platform::text::Format;

namespace {

// Writes two summary tables: one with a sheet row for each level, and one for cyclic tests that
// folds the loadings and unloadings of a load level into a single row. Both take R as the title
// row, open the sheet, write heads and values as single cells and merge last, since a merge leaves
// a block selected from which WriteCell would count. With two gauge groups, m_vZtableB of the
// record holds the upward or upper one. Rebound carries the figures that ComputeRebound derives
// from one group's table for the closing lines of the level summary.
struct Rebound {
    float maximum = 0.0f;
    float rebound = 0.0f;
    float rate = 0.0f;
};

// Maximum cumulative displacement, rebound after the last row and rebound rate of one table.
Rebound ComputeRebound(const std::vector<Ztable_Struct>& table) {
    Rebound r;
    // The maximum starts at 0, so a table with only negative displacements, or none, gives 0.
    float m = 0.0f;
    for (const Ztable_Struct& row : table)
        if (row.m_fTotalDisp > m)
            m = static_cast<float>(row.m_fTotalDisp + 0.000052);
    const float last = table.empty() ? 0.0f : static_cast<float>(table.back().m_fTotalDisp + 0.000052);
    // Both values become whole hundredths before they are subtracted, so the rebound matches
    // figures read to two decimals. A maximum of 12.34 and a last value of 9.87 give 1234 - 987 =
    // 247, a rebound of 2.47 and a rate of 2.47 / 12.34, about 20.02 %.
    const int mh = ScaleToInt(m, 2);
    const int lh = ScaleToInt(last, 2);
    r.maximum = m;
    r.rebound = table.empty() ? 0.0f : static_cast<float>((mh - lh) / 100.0);
    // A maximum of zero hundredths has no rate; 0 avoids the division.
    r.rate = mh != 0 ? static_cast<float>(r.rebound / (mh / 100.0) * 100.0) : 0.0f;
    return r;
}

} // namespace

// The heads take rows R to R + 2, the n levels R + 3 to R + n + 2, and the rebound lines follow
// directly. Returns 0 when the sheet is not found, otherwise 1. With both groups, table must be
// the downward one: it fills the last two columns and its rebound makes the first line.
int OfficeExcel::WriteSummaryTable(std::string sheet, std::vector<Ztable_Struct> table, int R,
                                   CQEL_VZIVDoc* pDoc) {
    const CQEL_VZIVDoc& doc = *pDoc;
    const CTestData& rec = Record(pDoc);
    int g2 = 0, g3 = 0;
    const bool both = rec.CountChannelGroups(g2, g3);
    const float divisor = LoadDivisor(doc);
    const bool selfBalanced = SelfBalancedByName(doc);
    const bool en = English();
    const bool kpa = doc.m_InitSetDlg.m_nKp != 0;
    const int loadDecimals = doc.IsVZ6Mode() ? 1 : 0;
    const int dispDecimals = doc.GetDisplacementDecimals();

    // Must come before the first WriteCell: it selects the sheet and makes row and column count
    // from the sheet's first cell.
    if (!OpenSheetCells(sheet))
        return 0;
    const char* thisLevel = en ? "This Level" : "本级";
    const char* total = en ? "Total" : "累计";
    WriteCell(R, 1, en ? "Date total table" : "数据总表");
    AlignRange(3, 2);
    WriteCell(R + 1, 1, en ? "Serial Number" : "序号");
    WriteCell(R + 1, 2, kpa ? (en ? "Load(kPa)" : "荷载(kPa)") : (en ? "Load(kN)" : "荷载(kN)"));
    WriteCell(R + 1, 3, en ? "last(min)" : "历时(min)");
    WriteCell(R + 2, 3, thisLevel);
    AlignRange(3, 2);
    WriteCell(R + 2, 4, total);
    AlignRange(3, 2);
    // A horizontal test's groups are its upper and lower gauges.
    const bool horizontal = doc.IsHorizontalTest();
    // Columns 5 and 6 belong to the upward or upper group as soon as it has a gauge, even when the
    // other group is there too.
    const char* word = horizontal ? (g3 > 0 ? "上表位移(mm)" : "下表位移(mm)")
                       : g3 > 0   ? (selfBalanced ? "向上位移(mm)" : "上拔(mm)")
                                  : (selfBalanced ? "向下位移(mm)" : "沉降(mm)");
    WriteCell(R + 1, 5, word);
    WriteCell(R + 2, 5, thisLevel);
    AlignRange(3, 2);
    WriteCell(R + 2, 6, total);
    AlignRange(3, 2);
    if (both) {
        WriteCell(R + 1, 7, horizontal ? "下表位移(mm)" : en ? "downward(mm)" : "向下位移(mm)");
        WriteCell(R + 2, 7, thisLevel);
        AlignRange(3, 2);
        WriteCell(R + 2, 8, total);
        AlignRange(3, 2);
    }

    const int n = static_cast<int>(table.size());
    const std::vector<Ztable_Struct>& second = rec.m_vZtableB;
    // k is both the serial number and the offset: with R = 1 the first level lands in row 4.
    for (int k = 1; k <= n; ++k) {
        const Ztable_Struct& row = table[k - 1];
        const int r = R + 2 + k;
        WriteCell(r, 1, IntText(k));
        WriteCell(r, 2, LoadText(row.m_fLoad, divisor, loadDecimals));
        WriteCell(r, 3, IntText(row.m_nLevelMinutes));
        WriteCell(r, 4, IntText(row.m_nTotalMinutes));
        // Displacements rounded half up (1.2345 mm reads 1.24).
        if (!both) {
            // A single group comes from the passed table whatever its direction, with the
            // document's decimals; two groups are written with two decimals.
            WriteCell(r, 5, FormatHalfUp(row.m_fLevelDisp, dispDecimals));
            WriteCell(r, 6, FormatHalfUp(row.m_fTotalDisp, dispDecimals));
        } else {
            // The second group's table is built level for level with the first; a level it
            // lacks stays empty.
            if (k - 1 < static_cast<int>(second.size())) {
                WriteCell(r, 5, FormatHalfUp(second[k - 1].m_fLevelDisp, 2));
                WriteCell(r, 6, FormatHalfUp(second[k - 1].m_fTotalDisp, 2));
            }
            WriteCell(r, 7, FormatHalfUp(row.m_fLevelDisp, 2));
            WriteCell(r, 8, FormatHalfUp(row.m_fTotalDisp, 2));
        }
    }

    // Horizontal tests get no rebound lines, and the merging below skips those rows by the same
    // flag.
    const bool rebound = !doc.IsHorizontalTest();
    if (rebound) {
        const Rebound line = ComputeRebound(table);
        std::string text;
        // The maximum is named for the gauges' direction as the word-processor report names it:
        // an upward group alone (uplift) its up-pull, any other its settlement; with both groups
        // the first line is the downward group's.
        if (both || g3 == 0)
            text = Format(selfBalanced ? "最大向下位移:%6.2f mm 最大回弹量:%6.2f mm 回弹率:%6.2f%%"
                                       : "最大沉降量:%6.2f mm 最大回弹量:%6.2f mm 回弹率:%6.2f%%",
                          line.maximum, line.rebound, line.rate);
        else if (selfBalanced)
            text = Format("最大向上位移:%.2f mm  最大回弹量:%.2f mm  回弹率:%.2f%%", line.maximum,
                          line.rebound, line.rate);
        else if (dispDecimals == 3)
            text = Format("最大上拔量:%.3f mm  最大回弹量:%.3f mm  回弹率:%.2f%%", line.maximum, line.rebound,
                          line.rate);
        else
            text = Format("最大上拔量:%.2f mm  最大回弹量:%.2f mm  回弹率:%.2f%%", line.maximum, line.rebound,
                          line.rate);
        WriteCell(R + n + 3, 1, text);
        if (both) {
            // The second line repeats the calculation for the upward group alone; an empty second
            // table gives zeros.
            const Rebound up = ComputeRebound(second);
            WriteCell(R + n + 4, 1,
                      Format(en ? "Maximum upward:%6.2f mm Maximum resilience:%6.2f mm Rebound rate:%6.2f%%"
                                : "最大向上位移:%6.2f mm 最大回弹量:%6.2f mm 回弹率:%6.2f%%",
                             up.maximum, up.rebound, up.rate));
        }
    }

    const int W = both ? 8 : 6;
    // From here on a block is the range. A further WriteCell would be shifted by that block's
    // first cell, so no text may be written after this point.
    MergeAligned(R, 1, R, W);
    MergeAligned(R + 1, 1, R + 2, 1);
    MergeAligned(R + 1, 2, R + 2, 2);
    MergeAligned(R + 1, 3, R + 1, 4);
    MergeAligned(R + 1, 5, R + 1, 6);
    if (both)
        MergeAligned(R + 1, 7, R + 1, 8);
    if (rebound) {
        if (both) {
            // The rebound lines span the full width and pass their own horizontal alignment
            // instead of the default.
            MergeAligned(R + n + 4, 1, R + n + 4, W, 2);
            MergeAligned(R + n + 3, 1, R + n + 3, W, 2);
        } else {
            MergeAligned(R + n + 3, 1, R + n + 3, W, 2);
        }
    }
    return 1;
}

// The passed table gives loads and minutes, while the displacements come from the record's
// m_vZtable and m_vZtableB at the same index, so these must run row for row with it. The heads
// take rows R to R + 3 and the levels start at R + 4. Returns 0 when the sheet is not found,
// otherwise 1.
int OfficeExcel::WriteCyclicSummaryTable(std::string sheet, std::vector<Ztable_Struct> table, int R,
                                         CQEL_VZIVDoc* pDoc) {
    const CQEL_VZIVDoc& doc = *pDoc;
    const CTestData& rec = Record(pDoc);
    int first = 0, upper = 0;
    const bool both = rec.CountChannelGroups(first, upper);
    const float divisor = LoadDivisor(doc);
    const int loadDecimals = doc.IsVZ6Mode() ? 1 : 0;
    const float distance = doc.m_SensorSetDlg.m_fGaugeDistance;
    const bool en = English();
    const bool kpa = doc.m_InitSetDlg.m_nKp != 0;

    if (!OpenSheetCells(sheet))
        return 0;
    // Three head rows: the durations and the displacements under loading and unloading have
    // their sub-heads in the second row, reaching down to the third; the horizontal displacement
    // has loading and unloading in the second row and this level and total in the third.
    WriteCell(R, 1, en ? "Date total table" : "数据总表");
    AlignRange(3, 2);
    WriteCell(R + 1, 1, en ? "Serial Number" : "序号");
    WriteCell(R + 1, 2, kpa ? (en ? "Load(kPa)" : "荷载(kPa)") : (en ? "Load(kN)" : "荷载(kN)"));
    WriteCell(R + 1, 3, en ? "last(min)" : "历时(min)");
    WriteCell(R + 2, 3, en ? "This Level" : "本级");
    AlignRange(3, 2);
    WriteCell(R + 2, 4, en ? "Total" : "累计");
    WriteCell(R + 1, 5, "循环数");
    AlignRange(3, 2);
    WriteCell(R + 1, 6, "加载位移(mm)");
    // Two groups need 15 columns, a single one 11: it has one gauge column for each of loading and
    // unloading, and no reading difference or rotation.
    if (both) {
        WriteCell(R + 1, 8, "卸载位移(mm)");
        WriteCell(R + 2, 6, "上表");
        WriteCell(R + 2, 7, "下表");
        WriteCell(R + 2, 8, "上表");
        WriteCell(R + 2, 9, "下表");
        WriteCell(R + 1, 10, "水平位移(mm)");
        WriteCell(R + 1, 14, "加载上下表读数差(mm)");
        WriteCell(R + 1, 15, "转角(°)");
        WriteCell(R + 2, 10, "加载");
        WriteCell(R + 2, 12, "卸载");
        WriteCell(R + 3, 10, "本级");
        WriteCell(R + 3, 11, "累计");
        WriteCell(R + 3, 12, "本级");
        WriteCell(R + 3, 13, "累计");
    } else {
        const char* gauge = upper >= 1 ? "上表" : "下表";
        WriteCell(R + 1, 7, "卸载位移(mm)");
        WriteCell(R + 2, 6, gauge);
        WriteCell(R + 2, 7, gauge);
        WriteCell(R + 1, 8, "水平位移(mm)");
        WriteCell(R + 2, 8, "加载");
        WriteCell(R + 2, 10, "卸载");
        WriteCell(R + 3, 8, "本级");
        WriteCell(R + 3, 9, "累计");
        WriteCell(R + 3, 10, "本级");
        WriteCell(R + 3, 11, "累计");
    }

    // Cumulative displacement of row j of a table; a row the table lacks gives no value.
    const auto cumulative = [](const std::vector<Ztable_Struct>& t, int j) -> const float* {
        // The result points into the table and is null for a missing row, which F and levelText
        // turn into an empty text rather than a zero.
        return j >= 0 && j < static_cast<int>(t.size()) ? &t[j].m_fTotalDisp : nullptr;
    };
    const auto F = [](const float* x) { return x ? DispText(*x) : std::string(); };
    // Takes a value back from its written text, so that differences agree with the figures in the
    // table. For 3.456 and 1.234 the cells show 3.46 and 1.23 and the difference 2.23, where the
    // raw values would give 2.22.
    const auto V = [](float x) {
        float v = 0.0f;
        StrToFloat(DispText(x), v);
        return v;
    };
    const std::vector<Ztable_Struct>& Tm = rec.m_vZtable;
    const std::vector<Ztable_Struct>& Tu = rec.m_vZtableB;

    // k is the level's number, iL and iU the latest loading and unloading rows, D the level's
    // minutes so far. L is the level's load and E the displacement from which its own share is
    // counted. Both indices start at 0, so row 0 stands in until a first loading or unloading is
    // met.
    int k = 1, iL = 0, iU = 0, D = 0;
    float L = 0.0f, E = 0.0f;
    for (int i = 0; i < static_cast<int>(table.size()); ++i) {
        const float load = table[i].m_fLoad;
        // Only a load above the highest one so far opens a level; the margin of 0.01 keeps a
        // repeated load in it. Loads 50, 0, 50, 0, 100, 0 give two levels: rows 0 to 3 fold into
        // the first and rows 4 and 5 into the second.
        if (load > 0.1 && load > L + 0.01) {
            D = 0;
            L = load;
            if (i != 0) {
                ++k;
                // iU still points to the last unloading before this level, so this has to run
                // before the indices are updated. In the example above E is the displacement of
                // row 3.
                const float* e = cumulative(Tm, iU);
                E = e ? *e : 0.0f;
            }
        }
        if (load > 0.1)
            iL = i;
        else
            iU = i;
        D += table[i].m_nLevelMinutes;

        // Rows of the same level write to the same sheet row, each over the one before, so the
        // state after the level's last row remains.
        const int r = R + 3 + k;
        const float* mL = cumulative(Tm, iL);
        const float* mU = cumulative(Tm, iU);
        const auto levelText = [&](const float* x) {
            return x ? DispText(V(*x) - V(E)) : std::string();
        };
        WriteCell(r, 1, IntText(k));
        // The level's load and not the row's: an unloading row would otherwise replace it with its
        // own load near zero.
        WriteCell(r, 2, LoadText(L, divisor, loadDecimals));
        WriteCell(r, 3, IntText(D));
        WriteCell(r, 4, IntText(table[i].m_nTotalMinutes));
        // The level's loadings as the record's cycle table counts them, as on the screen.
        const CZtable_Struct* cycle = rec.CycleRowOf(static_cast<std::size_t>(i));
        WriteCell(r, 5, IntText(cycle ? CTestData::CycleCount(*cycle) : 0));
        if (both) {
            const float* uL = cumulative(Tu, iL);
            const float* uU = cumulative(Tu, iU);
            WriteCell(r, 6, F(uL));
            WriteCell(r, 7, F(mL));
            WriteCell(r, 8, F(uU));
            WriteCell(r, 9, F(mU));
            // The horizontal displacement is that of the m_vZtable group alone, so columns 11 and
            // 13 repeat columns 7 and 9 beside the level's own share.
            WriteCell(r, 10, levelText(mL));
            WriteCell(r, 11, F(mL));
            WriteCell(r, 12, levelText(mU));
            WriteCell(r, 13, F(mU));
            if (uL && mL) {
                // The gauges' difference at the last loading as the cycle detail table writes
                // it (the difference of the two readings this row shows), and the rotation from
                // the readings themselves.
                WriteCell(r, 14, DispText(V(*uL) - V(*mL)));
                WriteCell(r, 15, DispText(RotationDegrees(*uL - *mL, distance)));
            } else {
                // Written even though empty, to clear what an earlier row of the same level may
                // have left in these cells.
                WriteCell(r, 14, "");
                WriteCell(r, 15, "");
            }
        } else {
            WriteCell(r, 6, F(mL));
            WriteCell(r, 7, F(mU));
            // With one group the totals in columns 9 and 11 repeat columns 6 and 7.
            WriteCell(r, 8, levelText(mL));
            WriteCell(r, 9, F(mL));
            WriteCell(r, 10, levelText(mU));
            WriteCell(r, 11, F(mU));
        }
    }

    // The title over exactly the table's columns.
    MergeAligned(R, 1, R, both ? 15 : 11);
    // Merging follows the row loop because WriteCell would count from the merged block. Heads
    // without sub-heads reach down over all three head rows.
    MergeAligned(R + 1, 1, R + 3, 1);
    MergeAligned(R + 1, 2, R + 3, 2);
    MergeAligned(R + 1, 3, R + 1, 4);
    MergeAligned(R + 2, 3, R + 3, 3);
    MergeAligned(R + 2, 4, R + 3, 4);
    MergeAligned(R + 1, 5, R + 3, 5);
    if (both) {
        MergeAligned(R + 1, 6, R + 1, 7);
        MergeAligned(R + 2, 6, R + 3, 6);
        MergeAligned(R + 2, 7, R + 3, 7);
        MergeAligned(R + 1, 8, R + 1, 9);
        MergeAligned(R + 2, 8, R + 3, 8);
        MergeAligned(R + 2, 9, R + 3, 9);
        MergeAligned(R + 1, 10, R + 1, 13);
        MergeAligned(R + 2, 10, R + 2, 11);
        MergeAligned(R + 2, 12, R + 2, 13);
        MergeAligned(R + 1, 14, R + 3, 14);
        MergeAligned(R + 1, 15, R + 3, 15);
    } else {
        // the heads over the gauge words stay single cells
        MergeAligned(R + 2, 6, R + 3, 6);
        MergeAligned(R + 2, 7, R + 3, 7);
        MergeAligned(R + 1, 8, R + 1, 11);
        MergeAligned(R + 2, 8, R + 2, 9);
        MergeAligned(R + 2, 10, R + 2, 11);
    }
    return 1;
}
