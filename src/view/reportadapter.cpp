#include "view/reportadapter.h"

#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "print/printsetdlg.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QImage>
#include <QTabBar>

namespace {

bool EndsWith(const std::string& s, const char* tail) {
    const std::string t(tail);
    if (s.size() < t.size())
        return false;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - t.size() + i])) != t[i])
            return false;
    return true;
}

} // namespace

PrintInfo_Struct& CViewReportAdapter::PrintSettings() {
    if (m_pView && m_pView->m_pPrintSet)
        return m_pView->m_pPrintSet->m_PrintInfo;
    if (CMainFrame* frame = theApp.GetMainFrame())
        return frame->m_PrintSetDlg.m_PrintInfo;
    if (!m_bOwnSettingsReady) {
        CPrintSetDlg::SetLanguageDefaults(m_ownSettings);
        m_bOwnSettingsReady = true;
    }
    return m_ownSettings;
}

void CViewReportAdapter::SetupPrintHead(TableHead_Struct head) {
    if (m_pView)
        m_pView->SetupPrintHead(std::move(head));
}

void CViewReportAdapter::FillCustomHeadValues() {
    if (m_pView)
        m_pView->FillCustomHeadValues();
}

void CViewReportAdapter::FillGaugeCombo() {
    if (m_pView)
        m_pView->FillGaugeCombo();
}

void CViewReportAdapter::OnSelchangeGauge() {
    if (m_pView)
        m_pView->OnSelchangeGauge();
}

float CViewReportAdapter::GetRowPressure(int row) {
    return m_pView ? m_pView->GetRowPressure(row) : 0.0f;
}

int CViewReportAdapter::CurveTabCount() {
    if (!m_pView)
        return 0;
    // A report draws its pictures from the record whether the auxiliary curve tabs are shown or
    // not: the curves as they stand with those tabs on.
    const int shown = m_pView->GetCurveTabCount();
    return shown == 3 ? 6 : shown == 4 ? 7 : shown;
}

void CViewReportAdapter::GetCurveNames(std::string names[7]) {
    if (m_pView) {
        // The names of the curves the report paints (those of every tab, see CurveTabCount): the
        // fourth is the s-t family's even while a self-balanced view shows its equivalent curve on
        // its fourth tab.
        m_pView->SlotCurveNames(names);
        return;
    }
    for (int i = 0; i < 7; ++i)
        names[i].clear();
}

namespace {

// Runs `paint` on curve `g` drawn as its report picture with the export's print settings; the
// curve keeps its own style, flag and the view its tab count afterwards.
template <class F>
auto AsReportPicture(CQEL_VZIVView* v, CGraph* g, const PrintInfo_Struct& settings, int tabs, int graphIndex,
                     F&& paint) {
    if (graphIndex > 0)
        g->SetGraphIndex(graphIndex);
    const PrintInfo_Struct style = g->m_Style;
    g->m_Style = settings;
    const bool reportPicture = g->m_bReportPicture;
    g->m_bReportPicture = true;
    const int tabOverride = v->m_nTabCountOverride;
    v->m_nTabCountOverride = tabs;
    const auto result = paint();
    v->m_nTabCountOverride = tabOverride;
    g->m_bReportPicture = reportPicture;
    g->m_Style = style;
    return result;
}

} // namespace

bool CViewReportAdapter::PaintReportPicture(int control, int graphIndex, const std::string& file,
                                            int maxFontPixels) {
    if (!m_pView || control < 0 || control > 6)
        return false;
    CGraph* g = m_pView->m_Graph[control];
    if (!g)
        return false;
    // The picture follows the print settings the export works with.
    return AsReportPicture(m_pView, g, PrintSettings(), CurveTabCount(), graphIndex,
                           [&] { return g->SaveReportPicture(file, EndsWith(file, ".emf"), maxFontPixels); });
}

int CViewReportAdapter::ReportPictureFontPixels(int control, int graphIndex) {
    if (!m_pView || control < 0 || control > 6)
        return 0;
    CGraph* g = m_pView->m_Graph[control];
    if (!g)
        return 0;
    const PrintInfo_Struct& settings = PrintSettings();
    return AsReportPicture(m_pView, g, settings, CurveTabCount(), graphIndex,
                           [&] { return g->ReportPictureFontPixels(settings.m_bmp_emf != 0); });
}

