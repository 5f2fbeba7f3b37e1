// The view object: form, tabs, grids, curves, timers and the installation into the template.
#include "view/qel_vzivview.h"

#include "document/docui.h"
#include "view/viewlayout.h"

#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "execution/boxio.h"
#include "execution/testalarm.h"
#include "execution/testrun.h"
#include "grid/gridcell.h"
#include "grid/gridctrl.h"
#include "platform/core/clock.h"
#include "platform/core/uithread.h"
#include "platform/ui/dialogtemplate.h"
#include "shell/bitmappicture.h"
#include "shell/childframe.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <mutex>

namespace {
constexpr int IDD_QEL_VZIV_FORM = 130;
// Parallel to kLampCaptionIds and to the captions in RegisterTemplates: entry i of each belongs to
// the i-th lamp from the left. The ids are not in numeric order (1079 stands third), so take a
// lamp's place from its index, not from its id.
constexpr int kLampIds[5] = {1073, 1074, 1079, 1077, 1078};
constexpr int kLampCaptionIds[5] = {1072, 1154, 1155, 1156, 1157};

// The text is chosen at the moment of the call: a tab named through it keeps the language that was
// set when the tab was added. Any language value other than 1 gives the Chinese text.
QString Lang(const char* cn, const char* en) {
    return QString::fromUtf8(theApp.m_nLanguage == 1 ? en : cn);
}
} // namespace

namespace view {

// Called both at installation and by every view's constructor; the once flag lets the first call
// register the form and turns the later ones into no-ops.
void RegisterTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        using platform::CtlKind;
        namespace ctl = platform::ctl;
        platform::DialogTemplate t;
        t.id = IDD_QEL_VZIV_FORM;
        t.style = platform::dlg::Child;
        t.cx = 560;
        t.cy = 300;
        const char* captions[5] = {"沉降超值", "沉降不均", "压力不足", "通讯出错", "GPRS中断"};
        t.items = {
            {CtlKind::GroupBox, 1094, "状态警示", 2, 266, 330, 32},
            {CtlKind::GroupBox, 1160, "", 2, 264, 556, 2, ctl::Hidden},
            {CtlKind::GroupBox, 1158, "", 336, 264, 222, 2, ctl::Hidden},
            {CtlKind::GroupBox, 1174, "系统时间", 336, 266, 70, 32},
            {CtlKind::Static, 1055, "", 340, 274, 62, 22},
            {CtlKind::GroupBox, 1159, "鼠标指针", 410, 266, 148, 32},
            {CtlKind::Static, 1056, "", 414, 274, 140, 22},
            {CtlKind::Static, 1250, "垂直方向:", 336, 252, 36, 10, ctl::Hidden},
            {CtlKind::Static, 1249, "水平方向：", 400, 252, 36, 10, ctl::Hidden},
            {CtlKind::ScrollBar, 1324, "", 440, 252, 60, 10, ctl::Hidden},
            {CtlKind::ScrollBar, 1325, "", 548, 10, 10, 200, ctl::Vertical | ctl::Hidden},
            {CtlKind::ComboDropList, 1336, "", 500, 250, 58, 80, ctl::TabStop},
        };
        // Lamps stand 65 units apart with the caption 14 units right of its lamp: for i = 4 the
        // lamp starts at 268 and the caption covers 282 to 324, still inside the group box that
        // ends at 332.
        for (int i = 0; i < 5; ++i) {
            t.items.push_back({CtlKind::Picture, kLampIds[i], "", 8 + i * 65, 277, 12, 12});
            t.items.push_back({CtlKind::Static, kLampCaptionIds[i], captions[i], 22 + i * 65, 279, 42, 10});
        }
        // Seven hidden statics on one and the same rectangle. OnCreate makes curve i with id 1162
        // + i, so both ranges must change together.
        for (int id = 1162; id <= 1168; ++id)
            t.items.push_back({CtlKind::Static, id, "", 282, 4, 270, 240, ctl::Hidden});
        platform::DialogTemplates::Register(std::move(t));
    });
}

