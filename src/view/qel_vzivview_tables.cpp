// The detail and summary tables: layout, heads, merges and the fill from the record.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "grid/gridcell.h"
#include "grid/gridctrl.h"
#include "print/printsetdlg.h"
#include "record/mathoperation.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"
#include "view/viewcolumns.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

using namespace gridfmt;

// Blocks of rows of the detail table's first column, each merged into one cell when a row of it
// is first written (before the row is, as a whole refill merges them before any row is shown).
struct CQEL_VZIVView::LoadBlocks {
    std::vector<int> first, last; // grid rows, in order; last > first
    std::vector<char> merged;

    // Merges the blocks that meet rows [from, to) and are not merged yet. A block's cells take
    // the lock its first cell has, as a merge made before the columns were locked would leave.
    void MergeAround(CGridCtrl* grid, int from, int to) {
        auto at = std::upper_bound(first.begin(), first.end(), from);
        std::size_t k = at == first.begin() ? 0 : std::size_t(at - first.begin()) - 1;
        for (; k < first.size() && first[k] < to; ++k) {
            if (last[k] < from || merged[k])
                continue;
            merged[k] = 1;
            const CGridCell* head = grid->CellForBlocks(first[k], 0);
            grid->MergeCells(first[k], 0, last[k] - first[k], 0, head ? head->m_nLock : 0);
        }
    }
};

namespace {
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
constexpr unsigned kHeadFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr unsigned kCellFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
QString F2(float v) {
    return view::FormatTwoDecimals(v + 0.000052);
}

GridItem_Struct CellItem(const QColor& colour) {
    GridItem_Struct item;
    item.mask = GridItem_Struct::MaskText | GridItem_Struct::MaskFgClr | GridItem_Struct::MaskFormat;
    item.nFormat = kCellFormat;
    item.crFgClr = colour;
    return item;
}

void Put(CGridCtrl* grid, GridItem_Struct& item, int row, int col, const QString& text) {
    if (row < 0 || col < 0 || row >= grid->GetRowCount() || col >= grid->GetColumnCount())
        return;
    item.row = row;
    item.col = col;
    item.szText = text;
    grid->SetItem(&item);
}

// Number cells: the characters go straight into the cell, no string is made per cell.
void PutChars(CGridCtrl* grid, GridItem_Struct& item, int row, int col, const char* text, int n) {
    if (row < 0 || col < 0 || row >= grid->GetRowCount() || col >= grid->GetColumnCount())
        return;
    item.row = row;
    item.col = col;
    grid->SetItemLatin1(&item, text, n);
}
// A gauge reading with two or three decimals.
void PutF2(CGridCtrl* grid, GridItem_Struct& item, int row, int col, float v);
void PutFloat(CGridCtrl* grid, GridItem_Struct& item, int row, int col, float v, int decimals);
void PutGauge(CGridCtrl* grid, GridItem_Struct& item, int row, int col, float v, int decimals) {
    if (decimals == 3)
        PutFloat(grid, item, row, col, v + 0.000052f, 3);
    else
        PutF2(grid, item, row, col, v);
}
// F2(v).
void PutF2(CGridCtrl* grid, GridItem_Struct& item, int row, int col, float v) {
    char buf[32];
    const int n = view::TwoDecimalsChars(v + 0.000052, buf);
    if (n < 0)
        Put(grid, item, row, col, F2(v));
    else
        PutChars(grid, item, row, col, buf, n);
}
// An oil pressure: empty where the test has none (NO_READING).
void PutPressure(CGridCtrl* grid, GridItem_Struct& item, int row, int col, float v) {
    if (IsNoReading(v))
        Put(grid, item, row, col, QString());
    else
        PutF2(grid, item, row, col, v);
}
// view::FormatFloatText(v, decimals).
void PutFloat(CGridCtrl* grid, GridItem_Struct& item, int row, int col, float v, int decimals) {
    char buf[64];
    const int n = view::FloatTextChars(v, decimals, buf, int(sizeof buf));
    if (n < 0)
        Put(grid, item, row, col, view::FormatFloatText(v, decimals));
    else
        PutChars(grid, item, row, col, buf, n);
}
// QString::number(v).
void PutInt(CGridCtrl* grid, GridItem_Struct& item, int row, int col, int v) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    PutChars(grid, item, row, col, buf, int(r.ptr - buf));
}
// The time of day of a stored time (its last 8 characters) or the whole text.
void PutTime(CGridCtrl* grid, GridItem_Struct& item, int row, int col, const std::string& t, bool bFull) {
    const bool part = t.size() > 8 && !bFull;
    const char* p = t.data() + (part ? t.size() - 8 : 0);
    const int n = int(part ? 8 : t.size());
    bool ascii = true;
    for (int i = 0; i < n; ++i)
        ascii = ascii && static_cast<unsigned char>(p[i]) < 0x80;
    if (ascii)
        PutChars(grid, item, row, col, p, n);
    else
        Put(grid, item, row, col, QString::fromUtf8(p, n));
}

bool Differs(float a, float b) {
    return std::fabs(a - b) > 0.1f;
}

// The rows of the detail table of an analysed test (not cyclic) as a refill writes them, kept to
// write them when they are first needed: the record's lists as the refill found them (shared with
// the record, not copied: a list the record changes later is its own copy then), and what the
// refill took of the view. Raw rows come first in the grid, from row 2.
struct DetailRowSource {
    RowList rows, raw;
    MinuteList minutes;
    const DetailRowList* blocks[2] = {}; // the averages blocks in column order
    DetailRowList first, second, top;
    SeriesList rawBlocks[3];
    int rawBlockCount = 0;
    FullTimeList fullTimeList;
    std::size_t ownFullTimes = 0;
    std::vector<uint32_t> madeUp;
    std::vector<float> pressures, rawPressures; // as the refill's pass gave them
    std::vector<char> red;                      // a test row's lines are red (unloading)
    QColor pileTopColour;                       // the pile-top gauges' colour (their column's fill)
    float A = 1.0f;
    int Dd = 0;
    int mode = 0;
    bool fullTimes = false;
    bool extras[8] = {};
    int B = 0, G = 0, dec = 2;
    bool pileTop = false; // pile-top gauges and averages
    std::vector<int> gauges, pileTopGauges;

    // merged as their rows are written, while the view keeps them (it drops them when the table's
    // merges are undone)
    std::weak_ptr<CQEL_VZIVView::LoadBlocks> loadBlocks;

    // Writes grid rows [first, last), the load blocks they meet merged first.
    void Write(CGridCtrl* grid, int first, int last) const {
        if (const auto blocks = loadBlocks.lock())
            blocks->MergeAround(grid, first, last);
        GridItem_Struct item = CellItem(kBlue);
        const int nRaw = int(raw.size());
        for (int r = first; r < last; ++r) {
            if (r - 2 < nRaw)
                WriteRaw(grid, item, r, r - 2);
            else
                WriteRow(grid, item, r, r - 2 - nRaw);
        }
    }

