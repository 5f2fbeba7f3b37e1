// A running test in the view: the timers, the incremental refresh of the tables, the alarm lamps,
// the pointer readout, the log table and the log tab.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "grid/gridcell.h"
#include "grid/gridctrl.h"
#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "record/mathoperation.h"
#include "shell/bitmappicture.h"
#include "shell/childframe.h"
#include "shell/mainframe.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"
#include "shell/sensormsg.h"
#include "view/qel_vzivview.h"
#include "view/viewcolumns.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QTimer>
#include <cmath>

using namespace gridfmt;

namespace {
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
constexpr unsigned kCellFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr int kLampIds[5] = {1073, 1074, 1079, 1077, 1078};
// How long a click on a cell of the detail table holds a running test's table still (clock ms).
constexpr qint64 kPickHoldMs = 5000;

QString F2(float v) {
    return view::FormatTwoDecimals(v + 0.000052);
}
QString Lang(const char* cn, const char* en) {
    return QString::fromUtf8(theApp.m_nLanguage == 1 ? en : cn);
}

std::function<void(int, int)>& BeeperSlot() {
    static std::function<void(int, int)> beeper;
    return beeper;
}
} // namespace

namespace view {
void SetBeeper(std::function<void(int frequency, int ms)> beeper) {
    BeeperSlot() = std::move(beeper);
}

namespace {
std::function<AlarmSound()>& SoundSource() {
    static std::function<AlarmSound()> source;
    return source;
}
} // namespace
void SetAlarmSoundSource(std::function<AlarmSound()> source) {
    SoundSource() = std::move(source);
}
AlarmSound GetAlarmSound() {
    return SoundSource() ? SoundSource()() : AlarmSound{};
}
} // namespace view

// ---- timers ----

void CQEL_VZIVView::OnTimer(int nIDEvent) {
    CQEL_VZIVDoc* doc = m_pDocument;
    if (nIDEvent == 0) {
        QString clock;
        FormatClockText(platform::CurrentClock().Now(), clock);
        GetForm().SetDlgItemText(1055, clock);
        // While the sensor settings are open their channels are the ones being chosen, not the
        // ones the tables were laid out for: the rows wait for the dialog to close.
        if (doc->m_bLiveTest && doc->m_bTestStarted && !doc->m_SensorSetDlg.IsWindow()) {
            if (!doc->m_bManualRecordDoc)
                DeriveLiveTables();
            for (CGraph* g : m_Graph) {
                g->SetData(&doc->m_TestData);
                if (!doc->m_bManualRecordDoc)
                    g->update();
            }
            if (!doc->m_bManualRecordDoc) {
                RefreshDetailLive();
                RefreshSummaryLive();
            }
        }
    } else if (nIDEvent == 1) {
        CMainFrame* frame = theApp.GetMainFrame();
        const bool active = frame && frame->MDIGetActive() == static_cast<platform::CMDIChildWnd*>(
                                                                  qobject_cast<CChildFrame*>(parentWidget()));
        if (active && doc->m_bOver500Rows) {
            m_pTimers[1]->stop();
            CMyMBox box(Lang("该实验有单级数据的条数超过500条！",
                             "The number of the test single level data is more than 500！"),
                        QString::fromStdString(g_strWarningCaption), 0x30);
            box.DoModal();
            m_pTimers[1]->start(10000);
            doc->m_bOver500Rows = 0;
        }
    } else if (nIDEvent == 111) {
        for (int i = 0; i < 4; ++i)
            m_Graph[i]->m_bAutoRescaleY = true;
    }
    if (m_bButtonHeld) {
        ++m_nHeldTicks;
        if (m_nHeldTicks > 9 && !m_bFullTimes) {
            m_bFullTimes = 1;
            m_nHeldTicks = 0;
            RefillTables(true);
        }
    }
}

void CQEL_VZIVView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDown();
    CResizableFormView::mousePressEvent(event);
}

void CQEL_VZIVView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonUp();
    CResizableFormView::mouseReleaseEvent(event);
}

