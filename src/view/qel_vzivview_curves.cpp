// The view's curve services: re-basing the gauges after a sensor change, the equivalent method,
// the automatic settlement scale, the zoom spinners, the axis dialog, the gauge choice, the
// auxiliary curve tabs and the curve command names.
#include "document/docui.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "graph/graphxydlg.h"
#include "grid/gridctrl.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"
#include "view/viewlayout.h"

#include <QComboBox>
#include <QTabBar>
#include <cmath>

namespace {
constexpr unsigned kExclamation = 0x30;

QString Lang(const char* cn, const char* en) {
    return QString::fromUtf8(theApp.m_nLanguage == 1 ? en : cn);
}

void Warn(const QString& text) {
    CMyMBox box(text, QString::fromStdString(g_strWarningCaption), kExclamation);
    box.DoModal();
}

void SaveGraphUndo(CQEL_VZIVDoc& doc) {
    if (auto& save = view::GetEditHooks().saveUndo)
        save(doc, 16);
}

// The smallest power of ten from 10 up that is not below the value.
float DecadeAtLeast(float v) {
    float p = 10.0f;
    while (p < v && p < 1e30f)
        p *= 10.0f;
    return p;
}
} // namespace

// ---- re-basing ----

void CQEL_VZIVView::RebaseGauges(const float fOld[16], const float fNew[16]) {
    CQEL_VZIVDoc* doc = m_pDocument;
    m_nPileTopChannels = doc->CountPileTopChannels();
    if (!doc->m_bAnalysisDoc || !fOld || !fNew)
        return;
    CTestData& rec = doc->m_TestData;
    {
        auto lock = rec.Lock();
        if (rec.m_vData.empty())
            return;
        // Each gauge in use whose sensor value changed moves by the difference, in the record
        // itself: the other gauges and the readings' own precision stay as they are.
        for (int k = 0; k < 16; ++k) {
            if (!doc->m_SensorSetDlg.m_bChannel[k] || fNew[k] == fOld[k])
                continue;
            const float shift = fNew[k] - fOld[k];
            for (auto* rows : {&rec.m_vData, &rec.m_vRawData})
                for (Data_Struct& row : *rows)
                    if (row.m_fDisp[k] != NO_READING)
                        row.m_fDisp[k] += shift;
        }
        rec.m_vXtable.clear();
        rec.m_vZtable.clear();
    }
    rec.RebuildTables();
    RefillTables(true);
    SetDetailHeadTexts(m_nGaugeCols);
    if (m_pGridDetail)
        m_pGridDetail->update();
    for (CGraph* g : m_Graph)
        if (g)
            g->update();
}

// ---- equivalent method ----

void CQEL_VZIVView::OnEquivalentLoadMethod() {
    m_bEquivalentByDisplacement = m_bEquivalentByDisplacement ? 0 : 1;
    for (CGraph* g : m_Graph)
        if (g)
            g->update();
}

void CQEL_VZIVView::OnUpdateEquivalentLoadMethod(platform::CCmdUI* pCmdUI) {
    bool both = false;
    {
        auto lock = m_pDocument->m_TestData.Lock();
        both = m_pDocument->m_TestData.HasBothGroups();
    }
    pCmdUI->Enable(m_nTestType == 3 && both);
    pCmdUI->SetText(m_bEquivalentByDisplacement ? Lang("等效位移法", "Equivalent displacement method")
                                                : Lang("等效荷载法", "Equivalent load method"));
}

// ---- automatic settlement scale ----

float CQEL_VZIVView::GetMaxSettlement(CTestData* pRecord) {
    CTestData* rec = pRecord ? pRecord : &m_pDocument->m_TestData;
    float m = 0.0f;
    {
        auto lock = rec->Lock();
        if (m_tabCurves && m_tabCurves->currentIndex() == 2) {
            for (const Xtable_Struct& x : rec->m_vXtable)
                m = std::max(m, std::fabs(x.m_fTotal));
        } else {
            for (const Ztable_Struct& z : rec->m_vZtable)
                m = std::max(m, std::fabs(z.m_fTotalDisp));
        }
    }
    const float limit =
        m_pDocument->m_fDisplacementLimit > 0.0f ? m_pDocument->m_fDisplacementLimit : 1000.0f;
    return std::clamp(m, 0.1f, limit);
}

