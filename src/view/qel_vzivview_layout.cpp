// Layout of the form in its two chart modes (tables beside curves, or tables alone), the zoom
// and offset bars, the chart commands, the refresh of tabs, heads and axes after a setup change,
// and the view's command table.
#include "document/docui.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "shell/childframe.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"
#include "view/viewlayout.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace {
constexpr int kTabStripHeight = 25; // the tab row at the bottom of a tab control
constexpr int kControlHeight = 17;  // controls below the curves

// A rectangle by its edges, right and bottom exclusive.
QRect Edges(int left, int top, int right, int bottom) {
    // A reversed pair of edges collapses to a zero extent instead of a negative one, so a window
    // shorter than the fixed margins still gives a usable rectangle: Edges(0, 5, 100, -10) has
    // height 0.
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}
// Exclusive edge, to match Edges: QRect::right() is one less than x + width, so mixing the two
// would shift neighbouring controls by a pixel.
int Right(const QRect& r) {
    return r.x() + r.width();
}
int Bottom(const QRect& r) {
    return r.y() + r.height();
}

// The up-down pair of a zoom spinner: the up arrow reports +1, the down arrow -1.
QWidget* MakeSpinner(QWidget* parent, int id, std::function<void(int)> onDelta) {
    // Builds a column of two arrow buttons whose object name is the control id as text. The parent
    // owns the box. It starts hidden, because its place and visibility are decided later by
    // ArrangeControls.
    auto* box = new QWidget(parent);
    box->setObjectName(QString::number(id));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int delta : {1, -1}) {
        auto* b = new QToolButton(box);
        b->setObjectName(delta > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        b->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRaise(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The box is the context object of the connection, so the callback is dropped together
        // with the spinner. Both lambdas take copies, since onDelta and delta are gone once the
        // function returns.
        QObject::connect(b, &QToolButton::clicked, box, [onDelta, delta] { onDelta(delta); });
        layout->addWidget(b);
    }
    box->hide();
    return box;
}

// Scroll-bar actions as the scroll codes of the handlers.
int ScrollCode(int action) {
    // Actions without a code of their own fall to SB_ENDSCROLL, which both scroll handlers treat
    // as no movement: they write the current value back.
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return view::SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd:
        return view::SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return view::SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return view::SB_PAGEDOWN;
    case QAbstractSlider::SliderMove:
        return view::SB_THUMBTRACK;
    case QAbstractSlider::SliderToMinimum:
        return view::SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return view::SB_BOTTOM;
    default:
        return view::SB_ENDSCROLL;
    }
}
} // namespace