// ---- live refresh ----

// The test thread only appends rows. The averaged columns of the detail table, the summary table
// and the averaged curves of a running test read the record's derived tables, so they are derived
// here, on this thread, whenever the record changed since the last tick. Under a standard that
// filters out the minute-0 rows, the rebuild of a running test keeps its rows whole (the end
// filters them all at once), so every line of the detail table has its averages meanwhile.
void CQEL_VZIVView::DeriveLiveTables() {
    CTestData& rec = m_pDocument->m_TestData;
    auto lock = rec.Lock();
    if (rec.ChangeCount() == m_nLiveTablesChange)
        return;
    rec.RebuildTables();
    m_nLiveTablesChange = rec.ChangeCount();
}

void CQEL_VZIVView::RefreshDetailLive() {
    CGridCtrl* grid = m_pGridDetail;
    if (!grid || m_nLiveRowCount < 0)
        return;
    // A correction just ended in the table is handled first: writing the lines now would put the
    // stored reading back in its cell before the edit is taken. The next tick writes them.
    if (grid->IsEndEditPending())
        return;
    CQEL_VZIVDoc* doc = m_pDocument;
    // One consistent copy of the rows: the test thread appends to the record meanwhile.
    CTestData rec;
    {
        auto lock = doc->m_TestData.Lock();
        rec = doc->m_TestData.Snapshot();
    }
    const int n = int(rec.m_vData.size());
    if (n < m_nLiveRowCount)
        return;
    // The operator who scrolled keeps following the readings while the newest line (or the end
    // of the table below it) is still in view, and stops following otherwise, until scrolling
    // back there.
    if (grid->GetScrollPos32(true) != m_nLiveScrollPos)
        m_bLiveFollow =
            m_nLiveRowCount == 0 || grid->GetVisibleNonFixedCellRange().GetMaxRow() >= m_nLiveRowCount + 1;
    const float A =
        doc->m_InitSetDlg.m_nKp && doc->m_InitSetDlg.m_fBoardArea > 0 ? doc->m_InitSetDlg.m_fBoardArea : 1.0f;
    const int Dd = doc->IsVZ6Mode() ? 1 : 0;
    const int B = 3 + ((m_nTableMode & 1) ? 1 : 0) + ((m_nTableMode & 2) ? 1 : 0) +
                  (doc->IsHorizontalCyclicTest() ? 1 : 0);
    // Grow the grid before writing, so that no line is lost. A correction the operator is typing
    // into an earlier line stays open meanwhile.
    if (grid->GetRowCount() < n + 3) {
        grid->GrowRowCount(n + 10);
        grid->LockColumns(0, B + m_nGaugeCols + 2);
    }
    // Should the growth have ended the edit all the same, its report comes first, as above: the
    // lines are written at the next tick (the locks below are set all the same).
    const bool write = !grid->IsEndEditPending();
    GridItem_Struct item;
    item.mask = GridItem_Struct::MaskText | GridItem_Struct::MaskFgClr | GridItem_Struct::MaskFormat;
    item.nFormat = kCellFormat;
    item.crFgClr = kBlue;
    auto put = [&](int r, int c, const QString& t) {
        if (r >= grid->GetRowCount() || c >= grid->GetColumnCount())
            return;
        item.row = r;
        item.col = c;
        item.szText = t;
        grid->SetItem(&item);
    };
    auto timeText = [](const std::string& t) {
        return QString::fromStdString(t.size() > 8 ? t.substr(t.size() - 8) : t);
    };
    auto pressure = [&](int i) {
        // The pressure of the copy's row: the view's conversion works on the document's rows.
        return GetRowPressure(i);
    };
    // With two gauge groups both blocks, in the order of the full refill: a test that is not
    // cyclic shows the second group's block first, as its gauge columns.
    const bool both = rec.m_vXtableB.size() == rec.m_vXtable.size() && doc->m_TestData.HasBothGroups();
    const bool secondFirst = both && !doc->IsHorizontalCyclicTest();
    // Gauge readings and their averages with the decimals of the full refill.
    const int gaugeDecimals = GaugeDecimals(both);
    auto gaugeText = [&](float v) { return view::DisplacementText(v, gaugeDecimals); };
    auto block = [&](int r, int at, const DetailRowList& xs, int i) {
        if (i < int(xs.size())) {
            const Xtable_Struct& x = xs[i];
            put(r, at, gaugeText(x.m_fIncrement));
            put(r, at + 1, gaugeText(x.m_fTotal));
            put(r, at + 2, gaugeText(x.m_fLevel));
        }
    };
    auto averages = [&](int r, int i) {
        const int at = B + m_nGaugeCols;
        block(r, at, secondFirst ? rec.m_vXtableB : rec.m_vXtable, i);
        if (both)
            block(r, at + 3, secondFirst ? rec.m_vXtable : rec.m_vXtableB, i);
    };
    // The gauge columns in the order the full refill lays them out: the upward (or upper) group,
    // then the downward (or lower), then the pile top; with one group that is channel order.
    std::vector<int> gauges;
    for (int dir : {0, 1, 2})
        for (int ch = 0; ch < 16; ++ch)
            if (doc->m_SensorSetDlg.m_bChannel[ch] && doc->GetChannelDirection(ch) == dir)
                gauges.push_back(ch);
    // A cyclic test shows the load of the level in the control-load column and the cycle with its
    // direction in its own column, counted over the rows as the full refill counts them. Lines are
    // asked for in order, so the count goes on from the last line asked for.
    const bool cyclic = doc->IsHorizontalCyclicTest();
    view::CycleCount cycles;
    int counted = 0;
    auto cycleAt = [&](int i) -> const view::CycleCount& {
        for (; counted <= i; ++counted) {
            const float load = rec.m_vData[counted].m_fControlLoad;
            cycles.Next(load, counted > 0 ? rec.m_vData[counted - 1].m_fControlLoad : load, counted == 0);
        }
        return cycles;
    };
    // The cells in front of the gauges of line i. The interval column shows the time of day
    // while the test runs, the time of the line's own reading.
    auto front = [&](int i) {
        const Data_Struct& row = rec.m_vData[i];
        const int r = i + 2;
        int c = 0;
        if (cyclic) {
            const view::CycleCount& at = cycleAt(i);
            put(r, c++, QString::fromStdString(FormatFloat(at.level / A, Dd)));
            put(r, c++, at.Text());
        } else {
            put(r, c++, QString::fromStdString(FormatFloat(row.m_fControlLoad / A, Dd)));
        }
        if (m_nTableMode & 1)
            put(r, c++, timeText(row.m_strTime));
        put(r, c++, timeText(row.m_strTime)); // the interval
        if (m_nTableMode & 2)
            put(r, c++, F2(pressure(i)));
        put(r, c++, QString::fromStdString(FormatFloat(row.m_fLoad / A, Dd)));
        averages(r, i);
    };
    if (write && n == m_nLiveRowCount && n > 0) {
        // The newest reading is taken again each cycle until a scheduled reading keeps it, so the
        // newest line is one reading throughout: its time and interval are rewritten with the
        // rest (a kept interval would still show the reading it replaced).
        const Data_Struct& row = rec.m_vData[n - 1];
        const int r = n + 1;
        int k = 0;
        for (int ch : gauges)
            put(r, B + k++, gaugeText(row.m_fDisp[ch]));
        front(n - 1);
    } else if (write && n > m_nLiveRowCount) {
        const auto& z = rec.m_vZtable;
        auto colourAt = [&](int i, QColor colour) {
            if (i < 1)
                return colour;
            if (rec.m_vData[i - 1].m_fControlLoad > rec.m_vData[i].m_fControlLoad + 0.1f)
                colour = kRed;
            if (z.size() > 2 && z[1].m_fLoad < z[2].m_fLoad + 0.1f &&
                std::fabs(rec.m_vData[i].m_fControlLoad - z[1].m_fLoad) < 0.1f)
                colour = kBlue;
            return colour;
        };
        int k = 0;
        for (int ch : gauges) {
            QColor colour = kBlue;
            for (int i = 0; i < n; ++i) {
                colour = colourAt(i, colour);
                item.crFgClr = colour;
                put(i + 2, B + k, gaugeText(rec.m_vData[i].m_fDisp[ch]));
            }
            ++k;
        }
        QColor colour = kBlue;
        // The interval column shows the time of day during a test: no reading mark is read.
        for (int i = 0; i < n; ++i) {
            if (i >= 2)
                colour = colourAt(i, colour);
            item.crFgClr = colour;
            front(i);
        }
        m_nLiveRowCount = n;
    }
    if (doc->m_bTestEnded && write)
        m_bLiveRefreshed = 1;
    // Earlier lines may be corrected; the newest line stays locked while readings arrive.
    grid->LockColumns(0, B + m_nGaugeCols + 2);
    grid->UnlockColumns(0, B + m_nGaugeCols + 1, m_nLiveRowCount + 1);
    int interval = 1 + ((m_nTableMode & 1) ? 1 : 0) + (doc->IsHorizontalCyclicTest() ? 1 : 0);
    grid->LockColumns(interval, interval);
    if (m_nTableMode & 2)
        grid->LockColumns(interval + 1, interval + 1);
    // The newest line stays in view unless the operator looks elsewhere; a correction being
    // typed keeps its line where it is (the table moves once the edit has ended). So does a
    // line clicked a moment ago: a second click on the cell opens its editor, and lands on the
    // reading the first one picked (the table catches up when the moment has passed).
    const qint64 pressed = grid->GetCellPressTick();
    const bool picking = pressed >= 0 && platform::CurrentClock().TickMs() - pressed < kPickHoldMs;
    if (m_bLiveFollow && !grid->GetInPlaceEdit() && !picking && m_nLiveRowCount > 0)
        grid->ScrollRowIntoView(m_nLiveRowCount + 1);
    m_nLiveScrollPos = grid->GetScrollPos32(true);
    grid->update();
    UnmergeEqualCells();
    MergeEqualCells(grid);
}