    void WriteRaw(CGridCtrl* grid, GridItem_Struct& item, int r, int p) const {
        const auto& rawRows = std::as_const(raw);
        const Data_Struct& row = rawRows[p];
        int c = 0;
        item.crFgClr = kBlue;
        Put(grid, item, r, c++, view::FormatFloatText(row.m_fControlLoad / A, Dd) + QStringLiteral("Y"));
        if (mode & 1)
            PutTime(grid, item, r, c++, row.m_strTime, fullTimes);
        const int interval = p == 0 ? 0 : MinutesBetween(row.m_strTime, rawRows[0].m_strTime);
        PutInt(grid, item, r, c++, interval);
        if (mode & 2)
            PutPressure(grid, item, r, c++, rawPressures[std::size_t(p)]);
        PutFloat(grid, item, r, c++, row.m_fLoad / A, Dd);
        for (bool shown : extras)
            if (shown)
                Put(grid, item, r, c++, QString());
        c = B + G;
        for (int b = 0; b < rawBlockCount; ++b) {
            const auto& v = std::as_const(rawBlocks[b]);
            const bool has = p < int(v.size());
            const float total = has ? v[std::size_t(p)] : 0.0f;
            const float change = has && p > 0 ? total - v[std::size_t(p) - 1] : 0.0f;
            PutF2(grid, item, r, c++, change);
            PutF2(grid, item, r, c++, total);
            PutF2(grid, item, r, c++, total);
        }
        int k = 0;
        for (int ch : gauges)
            PutGauge(grid, item, r, B - 1 + ++k, row.m_fDisp[ch], dec);
        for (int ch : pileTopGauges)
            PutF2(grid, item, r, B - 1 + ++k, row.m_fDisp[ch]);
    }

    void WriteRow(CGridCtrl* grid, GridItem_Struct& item, int r, int i) const {
        const auto& all = std::as_const(rows);
        const Data_Struct& row = all[std::size_t(i)];
        const QColor colour = red[std::size_t(i)] ? kRed : kBlue;
        item.crFgClr = colour;
        int c = 0;
        PutFloat(grid, item, r, c++, row.m_fControlLoad / A, Dd);
        if (mode & 1) {
            QString shown;
            if (!madeUp.empty()) {
                const auto& list = std::as_const(fullTimeList);
                const FullTimes times =
                    FullTimes::Of({all.data(), all.size()}, {list.data(), list.size()}, ownFullTimes);
                shown = view::MadeUpTimeCell(madeUp, std::size_t(i), times[std::size_t(i)].str(), fullTimes);
            }
            if (!shown.isEmpty())
                Put(grid, item, r, c++, shown);
            else
                PutTime(grid, item, r, c++, row.m_strTime, fullTimes);
        }
        PutInt(grid, item, r, c++, std::as_const(minutes)[std::size_t(i)]);
        if (mode & 2)
            PutPressure(grid, item, r, c++, pressures[std::size_t(i)]);
        PutFloat(grid, item, r, c++, row.m_fLoad / A, Dd);
        for (int cell = 0; cell < 8; ++cell)
            if (extras[cell]) {
                const float v = row.m_fPressure[std::size_t(cell)];
                Put(grid, item, r, c++, IsNoReading(v) ? QString() : view::FormatFloatText(v / A, Dd));
            }
        c = B + G;
        for (const DetailRowList* block : blocks) {
            if (!block)
                continue;
            const Xtable_Struct& x = std::as_const(*block)[std::size_t(i)];
            for (float v : {x.m_fIncrement, x.m_fTotal, x.m_fLevel})
                PutFloat(grid, item, r, c++, v + 0.000052f, dec);
        }
        if (pileTop) {
            const Xtable_Struct& x = std::as_const(top)[std::size_t(i)];
            for (float v : {x.m_fIncrement, x.m_fTotal, x.m_fLevel})
                PutF2(grid, item, r, c++, v);
        }
        int k = 0;
        for (int ch : gauges)
            PutGauge(grid, item, r, B - 1 + ++k, row.m_fDisp[ch], dec);
        item.crFgClr = pileTopColour;
        for (int ch : pileTopGauges)
            PutF2(grid, item, r, B - 1 + ++k, row.m_fDisp[ch]);
    }
};
} // namespace

bool CQEL_VZIVView::IsSelfBalanced() const {
    return m_pDocument->m_InitSetDlg.m_strComboExpType == g_strExpSelfBalanced || m_nTestType == 3;
}

float CQEL_VZIVView::LoadDivisor() const {
    const CInitSetDlg& init = m_pDocument->m_InitSetDlg;
    return init.m_nKp && init.m_fBoardArea > 0.0f ? init.m_fBoardArea : 1.0f;
}

int CQEL_VZIVView::LoadDecimals() const {
    return m_pDocument->IsVZ6Mode() ? 1 : 0;
}

int CQEL_VZIVView::BaseColumns() const {
    int b = 3;
    if (m_nTableMode & 1)
        ++b;
    if (m_nTableMode & 2)
        ++b;
    if (m_pDocument->IsHorizontalCyclicTest())
        ++b;
    return b + m_nLoadCellCols;
}

CQEL_VZIVView::Layout CQEL_VZIVView::ComputeLayout() const {
    Layout l;
    l.bCyclic = m_pDocument->IsHorizontalCyclicTest();
    l.B = BaseColumns();
    const bool pileTop = IsSelfBalanced() && m_nPileTopChannels > 0;
    for (int ch = 0; ch < 16; ++ch) {
        const int d = m_pDocument->GetChannelDirection(ch);
        if (d == 0)
            ++l.P;
        else if (d == 1)
            ++l.D;
        else if (d == 2 && pileTop)
            ++l.T;
    }
    l.G = l.P + l.D + l.T;
    l.bBoth = m_pDocument->m_TestData.HasBothGroups();
    l.nCols = l.B + l.G + 3 + (l.bBoth ? 3 : 0) + (l.T > 0 ? 3 : 0);
    return l;
}

void CQEL_VZIVView::ComputeReversed(bool bClearToo) {
    auto lock = m_pDocument->m_TestData.Lock();
    const auto& z = m_pDocument->m_TestData.m_vZtable;
    const int n = int(z.size());
    if (n <= 0) {
        if (bClearToo)
            m_bReversed = 0;
        return;
    }
    int neg = 0;
    for (const Ztable_Struct& r : z)
        if (r.m_fTotalDisp < 0.0f)
            ++neg;
    if (neg > 2 * n / 3)
        m_bReversed = 1;
    else if (bClearToo)
        m_bReversed = 0;
}

// ---- detail table ----

