// The summary table (one line per level, or per cycle in cyclic horizontal tests) and the oil
// pressure shown for a reading's load.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "grid/gridcell.h"
#include "grid/gridctrl.h"
#include "record/mathoperation.h"
#include "view/qel_vzivview.h"
#include "view/viewcolumns.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

using namespace gridfmt;
namespace {
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
constexpr unsigned kHeadFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr unsigned kCellFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

QString F2(float v) {
    return view::FormatTwoDecimals(v + 0.000052);
}

// The columns as wide as their widest texts, at least 50 pixels for the number and 80 for the
// others; the two-group layouts of horizontal tests take their own widths.
void SetSummaryBaseWidths(CGridCtrl* g, const CQEL_VZIVDoc& doc, const std::vector<int>& widest) {
    const int cols = g->GetColumnCount();
    for (int c = 0; c < cols; ++c)
        g->SetColumnWidth(c, std::max(widest[static_cast<std::size_t>(c)], c == 0 ? 50 : 80));
    if (!doc.m_TestData.HasBothGroups())
        return;
    if (doc.IsHorizontalCyclicTest()) {
        for (int c = 0; c < cols; ++c)
            g->SetColumnWidth(c, c == 0 ? 120 : c == 1 ? 80 : 65);
    } else if (doc.IsHorizontalTest()) {
        for (int c = 1; c < cols; ++c)
            g->SetColumnWidth(c, 100);
    }
}
} // namespace

bool CQEL_VZIVView::BuildSummaryTable() {
    if (!m_pGridSummary) {
        m_pGridSummary = new CGridCtrl(0, 0, 0, 0, nullptr);
        m_pGridSummary->Create(m_rcTableTab.adjusted(5, 0, 0, -25), GetForm().GetSafeHwnd(), 101);
        m_pGridSummary->SetEditable(false);
        m_pGridSummary->SetListMode(true);
        m_pGridSummary->SetHeaderSort(false);
        m_pGridSummary->SetSingleRowSelection(true);
        // The detail table's font: the two tables share its font engines.
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(18);
        font.setStyleHint(QFont::SansSerif);
        m_pGridSummary->OnSetFont(font);
        m_pGridSummary->SetTextColor(QColor(0, 0, 250));
        m_pGridSummary->SetTextBkColor(QColor(220, 220, 250));
        connect(m_pGridSummary, &CGridCtrl::GridSelRow, this, [this](int, int row) { OnGridSelRow(1, row); });
    }
    SetSummaryHead();
    FillSummaryRows();
    m_pGridSummary->hide();
    return true;
}

