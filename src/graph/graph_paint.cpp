// Painting: the screen chart composed in an image, the title band and margins, the readout of a
// picked point, the report picture and the user's bitmap.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "graph/graph_math.h"
#include "platform/core/paths.h"
#include "record/commonfunc.h"
#include "record/mathoperation.h"
#include "record/testdata.h"

#include <QFile>
#include <QFileInfo>
#include <QLineF>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// The format must take exactly one double. A result longer than 127 characters is cut to fit the
// buffer.
std::string Format(const char* format, double v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// A pixel offset num / den that cannot be computed sits at the axis origin.
double SafeRatio(double num, double den) {
    if (den == 0.0)
        return 0.0;
    const double r = num / den;
    return std::isfinite(r) ? r : 0.0;
}

// Cuts toward zero, so -3.7 gives -3. Casting a double that an int cannot hold is undefined in
// C++, so large values are clamped first (1e12 gives 1000000000) and NaN or infinity gives 0.
int Trunc(double v) {
    if (!std::isfinite(v))
        return 0;
    if (v > 1e9)
        return 1000000000;
    if (v < -1e9)
        return -1000000000;
    return static_cast<int>(v);
}

// A null record counts as empty. The record's lock is held for this one test only, so code that
// reads the rows afterwards has to lock again.
bool HasRows(const CTestData* r) {
    if (!r)
        return false;
    auto lock = r->Lock();
    return !r->m_vData.empty();
}

// recorder: the device dc paints on when the chart is recorded (the text is then hashed, not drawn).
void DrawCentred(QPainter& dc, const QRect& rc, const std::string& text, const QColor& colour,
                 graphdraw::FrameRecorder* recorder) {
    // The pen is set before the branch, so the recorder gets the painter in the same state in
    // which the text would be drawn, colour included.
    const QPen old = dc.pen();
    dc.setPen(colour);
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    if (recorder)
        recorder->Text(dc, rc, flags, QString::fromStdString(text), QRect());
    else
        dc.drawText(rc, flags, QString::fromStdString(text));
    dc.setPen(old);
}

} // namespace

void CGraph::SetBaseTimesFromDocument(CQEL_VZIVDoc* pDoc) {
    if (!pDoc)
        return;
    // Turns the nine intervals into eleven running start times: intervals of 5, 10 and 15 give 0,
    // 5, 15 and 30. The last entry has no interval of its own and repeats the ninth. Without a
    // document the earlier times stay.
    const int32_t* interval = pDoc->m_TestData.m_nLoadTime;
    m_BaseTimes[0] = 0.0f;
    for (int i = 0; i < 9; ++i)
        m_BaseTimes[i + 1] = m_BaseTimes[i] + static_cast<float>(interval[i]);
    m_BaseTimes[10] = m_BaseTimes[9] + static_cast<float>(interval[8]);
}

namespace {
// One switch for all graphs. When it is off, OnPaint skips the kept frame and paints the chart
// whole each time.
bool g_bFrameKept = true;

void CopyPainterState(const QPainter& from, QPainter& to) {
    to.setPen(from.pen());
    to.setBrush(from.brush());
    to.setBrushOrigin(from.brushOrigin());
    to.setFont(from.font());
    to.setBackgroundMode(from.backgroundMode());
    to.setBackground(from.background());
    to.setRenderHints(from.renderHints());
    // setRenderHints only switches on the hints it is given, so those that the source painter has
    // off must be cleared by a second call.
    to.setRenderHints(~from.renderHints(), false);
    to.setCompositionMode(from.compositionMode());
    to.setOpacity(from.opacity());
    to.setLayoutDirection(from.layoutDirection());
    to.setWorldTransform(from.worldTransform());
}
} // namespace

// Makes one font for each pixel size and weight and hands out the same object afterwards. Besides
// saving the set-up, this lets NumberTexts::Of recognise a copy by its shared data without
// comparing attributes.
const QFont& CGraph::ArialFont(int pixels, QFont::Weight weight) {
    for (const QFont& f : m_ArialFonts)
        if (f.pixelSize() == pixels && f.weight() == weight)
            return f;
    QFont arial("Arial");
    arial.setPixelSize(pixels);
    arial.setWeight(weight);
    m_ArialFonts.push_back(arial);
    return m_ArialFonts.back();
}

void CGraph::SetFrameKept(bool bOn) {
    g_bFrameKept = bOn;
}

// Redirects drawing from the frame to the layer for as long as the scope lives. This happens only
// while a frame is being recorded or built and dc is the frame's painter; in a whole paint, or
// when dc already is the layer's painter, m_pOut stays dc and the scope does nothing.
CGraph::LayerScope::LayerScope(CGraph& graph, QPainter& dc) : m_dc(dc), m_pOut(&dc) {
    if (!graph.m_pLayerDC || &dc != graph.m_pFrameDC)
        return;
    graph.BeginLayer();
    m_pOut = graph.m_pLayerDC;
    CopyPainterState(dc, *m_pOut);
}

// Pens, fonts and modes changed on the layer go back to the frame's painter, so the code after the
// scope finds them as if it had used a single painter.
CGraph::LayerScope::~LayerScope() {
    if (m_pOut != &m_dc)
        CopyPainterState(*m_pOut, m_dc);
}

// Marks the point where the frame ends and the layer starts, and acts once in each pass however
// many scopes are opened. In the record pass this is where the frame's hash is compared with the
// kept one: a missing frame, another size or format, or another hash counts as a miss.
void CGraph::BeginLayer() {
    if (m_bLayerBegun)
        return;
    m_bLayerBegun = true;
    if (m_PaintPass == PaintPass::Record) {
        m_pRecorder->SetLayerBegun();
        if (!m_bFrameValid || m_frame.size() != m_image.size() || m_frame.format() != m_image.format() ||
            m_pRecorder->Hash() != m_nFrameHash)
            m_bFrameMiss = true;
    }
    // Texts put off during frame drawing enter the list first, in their order, and so lie under
    // whatever the layer lists later.
    if (m_pLayerDC)
        for (const DeferredText& t : m_DeferredTexts)
            m_Layer.Text(t.rect, t.flags, t.text, t.font, t.colour, t.mode, t.background, t.hints, t.transform,
                         t.bounds);
    m_DeferredTexts.clear();
}