namespace view {

// Finds the view that the hooks below act on, or null when the document has none. Once the
// template has a frame for the document, its answer is final: the scan of all widgets is not
// tried, even if that view is not of this class.
CQEL_VZIVView* FirstViewOf(CQEL_VZIVDoc& doc) {
    // A document of the template: the view in its frame.
    if (theApp.m_pDocTemplate && theApp.m_pDocTemplate->GetFrame(&doc))
        return qobject_cast<CQEL_VZIVView*>(theApp.m_pDocTemplate->GetView(&doc));
    // Otherwise a view made outside the template. A view in a child frame that the template no
    // longer holds belongs to a closed document whose frame waits for deletion: a new document
    // made at the closed one's address must not find it.
    for (QWidget* w : QApplication::allWidgets()) {
        auto* v = qobject_cast<CQEL_VZIVView*>(w);
        if (!v || v->GetDocument() != &doc)
            continue;
        bool inFrame = false;
        // Climbs the whole parent chain, because the child frame need not be the direct parent of
        // the view.
        for (QWidget* p = v->parentWidget(); p && !inFrame; p = p->parentWidget())
            inFrame = qobject_cast<CChildFrame*>(p) != nullptr;
        if (!inFrame)
            return v;
    }
    return nullptr;
}

// Fills the function tables through which the template and document code reach the view without
// using its class. Each document hook looks its view up again at call time and keeps no pointer,
// so a view that has since been destroyed is not called; without a view the call does nothing or
// returns a neutral value.
void InstallLayoutHooks() {
    InstallCurveMarkHooks();
    auto& h = CMultiDocTemplate::GetHooks();
    h.layoutTablesAndCurves = [](QWidget* w) {
        if (auto* v = qobject_cast<CQEL_VZIVView*>(w))
            v->LayoutTablesAndCurves();
    };
    h.rescaleCurves = [](QWidget* w) {
        if (auto* v = qobject_cast<CQEL_VZIVView*>(w))
            v->RescaleAllCurves();
    };
    docui::View& d = docui::ViewHooks();
    d.onTestSetupChanged = [](CQEL_VZIVDoc& doc) {
        if (CQEL_VZIVView* v = FirstViewOf(doc))
            v->OnTestSetupChanged();
    };
    d.rebaseGauges = [](CQEL_VZIVDoc& doc, const float* fOld, const float* fNew) {
        if (CQEL_VZIVView* v = FirstViewOf(doc))
            v->RebaseGauges(fOld, fNew);
    };
    d.resizeTables = [](CQEL_VZIVDoc& doc, int nRowChange, int nLevels) {
        if (CQEL_VZIVView* v = FirstViewOf(doc))
            v->ResizeTables(nRowChange, nLevels);
    };
    d.onSelchangeGauge = [](CQEL_VZIVDoc& doc) {
        if (CQEL_VZIVView* v = FirstViewOf(doc))
            v->OnSelchangeGauge();
    };
    d.fillGaugeCombo = [](CQEL_VZIVDoc& doc) {
        if (CQEL_VZIVView* v = FirstViewOf(doc))
            v->FillGaugeCombo();
    };
    d.rebuildDetailTable = [](CQEL_VZIVDoc& doc) {
        if (CQEL_VZIVView* v = FirstViewOf(doc))
            v->RebuildDetailTable();
    };
    d.repaintGrids = [](CQEL_VZIVDoc& doc) {
        if (CQEL_VZIVView* v = FirstViewOf(doc))
            v->RepaintGrids();
    };
    d.resetAlarmLights = [](CQEL_VZIVDoc& doc) {
        if (CQEL_VZIVView* v = FirstViewOf(doc))
            v->ResetAlarmLights();
    };
    d.signFlag = [](CQEL_VZIVDoc& doc) -> uint8_t {
        CQEL_VZIVView* v = FirstViewOf(doc);
        // Without a view the flag reads as 0, the same as a view that is not reversed.
        return v ? v->m_bReversed : 0;
    };
    d.setSignFlag = [](CQEL_VZIVDoc& doc, uint8_t flag) {
        if (CQEL_VZIVView* v = FirstViewOf(doc))
            v->m_bReversed = flag;
    };
    // The axis extents of the curves of slots 1162..1167 (the graph kind of the undo history)
    // and their repaint.
    docui::Curves& c = docui::CurveHooks();
    c.repaint = [](CQEL_VZIVDoc& doc) {
        if (CQEL_VZIVView* v = FirstViewOf(doc))
            for (CGraph* g : v->m_Graph)
                if (g)
                    g->update();
    };
    // Copies the axis ends of the first six graphs. A false result means there is no view and both
    // arrays are left as the caller passed them, so the result must be checked before they are
    // used.
    c.getExtents = [](CQEL_VZIVDoc& doc, float x[6], float y[6]) {
        CQEL_VZIVView* v = FirstViewOf(doc);
        if (!v)
            return false;
        for (int i = 0; i < 6; ++i) {
            x[i] = v->m_Graph[i]->m_fXMax;
            y[i] = v->m_Graph[i]->m_fYMax;
        }
        return true;
    };
    // Stores the axis ends but redraws nothing; the separate repaint hook makes them visible.
    c.setExtents = [](CQEL_VZIVDoc& doc, const float x[6], const float y[6]) {
        if (CQEL_VZIVView* v = FirstViewOf(doc))
            for (int i = 0; i < 6; ++i) {
                v->m_Graph[i]->m_fXMax = x[i];
                v->m_Graph[i]->m_fYMax = y[i];
            }
    };
}

} // namespace view

// ---- command table ----

BEGIN_COMMAND_MAP(CQEL_VZIVView, CResizableFormView)
// edit commands (qel_vzivview_cmd.cpp and the files it names)
ON_COMMAND(32819, &CQEL_VZIVView::OnEditDeleteRow)
ON_COMMAND(32943, &CQEL_VZIVView::OnEditDeleteLevel)
ON_COMMAND(32828, &CQEL_VZIVView::OnEditInsertRowBefore)
ON_COMMAND(32988, &CQEL_VZIVView::OnEditInsertRowAfter)
ON_COMMAND(32945, &CQEL_VZIVView::OnEditInsertLevelBefore)
ON_COMMAND(32989, &CQEL_VZIVView::OnEditInsertLevelAfter)
ON_COMMAND(32820, &CQEL_VZIVView::OnEditPlusAfter)
ON_COMMAND(32947, &CQEL_VZIVView::OnEditMultiplyAfter)
ON_COMMAND(32822, &CQEL_VZIVView::OnEditInvertDisplacement)
ON_COMMAND(32823, &CQEL_VZIVView::OnEditForceCalibration)
ON_COMMAND(32824, &CQEL_VZIVView::OnEditRegularizeTimes)
ON_COMMAND(32979, &CQEL_VZIVView::OnEditAddUnloadData)
ON_UPDATE_COMMAND_UI(32979, &CQEL_VZIVView::OnUpdateAddUnloadData)
ON_COMMAND(32881, &CQEL_VZIVView::OnChartSwitch)
ON_UPDATE_COMMAND_UI(32881, &CQEL_VZIVView::OnUpdateChartSwitch)
ON_COMMAND(32832, &CQEL_VZIVView::OnChartQs)
ON_COMMAND(32848, &CQEL_VZIVView::OnChartSlgQ)
ON_COMMAND(32834, &CQEL_VZIVView::OnChartSlgt)
ON_UPDATE_COMMAND_UI(32832, &CQEL_VZIVView::OnUpdateChartQs)
ON_UPDATE_COMMAND_UI(32848, &CQEL_VZIVView::OnUpdateChartSlgQ)
ON_UPDATE_COMMAND_UI(32834, &CQEL_VZIVView::OnUpdateChartSlgt)
ON_UPDATE_COMMAND_UI(32841, &CQEL_VZIVView::OnUpdatePrintQs)
ON_UPDATE_COMMAND_UI(32842, &CQEL_VZIVView::OnUpdatePrintSlgQ)
ON_UPDATE_COMMAND_UI(32843, &CQEL_VZIVView::OnUpdatePrintSlgt)
ON_UPDATE_COMMAND_UI(32986, &CQEL_VZIVView::OnUpdateOutputLog)
ON_COMMAND(32999, &CQEL_VZIVView::OnChartBestView)
ON_COMMAND(33007, &CQEL_VZIVView::OnChartCanonicalView)
ON_COMMAND(33005, &CQEL_VZIVView::OnAuxCurve)
ON_UPDATE_COMMAND_UI(33005, &CQEL_VZIVView::OnUpdateAuxCurve)
ON_COMMAND(33031, &CQEL_VZIVView::OnEquivalentLoadMethod)
ON_UPDATE_COMMAND_UI(33031, &CQEL_VZIVView::OnUpdateEquivalentLoadMethod)
ON_COMMAND(32996, &CQEL_VZIVView::OnSetCoordinateSize)
ON_UPDATE_COMMAND_UI(32996, &CQEL_VZIVView::OnUpdateSetCoordinateSize)
ON_COMMAND(32953, &CQEL_VZIVView::OnEditCurveTranslation)
END_COMMAND_MAP()