void CQEL_VZIVView::AutoScaleCurves(CTestData* pRecord) {
    const float m = GetMaxSettlement(pRecord);
    const int sel = m_tabCurves ? std::clamp(m_tabCurves->currentIndex(), 0, 6) : 0;
    float v = m_Graph[sel]->m_fYMax;
    // The axis follows the data: raised when the data leaves it, lowered when the data uses
    // less than four fifths of it.
    if (m > v || m < 0.8f * v)
        v = 5.0f * std::ceil(m / 5.0f);
    bool canonical = true;
    for (int i = 0; i < 4; ++i)
        canonical = canonical && m_Graph[i]->m_bCanonicalView;
    if (canonical)
        v = v < 40.0f ? 40.0f : 5.0f * std::ceil(v / 5.0f);
    else
        for (int i = 0; i < 4; ++i)
            m_Graph[i]->m_bCanonicalView = false;
    for (int i = 0; i < 4; ++i)
        m_Graph[i]->m_fYMax = v;
    m_Graph[5]->m_fXMax = DecadeAtLeast(v);
}

// ---- zoom spinners ----

int CQEL_VZIVView::ZoomCurveIndex() const {
    int k = m_tabCurves ? std::clamp(m_tabCurves->currentIndex(), 0, 6) : 0;
    if (k == 1) {
        const int type = m_pDocument->m_InitSetDlg.m_nExpType;
        if (type == 2)
            k = 1;
        else if (type < 5 || m_pDocument->IsHorizontalTest())
            k = 0;
        else
            k = 1;
    }
    return k;
}

int CQEL_VZIVView::OnDeltaposVertZoom(int nDelta) {
    CQEL_VZIVDoc* doc = m_pDocument;
    if (doc->m_bManualRecordDoc && doc->m_bLiveTest)
        return 0;
    const int d = nDelta > 0 ? 1 : -1;
    CGraph* g = m_Graph[ZoomCurveIndex()];
    if (d == -1 && 0.96f * g->m_fYDataMax > g->m_fYMax) {
        Warn(Lang("曲线已放大到最佳可视范围,无法继续执行此操作!",
                  "The curve has been enlarged to the best visibility range and cannot continue to perform "
                  "this operation!"));
        return 0;
    }
    SaveGraphUndo(*doc);
    g->m_fYMax += static_cast<float>(d) * 0.5f;
    g->m_bUserAxis = true;
    g->update();
    return 0;
}

int CQEL_VZIVView::OnDeltaposHorzZoom(int nDelta) {
    CQEL_VZIVDoc* doc = m_pDocument;
    if (doc->m_bManualRecordDoc && doc->m_bLiveTest) {
        Warn(Lang("当前手动记录没有生成数据，此操作无效！",
                  "The current manual record has not generated data. This operation is invalid！"));
        return 0;
    }
    if (doc->m_nScale == 1) {
        Warn(Lang(
            "当前坐标方式为\"坐标方式2\",可先切换到\"坐标方式1\"再执行该操作！",
            "The current coordinate mode is \"coordinate mode 2\", and then switch to \"coordinate mode 1\" "
            "and then perform the operation！"));
        return 0;
    }
    const int d = nDelta > 0 ? 1 : -1;
    CGraph* g = m_Graph[ZoomCurveIndex()];
    if (d == -1 && g->m_fXDataMax > g->m_fXMax - 100.0f) {
        Warn(Lang("曲线已放大到最佳可视范围,无法继续执行此操作!",
                  "The curve has been enlarged to the best visibility range and cannot continue to perform "
                  "this operation!"));
        return 0;
    }
    SaveGraphUndo(*doc);
    g->m_fXMax += static_cast<float>(d) * 100.0f;
    g->m_bUserAxis = true;
    // The load axis keeps the step: the next paint does not scale it back to the data.
    g->m_bRescale = false;
    g->update();
    return 0;
}

// ---- axis dialog ----

