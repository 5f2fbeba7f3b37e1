// Print-only tables: the raw-data table and the self-balanced equivalent table, both hidden grids
// that exist only while a print job runs, and the per-level settlement fillers of the summary.
#include "view/qel_vzivview.h"

#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "grid/gridcell.h"
#include "grid/gridctrl.h"
#include "grid/griditem_struct.h"
#include "print/base/printinfo_struct.h"
#include "print/printsetdlg.h"
#include "record/mathoperation.h"
#include "record/testdata.h"
#include "view/viewcolumns.h"

#include <QColor>
#include <QFont>
#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace gridfmt;

namespace {

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
constexpr unsigned kCellFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QString Printf2(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return QString::fromLatin1(buf);
}

void Put(CGridCtrl* g, GridItem_Struct& item, int row, int col, const QString& text) {
    if (row < 0 || col < 0 || row >= g->GetRowCount() || col >= g->GetColumnCount())
        return;
    item.row = row;
    item.col = col;
    item.szText = text;
    g->SetItem(&item);
}

bool Differs(float a, float b) {
    return std::fabs(a - b) > 0.1f;
}

// The settings shared by the two print-only grids: a hidden grid on the form (on the view's own
// rectangle when the form has no window yet), moved 5 right and 25 shorter.
CGridCtrl* CreatePrintGrid(QWidget* parent, const QRect& viewRect) {
    QRect rc = parent ? parent->rect() : viewRect;
    rc.translate(5, 0);
    rc.setBottom(rc.bottom() - 25);
    auto* g = new CGridCtrl(0, 0, 0, 0, nullptr);
    if (!g->Create(rc, parent, 100)) {
        delete g;
        return nullptr;
    }
    g->hide();
    g->SetEditable(false);
    g->EnableDragAndDrop(false);
    g->SetSingleRowSelection(true);
    g->SetListMode(true);
    g->SetHeaderSort(false);
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(18);
    g->OnSetFont(font);
    g->SetTextColor(QColor(0, 0, 250));
    g->SetTextBkColor(QColor(220, 220, 250));
    return g;
}

} // namespace

// ---- raw-data table ----------------------------------------------------------------------------