bool CQEL_VZIVView::BuildDetailTable() {
    CQEL_VZIVDoc* doc = m_pDocument;
    m_nPileTopChannels = doc->CountPileTopChannels();
    m_nTestType = doc->m_InitSetDlg.m_nExpType;
    m_nTestMethod = doc->m_InitSetDlg.m_nTestMethod;
    m_nStandard = doc->m_DataSetDlg.m_nStandard;
    m_nLoadCellCols = 0;
    if (!doc->m_bNoExtraPressure)
        for (uint8_t shown : doc->m_bExtraPressureShown)
            m_nLoadCellCols += shown ? 1 : 0;
    if (!m_pGridDetail) {
        m_pGridDetail = new CGridCtrl(0, 0, 0, 0, nullptr);
        m_pGridDetail->Create(m_rcTableTab.adjusted(5, 0, 0, -25), GetForm().GetSafeHwnd(), 100);
        m_pGridDetail->SetEditable(true);
        m_pGridDetail->SetListMode(true);
        // Rows stay in the order of the record: a heading click sorts nothing.
        m_pGridDetail->SetHeaderSort(false);
        m_pGridDetail->SetSingleRowSelection(true);
        m_pGridDetail->SetNoSelectColumn(0);
        // A click picks one cell (copied alone); the row is still reported for the curves.
        m_pGridDetail->SetCellSelectionInList(true);
        m_pGridDetail->SetPasteCheck(
            [this](const std::vector<GridPasteTarget>& targets) { return CheckDetailPaste(targets); });
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(18);
        font.setStyleHint(QFont::SansSerif);
        m_pGridDetail->OnSetFont(font);
        m_pGridDetail->SetTextColor(QColor(0, 0, 250));
        m_pGridDetail->SetTextBkColor(QColor(220, 220, 250));
        // A long test's rows get their cells as they are first shown.
        m_pGridDetail->SetCellsOnDemand(m_bDetailOnDemand);
        // The columns of the current layout at once: the heads and the fill that follow keep
        // this count, so no row's cells are made twice.
        m_pGridDetail->SetRowCount(10);
        m_pGridDetail->SetColumnCount(ComputeLayout().nCols);
        m_pGridDetail->SetFixedRowCount(2);
        m_pGridDetail->SetFixedColumnCount(0);
        connect(m_pGridDetail, &CGridCtrl::GridEndEdit, this, [this](int r, int c) { OnGridEndEdit(r, c); });
        connect(m_pGridDetail, &CGridCtrl::GridSelRow, this, [this](int, int row) { OnGridSelRow(0, row); });
        connect(m_pGridDetail, &CGridCtrl::GridPopupMenu, this,
                [this](unsigned, QPoint pt) { OnGridPopupMenu(pt); });
        auto lock = doc->m_TestData.Lock();
        m_pGridDetail->SetRowCount(2 +
                                   int(doc->m_TestData.m_vRawData.size() + doc->m_TestData.m_vData.size()));
    }
    LockManualRecordSheet();
    m_pGridDetail->raise();
    m_pGridDetail->show();
    return false;
}

void CQEL_VZIVView::SetDetailItem(GridItem_Struct item, int nCols) {
    if (m_pGridDetail && item.col < nCols)
        m_pGridDetail->SetItem(&item);
}

void CQEL_VZIVView::RebuildDetailTable() {
    if (!m_pGridDetail)
        return;
    CQEL_VZIVDoc* doc = m_pDocument;
    const CDataSetDlg& scheme = doc->m_DataSetDlg;
    m_nTableMode = scheme.m_CheckTime && scheme.m_CheckP ? 3
                   : scheme.m_CheckTime                  ? 1
                   : scheme.m_CheckP                     ? 2
                                                         : 0;
    m_nTestType = doc->m_InitSetDlg.m_nExpType;
    m_nTestMethod = doc->m_InitSetDlg.m_nTestMethod;
    m_nStandard = scheme.m_nStandard;
    m_nPileTopChannels = doc->CountPileTopChannels();
    m_nLoadCellCols = 0;
    if (!doc->m_bNoExtraPressure)
        for (uint8_t shown : doc->m_bExtraPressureShown)
            m_nLoadCellCols += shown ? 1 : 0;
    CGridCtrl* grid = m_pGridDetail;
    // Undo every merge; the heads are laid out again from the current setup.
    for (const CCellID& master : grid->GetBlockMasters())
        grid->UnmergeCells(master.row, master.col);
    const Layout l = ComputeLayout();
    m_nGaugeCols = l.G;
    // The detail columns the print settings leave out.
    if (theApp.GetMainFrame())
        m_pPrintSet = &theApp.GetMainFrame()->m_PrintSetDlg;
    if (PrintInfo_Struct* info = PrintSettings()) {
        PrintInfo_Struct shown = *info;
        if (doc->IsHorizontalCyclicTest()) {
            shown.m_PrintDetailTableDetailTime = scheme.m_CheckTime;
            ForceCyclicTableChoices(shown);
        }
        grid->HidePrintColumns(shown, m_nTableMode, l.G, l.bBoth, l.T > 0, l.B, l.bCyclic ? 1 : 0);
    }
    grid->SetFixedRowCount(2);
    grid->SetFixedColumnCount(0);
    grid->SetColumnCount(l.nCols);
    for (int c = 0; c < l.nCols; ++c) {
        grid->SetItemText(0, c, QString());
        grid->SetItemText(1, c, QString());
        grid->SetItemFormat(0, c, kHeadFormat);
        grid->SetItemFormat(1, c, kHeadFormat);
    }
    // Gauge heads in row 1: upward channels, downward channels, then the pile top.
    GridItem_Struct head;
    head.mask = GridItem_Struct::MaskText | GridItem_Struct::MaskFormat;
    head.nFormat = kHeadFormat;
    int col = l.B;
    for (int dir : {0, 1, 2}) {
        if (dir == 2 && l.T == 0)
            break;
        for (int ch = 0; ch < 16; ++ch)
            if (doc->GetChannelDirection(ch) == dir)
                col += SetGaugeHead(grid, 1, col, head, ch + 1);
    }
    SetDetailHeadTexts();
    MergeHeadCells(l.G);
    grid->ResetScrollBars();
    if (RebuildRefills())
        RefillTables(true);
    grid->update();
    for (CGraph* g : m_Graph)
        if (g) {
            g->m_bRescale = true;
            g->update();
        }
}

bool CQEL_VZIVView::RebuildRefills() const {
    const CQEL_VZIVDoc* doc = m_pDocument;
    // A test continued from its file holds its readings before it runs again, as an analysed
    // test does: its rows are filled (and their control loads merged per level) again.
    return doc->m_bAnalysisDoc || doc->m_bTestStarted || !doc->m_bLiveTest || doc->m_bRecovery;
}

int CQEL_VZIVView::SetGaugeHead(CGridCtrl* pGrid, int nRow, int nCol, GridItem_Struct& item, int nChannel) {
    Put(pGrid, item, nRow, nCol, Q(g_strTable) + QString::number(nChannel));
    return 1;
}

