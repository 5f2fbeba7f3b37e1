// The Q-t renderer: load against the cumulative minutes at the end of each level (Q-t, p-t,
// H-t, U-t and the two-sided form).
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "record/testdata.h"

#include <QPainter>

void CGraph::DrawQtCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, QWidget* /*pParent*/, bool bBoth, bool /*bDBJ*/,
                         GraphRect rc) {
    if (!pDoc)
        return;
    const CGraphViewLink* view = GetViewLink();
    // A bolt uplift test under standard 4 has no load-time chart.
    if (view && view->GetViewTestType() == 2 && pDoc->m_DataSetDlg.m_nStandard == 4)
        return;
    const bool bDouble = m_nDirection == 2;
    if (!m_QtSeries.empty()) {
        const int ystep = SetupScales(rc, bDouble ? 2 : 1);
        DrawYAxisFrame(dc, rc, ystep, nullptr, true); // minutes at the decimals each tick needs
        SelectStyleFont(dc, 0);
        const int h = LineHeight(dc);
        const std::string t = "t(min)";
        const int tw = MeasureText(dc, t).width();
        if (m_nDirection == 1) {
            DrawTextAt(dc, rc.left, rc.top - h, t);
        } else if (bDouble) {
            // the lower title left of the y axis, below its last minute: the load labels stand
            // under the plot
            DrawTextAt(dc, LowerTitleX(dc, rc, t), TitleClearOfScaleY(dc, rc, rc.bottom + 2, h, true), t);
            DrawTextAt(dc, rc.left, rc.top - h, t);
        } else {
            DrawTextAt(dc, rc.left - tw, rc.bottom + 2, t);
        }
        DrawLoadAxis(dc, rc);
        const bool kpa = pDoc->m_InitSetDlg.m_nKp != 0;
        std::string title = kpa ? "p(kPa)" : "Q(kN)";
        int axisY = rc.top;
        if (m_nDirection == 1) {
            title = kpa ? "U(kPa)" : "U(kN)";
            axisY = rc.bottom;
        } else if (bDouble) {
            axisY = rc.top + rc.Height() / 2;
        } else if (pDoc->IsHorizontalTest()) {
            title = "H(kN)";
        }
        DrawTextAt(dc, rc.right, axisY - h / 2, title);

        // The curve starts at the zero edge of the time axis; the two-sided chart draws the first
        // group downward and, with both groups, its mirror upward.
        const bool bSingle = m_nSensor >= 0 && m_nSensor <= 15;
        const char code = (bSingle && m_pRecord) ? m_pRecord->m_cChannelCode[m_nSensor] : '0';
        if (bDouble) {
            const QPoint start(rc.left, rc.top + rc.Height() / 2);
            if (!bSingle || code != '3')
                DrawLevelSeries(dc, rc, m_QtSeries, false, start, 1, 2, &m_QtSeries);
            if ((!bSingle || code == '3') && bBoth)
                DrawLevelSeries(dc, rc, m_QtSeries, true, start, 1, 2, &m_QtSeries);
        } else {
            const QPoint start(rc.left, MapDispY(rc, m_fYMin, m_nDirection == 1));
            DrawLevelSeries(dc, rc, m_QtSeries, m_nDirection == 1, start, 1, 2, &m_QtSeries);
        }
    }
    DrawMarks(dc, rc, bDouble && bBoth);
}
