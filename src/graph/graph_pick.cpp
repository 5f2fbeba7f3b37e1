// Mouse buttons over a curve: picking the point under the pointer (with the mappings the
// renderers draw with), releasing, double clicks, and the context menu with its commands.
#include "document/qel_vzivdoc.h"
#include "document/undostacks.h"
#include "graph/graph.h"
#include "graph/graph_cyclic.h"
#include "graph/graph_math.h"
#include "record/testdata.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

using graphmath::Div;
using graphmath::Trunc;

namespace {
// The left and top edges count as inside, the right and bottom ones do not: with left 10 and right
// 20, x from 10 to 19 passes. Two rectangles that share an edge therefore never both claim a
// point.
bool Contains(const GraphRect& rc, QPoint p) {
    return p.x() >= rc.left && p.x() < rc.right && p.y() >= rc.top && p.y() < rc.bottom;
}
} // namespace

// Tests one dot, already mapped to pixels, against the pointer. The tolerance is 5 pixels each
// way, edges included: a dot at 100 is hit from 95 to 105. A miss changes nothing, so callers can
// try dot after dot, and they must stop at the first true because a hit stores the pick.
bool CGraph::HitTestPoint(CQEL_VZIVDoc* pDoc, int nIndex, int x, int y, int px, int py, int nSelKind,
                          bool bSecond) {
    if (px - 5 > x || x > px + 5 || py - 5 > y || y > py + 5)
        return false;
    // Reached only on a hit, so a press that misses every dot leaves the undo stack alone.
    if (pDoc)
        pDoc->SaveUndo(UNDO_DATA);
    m_bPointPicked = true;
    // Only raised here; OnLButtonDown lowers it before it scans a two-way chart.
    if (bSecond)
        m_bPickedSecond = true;
    m_nPickedIndex = nIndex;
    // Posted: the view selects the row once the press has been handled.
    QPointer<CGraph> self(this);
    // The lambda copies its values because the locals are gone when the timer fires. With
    // m_signals as context, Qt drops the call if that object is destroyed first.
    QTimer::singleShot(0, &m_signals, [self, nSelKind, nIndex] {
        if (self)
            emit self->m_signals.curveSelPoint(nSelKind, nIndex);
    });
    return true;
}