// Hooks that receive a plain QWidget cast it and do nothing for another kind of widget; those that
// receive a document look its view up anew at each call. The lambdas copy viewOf and bindCurves,
// because the hooks outlive this function's locals.
void InstallIntoProgram() {
    RegisterTemplates();
    InstallLayoutHooks();
    InstallSheetHooks();
    auto& h = CMultiDocTemplate::GetHooks();
    // The view is made with its frame, before the document reads its file or runs its new
    // step; its initial update runs once the document holds its test.
    h.createView = [](CQEL_VZIVDoc& doc, CChildFrame& frame) -> QWidget* { return new CQEL_VZIVView(&doc, &frame); };
    h.viewTarget = [](QWidget* w) -> platform::CCmdTarget* { return qobject_cast<CQEL_VZIVView*>(w); };
    h.rebuildDetailTable = [](QWidget* w) {
        if (auto* v = qobject_cast<CQEL_VZIVView*>(w))
            v->RebuildDetailTable();
    };
    h.userLevel = [](QWidget* w, int) {
        if (auto* v = qobject_cast<CQEL_VZIVView*>(w))
            v->OnUserLevel();
    };
    // The pointer is only compared with the documents the template holds and is not dereferenced
    // here, so a late message for a closed document ends in null instead of touching freed memory.
    auto viewOf = [](CQEL_VZIVDoc* doc) -> CQEL_VZIVView* {
        if (!doc || !theApp.m_pDocTemplate)
            return nullptr;
        for (CQEL_VZIVDoc* d : theApp.m_pDocTemplate->GetDocuments())
            if (d == doc)
                return qobject_cast<CQEL_VZIVView*>(theApp.m_pDocTemplate->GetView(doc));
        return nullptr; // the document has closed meanwhile
    };
    // False tells the caller that no view took the alarm; the status receiver below answers in the
    // same way.
    testalarm::SetAlarmReceiver([viewOf](CQEL_VZIVDoc* doc, int kind) {
        CQEL_VZIVView* v = viewOf(doc);
        if (!v)
            return false;
        v->OnTestAlarm(kind);
        return true;
    });
    testalarm::SetStatusReceiver([viewOf](CQEL_VZIVDoc* doc, SensorMsg_Struct* msg, int gauge) {
        CQEL_VZIVView* v = viewOf(doc);
        if (!v)
            return false;
        v->OnSensorStatus(msg, gauge);
        return true;
    });
    boxio::GetHooks().updateAllViews = [viewOf](CQEL_VZIVDoc& doc) {
        if (CQEL_VZIVView* v = viewOf(&doc)) {
            v->RefillTables(true);
            for (CGraph* g : v->m_Graph)
                g->update();
        }
    };
    // The seven curves of a view take the document's record again (and draw it).
    auto bindCurves = [](CQEL_VZIVView& v, CQEL_VZIVDoc& doc) {
        for (CGraph* g : v.m_Graph)
            if (g)
                g->SetData(&doc.m_TestData);
    };
    // The end of a test (completion or stop): the full refill shows the record as it stays; the
    // live refresh writes no line after it.
    runctl::GetHooks().refillView = [viewOf, bindCurves](CQEL_VZIVDoc& doc) {
        // The closure captures by reference, doc and the hook's own copies included, so it relies
        // on RunOnUiThread returning only after the closure has run.
        platform::RunOnUiThread([&] {
            if (CQEL_VZIVView* v = viewOf(&doc)) {
                v->m_nLiveRowCount = -1;
                v->RefillTables(true);
                bindCurves(*v, doc);
            }
        });
    };
    // A correction open in the detail table as the test begins to end goes the way of Enter.
    runctl::GetHooks().takeOpenEdit = [viewOf](CQEL_VZIVDoc& doc) {
        platform::RunOnUiThread([&] {
            if (CQEL_VZIVView* v = viewOf(&doc); v && v->m_pGridDetail)
                v->m_pGridDetail->DeliverOpenEdit();
        });
    };
    // The document's curve operations reach the seven curves of its first view.
    docui::Curves& curves = docui::CurveHooks();
    curves.setDirectionMode = [viewOf](CQEL_VZIVDoc& doc, int mode) {
        if (CQEL_VZIVView* v = viewOf(&doc))
            for (CGraph* g : v->m_Graph)
                if (g)
                    g->m_nDirection = mode;
    };
    curves.setData = [viewOf, bindCurves](CQEL_VZIVDoc& doc) {
        if (CQEL_VZIVView* v = viewOf(&doc))
            bindCurves(*v, doc);
    };
    // The order matters: OnInitialUpdate builds the tables whose cells LockManualRecordSheet then
    // locks.
    h.initialUpdate = [](QWidget* w) {
        auto* v = qobject_cast<CQEL_VZIVView*>(w);
        if (!v || !v->GetDocument())
            return;
        v->OnInitialUpdate();
        v->LockManualRecordSheet();
    };
    h.updateGraphStyle = [](QWidget* w) {
        if (auto* v = qobject_cast<CQEL_VZIVView*>(w))
            for (CGraph* g : v->m_Graph)
                if (g)
                    g->UpdateStyle();
    };
    InstallPrintHooks();
}

} // namespace view