void CQEL_VZIVView::RefreshSummaryLive() {
    CGridCtrl* g = m_pGridSummary;
    // Once the test has ended the full refill shows the summary as it stays.
    if (!g || m_nLiveRowCount < 0)
        return;
    CQEL_VZIVDoc* doc = m_pDocument;
    // With two gauge groups the second group comes first and the first follows (and a horizontal
    // test adds the gauges' difference and the rotation), and a cyclic test has a table of cycles
    // under three head rows: the rows as the full refill writes them.
    if (doc->m_TestData.HasBothGroups() || doc->IsHorizontalCyclicTest()) {
        auto lock = doc->m_TestData.Lock();
        FillSummaryRows();
        g->update();
        return;
    }
    std::vector<Ztable_Struct> z;
    {
        auto lock = doc->m_TestData.Lock();
        z = doc->m_TestData.m_vZtable;
    }
    const float A =
        doc->m_InitSetDlg.m_nKp && doc->m_InitSetDlg.m_fBoardArea > 0 ? doc->m_InitSetDlg.m_fBoardArea : 1.0f;
    const int Dd = doc->IsVZ6Mode() ? 1 : 0;
    // The displacements with the decimals of the full refill.
    const int dec = doc->GetDisplacementDecimals();
    auto dispText = [&](float v) { return view::SummaryDisplacementText(v, dec); };
    const int levels = int(z.size());
    if (g->GetRowCount() < levels + 3)
        g->SetRowCount(g->GetRowCount() + std::max(10, levels + 3 - g->GetRowCount()));
    GridItem_Struct item;
    item.mask = GridItem_Struct::MaskText | GridItem_Struct::MaskFgClr | GridItem_Struct::MaskFormat;
    item.nFormat = kCellFormat;
    QColor colour = kBlue;
    for (int j = 0; j < levels; ++j) {
        if (j >= 2 && z[j - 1].m_fLoad > z[j].m_fLoad + 0.1f)
            colour = kRed;
        if (j == 2 && levels > 3 && z[3].m_fLoad > z[2].m_fLoad + 0.1f)
            colour = kBlue;
        item.crFgClr = colour;
        const QString cells[6] = {
            QString::number(j + 1),          QString::fromStdString(FormatFloat(z[j].m_fLoad / A, Dd)),
            F2(float(z[j].m_nLevelMinutes)), F2(float(z[j].m_nTotalMinutes)),
            dispText(z[j].m_fLevelDisp),     dispText(z[j].m_fTotalDisp)};
        for (int c = 0; c < 6; ++c) {
            item.row = j + 2;
            item.col = c;
            item.szText = cells[c];
            g->SetItem(&item);
        }
    }
    g->update();
}