// ---- form controls of the curve side ----

void CQEL_VZIVView::InitLayoutControls() {
    // Runs once per form: a zoom bar already found means the signals are connected, and a second
    // pass would make every user action count twice and leave a second pair of spinners. It also
    // needs the form's window to exist, since the spinners become its children.
    CDialog& form = GetForm();
    QWidget* page = form.GetSafeHwnd();
    if (!page || m_sbZoom)
        return;
    // Tab items as wide as their texts: the gauge selector and the zoom bar follow the last one.
    for (QTabBar* tab : {m_tabTables, m_tabCurves})
        if (tab)
            tab->setExpanding(false);
    m_sbZoom = qobject_cast<QScrollBar*>(form.GetDlgItem(1324)->widget());
    m_sbOffset = qobject_cast<QScrollBar*>(form.GetDlgItem(1325)->widget());
    m_comboGauge = qobject_cast<QComboBox*>(form.GetDlgItem(1336)->widget());
    if (m_sbZoom) {
        // The zoom bar counts in tenths, so 0 to 80 stands for zoom factors 0.0 to 8.0. OnHScroll
        // clamps to the same limits, and the two must be changed together.
        m_sbZoom->setRange(0, 80);
        m_sbZoom->setValue(0);
        m_sbZoom->setSingleStep(1);
        m_sbZoom->setPageStep(10);
        // actionTriggered comes from user actions and not from setValue, so the handler can set
        // the bar itself without being called again. At that moment Qt has moved sliderPosition()
        // but not yet value(), which is why the dragged position is passed along while steps are
        // counted from value().
        connect(m_sbZoom, &QAbstractSlider::actionTriggered, this,
                [this](int action) { OnHScroll(ScrollCode(action), m_sbZoom->sliderPosition(), m_sbZoom); });
    }
    if (m_sbOffset) {
        // A provisional range: OnHScroll replaces it with the zoom position as soon as the zoom
        // passes 10, and the bar stays hidden until then.
        m_sbOffset->setRange(0, 100);
        m_sbOffset->setValue(0);
        m_sbOffset->hide();
        connect(m_sbOffset, &QAbstractSlider::actionTriggered, this, [this](int action) {
            OnVScroll(ScrollCode(action), m_sbOffset->sliderPosition(), m_sbOffset);
        });
    }
    if (m_comboGauge)
        connect(m_comboGauge, &QComboBox::activated, this, [this](int) { OnSelchangeGauge(); });
    m_spinVertZoom = MakeSpinner(page, 1248, [this](int d) { OnDeltaposVertZoom(d); });
    m_spinHorzZoom = MakeSpinner(page, 1247, [this](int d) { OnDeltaposHorzZoom(d); });
}

// Gathers the controls that are shown and hidden as a group when the chart mode changes: two
// captions, both spinners, both bars and the gauge selector. Controls that do not exist are left
// out. The curve tabs and the graphs are not in the list, so callers must hide those themselves.
QList<QWidget*> CQEL_VZIVView::CurveSideControls() {
    QList<QWidget*> list;
    for (int id : {1250, 1249})
        if (CDlgItem* item = GetForm().GetDlgItem(id); item && item->widget())
            list << item->widget();
    for (QWidget* w : {m_spinVertZoom, m_spinHorzZoom, static_cast<QWidget*>(m_sbOffset),
                       static_cast<QWidget*>(m_sbZoom), static_cast<QWidget*>(m_comboGauge)})
        if (w)
            list << w;
    return list;
}

// ---- layout ----