void CQEL_VZIVView::SetSummaryHead() {
    CGridCtrl* g = m_pGridSummary;
    if (!g)
        return;
    CQEL_VZIVDoc* doc = m_pDocument;
    const bool cyclic = doc->IsHorizontalCyclicTest();
    int nDown = 0, nUp = 0;
    const bool both = doc->m_TestData.CountChannelGroups(nDown, nUp);
    const bool horizontal = doc->IsHorizontalTest();
    const bool self = doc->m_InitSetDlg.m_strComboExpType == g_strExpSelfBalanced || m_nTestType == 3;
    const QString unit =
        doc->m_InitSetDlg.m_nKp == 1 ? QStringLiteral("荷载(kPa)") : QStringLiteral("荷载(kN)");
    for (const CCellID& master : g->GetBlockMasters())
        g->UnmergeCells(master.row, master.col);
    const int fixed = cyclic ? 3 : 2;
    int cols = cyclic ? (both ? 15 : 11) : (both ? (horizontal ? 10 : 8) : 6);
    g->SetRowCount(std::max(g->GetRowCount(), fixed));
    g->SetColumnCount(cols);
    g->SetFixedRowCount(fixed);
    g->SetFixedColumnCount(0);
    // The heads are laid out here and written once each, every other head cell empty: a refill
    // that lays out the same heads leaves the texts as they were.
    std::vector<QString> heads(std::size_t(fixed) * std::size_t(cols));
    auto head = [&](int r, int c, const QString& t) {
        if (r < fixed && c < cols)
            heads[std::size_t(r) * std::size_t(cols) + std::size_t(c)] = t;
    };
    for (int r = 0; r < fixed; ++r)
        for (int c = 0; c < cols; ++c)
            g->SetItemFormat(r, c, kHeadFormat);
    auto set = [&](int r, int c, const char* t) { head(r, c, QString::fromUtf8(t)); };
    head(0, 0, QString::fromStdString(g_strSerialNo));
    head(0, 1, unit);
    set(0, 2, "历时(min)");
    if (!cyclic) {
        const char* disp = nUp == 0 ? (self         ? "向下位移(mm)"
                                       : horizontal ? "下表位移(mm)"
                                                    : "沉降(mm)")
                                    : (self         ? "向上位移(mm)"
                                       : horizontal ? "上表位移(mm)"
                                                    : "上拔(mm)");
        set(0, 4, disp);
        set(1, 2, "本级");
        set(1, 3, "累计");
        set(1, 4, "本级");
        set(1, 5, "累计");
        if (both) {
            set(0, 6, horizontal ? "下表位移(mm)" : self ? "向下位移(mm)" : "沉降(mm)");
            set(1, 6, "本级");
            set(1, 7, "累计");
            if (horizontal) {
                set(0, 8, "加载上下表读数差(mm)");
                set(0, 9, "转角(°)");
            }
        }
        g->JoinCells(0, 0, 1, 0);
        g->JoinCells(0, 1, 1, 0);
        g->JoinCells(0, 2, 0, 1);
        g->JoinCells(0, 4, 0, 1);
        if (both) {
            g->JoinCells(0, 6, 0, 1);
            if (horizontal) {
                g->JoinCells(0, 8, 1, 0);
                g->JoinCells(0, 9, 1, 0);
            }
        }
    } else if (both) {
        // Both gauge groups: the loading and the unloading displacement of the upper and of the
        // lower gauges, the horizontal displacement, the gauges' difference and the rotation.
        set(0, 4, "循环数");
        set(0, 5, "加载位移(mm)");
        set(0, 7, "卸载位移(mm)");
        set(0, 9, "水平位移(mm)");
        set(0, 13, "加载上下表读数差(mm)");
        set(0, 14, "转角(°)");
        set(1, 2, "本级");
        set(1, 3, "累计");
        for (int c : {5, 7}) {
            set(1, c, "上表");
            set(1, c + 1, "下表");
        }
        set(1, 9, "加载");
        set(1, 11, "卸载");
        for (int c : {9, 11}) {
            set(2, c, "本级");
            set(2, c + 1, "累计");
        }
        for (int c : {0, 1, 4, 13, 14})
            g->JoinCells(0, c, 2, 0);
        g->JoinCells(0, 2, 0, 1);
        for (int c : {2, 3, 5, 6, 7, 8})
            g->JoinCells(1, c, 1, 0);
        g->JoinCells(0, 5, 0, 1);
        g->JoinCells(0, 7, 0, 1);
        g->JoinCells(0, 9, 0, 3);
        g->JoinCells(1, 9, 0, 1);
        g->JoinCells(1, 11, 0, 1);
    } else {
        set(0, 4, "循环数");
        set(0, 5, "加载位移(mm)");
        set(0, 6, "卸载位移(mm)");
        set(0, 7, "水平位移");
        set(1, 2, "本级");
        set(1, 3, "累计");
        set(1, 5, nUp > 0 ? "上表" : "下表");
        set(1, 6, nUp > 0 ? "上表" : "下表");
        set(1, 7, "加载");
        set(1, 9, "卸载");
        set(2, 7, "本级");
        set(2, 8, "累计");
        set(2, 9, "本级");
        set(2, 10, "累计");
        for (int c : {0, 1, 4})
            g->JoinCells(0, c, 2, 0);
        g->JoinCells(0, 2, 0, 1);
        for (int c : {2, 3, 5, 6})
            g->JoinCells(1, c, 1, 0);
        g->JoinCells(0, 7, 0, 3);
        g->JoinCells(1, 7, 0, 1);
        g->JoinCells(1, 9, 0, 1);
    }
    for (int r = 0; r < fixed; ++r)
        for (int c = 0; c < cols; ++c)
            g->SetItemText(r, c, heads[std::size_t(r) * std::size_t(cols) + std::size_t(c)]);
    // The column widths are the fit's, once the rows are written (FillSummaryRows).
}

namespace {
// Whether two lists hold the same values, bit for bit.
template <class T> bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    static_assert(std::is_trivially_copyable_v<T>);
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
} // namespace

bool CQEL_VZIVView::SummarySource::operator==(const SummarySource& o) const {
    return cyclic == o.cyclic && both == o.both &&
           std::bit_cast<uint32_t>(A) == std::bit_cast<uint32_t>(o.A) &&
           std::bit_cast<uint32_t>(gauge) == std::bit_cast<uint32_t>(o.gauge) && Dd == o.Dd && dec == o.dec &&
           columns == o.columns && SameBytes(z, o.z) && SameBytes(zB, o.zB) && SameBytes(cz, o.cz) &&
           SameBytes(czB, o.czB);
}