// Paints the chart by the cheapest route that gives the right picture. With a kept frame allowed,
// PaintChart first runs on a recorder, which yields a hash of the frame and a list of layer items.
// If the hash matches, only the changed layer places are repaired. If it does not, PaintChart runs
// again to build a new frame. If the recording is not eligible, or no frame may be kept, the chart
// is painted straight into m_image. The report and user pictures follow after that.
void CGraph::OnPaint() {
    const bool bInteractive = graphapp::IsInteractive();
    int W = 600, H = 800;
    if (bInteractive) {
        W = width();
        H = height();
    }
    // A pane without area still gets an image of one pixel, because a QPainter cannot start on an
    // empty one.
    if (W <= 0 || H <= 0)
        W = H = 1;
    if (m_image.size() != QSize(W, H))
        m_image = QImage(W, H, QImage::Format_RGB32);
    CQEL_VZIVDoc* pDoc = GetDocument();

    // The kept frame serves the screen chart of a view; user marks are drawn above the series
    // and are painted whole.
    const bool bKeep = g_bFrameKept && m_pView && m_Marks.empty();
    bool bDone = false;
    // nothing writes the series while the chart is painted
    m_bFingerprintMemo = true;
    m_FingerprintMemo.valid = false;
    if (bKeep) {
        graphdraw::FrameRecorder recorder(m_image, &m_RecordedFonts);
        {
            // Both painters live in this inner block, so that they have ended before m_image is
            // restored and painted below; Qt allows one active painter on an image at a time.
            QPainter layer(&m_image);
            QPainter dc(&recorder);
            m_PaintPass = PaintPass::Record;
            m_pRecorder = &recorder;
            m_pFrameDC = &dc;
            m_pLayerDC = &layer;
            m_bLayerBegun = false;
            m_bFrameMiss = false;
            m_Layer.Clear();
            PaintChart(dc, pDoc, W, H);
            BeginLayer(); // a chart without a layer: the frame is all of it
        }
        const bool bMiss = m_bFrameMiss;
        const uint64_t hash = recorder.Hash();
        const bool bEligible = recorder.Eligible();
        m_PaintPass = PaintPass::Direct;
        m_pRecorder = nullptr;
        m_pFrameDC = m_pLayerDC = nullptr;
        // A hit needs both answers: an eligible recording and no miss. Eligible with a miss builds
        // a new frame, and anything else falls through to the whole paint.
        bDone = bEligible && !bMiss;
            if (bDone) {
            // the same frame: the layer is painted again where it differs from the one shown
            graphdraw::LayerPlaces damage;
            // The order matters here: find where the shown and the new layer differ, put the
            // frame's pixels back there, then replay the new layer in those places. Replaying
            // first would let the restored pixels wipe it out.
            damage.rects = graphdraw::LayerList::Damage(m_ShownLayer, m_Layer);
            // Places apart from each other are restored as they are; overlapping ones by the
            // rectangles of their union (the places of an item before and after a change mostly
            // overlap).
            const bool bApart = graphdraw::LayerList::Apart(damage.rects);
            const QRegion region = bApart ? QRegion() : graphdraw::LayerList::Union(damage.rects, m_image.rect());
            if (bApart) {
                graphdraw::RestorePlaces(m_image, m_frame, damage);
            } else {
                graphdraw::LayerPlaces restore;
                restore.rects.assign(region.begin(), region.end());
                graphdraw::RestorePlaces(m_image, m_frame, restore);
            }
            m_Layer.Replay(m_image, &damage.rects, &m_NumberTexts, bApart ? nullptr : &region);
            // m_ShownLayer must describe what m_image now holds, because the next paint works out
            // its damage against it.
            std::swap(m_ShownLayer, m_Layer);
            m_Layer.Clear();
        }
        if (bEligible && bMiss) {
            if (m_frame.size() != m_image.size() || m_frame.format() != m_image.format())
                m_frame = QImage(m_image.size(), m_image.format());
            // Fonts sized in points take their pixel size from the device's resolution, so the
            // frame gets the image's values before anything is drawn on it.
            m_frame.setDotsPerMeterX(m_image.dotsPerMeterX());
            m_frame.setDotsPerMeterY(m_image.dotsPerMeterY());
            m_frame.setDevicePixelRatio(m_image.devicePixelRatio());
            {
                QPainter layer(&m_image);
                QPainter dc(&m_frame);
                // This pass repeats the recorded drawing on real pixels, and the hash stored for
                // it below comes from the recording. PaintChart must therefore draw the same in
                // both passes, or a later hit would show a frame that does not belong to its hash.
                m_PaintPass = PaintPass::Build;
                m_pFrameDC = &dc;
                m_pLayerDC = &layer;
                m_bLayerBegun = false;
                m_Layer.Clear();
                PaintChart(dc, pDoc, W, H);
                BeginLayer();
            }
            m_PaintPass = PaintPass::Direct;
            m_pFrameDC = m_pLayerDC = nullptr;
            // a new frame: the layer is painted whole over it
            graphdraw::LayerPlaces all;
            all.all = true;
            graphdraw::RestorePlaces(m_image, m_frame, all);
            m_Layer.Replay(m_image, nullptr, &m_NumberTexts);
            std::swap(m_ShownLayer, m_Layer);
            m_Layer.Clear();
            m_nFrameHash = hash;
            m_bFrameValid = true;
            bDone = true;
        }
    }
    if (!bDone) {
        // painted whole: the image no longer is the kept frame with a layer above it
        m_bFrameValid = false;
        m_ShownLayer.Clear();
        m_Layer.Clear();
        // The background fill below covers the whole image where it is drawn.
        if (graphapp::IsInteractive() && !m_pView)
            m_image.fill(Qt::white);
        // Here m_pLayerDC is null, so LayerScope hands back this painter, and frame and layer go
        // into the image in one go.
        QPainter dc(&m_image);
        PaintChart(dc, pDoc, W, H);
    }
    // The memo holds only while the series stand still, so it is closed before the report and user
    // pictures are rendered.
    m_bFingerprintMemo = false;
    m_FingerprintMemo.valid = false;
    if (m_bReportPicture)
        RenderReportPicture();
    if (m_bUserSave)
        RenderUserPicture();
    // Within a paint event the request is left out, since each paint would otherwise ask for the
    // next one without end.
    if (bInteractive && !m_bInPaintEvent && isVisible())
        update();
}