// The comma expression registers form 130 before the base class is constructed from its id; in the
// constructor's body it would come too late.
CQEL_VZIVView::CQEL_VZIVView(CQEL_VZIVDoc* pDoc, QWidget* parent)
    : CResizableFormView((view::RegisterTemplates(), IDD_QEL_VZIV_FORM), parent), m_pDocument(pDoc) {
    OnCreate();
}

// m_nBlinking is indexed by kind + 1, so kinds 0 to 9 sit in slots 1 to 10, while
// theApp.m_bAlarmBusy is indexed by the kind itself. The busy flags belong to the whole program
// and would stay set after this view is gone. The timers are children of the view and are deleted
// by Qt; the grids are deleted here.
CQEL_VZIVView::~CQEL_VZIVView() {
    for (QTimer* t : m_pTimers)
        if (t)
            t->stop();
    // A blink that has not ended ends with the view: its kind may sound again.
    for (int k = 0; k < 10; ++k)
        if (m_nBlinking[k + 1])
            theApp.m_bAlarmBusy[k] = 0;
    delete m_pGridDetail;
    m_pGridDetail = nullptr;
    delete m_pGridSummary;
    m_pGridSummary = nullptr;
    delete m_pGridLog;
    m_pGridLog = nullptr;
    delete m_pGridRecord;
    m_pGridRecord = nullptr;
    delete m_pGridEquivalent;
    m_pGridEquivalent = nullptr;
}

bool CQEL_VZIVView::OnCreate() {
    QWidget* page = GetForm().GetSafeHwnd();
    if (!page)
        return false;
    // On a page of 800 x 400 the tables get x 0 to 400 and y 5 to 339: QRect's right and bottom
    // are inclusive, and the 60 units at the bottom stay free for the lamps and the clock.
    QRect r = page->rect();
    r.setTop(r.top() + 5);
    r.setRight(r.width() / 2);
    r.setBottom(r.bottom() - 60);
    m_rcTableTab = r;
    m_tabTables = new QTabBar(page);
    m_tabTables->setObjectName(QStringLiteral("tab500"));
    m_tabTables->setShape(QTabBar::RoundedSouth);
    m_tabTables->addTab(Lang("数据详表", "Data detail table"));
    m_tabTables->addTab(QString::fromStdString(g_strSummaryTable));
    m_tabTables->setCurrentIndex(0);

    // The right half of the same page: x 405 to 794, y 5 to 339. The width is read before setLeft
    // changes it.
    r = page->rect();
    r.setLeft(r.width() / 2 + 5);
    r.setRight(r.right() - 5);
    r.setTop(r.top() + 5);
    r.setBottom(r.bottom() - 60);
    m_rcCurveTab = r;
    m_tabCurves = new QTabBar(page);
    m_tabCurves->setObjectName(QStringLiteral("tab501"));
    m_tabCurves->setShape(QTabBar::RoundedSouth);
    // Five tabs for seven curves: slots 5 and 6 have no tab at creation. SelectCurveTab still
    // accepts them and then leaves the tab bar where it is.
    for (const char* name : {"Q-s曲线", "s-lgQ曲线", "s-lgt曲线", "s-t曲线", "Q-t曲线"})
        m_tabCurves->addTab(QString::fromUtf8(name));
    m_tabCurves->setCurrentIndex(0);
    // Connected after the tabs were added, since adding the first tab already emits
    // currentChanged. Qt reports index -1 for a bar without tabs, which is ignored.
    connect(m_tabTables, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0)
            SelectTableTab(i);
    });
    connect(m_tabCurves, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0)
            SelectCurveTab(i);
    });

    // The seven curves take the places of their statics.
    for (int i = 0; i < 7; ++i) {
        auto* g = new CGraph(1162 + i, page);
        g->SetViewLink(this);
        connect(g->Signals(), &CGraphSignals::curveMousePos, this,
                [this](float x, float y) { OnCurveMousePos(x, y); });
        connect(g->Signals(), &CGraphSignals::curveSelPoint, this,
                [this](int nKind, int nIndex) { OnCurveSelPoint(nKind, nIndex); });
        // Hidden until SelectCurveTab shows the chosen one; all seven are made on the same page.
        g->hide();
        m_Graph[i] = g;
    }
    return true;
}