void CQEL_VZIVView::PlaceTabControl(QTabBar* pTab, const QRect& rc) {
    // Only the strip is given to the tab bar. For a control from y = 5 to a bottom edge of 540 the
    // strip starts at 515, and the space from 5 to 515 remains for the page.
    if (!pTab)
        return;
    // The tab control's item row lies along its bottom edge; the page above it is left to the
    // grids or curves.
    pTab->setGeometry(rc.x(), Bottom(rc) - kTabStripHeight, rc.width(), kTabStripHeight);
}

// Gives the full width to the tables and hides the curve tabs and graphs, but not the other
// curve-side controls, and it does not change m_bTablesOnly. With a page of 800 by 600 the table
// area runs from y = 5 to 540, and the three grids share one rectangle at x = 5 that is 795 wide
// and 510 high.
void CQEL_VZIVView::LayoutTablesOnly(bool bExpandDetail) {
    QWidget* page = GetForm().GetSafeHwnd();
    if (!page)
        return;
    const QRect client = page->rect();
    const QRect R = Edges(0, 5, client.width(), client.height() - 60);
    m_rcTableTab = R;
    PlaceTabControl(m_tabTables, R);
    if (m_tabCurves)
        m_tabCurves->hide();
    for (CGraph* g : m_Graph)
        if (g)
            g->hide();
    const QRect G = Edges(R.x() + 5, R.y(), Right(R), Bottom(R) - kTabStripHeight);
    for (CGridCtrl* grid : {m_pGridDetail, m_pGridSummary, m_pGridLog})
        if (grid) {
            grid->setGeometry(G);
            grid->update();
        }
    if (m_pGridDetail) {
        m_pGridDetail->ResetScrollBars();
        // With six or more gauge columns the widths are left alone on an ordinary resize. They are
        // stretched in that case only when the caller asks for it, as OnChartSwitch does on
        // entering this mode.
        if (bExpandDetail || m_nGaugeCols < 6)
            m_pGridDetail->ExpandColumnsToFit();
    }
    if (m_pGridSummary)
        FitSummaryColumns();
    if (m_pGridLog) {
        m_pGridLog->ExpandColumnsToFit();
        m_pGridLog->ResetScrollBars();
    }
    update();
}

// Lays the tables out on the left half and the curves on the right. With a page 1000 wide the
// table area ends at 500, the curve area runs from 505 to 970, and the offset bar takes 970 to 988
// in the 30 pixels kept free at the right.
void CQEL_VZIVView::LayoutSplit() {
    QWidget* page = GetForm().GetSafeHwnd();
    if (!page)
        return;
    const QRect client = page->rect();
    const QRect R = Edges(0, 5, client.width(), client.height() - 60);
    const QRect T = Edges(R.x(), R.y(), Right(R) / 2, Bottom(R));
    const QRect C = Edges(Right(R) / 2 + 5, R.y(), Right(R) - 30, Bottom(R));
    // Both areas are stored before anything is placed, because ArrangeControls works from these
    // members and not from the page size. Calling it with old values would put the grids and
    // graphs back where they were.
    m_rcTableTab = T;
    m_rcCurveTab = C;
    PlaceTabControl(m_tabTables, T);
    PlaceTabControl(m_tabCurves, C);
    if (m_tabCurves)
        m_tabCurves->show();
    if (m_sbOffset)
        m_sbOffset->setGeometry(Edges(Right(C), C.y(), Right(C) + 18, Bottom(C) - 6));
    const QRect G = Edges(T.x() + 5, T.y(), Right(T), Bottom(T) - kTabStripHeight);
    for (CGridCtrl* grid : {m_pGridDetail, m_pGridSummary, m_pGridLog})
        if (grid)
            grid->setGeometry(G);
    if (m_pGridDetail) {
        SetDetailColumnWidths();
        m_pGridDetail->ResetScrollBars();
    }
    if (m_pGridSummary) {
        FitSummaryColumns();
        m_pGridSummary->ResetScrollBars();
    }
    if (m_pGridLog) {
        m_pGridLog->ResetScrollBars();
        SetLogColumnWidths();
    }
    const QRect curves = Edges(C.x() + 5, C.y(), Right(C), Bottom(C) - kTabStripHeight);
    for (CGraph* g : m_Graph)
        if (g) {
            g->setGeometry(curves);
            g->update();
        }
    // The tab is selected again although its index has not changed: LayoutTablesOnly hides every
    // graph, and nothing else in this method shows one.
    SelectCurveTab(m_tabCurves ? m_tabCurves->currentIndex() : 0);
    // Order matters here: ArrangeControls decides visibility by the available width, and the
    // offset bar then follows the zoom.
    ArrangeControls();
    ShowOffsetBarByZoom();
    update();
}

void CQEL_VZIVView::ShowOffsetBarByZoom() {
    // The limit of 10 is a zoom factor of 1.0, the same one at which OnHScroll hides the bar. At
    // or below it there is nothing to scroll.
    if (m_sbZoom && m_sbOffset)
        m_sbOffset->setVisible(!m_bTablesOnly && m_sbZoom->value() > 10);
}

// Lays the form out again in its present mode without changing that mode. The false argument keeps
// the detail columns as they are when there are six or more gauge columns.
void CQEL_VZIVView::LayoutTablesAndCurves() {
    if (m_bTablesOnly)
        LayoutTablesOnly(false);
    else
        LayoutSplit();
}