// The lines of a summary that is not cyclic and what they are written with.
struct CQEL_VZIVView::SummaryLines {
    SummarySource source;  // the tables and settings the lines are written with
    std::vector<char> red; // a line's colour: red from a level the loads fall from on

    // The texts of line j, column after column: latin1(column, chars, n) for a number's
    // characters, text(column, string) for any other.
    template <class Latin1, class Text> void Texts(int j, Latin1&& latin1, Text&& text) const {
        const SummarySource& s = source;
        const Ztable_Struct& line = s.z[std::size_t(j)];
        char buf[16];
        auto number = [&](int c, int v) {
            const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
            latin1(c, buf, int(end - buf));
        };
        auto chars = [&](int c, const std::string& t) { latin1(c, t.data(), int(t.size())); };
        number(0, j + 1);
        chars(1, FormatFloat(line.m_fLoad / s.A, s.Dd));
        number(2, line.m_nLevelMinutes);
        number(3, line.m_nTotalMinutes);
        if (!s.both || j >= int(s.zB.size())) {
            // (the texts of SummaryDisplacementText)
            chars(4, FormatHalfUp(line.m_fLevelDisp, s.dec));
            chars(5, FormatHalfUp(line.m_fTotalDisp, s.dec));
            return;
        }
        const Ztable_Struct& z2 = s.zB[std::size_t(j)];
        text(4, view::SummaryDisplacementText(z2.m_fLevelDisp, s.dec));
        text(5, view::SummaryDisplacementText(z2.m_fTotalDisp, s.dec));
        text(6, view::SummaryDisplacementText(line.m_fLevelDisp, 2));
        text(7, view::SummaryDisplacementText(line.m_fTotalDisp, 2));
        // the difference of the two cumulative displacements as shown
        const float a2 = view::SummaryDisplacementText(z2.m_fTotalDisp, 2).toFloat();
        const float a1 = view::SummaryDisplacementText(line.m_fTotalDisp, 2).toFloat();
        text(8, F2(a2 - a1));
        const double kPi = 3.1415926;
        text(9, F2(float(std::atan2(z2.m_fTotalDisp - line.m_fTotalDisp, s.gauge) / kPi * 180.0)));
    }

    // Writes the lines of the rows [first, last), the rows after the two head rows.
    void Write(CGridCtrl* g, int first, int last) const {
        GridItem_Struct item;
        item.mask = GridItem_Struct::MaskText | GridItem_Struct::MaskFgClr | GridItem_Struct::MaskFormat;
        item.nFormat = kCellFormat;
        const int cols = g->GetColumnCount();
        for (int r = std::max(first, 2); r < last && r - 2 < int(source.z.size()); ++r) {
            const int j = r - 2;
            item.row = r;
            item.crFgClr = red[std::size_t(j)] ? kRed : kBlue;
            Texts(
                j,
                [&](int c, const char* t, int n) {
                    if (c >= cols)
                        return;
                    item.col = c;
                    g->SetItemLatin1(&item, t, n);
                },
                [&](int c, const QString& t) {
                    if (c >= cols)
                        return;
                    item.col = c;
                    item.szText = t;
                    g->SetItem(&item);
                });
        }
    }
};

