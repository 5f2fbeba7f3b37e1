// Detail table of vertical tests: one sheet row per reading (leading rows of the file first),
// with the fixed columns, the jack loads, every gauge in use and the averaged displacements.
#include "report/excelformat.h"
#include "report/officeexcel.h"

#include "platform/office/sheet.h"
#include "record/testdata.h"

#include <cmath>

using namespace excel_detail;
using platform::office::CellName;
using platform::text::Format;

// Lays out the columns first, then writes heads, readings, averages and merges against those fixed
// positions. The file's leading rows and the test rows are joined into one list, so a single index
// gives the sheet row, while the record's own tables are reached by that index less the number of
// leading rows. The order of the gauge list, the group heads and the average blocks must agree, as
// each is placed by counting columns from the same start. Returns 0 when the sheet cannot be
// opened, otherwise 1.
int OfficeExcel::WriteDetailTable(std::string sheet, RowVector rows, DetailRowList detail,
                                  const bool* /*pChannelUsed*/, const char* /*pChannelCodes*/, int R,
                                  CQEL_VZIVDoc* pDoc) {
    if (!OpenSheetCells(sheet))
        return 0;
    const CQEL_VZIVDoc& doc = *pDoc;
    const CTestData& rec = Record(pDoc);
    const CTestData& saved = Saved(pDoc);

    const float divisor = LoadDivisor(doc);
    int D = 0, U = 0;
    const bool both = rec.CountChannelGroups(D, U);
    int used = 0;
    for (bool b : rec.m_bChannelUsed)
        used += b ? 1 : 0;
    // Used channels that belong to neither counted group; in a test of type 3 they become the
    // pile-top columns.
    const int others = used - D - U;
    const bool sbIndex = doc.m_InitSetDlg.m_nExpType == 3;
    // Affects the wording of the heads only; which channels go where is decided by sbIndex.
    const bool sbName = SelfBalancedByName(doc);
    const bool pileTop = sbIndex && others > 0;
    const bool dbj = doc.IsDBJ1560Standard();
    const int LD = doc.IsVZ6Mode() ? 1 : 0;
    const int dd = doc.GetDisplacementDecimals();
    const bool jacks = doc.m_bNoExtraPressure == 0;
    int J = 0;
    if (jacks)
        for (uint8_t f : doc.m_bExtraPressureShown)
            J += f ? 1 : 0;
    const int t = doc.m_DataSetDlg.m_CheckTime != 0 ? 1 : 0;
    const int p = doc.m_DataSetDlg.m_CheckP != 0 ? 1 : 0;
    // The column positions build on each other. With time and oil pressure on, two jacks and four
    // gauges, the load is in column 5, the jacks in 6 and 7, the gauges in 8 to 11, and the
    // averages start at 12.
    const int c0 = 3 + t + p;
    const int G = c0 + 1 + J;
    const bool kpa = doc.m_InitSetDlg.m_nKp != 0;
    const bool en = English();

    // Channels of the gauge columns in order, with the decimals of their pass.
    struct Gauge {
        int channel;
        int decimals;
    };
    // Filled in up to three passes: upward or upper gauges, downward or lower gauges, then pile
    // top. The heads at G, G + U and G + U + D assume this order and these counts.
    std::vector<Gauge> gauges;
    for (int j = 0; j < 16; ++j) {
        if (!rec.m_bChannelUsed[j])
            continue;
        const int dir = doc.m_SensorSetDlg.m_nDirection[j];
        const char code = rec.m_cChannelCode[j];
        // With two groups this pass takes just the first displayed one, by direction in a type 3
        // test and by channel code otherwise. With one group it takes the used channels, leaving
        // out direction 2 in a type 3 test because the pile-top pass adds those.
        const bool take = both ? (sbIndex ? dir == 0 : code == '3') : (!sbIndex || dir != 2);
        if (take)
            gauges.push_back({j, both ? 2 : dd});
    }
    if (both)
        for (int j = 0; j < 16; ++j)
            if (rec.m_bChannelUsed[j] &&
                (sbIndex ? doc.m_SensorSetDlg.m_nDirection[j] == 1 : rec.m_cChannelCode[j] == '2'))
                gauges.push_back({j, 2});
    if (pileTop)
        for (int j = 0; j < 16; ++j)
            if (rec.m_bChannelUsed[j] && doc.m_SensorSetDlg.m_nDirection[j] == 2)
                gauges.push_back({j, 2});
    // Without gauges one empty column is still reserved, matching the minimum width in wordBlock,
    // so the averages do not slide under the displacement head.
    const int n = gauges.empty() ? 1 : static_cast<int>(gauges.size());
    const int A = G + n;
    const int blocks = 1 + (both ? 1 : 0) + (pileTop ? 1 : 0);

    // Title and heads.
    WriteCell(R, 1, "数据详表");
    AlignRange(3, 2);
    int col = 1;
    WriteCell(R + 1, col++, kpa ? "控载(kPa)" : "控载(kN)");
    if (t)
        WriteCell(R + 1, col++, "观测时间");
    WriteCell(R + 1, col++, "间隔(min)");
    if (p)
        WriteCell(R + 1, col++, "油压(MPa)");
    WriteCell(R + 1, c0, kpa ? "荷载(kPa)" : "荷载(kN)");
    if (jacks) {
        WriteCell(R + 2, c0, "合力");
        int m = 0;
        for (int j = 0; j < 8; ++j)
            if (doc.m_bExtraPressureShown[j]) {
                // m counts the shown jacks while j keeps the jack's own number: if just jacks 2
                // and 5 are shown, they take adjacent columns but are labelled 2 and 5.
                WriteCell(R + 2, c0 + 1 + m++, Format("%d#荷重", j + 1));
                AlignRange(3, 2);
            }
    }
    // A horizontal test's groups are its upper and lower gauges.
    const bool horizontal = doc.IsHorizontalTest();
    WriteCell(R + 1, G,
              horizontal ? (U > 0 ? "上表位移(mm)" : "下表位移(mm)")
              : U > 0    ? (sbName ? "向上位移(mm)" : "上拔(mm)")
                         : (sbName ? "向下位移(mm)" : "沉降(mm)"));
    if (both)
        WriteCell(R + 1, G + U, horizontal ? "下表位移(mm)" : "向下位移(mm)");
    if (pileTop)
        WriteCell(R + 1, G + U + D, "桩顶位移(mm)");
    for (size_t m = 0; m < gauges.size(); ++m) {
        WriteCell(R + 2, G + static_cast<int>(m), Format(en ? "Table %d" : "表%d", gauges[m].channel + 1));
        AlignRange(3, 2);
    }
    // Block 1 means the second group when there are two groups and the pile top when there is one,
    // which is why the word depends on both as well as on b.
    for (int b = 0; b < blocks; ++b) {
        const char* word;
        if (b == 0)
            word = horizontal ? (U > 0 ? "平均上表位移(mm)" : "平均下表位移(mm)")
                   : U > 0    ? (sbName ? "平均向上位移(mm)" : "平均上拔(mm)")
                              : (sbName ? "平均向下位移(mm)" : "平均沉降(mm)");
        else if (b == 1 && both)
            word = horizontal ? "平均下表位移(mm)" : "平均向下位移(mm)";
        else
            word = "平均桩顶位移(mm)";
        WriteCell(R + 1, A + 3 * b, word);
        const char* subs[3] = {"本次", "累计", "本级"};
        for (int s = 0; s < 3; ++s) {
            WriteCell(R + 2, A + 3 * b + s, subs[s]);
            AlignRange(3, 2);
        }
    }

    // The leading rows of the file come before the test rows.
    const RowVector& lead = saved.m_vRawData;
    const int L = static_cast<int>(lead.size());
    RowVector combined;
    combined.reserve(lead.size() + rows.size());
    combined.insert(combined.end(), lead.begin(), lead.end());
    combined.insert(combined.end(), rows.begin(), rows.end());
    // Blank entries pad the averages so that detail and combined share the index q. The list is a
    // by-value parameter, so the caller's copy keeps its length. The group B and pile-top tables
    // are not padded and are read with q - L.
    detail.insert(detail.begin(), static_cast<size_t>(L), Xtable_Struct{});

    const auto cell = [&](int r, int c, const std::string& text) {
        WriteCell(r, c, text);
        AlignRange(3, 2);
    };

    // Body.
    int M = 0, k = 0;
    bool loading = true;
    // Interval table of the current level, switched between loading and unloading when a level
    // starts. The sums below use it up to index 19.
    const int* table = rec.m_nLoadTime;
    // M carries from one row to the next. Where the record has a minute mark for a test row, the
    // mark replaces the computed value, and a later row without one would count on from that mark.
    for (int q = 0; q < static_cast<int>(combined.size()); ++q) {
        const Data_Struct& row = combined[q];
        const int r = R + 3 + q;
        const float cl = row.m_fControlLoad;
        // The leading rows count minutes from the first of them; the test rows start their own
        // levels, as in the view and the word-processor record table.
        const bool start = q == 0 || q == L || std::fabs(cl - combined[q - 1].m_fControlLoad) > 0.1f ||
                           (rec.m_bRecordedTest && q == L + 1); // the first level after the baseline
        if (q < L) {
            // Clock times are used here because leading rows follow no interval table.
            M = MinutesBetween(row.m_strTime, lead[0].m_strTime);
        } else if (start) {
            // Under this standard a loaded level begins at its first interval instead of zero.
            // With intervals 5, 10, 15 the rows read 5, 15, 30; otherwise they read 0, 5, 15, 30.
            const bool first = dbj && cl > 0.1;
            k = first ? 1 : 0;
            // The test for q == L comes first, so with no leading rows the first row does not look
            // at index -1. An unchanged load counts as loading.
            loading = q == L || combined[q - 1].m_fControlLoad <= cl;
            table = loading ? rec.m_nLoadTime : rec.m_nUnloadTime;
            M = first ? table[0] : 0;
        } else {
            M += table[k];
            // Once the twentieth interval is reached it repeats for the remaining rows of the
            // level.
            if (k < 19)
                ++k;
        }
        // a test this program recorded, and a test timed by its readings' clock times, have
        // their readings' times in the record's marks
        if (q >= L && (rec.m_bRecordedTest || rec.m_bTimedByReadings) &&
            static_cast<std::size_t>(q - L) < rec.m_vMinute.size())
            M = rec.m_vMinute[static_cast<std::size_t>(q - L)];
        // Displacements are stored by channel, so the column comes from the position in the gauge
        // list and the value from the channel kept there.
        for (size_t m = 0; m < gauges.size(); ++m)
            cell(r, G + static_cast<int>(m), DispText(row.m_fDisp[gauges[m].channel], gauges[m].decimals));
        int c = 1;
        cell(r, c++, LoadText(cl, divisor, LD));
        if (t)
            cell(r, c++, TimeOfDay(row.m_strTime));
        cell(r, c++, IntText(M));
        // Leading rows carry their own oil pressure; for test rows it is asked for by test row
        // number, hence q - L.
        if (p)
            cell(r, c++, PressureText(q < L ? row.m_fOilPressure : RowPressure(pDoc, q - L)));
        cell(r, c0, LoadText(row.m_fLoad, divisor, LD));
        if (jacks) {
            int m = 0;
            // m advances for a shown jack even when its cell stays empty, which keeps later jacks
            // under their heads.
            for (int j = 0; j < 8; ++j)
                if (doc.m_bExtraPressureShown[j]) // a jack without a load of its own stays empty
                    cell(r, c0 + 1 + m++, IsNoReading(row.m_fPressure[j])
                                              ? std::string()
                                              : LoadText(row.m_fPressure[j], divisor, LD));
        }
    }

    // Averages.
    const auto block = [&](int r, int b, const DetailRowList& src, int index, int decimals) {
        // The index belongs to the table passed in: q for the padded detail, kk for the record's
        // own tables. A table shorter than the test leaves blanks instead of being read past its
        // end.
        if (index < 0 || index >= static_cast<int>(src.size()))
            return; // a row the group's table lacks stays empty
        cell(r, A + 3 * b, DispText(src[index].m_fIncrement, decimals));
        cell(r, A + 3 * b + 1, DispText(src[index].m_fTotal, decimals));
        cell(r, A + 3 * b + 2, DispText(src[index].m_fLevel, decimals));
    };
    // Same order as the average blocks: group B first when there are two groups, then the main
    // group, then the pile top.
    std::vector<const SeriesList*> series;
    if (both)
        series = {&rec.m_vRawAverageB, &rec.m_vRawAverage};
    else
        series = {&rec.m_vRawAverage};
    if (others > 0)
        series.push_back(&rec.m_vRawAverageTop);
    // Applied to the leading rows; for test rows block writes all three values.
    const struct {
        bool increment, total, level;
    } switches{m_PrintInfo.m_PrintDetailTableTime != 0, m_PrintInfo.m_PrintDetailTableTotle != 0,
               m_PrintInfo.m_PrintDetailTableLevel != 0};
    for (int q = 0; q < static_cast<int>(detail.size()); ++q) {
        const int r = R + 3 + q;
        if (q >= L) {
            const int kk = q - L;
            if (both) {
                block(r, 0, rec.m_vXtableB, kk, 2);
                block(r, 1, detail, q, 2);
                if (pileTop)
                    block(r, 2, rec.m_vXtableTop, kk, 2);
            } else {
                block(r, 0, detail, q, dd);
                if (pileTop)
                    block(r, 1, rec.m_vXtableTop, kk, 2);
            }
            continue;
        }
        // A leading row: its values come from the leading-row averages. A column that the
        // settings leave out stays empty in place, under its head.
        for (size_t b = 0; b < series.size(); ++b) {
            const SeriesList& v = *series[b];
            if (q >= static_cast<int>(v.size()))
                continue;
            const int base = A + 3 * static_cast<int>(b);
            // Leading rows hold just a running average, so the increment is the step from the row
            // before, and the total and level columns both show the average itself. Averages of
            // 0.10 and 0.25 give 0.15, 0.25 and 0.25 on the second row.
            if (switches.increment)
                cell(r, base,
                     q == 0 || q - 1 >= static_cast<int>(v.size()) ? "0" : DispText(v[q] - v[q - 1]));
            if (switches.total)
                cell(r, base + 1, DispText(v[q]));
            if (switches.level)
                cell(r, base + 2, DispText(v[q]));
        }
    }

    // Control-load blocks.
    const int count = static_cast<int>(combined.size());
    // Runs are found by exact equality, not by the 0.1 tolerance used for levels, and may reach
    // from the leading rows into the test rows. For loads 0, 0, 100, 100, 200 the first two pairs
    // are merged, while the single last row keeps the cell written in the body.
    for (int s = 0; s < count;) {
        int e = s;
        while (e + 1 < count && combined[e + 1].m_fControlLoad == combined[s].m_fControlLoad)
            ++e;
        const bool firstRun = s == 0;
        const bool lastAlone = s == e && e == count - 1;
        if ((firstRun && e > s) || (!firstRun && !lastAlone)) {
            // The body already put the load in each of these cells, so the block is cleared before
            // merging and then given one value.
            SelectBlock(CellName(R + 3 + s, 1), CellName(R + 3 + e, 1));
            ClearBlock();
            MergeBlock();
            SetBlockValue(LoadText(combined[s].m_fControlLoad, divisor, LD));
            AlignRange(3, 2);
        }
        s = e + 1;
    }

    // Head blocks.
    col = 1;
    // From here col retraces the fixed columns as the heads were written, skipping the optional
    // ones in the same way. Heads without a second line are merged over both.
    MergeAligned(R + 1, col, R + 2, col);
    ++col;
    if (t) {
        MergeAligned(R + 1, col, R + 2, col);
        ++col;
    }
    MergeAligned(R + 1, col, R + 2, col);
    ++col;
    if (p)
        MergeAligned(R + 1, col, R + 2, col);
    // With jacks, the load head spans the resultant and the jack columns, whose names stand on the
    // second line; without them it is a single column merged downwards.
    if (jacks)
        MergeAligned(R + 1, c0, R + 1, c0 + J);
    else
        MergeAligned(R + 1, c0, R + 2, c0);
    // Walks right from the first gauge column as groups are merged. With two upward and two
    // downward gauges it goes from G to G + 2 to G + 4, which is A.
    int next = G;
    const auto wordBlock = [&](int columns) {
        const int w = std::max(columns, 1);
        MergeAligned(R + 1, next, R + 1, next + w - 1);
        next += w;
    };
    // With one group either U or D is zero, so the sum is the width of the group present.
    wordBlock(both ? U : U + D);
    if (both)
        wordBlock(D);
    if (pileTop)
        wordBlock(others);
    // Continues from where the gauge heads ended, so these merges match the average heads only if
    // next has arrived at A.
    for (int b = 0; b < blocks; ++b) {
        MergeAligned(R + 1, next, R + 1, next + 2);
        next += 3;
    }
    MergeAligned(R, 1, R, n + 5 + 3 * blocks);
    return 1;
}
