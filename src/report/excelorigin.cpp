// Original data table: every reading row with the chosen fixed columns, the specified and the
// actual reading interval, every gauge and the averaged displacements.
#include "report/excelformat.h"
#include "report/officeexcel.h"

#include "platform/office/sheet.h"
#include "record/testdata.h"

#include <cmath>

using namespace excel_detail;
using platform::office::CellName;
using platform::text::Format;

// Lays out one table of readings on a sheet: the title in row s, two head rows, then one row per
// reading from s + 3. The chosen fixed columns come first, then the gauges from column H and the
// averages in threes from column A, so H and A tie heads, values and merged blocks together.
// OpenSheetCells must succeed first, otherwise 0 is returned. Single cells are written while the
// whole sheet is the range; the merging comes last because it leaves a block selected, and
// WriteCell would then count from that block.
int OfficeExcel::WriteOriginalTable(std::string sheet, RowVector rows, DetailRowList detail,
                                    const bool* /*pChannelUsed*/, const char* /*pChannelCodes*/, int s,
                                    CQEL_VZIVDoc* pDoc) {
    if (!OpenSheetCells(sheet))
        return 0;
    const CQEL_VZIVDoc& doc = *pDoc;
    const CTestData& rec = Record(pDoc);
    const ExcelPrintOptions& P = m_PrintInfo;

    enum Fixed { ControlLoad, Time, NormInterval, RealInterval, Pressure, Load };
    const bool kpa = doc.m_InitSetDlg.m_nKp != 0;
    const bool shown[6] = {P.m_PrintOriginalTableKongZai != 0,      P.m_PrintOriginalTableDetailTime != 0,
                           P.m_PrintOriginalTableNormInterval != 0, P.m_PrintOriginalTableRealInterval != 0,
                           P.m_PrintOriginalTablePressure != 0,     P.m_PrintOriginalTableHeZai != 0};
    const char* heads[6] = {
        kpa ? "控载(kPa)" : "控载(kN)", "观测时间", "间隔(规范)(min)", "间隔(实际)(min)", "油压(MPa)",
        kpa ? "荷载(kPa)" : "荷载(kN)"};
    int F = 0;
    for (bool b : shown)
        F += b ? 1 : 0;
    // With four fixed columns chosen, they take columns 1 to 4 and the gauges start in column 5.
    const int H = F + 1;
    int nDown = 0, nUp = 0;
    const bool two = rec.CountChannelGroups(nDown, nUp);
    int used = 0;
    for (bool b : rec.m_bChannelUsed)
        used += b ? 1 : 0;
    // Used gauges that belong to neither counted group. They get columns and an average block of
    // their own only in a test of type 3.
    const int rest = used - nUp - nDown;
    const bool sbt = doc.m_InitSetDlg.m_nExpType == 3;
    const bool pt = sbt && rest > 0;
    const bool sbn = SelfBalancedByName(doc);
    const bool hc = doc.IsHorizontalCyclicTest();
    const bool dbj = doc.IsDBJ1560Standard();
    const float divisor = LoadDivisor(doc);
    const int LD = doc.IsVZ6Mode() ? 1 : 0;
    const int dd = doc.GetDisplacementDecimals();
    const bool en = English();

    // While the range is Cells, AlignRange goes through AlignAll, so the call is not limited to
    // the cell just written.
    const auto aligned = [&](int r, int c, const std::string& text) {
        WriteCell(r, c, text);
        AlignRange(3, 2);
    };

    if (!en) {
        aligned(s, 1, "原始数据表");
        int c = 1;
        for (int f = 0; f < 6; ++f)
            if (shown[f])
                WriteCell(s + 1, c++, heads[f]);
        // A single group is headed by its own direction. With both, the upward word stands at H
        // and the downward one nUp columns further, the order in which the gauges are collected
        // below.
        WriteCell(s + 1, H,
                  nUp > 0 ? (sbn  ? "向上位移(mm)"
                             : hc ? "上表位移(mm)"
                                  : "上拔(mm)")
                          : (sbn  ? "向下位移(mm)"
                             : hc ? "下表位移(mm)"
                                  : "沉降(mm)"));
        if (two)
            WriteCell(s + 1, H + nUp, hc ? "下表位移(mm)" : "向下位移(mm)");
        if (pt)
            WriteCell(s + 1, H + nUp + nDown, "桩顶位移(mm)");
    }

    struct Gauge {
        int channel;
        int decimals;
    };
    // The order of this list is the order of the columns. With two groups, direction 0 or code '3'
    // comes first, then direction 1 or code '2'; another order would put readings under the wrong
    // head. Gauges of direction 2 in a type 3 test are kept for the end.
    std::vector<Gauge> gauges;
    const auto dir = [&](int c) { return doc.m_SensorSetDlg.m_nDirection[c]; };
    const auto code = [&](int c) { return rec.m_cChannelCode[c]; };
    for (int c = 0; c < 16; ++c) {
        if (!rec.m_bChannelUsed[c])
            continue;
        if (two ? (sbt ? dir(c) == 0 : code(c) == '3') : (!sbt || dir(c) != 2))
            gauges.push_back({c, two ? 2 : dd});
    }
    if (two)
        for (int c = 0; c < 16; ++c)
            if (rec.m_bChannelUsed[c] && (sbt ? dir(c) == 1 : code(c) == '2'))
                gauges.push_back({c, 2});
    if (pt)
        for (int c = 0; c < 16; ++c)
            if (rec.m_bChannelUsed[c] && dir(c) == 2)
                gauges.push_back({c, 2});
    for (size_t m = 0; m < gauges.size(); ++m)
        aligned(s + 2, H + static_cast<int>(m), Format(en ? "Table %d" : "表%d", gauges[m].channel + 1));
    // Without any gauge one column is still reserved, as wordBlock does for an empty group, so the
    // averages do not land under the gauge head.
    const int G = gauges.empty() ? 1 : static_cast<int>(gauges.size());
    const int A = H + G;

    WriteCell(s + 1, A,
              nUp > 0 ? (sbn  ? "平均向上位移(mm)"
                         : hc ? "平均上表位移(mm)"
                              : "平均上拔(mm)")
                      : (sbn  ? "平均向下位移(mm)"
                         : hc ? "平均下表位移(mm)"
                              : "平均沉降(mm)"));
    if (two)
        WriteCell(s + 1, A + 3, hc ? "平均下表位移(mm)" : "平均向下位移(mm)");
    if (pt)
        WriteCell(s + 1, two ? A + 6 : A + 3, "平均桩顶位移(mm)");
    const int blocks = 1 + (two ? 1 : 0) + (pt ? 1 : 0);
    for (int b = 0; b < blocks; ++b) {
        aligned(s + 2, A + 3 * b, "本次");
        aligned(s + 2, A + 3 * b + 1, "累计");
        aligned(s + 2, A + 3 * b + 2, "本级");
    }

    // Reading rows.
    int M = 0, k = 0, L = 0;
    bool loading = true;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const Data_Struct& row = rows[i];
        const int r = s + 3 + i;
        const float control = row.m_fControlLoad;
        const int* table = loading ? rec.m_nLoadTime : rec.m_nUnloadTime;
        // A load within 0.1 of the row before stays in its level, and the next interval is added
        // to M. With intervals of 5, 10 and 15 minutes the level reads 0, 5, 15, 30. The index
        // stops at 19, so later rows keep adding that entry.
        if (i > 0 && std::fabs(static_cast<float>(control - rows[i - 1].m_fControlLoad)) <= 0.1f) {
            M += table[k];
            if (k < 19)
                ++k;
        } else {
            // A changed load opens a level. L keeps its first row for the actual interval, and a
            // falling load switches to the unloading intervals.
            loading = i == 0 || rows[i - 1].m_fControlLoad <= control;
            L = i;
            table = loading ? rec.m_nLoadTime : rec.m_nUnloadTime;
            // Here the first row of a loaded level already stands at the end of the first
            // interval: the same table gives 5, 15, 30.
            if (dbj && control > 0.1) {
                M = table[0];
                k = 1;
            } else {
                M = 0;
                k = 0;
            }
        }
        // a test timed by its readings' clock times has their minutes in the record's marks
        if (rec.m_bTimedByReadings && static_cast<std::size_t>(i) < rec.m_vMinute.size())
            M = rec.m_vMinute[static_cast<std::size_t>(i)];
        for (size_t m = 0; m < gauges.size(); ++m)
            aligned(r, H + static_cast<int>(m), DispText(row.m_fDisp[gauges[m].channel], gauges[m].decimals));
        int c = 1;
        if (shown[ControlLoad])
            aligned(r, c++, LoadText(control, divisor, LD));
        if (shown[Time])
            aligned(r, c++, TimeOfDay(row.m_strTime));
        if (shown[NormInterval])
            aligned(r, c++, IntText(M));
        if (shown[RealInterval]) {
            // The column stays empty under this standard, but c still moves on so that pressure
            // and load stay under their heads.
            if (!dbj) {
                const FullTimes times = rec.FullTimeTexts();
                const bool known = i < static_cast<int>(times.size()) && L < static_cast<int>(times.size());
                // Minutes since the level's first row; 0 where M is 0 or either row has no time
                // text.
                aligned(r, c, M == 0 || !known ? "0" : IntText(MinutesBetween(times[i], times[L])));
            }
            ++c;
        }
        if (shown[Pressure])
            aligned(r, c++, PressureText(RowPressure(pDoc, i)));
        if (shown[Load])
            aligned(r, c++, LoadText(row.m_fLoad, divisor, LD));
    }

    // Averages.
    const auto block = [&](int r, int b, const DetailRowList& src, int j, int decimals) {
        if (j >= static_cast<int>(src.size()))
            return; // a row the group's table lacks stays empty
        aligned(r, A + 3 * b, DispText(src[j].m_fIncrement, decimals));
        aligned(r, A + 3 * b + 1, DispText(src[j].m_fTotal, decimals));
        aligned(r, A + 3 * b + 2, DispText(src[j].m_fLevel, decimals));
    };
    // Rows pair with the readings by index. With two groups detail is the downward one and goes
    // into the second block, behind m_vXtableB; alone it fills the first.
    for (int j = 0; j < static_cast<int>(detail.size()); ++j) {
        const int r = s + 3 + j;
        if (two) {
            block(r, 0, rec.m_vXtableB, j, 2);
            block(r, 1, detail, j, 2);
            if (pt)
                block(r, 2, rec.m_vXtableTop, j, 2);
        } else {
            block(r, 0, detail, j, dd);
            if (pt)
                block(r, 1, rec.m_vXtableTop, j, 2);
        }
    }

    // Level blocks of the control load.
    if (shown[ControlLoad]) {
        const int count = static_cast<int>(rows.size());
        for (int a = 0; a < count;) {
            int b = a;
            // Only exactly equal loads are merged, without the tolerance of 0.1 used for the
            // intervals. The texts of the row loop are cleared and the load is set once: readings
            // 0 to 3 at one load become the block from row s + 3 to s + 6.
            while (b + 1 < count && rows[b + 1].m_fControlLoad == rows[a].m_fControlLoad)
                ++b;
            if (b > a) {
                SelectBlock(CellName(s + 3 + a, 1), CellName(s + 3 + b, 1));
                ClearBlock();
                MergeBlock();
                SetBlockValue(LoadText(rows[a].m_fControlLoad, divisor, LD));
                AlignRange(3, 2);
            }
            a = b + 1;
        }
    }
    for (int c = 1; c <= F; ++c)
        MergeAligned(s + 1, c, s + 2, c);
    // next walks over the first head row from the gauges to the averages, so these calls must
    // follow the column order used for the values.
    int next = H;
    const auto wordBlock = [&](int columns) {
        const int w = std::max(columns, 1);
        MergeAligned(s + 1, next, s + 1, next + w - 1);
        next += w;
    };
    if (two) {
        wordBlock(nUp);
        wordBlock(nDown);
    } else {
        wordBlock(nUp + nDown);
    }
    if (pt)
        wordBlock(rest);
    for (int b = 0; b < blocks; ++b) {
        MergeAligned(s + 1, next, s + 1, next + 2);
        next += 3;
    }
    MergeAligned(s, 1, s, G + 8 + (two ? 3 : 0) + (pt ? 3 : 0));
    return 1;
}