// Works out where each dot was drawn and compares that with the pointer. Dots are tried in index
// order, so where two overlap the lower index wins.
void CGraph::OnLButtonDown(unsigned /*nFlags*/, QPoint point) {
    m_bLButtonDown = true;
    CQEL_VZIVDoc* pDoc = GetDocument();
    const int nSlot = GetSlot();
    if (nSlot < IDC_CURVE_QS || nSlot > IDC_CURVE_LGQLGS)
        return;
    const GraphRect rc = m_rcPlot;
    const int x = point.x(), y = point.y();
    const bool bRev = IsReversedView();

    // The H-t-Y0 chart: each level at the end of its minutes on the cumulative time axis.
    if (nSlot == IDC_CURVE_QS && pDoc && pDoc->IsHorizontalCyclicTest()) {
        // The table is copied under the record's lock, and the scan then runs on the copy with the
        // lock released.
        std::vector<Ztable_Struct> z;
        if (m_pRecord) {
            auto lock = m_pRecord->Lock();
            z = m_pRecord->m_vZtable;
        }
        if (z.empty())
            return;
        m_bPointPicked = false;
        const CyclicAxis axis = BuildCyclicAxis(z, z.size());
        double t = 0.0;
        // Stops at the shorter of the two lists. The time is advanced before the dot is placed:
        // with spans of 10 and 20, a total of 60 and an axis 600 pixels long, the first two dots
        // lie 100 and 300 pixels from the left edge.
        for (std::size_t i = 0; i < m_QsSeries.size() && i < z.size(); ++i) {
            t += axis.Span(z[i].m_nLevelMinutes);
            const int px = Trunc(rc.left + Div(t * m_nAxisLenX, axis.total));
            const int base = bRev ? rc.top + 40 + m_nAxisLenY : rc.top + 40;
            const int py = Trunc(base + Div((m_QsSeries[i].y - m_fYMin) * m_nAxisLenY, m_fYSpan));
            if (HitTestPoint(pDoc, static_cast<int>(i), x, y, px, py, 0, false))
                break;
        }
        update();
        return;
    }

    // Cleared before the scan so that a miss leaves it false; the release and double-click
    // handlers both read it afterwards.
    m_bPointPicked = false;
    const bool bTwoWay = m_nDirection == 2;
    if (bTwoWay)
        m_bPickedSecond = false;
    // Sensor numbers 0 to 15 select one sensor's curve; other values mean the group curves. Only a
    // single sensor's dots are checked for NO_READING below.
    const bool bSingle = m_nSensor >= 0 && m_nSensor <= 15;
    const bool bTime = nSlot == IDC_CURVE_SLGT || nSlot == IDC_CURVE_ST;
    const int nKind = bTime ? 0 : 1;
    const std::vector<Dot_Struct>* first = &m_QsSeries;
    switch (nSlot) {
    case IDC_CURVE_SLGQ:
    case IDC_CURVE_LGQLGS:
        first = &m_LevelSeries;
        break;
    case IDC_CURVE_SLGT:
    case IDC_CURVE_ST:
        first = &m_TimeSeries;
        break;
    case IDC_CURVE_QT:
        first = &m_QtSeries;
        break;
    default:
        break;
    }
    auto mapX = [&](float v) {
        switch (nSlot) {
        case IDC_CURVE_SLGQ:
        case IDC_CURVE_LGQLGS:
            return MapLogLoadX(rc, v);
        case IDC_CURVE_SLGT:
            return MapLogTimeX(rc, v);
        case IDC_CURVE_ST:
            return MapTimeX(rc, v);
        default:
            return MapLoadX(rc, v);
        }
    };
    // In a two-way test the group being scanned decides the side of the axis; otherwise the test
    // direction does.
    auto mapY = [&](float s, bool bSecond) {
        if (nSlot == IDC_CURVE_LGQLGS)
            return MapLogDispY(rc, s, bTwoWay ? bSecond : m_nDirection == 1);
        // In the reversed view both groups of a time chart share one base line, so bSecond plays
        // no part. With top 20, axis length 300, span 50 and a value 5 above the minimum, y is 20
        // + 300 + 30 = 350.
        if (bTwoWay && bTime && bRev)
            return Trunc(rc.top + m_nAxisLenY + Div((s - m_fYMin) * m_nAxisLenY, m_fYSpan));
        return MapDispY(rc, s, bTwoWay ? bSecond : m_nDirection == 1);
    };
    // Scans one group in index order; true when a point was picked.
    auto scan = [&](const std::vector<Dot_Struct>& series, bool bSecond) {
        // Skipped dots still use up their index, so the index reported is the position in the full
        // series, not among the drawn dots.
        for (std::size_t i = 0; i < series.size(); ++i) {
            const Dot_Struct& d = series[i];
            if (bSingle && d.y == NO_READING)
                continue; // not drawn
            if (nSlot == IDC_CURVE_LGQLGS && !OnLogAxes(d.x, d.y))
                continue; // no place on the logarithmic axes
            // On the two charts with a logarithmic load axis, second-group dots at practically
            // zero displacement cannot be picked: 0.000005 is skipped, 0.00002 is tested.
            if (bSecond && (nSlot == IDC_CURVE_SLGQ || nSlot == IDC_CURVE_LGQLGS) && d.y > -0.00001f &&
                d.y < 0.00001f)
                continue;
            if (HitTestPoint(pDoc, static_cast<int>(i), x, y, mapX(d.x), mapY(d.y, bSecond), nKind, bSecond))
                return true;
        }
        return false;
    };
    // Both halves count as present unless TwoWayHalves switches one off; a one-way test scans just
    // the first series.
    bool bFirst = true, bSecondGroup = true;
    if (bTwoWay)
        TwoWayHalves(pDoc, &bFirst, &bSecondGroup);
    bool bPicked = bFirst && scan(*first, false);
    // The second group is tried only after the first has missed, so the first wins where the
    // curves cross.
    if (!bPicked && bTwoWay && bSecondGroup && m_pRecord) {
        std::vector<Dot_Struct> second;
        // Without both groups the list stays empty and the scan simply finds nothing. A single
        // sensor uses the same time series for both groups.
        if (bTime) {
            if (m_pRecord->HasBothGroups())
                second = bSingle ? m_TimeSeries : m_TimeSeries2;
        } else if (nSlot == IDC_CURVE_QT || bSingle) {
            // The Q-t chart draws its upward curve as the mirror of its own points.
            second = *first;
        } else {
            auto lock = m_pRecord->Lock();
            second = m_pRecord->m_Group2LevelDots;
        }
        bPicked = scan(second, true);
    }
    update();
}