void CQEL_VZIVView::SetDetailHeadTexts(int) {
    CGridCtrl* grid = m_pGridDetail;
    if (!grid)
        return;
    const Layout l = ComputeLayout();
    const QString U = m_pDocument->m_InitSetDlg.m_nKp == 1 ? QStringLiteral("(kPa)") : QStringLiteral("(kN)");
    int c = 0;
    grid->SetItemText(0, c++, QStringLiteral("控载\r\n") + U);
    if (l.bCyclic)
        grid->SetItemText(0, c++, QStringLiteral("加载(↑)\r\n/卸载(↓)"));
    if (m_nTableMode & 1)
        grid->SetItemText(0, c++, QStringLiteral("观测时间"));
    grid->SetItemText(0, c++, QStringLiteral("间隔时间\r\n(min)"));
    if (m_nTableMode & 2)
        grid->SetItemText(0, c++, QStringLiteral("油压\r\n(MPa)"));
    grid->SetItemText(0, c++, QStringLiteral("荷载\r\n") + U);
    if (m_nLoadCellCols > 0) {
        grid->SetItemText(1, c - 1, QStringLiteral("合力"));
        for (int k = 0; k < 8; ++k)
            if (m_pDocument->m_bExtraPressureShown[k]) {
                grid->SetItemText(0, c, QStringLiteral("荷载\r\n") + U);
                grid->SetItemText(1, c++, QString::asprintf("%d#荷重", k + 1));
            }
    }
    const int B = l.B, G = l.G, P = l.P, D = l.D;
    auto subHeads = [&](int at) {
        grid->SetItemText(1, at, QStringLiteral("本次"));
        grid->SetItemText(1, at + 1, QStringLiteral("累计"));
        grid->SetItemText(1, at + 2, QStringLiteral("本级"));
    };
    const bool horizontal = m_pDocument->IsHorizontalTest();
    const bool self = IsSelfBalanced();
    if (horizontal) {
        if (P > 0)
            grid->SetItemText(0, B, QStringLiteral("上表位移(mm)"));
        // The averages blocks head the groups in the order the rows fill them: a cyclic test
        // puts the lower gauges first, any other test the upper gauges (as its gauge columns).
        const bool upperFirst = P > 0 && D > 0 && !l.bCyclic;
        if (D > 0) {
            const int at = upperFirst ? B + G + 3 : B + G;
            grid->SetItemText(0, B + P, QStringLiteral("下表位移(mm)"));
            grid->SetItemText(0, at, QStringLiteral("水平位移(下表位移)(mm)"));
            subHeads(at);
        }
        if (P > 0) {
            const int at = D > 0 && !upperFirst ? B + G + 3 : B + G;
            grid->SetItemText(0, at, QStringLiteral("上表位移(mm)"));
            subHeads(at);
        }
    } else {
        const QString up = self ? QStringLiteral("向上位移(mm)") : QStringLiteral("上拔(mm)");
        const QString down = self ? QStringLiteral("向下位移(mm)") : QStringLiteral("沉降(mm)");
        const QString avgUp = self ? QStringLiteral("平均向上位移(mm)") : QStringLiteral("平均上拔(mm)");
        const QString avgDown = self ? QStringLiteral("平均向下位移(mm)") : QStringLiteral("平均沉降(mm)");
        grid->SetItemText(0, B, P > 0 ? up : down);
        grid->SetItemText(0, B + G, P > 0 ? avgUp : avgDown);
        subHeads(B + G);
        if (m_pGridSummary) {
            if (self)
                m_pGridSummary->SetItemText(0, 4, P > 0 ? up : down);
            else if (P == 0)
                m_pGridSummary->SetItemText(0, 4, down);
        }
        if (P > 0 && D > 0) {
            grid->SetItemText(0, B + P, down);
            grid->SetItemText(0, B + G + 3, avgDown);
            subHeads(B + G + 3);
            if (m_pGridSummary)
                m_pGridSummary->SetItemText(0, 6, down);
        }
    }
    if (self && l.T > 0) {
        grid->SetItemText(0, B + P + D, Q(g_strPileTop) + QStringLiteral("(mm)"));
        const int at = l.bBoth ? B + G + 6 : B + G + 3;
        grid->SetItemText(0, at, QStringLiteral("平均桩顶位移(mm)"));
        subHeads(at);
    }
}

void CQEL_VZIVView::MergeHeadCells(int nGaugeCols) {
    CGridCtrl* grid = m_pGridDetail;
    if (!grid)
        return;
    const Layout l = ComputeLayout();
    const int B = l.B, G = nGaugeCols;
    const int loadCol = B - 1 - m_nLoadCellCols;
    if (m_nLoadCellCols == 0) {
        for (int c = 0; c < B; ++c)
            grid->JoinCells(0, c, 1, 0);
    } else {
        for (int c = 0; c < loadCol; ++c)
            grid->JoinCells(0, c, 1, 0);
        // The load head stands over the total and the jacks' columns; with the total's column
        // left out (one pixel wide, its cells covered) it stands over the jacks' columns alone,
        // else each of them would show a sliver of a head drawn in the hidden column.
        const std::vector<int>& hidden = grid->GetPrintHiddenColumns();
        if (std::find(hidden.begin(), hidden.end(), loadCol) == hidden.end()) {
            grid->JoinCells(0, loadCol, 0, m_nLoadCellCols);
        } else {
            grid->JoinCells(0, loadCol, 1, 0);
            if (m_nLoadCellCols > 1)
                grid->JoinCells(0, loadCol + 1, 0, m_nLoadCellCols - 1);
        }
    }
    grid->SetColumnCount(l.nCols);
    if (l.P > 1)
        grid->JoinCells(0, B, 0, l.P - 1);
    if (l.D > 1)
        grid->JoinCells(0, B + l.P, 0, l.D - 1);
    if (l.T > 1)
        grid->JoinCells(0, B + l.P + l.D, 0, l.T - 1);
    grid->JoinCells(0, B + G, 0, 2);
    if (l.bBoth) {
        grid->JoinCells(0, B + G + 3, 0, 2);
        if (l.T > 0)
            grid->JoinCells(0, B + G + 6, 0, 2);
    } else if (l.T > 0) {
        grid->JoinCells(0, B + G + 3, 0, 2);
    }
    // Locks: cycle marker, interval time, oil pressure, and every averages block.
    int c = 1;
    if (l.bCyclic)
        grid->LockColumns(c, c), ++c;
    if (m_nTableMode & 1)
        ++c;
    grid->LockColumns(c, c);
    if (m_nTableMode & 2)
        grid->LockColumns(c + 1, c + 1);
    grid->LockColumns(B + G, l.nCols - 1);
    grid->SetFixedRowCount(2);
    grid->SetFixedColumnCount(0);
    FitHeadRowHeight(grid);
    SetDetailColumnWidths();
}

// Row 0 is as high as the heads standing in it alone need: a head with a line break that is
// not joined over row 1 ("荷载\r\n(kN)" over the load-cell columns) shows both its lines.
void CQEL_VZIVView::FitHeadRowHeight(CGridCtrl* grid) {
    if (!grid || grid->GetRowCount() < 1)
        return;
    int height = grid->GetDefaultRowHeight();
    for (int c = 0; c < grid->GetColumnCount(); ++c) {
        const CGridCell* cell = grid->GetCell(0, c);
        if (cell && cell->GetRowSpan() == 0 && !cell->IsCovered())
            height = std::max(height, grid->GetCellExtent(0, c).height());
    }
    grid->SetRowHeight(0, height);
}

void CQEL_VZIVView::SetDetailColumnWidths() {
    CGridCtrl* grid = m_pGridDetail;
    if (!grid)
        return;
    // Every column gets its layout width below, so fitting the columns to their contents first
    // would leave no trace: the cells are not measured (on a long record that measure was most
    // of the time it takes to open the test).
    int c = 0;
    grid->SetColumnWidth(c++, 85);
    if (m_pDocument->IsHorizontalCyclicTest())
        grid->SetColumnWidth(c++, 120);
    if (m_nTableMode & 1) {
        // a time made up for a reading the file holds none for shows in brackets
        bool madeUp = false;
        {
            auto lock = m_pDocument->m_TestData.Lock();
            madeUp = !m_pDocument->m_TestData.m_vMadeUpTimes.empty();
        }
        grid->SetColumnWidth(c++, madeUp ? 110 : 90);
    }
    grid->SetColumnWidth(c++, 120);
    if (m_nTableMode & 2)
        grid->SetColumnWidth(c++, 85);
    grid->SetColumnWidth(c++, 85);
    for (; c < grid->GetColumnCount(); ++c)
        grid->SetColumnWidth(c, 65);
    // A head wider than the columns under it (a group of one gauge: "上拔(mm)") widens them,
    // shared out, so that it shows whole.
    // The second head row's names ("1#荷重") likewise.
    const int margins = 2 * grid->GetCellMargin() + 2;
    for (int row = 0; row < std::min(2, grid->GetRowCount()); ++row)
        for (int col = 0; col < grid->GetColumnCount(); ++col) {
            const CGridCell* cell = grid->GetCell(row, col);
            if (!cell || cell->IsCovered() || cell->IsTextEmpty())
                continue;
            const int span = std::min(cell->GetColSpan() + 1, grid->GetColumnCount() - col);
            int have = 0;
            for (int k = 0; k < span; ++k)
                have += grid->GetColumnWidth(col + k);
            const int missing = grid->GetCellExtent(row, col).width() + margins - have;
            for (int k = 0; k < span && missing > 0; ++k)
                grid->SetColumnWidth(col + k, grid->GetColumnWidth(col + k) + (missing + k) / span);
        }
    grid->update();
}

