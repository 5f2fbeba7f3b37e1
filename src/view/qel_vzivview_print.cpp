// Printing of a test: the print commands, the page plan of a job, the table pages (detail, raw
// data, equivalent, summary) with their heads, the curve pages, the notes column of run events,
// the rebound footer under the summary table and the preview window.
//
// A job runs in passes (each print, each repaint of the preview, each page count a dialog asks
// for): OnBeginPrinting and OnEndPrinting pair once per pass, so the notes column, the footer
// rows and the printed column widths of the window's tables exist only inside a pass. The
// print-only grids live from the preparation to the end of the job, and the print choices the job
// changes are given back on every way out of it.
#include "view/qel_vzivview.h"

#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "grid/gridcell.h"
#include "grid/gridctrl.h"
#include "platform/core/oledate.h"
#include "platform/core/text.h"
#include "platform/ui/command.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/printinfo.h"
#include "platform/ui/printing.h"
#include "platform/ui/printsupport.h"
#include "print/base/printinfo_struct.h"
#include "print/printsetdlg.h"
#include "record/mathoperation.h"
#include "record/runevents.h"
#include "record/testdata.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"

#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <tuple>

using namespace gridfmt;

namespace {

constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr unsigned kLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE;

bool English() {
    return theApp.m_nLanguage == 1;
}

std::string Printf(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// A log text is a run event when, without "!" and ".", it is one of the event words.
bool IsEventWord(const std::string& text, bool* pStart) {
    std::string t;
    for (char c : text)
        if (c != '!' && c != '.')
            t += c;
    const RunEvent event = RunEventOf(t);
    *pStart = event == RunEvent::Start;
    return event != RunEvent::None;
}

// Date-times compared to the second, as their fixed-width texts.
std::string SecondText(const std::string& text) {
    platform::OleDateTime t;
    if (!t.ParseDateTime(text))
        return text;
    return t.Format(platform::kDateTimeFormat);
}

} // namespace

namespace view {

PrintRunners& GetPrintRunners() {
    static PrintRunners runners;
    return runners;
}

} // namespace view

// ---- the page plan ---------------------------------------------------------------------------

CQEL_VZIVView::PrintPlan CQEL_VZIVView::PlanPrintPages(int D, int R, int E, int S,
                                                       const PrintInfo_Struct& info, bool bEquivalentCurve) {
    PrintPlan plan;
    plan.D = D;
    plan.R = R;
    plan.E = E;
    plan.S = S;
    const int T = plan.T();
    const int q = info.m_PrintQ ? 1 : 0, g = info.m_PrintLgt ? 1 : 0;
    int qs = 0, lgq = 0, lgt = 0;
    switch (info.m_PrintLayout) {
    case 1:
        qs = T + 1, lgq = T + q + 1, lgt = T + 1;
        break;
    case 2:
        qs = T + 1, lgq = T + q + 1, lgt = T + q + 1;
        break;
    case 3:
        qs = lgq = lgt = T + 1;
        break;
    default:
        qs = T + 1, lgq = T + q + g + 1, lgt = T + q + 1;
        break;
    }
    std::set<int> pages;
    if (info.m_PrintQ)
        pages.insert(plan.nFirst[0] = qs);
    if (info.m_PrintLgQ)
        pages.insert(plan.nFirst[1] = lgq);
    if (info.m_PrintLgt)
        pages.insert(plan.nFirst[2] = lgt);
    // The equivalent curve has a place only on the page of all curves.
    if (bEquivalentCurve && info.m_PrintLayout == 3)
        pages.insert(plan.nFirst[6] = T + 1);
    plan.C = static_cast<int>(pages.size());
    plan.bTimePage = info.m_PrintT != 0;
    if (plan.bTimePage)
        plan.nFirst[3] = plan.nFirst[4] = plan.nFirst[5] = T + plan.C + 1;
    return plan;
}

PrintInfo_Struct* CQEL_VZIVView::PrintSettings() const {
    return m_pPrintSet ? &m_pPrintSet->m_PrintInfo : nullptr;
}

int CQEL_VZIVView::PrintTextPixels(const CGridCtrl* pGrid) {
    if (!pGrid)
        return 0;
    const QFont f = pGrid->OnGetFont();
    if (f.pixelSize() > 0)
        return f.pixelSize();
    const int dpi = pGrid->logicalDpiY() > 0 ? pGrid->logicalDpiY() : 96;
    return static_cast<int>(std::lround(std::max(f.pointSizeF(), 1.0) * dpi / 72.0));
}

// ---- the four steps of a job -----------------------------------------------------------------

bool CQEL_VZIVView::OnPreparePrinting() {
    PrintInfo_Struct* info = PrintSettings();
    if (!info || !m_pDocument)
        return false;
    if (m_bFullTimes) {
        m_bFullTimes = 0;
        RefillTables(true);
    }
    // The choices this job changes, given back when it ends, however it ends.
    m_SavedChoices = *info;
    m_bSavedChoices = true;
    if (m_pDocument->IsHorizontalCyclicTest()) {
        // The test prints with the table choices of its type; the others' are given back after.
        info->m_PrintDetailTableDetailTime = m_pDocument->m_DataSetDlg.m_CheckTime;
        ForceCyclicTableChoices(*info);
        // The printed raw-data table has a layout of its own for this test (its cycle column) and
        // is printed as chosen.
        info->m_PrintOriginalTable = m_SavedChoices.m_PrintOriginalTable;
    }
    if (m_pDocument->IsHorizontalTest()) {
        // A horizontal test other than the maintained-load one prints its curves as its type
        // shows them in the settings, whatever layout and curves are chosen for other tests (no
        // page of time curves, which only the maintained load has). A job of tables alone (the
        // print-one-table commands choose no curve) stays so.
        if (m_pDocument->m_InitSetDlg.m_nTestMethod != 1) {
            const bool bCurves = info->m_PrintQ || info->m_PrintLgQ || info->m_PrintLgt;
            ForceCyclicCurveChoices(*info, m_pDocument->m_InitSetDlg.m_nTestMethod);
            if (!bCurves)
                info->m_PrintQ = info->m_PrintLgQ = info->m_PrintLgt = 0;
        }
        info->m_PrintSTotleTable = 0;
    }
    // The equivalent table and curve exist only for a self-balanced test with both groups.
    bool bBoth = false;
    {
        auto lock = m_pDocument->m_SavedData.Lock();
        bBoth = m_pDocument->m_SavedData.HasBothGroups();
    }
    if (!bBoth || !IsSelfBalanced())
        info->m_pPrintComTable = 0;
    m_bPrintEquivalent = info->m_pPrintComTable != 0;

    if (!m_pDocument->PrepareTableHeads()) {
        EndPrintJob();
        return false;
    }
    FillGaugeCombo();
    if (m_pGridDetail && m_pGridDetail->GetRowCount() > m_pGridDetail->GetFixedRowCount())
        m_pGridDetail->EnsureVisible(m_pGridDetail->GetFixedRowCount(), 0);

    if (info->m_PrintOriginalTable) {
        if (m_pDocument->IsDBJ1560Standard())
            info->m_PrintOriginalTableRealInterval = 0;
        if (!m_pGridRecord)
            BuildRecordTable();
    }
    if (m_bPrintEquivalent && !m_pGridEquivalent)
        BuildEquivalentTable();
    return true;
}

TableHead_Struct* CQEL_VZIVView::PrintedTableHead(int nKind) {
    CQEL_VZIVDoc* doc = m_pDocument;
    switch (nKind) {
    case 0:
        return m_pPrintSet->m_bDetailHead ? &doc->m_HeadXB : nullptr;
    case 1:
        return m_pPrintSet->m_bTotalHead ? &doc->m_HeadZB : nullptr;
    case 3:
        return m_pPrintSet->m_bOriginalHead ? &doc->m_HeadYS : nullptr;
    case 4:
        return &doc->m_HeadXB; // the equivalent table always prints the detail table's head
    default:
        return nullptr;
    }
}

void CQEL_VZIVView::OnBeginPrinting(QPrinter& printer, CPrintInfo& pInfo) {
    PrintInfo_Struct* info = PrintSettings();
    if (!info || !m_pPrintSet)
        return;
    CQEL_VZIVDoc* doc = m_pDocument;
    const bool horizontal = doc->IsHorizontalTest();
    m_fPrintLeftMargin = static_cast<float>(info->m_nMarginLeft);

    GridPrintSet_Struct grid;
    grid.m_bHeader = info->m_HeadPrint ? 1 : 0;
    grid.m_strHeader = QString::fromStdString(info->m_HeadStr);
    grid.m_nHeaderAlign = m_pPrintSet->m_nphloc;
    grid.m_nHeaderSize = m_pPrintSet->m_nphhei;
    grid.m_bFooter = info->m_FootPrint ? 1 : 0;
    grid.m_strFooter = QString::fromStdString(info->m_FootStr);
    grid.m_nFooterAlign = m_pPrintSet->m_npfloc;
    grid.m_nFooterSize = m_pPrintSet->m_npfhei;
    grid.m_bPageNumber = info->m_PagenumPrint ? 1 : 0;
    grid.m_nPageNumberStyle = info->m_PagenumType;
    grid.m_nPageNumberAlign = info->m_PagenumPosition;
    grid.m_nMarginLeft = info->m_nMarginLeft;
    grid.m_nMarginTop = info->m_nMarginTop;
    grid.m_nMarginRight = info->m_nMarginRight;
    grid.m_nMarginBottom = info->m_nMarginBottom;
    grid.m_bRemarkRows = m_pPrintSet->m_bTotalReback ? 1 : 0;

    GraphPrintSet_Struct curves;
    curves.m_bHeader = info->m_HeadPrint != 0;
    curves.m_strHeader = info->m_HeadStr;
    curves.m_nHeaderAlign = m_pPrintSet->m_nphloc;
    curves.m_nHeaderSize = m_pPrintSet->m_nphhei;
    curves.m_bFooter = info->m_FootPrint != 0;
    curves.m_strFooter = info->m_FootStr;
    curves.m_nFooterAlign = m_pPrintSet->m_npfloc;
    curves.m_nFooterSize = m_pPrintSet->m_npfhei;
    curves.m_bPageNumber = info->m_PagenumPrint != 0;
    curves.m_nPageNumberStyle = info->m_PagenumType;
    curves.m_nPageNumberAlign = info->m_PagenumPosition;
    curves.m_nMarginLeft = info->m_nMarginLeft;
    curves.m_nMarginTop = info->m_nMarginTop;
    curves.m_nMarginRight = info->m_nMarginRight;
    curves.m_nMarginBottom = info->m_nMarginBottom;

    // The tables of the job, with the columns and rows that exist only on paper.
    const QString notesHead = QStringLiteral("备注");
    const bool printRecord = m_pGridRecord && info->m_PrintOriginalTable;
    const bool printEquivalent = m_pGridEquivalent && m_bPrintEquivalent;
    const bool printDetail = m_pGridDetail && info->m_PrintDetailTable;
    const bool printSummary = m_pGridSummary && info->m_PrintTotleTable;
    // The screen's detail and summary tables are stretched to fill the window: on paper their
    // columns are as wide as their texts, so that a table's scale does not follow the window's
    // width. The screen widths come back at the end of the pass.
    for (const auto& [k, g, on] :
         {std::tuple{0, m_pGridDetail, printDetail}, std::tuple{1, m_pGridSummary, printSummary}})
        if (on && m_vScreenColumnWidths[k].empty()) {
            for (int c = 0; c < g->GetColumnCount(); ++c)
                m_vScreenColumnWidths[k].push_back(g->GetColumnWidth(c));
            FitPrintColumnWidths(g);
        }
    if (printRecord) {
        if (doc->IsDBJ1560Standard())
            info->m_PrintOriginalTableRealInterval = 0;
        if (info->m_PrintOriginalTableRemark)
            AddNotesColumn(m_pGridRecord, true, notesHead, 2);
    }
    if (printDetail && info->m_PrintDetailTableRemark) {
        const int first = 2 + static_cast<int>(doc->m_TestData.m_vRawData.size());
        AddNotesColumn(m_pGridDetail, !English(), English() ? QStringLiteral("notes") : notesHead, first);
    }
    if (printSummary && m_pPrintSet->m_bTotalReback && !horizontal) {
        // The rebound line prints at the table's size: a table narrower than it is widened.
        m_nFooterRows = AddReboundFooter();
        m_pGridSummary->FitPrintedRowLines(m_pGridSummary->GetRowCount() - m_nFooterRows);
    }
    // The head blocks of the job, over its tables and on its curve pages, print in one size: the
    // head size of the settings (points). Each table prints at the largest scale its page allows,
    // its numbers no larger than the heads: a narrow table is not blown up past the job's text.
    m_fPrintHeadPoints = info->m_npheadhei > 0.0f ? info->m_npheadhei : 12.0f;
    for (const auto& [g, on] : {std::pair{m_pGridRecord, printRecord}, std::pair{m_pGridEquivalent, printEquivalent},
                                std::pair{m_pGridDetail, printDetail}, std::pair{m_pGridSummary, printSummary}})
        if (on)
            g->SetPrintScaleLimit(m_fPrintHeadPoints / std::max(PrintTextPixels(g), 1));
    // A table whose first page prints a tall head keeps room for it on that page.
    const int reserve = GridPrintSet_Struct().m_nFirstPageReserve;
    auto start = [&](CGridCtrl* g, int kind) {
        grid.m_nTableKind = kind;
        const TableHead_Struct* head = PrintedTableHead(kind);
        int rows = 0, rowHeight = 20;
        if (head) {
            // The block as it will print over the table: its values, its font and its lines
            // over the table's width.
            SetupPrintHead(*head);
            FillCustomHeadValues();
            m_fPrintUnitPoints = g->PrintPointsPerUnit(printer, grid.m_nMarginLeft, grid.m_nMarginRight);
            rowHeight = HeadRowHeight();
            LayTableHead(CreatePrintFont(3), static_cast<int>(g->GetVirtualWidth()), &rows);
            m_fPrintUnitPoints = 0.0;
        }
        g->SetPrintSet(grid);
        g->SetFirstPageReserve(reserve + HeadDrop(rows, rowHeight));
        g->SetPrintSetDlg(m_pPrintSet);
        g->ClearPageCount();
        g->OnBeginPrinting(&printer, &pInfo);
        return g->GetPageCount();
    };
    int D = 0, R = 0, E = 0, S = 0;
    if (printRecord) {
        R = start(m_pGridRecord, 3);
        if (R == 0)
            R = m_nRecordPages;
        else if (m_nRecordPages == 0)
            m_nRecordPages = R;
    } else if (m_pGridRecord) {
        m_pGridRecord->ClearPageCount();
    }
    if (printEquivalent) {
        E = start(m_pGridEquivalent, 4);
        if (E == 0)
            E = m_nEquivalentPages;
        else if (m_nEquivalentPages == 0)
            m_nEquivalentPages = E;
    } else if (m_pGridEquivalent) {
        m_pGridEquivalent->ClearPageCount();
    }
    if (printDetail)
        D = start(m_pGridDetail, 0);
    else if (m_pGridDetail)
        m_pGridDetail->ClearPageCount();
    if (printSummary)
        S = start(m_pGridSummary, 1);
    else if (m_pGridSummary)
        m_pGridSummary->ClearPageCount();
    const bool twoGroups =
        theApp.GetMainFrame() ? theApp.GetMainFrame()->m_bPrintTwoGroups != 0 : m_nFooterRows == 3;
    for (CGridCtrl* g : {m_pGridDetail, m_pGridRecord, m_pGridEquivalent, m_pGridSummary})
        if (g) {
            GridPrintJob_Struct job;
            job.m_bHorizontalTest = horizontal;
            job.m_bTwoGroups = twoGroups;
            job.m_nDetailPageCount = D;
            g->SetPrintJob(job);
        }

    m_PrintPlan = PlanPrintPages(D, R, E, S, *info, m_bPrintEquivalent && m_pGridEquivalent);
    // With four curve tabs the equivalent Q-s curve is drawn by the fourth curve (the s-t slot,
    // which shows no s-t curve then): that curve takes the page planned for the equivalent curve,
    // and prints its s-t curve from the record on the time page, as the report's pictures have it.
    if (m_PrintPlan.nFirst[6] > 0 && GetCurveTabCount() == 4) {
        m_PrintPlan.nTimeSt = m_PrintPlan.bTimePage ? m_PrintPlan.nFirst[3] : 0;
        m_PrintPlan.nFirst[3] = m_PrintPlan.nFirst[6];
        m_PrintPlan.nFirst[6] = 0;
    }
    pInfo.SetMaxPage(std::max(m_PrintPlan.Total(), 1));
    if (m_pGridRecord)
        m_pGridRecord->SetFirstPage(D + 1);
    if (m_pGridEquivalent)
        m_pGridEquivalent->SetFirstPage(D + R + 1);
    if (m_pGridDetail)
        m_pGridDetail->SetFirstPage(1);
    if (m_pGridSummary)
        m_pGridSummary->SetFirstPage(D + R + E + 1);
    for (int i = 0; i < 7; ++i)
        if (m_Graph[i] && m_PrintPlan.nFirst[i] > 0) {
            m_Graph[i]->SetPrintSet(curves);
            m_Graph[i]->UpdateStyle();
            m_Graph[i]->SetFirstPage(m_PrintPlan.nFirst[i]);
        }
    m_bCurvesPrepared = false;
}

void CQEL_VZIVView::OnPrint(QPainter& dc, CPrintInfo& info) {
    PrintInfo_Struct* set = PrintSettings();
    if (!set || !m_pPrintSet)
        return;
    m_bPagesKnown = true;
    dc.setBackgroundMode(Qt::TransparentMode);
    const PrintPlan& plan = m_PrintPlan;
    const int p = info.m_nCurPage;
    const int D = plan.D, R = plan.R, E = plan.E, S = plan.S;
    // Curve pages are numbered from the job's first curve page.
    if (m_pPrintSet->m_nCurveStartPage == -1)
        m_pPrintSet->m_nCurveStartPage = plan.T() + 1;
    CQEL_VZIVDoc* doc = m_pDocument;

    auto tablePage = [&](CGridCtrl* g, int nFirstPage, int nHeadKind, int nGridKind) {
        g->PrintHeader(&dc, &info);
        const TableHead_Struct* head = PrintedTableHead(nGridKind);
        if (p == nFirstPage && head) {
            m_nPrintTableKind = nHeadKind;
            SetupPrintHead(*head);
            FillCustomHeadValues();
            m_fPrintUnitPoints = g->GetPrintPointsPerUnit();
            m_nHeadRowHeight = HeadRowHeight();
            // The head block stands over the table, as wide as it.
            m_nHeadWidth = static_cast<int>(g->GetVirtualWidth());
            LayTableHead(CreatePrintFont(3), m_nHeadWidth, &m_nHeadLines);
            PrintTableTitle(&info, dc);
            m_fPrintUnitPoints = 0.0;
            m_nHeadRowHeight = 20;
            m_nHeadLines = -1;
            m_nHeadWidth = 0;
        }
        GridPrintJob_Struct job;
        job.m_bHorizontalTest = doc->IsHorizontalTest();
        job.m_bTwoGroups = m_nFooterRows == 3;
        job.m_nDetailPageCount = D;
        g->SetPrintJob(job);
        g->OnPrint(&dc, &info);
    };
    if (set->m_PrintDetailTable && m_pGridDetail && p <= D) {
        tablePage(m_pGridDetail, 1, 1, 0);
        return;
    }
    if (set->m_PrintOriginalTable && m_pGridRecord && p <= D + R) {
        tablePage(m_pGridRecord, D + 1, 3, 3);
        return;
    }
    if (m_bPrintEquivalent && m_pGridEquivalent && p <= D + R + E) {
        tablePage(m_pGridEquivalent, D + R + 1, 4, 4);
        return;
    }
    if (set->m_PrintTotleTable && m_pGridSummary && p <= D + R + E + S) {
        tablePage(m_pGridSummary, D + R + E + 1, 0, 1);
        return;
    }

    // Curve pages: each curve prints on its own page only.
    if (!m_bCurvesPrepared) {
        for (int i = 0; i < 7; ++i)
            if (m_Graph[i] && plan.nFirst[i] > 0) {
                dc.save();
                m_Graph[i]->PreparePrinting(&dc, &info);
                dc.restore();
            }
        m_bCurvesPrepared = true;
    }
    const int order[7][2] = {{0, 0}, {2, 2}, {1, 1}, {6, 5}, {3, 4}, {4, 4}, {5, 4}};
    const QColor pen = QColor(GetRValue(m_pPrintSet->m_PenColor), GetGValue(m_pPrintSet->m_PenColor),
                              GetBValue(m_pPrintSet->m_PenColor));
    // Several curves share a page (the time curves, the curves of one layout page): the page's
    // header and footer are drawn once, not once per curve on top of each other.
    bool bHeaderDrawn = false, bFooterDrawn = false;
    auto printCurve = [&](CGraph* g, int nPartKind) {
        dc.save();
        m_nPrintTableKind = 2;
        SetupPrintHead(doc->m_HeadQX);
        if (g->PrintPageHeader(&dc, &info, !bHeaderDrawn))
            bHeaderDrawn = true;
        g->m_nPrintPartKind = nPartKind;
        g->m_bSkipPageFooter = bFooterDrawn;
        g->PrintCurvePage(&dc, &info, 3, set->m_PrintQ != 0, set->m_PrintLgQ != 0, set->m_PrintLgt != 0,
                          m_pPrintSet->m_PenStyle, m_pPrintSet->m_PenWidth, pen);
        bFooterDrawn = bFooterDrawn || g->m_bPageFooterPrinted;
        g->m_bSkipPageFooter = false;
        dc.restore();
    };
    for (const auto& o : order) {
        CGraph* g = m_Graph[o[0]];
        if (!g || plan.nFirst[o[0]] == 0)
            continue;
        printCurve(g, o[1]);
        if (o[0] == 3 && plan.nTimeSt > 0 && p == plan.nTimeSt)
            PrintTimeStPane(*g, [&] { printCurve(g, o[1]); });
    }
}

void CQEL_VZIVView::PrintTimeStPane(CGraph& g, const std::function<void()>& print) {
    // The slot draws its s-t curve as it does with every curve tab shown, on the time page, from
    // scales of its own: the equivalent curve's scales (the operator's among them) and its series
    // are the slot's again afterwards.
    struct Scales {
        bool bRescale, bFixedAxis, bUserAxis;
        int nDirection, nDecades;
        float f[14];
    };
    auto fields = [](CGraph& c) {
        return std::array<float*, 14>{&c.m_fXMax, &c.m_fXMin, &c.m_fYMax, &c.m_fYMin, &c.m_fYSpan, &c.m_fLgXMin,
                                      &c.m_fAutoYMin, &c.m_fDispLabelMax, &c.m_fDispLabelMin, &c.m_fLoadLabelMax,
                                      &c.m_fXDataMax, &c.m_fYDataMax, &c.m_fYDataMin, &c.m_fLoadDivisor};
    };
    Scales kept{g.m_bRescale, g.m_bFixedAxis, g.m_bUserAxis, g.m_nDirection, g.m_nDecades, {}};
    {
        const auto f = fields(g);
        for (std::size_t i = 0; i < f.size(); ++i)
            kept.f[i] = *f[i];
    }
    const int firstPage = g.m_nFirstPage;
    const int tabOverride = m_nTabCountOverride;
    m_nTabCountOverride = 7;
    g.m_bRescale = true;
    g.SetFirstPage(m_PrintPlan.nTimeSt);
    print();
    g.SetFirstPage(firstPage);
    m_nTabCountOverride = tabOverride;
    if (g.m_pRecord)
        g.BuildSeries(g.m_pRecord);
    g.m_bRescale = kept.bRescale;
    g.m_bFixedAxis = kept.bFixedAxis;
    g.m_bUserAxis = kept.bUserAxis;
    g.m_nDirection = kept.nDirection;
    g.m_nDecades = kept.nDecades;
    const auto f = fields(g);
    for (std::size_t i = 0; i < f.size(); ++i)
        *f[i] = kept.f[i];
}

void CQEL_VZIVView::OnEndPrinting() {
    for (CGridCtrl* g : {m_pGridRecord, m_pGridEquivalent, m_pGridDetail, m_pGridSummary})
        if (g)
            g->OnEndPrinting(nullptr, nullptr);
    CGridCtrl* notes[2] = {m_pGridDetail, m_pGridRecord};
    for (int k = 0; k < 2; ++k) {
        if (m_nNotesCols[k] >= 0 && notes[k]) {
            notes[k]->UnmergeCells(0, m_nNotesCols[k]);
            notes[k]->DeleteColumn(m_nNotesCols[k]);
        }
        m_nNotesCols[k] = -1;
    }
    if (m_pGridSummary)
        for (; m_nFooterRows > 0; --m_nFooterRows)
            m_pGridSummary->DeleteRow(m_pGridSummary->GetRowCount() - 1);
    m_nFooterRows = 0;
    for (int k = 0; k < 2; ++k) {
        CGridCtrl* g = k == 0 ? m_pGridDetail : m_pGridSummary;
        std::vector<int>& widths = m_vScreenColumnWidths[k];
        if (g && static_cast<int>(widths.size()) == g->GetColumnCount()) {
            for (int c = 0; c < g->GetColumnCount(); ++c)
                g->SetColumnWidth(c, widths[c]);
            g->update();
        }
        widths.clear();
    }
    if (m_pPrintSet)
        m_pPrintSet->m_nCurveStartPage = -1;
}

void CQEL_VZIVView::EndPrintJob() {
    delete m_pGridRecord;
    m_pGridRecord = nullptr;
    delete m_pGridEquivalent;
    m_pGridEquivalent = nullptr;
    if (PrintInfo_Struct* info = PrintSettings(); info && m_bSavedChoices) {
        info->m_PrintLgt = m_SavedChoices.m_PrintLgt;
        info->m_PrintSTotleTable = m_SavedChoices.m_PrintSTotleTable;
        info->m_PrintT = m_SavedChoices.m_PrintT;
        info->m_PrintQ = m_SavedChoices.m_PrintQ;
        info->m_PrintLgQ = m_SavedChoices.m_PrintLgQ;
        info->m_PrintLayout = m_SavedChoices.m_PrintLayout;
        info->m_PrintPerClassSettlement = m_SavedChoices.m_PrintPerClassSettlement;
        info->m_pPrintComTable = m_SavedChoices.m_pPrintComTable;
        KeepOwnTableChoices(*info, m_SavedChoices);
        info->m_PrintDetailTableDetailTime = m_SavedChoices.m_PrintDetailTableDetailTime;
        // A DBJ15-60 test prints its raw data without actual intervals; the column stays chosen
        // for the tests printed after it.
        info->m_PrintOriginalTableRealInterval = m_SavedChoices.m_PrintOriginalTableRealInterval;
    }
    m_bSavedChoices = false;
    m_bPrintEquivalent = false;
    m_fPrintHeadPoints = 0.0;
    for (CGridCtrl* g : {m_pGridDetail, m_pGridSummary})
        if (g)
            g->SetPrintScaleLimit(0.0);
}

// ---- running a job ---------------------------------------------------------------------------

bool CQEL_VZIVView::RunPrintJob(int nTarget, const QString& strPdf) {
    if (!OnPreparePrinting())
        return false;
    // The menus and the tool bar are hidden while the job runs.
    CMainFrame* frame = theApp.GetMainFrame();
    if (frame && frame->m_wndToolBar && !frame->m_wndToolBar->isHidden()) {
        frame->ToggleMenuBar();
        m_bMenusHidden = true;
    }
    CPrintInfo info;
    info.m_bPreview = nTarget == kPrintPreview;
    platform::PrintJob job(
        [this, &info](QPainter& dc, QPrinter&, int nPage) {
            info.m_nCurPage = nPage;
            OnPrint(dc, info);
        },
        [this](QPrinter&) { return m_PrintPlan.Total(); });
    if (!job.IsValid()) { // no print support: nothing is printed, the window stays as it was
        if (m_bMenusHidden && frame) {
            frame->ToggleMenuBar();
            m_bMenusHidden = false;
        }
        platform::MessageBox(
            this,
            (English() ? QStringLiteral("Printing is not available: ") : QStringLiteral("无法打印：")) +
                job.ErrorText(),
            English() ? QStringLiteral("Warning") : QStringLiteral("警告"), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    job.SetPassHooks([this, &info](QPrinter& printer) { OnBeginPrinting(printer, info); },
                     [this](QPrinter&) { OnEndPrinting(); });
    // The pages carry their own margins.
    job.SetMargins(QMarginsF(0, 0, 0, 0));
    job.SetDocumentName(QFileInfo(QString::fromStdString(m_pDocument->GetPathName())).completeBaseName());
    const view::PrintRunners& runners = view::GetPrintRunners();
    if (runners.setupPrinter)
        runners.setupPrinter(job.Printer());
    bool bPrinted = false;
    switch (nTarget) {
    case kPrintWithDialog:
        if (runners.printDialog)
            bPrinted = runners.printDialog(job.Printer(), std::max(job.PageCount(), 1)) && job.Print();
        else
            bPrinted = job.PrintWithDialog(this);
        break;
    case kPrintDirect:
        bPrinted = job.Print();
        break;
    case kPrintPreview: {
        QDialog* window = CreatePreviewWindow(job);
        if (runners.showPreview)
            runners.showPreview(*window);
        else
            window->exec();
        bPrinted = window->result() == QDialog::Accepted;
        delete window;
        break;
    }
    default:
        bPrinted = job.PrintToPdf(strPdf);
        break;
    }
    EndPrintJob();
    if (m_bMenusHidden && frame) {
        frame->ToggleMenuBar();
        m_bMenusHidden = false;
    }
    return bPrinted;
}

QSize view::PreviewWindowSize(const QSize& room) {
    return QSize(900, 1000).boundedTo(room.expandedTo(QSize(1, 1)));
}

QDialog* CQEL_VZIVView::CreatePreviewWindow(platform::PrintJob& job) {
    auto* window = new QDialog(this);
    window->setWindowTitle(English() ? QStringLiteral("Print preview") : QStringLiteral("打印预览"));
    window->setObjectName(QStringLiteral("printPreview"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("59394"));
    const platform::printsupport::Functions* support = platform::printsupport::Load();
    QWidget* preview =
        support->newPreviewWidget(job.Printer(), window, [&job](QPrinter& printer) { job.PrintTo(printer); });
    preview->setObjectName(QStringLiteral("previewPages"));
    layout->addWidget(bar);
    layout->addWidget(preview, 1);
    // A field laptop's screen is lower than the preview's size: the window, with a frame as the
    // view's window has, keeps within the screen's free area, centred over the view's window.
    if (const QScreen* screen = this->screen()) {
        const QWidget* top = this->window();
        const QRect free = screen->availableGeometry();
        const QSize frame = top->frameGeometry().size() - top->geometry().size();
        const QSize size = view::PreviewWindowSize(free.size() - frame);
        window->resize(size);
        const QSize outer = size + frame;
        const QPoint centre = top->isVisible() ? top->frameGeometry().center() : free.center();
        const int x =
            std::max(free.left(), std::min(centre.x() - outer.width() / 2, free.right() + 1 - outer.width()));
        const int y = std::max(free.top(),
                               std::min(centre.y() - outer.height() / 2, free.bottom() + 1 - outer.height()));
        window->move(x, y);
    } else {
        window->resize(view::PreviewWindowSize(QSize(900, 1000)));
    }
    using platform::printsupport::PreviewCommand;
    auto command = [support, preview](PreviewCommand c) {
        return [support, preview, c] { support->previewCommand(preview, c); };
    };
    struct Button {
        int id;
        const char* zh;
        const char* en;
    };
    const Button buttons[] = {{58116, "打印...", "print..."}, {58114, "下一页", "Next page"},
                              {58115, "上一页", "Last page"}, {58113, "两页", "Two pages"},
                              {58117, "放大", "Enlarge"},     {58118, "缩小", "Narrow"},
                              {58112, "关闭", "Close"}};
    for (const Button& b : buttons) {
        QAction* a = bar->addAction(QString::fromUtf8(English() ? b.en : b.zh));
        a->setObjectName(QString::number(b.id));
        switch (b.id) {
        case 58116:
            connect(a, &QAction::triggered, window, [window, &job] {
                const view::PrintRunners& runners = view::GetPrintRunners();
                const bool ok = runners.printDialog
                                    ? runners.printDialog(job.Printer(), std::max(job.PageCount(), 1))
                                    : job.ChoosePrinter(window);
                if (ok && job.Print())
                    window->accept();
            });
            break;
        case 58114:
            connect(a, &QAction::triggered, preview, command(PreviewCommand::NextPage));
            break;
        case 58115:
            connect(a, &QAction::triggered, preview, command(PreviewCommand::PreviousPage));
            break;
        case 58113:
            // One page at a time; the two-page view is not offered.
            a->setVisible(false);
            break;
        case 58117:
            connect(a, &QAction::triggered, preview, command(PreviewCommand::ZoomIn));
            break;
        case 58118:
            connect(a, &QAction::triggered, preview, command(PreviewCommand::ZoomOut));
            break;
        default:
            connect(a, &QAction::triggered, window, &QDialog::reject);
            break;
        }
    }
    return window;
}

void CQEL_VZIVView::OnFilePrint() {
    RunPrintJob(kPrintWithDialog);
}

void CQEL_VZIVView::OnFilePrintDirect() {
    RunPrintJob(kPrintDirect);
}

void CQEL_VZIVView::OnFilePrintPreview() {
    RunPrintJob(kPrintPreview);
}

bool CQEL_VZIVView::DoFilePrint() {
    return RunPrintJob(kPrintWithDialog);
}

namespace {
// Detail, summary, s-lgQ, s-lgt, Q-s choices of the Print>> items.
void SelectOnly(PrintInfo_Struct* info, int detail, int summary, int lgq, int lgt, int qs) {
    if (!info)
        return;
    info->m_PrintDetailTable = detail;
    info->m_PrintTotleTable = summary;
    info->m_PrintLgQ = lgq;
    info->m_PrintLgt = lgt;
    info->m_PrintQ = qs;
}
} // namespace

void CQEL_VZIVView::OnPrintQs() {
    SelectOnly(PrintSettings(), 0, 0, 0, 0, 1);
    OnFilePrint();
}

void CQEL_VZIVView::OnPrintSlgQ() {
    SelectOnly(PrintSettings(), 0, 0, 1, 0, 0);
    OnFilePrint();
}

void CQEL_VZIVView::OnPrintSlgt() {
    SelectOnly(PrintSettings(), 0, 0, 0, 1, 0);
    OnFilePrint();
}

void CQEL_VZIVView::OnPrintSummaryTable() {
    SelectOnly(PrintSettings(), 0, 1, 0, 0, 0);
    OnFilePrint();
}

void CQEL_VZIVView::OnPrintDetailTable() {
    SelectOnly(PrintSettings(), 1, 0, 0, 0, 0);
    OnFilePrint();
}

namespace {
bool IsPrintCommand(unsigned nID) {
    return (nID >= 57607 && nID <= 57609) || (nID >= 32841 && nID <= 32845);
}
} // namespace

bool CQEL_VZIVView::OnCmdMsg(unsigned nID, platform::CCmdUI* pCmdUI) {
    if (!pCmdUI && IsPrintCommand(nID)) {
        switch (nID) {
        case 57607:
            OnFilePrint();
            break;
        case 57608:
            OnFilePrintDirect();
            break;
        case 57609:
            OnFilePrintPreview();
            break;
        case 32841:
            OnPrintQs();
            break;
        case 32842:
            OnPrintSlgQ();
            break;
        case 32843:
            OnPrintSlgt();
            break;
        case 32844:
            OnPrintSummaryTable();
            break;
        default:
            OnPrintDetailTable();
            break;
        }
        return true;
    }
    return CResizableFormView::OnCmdMsg(nID, pCmdUI);
}

bool CQEL_VZIVView::HasCommandHandler(unsigned nID) const {
    return IsPrintCommand(nID) || CResizableFormView::HasCommandHandler(nID);
}

// ---- notes column and rebound footer ---------------------------------------------------------

std::vector<QString> CQEL_VZIVView::RowNotes(int nRows) const {
    std::vector<QString> notes(std::max(nRows, 0));
    if (nRows <= 0)
        return notes;
    std::vector<std::string> t;
    {
        const CTestData& rec = m_pDocument->m_TestData;
        auto lock = rec.Lock();
        const FullTimes full = rec.FullTimeTexts();
        for (std::size_t i = 0; i < full.size(); ++i)
            t.push_back(SecondText(full[i]));
    }
    struct Event {
        std::string time;
        std::string text;
        bool bStart = false;
    };
    std::vector<Event> events;
    {
        const CTestData& saved = m_pDocument->m_SavedData;
        auto lock = saved.Lock();
        for (const Log_Struct& e : saved.m_vLog) {
            if (e.m_nKind < 0 || e.m_nKind > 3)
                continue;
            Event ev;
            ev.text =
                platform::text::GbkToUtf8(std::string(e.m_szText, strnlen(e.m_szText, sizeof e.m_szText)));
            if (!IsEventWord(ev.text, &ev.bStart))
                continue;
            ev.time = e.m_Time.Format(platform::kDateTimeFormat);
            events.push_back(ev);
        }
    }
    const int nTimes = static_cast<int>(t.size());
    const bool cyclic = m_pDocument->IsHorizontalCyclicTest();
    const bool zeroShown = m_pDocument->m_SensorSetDlg.m_bShowZeroMinute != 0;
    auto add = [&](int row, const std::string& text) {
        if (!notes[row].isEmpty())
            notes[row] += QLatin1Char(';');
        notes[row] += QString::fromStdString(text);
    };
    for (int i = 0; i < nRows; ++i) {
        if (i == 0) {
            const int firstIndex = cyclic && zeroShown ? 1 : 0;
            for (const Event& e : events) {
                if (nTimes > 1 && e.time >= t[1])
                    break;
                if (e.bStart || (firstIndex < nTimes && e.time < t[firstIndex]))
                    add(0, e.text);
            }
            continue;
        }
        int lo = i - 1, hi = i;
        if (cyclic && !zeroShown) {
            lo = 2 * i - 2;
            hi = 2 * i;
        }
        if (hi >= nTimes)
            continue;
        for (const Event& e : events) {
            if (!(cyclic && !zeroShown) && i + 1 < nTimes && e.time >= t[i + 1])
                break;
            if (!e.bStart && e.time >= t[lo] && e.time < t[hi])
                add(i, e.text);
        }
    }
    return notes;
}

void CQEL_VZIVView::AddNotesColumn(CGridCtrl* pGrid, bool bFill, const QString& strHead, int nFirstRow) {
    if (!pGrid)
        return;
    const int k = pGrid == m_pGridDetail ? 0 : 1;
    if (m_nNotesCols[k] >= 0)
        return; // already there in this pass
    const int col = pGrid->InsertColumn(strHead, kCentred);
    if (col < 0)
        return;
    m_nNotesCols[k] = col;
    pGrid->SetColumnWidth(col, 120);
    pGrid->SetItemText(0, col, strHead);
    for (int r = 0; r < pGrid->GetRowCount(); ++r)
        pGrid->SetItemFormat(r, col, kCentred);
    if (pGrid->GetFixedRowCount() >= 2)
        pGrid->JoinCells(0, col, 1, 0);
    pGrid->SetItemState(0, col, pGrid->GetItemState(0, col) | CGridCell::StateReadOnly);
    if (!bFill)
        return;
    const int rows = pGrid->GetRowCount() - nFirstRow;
    const std::vector<QString> notes = RowNotes(rows);
    for (int i = 0; i < rows; ++i)
        if (!notes[i].isEmpty())
            pGrid->SetItemText(nFirstRow + i, col, notes[i]);
}

CQEL_VZIVView::Rebound CQEL_VZIVView::ComputeRebound(const std::vector<Ztable_Struct>& table) {
    // The rule of the reports' rebound row, so that paper and reports give the same figures: the
    // largest cumulative displacement above 0 (0 when none is), the last one, both in hundredths
    // as they print, and no ratio without a maximum.
    Rebound r;
    if (table.empty())
        return r;
    float max = 0.0f;
    for (const Ztable_Struct& z : table)
        if (max < z.m_fTotalDisp)
            max = z.m_fTotalDisp + 0.000052f;
    const float last = table.back().m_fTotalDisp + 0.000052f;
    const int A = ScaleToInt(max, 2);
    const int B = ScaleToInt(last, 2);
    r.fMax = max;
    r.fRebound = static_cast<float>(A - B) / 100.0f;
    r.fRatio = (max == 0.0f || A == 0) ? 0.0 : r.fRebound / (static_cast<float>(A) / 100.0f) * 100.0f;
    return r;
}

int CQEL_VZIVView::AddReboundFooter() {
    CGridCtrl* g = m_pGridSummary;
    if (!g)
        return 0;
    CQEL_VZIVDoc* doc = m_pDocument;
    CMainFrame* frame = theApp.GetMainFrame();
    if (frame)
        frame->m_bPrintTwoGroups = 0;
    std::vector<Ztable_Struct> first, second;
    bool both = false;
    {
        const CTestData& rec = doc->m_TestData;
        auto lock = rec.Lock();
        both = rec.HasBothGroups();
        first = rec.m_vZtable;
        second = rec.m_vZtableB;
    }
    bool upward = false;
    for (int ch = 0; ch < 16; ++ch)
        upward = upward || doc->GetChannelDirection(ch) == 0;
    auto addRow = [&](const std::string& label, const Rebound& v, bool bCentreLabels) {
        const int r = g->InsertRow(QString());
        if (r < 0)
            return;
        auto number = [](double value) {
            std::string text = Printf("%-.2f", value);
            DropNegativeZero(text); // 0.00, never -0.00
            return text;
        };
        const std::string texts[6] = {label + ":",
                                      number(v.fMax) + " mm",
                                      g_strMaxRebound + ":",
                                      number(v.fRebound) + " mm",
                                      g_strReboundRate + ":",
                                      number(v.fRatio) + " %"};
        for (int c = 0; c < 6 && c < g->GetColumnCount(); ++c) {
            g->SetItemText(r, c, QString::fromStdString(texts[c]));
            const bool value = c % 2 == 1;
            if (value)
                g->SetItemFormat(r, c, kLeft);
            else if (bCentreLabels)
                g->SetItemFormat(r, c, kCentred);
        }
    };
    if (both) {
        // Both maxima as the summary above them shows them (rounded, not cut at the second
        // decimal), so that the rebound rows agree with the table and with the other reports.
        addRow(g_strMaxUpward, ComputeRebound(second), false);
        addRow(g_strMaxDownward, ComputeRebound(first), false);
        const int r = g->InsertRow(QString());
        if (r >= 0)
            for (int c = 0; c < g->GetColumnCount(); ++c)
                if (CGridCell* cell = g->GetCell(r, c))
                    cell->m_nCovered = 1;
        if (frame)
            frame->m_bPrintTwoGroups = 1;
        return r >= 0 ? 3 : 2;
    }
    std::string label;
    if (IsSelfBalanced())
        label = upward ? g_strMaxUpward : g_strMaxDownward;
    else
        label = upward ? g_strMaxUpPull : g_strMaxSettlement;
    const std::vector<Ztable_Struct>& table = first.empty() && !second.empty() ? second : first;
    addRow(label, ComputeRebound(table), true);
    return 1;
}