// Works in a fixed order: layout, background, series, chart, readout. The readout comes last
// because it uses the plot rectangle that the chart drawing has settled.
void CGraph::PaintChart(QPainter& dc, CQEL_VZIVDoc* pDoc, int W, int H) {
    m_DeferredTexts.clear();
    m_rcClient = GraphRect{0, 0, W, H};
    // Layout; the zoom only enlarges the chart, the scroll share shifts it up.
    const int B = Trunc(m_rcClient.bottom - H * 0.11);
    // With a height of 800, B is 712. A zoom of 1.5 puts the chart's bottom at 1068, and a scroll
    // share of 0.5 then shifts the chart up by half of the extra 356 pixels, 178, so that it runs
    // from -90 to 890.
    m_nChartBottom = m_bReportPicture ? B : Trunc(B * m_fZoomY);
    // A zoom below 1 does not shrink the chart: its bottom never rises above B.
    if (m_nChartBottom < B || m_nChartBottom == -1)
        m_nChartBottom = B;
    m_nScrollPixels = Trunc((m_nChartBottom - B) * m_fScrollY);
    if (m_nScrollPixels < 0)
        m_nScrollPixels = 0;
    m_rcChart = GraphRect{m_rcClient.left, Trunc(m_rcClient.top + H * 0.11) - m_nScrollPixels,
                          m_rcClient.right, m_nChartBottom - m_nScrollPixels};
    const int Wc = m_rcChart.Width();
    // The left 11 percent of the width is kept for the vertical axis: in a pane 600 wide the plot
    // starts at 66.
    m_rcPlot = GraphRect{Trunc(Wc * 0.11), m_rcChart.top, Wc, m_rcChart.bottom};
    m_rcYAxisBand = GraphRect{0, m_rcChart.top, Trunc(Wc * 0.11), m_rcChart.bottom};
    m_rcFrame = m_rcChart;

    FillBackground(dc);
    // Without rows only the background is painted, and the readout is skipped too.
    if (!PrepareSeries())
        return;
    // Leaves room at the right for the widest expected number, the largest x value in the label
    // font.
    if (SelectStyleFont(dc, 0)) {
        const int d = pDoc && pDoc->IsVZ6Mode() ? 1 : 0;
        m_rcPlot.right -= MeasureText(dc, FormatFloat(m_fXDataMax, d)).width();
    }
    if (m_fYMax != 0.0f || m_fXMax != 0.0f) {
        // DrawGraph narrows m_rcPlot for titles and labels. The copy lets a second drawing start
        // from the full rectangle, which would otherwise be narrowed twice.
        const GraphRect plot = m_rcPlot;
        m_nTextLeft = m_rcClient.left;
        m_bLayoutTrial = true;
        DrawGraph(dc);
        m_bLayoutTrial = false;
        // In a narrow pane the margin's share of the width can be too small for the vertical
        // axis's labels: one cut at the pane's edge reads as another number ("12.30" as
        // "2.30"). The axis then moves right by what they lack and the chart is painted again.
        if (m_nTextLeft < m_rcClient.left) {
            // Two pixels are added as a gap: a label reaching to -7 in a pane that starts at 0
            // gives 9, which moves a plot edge from 66 to 75.
            const int lack = m_rcClient.left - m_nTextLeft + 2;
            m_rcPlot = plot;
            m_rcPlot.left += lack;
            m_rcYAxisBand.right = m_rcPlot.left;
            if (m_pLayerDC) {
                // the chart is drawn again from its background: the layer listed so far goes
                m_Layer.Clear();
                m_DeferredTexts.clear();
                // The first drawing's verdict on the kept frame no longer counts. With both flags
                // cleared, BeginLayer compares the hash again for the chart as finally laid out.
                m_bLayerBegun = false;
                m_bFrameMiss = false;
                if (m_pRecorder)
                    m_pRecorder->Restart();
            }
            if (graphapp::IsInteractive() && !m_pView)
                dc.fillRect(m_rcClient.ToQRect(), Qt::white);
            FillBackground(dc);
            DrawGraph(dc);
        }
    }
    if (m_bPointPicked)
        DrawReadout(dc);
}

// Tells whether a load of the shown series lies past the end of the load axis, in which case
// PrepareSeries scales anew. Slots not listed here answer false, and so does a zero divisor.
bool CGraph::LoadsBeyondAxis() const {
    const std::vector<Dot_Struct>* series = nullptr;
    switch (GetSlot()) {
    case IDC_CURVE_QS:
        series = &m_QsSeries;
        break;
    case IDC_CURVE_SLGQ:
        if (!m_IncrementSeries.empty())
            return false; // the ratio chart of a horizontal test
        series = &m_LevelSeries;
        break;
    case IDC_CURVE_LGQLGS:
        series = &m_LevelSeries;
        break;
    case IDC_CURVE_QT:
        series = &m_QtSeries;
        break;
    default:
        return false;
    }
    // The margin keeps rounding in float from counting as an overrun: an axis end of 1000 gives a
    // limit of about 1000.011.
    const float limit = m_fXMax + 0.001f + std::fabs(m_fXMax) * 1e-5f;
    for (const Dot_Struct& d : *series)
        if (m_fLoadDivisor != 0.0f && d.x / m_fLoadDivisor > limit)
            return true;
    return false;
}

// The series must be up to date before the axis is tested against them. A rescale that was asked
// for, or a load past the axis, leads to AutoScale; otherwise the present span is kept.
bool CGraph::PrepareSeries() {
    SetBaseTimesFromDocument(GetDocument());
    if (!HasRows(m_pRecord))
        return false;
    UpdateSeries(m_pRecord);
    if (!m_bRescale && LoadsBeyondAxis())
        m_bRescale = true;
    if (m_bRescale)
        AutoScale();
    else
        KeepAxisSpan();
    return true;
}

bool CGraph::DrawGraph(QPainter& dc) {
    return DrawGraphImpl(dc, false, 0, 0, 0, 0);
}

bool CGraph::DrawGraphToDC(QPainter& dc, int left, int top, int right, int bottom, int /*reserved*/) {
    return DrawGraphImpl(dc, true, left, top, right, bottom);
}