void CQEL_VZIVView::MergeEqualCells(CGridCtrl* pGrid) {
    if (!m_pGridDetail || !pGrid)
        return;
    const int rows = pGrid->GetRowCount();
    int start = 2;
    auto close = [&](int last) {
        if (last > start && !pGrid->GetItemText(start, 0).isEmpty())
            pGrid->MergeCells(start, 0, last - start, 0, 0);
    };
    for (int r = 3; r < rows; ++r) {
        const QString t = pGrid->GetItemText(r, 0);
        if (t.isEmpty() || t != pGrid->GetItemText(r - 1, 0)) {
            close(r - 1);
            start = r;
        }
    }
    close(rows - 1);
    pGrid->ResetScrollBars();
}

void CQEL_VZIVView::UnmergeEqualCells() {
    if (!m_pGridDetail)
        return;
    m_pLoadBlocks.reset(); // the blocks of rows not written yet are merged no more
    // the blocks of the first column below the heads
    for (const CCellID& master : m_pGridDetail->GetBlockMasters())
        if (master.col == 0 && master.row >= 2)
            m_pGridDetail->UnmergeCells(master.row, 0);
    m_pGridDetail->update();
}

// ---- fillers ----

void CQEL_VZIVView::FillDetailAverages(CGridCtrl* pGrid, int nRow, int nFirstCol, GridItem_Struct& item,
                                       bool bBoth) {
    const CTestData& rec = m_pDocument->m_TestData;
    const int gridRow = item.row;
    const bool cyclic = m_pDocument->IsHorizontalCyclicTest();
    const DetailRowList* blocks[2] = {&rec.m_vXtable, nullptr};
    if (bBoth) {
        if (cyclic)
            blocks[1] = &rec.m_vXtableB;
        else
            blocks[0] = &rec.m_vXtableB, blocks[1] = &rec.m_vXtable;
    }
    const int dec = GaugeDecimals(bBoth);
    int col = nFirstCol;
    for (const auto* block : blocks) {
        if (!block)
            continue;
        if (nRow >= 0 && nRow < int(block->size())) {
            const Xtable_Struct& x = (*block)[nRow];
            for (float v : {x.m_fIncrement, x.m_fTotal, x.m_fLevel})
                PutFloat(pGrid, item, gridRow, col++, v + 0.000052f, dec);
        } else {
            col += 3;
        }
    }
    if (IsSelfBalanced() && m_nPileTopChannels > 0)
        FillPileTopAverages(pGrid, nRow, col, item);
    item.row = gridRow;
}

void CQEL_VZIVView::FillPileTopAverages(CGridCtrl* pGrid, int nRow, int nFirstCol, GridItem_Struct& item) {
    const auto& top = m_pDocument->m_TestData.m_vXtableTop;
    if (nRow < 0 || nRow >= int(top.size()))
        return;
    const int gridRow = item.row;
    int col = nFirstCol;
    for (float v : {top[nRow].m_fIncrement, top[nRow].m_fTotal, top[nRow].m_fLevel})
        PutF2(pGrid, item, gridRow, col++, v);
    item.row = gridRow;
}

void CQEL_VZIVView::FillRawDetailAverages(CGridCtrl* pGrid, int nRawRow, int nFirstCol,
                                          GridItem_Struct& item) {
    const CTestData& rec = m_pDocument->m_TestData;
    const int gridRow = item.row;
    int col = nFirstCol;
    // A raw reading's block reads as the reports print it: this reading is the change from the
    // raw reading before (0 on the first), and both the cumulative and this level's value are
    // the reading's own average.
    auto block = [&](const SeriesList& v) {
        const bool has = nRawRow >= 0 && nRawRow < int(v.size());
        const float total = has ? v[nRawRow] : 0.0f;
        const float change = has && nRawRow > 0 && nRawRow - 1 < int(v.size()) ? total - v[nRawRow - 1] : 0.0f;
        PutF2(pGrid, item, gridRow, col++, change);
        PutF2(pGrid, item, gridRow, col++, total);
        PutF2(pGrid, item, gridRow, col++, total);
    };
    const bool both = rec.HasBothGroups();
    block(both ? rec.m_vRawAverageB : rec.m_vRawAverage);
    if (both)
        block(rec.m_vRawAverage);
    if (IsSelfBalanced() && m_nPileTopChannels > 0 && !rec.m_vRawAverageTop.empty())
        block(rec.m_vRawAverageTop);
    item.row = gridRow;
}

// Rows of the detail table that a cyclic test with hidden minute-0 readings does not show.
static std::vector<char> HiddenRows(const CQEL_VZIVDoc& doc, const RowVector& rows) {
    std::vector<char> hidden(rows.size(), 0);
    if (doc.IsHorizontalCyclicTest() && !doc.m_SensorSetDlg.m_bShowZeroMinute)
        for (size_t i = 0; i < rows.size(); ++i)
            if (i == 0 || Differs(rows[i].m_fControlLoad, rows[i - 1].m_fControlLoad))
                hidden[i] = 1;
    return hidden;
}

// Decimals of the gauge readings and of their averages: those the reports print, three for a
// rock-foundation test set to three decimals with one gauge group, two otherwise (a stored setting
// of three decimals in another test type included).
int CQEL_VZIVView::GaugeDecimals(bool bBoth) const {
    return bBoth || m_pDocument->IsHorizontalCyclicTest() ? 2 : m_pDocument->GetDisplacementDecimals();
}

void CQEL_VZIVView::FillGaugeColumns(CGridCtrl* pGrid, GridItem_Struct& item, int nColBefore, bool bBoth) {
    const CTestData& rec = m_pDocument->m_TestData;
    const auto& rows = rec.m_vData;
    const std::vector<char> hidden = HiddenRows(*m_pDocument, rows);
    const int first = 2 + int(rec.m_vRawData.size());
    const bool cyclic = m_pDocument->IsHorizontalCyclicTest();
    const int dec = GaugeDecimals(bBoth);
    int k = 0;
    for (int dir : {0, 1}) {
        for (int ch = 0; ch < 16; ++ch) {
            if (m_pDocument->GetChannelDirection(ch) != dir)
                continue;
            ++k;
            QColor colour = kBlue;
            int r = first;
            for (size_t i = 0; i < rows.size(); ++i) {
                if (hidden[i])
                    continue;
                if (!cyclic && i >= 2) {
                    if (rows[i - 1].m_fControlLoad > rows[i].m_fControlLoad + 0.1f)
                        colour = kRed;
                    else if (rows[i - 1].m_fControlLoad < rows[i].m_fControlLoad - 0.1f)
                        colour = kBlue;
                }
                item.crFgClr = colour;
                PutGauge(pGrid, item, r++, nColBefore + k, rows[i].m_fDisp[ch], dec);
            }
        }
    }
    if (IsSelfBalanced() && m_nPileTopChannels > 0)
        FillPileTopColumns(pGrid, item, nColBefore + k);
}