// ---- alarm lamps ----

void CQEL_VZIVView::SetLamp(int nKind, bool bLit) {
    if (nKind < 0 || nKind > 4)
        return;
    CBitmapPicture pic;
    pic.LoadPicture(bLit ? 144 : 146, QStringLiteral("BMP"));
    if (auto* lbl = qobject_cast<QLabel*>(GetForm().GetDlgItem(kLampIds[nKind])->widget())) {
        lbl->setPixmap(pic.GetPixmap());
        lbl->setProperty("lit", bLit);
    }
}

bool CQEL_VZIVView::IsLampLit(int nKind) const {
    if (nKind < 0 || nKind > 4)
        return false;
    auto* self = const_cast<CQEL_VZIVView*>(this);
    auto* w = self->GetForm().GetDlgItem(kLampIds[nKind])->widget();
    return w && w->property("lit").toBool();
}

void CQEL_VZIVView::ResetAlarmLights() {
    for (int k = 0; k < 5; ++k)
        SetLamp(k, false);
}

int CQEL_VZIVView::OnTestAlarm(int nKind) {
    if (nKind >= 0 && nKind < 10) {
        if (theApp.m_bAlarmBusy[nKind])
            return 1;
        theApp.m_bAlarmBusy[nKind] = 1;
    }
    const view::AlarmSound sound = view::GetAlarmSound();
    const bool silent = sound.nMode == 0;
    // The blink runs on timers of this view: it ends with the view.
    enum Op { Lit, Dark, Sound, Wait };
    std::vector<std::pair<Op, int>> steps;
    const int d = sound.nDuration;
    switch (nKind) {
    case 0:
    case 1:
    case 2:
        steps = {{Lit, 0}, {Sound, d}, {Dark, 0}};
        break;
    case 3:
        steps = {{Lit, 0}, {Sound, d}, {Dark, 0}, {Wait, 1000}, {Lit, 0}, {Sound, d}, {Dark, 0}};
        break;
    case 4:
        steps = {{Lit, 0}, {Dark, 0}, {Wait, 1000}, {Lit, 0}, {Dark, 0}, {Lit, 0}};
        break;
    default:
        steps = {{Sound, d}};
        break;
    }
    m_nBlinking[std::clamp(nKind, -1, 9) + 1] = 1;
    // The kind's busy flag is released when the last pending step goes, also when the view closes
    // in the middle of the blink and its timers are dropped.
    struct BusyRelease {
        int kind;
        ~BusyRelease() {
            if (kind >= 0 && kind < 10)
                theApp.m_bAlarmBusy[kind] = 0;
        }
    };
    std::shared_ptr<BusyRelease> busy(new BusyRelease{nKind});
    auto run = std::make_shared<std::function<void(size_t)>>();
    std::weak_ptr<std::function<void(size_t)>> self = run;
    *run = [this, steps, nKind, silent, frequency = sound.nFrequency, self, busy](size_t i) {
        for (; i < steps.size(); ++i) {
            const auto [op, ms] = steps[i];
            if (op == Lit || op == Dark) {
                SetLamp(nKind, op == Lit);
                continue;
            }
            if (op == Sound && !silent && BeeperSlot())
                BeeperSlot()(frequency, ms);
            // The pending step holds the blink; nothing else does.
            QTimer::singleShot(ms, this, [next = self.lock(), i] { (*next)(i + 1); });
            return;
        }
        m_nBlinking[std::clamp(nKind, -1, 9) + 1] = 0;
    };
    (*run)(0);
    return 0;
}