void CQEL_VZIVView::BuildRecordTable() {
    CQEL_VZIVDoc* doc = m_pDocument;
    CGridCtrl* g = CreatePrintGrid(GetForm().GetSafeHwnd(), rect());
    if (!g)
        return;
    m_pGridRecord = g;
    const PrintInfo_Struct* info = PrintSettings();
    if (!info)
        return;

    // The rows as they are now.
    RowVector rows;
    MinuteList minutes;
    FullTimeList fullList; // shared with the record's: not copied
    std::vector<uint32_t> madeUp; // the rows whose times were made up
    std::size_t ownFullTimes = 0;
    DetailRowList x1, x2, xTop;
    int32_t loadTime0 = 0, maxLevelTime0 = 0, unloadTime0 = 0;
    bool both = false;
    {
        const CTestData& rec = doc->m_TestData;
        auto lock = rec.Lock();
        rows = rec.m_vData;
        minutes = rec.m_vMinute;
        fullList = rec.m_vFullTime;
        ownFullTimes = rec.m_nOwnFullTimes;
        madeUp = rec.m_vMadeUpTimes;
        x1 = rec.m_vXtable;
        x2 = rec.m_vXtableB;
        xTop = rec.m_vXtableTop;
        loadTime0 = rec.m_nLoadTime[0];
        maxLevelTime0 = rec.m_nMaxLevelTime[0];
        unloadTime0 = rec.m_nUnloadTime[0];
        both = rec.HasBothGroups();
    }
    if (rows.empty())
        return;
    const auto& listed = std::as_const(fullList);
    const FullTimes full = FullTimes::Of(rows, {listed.data(), listed.size()}, ownFullTimes);

    const bool cyclic = doc->IsHorizontalCyclicTest();
    const bool horizontal = doc->IsHorizontalTest();
    const bool self = IsSelfBalanced();
    const bool zeroShown = doc->m_SensorSetDlg.m_bShowZeroMinute != 0;
    const bool hideLevelRows = cyclic && !zeroShown;
    const bool dbj = doc->IsDBJ1560Standard();
    const bool kpa = doc->m_InitSetDlg.m_nKp != 0;
    const float A = kpa && doc->m_InitSetDlg.m_fBoardArea > 0.0f ? doc->m_InitSetDlg.m_fBoardArea : 1.0f;
    const int Dd = doc->IsVZ6Mode() ? 1 : 0;
    const int dec = doc->GetDisplacementDecimals();
    const bool pileTop = self && m_nPileTopChannels > 0;

    // Columns: the fixed part, the gauges, the averages.
    const bool kz = info->m_PrintOriginalTableKongZai != 0, tm = info->m_PrintOriginalTableDetailTime != 0;
    const bool norm = info->m_PrintOriginalTableNormInterval != 0;
    const bool real = info->m_PrintOriginalTableRealInterval != 0 && !dbj;
    const bool prs = info->m_PrintOriginalTablePressure != 0, hz = info->m_PrintOriginalTableHeZai != 0;
    std::vector<int> cells; // load cells shown
    if (!doc->m_bNoExtraPressure)
        for (int k = 0; k < 8; ++k)
            if (doc->m_bExtraPressureShown[k])
                cells.push_back(k);
    const int fixed = kz + (cyclic ? 1 : 0) + tm + norm + real + prs + hz + static_cast<int>(cells.size());
    std::vector<int> class0, class1, classTop, ordered;
    for (int ch = 0; ch < 16; ++ch) {
        const int dir = doc->GetChannelDirection(ch);
        if (dir == 0)
            class0.push_back(ch);
        else if (dir == 1)
            class1.push_back(ch);
        else if (dir == 2 && pileTop)
            classTop.push_back(ch);
        if (dir == 0 || dir == 1)
            ordered.push_back(ch);
    }
    // Gauge columns: with two groups class 0 before class 1, otherwise in channel order.
    std::vector<int> gauges = both ? class0 : ordered;
    if (both)
        gauges.insert(gauges.end(), class1.begin(), class1.end());
    gauges.insert(gauges.end(), classTop.begin(), classTop.end());
    const int G = static_cast<int>(gauges.size());
    std::vector<int> kinds; // 0 this reading, 1 cumulative, 2 this level
    if (info->m_PrintOriginalTableTime)
        kinds.push_back(0);
    if (info->m_PrintOriginalTableTotle)
        kinds.push_back(1);
    if (info->m_PrintOriginalTableLevel)
        kinds.push_back(2);
    const int u = static_cast<int>(kinds.size());
    // Average blocks in the order the detail table shows its groups.
    std::vector<const DetailRowList*> blocks;
    if (both)
        blocks = cyclic ? std::vector<const DetailRowList*>{&x1, &x2}
                        : std::vector<const DetailRowList*>{&x2, &x1};
    else
        blocks = {&x1};
    if (pileTop)
        blocks.push_back(&xTop);
    const int nCols = fixed + G + u * static_cast<int>(blocks.size());

    // Rows shown: a cyclic test without its minute-0 readings leaves out each level's first row.
    const int n = static_cast<int>(std::min(rows.size(), minutes.size() > 0 ? minutes.size() : rows.size()));
    std::vector<char> skip(n, 0);
    int shown = 0;
    for (int i = 0; i < n; ++i) {
        if (hideLevelRows && (i == 0 || Differs(rows[i].m_fControlLoad, rows[i - 1].m_fControlLoad)))
            skip[i] = 1;
        shown += skip[i] ? 0 : 1;
    }
    g->SetColumnCount(nCols);
    g->SetRowCount(std::max(2 + shown, 2 + shown < 10 ? 23 : 0));
    g->SetFixedRowCount(2);

    // Heads.
    const QString U = kpa ? QStringLiteral("(kPa)") : QStringLiteral("(kN)");
    int c = 0;
    if (kz)
        g->SetItemText(0, c++, QStringLiteral("控载\r\n") + U);
    if (cyclic)
        g->SetItemText(0, c++, QStringLiteral("加载(↑)\r\n/卸载(↓)"));
    if (tm)
        g->SetItemText(0, c++, QStringLiteral("观测时间"));
    if (norm)
        g->SetItemText(0, c++, QStringLiteral("间隔时间\r\n(规范)(min)"));
    if (real)
        g->SetItemText(0, c++, QStringLiteral("间隔时间\r\n(实际)(min)"));
    if (prs)
        g->SetItemText(0, c++, QStringLiteral("油压\r\n(MPa)"));
    if (hz)
        g->SetItemText(0, c++, QStringLiteral("荷载\r\n") + U);
    for (int k : cells) {
        g->SetItemText(0, c, QStringLiteral("荷载\r\n") + U);
        g->SetItemText(1, c++, QString::asprintf("%d#荷重", k + 1));
    }
    for (int col = 0; col < fixed; ++col)
        if (g->GetItemText(1, col).isEmpty())
            g->JoinCells(0, col, 1, 0);
    auto gaugeHead = [&](int dir) {
        if (dir == 2)
            return QStringLiteral("桩顶位移(mm)");
        if (dir == 0)
            return self         ? QStringLiteral("向上位移(mm)")
                   : horizontal ? QStringLiteral("上表位移(mm)")
                                : QStringLiteral("上拔(mm)");
        return self         ? QStringLiteral("向下位移(mm)")
               : horizontal ? QStringLiteral("下表位移(mm)")
                            : QStringLiteral("沉降(mm)");
    };
    // One head block per run of gauges of one class.
    for (int k = 0; k < G;) {
        const int dir = doc->GetChannelDirection(gauges[k]);
        int end = k;
        while (end + 1 < G && doc->GetChannelDirection(gauges[end + 1]) == dir)
            ++end;
        g->SetItemText(0, fixed + k, gaugeHead(dir));
        if (end > k)
            g->JoinCells(0, fixed + k, 0, end - k);
        k = end + 1;
    }
    for (int k = 0; k < G; ++k)
        g->SetItemText(1, fixed + k, QString::fromStdString(g_strTable) + QString::number(gauges[k] + 1));
    QStringList averageHeads;
    // With both groups a test that is not cyclic shows the upper gauges' block first.
    if (horizontal && both && !cyclic)
        averageHeads << QStringLiteral("上表位移(mm)");
    else if (horizontal)
        averageHeads << (class1.empty() ? QStringLiteral("上表位移(mm)")
                                        : QStringLiteral("水平位移(下表位移)(mm)"));
    else if (!class0.empty())
        averageHeads << (self ? QStringLiteral("平均向上位移(mm)") : QStringLiteral("平均上拔(mm)"));
    else
        averageHeads << (self ? QStringLiteral("平均向下位移(mm)") : QStringLiteral("平均沉降(mm)"));
    averageHeads << (horizontal        ? (both && !cyclic ? QStringLiteral("水平位移(下表位移)(mm)")
                                                          : QStringLiteral("上表位移(mm)"))
                     : !class0.empty() ? QStringLiteral("平均向下位移(mm)")
                                       : QStringLiteral("平均桩顶位移(mm)"));
    averageHeads << QStringLiteral("平均桩顶位移(mm)");
    if (!both && pileTop)
        averageHeads[1] = QStringLiteral("平均桩顶位移(mm)");
    const QString kindHeads[3] = {QStringLiteral("本次"), QStringLiteral("累计"), QStringLiteral("本级")};
    for (int b = 0; b < static_cast<int>(blocks.size()) && u > 0; ++b) {
        const int at = fixed + G + b * u;
        g->SetItemText(0, at, averageHeads[std::min(b, 2)]);
        if (u > 1)
            g->JoinCells(0, at, 0, u - 1);
        for (int k = 0; k < u; ++k)
            g->SetItemText(1, at + k, kindHeads[kinds[k]]);
    }
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < nCols; ++col)
            g->SetItemFormat(r, col, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    FitHeadRowHeight(g);

    // Data rows: one grid row per shown row, every cell of a row on that row.
    GridItem_Struct item;
    item.mask = GridItem_Struct::MaskText | GridItem_Struct::MaskFgClr | GridItem_Struct::MaskFormat;
    item.nFormat = kCellFormat;
    QColor colour = kBlue;
    float heldLoad = 0.0f, highest = 0.0f;
    int sum = 0;
    int cycle = 1;
    bool up = true;
    bool firstCycleRow = true;
    std::string levelStart;
    const bool live = doc->m_bLiveTest && !doc->m_bManualRecordDoc;
    int r = 2;
    for (int i = 0; i < n; ++i) {
        const Data_Struct& row = rows[i];
        const float prev = i > 0 ? rows[i - 1].m_fControlLoad : row.m_fControlLoad;
        // Every change of the control load starts a level, the unloading to zero too: its
        // readings count their actual minutes from its own first reading, as the reports do.
        if (i == 0 || Differs(row.m_fControlLoad, prev))
            levelStart = i < static_cast<int>(full.size()) ? full[i] : row.m_strTime;
        if (i >= 2) {
            if (prev > row.m_fControlLoad + 0.1f)
                colour = kRed;
            else if (prev < row.m_fControlLoad - 0.1f)
                colour = kBlue;
        }
        // The level's control load and the interval sum of a cyclic test without minute-0 rows.
        bool levelFirst = false;
        if (hideLevelRows && (i == 0 || row.m_fControlLoad > heldLoad + 0.1f)) {
            heldLoad = row.m_fControlLoad;
            sum = 0;
            levelFirst = true;
        }
        // Cycle number and phase of a cyclic test.
        if (cyclic) {
            const int back = hideLevelRows ? 2 : 1;
            const float cmp = i >= back ? rows[i - back].m_fControlLoad : row.m_fControlLoad;
            const bool firstRow = i == (hideLevelRows ? 1 : 0);
            if (firstRow || (!firstCycleRow && row.m_fControlLoad > highest + 0.1f)) {
                cycle = 1;
            } else if (row.m_fControlLoad > cmp + 0.1f) {
                ++cycle;
            }
            if (firstRow)
                firstCycleRow = false;
            if (row.m_fControlLoad > cmp + 0.1f)
                up = true;
            else if (row.m_fControlLoad < cmp - 0.1f)
                up = false;
            highest = std::max(highest, row.m_fControlLoad);
        }
        if (skip[i])
            continue;
        item.crFgClr = colour;
        c = 0;
        if (kz) {
            const float load = hideLevelRows ? heldLoad : row.m_fControlLoad;
            Put(g, item, r, c++, Q(FormatFloat(load / A, Dd)));
        }
        if (cyclic)
            Put(g, item, r, c++, QString::asprintf(up ? "%d↑" : "%d↓", cycle));
        if (tm) {
            const std::string& t = row.m_strTime;
            const QString madeUpCell = i < static_cast<int>(full.size())
                                           ? view::MadeUpTimeCell(madeUp, std::size_t(i), full[std::size_t(i)].str(),
                                                                  m_bFullTimes != 0)
                                           : QString();
            Put(g, item, r, c++,
                !madeUpCell.isEmpty() ? madeUpCell : Q(t.size() > 8 && !m_bFullTimes ? t.substr(t.size() - 8) : t));
        }
        if (norm) {
            if (cyclic) {
                if (!levelFirst && i > 0 && !Differs(row.m_fControlLoad, prev)) {
                    const bool atMax = std::fabs(row.m_fControlLoad - doc->m_DataSetDlg.m_fMaxLoad) <= 0.01f;
                    sum += up ? (atMax ? maxLevelTime0 : loadTime0) : unloadTime0;
                }
                Put(g, item, r, c++, live ? Q(row.m_strTime) : QString::number(sum));
            } else {
                Put(g, item, r, c++, QString::number(i < static_cast<int>(minutes.size()) ? minutes[i] : 0));
            }
        }
        if (real) {
            // Minutes from the level's first reading to this one; 0 where the row's standard
            // minute is 0, as the reports write it: a reading less than half a minute after its
            // level's first one (a test timed by its readings' times) is no minute into the level,
            // whatever minute its clock has turned to.
            const bool markZero = !cyclic && i < static_cast<int>(minutes.size()) && minutes[i] == 0;
            const std::string t = i < static_cast<int>(full.size()) ? full[i] : row.m_strTime;
            Put(g, item, r, c++,
                QString::number(levelStart.empty() || markZero ? 0 : MinutesBetween(t, levelStart)));
        }
        if (prs) {
            m_fRowPressure = GetRowPressure(i);
            Put(g, item, r, c++, IsNoReading(m_fRowPressure) ? QString() : Printf2(m_fRowPressure));
        }
        if (hz)
            Put(g, item, r, c++, Q(FormatFloat(row.m_fLoad / A, Dd)));
        for (int k : cells) {
            const float v = row.m_fPressure[k];
            Put(g, item, r, c++, IsNoReading(v) ? QString() : Q(FormatFloat(v / A, Dd)));
        }
        // Gauges.
        for (int k = 0; k < G; ++k) {
            const int ch = gauges[k];
            const int dir = doc->GetChannelDirection(ch);
            const float v = row.m_fDisp[ch];
            QString text;
            if (dir == 2)
                text = Printf2(v + 0.000052);
            else if (both && dir == 1)
                text = Printf2(static_cast<double>(v) + 0.0000052);
            else
                text = Q(FormatFloat(v + 0.000052f, dec));
            Put(g, item, r, fixed + k, text);
        }
        // Averages of the selected kinds, block by block.
        const int avgDec = both || cyclic ? 2 : dec;
        for (int b = 0; b < static_cast<int>(blocks.size()); ++b) {
            const DetailRowList& x = *blocks[b];
            if (i >= static_cast<int>(x.size()))
                continue;
            const float values[3] = {x[i].m_fIncrement, x[i].m_fTotal, x[i].m_fLevel};
            const bool top = pileTop && b == static_cast<int>(blocks.size()) - 1;
            for (int k = 0; k < u; ++k) {
                const float v = values[kinds[k]];
                Put(g, item, r, fixed + G + b * u + k,
                    top ? Printf2(v + 0.000052) : Q(FormatFloat(v + 0.000052f, avgDec)));
            }
        }
        ++r;
    }
    FitPrintColumnWidths(g);
    g->update();
    MergeEqualCells(g);
}