void CQEL_VZIVView::FillPileTopColumns(CGridCtrl* pGrid, GridItem_Struct& item, int nColBefore) {
    const CTestData& rec = m_pDocument->m_TestData;
    const int first = 2 + int(rec.m_vRawData.size());
    int k = 0;
    for (int ch = 0; ch < 16; ++ch) {
        if (m_pDocument->GetChannelDirection(ch) != 2)
            continue;
        ++k;
        for (size_t i = 0; i < rec.m_vData.size(); ++i)
            PutF2(pGrid, item, first + int(i), nColBefore + k, rec.m_vData[i].m_fDisp[ch]);
    }
}

void CQEL_VZIVView::FillRawGaugeColumns(CGridCtrl* pGrid, GridItem_Struct& item, int nColBefore) {
    const CTestData& rec = m_pDocument->m_TestData;
    const int dec = GaugeDecimals(rec.HasBothGroups());
    // The first block is read before the test: its lines are blue whatever colour the last test
    // line had.
    item.crFgClr = kBlue;
    int k = 0;
    for (int dir : {0, 1}) {
        for (int ch = 0; ch < 16; ++ch) {
            if (m_pDocument->GetChannelDirection(ch) != dir)
                continue;
            ++k;
            for (size_t p = 0; p < rec.m_vRawData.size(); ++p)
                PutGauge(pGrid, item, 2 + int(p), nColBefore + k, rec.m_vRawData[p].m_fDisp[ch], dec);
        }
    }
    if (IsSelfBalanced() && m_nPileTopChannels > 0)
        FillRawPileTopColumns(pGrid, item, nColBefore + k);
}

void CQEL_VZIVView::FillRawPileTopColumns(CGridCtrl* pGrid, GridItem_Struct& item, int nColBefore) {
    const CTestData& rec = m_pDocument->m_TestData;
    int k = 0;
    for (int ch = 0; ch < 16; ++ch) {
        if (m_pDocument->GetChannelDirection(ch) != 2)
            continue;
        ++k;
        for (size_t p = 0; p < rec.m_vRawData.size(); ++p)
            PutF2(pGrid, item, 2 + int(p), nColBefore + k, rec.m_vRawData[p].m_fDisp[ch]);
    }
}

// ---- refill ----

void CQEL_VZIVView::ApplyMeasuredFactor(CTestData& rec, int nRow, bool bRaw) {
    const CConversionDlg& conv = m_pDocument->m_DataSetDlg.m_ConversionDlg;
    const float f = conv.m_fEvenXiShu;
    // Only the measured-value method scales loads, and never by a coefficient of 0 or less.
    if (conv.m_nMethod != 3 || f <= 0.0f || f == m_fAppliedLoadFactor)
        return;
    if (bRaw) {
        rec.m_vRawData[nRow].m_fLoad *= f;
        return;
    }
    const bool hasOrg = rec.m_vOrgData.size() == rec.m_vData.size();
    const float v = hasOrg ? rec.m_vOrgData[nRow].m_fLoad : rec.m_vData[nRow].m_fLoad;
    rec.m_vData[nRow].m_fLoad = v * f;
}

namespace {
// The last eight characters of a time text ("HH:MM:SS" of a date and time).
std::string TimeOfDay(const std::string& t) {
    return t.size() > 8 ? t.substr(t.size() - 8) : t;
}
} // namespace

bool CQEL_VZIVView::FillDetailRowsOnDemand(int nRaw, int n) {
    CQEL_VZIVDoc* doc = m_pDocument;
    CTestData& rec = doc->m_TestData;
    const CTestData& crec = rec;
    const Layout l = ComputeLayout();
    const std::size_t rows = crec.m_vData.size();
    const bool pileTop = IsSelfBalanced() && m_nPileTopChannels > 0;
    const bool live = doc->m_bLiveTest && !doc->m_bManualRecordDoc;
    CGridCtrl* grid = m_pGridDetail;
    // Every row shown and written whole: an analysed test that is not cyclic, whose tables cover
    // each of its rows, and a table of its rows alone.
    if (!m_bDetailOnDemand || l.bCyclic || live || doc->m_bManualRecordDoc || std::size_t(n) != rows ||
        crec.m_vXtable.size() < rows || (l.bBoth && crec.m_vXtableB.size() < rows) ||
        (pileTop && crec.m_vXtableTop.size() < rows) || grid->GetRowCount() != 2 + nRaw + n || n + nRaw == 0)
        return false;
    auto source = std::make_shared<DetailRowSource>();
    DetailRowSource& d = *source;
    const bool table3 = (m_nTableMode & 2) != 0;
    // The pressures as the refill's pass gives them, row after row (GetRawRowPressure and
    // GetRowPressure in their pass, for a test that is not recorded by hand): none without a
    // jack, else each row's own, the whole column worked out again at most once, when the first
    // row that asks for it (a missing pressure, or a column of one value) comes.
    // The control loads of both blocks, gathered below (the test's in its rows' one pass) for
    // the blocks of equal loads (EqualLoadBlocks): a list of the loads alone is gone over again,
    // not the rows.
    std::vector<float> rawLoads(static_cast<std::size_t>(nRaw)), testLoads(rows);
    if (table3)
        BeginRawPressurePass();
    if (table3 && nRaw > 0) {
        FixJackCount();
        const bool withoutJack = WithoutJack();
        for (int p = 0; p < nRaw; ++p) {
            if (!withoutJack && !m_bRawPressuresCurrent &&
                (std::as_const(crec.m_vRawData)[std::size_t(p)].m_fOilPressure < 0.0f ||
                 m_bRawPressureFlat)) {
                RecalcAllRawPressures();
                m_bRawPressuresCurrent = true;
            }
            d.rawPressures.push_back(
                m_fRowPressure =
                    withoutJack ? NO_READING : std::as_const(crec.m_vRawData)[std::size_t(p)].m_fOilPressure);
        }
    }
    EndRawPressurePass();
    for (int p = 0; p < nRaw; ++p)
        rawLoads[std::size_t(p)] = std::as_const(crec.m_vRawData)[std::size_t(p)].m_fControlLoad;
    m_bPressureFlat = IsPressureColumnFlat(std::as_const(crec.m_vData));
    m_bPressuresCurrent = false;
    // A row's lines turn red below a level it falls from and blue again above one it rises to:
    // worked out in the same pass over the rows as the pressures (the pass writes none of the
    // loads).
    d.red.resize(rows);
    bool red = false;
    auto colour = [&](std::size_t i) {
        testLoads[i] = std::as_const(crec.m_vData)[i].m_fControlLoad;
        if (i >= 2) {
            if (testLoads[i - 1] > testLoads[i] + 0.1f)
                red = true;
            else if (testLoads[i - 1] < testLoads[i] - 0.1f)
                red = false;
        }
        d.red[i] = red;
    };
    if (table3 && n > 0) {
        FixJackCount();
        const bool withoutJack = WithoutJack();
        d.pressures.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            if (!withoutJack && !m_bPressuresCurrent &&
                (std::as_const(crec.m_vData)[std::size_t(i)].m_fOilPressure < 0.0f || m_bPressureFlat)) {
                RecalcAllPressures(true);
                m_bPressuresCurrent = true;
            }
            d.pressures.push_back(
                m_fRowPressure =
                    withoutJack ? NO_READING : std::as_const(crec.m_vData)[std::size_t(i)].m_fOilPressure);
            colour(std::size_t(i));
        }
    } else {
        for (std::size_t i = 0; i < rows; ++i)
            colour(i);
    }
    // The record as it is now (the pass above may have written its pressures).
    d.rows = crec.m_vData;
    d.raw = crec.m_vRawData;
    d.minutes = crec.m_vMinute;
    d.first = crec.m_vXtable;
    d.second = crec.m_vXtableB;
    d.top = crec.m_vXtableTop;
    d.blocks[0] = &d.first;
    if (l.bBoth) {
        d.blocks[0] = &d.second;
        d.blocks[1] = &d.first;
    }
    d.rawBlocks[d.rawBlockCount++] = l.bBoth ? crec.m_vRawAverageB : crec.m_vRawAverage;
    if (l.bBoth)
        d.rawBlocks[d.rawBlockCount++] = crec.m_vRawAverage;
    if (pileTop && !crec.m_vRawAverageTop.empty())
        d.rawBlocks[d.rawBlockCount++] = crec.m_vRawAverageTop;
    d.fullTimeList = crec.m_vFullTime;
    d.ownFullTimes = crec.m_nOwnFullTimes;
    d.madeUp = crec.m_vMadeUpTimes;
    d.A = LoadDivisor();
    d.Dd = LoadDecimals();
    d.mode = m_nTableMode;
    d.fullTimes = m_bFullTimes != 0;
    if (!doc->m_bNoExtraPressure)
        for (int k = 0; k < 8; ++k)
            d.extras[k] = doc->m_bExtraPressureShown[k] != 0;
    d.B = l.B;
    d.G = l.G;
    d.dec = GaugeDecimals(l.bBoth);
    d.pileTop = pileTop;
    for (int dir : {0, 1})
        for (int ch = 0; ch < 16; ++ch)
            if (doc->GetChannelDirection(ch) == dir)
                d.gauges.push_back(ch);
    if (pileTop)
        for (int ch = 0; ch < 16; ++ch)
            if (doc->GetChannelDirection(ch) == 2)
                d.pileTopGauges.push_back(ch);
    // The pile-top gauges are written after every other gauge column, in the colour the last of
    // those left (the first block's blue when there are no other gauges).
    if (!d.gauges.empty() && rows > 0)
        d.pileTopColour = d.red[rows - 1] ? kRed : kBlue;
    else if (nRaw > 0)
        d.pileTopColour = kBlue;
    else
        d.pileTopColour = n > 0 && d.red[std::size_t(n) - 1] ? kRed : kBlue;
    d.loadBlocks = m_pLoadBlocks = EqualLoadBlocks(rawLoads, testLoads);
    grid->SetRowsOnDemand(2, 2 + nRaw + n,
                          [grid, source](int first, int last) { source->Write(grid, first, last); });
    return true;
}