// ---- readout and selection ----

void CQEL_VZIVView::OnCurveMousePos(float x, float y) {
    GetForm().SetDlgItemText(1159, Lang("鼠标指针", "mouse pointer"));
    const bool kpa = m_pDocument->m_InitSetDlg.m_nKp == 1;
    int shown = 0;
    for (int i = 0; i < 7; ++i)
        if (m_bCurveShown[i])
            shown = i;
    QString text;
    const double X = x + 0.000052, Y = y + 0.000052;
    if (shown == 0 || shown == 1 || shown == 5)
        text = QString::asprintf(kpa ? "%.1f (kPa)\n\r%.2f (mm)" : "%.1f (kN)\n\r%.2f (mm)", X, Y);
    else if (shown == 2 || shown == 3)
        text = QString::asprintf("%.0f (min)\n\r%.2f (mm)", X, Y);
    else if (shown == 4)
        text = QString::asprintf(kpa ? "%.1f (kPa)\n\r%.0f (min)" : "%.1f (kN)\n\r%.0f (min)", X, Y);
    GetForm().SetDlgItemText(1056, text);
}

void CQEL_VZIVView::OnGridSelRow(int nTable, int nRow) {
    GetForm().SetDlgItemText(1159, QStringLiteral("当前高亮"));
    const bool tableShown = m_bTableShown[0] || m_bTableShown[1];
    GetForm().SetDlgItemText(1056, Lang("行号", "Line number") +
                                       QString::asprintf(":  %d", tableShown ? nRow + 1 : nRow + 2));
    CQEL_VZIVDoc* doc = m_pDocument;
    if (m_bTableShown[2] || !doc->m_bAnalysisDoc || m_bTablesOnly ||
        (doc->m_bLiveTest && !doc->m_bTestStarted))
        return;
    std::vector<float> loads;
    int nPreRows = 0;
    {
        auto lock = doc->m_TestData.Lock();
        for (const Data_Struct& r : doc->m_TestData.m_vData)
            loads.push_back(r.m_fControlLoad);
        nPreRows = int(doc->m_TestData.m_vRawData.size());
    }
    const int n = int(loads.size());
    auto pick = [](CGraph* g, bool picked, int index) {
        if (!g)
            return;
        g->m_bPointPicked = picked;
        if (picked)
            g->m_nPickedIndex = index;
        g->update();
    };
    // The detail table lists the rows read before the test ("Y" rows) above the readings: a line
    // among them has no point on the curves.
    if (nTable == 0) {
        nRow -= nPreRows;
        if (nRow < 0) {
            CGraph* g = m_Graph[doc->IsHorizontalCyclicTest() ? 0 : 2];
            SelectCurveTab(doc->IsHorizontalCyclicTest() ? 0 : 2);
            pick(g, false, 0);
            return;
        }
    }
    if (doc->IsHorizontalCyclicTest()) {
        // Cyclic tests: the detail line picks its point on the first curve.
        if (nTable != 0)
            return;
        SelectCurveTab(0);
        if (nRow >= n)
            return;
        const bool zero = doc->m_SensorSetDlg.m_bShowZeroMinute != 0;
        if (zero && nRow < n - 1 && std::fabs(loads[nRow] - loads[nRow + 1]) < 0.01f) {
            pick(m_Graph[0], false, 0);
            return;
        }
        int index = nRow;
        if (zero)
            for (int k = 1; k <= nRow; ++k)
                if (std::fabs(loads[k] - loads[k - 1]) < 0.01f)
                    --index;
        pick(m_Graph[0], true, index);
        return;
    }
    if (nTable == 1) {
        // Summary line: its level on the first curve, and on the second where it has that point.
        const bool secondShown = m_bCurveShown[1];
        SelectCurveTab(secondShown && (m_nTestType == 0 || m_nTestType == 3) ? 1 : 0);
        int levels = 0;
        {
            auto lock = doc->m_TestData.Lock();
            levels = int(doc->m_TestData.m_vZtable.size());
        }
        if (doc->m_bTestStarted && nRow >= levels - 1) {
            pick(m_Graph[0], false, 0);
            pick(m_Graph[1], false, 0);
            return;
        }
        pick(m_Graph[0], true, nRow);
        pick(m_Graph[1], m_Graph[1] && nRow < int(m_Graph[1]->m_QsSeries.size()), nRow);
        return;
    }
    SelectCurveTab(2);
    CGraph* g = m_Graph[2];
    if (doc->m_bTestStarted && nRow >= n - 1)
        g->m_bPointPicked = false;
    if (nRow >= n) {
        g->m_bPointPicked = false;
        g->update();
        return;
    }
    bool picked = false;
    if (nRow > 0 && std::fabs(loads[nRow] - loads[nRow - 1]) <= 0.1f) {
        int j = 0;
        while (j < n - 2 && !(loads[j + 1] < loads[j]))
            ++j;
        picked = nRow <= j;
    }
    g->m_bPointPicked = picked;
    if (picked)
        g->m_nPickedIndex = nRow;
    g->update();
}