// Each column of a printed table as wide as its widest text (with room for the printer's slightly
// wider glyphs), and not narrower than a gauge column of the detail table; a head joined over
// several columns widens them all, shared out. A table prints as wide as its page allows, so
// columns far wider than their texts would make its text small.
// Columns left out of print keep their width of one pixel.
void CQEL_VZIVView::FitPrintColumnWidths(CGridCtrl* g) {
    if (!g)
        return;
    const int margins = 2 * g->GetCellMargin() + 2;
    const int slack = 8;
    const int rows = g->GetRowCount(), cols = g->GetColumnCount();
    const std::vector<int>& hidden = g->GetPrintHiddenColumns();
    auto shown = [&hidden](int c) { return std::find(hidden.begin(), hidden.end(), c) == hidden.end(); };
    for (int c = 0; c < cols; ++c) {
        int widest = 0;
        for (int r = 0; r < rows; ++r) {
            const CGridCell* cell = g->GetCell(r, c);
            if (!cell || cell->IsCovered() || cell->GetColSpan() > 0 || cell->IsTextEmpty())
                continue;
            widest = std::max(widest, g->GetCellExtentWidth(r, c));
        }
        g->SetColumnWidth(c, std::max(65, widest + margins + slack));
    }
    for (int r = 0; r < std::min(g->GetFixedRowCount(), rows); ++r)
        for (int c = 0; c < cols; ++c) {
            const CGridCell* cell = g->GetCell(r, c);
            if (!cell || cell->IsCovered() || cell->GetColSpan() == 0)
                continue;
            const int span = std::min(cell->GetColSpan() + 1, cols - c);
            std::vector<int> under;
            int have = 0;
            for (int k = 0; k < span; ++k)
                if (shown(c + k)) {
                    under.push_back(c + k);
                    have += g->GetColumnWidth(c + k);
                }
            const int n = static_cast<int>(under.size());
            const int missing = g->GetCellExtentWidth(r, c) + margins + slack - have;
            for (int k = 0; k < n && missing > 0; ++k)
                g->SetColumnWidth(under[k], g->GetColumnWidth(under[k]) + (missing + k) / n);
        }
}