std::shared_ptr<CQEL_VZIVView::LoadBlocks> CQEL_VZIVView::EqualLoadBlocks(const std::vector<float>& rawLoads,
                                                                       const std::vector<float>& testLoads) const {
    const int nRaw = int(rawLoads.size()), n = int(testLoads.size());
    const float A = LoadDivisor();
    const int Dd = LoadDecimals();
    const double unit = std::pow(10.0, -std::clamp(Dd, 0, 30));
    // The text of row r's first cell is its control load shown (with "Y" in the first block): two
    // rows of one kind whose loads shown are the same number have the same text, any other two
    // are compared by their texts.
    auto load = [&](int r) {
        return r - 2 < nRaw ? rawLoads[std::size_t(r - 2)] / A : testLoads[std::size_t(r - 2 - nRaw)] / A;
    };
    auto sameText = [&](int a, int b) {
        if ((a - 2 < nRaw) != (b - 2 < nRaw))
            return false; // only a row of the first block ends with "Y"
        const float x = load(a), y = load(b);
        if (std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y))
            return true;
        // loads more than two units of the last decimal shown apart never show the same text
        if (std::fabs(double(x) - double(y)) > 2.0 * unit)
            return false;
        char tx[64], ty[64];
        const int nx = view::FloatTextChars(x, Dd, tx, int(sizeof tx));
        const int ny = view::FloatTextChars(y, Dd, ty, int(sizeof ty));
        if (nx >= 0 && ny >= 0)
            return nx == ny && std::memcmp(tx, ty, std::size_t(nx)) == 0;
        return view::FormatFloatText(x, Dd) == view::FormatFloatText(y, Dd);
    };
    auto blocks = std::make_shared<LoadBlocks>();
    const int rowCount = 2 + nRaw + n;
    int start = 2;
    auto close = [&](int last) {
        if (last > start) {
            blocks->first.push_back(start);
            blocks->last.push_back(last);
        }
    };
    for (int r = 3; r < rowCount; ++r)
        if (!sameText(r, r - 1)) {
            close(r - 1);
            start = r;
        }
    close(rowCount - 1);
    blocks->merged.assign(blocks->first.size(), 0);
    return blocks;
}

void CQEL_VZIVView::RefillTables(bool bFill) {
    if (!m_pGridDetail || !m_pGridSummary)
        return;
    if (!bFill) {
        ReadBack();
        return;
    }
    CQEL_VZIVDoc* doc = m_pDocument;
    ComputeReversed(true);
    const Layout l = ComputeLayout();
    CGridCtrl* grid = m_pGridDetail;
    grid->RowsRefilled();
    auto lock = doc->m_TestData.Lock();
    CTestData& rec = doc->m_TestData;
    // (read through const: a read neither copies the rows the saved record shares nor pins them)
    const std::vector<char> hidden = HiddenRows(*doc, std::as_const(rec.m_vData));
    int shown = 0;
    for (char h : hidden)
        shown += h ? 0 : 1;
    const int nRaw = int(rec.m_vRawData.size());
    if (!rec.m_vData.empty() || nRaw > 0)
        grid->SetRowCount(2 + nRaw + shown);
    if (grid->GetRowCount() < 10)
        grid->SetRowCount(23);
    UnmergeEqualCells();
    const bool table3 = (m_nTableMode & 2) != 0;
    const bool measured = doc->m_DataSetDlg.m_ConversionDlg.m_nMethod == 3 &&
                          doc->m_DataSetDlg.m_ConversionDlg.m_fEvenXiShu > 0.0f;
    // A running test's record has no minute marks (they are made when it ends or is read back):
    // the rows of a live test show the time of day in the interval column, as the live table
    // does, before and after its end.
    const bool liveMarks = doc->m_bLiveTest && !doc->m_bManualRecordDoc;
    const int n = liveMarks ? int(rec.m_vData.size()) : std::min(int(rec.m_vData.size()), int(rec.m_vMinute.size()));
    // The measured factor scales every row's load before any pressure is shown: a pressure worked
    // out again for the whole column is then the pressure of the load each row shows.
    if (table3) {
        // (the factor scales nothing unless the measured-value method has one not applied yet)
        const CConversionDlg& conv = doc->m_DataSetDlg.m_ConversionDlg;
        const bool scales =
            conv.m_nMethod == 3 && conv.m_fEvenXiShu > 0.0f && conv.m_fEvenXiShu != m_fAppliedLoadFactor;
        for (int p = 0; p < nRaw && scales; ++p)
            ApplyMeasuredFactor(rec, p, true);
        if (measured && nRaw > 0 && rec.m_vData.empty())
            m_fAppliedLoadFactor = doc->m_DataSetDlg.m_ConversionDlg.m_fEvenXiShu;
        for (int i = 0; i < n && scales; ++i)
            if (!hidden[i])
                ApplyMeasuredFactor(rec, i, false);
    }
    if (FillDetailRowsOnDemand(nRaw, n)) {
        if (table3 && measured)
            m_fAppliedLoadFactor = doc->m_DataSetDlg.m_ConversionDlg.m_fEvenXiShu;
        grid->update();
        grid->ResetScrollBars();
    } else {
        FillDetailRows(nRaw, n, hidden);
        MergeEqualCells(grid);
    }
    // The summary's heads follow the gauge groups and the unit as they are now.
    SetSummaryHead();
    FillSummaryRows();
    // Ending: the averages are never typed into.
    if (l.bCyclic)
        grid->SetColumnWidth(1, 120);
    grid->LockColumns(l.B + l.G, grid->GetColumnCount() - 1);
}