// Draws the title, works out the plot rectangle and leaves the curve to CallRenderer. The screen
// chart takes its place from m_rcPlot and narrows that member as it goes; a chart for a given
// painter uses the caller's rectangle and leaves m_rcPlot alone here. False means that a
// precondition failed before anything was drawn.
bool CGraph::DrawGraphImpl(QPainter& dc, bool bToDC, int left, int top, int right, int bottom) {
    if (!m_pRecord)
        return false;
    if (bToDC && graphapp::IsInteractive() && !m_pView)
        return false;
    CQEL_VZIVDoc* pDoc = GetDocument();
    if (!pDoc)
        return false;
    const CGraphViewLink* view = GetViewLink();
    int nFirst = 0, nSecond = 0;
    const bool bBoth = pDoc->m_TestData.CountChannelGroups(nFirst, nSecond);
    int nSlot = 0, nTabs = 0;
    if (m_nGraphIndex != -1) {
        // Index 1 gives slot 1162, which takes names[0] below, and index 7 gives 1168 and
        // names[6]. An index of -1 means that the control's own id is the slot.
        nSlot = m_nGraphIndex + 1161;
        nTabs = (view && view->GetViewTestType() == 3 && bBoth) ? (view->GetCurveTabCount() == 7 ? 7 : 4) : 6;
    } else {
        nSlot = m_nCtrlId;
        nTabs = view ? view->GetCurveTabCount() : 6;
    }
    if (pDoc->IsHorizontalTest() && nFirst < 1)
        return false;
    const bool bDBJ = pDoc->IsDBJ1560Standard();
    m_bToDC = bToDC;
    float sx = 1.0f, sy = 1.0f;
    GetDpiScale(&sx, &sy, dc.device());

    std::string names[7];
    GetCurveNames(&names[0], &names[1], &names[2], &names[3], &names[4], &names[5], &names[6]);
    // A slot outside the seven named ones gets an empty title instead of reading past the array.
    const std::string title = nSlot >= 1162 && nSlot <= 1168 ? names[nSlot - 1162] : std::string();
    const QFont oldFont = dc.font();

    if (!bToDC) {
        dc.setFont(ArialFont(18, QFont::Normal));
        m_crText = Qt::black;
        SelectStyleFont(dc, 2);
        dc.setBackgroundMode(Qt::TransparentMode);
        // The title band ends at the top of the plot as it stands now, so the title has to be
        // drawn before m_rcPlot.top is moved down for the labels.
        const int bandBottom = m_rcPlot.top;
        const int bandTop = bandBottom - Trunc(m_rcClient.Height() * m_fTitleFraction);
        DrawCentred(dc, QRect(m_rcFrame.left, bandTop, m_rcFrame.Width(), bandBottom - bandTop), title,
                    m_crText, m_pRecorder && &dc == m_pFrameDC ? m_pRecorder : nullptr);

        SelectStyleFont(dc, 0);
        const QSize hMax = MeasureText(dc, Format("%.2f", m_fDispLabelMax));
        // Makes room above the plot for one line of labels and a small gap that grows with the
        // screen's scale.
        m_rcPlot.top = Trunc(m_rcPlot.top + hMax.height() + 5 * sx);
        if (m_nDirection == 2) // the upper title a quarter line over the arrow's tip
            m_rcPlot.top += graphmath::TitleGap(hMax.height());
        const std::string load = FormatFloat(m_fLoadLabelMax, pDoc->IsVZ6Mode() ? 1 : 0) +
                                 (pDoc->m_InitSetDlg.m_nKp != 0 ? "(kPa)" : "(kN)");
        // The room right of the plot for the level labels and the axis title: in a narrow pane
        // no more than leaves the plot the width of two labels, nor less than the title needs.
        const int minWidth = 2 * MeasureText(dc, "10000").width();
        const int titleRight =
            m_rcClient.right - MeasureText(dc, GetAxisTitles(nSlot, bBoth, pDoc)).width() - Trunc(2 * sx);
        // Takes the label's width and 40 pixels off the right, but not beyond the lower bound.
        // With left 66, right 500, label 60, minWidth 80 and titleRight 520 the edge is 400. With
        // right 150 and titleRight 130 the first term is only 50, so the edge stays at 130.
        m_rcPlot.right = std::max(m_rcPlot.right - MeasureText(dc, load).width() - 40,
                                  std::min(m_rcPlot.left + minWidth, titleRight));
        // Under the plot stand the settlement title and, in the two-sided charts and the uplift
        // ones, the axis labels: a short pane's band there is widened to hold them.
        // (the two-sided chart's lower title keeps under its scale's last label, which may reach
        // half a line past the plot)
        const int hl = hMax.height();
        // (the lowered word of that title may be set in a taller font than the digits)
        const int lowered = std::max(hl, MeasureText(dc, graphapp::IsEnglish() ? "down" : "下").height());
        // With sx at 1 and a label height of 16 this gives 20 pixels for direction 0 and 25 for
        // direction 1. The two-sided chart takes the larger of its two needs, since either the
        // axis labels or the lowered title may reach farther down.
        const int under = m_nDirection == 0   ? Trunc(2 * sx) + hl + 2
                          : m_nDirection == 1 ? Trunc(7 * sx) + hl + 2
                                              : std::max(Trunc(7 * sx) + hl, hl / 2 + hl / 3 + lowered) + 3 +
                                                    graphmath::TitleGap(hl);
        // The plot keeps a height of at least one pixel, even where the band under it would take
        // up the whole pane.
        m_rcPlot.bottom = std::max(m_rcPlot.top + 1, std::min(m_rcPlot.bottom, m_rcClient.bottom - under));
        // The renderer has to start with the caller's font, not with the label font selected for
        // measuring.
        dc.setFont(oldFont);
        CallRenderer(dc, nSlot, nTabs, pDoc, bBoth, bDBJ, m_rcPlot);
        return true;
    }

    QFont arial("Arial");
    arial.setPixelSize(14);
    arial.setWeight(QFont::Normal);
    dc.setFont(arial);
    m_crText = Qt::black;
    SelectStyleFont(dc, 2);
    DrawCentred(dc, QRect(left, top, right - left, 35), title, m_crText,
                m_pRecorder && &dc == m_pFrameDC ? m_pRecorder : nullptr);
    dc.setFont(oldFont);
    SelectStyleFont(dc, 0);
    const int h = MeasureText(dc, "100").height();
    // The title band has a fixed height of 35 here. With top 0, sx 1 and a label height of 16 the
    // plot starts at 69, and a bottom of 500 gives a plot bottom of 472.
    const int top2 = Trunc(top + 35 + 18 * sx + h);
    int bottom2 = Trunc(bottom - 28 * sx);
    if (m_nDirection == 2) {
        // The two-sided charts' lower title stands under the scale's last label (half a line
        // past the plot at most), a quarter line apart, its word lowered by a third of a line.
        const int word = MeasureText(dc, graphapp::IsEnglish() ? "down" : "下").height();
        // Taking the smaller value means that the two-sided chart can only gain room under the
        // plot, never lose any.
        bottom2 = std::min(bottom2, bottom - (h / 2 + graphmath::TitleGap(h) + h / 3 + std::max(h, word) + 1));
    }
    const int right2 = right - MeasureText(dc, GetAxisTitles(nSlot, bBoth, pDoc)).width();
    CallRenderer(dc, nSlot, nTabs, pDoc, bBoth, bDBJ, GraphRect{left, top2, right2, bottom2});
    return true;
}