void CQEL_VZIVView::FillSummaryRows() {
    CGridCtrl* g = m_pGridSummary;
    if (!g)
        return;
    CQEL_VZIVDoc* doc = m_pDocument;
    const CTestData& rec = doc->m_TestData;
    const bool cyclic = doc->IsHorizontalCyclicTest();
    const bool both = rec.HasBothGroups();
    const float A =
        doc->m_InitSetDlg.m_nKp && doc->m_InitSetDlg.m_fBoardArea > 0 ? doc->m_InitSetDlg.m_fBoardArea : 1.0f;
    const int Dd = doc->IsVZ6Mode() ? 1 : 0;
    const int fixed = cyclic ? 3 : 2;
    const int lines = cyclic ? int(rec.m_vCZtable.size()) : int(rec.m_vZtable.size());
    g->SetRowCount(fixed + lines);
    // What the rows are written from: rows written from the same, into cells nothing has written
    // since, are written already.
    SummarySource source;
    source.cyclic = cyclic;
    source.both = both;
    source.A = A;
    source.Dd = Dd;
    source.dec = doc->GetDisplacementDecimals();
    source.gauge = doc->m_SensorSetDlg.m_fGaugeDistance;
    source.columns = g->GetColumnCount();
    source.z = rec.m_vZtable;
    source.zB = rec.m_vZtableB;
    source.cz = rec.m_vCZtable;
    source.czB = rec.m_vCZtableB;
    if (m_bSummaryWritten && g->GetCellsVersion() == m_nSummaryWrittenVersion && source == m_SummarySource) {
        FitSummaryColumns();
        g->update();
        return;
    }
    if (!cyclic) {
        // The lines are written into their rows when the rows are first needed (shown, printed,
        // copied, read), and measured for the columns' widths from the lines until then.
        // (the displacements with the decimals the reports print them with)
        auto l = std::make_shared<SummaryLines>();
        l->source = source;
        const std::vector<Ztable_Struct>& z = source.z;
        l->red.resize(std::size_t(lines));
        bool red = false;
        for (std::size_t j = 0; j < l->red.size(); ++j) {
            if (j > 0) {
                const float prev = z[j - 1].m_fLoad;
                if (prev > z[j].m_fLoad + 0.1f)
                    red = true;
                else if (prev < z[j].m_fLoad - 0.1f)
                    red = false;
            }
            l->red[j] = red ? 1 : 0;
        }
        m_pSummaryLines = l;
        g->SetRowsOnDemand(2, 2 + lines, [g, l](int first, int last) { l->Write(g, first, last); });
        if (!m_bSummaryOnDemand)
            g->MakeAllRows();
    } else {
        // the lines of a summary that was not cyclic, still to be written, are written as they
        // were before the cycles take their rows
        g->MakeAllRows();
        m_pSummaryLines.reset();
        GridItem_Struct item;
        item.mask = GridItem_Struct::MaskText | GridItem_Struct::MaskFgClr | GridItem_Struct::MaskFormat;
        item.nFormat = kCellFormat;
        auto put = [&](int r, int c, const QString& t) {
            if (c >= g->GetColumnCount())
                return;
            item.row = r;
            item.col = c;
            item.szText = t;
            g->SetItem(&item);
        };
        const float gauge = doc->m_SensorSetDlg.m_fGaugeDistance;
        item.crFgClr = kBlue;
        for (int j = 0; j < lines; ++j) {
            const CZtable_Struct& t = rec.m_vCZtable[j];
            const CZtable_Struct t2 = j < int(rec.m_vCZtableB.size()) ? rec.m_vCZtableB[j] : CZtable_Struct{};
            const int r = j + 3;
            put(r, 0, QString::number(j + 1));
            put(r, 1, QString::fromStdString(FormatFloat(t.m_fLoad / A, Dd)));
            put(r, 2, QString::number(t.m_nMinutes));
            put(r, 3, QString::number(t.m_nTotalMinutes));
            put(r, 4, QString::number(CTestData::CycleCount(t)));
            std::vector<float> v;
            if (!both)
                v = {t.m_fLoaded, t.m_fResidual,    t.m_fLoadedInc,
                     t.m_fLoaded, t.m_fResidualInc, t.m_fResidual};
            else
                v = {t2.m_fLoaded,   t.m_fLoaded, t2.m_fResidual,   t.m_fResidual,
                     t.m_fLoadedInc, t.m_fLoaded, t.m_fResidualInc, t.m_fResidual};
            int c = 5;
            for (float x : v)
                put(r, c++, F2(x));
            if (both) {
                // The gauges' difference at the last loading is the difference of the two
                // readings this row shows, and the rotation comes from the readings themselves,
                // as both reports write them.
                put(r, 13, F2(F2(t2.m_fLoaded).toFloat() - F2(t.m_fLoaded).toFloat()));
                put(r, 14, F2(RotationDegrees(t2.m_fLoaded - t.m_fLoaded, gauge)));
            }
        }
    }
    m_SummarySource = std::move(source);
    m_bSummaryWritten = true;
    m_nSummaryWrittenVersion = g->GetCellsVersion();
    // The columns fit their texts once the rows are written, and share the table's width, as
    // the view's layout gives them.
    FitSummaryColumns();
    g->update();
}