void CQEL_VZIVView::FillDetailRows(int nRaw, int n, const std::vector<char>& hidden) {
    CQEL_VZIVDoc* doc = m_pDocument;
    const Layout l = ComputeLayout();
    const float A = LoadDivisor();
    const int Dd = LoadDecimals();
    CGridCtrl* grid = m_pGridDetail;
    CTestData& rec = doc->m_TestData;
    GridItem_Struct item = CellItem(kBlue);
    const bool table3 = (m_nTableMode & 2) != 0;
    const bool measured = doc->m_DataSetDlg.m_ConversionDlg.m_nMethod == 3 &&
                          doc->m_DataSetDlg.m_ConversionDlg.m_fEvenXiShu > 0.0f;
    const bool liveMarks = doc->m_bLiveTest && !doc->m_bManualRecordDoc;
    // Rows of the first data block.
    if (table3)
        BeginRawPressurePass();
    for (int p = 0; p < nRaw; ++p) {
        const Data_Struct& row = rec.m_vRawData[p];
        const int r = 2 + p;
        int c = 0;
        item.crFgClr = kBlue;
        Put(grid, item, r, c++, view::FormatFloatText(row.m_fControlLoad / A, Dd) + QStringLiteral("Y"));
        if (l.bCyclic)
            Put(grid, item, r, c++, row.m_fControlLoad >= 0.1f ? QStringLiteral("1↑") : QStringLiteral("1↓"));
        if (m_nTableMode & 1) {
            const std::string& t = row.m_strTime;
            PutTime(grid, item, r, c++, t, m_bFullTimes != 0);
        }
        // Minutes from the first row of the block to this one, as the reports count them.
        const int interval = p == 0 ? 0 : MinutesBetween(row.m_strTime, rec.m_vRawData[0].m_strTime);
        PutInt(grid, item, r, c++, interval);
        if (table3) {
            m_fRowPressure = GetRawRowPressure(p);
            PutPressure(grid, item, r, c++, m_fRowPressure);
        }
        PutFloat(grid, item, r, c++, rec.m_vRawData[p].m_fLoad / A, Dd);
        // The first block has no load-cell values: its cells are emptied, so that nothing of a
        // column that stood there before the columns changed is left in them.
        if (!doc->m_bNoExtraPressure)
            for (int cell = 0; cell < 8; ++cell)
                if (doc->m_bExtraPressureShown[cell])
                    Put(grid, item, r, c++, QString());
        item.row = r;
        FillRawDetailAverages(grid, p, l.B + l.G, item);
    }
    EndRawPressurePass();
    // Rows without a time of their own show the one made up for them (its full time).
    const FullTimes fullTimes = rec.FullTimeTexts();
    // Test rows. The stored pressures are checked for a flat column once for the whole pass.
    m_bPressureFlat = IsPressureColumnFlat(std::as_const(rec.m_vData));
    m_bPressuresCurrent = false;
    m_bPressurePass = true;
    int r = 2 + nRaw;
    QColor colour = kBlue;
    view::CycleCount cycles;
    int minutes = 0, k = 0;
    const bool hiddenZero = l.bCyclic && !doc->m_SensorSetDlg.m_bShowZeroMinute;
    bool firstShown = true;
    for (int i = 0; i < n; ++i) {
        if (hidden[i])
            continue;
        const Data_Struct& row = rec.m_vData[i];
        const float prev = i > 0 ? rec.m_vData[i - 1].m_fControlLoad : row.m_fControlLoad;
        if (!l.bCyclic && i >= 2) {
            if (prev > row.m_fControlLoad + 0.1f)
                colour = kRed;
            else if (prev < row.m_fControlLoad - 0.1f)
                colour = kBlue;
        }
        item.crFgClr = colour;
        int c = 0;
        if (!l.bCyclic) {
            PutFloat(grid, item, r, c++, row.m_fControlLoad / A, Dd);
        } else {
            if (firstShown || row.m_fControlLoad > cycles.level + 0.1f)
                minutes = 0;
            // Cycle number and direction; with hidden minute-0 rows compare two rows back.
            const int back = hiddenZero ? 2 : 1;
            const float cmp = i >= back ? rec.m_vData[i - back].m_fControlLoad : row.m_fControlLoad;
            cycles.Next(row.m_fControlLoad, cmp, firstShown);
            PutFloat(grid, item, r, c++, cycles.level / A, Dd);
            Put(grid, item, r, c++, cycles.Text());
        }
        if (m_nTableMode & 1) {
            const QString madeUp = rec.m_vMadeUpTimes.empty()
                                       ? QString()
                                       : view::MadeUpTimeCell(rec.m_vMadeUpTimes, std::size_t(i),
                                                              fullTimes[std::size_t(i)].str(), m_bFullTimes != 0);
            if (!madeUp.isEmpty())
                Put(grid, item, r, c++, madeUp);
            else
                PutTime(grid, item, r, c++, row.m_strTime, m_bFullTimes != 0);
        }
        if (!l.bCyclic) {
            if (liveMarks)
                Put(grid, item, r, c++, Q(TimeOfDay(row.m_strTime)));
            else
                PutInt(grid, item, r, c++, rec.m_vMinute[i]);
        } else {
            if (i == 0 || Differs(row.m_fControlLoad, prev)) {
                k = 0;
            } else {
                const bool atMax = std::fabs(row.m_fControlLoad - doc->m_DataSetDlg.m_fMaxLoad) <= 0.01f;
                minutes += cycles.up ? (atMax ? rec.m_nMaxLevelTime[k] : rec.m_nLoadTime[k]) : rec.m_nUnloadTime[k];
                k = std::min(k + 1, 19);
            }
            const bool live = doc->m_bLiveTest && !doc->m_bManualRecordDoc;
            Put(grid, item, r, c++, live ? Q(TimeOfDay(row.m_strTime)) : QString::number(minutes));
        }
        if (table3) {
            m_fRowPressure = GetRowPressure(i);
            PutPressure(grid, item, r, c++, m_fRowPressure);
        }
        PutFloat(grid, item, r, c++, rec.m_vData[i].m_fLoad / A, Dd);
        if (!doc->m_bNoExtraPressure)
            for (int cell = 0; cell < 8; ++cell)
                if (doc->m_bExtraPressureShown[cell]) {
                    // A load cell without a value shows an empty cell, not the marker.
                    const float v = row.m_fPressure[cell];
                    Put(grid, item, r, c++,
                        IsNoReading(v) ? QString() : view::FormatFloatText(v / A, Dd));
                }
        item.row = r;
        FillDetailAverages(grid, i, l.B + l.G, item, l.bBoth);
        firstShown = false;
        ++r;
    }
    m_bPressurePass = false;
    if (table3 && measured)
        m_fAppliedLoadFactor = doc->m_DataSetDlg.m_ConversionDlg.m_fEvenXiShu;
    if (nRaw > 0)
        FillRawGaugeColumns(grid, item, l.B - 1);
    FillGaugeColumns(grid, item, l.B - 1, l.bBoth);
    grid->update();
}