void CQEL_VZIVView::OnSensorStatus(SensorMsg_Struct* pMsg, int nSensor) {
    if (auto* frame = qobject_cast<CChildFrame*>(parentWidget()))
        frame->ActivateFrame();
    if (CMainFrame* main = theApp.GetMainFrame())
        main->OnSensorStatus(pMsg, nSensor);
    else
        delete pMsg;
}

// ---- log table ----

void CQEL_VZIVView::BuildLogTable() {
    if (!m_pGridLog) {
        m_pGridLog = new CGridCtrl(0, 0, 0, 0, nullptr);
        m_pGridLog->Create(m_rcTableTab.adjusted(5, 0, 0, -25), GetForm().GetSafeHwnd(), 101);
        m_pGridLog->SetEditable(false);
        m_pGridLog->SetSingleRowSelection(true);
        m_pGridLog->SetListMode(true);
        m_pGridLog->SetHeaderSort(false);
        m_pGridLog->SetTextBkColor(QColor(220, 220, 250));
        m_pGridLog->SetRowCount(10);
        m_pGridLog->SetColumnCount(6);
        m_pGridLog->SetFixedRowCount(1);
        m_pGridLog->SetFixedColumnCount(1);
    }
    const QString heads[6] = {QString::fromStdString(g_strSerialNo), Lang("修改类别", "Modify category"),
                              Lang("修改内容", "Modify content"),    Lang("修改时间", "Modify time"),
                              Lang("原始值", "Original value"),      Lang("新值", "New value")};
    for (int c = 0; c < 6; ++c) {
        m_pGridLog->SetItemText(0, c, heads[c]);
        m_pGridLog->SetItemFormat(0, c, kCellFormat);
    }
    // The rows take the heights of their texts; the columns take the log's own widths below.
    m_pGridLog->AutoSizeRows();
    CQEL_VZIVDoc* doc = m_pDocument;
    if (doc->m_bAnalysisDoc || (doc->m_bLiveTest && doc->m_bRecovery)) {
        auto lock = doc->m_SavedData.Lock();
        int listed = 0;
        for (const Log_Struct& e : doc->m_SavedData.m_vLog)
            listed += e.m_nKind < 4 ? 1 : 0;
        m_pGridLog->SetRowCount(1 + listed);
    }
    SetLogColumnWidths();
    m_pGridLog->hide();
}