const CQEL_VZIVView::SummaryTextWidths& CQEL_VZIVView::MeasureSummaryTexts() {
    CGridCtrl* g = m_pGridSummary;
    SummaryTextWidths& m = m_SummaryWidths;
    const int rows = g->GetRowCount(), cols = g->GetColumnCount();
    // Every cell's text is measured once for as long as the texts and their looks stay as they
    // are (the same text of a column once), from the font's glyph table for the numbers; the
    // lines still waiting to be written are measured from the lines.
    if (!m.valid || m.version != g->GetCellsVersion() || m.rows != rows || m.cols != cols) {
        m.cell.assign(std::size_t(rows) * std::size_t(cols), -1);
        g->ForEachCellExtentWidth([&](int r, int c, const CGridCell& cell, int text) {
            if (!cell.IsTextEmpty())
                m.cell[std::size_t(r) * std::size_t(cols) + std::size_t(c)] = text;
        });
        if (m_pSummaryLines) {
            const SummaryLines& lines = *m_pSummaryLines;
            CGridCtrl::ExtentMeasure measure(*g);
            for (int r = 2; r < rows && r - 2 < int(lines.source.z.size()); ++r) {
                if (!g->IsRowWaiting(r))
                    continue;
                int* cell = m.cell.data() + std::size_t(r) * std::size_t(cols);
                lines.Texts(
                    r - 2,
                    [&](int c, const char* t, int n) {
                        if (c < cols && n > 0)
                            cell[c] = measure.Latin1(r, c, t, n);
                    },
                    [&](int c, const QString& t) {
                        if (c < cols && !t.isEmpty())
                            cell[c] = measure.Text(r, c, t);
                    });
            }
        }
        m.valid = true;
        m.version = g->GetCellsVersion();
        m.rows = rows;
        m.cols = cols;
    }
    // The widest text of each column, and what each shown cell needs (a cell over several
    // columns, over all of them).
    const std::vector<int>& hidden = g->GetPrintHiddenColumns();
    std::vector<char> shownColumn(static_cast<std::size_t>(cols));
    for (int c = 0; c < cols; ++c)
        shownColumn[c] = std::find(hidden.begin(), hidden.end(), c) == hidden.end() ? 1 : 0;
    m.widest.assign(static_cast<std::size_t>(cols), 0);
    m.alone.assign(static_cast<std::size_t>(cols), 0);
    m.hasAlone.assign(static_cast<std::size_t>(cols), 0);
    m.blocks.clear();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int text = m.cell[std::size_t(r) * std::size_t(cols) + std::size_t(c)];
            if (text < 0)
                continue;
            m.widest[c] = std::max(m.widest[c], text);
            // a text no wider than one that stands alone in its shown column asks nothing more
            // of it, alone or over several columns
            if (m.hasAlone[c] && text <= m.alone[c])
                continue;
            // (the cell's cover and span, its row left as it is)
            const CGridCell* cell = g->CellForBlocks(r, c);
            if ((cell->IsCovered() && !cell->HasSpan()) || !shownColumn[c])
                continue;
            const int last = std::min(cols - 1, c + cell->GetColSpan());
            if (last == c) {
                m.alone[c] = std::max(m.alone[c], text);
                m.hasAlone[c] = 1;
            } else {
                m.blocks.push_back({c, last, text});
            }
        }
    return m;
}

void CQEL_VZIVView::FitSummaryColumns() {
    CGridCtrl* g = m_pGridSummary;
    if (!g)
        return;
    // Each fit starts from the widths of the texts and of the layout, so that the table looks
    // the same at a size however often it was resized or refilled before.
    // A grid narrower than its columns shrinks each of them by the same amount, and a narrow
    // column would lose its head or its numbers. Every column keeps the width its texts need
    // (the text, the margins and the grid line; a head over several columns needs it over all of
    // them); the pixels come from the columns that have the most to spare, so that the table stays
    // as wide as the grid. When the texts need more than the grid's width, the columns keep what
    // they need and the table scrolls sideways.
    // The texts are measured once for as long as they stay as they are: a fit after a resize, or
    // after a refill that wrote the same texts, measures none.
    const SummaryTextWidths& measured = MeasureSummaryTexts();
    const int cols = g->GetColumnCount();
    const std::vector<int>& hidden = g->GetPrintHiddenColumns();
    auto isHidden = [&hidden](int c) { return std::find(hidden.begin(), hidden.end(), c) != hidden.end(); };
    const int pad = 2 * g->GetCellMargin() + 2;
    std::vector<int> need(static_cast<std::size_t>(cols), 0);
    for (int c = 0; c < cols; ++c)
        if (measured.hasAlone[c])
            need[c] = measured.alone[c] + pad;
    SetSummaryBaseWidths(g, *m_pDocument, measured.widest);
    g->ExpandColumnsToFit();
    for (const SummaryTextWidths::Block& b : measured.blocks) {
        int lack = b.text + pad;
        std::vector<int> shown;
        for (int c = b.first; c <= b.last; ++c) {
            lack -= need[c];
            if (!isHidden(c))
                shown.push_back(c);
        }
        for (std::size_t i = 0; lack > 0 && !shown.empty(); i = (i + 1) % shown.size(), --lack)
            ++need[shown[i]];
    }
    std::vector<int> widths;
    int lack = 0;
    for (int c = 0; c < cols; ++c) {
        widths.push_back(g->GetColumnWidth(c));
        if (widths[c] < need[c]) {
            lack += need[c] - widths[c];
            widths[c] = need[c];
        }
    }
    if (lack == 0)
        return;
    for (; lack > 0; --lack) {
        int donor = -1;
        int spare = 0;
        for (int c = 0; c < cols; ++c)
            if (!isHidden(c) && widths[c] - need[c] > spare) {
                donor = c;
                spare = widths[c] - need[c];
            }
        if (donor < 0)
            break;
        --widths[donor];
    }
    for (int c = 0; c < cols; ++c)
        if (widths[c] != g->GetColumnWidth(c))
            g->SetColumnWidth(c, widths[c]);
    g->ResetScrollBars();
    g->update();
}