std::vector<Dot_Struct> CViewReportAdapter::EquivalentPoints() {
    if (!m_pView || !m_pView->m_Graph[6])
        return {};
    CGraph* g = m_pView->m_Graph[6];
    // The curve rebuilds its points from the record whenever it builds its series.
    if (g->m_pRecord)
        g->BuildSeries(g->m_pRecord);
    return g->m_EquivalentSeries;
}

namespace view {

CQEL_VZIVView* ReportViewOf(CQEL_VZIVDoc& doc) {
    CCommonFunc& common = theApp.m_CommonFunc;
    if (!theApp.m_bInteractive && common.m_pReportView && common.m_pReportDoc == &doc)
        return common.m_pReportView;
    return ViewOfDocument(doc);
}

ScreenMetrics ReferenceImageMetrics() {
    // A 1920 x 1080 image at 96 dots per inch: what a picture drawn for a report measures
    // against when there is no screen to ask.
    QImage reference(1920, 1080, QImage::Format_RGB32);
    reference.setDotsPerMeterX(3780);
    reference.setDotsPerMeterY(3780);
    ScreenMetrics m;
    m.nHorzRes = m.nDesktopHorzRes = reference.width();
    m.nVertRes = m.nDesktopVertRes = reference.height();
    m.nHorzSizeMm = reference.widthMM();
    m.nVertSizeMm = reference.heightMM();
    m.nLogPixelsX = reference.logicalDpiX();
    m.nLogPixelsY = reference.logicalDpiY();
    return m;
}

CQEL_VZIVView* PrepareReportView(CQEL_VZIVDoc& doc) {
    CCommonFunc& common = theApp.m_CommonFunc;
    // Without a window the curves measure against the reference image, never a printer.
    graphapp::Hooks& curves = graphapp::GetHooks();
    if (!curves.screenMetrics)
        curves.screenMetrics = &ReferenceImageMetrics;
    auto* v = new CQEL_VZIVView(&doc); // never shown
    if (CMainFrame* frame = theApp.GetMainFrame())
        v->m_pPrintSet = &frame->m_PrintSetDlg;
    common.m_pReportDoc = &doc;
    common.m_pReportView = v;
    for (CGraph* g : v->m_Graph)
        if (g)
            g->UpdateStyle();
    v->OnTestSetupChanged();
    for (int i = 0; i < 7; ++i)
        if (CGraph* g = v->m_Graph[i]) {
            g->m_nDirection = doc.CurveDirectionMode(); // what the document's open gives its curves
            g->SetGraphIndex(i + 1);
        }
    // The axes the window's view gives the curves of the same file.
    v->TakeFileAxis();
    return v;
}

void ReleaseReportView(CQEL_VZIVDoc& doc) {
    CCommonFunc& common = theApp.m_CommonFunc;
    if (common.m_pReportDoc != &doc)
        return;
    delete common.m_pReportView;
    common.m_pReportView = nullptr;
}

void InstallReportAdapter() {
    GetWordReportHooks().viewOf = [](CQEL_VZIVDoc& doc) -> CReportView* {
        // Exports run one at a time on the UI thread: one adapter serves them all.
        static CViewReportAdapter adapter;
        CQEL_VZIVView* v = ReportViewOf(doc);
        if (!v)
            return nullptr;
        adapter.Bind(v);
        return &adapter;
    };
    graphapp::Hooks& curves = graphapp::GetHooks();
    curves.reportView = []() -> CGraphViewLink* { return theApp.m_CommonFunc.m_pReportView; };
    curves.reportDoc = [] { return theApp.m_CommonFunc.m_pReportDoc; };
    CQEL_VZIVApp::ReportHooks& report = CQEL_VZIVApp::GetReportHooks();
    report.prepareReportView = [](CQEL_VZIVDoc& doc) { PrepareReportView(doc); };
    report.releaseReportView = [](CQEL_VZIVDoc& doc) { ReleaseReportView(doc); };
}

} // namespace view