// Chooses the renderer by slot. An unknown slot draws nothing, though the title is already in
// place by then.
void CGraph::CallRenderer(QPainter& dc, int nSlot, int nTabs, CQEL_VZIVDoc* pDoc, bool bBoth, bool bDBJ,
                          GraphRect rc) {
    // A chart drawn for another painter gets no parent widget.
    QWidget* parent = m_bToDC ? nullptr : parentWidget();
    const int nExpType = pDoc->m_InitSetDlg.m_nExpType;
    switch (nSlot) {
    case IDC_CURVE_QS:
        if (!m_QsSeries.empty())
            DrawQsCurve(dc, pDoc, parent, bBoth, bDBJ, rc);
        break;
    case IDC_CURVE_SLGQ:
        DrawSlgQCurve(dc, pDoc, parent, bBoth, bDBJ, rc);
        break;
    case IDC_CURVE_SLGT:
        DrawSlgtCurve(dc, pDoc, parent, bBoth, bDBJ, rc);
        break;
    case IDC_CURVE_ST:
        // For test type 3 the equivalent curve has two possible homes: with four tabs it takes the
        // place of the s-t chart, and with seven it has the slot IDC_CURVE_EQUIVALENT, which draws
        // nothing under other conditions.
        if (nExpType == 3 && nTabs == 4)
            DrawEquivalentQsCurve(dc, pDoc, parent, bBoth, bDBJ, rc);
        else
            DrawStCurve(dc, pDoc, parent, bBoth, bDBJ, rc);
        break;
    case IDC_CURVE_QT:
        DrawQtCurve(dc, pDoc, parent, bBoth, bDBJ, rc);
        break;
    case IDC_CURVE_LGQLGS:
        DrawLgQlgsCurve(dc, pDoc, parent, bBoth, bDBJ, rc);
        break;
    case IDC_CURVE_EQUIVALENT:
        if (nExpType == 3 && nTabs == 7)
            DrawEquivalentQsCurve(dc, pDoc, parent, bBoth, bDBJ, rc);
        break;
    default:
        break;
    }
}

// ---- Readout ----

void CGraph::DrawReadout(QPainter& chartDc) {
    // The readout is the chart's layer, drawn above its frame.
    const LayerScope scope(*this, chartDc);
    QPainter& dc = scope.Painter();
    // The brush is put back before the scope ends, because the scope's destructor copies the
    // painter's state to the chart's painter and would otherwise carry the red brush along.
    const QBrush oldBrush = dc.brush();
    dc.setBrush(QColor(255, 0, 0));
    int x = 0, y = 0;
    std::string s1, s2;
    if (GetReadout(&x, &y, &s1, &s2)) {
        // The line through the neighbours of the picked point, as far as the lines could reach.
        m_ReadoutCurve.clear();
        constexpr int kReach = 60;
        std::optional<QPoint> prev;
        // A picked index of 100 looks at points 40 to 160, and one of 5 at points 0 to 65. Indexes
        // past the end of the series are harmless, since GetReadoutAt returns false for them.
        for (int k = std::max(0, m_nPickedIndex - kReach); k <= m_nPickedIndex + kReach; ++k) {
            int px = 0, py = 0;
            std::optional<QPoint> pt;
            if (k == m_nPickedIndex)
                pt = QPoint(x, y);
            else if (GetReadoutAt(k, &px, &py, nullptr, nullptr))
                pt = QPoint(px, py);
            if (prev && pt)
                m_ReadoutCurve.emplace_back(*prev, *pt);
            // An absent neighbour is remembered as absent too, so the line breaks there and does
            // not bridge the gap to the next point.
            prev = pt;
        }
        DrawReadoutMarker(dc, x, y, s1, s2);
        m_ReadoutCurve.clear();
    }
    dc.setBrush(oldBrush);
}

bool CGraph::GetReadout(int* pX, int* pY, std::string* pFirst, std::string* pSecond) const {
    return GetReadoutAt(m_nPickedIndex, pX, pY, pFirst, pSecond);
}