// ---- oil pressure from load ----

void CQEL_VZIVView::FixJackCount() {
    int& n = m_pDocument->m_DataSetDlg.m_ConversionDlg.m_iqiannumber;
    if (n < 1 || n > 10)
        n = 1;
}

float CQEL_VZIVView::RatedPressure(float fLoad, bool bClamp) const {
    const CDataSetDlg& scheme = m_pDocument->m_DataSetDlg;
    const CConversionDlg& conv = scheme.m_ConversionDlg;
    const int n = conv.m_iqiannumber;
    if (bClamp && fLoad > n * conv.m_fqianpress)
        return conv.m_fqianstress;
    if (!(scheme.m_fPressureCoef > 0.00001f) || scheme.m_nADH <= 0)
        return 0.0f;
    const double ratio = double(conv.m_fqianstress) / (double(n) * conv.m_fqianpress);
    return float(fLoad * ratio);
}

float CQEL_VZIVView::EquationPressure(float fLoad) const {
    const CConversionDlg& conv = m_pDocument->m_DataSetDlg.m_ConversionDlg;
    return conv.m_fA * fLoad + conv.m_fB;
}

bool CQEL_VZIVView::IsPressureColumnFlat(const RowVector& rows) const {
    if (rows.empty())
        return false;
    for (const Data_Struct& r : rows)
        if (std::fabs(r.m_fOilPressure - rows[0].m_fOilPressure) > 0.000001f)
            return false;
    return true;
}

bool CQEL_VZIVView::WithoutJack() const {
    return m_pDocument->m_bNoJackInFile && !m_pDocument->m_bManualRecordDoc;
}

float CQEL_VZIVView::GetRowPressure(int nRow) {
    FixJackCount();
    CQEL_VZIVDoc* doc = m_pDocument;
    auto lock = doc->m_TestData.Lock();
    auto& rows = doc->m_TestData.m_vData;
    if (nRow < 0 || nRow >= int(rows.size()))
        return 0.0f;
    if (WithoutJack())
        return NO_READING;
    if (doc->m_bManualRecordDoc) {
        const auto& org = doc->m_TestData.m_vOrgData;
        if (m_nManualPressureState == 3 && org.size() == rows.size())
            rows[nRow].m_fLoad = org[nRow].m_fLoad;
        if (nRow == int(rows.size()) - 1)
            m_nManualPressureState = 0;
        if (!(rows[nRow].m_fLoad > 0.00001f))
            return 0.0f;
        const float p = RatedPressure(rows[nRow].m_fLoad, false);
        return p > 0.00001f ? p : 0.0f;
    }
    // (read through const: a read neither copies the rows the saved record shares nor pins them)
    const auto& shown = std::as_const(rows);
    if (m_bPressurePass) {
        // In a refill's pass the loads stay as they are: once the column has been worked out
        // again every row holds the pressure of its load, which another recalculation would only
        // repeat, so the pass works the column out at most once.
        if (!m_bPressuresCurrent && (shown[nRow].m_fOilPressure < 0.0f || m_bPressureFlat)) {
            RecalcAllPressures(true);
            m_bPressuresCurrent = true;
        }
        return shown[nRow].m_fOilPressure;
    }
    if (shown[nRow].m_fOilPressure < 0.0f || IsPressureColumnFlat(shown))
        RecalcAllPressures(true);
    return shown[nRow].m_fOilPressure;
}