// ---- equivalent table --------------------------------------------------------------------------

void CQEL_VZIVView::BuildEquivalentTable() {
    CQEL_VZIVDoc* doc = m_pDocument;
    CGridCtrl* g = CreatePrintGrid(GetForm().GetSafeHwnd(), rect());
    if (!g)
        return;
    m_pGridEquivalent = g;
    std::vector<Dot_Struct> points;
    if (CGraph* curve = m_Graph[6]) {
        // The points computed now from the record, with the conversion method in force: the
        // curve holding them is not drawn while the view shows four curve tabs, so what it last
        // computed may be from before an edit or a change of method (the printed curve and the
        // reports show the current points).
        if (curve->m_pRecord)
            curve->BuildSeries(curve->m_pRecord);
        points = curve->m_EquivalentSeries;
    }
    const bool kpa = doc->m_InitSetDlg.m_nKp != 0;
    const float A = kpa && doc->m_InitSetDlg.m_fBoardArea > 0.0f ? doc->m_InitSetDlg.m_fBoardArea : 1.0f;
    const int Dd = doc->IsVZ6Mode() ? 1 : 0;
    g->SetColumnCount(3);
    g->SetRowCount(static_cast<int>(points.size()) + 1);
    g->SetFixedRowCount(1);
    const QString heads[3] = {QStringLiteral("序号"),
                              kpa ? QStringLiteral("桩顶等效荷载\r\n(kPa)")
                                  : QStringLiteral("桩顶等效荷载\r\n(kN)"),
                              QStringLiteral("桩顶等效位移(mm)")};
    for (int c = 0; c < 3; ++c) {
        g->SetItemText(0, c, heads[c]);
        g->SetItemFormat(0, c, kCellFormat);
        g->SetColumnWidth(c, 130);
    }
    GridItem_Struct item;
    item.mask = GridItem_Struct::MaskText | GridItem_Struct::MaskFormat;
    item.nFormat = kCellFormat;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        Put(g, item, i + 1, 0, QString::number(i + 1));
        Put(g, item, i + 1, 1, Q(FormatFloat(points[i].x / A, Dd)));
        Put(g, item, i + 1, 2, Printf2(points[i].y));
    }
    g->AutoSize();
    // As wide as its texts need on paper (its heads keep the margins of the other tables'
    // heads), not as the window: a wider window would print it smaller.
    FitPrintColumnWidths(g);
    for (int c = 0; c < 3; ++c)
        g->SetColumnWidth(c, std::max(g->GetColumnWidth(c), 130));
    g->update();
}