void CQEL_VZIVView::SetLogColumnWidths() {
    if (!m_pGridLog)
        return;
    const int widths[6] = {50, 100, 100, 70, 60, 60};
    for (int c = 0; c < 6; ++c)
        m_pGridLog->SetColumnWidth(c, widths[c]);
}

void CQEL_VZIVView::FillLogTable() {
    if (!m_pGridLog)
        return;
    std::vector<Log_Struct> log;
    {
        auto lock = m_pDocument->m_SavedData.Lock();
        for (const Log_Struct& e : m_pDocument->m_SavedData.m_vLog)
            if (e.m_nKind < 4)
                log.push_back(e);
    }
    m_pGridLog->SetRowCount(1 + int(log.size()));
    const char* kinds[4][2] = {
        {"控制", "Control"}, {"参数", "Parameter"}, {"数据", "Data"}, {"状态", "Condition"}};
    for (int k = 0; k < int(log.size()); ++k) {
        const Log_Struct& e = log[k];
        const int r = k + 1;
        const std::string text = platform::text::GbkToUtf8(e.m_szText);
        // A time edit is spotted by its label in either language.
        const bool isTime = text.find("观测时间") != std::string::npos ||
                            text.find("Observation") != std::string::npos ||
                            (!g_strObserveTime.empty() && text.find(g_strObserveTime) != std::string::npos);
        auto value = [&](float v) {
            if (isTime)
                return QString::fromStdString(platform::OleDateTime(double(v)).Format("%H:%M:%S"));
            return QString::asprintf("%.2f", v + 0.00052);
        };
        const QString cells[6] = {
            QString::number(r),
            e.m_nKind >= 0 && e.m_nKind < 4 ? Lang(kinds[e.m_nKind][0], kinds[e.m_nKind][1]) : QString(),
            QString::fromStdString(text),
            QString::fromStdString(e.m_Time.Format("%H:%M:%S")),
            value(e.m_fOld),
            value(e.m_fNew)};
        for (int c = 0; c < 6; ++c) {
            m_pGridLog->SetItemText(r, c, cells[c]);
            m_pGridLog->SetItemFormat(r, c, kCellFormat);
        }
    }
    m_pGridLog->AutoSizeRows();
    SetLogColumnWidths();
    m_pGridLog->ResetScrollBars();
    m_pGridLog->update();
}