void CQEL_VZIVView::OnSetCoordinateSize() {
    CQEL_VZIVDoc* doc = m_pDocument;
    const int k = m_tabCurves ? std::clamp(m_tabCurves->currentIndex(), 0, 6) : 0;
    const bool s = k == 5 ? false : m_bReversed != 0;
    CGraph* g = m_Graph[k];
    // The dialog edits copies: in a reversed view the undo snapshot takes the axes as they were
    // before the dialog, then its values go to the curve.
    float xMax = g->m_fXMax, yMax = g->m_fYMax, yMin = g->m_fYMin;
    int direction = g->m_nDirection, beginPoint = doc->m_nBeginPointType;
    const int keptBeginPoint = beginPoint;
    bool userAxis = g->m_bUserAxis;
    CGraphXYDlg dlg(&xMax, &yMax, &yMin, &direction, &beginPoint, &userAxis, s, g->m_fXDataMax,
                    g->m_fYDataMax, g->m_fYDataMin, this);
    // The load axis of a test in kPa is a pressure axis: its maximum is a pressure.
    const int slot = g->GetDlgCtrlID();
    if (doc->m_InitSetDlg.m_nKp != 0 && !doc->IsHorizontalTest() &&
        (slot == IDC_CURVE_QS || slot == IDC_CURVE_SLGQ))
        dlg.m_strXUnit = "kPa";
    // The s-lgt and s-t curves run over time: their horizontal maximum is in minutes.
    if (slot == IDC_CURVE_SLGT || slot == IDC_CURVE_ST)
        dlg.m_strXUnit = "min";
    if (dlg.DoModal() != IDOK)
        return;
    if (s)
        SaveGraphUndo(*doc);
    g->m_fXMax = xMax;
    g->m_fYMax = yMax;
    // Automatic axes are scaled to the readings alone: a minimum typed before (or kept by the
    // test's file) is not one the readings chose, and the scaling takes the axis below 0 only
    // where a reading lies there.
    g->m_fYMin = userAxis ? yMin : 0.0f;
    g->m_nDirection = direction;
    doc->m_nBeginPointType = beginPoint;
    // The choice of the dialog holds: axes set by hand stand as typed (the curve no longer scales
    // its load axis to the data, neither in the refresh below nor on the next paint); automatic
    // axes follow the data again.
    g->m_bUserAxis = userAxis;
    g->m_bRescale = !userAxis;
    if (doc->m_nScale == 1 && (g->GetDlgCtrlID() == IDC_CURVE_SLGQ || g->GetDlgCtrlID() == IDC_CURVE_SLGT)) {
        g->m_fXMax = DecadeAtLeast(g->m_fXMax);
        g->m_nDecades = std::max(1, static_cast<int>(std::log10(g->m_fXMax) + 1e-4));
    } else {
        g->m_nDecades = 10;
    }
    g->update();
    // The vertical axis of the Q-t curve counts minutes: it is no settlement axis for the first
    // three curves, nor for the test's file.
    const bool bSettlementAxis = g->GetDlgCtrlID() != IDC_CURVE_QT;
    for (int i = 0; i < 3; ++i) {
        CGraph* c = m_Graph[i];
        if (c != g) {
            if (bSettlementAxis) {
                c->m_fYMax = g->m_fYMax;
                c->m_fYMin = g->m_fYMin;
            }
            c->m_nDirection = g->m_nDirection;
        }
        if (bSettlementAxis) {
            c->m_bUserAxis = userAxis;
            if (!userAxis)
                c->m_bRescale = true;
        }
        c->Refresh();
    }
    const AxisSettings_Struct kept = doc->m_AxisSettings;
    if (bSettlementAxis) {
        doc->m_AxisSettings.m_bUserXAxis = g->m_bFixedAxis ? 1 : 0;
        doc->m_AxisSettings.m_bUserYAxis = g->m_bUserAxis ? 1 : 0;
        doc->m_AxisSettings.m_fAxisYMin = g->m_fYMin;
        doc->m_AxisSettings.m_fAxisYMax = g->m_fYMax;
    }
    // The test's file keeps these: a change is one to save.
    const AxisSettings_Struct& now = doc->m_AxisSettings;
    if (now.m_bUserXAxis != kept.m_bUserXAxis || now.m_bUserYAxis != kept.m_bUserYAxis ||
        now.m_fAxisYMin != kept.m_fAxisYMin || now.m_fAxisYMax != kept.m_fAxisYMax || beginPoint != keptBeginPoint)
        doc->m_bSetupChanged = 1;
}