// ---- settlement columns of the summary table ---------------------------------------------------

void CQEL_VZIVView::FillSummarySettlements(CGridCtrl* pGrid, GridItem_Struct item, int nLevel, int nCol,
                                           int* pCol, int nBase, bool bBoth) {
    if (!pGrid)
        return;
    CQEL_VZIVDoc* doc = m_pDocument;
    const CTestData& rec = doc->m_TestData;
    const int dec = doc->GetDisplacementDecimals();
    const bool cyclic = doc->IsHorizontalCyclicTest();
    const int row = item.row;
    auto group = [&](const std::vector<float>& ends, int col) {
        if (nLevel < 0 || nLevel >= static_cast<int>(ends.size()))
            return;
        const QString level = nLevel == 0 ? QStringLiteral("0")
                                          : Q(FormatFloat(ends[nLevel] - ends[nLevel - 1] + 0.000052f, dec));
        const QString total = Printf2(ends[nLevel] + 0.000052);
        Put(pGrid, item, row, col, level);
        Put(pGrid, item, row, col + 1, total);
        Put(pGrid, item, row, col + 2, total);
    };
    const int c = nCol + nBase;
    std::vector<float> first, second, top;
    {
        auto lock = rec.Lock();
        first = rec.m_vLevelEndAvg;
        second = rec.m_vLevelEndAvgB;
        top = rec.m_vLevelEndAvgTop;
    }
    int written = 3;
    if (bBoth) {
        group(cyclic ? first : second, c);
        group(cyclic ? second : first, c + 3);
        written = 6;
    } else {
        group(first, c);
    }
    if (!cyclic && IsSelfBalanced() && m_nPileTopChannels > 0) {
        FillPileTopSettlements(pGrid, item, nLevel, nCol + (bBoth ? 6 : 3), nullptr, nBase);
        written += 3;
    }
    if (pCol)
        *pCol += written;
}

void CQEL_VZIVView::FillPileTopSettlements(CGridCtrl* pGrid, GridItem_Struct item, int nLevel, int nCol,
                                           int* pCol, int nBase) {
    if (!pGrid)
        return;
    std::vector<float> top;
    {
        auto lock = m_pDocument->m_TestData.Lock();
        top = m_pDocument->m_TestData.m_vLevelEndAvgTop;
    }
    if (nLevel >= 0 && nLevel < static_cast<int>(top.size())) {
        const int dec = m_pDocument->GetDisplacementDecimals();
        const QString level = nLevel == 0 ? QStringLiteral("0")
                                          : Q(FormatFloat(top[nLevel] - top[nLevel - 1] + 0.000052f, dec));
        const QString total = Printf2(top[nLevel] + 0.000052);
        const int c = nCol + nBase;
        Put(pGrid, item, item.row, c, level);
        Put(pGrid, item, item.row, c + 1, total);
        Put(pGrid, item, item.row, c + 2, total);
    }
    if (pCol)
        *pCol += 3;
}