// Finds the place and the two texts of one point in the present chart, following the geometry of
// its slot and direction. DrawReadout calls it for the picked point and, with null text pointers,
// for the neighbours. On false none of the outputs is written.
bool CGraph::GetReadoutAt(int nIndex, int* pX, int* pY, std::string* pFirst, std::string* pSecond) const {
    CQEL_VZIVDoc* pDoc = GetDocument();
    if (!pDoc || !m_pRecord)
        return false;
    // The lock is held to the end of the method, because the cases below read the record's rows
    // and group dots directly.
    auto lock = m_pRecord->Lock();
    const CTestData& rec = *m_pRecord;
    const bool bBoth = pDoc->m_TestData.HasBothGroups();
    const CGraphViewLink* view = GetViewLink();
    const bool bNeg = view && view->IsReversed();
    const int p = nIndex;
    const int nSlot = m_nCtrlId;
    const bool bKpa = pDoc->m_InitSetDlg.m_nKp != 0;
    const int nLoadDec = pDoc->IsVZ6Mode() ? 1 : 0;
    const double DIV = m_fLoadDivisor;
    const double L = m_rcPlot.left, T = m_rcPlot.top, Bt = m_rcPlot.bottom;
    // In the two-sided charts this is the shared zero line: the first group runs down from it and
    // the second group up.
    const double M = m_rcPlot.top + (m_rcPlot.bottom - m_rcPlot.top) / 2;
    const double AX = m_nAxisLenX, AY = m_nAxisLenY, XM = m_fXMax, LM = m_fLgXMin, YN = m_fYMin,
                 YS = m_fYSpan;

    // Without the texts asked for (a neighbour's place only) each text is a mark that it was made.
    const bool bTexts = pFirst || pSecond;
    auto text = [&](const char* format, double v) { return bTexts ? Format(format, v) : std::string(1, '-'); };
    auto loadText = [&](const char* prefix, double Q, bool fixedKn) {
        if (!bTexts)
            return std::string(1, '-');
        // Horizontal loads pass fixedKn and so keep kN even when the document is set to show
        // pressures.
        return std::string(prefix) + FormatFloat(static_cast<float>(SafeRatio(Q, DIV)), nLoadDec) +
               (bKpa && !fixedKn ? "(kPa)" : "(kN)");
    };
    // The small addition lifts values that lie just under a rounding step: 1.23496 prints as 1.24,
    // where it would otherwise print as 1.23.
    auto disp = [&](const char* format, double s) { return text(format, s + 0.000052); };
    auto decimalsRule = [&](double s) {
        return disp(pDoc->GetDisplacementDecimals() == 3 ? "s:%.3f(mm)" : "s:%.2f(mm)", s);
    };
    // Gives the distance along the whole axis: with YN 0, YS 20 and AY 400, a value of 5 is 100
    // pixels away. In the two-sided form, hh, it is 50, because each side has half the height.
    auto d = [&](double s) { return SafeRatio((s - YN) * AY, YS); };
    auto hh = [&](double s) { return SafeRatio((s - YN) * AY, 2 * YS); };
    auto linX = [&](double Q) { return L + SafeRatio(SafeRatio(Q, DIV) * AX, XM); };
    // With XM 1000 and AX 300 a load of 100 stands at L + 200. Loads under 1 have a negative
    // logarithm and are held at the left edge, as are zero and negative loads, which have none.
    auto logX = [&](double Q) {
        const double q = SafeRatio(Q, DIV);
        return std::max(L, L + (q > 0 ? SafeRatio(std::log10(q) * AX, std::log10(XM)) : 0.0));
    };
    // LM is already a logarithm while XM is a plain value, so only XM is converted. With LM 0, XM
    // 1000 and AX 300, a time of 10 stands at L + 100.
    auto logTimeX = [&](double t) {
        return std::max(L, L + (t > 0 ? SafeRatio((std::log10(t) - LM) * AX, std::log10(XM) - LM) : 0.0));
    };
    auto linTimeX = [&](double t) { return L + SafeRatio(t * AX, XM); };
    // On a reversed view the offset counts from the other end of the axis, T + AY, and not from T;
    // upY does the same from the bottom.
    auto downY = [&](double s) { return bNeg ? T + AY + d(s) : T + d(s); };
    auto upY = [&](double s) { return bNeg ? Bt - AY - d(s) : Bt - d(s); };
    auto loadPrefix = [&](const char* kn, const char* kp) { return bKpa ? kp : kn; };

    // Second group by channel (a single channel chosen), or by the picked flag.
    auto secondByChannel = [&]() {
        // A sensor from 0 to 15 means that one channel is shown, and its own settings decide the
        // group: the direction setting for test type 3, the channel code otherwise. With any other
        // sensor value the picked flag decides, and only if both groups exist.
        if (m_nSensor >= 0 && m_nSensor <= 15) {
            if (pDoc->m_InitSetDlg.m_nExpType == 3)
                return pDoc->m_SensorSetDlg.m_nDirection[m_nSensor] == 0;
            return rec.m_cChannelCode[m_nSensor] == '3';
        }
        return m_bPickedSecond && bBoth;
    };
    auto g2 = [&](const std::vector<Dot_Struct>& own, Dot_Struct* out) {
        // With a single channel the chart's own series is that channel's, so it is used for the
        // second group as well. The group list can be shorter than the series, hence the separate
        // range check; on false *out is left alone.
        const std::vector<Dot_Struct>& src =
            (m_nSensor >= 0 && m_nSensor <= 15) ? own : rec.m_Group2LevelDots;
        if (p < 0 || static_cast<std::size_t>(p) >= src.size())
            return false;
        *out = src[p];
        return true;
    };
    auto skip = [](double y) { return y == static_cast<double>(NO_READING); };
    const bool bSingle = m_nSensor >= 0 && m_nSensor <= 15;

    double x = 0, y = 0;
    std::string s1, s2;
    const int mode = m_nDirection;
    auto inRange = [&](const std::vector<Dot_Struct>& s) {
        return p >= 0 && static_cast<std::size_t>(p) < s.size();
    };

    switch (nSlot) {
    case IDC_CURVE_QS:
        if (inRange(m_QsSeries)) {
            const double Q = m_QsSeries[p].x, s = m_QsSeries[p].y;
            if (bSingle && skip(s))
                break;
            Dot_Struct sec;
            if (pDoc->IsHorizontalCyclicTest()) {
                // Cyclic time axis: each load group's minutes.
                double sum = 0, total = 0, open = 0, cur = 0;
                int groups = 0;
                std::vector<double> closed;
                // Adds up minutes by load group, where only a rise of more than 0.01 above the
                // last group's load opens a new one. Loads 10, 10, 20 with 5, 5, 10 minutes give
                // two groups of 10 and a total of 20. For p = 1 the sum is 10, so the point stands
                // halfway along the axis.
                for (std::size_t i = 0; i < rec.m_vZtable.size(); ++i) {
                    const Ztable_Struct& z = rec.m_vZtable[i];
                    if (z.m_fLoad - cur > 0.01) {
                        cur = z.m_fLoad;
                        if (i > 0)
                            closed.push_back(open);
                        open = 0;
                        ++groups;
                    }
                    open += z.m_nLevelMinutes;
                    if (static_cast<int>(i) <= p)
                        sum += z.m_nLevelMinutes;
                }
                // The last group has no following rise to close it, so it is added after the loop.
                closed.push_back(open);
                for (int g = 0; g < groups && g < static_cast<int>(closed.size()); ++g)
                    total += closed[g];
                // levels that last no minute stand one level apart, as the chart draws them
                if (total <= 0 && !rec.m_vZtable.empty())
                    x = L + SafeRatio((p + 1) * AX, static_cast<double>(rec.m_vZtable.size()));
                else
                    x = L + SafeRatio(sum * AX, total);
                y = bNeg ? T + AY + d(s) : T + 40 + d(s);
                s1 = loadText("H:", Q, true);
                s2 = disp("Y₀:%.2f(mm)", s);
            } else if (mode == 1) {
                x = linX(Q);
                y = upY(s);
                s1 = loadText("U:", Q, false);
                s2 = disp("δ:%.2f(mm)", s);
            } else if (mode == 2 && secondByChannel() && g2(m_QsSeries, &sec)) {
                // The second group's point has its own load, so x is taken from it as well and not
                // from the first group's point.
                x = linX(sec.x);
                y = M - hh(sec.y);
                s1 = loadText(loadPrefix("Q:", "p:"), sec.x, false);
                s2 = disp("s:%.2f(mm)", sec.y);
            } else if (mode == 2) {
                x = linX(Q);
                y = M + hh(s);
                s1 = loadText("Q:", Q, false);
                s2 = disp("s:%.2f(mm)", s);
            } else if (pDoc->IsHorizontalTest()) {
                x = linX(Q);
                y = downY(s);
                s1 = loadText("H:", Q, true);
                s2 = disp("Y₀:%.2f(mm)", s);
            } else {
                x = linX(Q);
                y = downY(s);
                s1 = loadText(loadPrefix("Q:", "p:"), Q, false);
                s2 = decimalsRule(s);
            }
        }
        break;
    case IDC_CURVE_SLGQ:
        if (inRange(m_LevelSeries)) {
            const double Q = m_LevelSeries[p].x, s = m_LevelSeries[p].y;
            if (bSingle && skip(s))
                break;
            Dot_Struct sec{};
            const bool bHasSec = g2(m_LevelSeries, &sec);
            const double s2v = (m_bPickedSecond && bBoth && bHasSec) ? sec.y : s;
            if (mode == 1) {
                x = logX(Q);
                y = upY(s);
                s1 = loadText("lgU:", Q, false);
                s2 = disp("δ:%.2f(mm)", s);
            } else if (mode == 2) {
                x = logX(Q);
                y = (secondByChannel() && bHasSec) ? M - hh(sec.y) : M + hh(s);
                s1 = loadText(loadPrefix("lgQ:", "lgp:"), Q, false);
                s2 = disp("s:%.2f(mm)", s2v);
            } else {
                // A load of practically zero has no place on a logarithmic axis and is put at its
                // left end.
                x = Q < 0.0001 ? L : logX(Q);
                y = downY(s);
                s1 = loadText(loadPrefix("lgQ:", "lgp:"), Q, false);
                s2 = decimalsRule(s);
            }
        }
        break;
    case IDC_CURVE_SLGT:
    case IDC_CURVE_ST:
        if (inRange(m_TimeSeries)) {
            const bool bLog = nSlot == IDC_CURVE_SLGT;
            const char* tf = bLog ? "lgt:%.0f(min)" : "t:%.0f(min)";
            auto tx = [&](double t) { return bLog ? logTimeX(t) : linTimeX(t); };
            double t = m_TimeSeries[p].x, s = m_TimeSeries[p].y;
            // The second time series is used only if it reaches as far as p. Otherwise the point
            // of the first series is read.
            const bool bSec =
                mode == 2 && secondByChannel() && static_cast<std::size_t>(p) < m_TimeSeries2.size();
            if (bSec) {
                t = m_TimeSeries2[p].x;
                s = m_TimeSeries2[p].y;
            }
            // A point at time zero gets no readout in either time chart. Leaving the switch here
            // keeps both texts empty, which makes the method return false.
            if (t == 0 || (bSingle && skip(s)))
                break;
            if (mode == 1) {
                x = tx(t);
                y = upY(s);
                s1 = text(tf, t);
                s2 = disp("δ:%.2f(mm)", s);
            } else if (mode == 2) {
                x = tx(t);
                y = bNeg ? T + AY + d(s) : (bSec ? M - hh(s) : M + hh(s));
                s1 = text(tf, t);
                s2 = disp("s:%.2f(mm)", s);
            } else if (pDoc->IsHorizontalTest()) {
                x = tx(t);
                y = downY(s);
                s1 = text(tf, t);
                s2 = disp("Y₀:%.2f(mm)", s);
            } else {
                x = tx(t);
                y = downY(s);
                s1 = text(tf, t);
                s2 = decimalsRule(s);
            }
        }
        break;
    case IDC_CURVE_QT:
        if (inRange(m_QtSeries)) {
            // In this chart y holds minutes, not a displacement, so its text has no decimals and
            // goes without the small addition that disp makes.
            const double Q = m_QtSeries[p].x, w = m_QtSeries[p].y;
            if (mode == 1) {
                x = linX(Q);
                y = upY(w);
                s1 = loadText("U:", Q, false);
                s2 = text("t:%.0f(min)", w);
            } else if (mode == 2 && m_bPickedSecond && bBoth && p < static_cast<int>(m_QtSeries.size())) {
                // The mirrored point drawn for the second group: its load and minutes.
                x = linX(Q);
                y = M - hh(w);
                s1 = loadText(loadPrefix("Q:", "p:"), Q, false);
                s2 = text("t:%.0f(min)", w);
            } else if (mode == 2) {
                x = linX(Q);
                y = M + hh(w);
                s1 = loadText("Q:", Q, false);
                s2 = text("t:%.0f(min)", w);
            } else {
                x = linX(Q);
                y = downY(w);
                s1 = loadText(loadPrefix("Q:", "p:"), Q, false);
                s2 = text("t:%.0f(min)", w);
            }
        }
        break;
    case IDC_CURVE_LGQLGS:
        if (inRange(m_LevelSeries)) {
            const double Q = m_LevelSeries[p].x, s = m_LevelSeries[p].y;
            Dot_Struct sec{};
            const bool bHasSec = g2(m_LevelSeries, &sec);
            const double s2v = (m_bPickedSecond && bBoth && bHasSec) ? sec.y : s;
            if (!OnLogAxes(static_cast<float>(Q), static_cast<float>(s2v)) || (bSingle && skip(s)))
                break; // no point drawn
            if (mode == 1) {
                // These places come from the same kind of mapping on m_rcPlot for both axes, not
                // from the lambdas above, because here both axes are logarithmic.
                x = MapLogLoadX(m_rcPlot, static_cast<float>(Q));
                y = MapLogDispY(m_rcPlot, static_cast<float>(s), true);
                s1 = loadText("lgU:", Q, false);
                s2 = disp("δ:%.2f(mm)", std::fabs(s));
            } else if (mode == 2) {
                x = MapLogLoadX(m_rcPlot, static_cast<float>(Q));
                y = (secondByChannel() && bHasSec) ? MapLogDispY(m_rcPlot, sec.y, true)
                                                   : MapLogDispY(m_rcPlot, static_cast<float>(s), false);
                s1 = loadText(loadPrefix("lgQ:", "lgp:"), Q, false);
                s2 = disp("s:%.2f(mm)", s2v);
            } else if (pDoc->IsHorizontalTest()) {
                x = MapLogLoadX(m_rcPlot, static_cast<float>(Q));
                y = MapLogDispY(m_rcPlot, static_cast<float>(s), false);
                s1 = loadText("lgQ:", Q, true);
                s2 = disp("Y₀:%.2f(mm)", s);
            } else {
                x = MapLogLoadX(m_rcPlot, static_cast<float>(Q));
                y = MapLogDispY(m_rcPlot, static_cast<float>(s), false);
                s1 = loadText(loadPrefix("lgQ:", "lgp:"), Q, false);
                s2 = decimalsRule(std::fabs(s));
            }
        }
        break;
    default:
        break;
    }
    // Each way of finding no point ends here: an index out of range, a missing reading, an unknown
    // slot. The texts are the only sign of success, so a new case has to set both, even for a
    // neighbour whose texts nobody reads.
    if (s1.empty() || s2.empty())
        return false;
    *pX = Trunc(x);
    *pY = Trunc(y);
    if (pFirst)
        *pFirst = s1;
    if (pSecond)
        *pSecond = s2;
    return true;
}

