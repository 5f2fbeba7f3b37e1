// Detail table of horizontal multi-cycle tests (one sheet row per load cycle) and the
// equivalent data summary of self-balanced tests.
#include "report/cycleminutes.h"
#include "report/excelformat.h"
#include "report/officeexcel.h"

#include "record/testdata.h"

#include <cmath>
#include <cstdlib>

using namespace excel_detail;

// Builds one sheet row per load cycle under a title and two head lines, in a single pass over the
// readings. Only the last reading of a hold counts: the end of a loading hold opens a new row and
// fills its left part, and the end of an unloading hold completes the latest row. The readings and
// the record's averaged tables must share one index, because a row number found in the former
// looks up the latter. Returns 0 when the sheet cannot be opened, otherwise 1, even with no
// readings, when just the title and heads are written.
int OfficeExcel::WriteCyclicDetailTable(std::string sheet, RowVector rows, DetailRowList /*detail*/,
                                        const bool* /*pChannelUsed*/, const char* /*pChannelCodes*/, int s,
                                        CQEL_VZIVDoc* pDoc) {
    if (!OpenSheetCells(sheet))
        return 0;
    const CQEL_VZIVDoc& doc = *pDoc;
    const CTestData& rec = Record(pDoc);
    const float divisor = LoadDivisor(doc);
    const int T = m_PrintInfo.m_PrintDetailTableDetailTime != 0 ? 1 : 0;
    const int V = m_PrintInfo.m_PrintDetailTableInterval != 0 ? 1 : 0;
    int first = 0, second = 0;
    const bool g2 = rec.CountChannelGroups(first, second);
    // First column after the control load, the cycle number and the optional time and interval:
    // with both options on, the readings start in column 5.
    const int L = 3 + T + V;
    const int W = g2 ? 6 : 4;
    const int LD = doc.IsVZ6Mode() ? 1 : 0;
    const float distance = doc.m_SensorSetDlg.m_fGaugeDistance;
    const bool lower = first != 0;

    const auto aligned = [&](int r, int c, const std::string& text) {
        WriteCell(r, c, text);
        AlignRange(3, 2);
    };

    aligned(s, 1, "数据详表");
    WriteCell(s + 1, 1, doc.m_InitSetDlg.m_nKp != 0 ? "控载(kPa)" : "控载(kN)");
    WriteCell(s + 1, 2, "循环数");
    if (T)
        WriteCell(s + 1, 3, "观测时间");
    if (V)
        WriteCell(s + 1, 3 + T, "间隔时间");
    // Six columns carry sub-heads here. The reading difference and the angle at L + 6 and L + 7
    // have none, so their heads are merged over both head lines at the end.
    if (g2) {
        WriteCell(s + 1, L, "加载");
        WriteCell(s + 1, L + 2, "卸载");
        WriteCell(s + 1, L + 4, "水平位移");
        WriteCell(s + 1, L + 6, "加载上下表读数差(mm)");
        WriteCell(s + 1, L + 7, "转角(°)");
        const char* second_row[6] = {"上表", "下表", "上表", "下表", "加载", "卸载"};
        for (int c = 0; c < 6; ++c)
            aligned(s + 2, L + c, second_row[c]);
    } else {
        const char* gauge = lower ? "下表" : "上表";
        WriteCell(s + 1, L, "加载");
        WriteCell(s + 1, L + 1, "卸载");
        WriteCell(s + 1, L + 2, lower ? "水平位移" : "上表位移");
        aligned(s + 2, L, gauge);
        aligned(s + 2, L + 1, gauge);
        aligned(s + 2, L + 2, "加载");
        aligned(s + 2, L + 3, "卸载");
    }

    // Averaged displacement of a row in the first (A) or second (B) group; none when the
    // group's table lacks the row.
    const auto reading = [](const DetailRowList& t, int i) -> const float* {
        return i >= 0 && i < static_cast<int>(t.size()) ? &t[i].m_fTotal : nullptr;
    };
    const auto text = [](const float* v) { return v ? DispText(*v) : std::string(); };
    // Displacements and differences are taken between the readings as the table shows them,
    // so that they agree with the reading cells beside them and with the word-processor report.
    const auto shown = [](float v) { return static_cast<float>(std::atof(DispText(v).c_str())); };
    // The stored values are rounded first, then subtracted. If two decimals are shown, 1.006 and
    // 0.004 give 1.01 - 0.00 = 1.01, where the raw difference would show 1.00.
    const auto diff = [&](const float* a, float b) { return a ? DispText(shown(*a) - shown(b)) : std::string(); };

    if (!rows.empty()) {
        // R starts on the second head line and is raised before a cycle is written, so the first
        // cycle lands on s + 3. b stays -1 until a loading hold has ended.
        int R = s + 2, N = 0, b = -1;
        float P = rows[0].m_fControlLoad;
        // Displacement left after the last unloading hold, zero before the first. Both
        // displacements of a cycle are measured from it: with 1.20 left over, readings of 5.00
        // loaded and 1.50 unloaded show as 3.80 and 0.30.
        float S = 0.0f;
        const int count = static_cast<int>(rows.size());
        // Filled at the rows that end a loading hold, so the lookup by i below relies on this loop
        // using the same limits: 1.0 for a new level, 0.1 for a change of hold.
        const std::vector<int> cycleMinutes = report_detail::CycleMinutes(rows);
        for (int i = 0; i < count; ++i) {
            const float cl = rows[i].m_fControlLoad;
            // P never falls, so unloading and returning to the same load stays within the level.
            // Holds of 20, 0, 20, 0, 40 number their cycles 1, 2 and then 1 again.
            if (cl - P > 1.0) {
                N = 0;
                P = cl;
            }
            // The test for the last row comes first: it closes the final hold and keeps rows[i +
            // 1] in range.
            const bool holdEnd = i == count - 1 || std::fabs(rows[i + 1].m_fControlLoad - cl) > 0.1;
            if (!holdEnd)
                continue;
            if (cl > 0.1) {
                ++R;
                ++N;
                b = i;
                aligned(R, 1, LoadText(cl, divisor, LD));
                aligned(R, 2, IntText(N));
                if (T)
                    aligned(R, 3, TimeOfDay(rows[i].m_strTime));
                if (V)
                    aligned(R, 3 + T, IntText(cycleMinutes[static_cast<std::size_t>(i)]));
                if (g2) {
                    aligned(R, L, text(reading(rec.m_vXtableB, b)));
                    aligned(R, L + 1, text(reading(rec.m_vXtable, b)));
                } else {
                    aligned(R, L, text(reading(rec.m_vXtable, b)));
                }
                continue;
            }
            // An unloading hold before any loading hold has no cycle row to complete.
            if (b < 0)
                continue;
            // b is the loaded reading and i the unloaded one of the same sheet row. A loading hold
            // with no unloading after it keeps these cells empty.
            const float* Ab = reading(rec.m_vXtable, b);
            const float* Ae = reading(rec.m_vXtable, i);
            if (g2) {
                const float* Bb = reading(rec.m_vXtableB, b);
                aligned(R, L + 2, text(reading(rec.m_vXtableB, i)));
                aligned(R, L + 3, text(Ae));
                aligned(R, L + 4, diff(Ab, S));
                aligned(R, L + 5, diff(Ae, S));
                if (Bb && Ab) {
                    // The angle uses the unrounded difference, in the same unit as the gauge
                    // distance: 2 over 500 gives 0.004 rad, about 0.23 degrees.
                    const float d = *Bb - *Ab;
                    aligned(R, L + 6, DispText(shown(*Bb) - shown(*Ab)));
                    aligned(R, L + 7, DispText(std::atan2(d, distance) / 3.1415926f * 180.0f));
                }
            } else {
                aligned(R, L + 1, text(Ae));
                aligned(R, L + 2, diff(Ab, S));
                aligned(R, L + 3, diff(Ae, S));
            }
            // Moved on after the cells above are written, since they still need the previous
            // value. A missing reading keeps the older reference.
            if (Ae)
                S = *Ae;
        }
    }

    MergeAligned(s, 1, s, L + W + 1);
    MergeAligned(s + 1, 1, s + 2, 1);
    MergeAligned(s + 1, 2, s + 2, 2);
    if (T)
        MergeAligned(s + 1, 3, s + 2, 3);
    if (V)
        MergeAligned(s + 1, 3 + T, s + 2, 3 + T);
    if (g2) {
        MergeAligned(s + 1, L, s + 1, L + 1);
        MergeAligned(s + 1, L + 2, s + 1, L + 3);
        MergeAligned(s + 1, L + 4, s + 1, L + 5);
        MergeAligned(s + 1, L + 6, s + 2, L + 6);
        MergeAligned(s + 1, L + 7, s + 2, L + 7);
    } else {
        MergeAligned(s + 1, L + 2, s + 1, L + 3);
    }
    return 1;
}