void CQEL_VZIVView::OnActivateView() {
    if (m_bTablesOnly)
        LayoutTablesOnly(false);
}

void CQEL_VZIVView::OnSize(int nType, int cx, int cy) {
    // The form page follows the view and the anchored lamps and frames move with it.
    CResizableFormView::OnSize(nType, cx, cy);
    // The tables-only mode is handled before the m_bInitDone test, so it is laid out even when
    // that flag is not yet set.
    if (nType == view::SIZE_RESTORED && m_bTablesOnly) {
        LayoutTablesOnly(false);
        return;
    }
    if (nType == view::SIZE_MAXSHOW || nType == view::SIZE_MAXHIDE)
        return;
    if (!m_bInitDone)
        return;
    // A restored size recomputes both areas from the page. Other size types go through
    // ArrangeControls, which reuses the stored areas.
    if (nType == view::SIZE_RESTORED && m_pGridDetail)
        LayoutSplit();
    else
        ArrangeControls();
    ShowOffsetBarByZoom();
}

// Places the grids, the graphs and the row of controls under the curves from the stored table and
// curve areas. It must run after those areas are set, and again whenever the curve tabs change,
// because the gauge selector and the zoom bar start where the last tab ends.
void CQEL_VZIVView::ArrangeControls() {
    const QRect G = Edges(m_rcTableTab.x() + 5, m_rcTableTab.y(), Right(m_rcTableTab),
                          Bottom(m_rcTableTab) - kTabStripHeight);
    for (CGridCtrl* grid : {m_pGridDetail, m_pGridSummary, m_pGridLog})
        if (grid) {
            grid->setGeometry(G);
            grid->update();
        }
    if (m_pGridSummary)
        FitSummaryColumns();
    const QRect C = Edges(m_rcCurveTab.x() + 5, m_rcCurveTab.y(), Right(m_rcCurveTab),
                          Bottom(m_rcCurveTab) - kTabStripHeight);
    for (CGraph* g : m_Graph)
        if (g)
            g->setGeometry(C);
    CDialog& form = GetForm();
    const bool english = theApp.m_nLanguage == 1;
    // A width that comes out negative in a narrow window is cut to zero, and a control that does
    // not exist is skipped.
    auto place = [](QWidget* w, int x, int y, int cx, int cy, bool show) {
        if (!w)
            return;
        w->setGeometry(x, y, std::max(0, cx), cy);
        w->setVisible(show);
    };
    // The spinners and their captions need about 204 pixels from the left edge, but they are shown
    // only when the curves are wider than 400.
    const bool spinners = C.width() > 400;
    // The alarm lamps spread over the width of the form below the curves: the spinner row stays
    // above the lamps and their captions, and a lamp caption is never narrower than its text.
    int lampTop = std::numeric_limits<int>::max();
    for (int id : {1072, 1154, 1155, 1156, 1157, 1073, 1074, 1079, 1077, 1078}) {
        QWidget* w = form.GetDlgItem(id) ? form.GetDlgItem(id)->widget() : nullptr;
        if (!w)
            continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
            const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 2;
            // Captions grow and are not shrunk back, so repeated calls with the same text leave
            // the width unchanged.
            if (label->width() < needed)
                label->resize(needed, label->height());
        }
        lampTop = std::min(lampTop, w->y());
    }
    // Lifts the spinner row just enough to clear the highest lamp. With the curves ending at 515
    // the captions would cover 550 to 570; for a lamp at y = 560 the shift is 570 - 559 = 11, so
    // they end at 559. When none of the lamps exists, lampTop keeps its huge start value and the
    // shift is 0.
    const int rowShift = std::max(0, Bottom(C) + 35 + 20 - (lampTop - 1));
    QWidget* cap1250 = form.GetDlgItem(1250) ? form.GetDlgItem(1250)->widget() : nullptr;
    QWidget* cap1249 = form.GetDlgItem(1249) ? form.GetDlgItem(1249)->widget() : nullptr;
    place(cap1250, C.x(), Bottom(C) + 35 - rowShift, 60, 20, spinners);
    place(m_spinVertZoom, C.x() + 60, Bottom(C) + 32 - rowShift, 34, kControlHeight, spinners);
    place(cap1249, C.x() + 110, Bottom(C) + 35 - rowShift, 60, 20, spinners);
    place(m_spinHorzZoom, C.x() + 170, Bottom(C) + 32 - rowShift, 34, kControlHeight, spinners);
    int X = 0;
    if (m_tabCurves && m_tabCurves->count() > 0)
        X = m_tabCurves->tabRect(m_tabCurves->count() - 1).right() + 1;
    // The gauge selector is as wide as its longest entry needs ("Table12", "Average " in English
    // are wider than the box's usual width in the program's font); the zoom bar follows it.
    int comboWidth = english ? 65 : 52;
    if (m_comboGauge) {
        m_comboGauge->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        comboWidth = std::max(comboWidth, m_comboGauge->sizeHint().width());
    }
    // The width beyond the usual one moves the start of the zoom bar and is taken off its length,
    // so its right end stays put. In a language other than English a selector 70 wide gives extra
    // = 18: the bar starts at X + 78 and is 18 pixels shorter.
    const int extra = comboWidth - (english ? 65 : 52);
    place(m_comboGauge, C.x() + X, Bottom(C) + 4, comboWidth, kControlHeight, X + 60 < C.width());
    place(m_sbZoom, C.x() + X + (english ? 65 : 60) + extra, Bottom(C) + 4, C.width() - X - 50 - extra,
          kControlHeight, C.width() > 280);
    // The row of curve tabs spans the width of the curves: the selector and the zoom bar right of
    // its last tab lie above it, so that they take the mouse.
    for (QWidget* w : {static_cast<QWidget*>(m_comboGauge), static_cast<QWidget*>(m_sbZoom)})
        if (w)
            w->raise();
    // The placing above looks at the width alone and may have shown these controls, so in
    // tables-only mode they have to be hidden again at the end.
    if (m_bTablesOnly)
        for (QWidget* w : CurveSideControls())
            w->hide();
}