// Runs once the document holds its test. The tables are built before the first tab is selected,
// the timers start only after that, and the closing resize lays out the finished set of controls.
void CQEL_VZIVView::OnInitialUpdate() {
    // Each row is a control id and its four anchor values. A lamp and its caption carry the same
    // values (1073 and 1072 both 0, 100, 20, 100), so that they keep together when the form is
    // resized.
    const int anchors[][5] = {
        {1072, 0, 100, 20, 100},    {1073, 0, 100, 20, 100},    {1154, 20, 100, 40, 100},
        {1074, 20, 100, 40, 100},   {1155, 40, 100, 60, 100},   {1079, 40, 100, 60, 100},
        {1156, 60, 100, 80, 100},   {1077, 60, 100, 80, 100},   {1157, 80, 100, 100, 100},
        {1078, 80, 100, 100, 100},  {1094, 0, 100, 100, 100},   {1160, 0, 100, 100, 100},
        {1174, 100, 100, 100, 100}, {1159, 100, 100, 100, 100}, {1158, 100, 100, 100, 100},
        {1055, 100, 100, 100, 100}, {1056, 100, 100, 100, 100}};
    for (const auto& a : anchors)
        AddControl(a[0], a[1], a[2], a[3], a[4]);
    CResizableFormView::OnInitialUpdate();
    if (auto* sb = qobject_cast<QScrollBar*>(GetForm().GetDlgItem(1324)->widget())) {
        sb->setRange(0, 80);
        sb->setValue(0);
    }
    if (auto* sb = qobject_cast<QScrollBar*>(GetForm().GetDlgItem(1325)->widget())) {
        sb->setRange(0, 100);
        sb->setValue(0);
        sb->hide();
    }
    InitLayoutControls();
    FillGaugeCombo();
    QString clock;
    FormatClockText(platform::CurrentClock().Now(), clock);
    GetForm().SetDlgItemText(1055, clock);
    // Every lamp starts with the same picture, read once.
    CBitmapPicture lamp;
    lamp.LoadPicture(146, QStringLiteral("BMP"));
    for (int id : kLampIds)
        if (auto* lbl = qobject_cast<QLabel*>(GetForm().GetDlgItem(id)->widget()))
            lbl->setPixmap(lamp.GetPixmap());
    CDataSetDlg& scheme = m_pDocument->m_DataSetDlg;
    // The two scheme choices act as bits: time alone gives 1, pressure alone 2, both 3, neither 0.
    m_nTableMode = scheme.m_CheckTime && scheme.m_CheckP ? 3
                   : scheme.m_CheckTime                  ? 1
                   : scheme.m_CheckP                     ? 2
                                                         : 0;
    ComputeReversed(false);
    BuildDetailTable();
    BuildSummaryTable();
    BuildLogTable();
    // The log grid is built for every user, but only level 2 gets a tab that leads to it.
    if (theApp.m_nUserLevel == 2)
        m_tabTables->addTab(Lang("日志记录", "Log record"));
    // Called directly because the tab bar already stands at 0 and would emit no change; this shows
    // the detail grid and hides the other two.
    SelectTableTab(0);
    InitAnchors();
    GetForm().GetDlgItem(1159)->ShowWindow(false);
    GetForm().GetDlgItem(1174)->ShowWindow(false);

    // Periods in milliseconds, paired by index with the ids passed to OnTimer: id 0 every second,
    // id 1 every ten seconds, id 111 every one and a half.
    const int periods[3] = {1000, 10000, 1500};
    const int ids[3] = {0, 1, 111};
    for (int i = 0; i < 3; ++i) {
        m_pTimers[i] = new QTimer(this);
        const int id = ids[i];
        connect(m_pTimers[i], &QTimer::timeout, this, [this, id] { OnTimer(id); });
        m_pTimers[i]->start(periods[i]);
    }
    SelectCurveTab(2);
    // A document read before its view was built told no curve its test type.
    for (CGraph* g : m_Graph)
        if (g)
            g->m_nDirection = m_pDocument->CurveDirectionMode();
    // A live test takes the file's axis only when it is being recovered; a newly started one skips
    // this.
    if (m_pDocument->m_bAnalysisDoc || (m_pDocument->m_bLiveTest && m_pDocument->m_bRecovery))
        TakeFileAxis();
    // The detail rebuild below lays the heads out again and fills both tables from the record, so
    // the setup refresh does not fill them first with the same rows.
    m_bFillOnRebuild = RebuildRefills();
    OnTestSetupChanged();
    m_bFillOnRebuild = false;
    // Points into the main frame, which owns the settings; it stays null when there is no main
    // frame.
    if (theApp.GetMainFrame())
        m_pPrintSet = &theApp.GetMainFrame()->m_PrintSetDlg;
    RebuildDetailTable();
    // The character filter covers the form and its controls.
    GetForm().GetSafeHwnd()->installEventFilter(this);
    // Reaches only the controls that exist now, so it has to come after the grids and curves are
    // made.
    for (QWidget* w : GetForm().GetSafeHwnd()->findChildren<QWidget*>())
        w->installEventFilter(this);
    resizeEvent(nullptr);
}