// The pick flag is left set, because in Qt's event order a double click arrives after this first
// release and still has to see it.
void CGraph::OnLButtonUp(unsigned /*nFlags*/, QPoint /*point*/) {
    m_bLButtonDown = false;
    if (m_bPointPicked) {
        if (CGraphViewLink* view = GetViewLink()) {
            view->RefillTables(m_pRecord);
            view->RepaintGrids();
        }
    }
}

// Acts only when the preceding press picked no dot; on a dot it just repaints.
void CGraph::OnLButtonDblClk(unsigned /*nFlags*/, QPoint point) {
    if (!m_bPointPicked) {
        if (Contains(m_rcPlot, point))
            m_bRescale = true;
        // Runs after the plot test and ends by clearing the flag, so a point in both the plot and
        // an axis band does not leave a rescale pending.
        if (Contains(m_rcXAxisBand, point) || Contains(m_rcYAxisBand, point)) {
            if (CGraphViewLink* view = GetViewLink())
                view->OnSetCoordinateSize();
            m_bRescale = false;
        }
    }
    update();
}

void CGraph::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(0, event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(0, event->position().toPoint());
}

void CGraph::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(0, event->position().toPoint());
}

// QWidget's default handler would pass this event to mousePressEvent. Overriding it means the
// second press of a double click does no picking of its own.
void CGraph::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(0, event->position().toPoint());
}