// ---- zoom and offset ----

void CQEL_VZIVView::OnHScroll(int nSBCode, int nPos, QScrollBar* pScrollBar) {
    if (!pScrollBar || pScrollBar != m_sbZoom)
        return;
    int pos = m_sbZoom->value();
    switch (nSBCode) {
    case view::SB_LINEUP:
        pos -= 1;
        break;
    case view::SB_LINEDOWN:
        pos += 1;
        break;
    case view::SB_PAGEUP:
        pos -= 10;
        break;
    case view::SB_PAGEDOWN:
        pos += 10;
        break;
    case view::SB_THUMBTRACK:
        pos = nPos;
        break;
    default:
        break;
    }
    pos = std::clamp(pos, 0, 80);
    // Writing the value back also replaces the slider position Qt has already moved, so the bar
    // and the graphs agree on the clamped value.
    m_sbZoom->setValue(pos);
    for (CGraph* g : m_Graph)
        if (g) {
            g->m_fZoomY = static_cast<float>(pos) / 10.0f;
            g->update();
        }
    if (m_sbOffset) {
        // The offset range is the zoom in tenths: the position itself.
        if (pos <= 10) {
            m_sbOffset->hide();
        } else {
            // Qt pulls the offset value into the new range by itself if the range has shrunk.
            m_sbOffset->setRange(0, pos);
            if (!m_bTablesOnly)
                m_sbOffset->show();
        }
    }
}

// Moves the visible part of the curves and hands it to the graphs as a fraction of the offset
// range. The range comes from OnHScroll, so the meaning of a position depends on the current zoom.
void CQEL_VZIVView::OnVScroll(int nSBCode, int nPos, QScrollBar* pScrollBar) {
    if (!pScrollBar || pScrollBar != m_sbOffset)
        return;
    const int min = m_sbOffset->minimum();
    const int max = m_sbOffset->maximum();
    const int zoom = m_sbZoom ? m_sbZoom->value() : 0;
    // The page shrinks as the zoom grows. At zoom 40 the range is 0 to 40 and the page is 40 * 10
    // / 40 = 10, so steps down stop at 30, a fraction of 0.75. Up to zoom 10 the page is the whole
    // range, which also keeps a zoom of 0 out of the division.
    const int page = zoom > 10 ? (max - min) * 10 / zoom : max - min;
    int pos = m_sbOffset->value();
    switch (nSBCode) {
    case view::SB_LINEUP:
        pos = std::max(pos - 1, min);
        break;
    case view::SB_LINEDOWN:
        pos = std::min(pos + 1, max - min - page);
        break;
    case view::SB_PAGEUP:
        pos = std::max(pos - page, min);
        break;
    case view::SB_PAGEDOWN:
        pos = std::min(pos + page, max - min - page);
        break;
    case view::SB_THUMBTRACK:
        pos = nPos;
        break;
    case view::SB_TOP:
        pos = min;
        break;
    case view::SB_BOTTOM:
        pos = max;
        break;
    default:
        break;
    }
    m_sbOffset->setValue(pos);
    // Read back because setValue limits the position to the range; the graphs must get the value
    // the bar really holds.
    pos = m_sbOffset->value();
    for (CGraph* g : m_Graph)
        if (g) {
            // An empty range, with its maximum at 0, gives fraction 0 instead of a division by
            // zero.
            g->m_fScrollY = max != 0 ? static_cast<float>(pos) / static_cast<float>(max) : 0.0f;
            g->update();
        }
}

// ---- chart modes and commands ----

void CQEL_VZIVView::OnChartSwitch() {
    if (m_bTablesOnly) {
        // All curve-side controls are shown first; LayoutSplit then hides those that do not fit
        // the width or the zoom.
        for (QWidget* w : CurveSideControls())
            w->show();
        // The flag must be cleared before LayoutSplit: ArrangeControls and ShowOffsetBarByZoom
        // read it and would otherwise hide the controls again.
        m_bTablesOnly = 0;
        LayoutSplit();
    } else {
        LayoutTablesOnly(true);
        for (QWidget* w : CurveSideControls())
            w->hide();
        m_bTablesOnly = 1;
    }
}