float CQEL_VZIVView::CalcRowPressure(int nRow) {
    FixJackCount();
    CQEL_VZIVDoc* doc = m_pDocument;
    auto lock = doc->m_TestData.Lock();
    auto& rows = doc->m_TestData.m_vData;
    const auto& org = doc->m_TestData.m_vOrgData;
    if (nRow < 0 || nRow >= int(rows.size()))
        return 0.0f;
    if (WithoutJack())
        return std::as_const(rows)[nRow].m_fOilPressure; // none worked out: the row keeps its own
    const bool last = nRow == int(rows.size()) - 1;
    auto restore = [&] {
        if (org.size() == rows.size())
            rows[nRow].m_fLoad = org[nRow].m_fLoad;
    };
    if (doc->m_bManualRecordDoc) {
        if (m_nManualPressureState == 3)
            restore();
        if (last)
            m_nManualPressureState = 0;
        if (!(rows[nRow].m_fLoad > 0.00001f))
            return 0.0f;
        const float p = RatedPressure(rows[nRow].m_fLoad, false);
        return p > 0.00001f ? p : 0.0f;
    }
    if (rows[nRow].m_fLoad <= 0.00001f)
        return 0.0f;
    const CConversionDlg& conv = doc->m_DataSetDlg.m_ConversionDlg;
    float p = 0.0f;
    if (doc->m_bOldFileVersion || conv.m_bEquation || m_bLinearConversion) {
        p = EquationPressure(rows[nRow].m_fLoad);
    } else {
        switch (conv.m_nMethod) {
        case 1:
            if (m_nManualPressureState == 3)
                restore();
            if (last)
                m_nManualPressureState = 1;
            p = EquationPressure(rows[nRow].m_fLoad);
            break;
        case 3:
            m_nManualPressureState = 3;
            p = RatedPressure(rows[nRow].m_fLoad, true);
            break;
        case 2: {
            if (m_nManualPressureState == 3)
                restore();
            if (last)
                m_nManualPressureState = 2;
            const float load = org.size() == rows.size() ? org[nRow].m_fLoad : rows[nRow].m_fLoad;
            p = EquationPressure(load);
            break;
        }
        default:
            if (m_nManualPressureState == 2)
                restore();
            if (last)
                m_nManualPressureState = 0;
            p = RatedPressure(rows[nRow].m_fLoad, true);
            break;
        }
    }
    return p > 0.00001f ? p : 0.0f;
}

float CQEL_VZIVView::CalcRowPressureForBulkEdit(int nRow) {
    FixJackCount();
    CQEL_VZIVDoc* doc = m_pDocument;
    auto lock = doc->m_TestData.Lock();
    auto& rows = doc->m_TestData.m_vData;
    if (nRow < 0 || nRow >= int(rows.size()))
        return 0.0f;
    if (WithoutJack())
        return std::as_const(rows)[nRow].m_fOilPressure;
    const bool last = nRow == int(rows.size()) - 1;
    const float load = rows[nRow].m_fLoad;
    if (doc->m_bManualRecordDoc) {
        if (last)
            m_nManualPressureState = 0;
        const float p = load > 0.00001f ? RatedPressure(load, false) : 0.0f;
        return p > 0.00001f ? p : 0.0f;
    }
    if (load <= 0.00001f)
        return 0.0f;
    const CConversionDlg& conv = doc->m_DataSetDlg.m_ConversionDlg;
    float p = 0.0f;
    if (doc->m_bOldFileVersion || conv.m_bEquation || m_bLinearConversion) {
        p = EquationPressure(load);
    } else if (conv.m_nMethod == 3) {
        m_nManualPressureState = 3;
        p = RatedPressure(load, true);
    } else if (conv.m_nMethod == 1 || conv.m_nMethod == 2) {
        if (last)
            m_nManualPressureState = conv.m_nMethod;
        p = EquationPressure(load);
    } else {
        if (last)
            m_nManualPressureState = 0;
        p = RatedPressure(load, true);
    }
    return p > 0.00001f ? p : 0.0f;
}

void CQEL_VZIVView::RecalcAllPressures(bool bToShow) {
    auto lock = m_pDocument->m_TestData.Lock();
    CTestData& rec = m_pDocument->m_TestData;
    auto& rows = rec.m_vData;
    auto& saved = rec.m_vSavedRows;
    // Pressures worked out only to show a file that carries none are no change of the test: a
    // row whose pressure is still the one last saved has its saved copy take the new one too, so
    // that an unedited test closes without a question (an edited one is still asked about).
    const bool keepSaved = bToShow && saved.size() == rows.size();
    for (int i = 0; i < int(rows.size()); ++i) {
        const float p = CalcRowPressure(i);
        const std::size_t k = static_cast<std::size_t>(i);
        // read through const: only a pressure that changes is written into the saved copy
        if (keepSaved && std::as_const(saved)[k].m_fOilPressure == std::as_const(rows)[k].m_fOilPressure &&
            std::as_const(saved)[k].m_fOilPressure != p)
            saved[k].m_fOilPressure = p;
        rows[i].m_fOilPressure = p;
    }
}