// Either direction depends on m_bFileAxis: with it the curves receive, without it they give. For a
// horizontal test only curves 0 and 2 take part. Every curve gets the record's data in any case.
void CQEL_VZIVView::TakeFileAxis() {
    // The settlement axis that the file kept goes to the curves that draw displacements on their
    // vertical axis (the first three, but for a horizontal test's ΔY0/ΔH, which draws mm per kN
    // and scales itself); a file without one takes theirs, so that the next save keeps what they
    // show.
    AxisSettings_Struct& axis = m_pDocument->m_AxisSettings;
    const bool horizontal = m_pDocument->IsHorizontalTest();
    for (int i = 0; i < 7; ++i) {
        CGraph* g = m_Graph[i];
        if (!g)
            continue;
        const bool displacement = i < 3 && !(horizontal && i == 1);
        // A file axis without m_bUserYAxis is not forced on the curve: it gets its data only, and
        // the stored axis stays untouched.
        if (m_pDocument->m_bFileAxis && displacement && axis.m_bUserYAxis) {
            g->m_fYMax = axis.m_fAxisYMax;
            g->m_fYMin = axis.m_fAxisYMin;
            g->m_bFixedAxis = axis.m_bUserXAxis != 0;
            g->m_bUserAxis = true;
        }
        g->SetData(&m_pDocument->m_TestData);
        // Read after SetData, so the values are those the curve holds with its data. Each
        // displacement curve overwrites the one before, so the last of them, curve 2, decides what
        // is kept. A negative minimum is stored as 0: -5 becomes 0, 3 stays 3.
        if (!m_pDocument->m_bFileAxis && displacement) {
            axis.m_fAxisYMax = g->m_fYMax;
            axis.m_fAxisYMin = std::max(0.0f, g->m_fYMin);
            axis.m_bUserXAxis = g->m_bFixedAxis ? 1 : 0;
            axis.m_bUserYAxis = g->m_bUserAxis ? 1 : 0;
        }
    }
}

// OnInitialUpdate passes null to force a layout at the present size. A resize that arrives before
// OnCreate has made the tabs is dropped by the check below.
void CQEL_VZIVView::resizeEvent(QResizeEvent* event) {
    if (event)
        QWidget::resizeEvent(event);
    if (!GetForm().GetSafeHwnd() || !m_tabTables)
        return;
    const QSize sz = event ? event->size() : size();
    OnSize(0, sz.width(), sz.height());
}