// Uses the command's update call to keep the tables-only mode in force: whatever other code has
// shown on the curve side in the meantime is hidden again. The state of the menu item itself is
// not touched.
void CQEL_VZIVView::OnUpdateChartSwitch(platform::CCmdUI* /*pCmdUI*/) {
    if (!m_bTablesOnly)
        return;
    if (m_tabCurves)
        m_tabCurves->hide();
    for (CGraph* g : m_Graph)
        if (g)
            g->hide();
    for (QWidget* w : CurveSideControls())
        w->hide();
}

void CQEL_VZIVView::ShowChart(int nIndex) {
    // The switch comes first because its layout selects the tab that was current before; the
    // requested one then replaces it.
    if (m_bTablesOnly)
        OnChartSwitch();
    SelectCurveTab(nIndex);
}

void CQEL_VZIVView::OnChartQs() {
    ShowChart(0);
}

void CQEL_VZIVView::OnChartSlgQ() {
    ShowChart(1);
}

void CQEL_VZIVView::OnChartSlgt() {
    ShowChart(2);
}

// Ends the vertical axis of the first four graphs at their own data maximum. Clearing
// m_bCanonicalView matters, as the flag is what tells this view from the fixed one below.
void CQEL_VZIVView::OnChartBestView() {
    for (int i = 0; i < 4; ++i) {
        CGraph* g = m_Graph[i];
        g->m_fYMax = g->m_fYDataMax;
        g->m_bRescale = true;
        g->m_bCanonicalView = false;
        g->update();
    }
}

// The counterpart of the best view: the same four graphs get a fixed axis end of 40 whatever their
// data, so charts of different tests can be compared at one scale.
void CQEL_VZIVView::OnChartCanonicalView() {
    for (int i = 0; i < 4; ++i) {
        CGraph* g = m_Graph[i];
        g->m_fYMax = 40.0f;
        g->m_bRescale = true;
        g->m_bCanonicalView = true;
        g->update();
    }
}

void CQEL_VZIVView::OnUpdateAuxCurve(platform::CCmdUI* pCmdUI) {
    if (m_pDocument->IsHorizontalCyclicTest()) {
        // The early return leaves the check mark as it was; for this kind of test just the enabled
        // state is set.
        pCmdUI->Enable(false);
        return;
    }
    pCmdUI->Enable(!m_bTablesOnly);
    pCmdUI->SetCheck(m_bAuxCurves ? 1 : 0);
}

void CQEL_VZIVView::OnEditCurveTranslation() {
    // The translation is run on the first graph alone, but all graphs are repainted afterwards.
    m_Graph[0]->OnCurveTranslate();
    for (CGraph* g : m_Graph)
        if (g)
            g->update();
}

// Marks each graph for rescaling and asks for a repaint; no axis value is changed here.
void CQEL_VZIVView::RescaleAllCurves() {
    for (CGraph* g : m_Graph)
        if (g) {
            g->m_bRescale = true;
            g->update();
        }
}

int CQEL_VZIVView::GetDetailRowCount() const {
    return m_pGridDetail ? m_pGridDetail->GetRowCount() : 0;
}

void CQEL_VZIVView::SetDetailRowCount(int nRows) {
    // A negative count is taken as 0, so callers may pass the result of a subtraction unchecked.
    if (m_pGridDetail)
        m_pGridDetail->SetRowCount(std::max(0, nRows));
}

void CQEL_VZIVView::SetSummaryRowCount(int nRows) {
    if (m_pGridSummary)
        m_pGridSummary->SetRowCount(std::max(0, nRows));
}

// ---- refresh after a setup change ----