float CQEL_VZIVView::CalcRawRowPressure(int nRow) {
    FixJackCount();
    CQEL_VZIVDoc* doc = m_pDocument;
    auto lock = doc->m_TestData.Lock();
    const RowList& raw = std::as_const(doc->m_TestData.m_vRawData); // read only
    if (nRow < 0 || nRow >= int(raw.size()))
        return 0.0f;
    if (WithoutJack())
        return raw[nRow].m_fOilPressure;
    const float load = raw[nRow].m_fLoad;
    if (load <= 0.00001f)
        return 0.0f;
    const CConversionDlg& conv = doc->m_DataSetDlg.m_ConversionDlg;
    const bool lastRaw = nRow == int(raw.size()) - 1;
    float p = 0.0f;
    if (doc->m_bOldFileVersion || conv.m_bEquation || m_bLinearConversion) {
        p = EquationPressure(load);
    } else if (conv.m_nMethod == 1 || conv.m_nMethod == 2) {
        if (lastRaw)
            m_nManualPressureState = conv.m_nMethod;
        p = EquationPressure(load);
    } else if (conv.m_nMethod == 3) {
        m_nManualPressureState = 3;
        p = RatedPressure(load, true);
    } else {
        if (nRow == int(doc->m_TestData.m_vData.size()) - 1)
            m_nManualPressureState = 0;
        p = RatedPressure(load, true);
    }
    return p > 0.00001f ? p : 0.0f;
}

void CQEL_VZIVView::RecalcAllRawPressures() {
    CTestData& rec = m_pDocument->m_TestData;
    auto lock = rec.Lock();
    // (the block's pressures alone: the reading rows, their tables and curves stay as they are)
    std::vector<float> pressures(std::as_const(rec.m_vRawData).size());
    for (std::size_t i = 0; i < pressures.size(); ++i)
        pressures[i] = CalcRawRowPressure(int(i));
    rec.SetRawPressures(pressures);
}

void CQEL_VZIVView::BeginRawPressurePass() {
    auto lock = m_pDocument->m_TestData.Lock();
    m_bRawPressurePass = true;
    m_bRawPressuresCurrent = false;
    m_bRawPressureFlat = IsPressureColumnFlat(std::as_const(m_pDocument->m_TestData.m_vRawData));
}

// A row's pressure is worked out again, with every other row's, when its stored one is missing
// (negative) or the whole column holds one value; each row takes the load it has. A refill's pass
// leaves the loads as they are (it scales them before the pass), so the pass works the block out
// at most once.
float CQEL_VZIVView::GetRawRowPressure(int nRow) {
    FixJackCount();
    auto lock = m_pDocument->m_TestData.Lock();
    auto& raw = m_pDocument->m_TestData.m_vRawData;
    if (nRow < 0 || nRow >= int(raw.size()))
        return 0.0f;
    if (WithoutJack())
        return NO_READING;
    const auto& block = std::as_const(raw);
    if (m_bRawPressurePass) {
        if (!m_bRawPressuresCurrent && (block[nRow].m_fOilPressure < 0.0f || m_bRawPressureFlat)) {
            RecalcAllRawPressures();
            m_bRawPressuresCurrent = true;
        }
        return block[nRow].m_fOilPressure;
    }
    if (block[nRow].m_fOilPressure < 0.0f || IsPressureColumnFlat(block))
        RecalcAllRawPressures();
    return block[nRow].m_fOilPressure;
}

bool CQEL_VZIVView::CanAddUnloadData() {
    if (!m_pDocument->m_bAnalysisDoc)
        return m_bUnloadAdded != 0;
    auto lock = m_pDocument->m_TestData.Lock();
    const auto& rows = m_pDocument->m_TestData.m_vData;
    bool result = true;
    for (int i = int(rows.size()) - 1; i > 0; --i) {
        const float d = rows[i].m_fControlLoad - rows[i - 1].m_fControlLoad;
        if (d > 0.1f) {
            result = true;
            break;
        }
        if (d < -0.1f) {
            result = false;
            break;
        }
    }
    m_bUnloadAdded = result ? 1 : 0;
    return result;
}