// Hidden controls are disabled too, so they cannot take the keyboard focus. Null is accepted
// because a grid may not have been built yet.
void CQEL_VZIVView::ShowControl(QWidget* pWnd, bool bVisible) {
    if (!pWnd)
        return;
    pWnd->setEnabled(bVisible);
    pWnd->setVisible(bVisible);
}

// An index out of range goes to the nearest table: -1 gives the detail table, 7 the log. The log
// is filled again each time it is selected, so it shows the entries made since.
void CQEL_VZIVView::SelectTableTab(int nIndex) {
    nIndex = std::clamp(nIndex, 0, 2);
    for (int i = 0; i < 3; ++i)
        m_bTableShown[i] = i == nIndex;
    CGridCtrl* grids[3] = {m_pGridDetail, m_pGridSummary, m_pGridLog};
    if (nIndex == 2)
        FillLogTable();
    for (int i = 0; i < 3; ++i)
        ShowControl(grids[i], i == nIndex);
    if (m_tabTables && nIndex < m_tabTables->count()) {
        // Moving the bar emits currentChanged, which is connected to this very method; the blocker
        // keeps it from running a second time.
        QSignalBlocker b(m_tabTables);
        m_tabTables->setCurrentIndex(nIndex);
    }
}

void CQEL_VZIVView::SelectCurveTab(int nIndex) {
    nIndex = std::clamp(nIndex, 0, 6);
    for (int i = 0; i < 7; ++i) {
        m_bCurveShown[i] = i == nIndex;
        // In tables-only mode no curve is shown, yet m_bCurveShown still records the choice, so
        // the selected curve is known when the curves come back.
        ShowControl(m_Graph[i], i == nIndex && !m_bTablesOnly);
    }
    if (m_tabCurves && nIndex < m_tabCurves->count()) {
        QSignalBlocker b(m_tabCurves);
        m_tabCurves->setCurrentIndex(nIndex);
    }
}

// An override of 0 is a real count; only a negative value means that none is set.
int CQEL_VZIVView::GetCurveTabCount() const {
    if (m_nTabCountOverride >= 0)
        return m_nTabCountOverride;
    return m_tabCurves ? m_tabCurves->count() : 0;
}

// Only schedules a repaint of the texts already in the cells; use RefillTables when the record has
// changed.
void CQEL_VZIVView::RepaintGrids() {
    for (CGridCtrl* g : {m_pGridDetail, m_pGridSummary, m_pGridLog})
        if (g)
            g->update();
}

// Date and time on two lines for the clock field, the second led by a space; hours run from 00 to
// 23. The result is always true.
bool CQEL_VZIVView::FormatClockText(const QDateTime& time, QString& strText) {
    strText = time.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("\n\r ") +
              time.toString(QStringLiteral("HH:mm:ss"));
    return true;
}

// Channels are labelled from 1 and unused ones are left out, so a position in the list is not a
// channel number: with channels 0 and 2 in use, the items 1 and 3 stand at positions 0 and 1 and
// the average at 2. Outside interactive mode nothing is done, and m_nPileTopChannels keeps its
// value.
void CQEL_VZIVView::FillGaugeCombo() {
    if (!theApp.m_bInteractive)
        return;
    CQEL_VZIVDoc* doc = m_pDocument;
    m_nPileTopChannels = doc->CountPileTopChannels();
    auto* combo = qobject_cast<QComboBox*>(GetForm().GetDlgItem(1336)->widget());
    if (!combo)
        return;
    combo->clear();
    for (int ch = 0; ch < 16; ++ch) {
        const int dir = doc->GetChannelDirection(ch);
        if (dir == 0 || dir == 1)
            combo->addItem(QString::fromStdString(g_strTable) + QString::number(ch + 1));
    }
    combo->addItem(QString::fromStdString(g_strAverage));
    // The average is always the last item. Selecting it goes together with m_nSensor = -1 below,
    // so that the list and the curves agree from the start.
    combo->setCurrentIndex(combo->count() - 1);
    for (CGraph* g : m_Graph)
        if (g)
            g->m_nSensor = -1;
}