// Returns an invalid menu whenever the slot has nothing to offer, which OnRButtonDown checks
// before showing it. Items are greyed, not removed.
platform::CMenu CGraph::BuildContextMenu(QWidget* pOwner) {
    CQEL_VZIVDoc* pDoc = GetDocument();
    const CGraphViewLink* view = GetViewLink();
    const int nSlot = GetSlot();
    if (!pDoc || nSlot < IDC_CURVE_QS || nSlot > IDC_CURVE_EQUIVALENT)
        return {};
    // Without a view six tabs are assumed, which leads to the second rule below.
    const int nTabs = view ? view->GetCurveTabCount() : 6;
    const bool bSelfBalanced = pDoc->m_InitSetDlg.m_nExpType == 3;
    bool bMenu = false;
    // The comparisons rely on the numeric order of the slot constants.
    if (nTabs == 4 || nTabs == 7)
        bMenu = nSlot <= IDC_CURVE_ST || nSlot == IDC_CURVE_EQUIVALENT;
    else
        bMenu = nSlot <= IDC_CURVE_SLGT || pDoc->IsHorizontalTest();
    // The equivalent slot offers its picture only in a self-balanced test with seven tabs.
    if (nSlot == IDC_CURVE_EQUIVALENT && !(bSelfBalanced && nTabs == 7))
        bMenu = false;
    if (!bMenu)
        return {};
    const bool en = graphapp::IsEnglish();
    platform::CMenu bar = platform::CMenu::LoadMenu(en ? 202 : 176, pOwner);
    platform::CMenu menu = bar.GetSubMenu(0);
    if (!menu.IsValid())
        return {};
    auto grey = [&](unsigned nID) {
        menu.EnableMenuItem(nID, platform::mf::ByCommand | platform::mf::Grayed);
    };
    // The load charts offer edits of a whole level, the S-lgt chart edits of a single reading, and
    // both need m_bOverPicked. Later steps only grey more items, never re-enable one.
    switch (nSlot) {
    case IDC_CURVE_QS:
    case IDC_CURVE_SLGQ:
        if (!m_bOverPicked) {
            grey(32971);
            grey(32973);
            grey(32974);
        }
        grey(32972);
        if (m_Marks.empty())
            grey(32955);
        if (bSelfBalanced)
            grey(32952);
        if (nSlot == IDC_CURVE_SLGQ && !pDoc->IsHorizontalTest())
            grey(32954);
        break;
    case IDC_CURVE_SLGT:
        if (!m_bOverPicked) {
            grey(32972);
            grey(32974);
        }
        for (unsigned id : {32971u, 32973u, 32954u, 32955u})
            grey(id);
        if (bSelfBalanced)
            grey(32952);
        break;
    default:
        for (unsigned id : {32971u, 32972u, 32973u, 32974u, 32952u, 32953u, 32954u, 32955u})
            grey(id);
        break;
    }
    // While a started live test records, its readings are not edited: the rows still to come
    // would not follow an inverted or shifted curve or a changed level (the menu bar and the
    // table's pop-up menu grey the same edits then).
    if (pDoc->m_bLiveTest && pDoc->m_bTestStarted)
        for (unsigned id : {32971u, 32972u, 32973u, 32974u, 32952u, 32953u})
            grey(id);
    // The picture item.
    std::string names[7];
    // The names are indexed by distance from IDC_CURVE_QS, so their order must match the slot
    // constants; the range check at the top keeps the index from going negative.
    GetCurveNames(&names[0], &names[1], &names[2], &names[3], &names[4], &names[5], &names[6]);
    const std::string text = en ? "Save to picture" : "保存" + names[nSlot - IDC_CURVE_QS] + "到图片";
    unsigned nCmd = 33038;
    switch (nSlot) {
    case IDC_CURVE_SLGQ:
        nCmd = 33039;
        break;
    case IDC_CURVE_SLGT:
        nCmd = 33040;
        break;
    case IDC_CURVE_ST:
        // With four tabs this slot sends the equivalent-picture command, which OnCommand routes to
        // OnSaveEquivalentPicture.
        nCmd = nTabs == 4 ? 33041 : 33045;
        break;
    case IDC_CURVE_QT:
        nCmd = 33046;
        break;
    case IDC_CURVE_LGQLGS:
        nCmd = 33047;
        break;
    case IDC_CURVE_EQUIVALENT:
        nCmd = 33041;
        break;
    default:
        break;
    }
    menu.AppendMenu(platform::mf::Enabled, nCmd, QString::fromStdString(text));
    return menu;
}

void CGraph::OnRButtonDown(unsigned /*nFlags*/, QPoint /*point*/) {
    platform::CMenu menu = BuildContextMenu(this);
    if (!menu.IsValid())
        return;
    // Zero means no command was chosen. The menu opens at the cursor's screen position, and is
    // destroyed before the command runs.
    const unsigned nID = menu.TrackPopupMenu(QCursor::pos());
    menu.DestroyMenu();
    if (nID != 0)
        OnCommand(nID);
}

// Returns false for an ID it does not handle. The IDs must match those greyed and appended in
// BuildContextMenu.
bool CGraph::OnCommand(unsigned nID) {
    switch (nID) {
    case 32952:
        OnCurveReverse();
        return true;
    case 32953:
        OnCurveTranslate();
        return true;
    case 32971:
        OnDeleteLevel();
        return true;
    case 32972:
        OnDeleteReading();
        return true;
    case 32973:
        OnChangeLoad();
        return true;
    case 32974:
        OnMoveTo();
        return true;
    case 32954:
        OnMark();
        return true;
    case 32955:
        OnClearMarks();
        return true;
    case 33038:
    case 33039:
    case 33040:
        // Maps 33038 to 33040 onto pictures 0 to 2.
        SaveCurvePicture(static_cast<int>(nID - 33038));
        return true;
    case 33045:
    case 33046:
    case 33047:
        // Continues the numbering after the gap in the IDs: 33045 gives 3, 33047 gives 5.
        SaveCurvePicture(static_cast<int>(nID - 33045) + 3);
        return true;
    case 33041:
        OnSaveEquivalentPicture();
        return true;
    default:
        return false;
    }
}