void CQEL_VZIVView::OnUpdateSetCoordinateSize(platform::CCmdUI* pCmdUI) {
    pCmdUI->Enable(!m_bTablesOnly);
}

// ---- gauge choice ----

void CQEL_VZIVView::OnSelchangeGauge() {
    int g = -1;
    const bool interactive = theApp.m_bInteractive != 0;
    if (interactive && m_comboGauge) {
        const int sel = m_comboGauge->currentIndex();
        const int last = m_comboGauge->count() - 1;
        if (sel != last && sel >= 0) {
            const QString text = m_comboGauge->itemText(sel);
            int start = static_cast<int>(text.size());
            while (start > 0 && text[start - 1].isDigit())
                --start;
            g = text.mid(start).toInt() - 1;
            if (g < 0 || g > 15) {
                g = -1;
                m_comboGauge->setCurrentIndex(last);
            }
        }
        if (m_tabCurves)
            m_tabCurves->setFocus();
    }
    for (CGraph* c : m_Graph) {
        if (!c)
            continue;
        c->m_nSensor = g;
        if (!interactive)
            c->SetGraphIndex(3);
        c->Refresh();
    }
}

// ---- auxiliary curve tabs and refresh ----

void CQEL_VZIVView::OnAuxCurve() {
    const bool selfBalanced = m_nTestType == 3;
    const int base = selfBalanced ? 4 : 3;
    const int n = m_tabCurves->count();
    const int c = m_tabCurves->currentIndex();
    m_bAuxCurves = n <= base ? 1 : 0;
    if (n <= base) {
        std::string names[7];
        SlotCurveNames(names);
        QSignalBlocker block(m_tabCurves);
        for (int i = 3; i <= 5; ++i)
            m_tabCurves->insertTab(i, QString::fromStdString(names[i]));
    } else {
        {
            QSignalBlocker block(m_tabCurves);
            for (int i = 5; i >= 3; --i)
                m_tabCurves->removeTab(i);
        }
        if (c > 2)
            SelectCurveTab(0);
    }
    ArrangeControls();
    if (selfBalanced)
        SelectCurveTab(0);
}

void CQEL_VZIVView::RefreshCurves(bool bSetData) {
    if (bSetData)
        for (CGraph* g : m_Graph)
            if (g)
                g->SetData(&m_pDocument->m_TestData);
    SelectCurveTab(0);
}

void CQEL_VZIVView::ResizeTables(int nRowChange, int nLevels) {
    if (m_pGridDetail) {
        UnmergeEqualCells();
        m_pGridDetail->SetRowCount(std::max(0, m_pGridDetail->GetRowCount() + nRowChange));
        m_pGridDetail->update();
        MergeEqualCells(m_pGridDetail);
    }
    if (m_pGridSummary) {
        m_pGridSummary->SetRowCount(nLevels + 3);
        m_pGridSummary->update();
    }
}

// ---- curve command names ----

std::string CQEL_VZIVView::CurveCommandSymbol(int nItem) const {
    const CQEL_VZIVDoc* doc = m_pDocument;
    const int type = doc->m_InitSetDlg.m_nExpType;
    const bool kpa = doc->m_InitSetDlg.m_nKp != 0;
    const char* qs = kpa ? "p-s" : "Q-s";
    const char* slgq = kpa ? "s-lgp" : "s-lgQ";
    if (doc->IsHorizontalTest()) {
        static const char* h[3] = {"H-t-Y₀", "H-ΔY₀/ΔH", "Y₀-lgt"};
        return h[nItem];
    }
    if (type == 1) {
        static const char* u[3] = {"U -δ", "δ-lgU", "δ-lgt"};
        return u[nItem];
    }
    if (type == 2) {
        const char* u[3] = {"U -δ", slgq, "δ-lgt"};
        return u[nItem];
    }
    const char* p[3] = {qs, slgq, "s-lgt"};
    return p[nItem];
}