// Writes the title on row R, the heads on R + 1 and one numbered point per row from R + 2, with x
// as the load and y as the displacement. An empty list still gives title and heads and returns 1;
// 0 means the sheet could not be opened.
int OfficeExcel::WriteEquivalentTable(std::string sheet, std::vector<Dot_Struct> dots, int R,
                                      CQEL_VZIVDoc* pDoc) {
    const CQEL_VZIVDoc& doc = *pDoc;
    const float divisor = LoadDivisor(doc);
    const int LD = doc.IsVZ6Mode() ? 1 : 0;
    if (!OpenSheetCells(sheet))
        return 0;
    WriteCell(R, 1, "自平衡试验等效数据汇总表");
    AlignRange(3, 2);
    WriteCell(R + 1, 1, "序号");
    WriteCell(R + 1, 2, doc.m_InitSetDlg.m_nKp != 0 ? "桩顶等效荷载(kPa)" : "桩顶等效荷载(kN)");
    WriteCell(R + 1, 3, "桩顶等效位移(mm)");
    for (size_t k = 0; k < dots.size(); ++k) {
        const int r = R + 2 + static_cast<int>(k);
        WriteCell(r, 1, IntText(static_cast<int>(k) + 1));
        WriteCell(r, 2, LoadText(dots[k].x, divisor, LD));
        // Rounding can leave a bare minus sign, as -0.004 becomes "-0.00", hence the call that
        // follows.
        std::string disp = platform::text::Format("%.2f", static_cast<double>(dots[k].y));
        DropNegativeZero(disp);
        WriteCell(r, 3, disp);
    }
    return 1;
}