void CQEL_VZIVView::OnShowLog() {
    const int n = m_tabTables->count();
    m_bLogTabAdding = n <= 2 ? 1 : 0;
    if (theApp.m_nUserLevel != 2)
        return;
    if (n < 3) {
        m_tabTables->insertTab(2, Lang("日志记录", "Log record"));
        SelectTableTab(2);
    } else {
        {
            QSignalBlocker block(m_tabTables);
            m_tabTables->removeTab(2);
        }
        SelectTableTab(0);
    }
}

void CQEL_VZIVView::OnUserLevel() {
    const int n = m_tabTables->count();
    if (theApp.m_nUserLevel == 2 && n < 3) {
        m_tabTables->insertTab(2, Lang("日志记录", "Log record"));
    } else if (theApp.m_nUserLevel != 2 && n > 2) {
        const bool logShown = m_bTableShown[2];
        {
            QSignalBlocker block(m_tabTables);
            m_tabTables->removeTab(2);
        }
        SelectTableTab(logShown ? 0 : m_tabTables->currentIndex());
    }
}

bool CQEL_VZIVView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers();
        if (key->key() == Qt::Key_Insert && (mods & Qt::AltModifier) && (mods & Qt::ControlModifier) &&
            (mods & Qt::ShiftModifier)) {
            if (!key->isAutoRepeat())
                OnShowLog();
            return true;
        }
        // Only numbers and times are typed into the form's controls.
        const QString text = key->text();
        if (!text.isEmpty() && text[0].isPrint()) {
            const QChar ch = text[0];
            if (!(ch.isDigit() && ch.unicode() < 128) && ch != '-' && ch != '.' && ch != ':')
                return true;
        }
    }
    return CResizableFormView::eventFilter(watched, event);
}