namespace {
// s-lgQ is not drawn for bolt uplift tests and plate, in-situ and rock tests.
bool SlgQDisabled(const CQEL_VZIVDoc& doc) {
    const int type = doc.m_InitSetDlg.m_nExpType;
    return !doc.IsHorizontalTest() && (type == 2 || type >= 5);
}
} // namespace

void CQEL_VZIVView::OnUpdateChartQs(platform::CCmdUI* pCmdUI) {
    pCmdUI->SetText(CurveCommandSymbol(0) + g_strCurve);
}

void CQEL_VZIVView::OnUpdateChartSlgQ(platform::CCmdUI* pCmdUI) {
    if (SlgQDisabled(*m_pDocument))
        pCmdUI->Enable(false);
    pCmdUI->SetText(CurveCommandSymbol(1) + g_strCurve);
}

void CQEL_VZIVView::OnUpdateChartSlgt(platform::CCmdUI* pCmdUI) {
    if (m_pDocument->IsHorizontalCyclicTest()) {
        pCmdUI->Enable(false);
        return;
    }
    pCmdUI->SetText(CurveCommandSymbol(2) + g_strCurve);
}

void CQEL_VZIVView::OnUpdatePrintQs(platform::CCmdUI* pCmdUI) {
    if (m_pDocument->m_bManualRecordDoc) {
        pCmdUI->Enable(false);
        return;
    }
    pCmdUI->Enable(true);
    pCmdUI->SetText(CurveCommandSymbol(0) + g_strCurve);
}

void CQEL_VZIVView::OnUpdatePrintSlgQ(platform::CCmdUI* pCmdUI) {
    if (m_pDocument->m_bManualRecordDoc) {
        pCmdUI->Enable(false);
        return;
    }
    pCmdUI->Enable(true);
    pCmdUI->SetText(CurveCommandSymbol(1) + g_strCurve);
    if (SlgQDisabled(*m_pDocument))
        pCmdUI->Enable(false);
}

void CQEL_VZIVView::OnUpdatePrintSlgt(platform::CCmdUI* pCmdUI) {
    if (m_pDocument->m_bManualRecordDoc) {
        pCmdUI->Enable(false);
        return;
    }
    // A cyclic horizontal test has no s-lgt page to print.
    pCmdUI->Enable(!m_pDocument->IsHorizontalCyclicTest());
    pCmdUI->SetText(CurveCommandSymbol(2) + g_strCurve);
}

void CQEL_VZIVView::OnUpdateOutputLog(platform::CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_bTableShown[2]);
}

namespace view {

// The marks of the first curve for the undo history, and the curves' style refresh.
void InstallCurveMarkHooks() {
    docui::Curves& c = docui::CurveHooks();
    c.getMarks = [](CQEL_VZIVDoc& doc) {
        std::vector<docui::CurveMark> marks;
        if (CQEL_VZIVView* v = FirstViewOf(doc); v && v->m_Graph[0])
            for (const CGraph::Mark_Struct& m : v->m_Graph[0]->m_Marks)
                marks.push_back({m.fLoad, m.fDisp, m.strText});
        return marks;
    };
    c.setMarks = [](CQEL_VZIVDoc& doc, const std::vector<docui::CurveMark>& marks) {
        CQEL_VZIVView* v = FirstViewOf(doc);
        if (!v || !v->m_Graph[0])
            return;
        std::vector<CGraph::Mark_Struct>& target = v->m_Graph[0]->m_Marks;
        target.clear();
        for (const docui::CurveMark& m : marks)
            target.push_back({m.fLoad, m.fSettlement, m.strLabel});
    };
    c.updateStyle = [](CQEL_VZIVDoc& doc) {
        if (CQEL_VZIVView* v = FirstViewOf(doc))
            for (CGraph* g : v->m_Graph)
                if (g)
                    g->UpdateStyle();
    };
}

} // namespace view