void CGraph::DrawReadoutMarker(QPainter& dc, int x, int y, std::string strFirst, std::string strSecond) {
    // While a layer is being listed the shape is stored for the later replay; otherwise it is
    // drawn at once. The circle is 10 pixels wide and centred on the point.
    if (LayerListed(dc))
        m_Layer.Ellipse(dc, QRect(x - 5, y - 5, 10, 10));
    else
        dc.drawEllipse(QRect(x - 5, y - 5, 10, 10));
    const QFont oldFont = dc.font();
    // The font has to be in place before TextSizesOf and the text cache are asked, since both work
    // from the painter.
    dc.setFont(ArialFont(18, QFont::Bold));
    m_crText = Qt::white;
    SelectStyleFont(dc, 0);
    const QPen oldPen = dc.pen();
    dc.setPen(m_crText);
    // (the font's, kept with its engine; its height and ascent asked of it once)
    FontTextSizes& sizes = TextSizesOf(dc);
    const QFontMetrics metrics = sizes.metrics;
    // A negative height marks sizes not yet asked for, so the metrics are queried once for each
    // entry.
    if (sizes.fontHeight < 0) {
        sizes.fontHeight = metrics.height();
        sizes.fontAscent = metrics.ascent();
    }
    const int height = sizes.fontHeight, ascent = sizes.fontAscent;
    const QString first = QString::fromStdString(strFirst), second = QString::fromStdString(strSecond);
    // The two lines stand above the point, to its right. On a time chart that is where the
    // label of a level's last point stands: there they go to the left of the point, or below it,
    // where they cover no text of the chart and stay inside the pane.
    // On a raster image the lines are laid out once and kept (the readout is painted with the chart).
    const bool bLaidOut = dc.device() && dc.device()->devType() == QInternal::Image;
    const LaidText* laidFirst = bLaidOut ? &m_ReadoutTexts.Get(dc, first, 64) : nullptr;
    const LaidText* laidSecond = bLaidOut ? &m_ReadoutTexts.Get(dc, second, 64) : nullptr;
    // Both pointers lead into the same cache. If fetching the second text emptied it, laidFirst
    // points to an entry that is gone and must be fetched again; by then the cache has room, so
    // this does not drop the second.
    if (laidFirst && !m_ReadoutTexts.texts.count(first)) // the second emptied the full cache
        laidFirst = &m_ReadoutTexts.Get(dc, first, 64);
    // The box is as wide as the longer line, and the second line starts 16 pixels under the first.
    // Widths of 70 and 90 with a font height of 21 give 90 by 37, so a box placed at y - 37 ends
    // exactly at the point's height.
    const QSize size(std::max(laidFirst ? laidFirst->advance : metrics.horizontalAdvance(first),
                              laidSecond ? laidSecond->advance : metrics.horizontalAdvance(second)),
                     16 + height);
    // The lines stand clear of the curve's line too: above or below the point, to its right or
    // left, a little farther off when the line runs through all four. With no such place they
    // keep clear of the chart's texts as before.
    QPoint at(x, y - 37);
    {
        const bool timeChart = m_nCtrlId == IDC_CURVE_SLGT || m_nCtrlId == IDC_CURVE_ST;
        const QRect pane = dc.device() ? QRect(0, 0, dc.device()->width(), dc.device()->height()) : QRect();
        const int w = size.width(), h = size.height();
        // The order is the order of preference: four places next to the point, then four farther
        // off by the box height and 8 pixels sideways. The fallback loop below relies on the near
        // ones being the first four.
        const QPoint places[] = {{x, y - 37},         {x - w, y - 37},     {x, y + 8},          {x - w, y + 8},
                                 {x + 8, y - 37 - h}, {x - w - 8, y - 37 - h}, {x + 8, y + 8 + h}, {x - w - 8, y + 8 + h}};
        auto crossesCurve = [&](const QRect& box) {
            // (its corner at the dot itself, where the line's own ends meet, does not count)
            const QRectF r = QRectF(box).adjusted(1, 1, -1, -1);
            const QLineF edges[4] = {{r.topLeft(), r.topRight()},
                                     {r.topRight(), r.bottomRight()},
                                     {r.bottomRight(), r.bottomLeft()},
                                     {r.bottomLeft(), r.topLeft()}};
            return std::any_of(m_ReadoutCurve.begin(), m_ReadoutCurve.end(), [&](const QLine& line) {
                const QLineF segment(line);
                // An end inside the box is enough. A segment that passes right through has both
                // ends outside, so it is found by its crossing with an edge.
                if (r.contains(segment.p1()) || r.contains(segment.p2()))
                    return true;
                return std::any_of(std::begin(edges), std::end(edges), [&](const QLineF& edge) {
                    return segment.intersects(edge, nullptr) == QLineF::BoundedIntersection;
                });
            });
        };
        auto coversText = [&](const QRect& box) {
            return timeChart && std::any_of(m_TimeChartTexts.begin(), m_TimeChartTexts.end(),
                                             [&](const QRect& text) { return text.intersects(box); });
        };
        // Inside the pane, and clear of the vertical axis's labels left of the plot.
        auto fits = [&](const QRect& box) {
            // Without a known pane size the first test is passed over. Time charts may reach left
            // of the plot, because coversText guards their texts instead.
            return (pane.isEmpty() || pane.contains(box)) && (timeChart || box.left() >= m_rcPlot.left);
        };
        bool placed = false;
        for (const QPoint& place : places) {
            const QRect box(place, QSize(w, h));
            if (fits(box) && !coversText(box) && !crossesCurve(box)) {
                at = place;
                placed = true;
                break;
            }
        }
        // Second try for time charts only: the curve may be crossed, but the chart's texts still
        // may not. If this fails too, or in the other charts, the readout stays at its default
        // place, right of the point and above it.
        for (std::size_t i = 0; !placed && timeChart && i < 4; ++i) {
            const QRect box(places[i], QSize(w, h));
            if (fits(box) && !coversText(box)) {
                at = places[i];
                placed = true;
            }
        }
    }
    // The layer list also needs the area each line covers, so that a later paint knows which
    // pixels to restore when the readout moves or changes.
    if (laidFirst && laidSecond && LayerListed(dc)) {
        m_Layer.StaticText(dc, at, laidFirst->text, QRect(at, QSize(laidFirst->advance, height)));
        m_Layer.StaticText(dc, at + QPoint(0, 16), laidSecond->text,
                           QRect(at + QPoint(0, 16), QSize(laidSecond->advance, height)));
    } else if (laidFirst && laidSecond) {
        dc.drawStaticText(at, laidFirst->text);
        dc.drawStaticText(at + QPoint(0, 16), laidSecond->text);
    } else {
        // drawText places the baseline, while drawStaticText places the top left corner, so the
        // ascent is added here to put the lines at the same height.
        dc.drawText(at.x(), at.y() + ascent, first);
        dc.drawText(at.x(), at.y() + 16 + ascent, second);
    }
    dc.setPen(oldPen);
    dc.setFont(oldFont);
}