void CQEL_VZIVView::OnTestSetupChanged() {
    CQEL_VZIVDoc* doc = m_pDocument;
    const CInitSetDlg& init = doc->m_InitSetDlg;
    m_nPileTopChannels = doc->CountPileTopChannels();
    m_nTestType = init.m_nExpType;
    m_nTestMethod = init.m_nTestMethod;
    m_nStandard = doc->m_DataSetDlg.m_nStandard;
    bool both = false;
    {
        auto lock = doc->m_TestData.Lock();
        both = doc->m_TestData.HasBothGroups();
    }
    const bool kpa = init.m_nKp != 0;
    // Loads are divided by the plate area in kPa mode. An area of zero or less falls back to 1,
    // which leaves the number as it is and avoids a division by zero.
    const float A = kpa && init.m_fBoardArea > 0.0f ? init.m_fBoardArea : 1.0f;
    const QString unit = kpa ? QStringLiteral("(kPa)") : QStringLiteral("(kN)");
    // The channel groups stay as the test has them: only a confirmed setup command regroups
    // the gauges (the test-information command on a change of test type, the sensor command).

    // Curve tabs.
    const bool selfBalanced = m_nTestType == 3;
    // Must be read before the tabs are removed, because removing them changes the current index.
    int selected = m_tabCurves->currentIndex();
    std::string names[7];
    SlotCurveNames(names);
    int n = 0;
    // Chooses the number of tabs. The first match wins, so a self-balanced test with both groups
    // gets 4 or 7 tabs before the other cases are looked at.
    if (selfBalanced && both)
        n = m_bAuxCurves ? 7 : 4;
    else if (m_nTestType == 2 && m_nStandard == 4)
        n = 1;
    else if (doc->IsHorizontalCyclicTest())
        n = 2;
    else
        n = m_bAuxCurves ? 6 : 3;
    {
        // Blocks the tab bar's signals while it is emptied and refilled, so no selection change is
        // reported for a half-built row. SelectCurveTab is called explicitly afterwards.
        QSignalBlocker block(m_tabCurves);
        while (m_tabCurves->count() > 0)
            m_tabCurves->removeTab(m_tabCurves->count() - 1);
        if (selfBalanced && both) {
            for (int i = 0; i < n - 1; ++i)
                m_tabCurves->addTab(QString::fromStdString(names[i]));
            // The last tab carries the seventh name, whatever the count: with n = 4 the tabs show
            // names 0, 1, 2 and 6, with n = 7 they show 0 to 6.
            m_tabCurves->addTab(QString::fromStdString(names[6]));
        } else {
            for (int i = 0; i < n; ++i)
                m_tabCurves->addTab(QString::fromStdString(names[i]));
        }
    }
    if (selfBalanced && both)
        for (CGraph* g : m_Graph)
            g->SetData(&doc->m_TestData);
    // Without the auxiliary curves a selection past the basic tabs goes back to the first: index 3
    // is kept for a self-balanced test and reset for the others.
    if (!m_bAuxCurves && selected > (selfBalanced ? 3 : 2))
        selected = 0;
    SelectCurveTab(selected >= 0 && selected < m_tabCurves->count() ? selected : 0);
    ArrangeControls();

    // Heads with the load unit.
    if (m_pGridDetail) {
        m_pGridDetail->SetItemText(0, 0, QString::fromStdString(g_strLoadControl) + unit);
        // The load column moves right with the table mode: column 4 in mode 3, column 3 in modes 1
        // and 2, column 2 otherwise.
        const int c = m_nTableMode == 3 ? 4 : (m_nTableMode == 1 || m_nTableMode == 2) ? 3 : 2;
        m_pGridDetail->SetItemText(0, c, QString::fromStdString(g_strLoad) + unit);
    }
    if (m_pGridSummary)
        m_pGridSummary->SetItemText(0, 1, QString::fromStdString(g_strLoad) + unit);
    SetDetailHeadTexts(0);
    // While a live test is running the row count is left alone, unless the document is recorded by
    // hand. Otherwise the table gets two rows more than there are records, so 30 records give 32
    // rows.
    if (m_pGridDetail && (!doc->m_bLiveTest || doc->m_bManualRecordDoc)) {
        std::size_t rows = 0;
        {
            auto lock = doc->m_TestData.Lock();
            rows = doc->m_TestData.m_vData.size();
        }
        m_pGridDetail->SetRowCount(static_cast<int>(rows) + 2);
    }
    // Must be renewed before the heads are merged and the tables refilled, so that they work with
    // the new number of columns.
    m_nGaugeCols = ComputeLayout().G; // the gauge columns of the current sensor setup
    MergeHeadCells(m_nGaugeCols);
    if (!m_bFillOnRebuild)
        RefillTables(true);
    SetDetailColumnWidths();
    if (m_pGridSummary)
        FitSummaryColumns();
    for (CGridCtrl* grid : {m_pGridDetail, m_pGridSummary})
        if (grid)
            grid->update();
    if (m_pGridDetail)
        m_pGridDetail->ResetScrollBars();

    // The load axes end at the largest level load in the table's unit.
    float M = 0.0f;
    {
        auto lock = doc->m_TestData.Lock();
        for (const Ztable_Struct& z : doc->m_TestData.m_vZtable)
            M = std::max(M, std::trunc(z.m_fLoad / A));
    }
    // Graphs 0 and 1 have the load on the horizontal axis, graph 3 on the vertical one. The other
    // graphs keep their axis ends.
    m_Graph[0]->m_fXMax = M;
    m_Graph[1]->m_fXMax = M;
    m_Graph[3]->m_fYMax = M;
    // The curves divide the loads as the tables do: by the plate area of a test in kPa, by
    // nothing in kN (a unit or area changed since the curves were bound must not linger).
    const float divisor = std::isfinite(A) && A > 0.0f ? A : 1.0f;
    for (CGraph* g : m_Graph) {
        g->m_fLoadDivisor = divisor;
        g->m_bRescale = true;
        g->update();
    }
}

// Asks the first graph for the names. Without it all seven strings are cleared, so the caller does
// not read leftovers from an earlier call.
void CQEL_VZIVView::GetCurveNames(std::string names[7]) const {
    if (m_Graph[0]) {
        m_Graph[0]->GetCurveNames(&names[0], &names[1], &names[2], &names[3], &names[4], &names[5],
                                  &names[6]);
        return;
    }
    for (int i = 0; i < 7; ++i)
        names[i].clear();
}

void CQEL_VZIVView::SlotCurveNames(std::string names[7]) {
    // The names by slot: the fourth is the s-t family's even while a self-balanced view shows its
    // equivalent curve on the fourth tab.
    m_nTabCountOverride = 7;
    GetCurveNames(names);
    // The override holds for this one query; -1 ends it, so that later queries again follow the
    // tabs really shown.
    m_nTabCountOverride = -1;
}
