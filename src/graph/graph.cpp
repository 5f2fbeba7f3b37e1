/*
 * Holds the data, style and text measuring of one curve pane. SetData takes a record, sets the
 * load divisor and then either prepares the series and asks for a paint or draws at once; Refresh
 * rebuilds the series and rescales when a point lies past the axis ends. Drawing fills m_image,
 * which paintEvent copies to the widget. Document and view are looked up through graphapp as well
 * as the pane's own view, so the same code serves the window and report pictures.
 */
#include "graph/graph.h"

#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "record/testdata.h"

#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// Shared by all panes; 0 means that no override is set.
float g_fDpiOverrideX = 0.0f;
float g_fDpiOverrideY = 0.0f;

// A COLORREF keeps red in its lowest byte, the reverse of Qt's packed colour, so the channels are
// passed one by one.
QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

Qt::PenStyle LineType(int nType) {
    switch (nType) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    default:
        return Qt::SolidLine;
    }
}
} // namespace

CGraph::CGraph(int nCtrlId, QWidget* parent) : QWidget(parent), m_nCtrlId(nCtrlId) {
    m_penCurve = QPen(QColor(0, 255, 0), 1, Qt::SolidLine);
    m_penMark = QPen(QColor(255, 255, 255), 1, Qt::DashDotLine);
    m_fontPrint = QFont("Times New Roman");
    m_fontPrint.setPixelSize(9);
    m_fontPrint.setWeight(QFont::Normal);
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // follow the mouse.
    setMouseTracking(true);
    UpdateStyle();
}

CGraph::~CGraph() = default;

CGraphViewLink* CGraph::GetViewLink() const {
    // A report run prefers the report's view and falls back to the pane's own when there is none.
    if (!graphapp::IsInteractive())
        if (CGraphViewLink* report = graphapp::ReportView())
            return report;
    return m_pView;
}

bool CGraph::HasView() const {
    return GetViewLink() != nullptr;
}

CQEL_VZIVDoc* CGraph::GetDocument() const {
    // The report document comes first even in the interactive program; a report run without one
    // has no document at all.
    if (CQEL_VZIVDoc* doc = graphapp::ReportDoc())
        return doc;
    if (!graphapp::IsInteractive())
        return nullptr;
    return m_pView ? m_pView->GetDocument() : nullptr;
}

int CGraph::GetSlot() const {
    // An index of 2 gives slot 1163; without an index the control id is already the slot.
    return m_nGraphIndex != -1 ? m_nGraphIndex + 1161 : m_nCtrlId;
}

void CGraph::FillGroup2LevelDots(CTestData& r) {
    // Held until the function returns, so the row counts and both tables stay consistent during
    // the copy.
    auto lock = r.Lock();
    const bool bBoth = r.HasBothGroups();
    r.m_Group2LevelDots.clear();
    r.m_Group2LevelDots.reserve(r.m_vZtable.size());
    for (std::size_t i = 0; i < r.m_vZtable.size(); ++i) {
        Dot_Struct d;
        d.x = r.m_vZtable[i].m_fLoad;
        // Pairs the load of the first group with the settlement of the second. A level that the
        // second table does not have yet gets 0, so there is one dot for each row of m_vZtable.
        d.y = (bBoth && i < r.m_vZtableB.size()) ? r.m_vZtableB[i].m_fTotalDisp : 0.0f;
        r.m_Group2LevelDots.push_back(d);
    }
}

void CGraph::SetData(CTestData* pRecord) {
    m_pRecord = pRecord;
    // Cleared ahead of the early returns, so series made from the earlier record do not count as
    // current even when nothing is drawn now.
    m_bSeriesCurrent = false;
    if (graphapp::IsInteractive() && !m_pView)
        return;
    CQEL_VZIVDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    // A kN document shows loads as they are, whatever an earlier kPa setup divided them by.
    if (pDoc->m_InitSetDlg.m_nKp != 0)
        m_fLoadDivisor = pDoc->m_InitSetDlg.m_fBoardArea;
    else
        m_fLoadDivisor = 1.0f;
    // The area comes from the setup and may be unusable as a divisor: zero would make the loads
    // infinite and a negative one would turn their sign. They are then shown undivided.
    if (!(std::isfinite(m_fLoadDivisor) && m_fLoadDivisor > 0.0f))
        m_fLoadDivisor = 1.0f;

    if (m_pRecord)
        FillGroup2LevelDots(*m_pRecord);
    // A pane of a view is drawn by its next paint (every paint draws afresh), a pane the view
    // keeps hidden (another curve tab) when it is shown. Its series and scales are made now, so
    // what is read of it is current.
    if (graphapp::IsInteractive() && parentWidget() && !m_bReportPicture && !m_bUserSave) {
        PrepareSeries();
        update();
        return;
    }
    // A report run, a report picture, a user's save or a pane without a parent is drawn at once
    // and does not wait for a paint event.
    OnPaint();
}

void CGraph::Refresh() {
    int nSlot = m_nGraphIndex != -1 ? m_nGraphIndex : m_nCtrlId;
    if (m_pRecord) {
        bool bRows = false;
        {
            // The lock covers only this test and is released at the end of the block, before
            // BuildSeries starts.
            auto lock = m_pRecord->Lock();
            bRows = !m_pRecord->m_vData.empty();
        }
        if (bRows)
            BuildSeries(m_pRecord);
    }
    // In a report run the index is turned into the slot number that the switch expects, with the
    // same offset as in GetSlot.
    if (!graphapp::IsInteractive())
        nSlot += 1161;
    const std::vector<Dot_Struct>* series = nullptr;
    switch (nSlot) {
    case IDC_CURVE_QS:
        series = &m_QsSeries;
        break;
    case IDC_CURVE_SLGQ:
    case IDC_CURVE_LGQLGS:
        series = &m_LevelSeries;
        break;
    case IDC_CURVE_SLGT:
    case IDC_CURVE_ST:
        series = &m_TimeSeries;
        break;
    case IDC_CURVE_QT:
        series = &m_QtSeries;
        break;
    default:
        break;
    }
    // One point past either axis end is enough to rescale. A slot with no series in the switch
    // rescales only when m_bRescale was set before.
    if (series)
        for (const Dot_Struct& d : *series)
            if (d.x > m_fXMax || d.y > m_fYMax) {
                m_bRescale = true;
                break;
            }
    if (m_bRescale)
        AutoScale();
    if (graphapp::IsInteractive())
        update();
}

void CGraph::FillBackground(QPainter& dc) {
    dc.setBackgroundMode(Qt::TransparentMode);
    // The view is required only in the interactive program; a report run goes on without m_pView.
    if (graphapp::IsInteractive() && !m_pView)
        return;
    dc.fillRect(m_rcClient.ToQRect(), ToQColor(m_Style.m_BKColor));
}

void CGraph::UpdateStyle() {
    // This is a copy, so a later change of the applied style reaches the pane only when
    // UpdateStyle is called again.
    m_Style = graphapp::AppliedStyle();
}

void CGraph::SetDpiScaleOverride(float sx, float sy) {
    g_fDpiOverrideX = sx;
    g_fDpiOverrideY = sy;
}

void CGraph::GetDpiScale(float* sx, float* sy, QPaintDevice* /*dc*/) const {
    // Qt scales widgets itself; picture and printer devices draw in their own pixels.
    float x = g_fDpiOverrideX > 0.0f ? g_fDpiOverrideX : 1.0f;
    float y = g_fDpiOverrideY > 0.0f ? g_fDpiOverrideY : 1.0f;
    // A tiny positive override passes the test above but would shrink text to nothing, so it
    // counts as 1.
    if (std::fabs(x) < 0.000001f)
        x = 1.0f;
    if (std::fabs(y) < 0.000001f)
        y = 1.0f;
    if (sx)
        *sx = x;
    if (sy)
        *sy = y;
}

int CGraph::ScaledFontPixels(float fHeight, QPaintDevice* dc) const {
    float sx = 1.0f, sy = 1.0f;
    GetDpiScale(&sx, &sy, dc);
    // Uses the horizontal scale alone and drops the fraction: a height of 9 at scale 1.25 gives
    // 11. The result is at least 1, because QFont does not accept a pixel size of 0.
    const int n = static_cast<int>(fHeight * sx);
    return n > 0 ? n : 1;
}

bool CGraph::SelectStylePen(QPainter& dc, int nKind) {
    if (!HasView())
        return false;
    const ScreenMetrics sm = graphapp::Screen();
    const float pxPerMm = sm.nHorzSizeMm > 0 ? static_cast<float>(sm.nHorzRes) / sm.nHorzSizeMm : 1.0f;
    // Style widths are millimetres, cut to whole pixels: at 4 pixels per mm, 0.6 mm gives 2 and
    // 0.2 mm gives 0. Qt draws a pen of width 0 one pixel wide, so thin lines do not vanish.
    auto width = [&](float mm) { return static_cast<int>(mm * pxPerMm); };
    // With m_bToDC set, black replaces the style's colours, except for kind 5, which turns grey.
    const QColor black(0, 0, 0);
    QPen pen;
    switch (nKind) {
    case 0:
        pen = QPen(m_bToDC ? black : ToQColor(m_Style.m_ScaleLineColor), width(m_Style.m_ScaleLineWidth),
                   Qt::SolidLine);
        break;
    case 1:
        pen = QPen(m_bToDC ? black : ToQColor(m_Style.m_ColorJiaWave), width(m_Style.m_WireWidthJiaWave),
                   LineType(m_Style.m_WireTypeJiaWave));
        break;
    case 2:
        pen = QPen(m_bToDC ? black : ToQColor(m_Style.m_ColorXieWave), width(m_Style.m_WireWidthXieWave),
                   LineType(m_Style.m_WireTypeXieWave));
        break;
    case 4:
        pen = QPen(m_bToDC ? black : ToQColor(m_Style.m_MarkLineColor), width(m_Style.m_MarkLineWidth),
                   LineType(m_Style.m_MarkLineType));
        break;
    case 5:
        pen = QPen(m_bToDC ? QColor(192, 192, 192) : ToQColor(m_Style.m_ScaleLineColor), 1, Qt::DotLine);
        break;
    // Kinds 6 and 7 are kinds 1 and 2 with dashes in place of the style's line type.
    case 6:
        pen = QPen(m_bToDC ? black : ToQColor(m_Style.m_ColorJiaWave), width(m_Style.m_WireWidthJiaWave),
                   Qt::DashLine);
        break;
    case 7:
        pen = QPen(m_bToDC ? black : ToQColor(m_Style.m_ColorXieWave), width(m_Style.m_WireWidthXieWave),
                   Qt::DashLine);
        break;
    default:
        // Other kinds leave the painter's pen as it was and still count as success; false is kept
        // for a missing view.
        return true;
    }
    m_penStyle = pen;
    dc.setPen(m_penStyle);
    return true;
}

bool CGraph::SelectStyleFont(QPainter& dc, int nKind, int /*reserved*/) {
    if (!HasView())
        return false;
    std::string face;
    float height = 0;
    bool bColour = true;
    COLORREF colour = 0;
    switch (nKind) {
    case 0:
        face = m_Style.m_ScaleFontType;
        height = static_cast<float>(m_Style.m_ScaleFontHeight);
        colour = m_Style.m_ScaleColor;
        break;
    case 1:
        face = m_Style.m_strpheadfont;
        height = m_Style.m_npheadhei;
        // This kind has no colour of its own: m_crText stays as the selection before it left it.
        bColour = false;
        break;
    case 2:
        face = m_Style.m_TitleFontType;
        height = static_cast<float>(m_Style.m_TitleHeight);
        colour = m_Style.m_TitleColor;
        break;
    case 4:
        face = m_Style.m_MarkFontType;
        height = static_cast<float>(m_Style.m_MarkFontHeight);
        colour = m_Style.m_MarkFontColor;
        break;
    default:
        return true;
    }
    // Weight-100 style fonts show at normal weight. The fonts of the last faces and sizes are
    // kept: the same font object keeps what it resolved (its glyphs' engine) between selections.
    int pixels = ScaledFontPixels(height, dc.device());
    // The cap can only make the scale font smaller, and 0 or less means no cap.
    if (nKind == 0 && m_nScaleFontCap > 0)
        pixels = std::min(pixels, m_nScaleFontCap);
    auto kept = std::find_if(m_StyleFonts.begin(), m_StyleFonts.end(),
                             [&](const StyleFont& f) { return f.pixels == pixels && f.face == face; });
    if (kept == m_StyleFonts.end()) {
        QFont font(QString::fromStdString(face));
        font.setPixelSize(pixels);
        font.setWeight(QFont::Normal);
        // With eight fonts held, the one inserted first goes, however recently it was used. The
        // iterator is taken anew from insert, since erasing and inserting may invalidate the old
        // one.
        if (m_StyleFonts.size() >= 8)
            m_StyleFonts.erase(m_StyleFonts.begin());
        kept = m_StyleFonts.insert(m_StyleFonts.end(), StyleFont{face, pixels, font});
    }
    m_fontStyle = kept->font;
    dc.setFont(m_fontStyle);
    if (bColour)
        m_crText = m_bToDC ? QColor(0, 0, 0) : ToQColor(colour);
    return true;
}

bool CGraph::SelectStyleBrush(QPainter& dc, int bNoFill) {
    if (graphapp::IsInteractive() && !m_pView)
        return false;
    // A nonzero bNoFill leaves the painter's brush alone, so whatever was set before still fills;
    // only the font is selected again.
    if (!bNoFill) {
        if (m_Style.m_FillPoint)
            m_brushStyle = QBrush(m_bToDC ? QColor(0, 0, 0) : ToQColor(m_Style.m_ColorPoint));
        else
            m_brushStyle = QBrush(Qt::NoBrush);
        dc.setBrush(m_brushStyle);
    }
    dc.setFont(m_fontStyle);
    return true;
}

int CGraph::GetMarkerRadius() const {
    if (graphapp::IsInteractive() && !m_pView)
        return 0;
    const ScreenMetrics sm = graphapp::Screen();
    const float pxPerMm = sm.nHorzSizeMm > 0 ? static_cast<float>(sm.nHorzRes) / sm.nHorzSizeMm : 1.0f;
    // m_DPoint is a diameter in millimetres: 2 mm at 4 pixels per mm gives a radius of 4. The
    // fraction is dropped, so a small point can come out as 0.
    return static_cast<int>(m_Style.m_DPoint * pxPerMm * 0.5f);
}

// Finds the size table for the painter's font at the resolution of its device, or adds one. The
// resolution is part of the key because the same font measures differently on a screen, a picture
// and a printer. Use the reference before the next call, which may clear or move the entries.
CGraph::FontTextSizes& CGraph::TextSizesOf(QPainter& dc) {
    const QPaintDevice* device = dc.device();
    const int dpiX = device ? device->logicalDpiX() : 0, dpiY = device ? device->logicalDpiY() : 0;
    const QFont& font = dc.font();
    auto entry = std::find_if(m_TextSizes.begin(), m_TextSizes.end(), [&](const FontTextSizes& e) {
        return e.dpiX == dpiX && e.dpiY == dpiY && e.font == font;
    });
    if (entry == m_TextSizes.end()) {
        if (m_TextSizes.size() >= 16)
            m_TextSizes.clear();
        m_TextSizes.push_back({font, dpiX, dpiY, {}, {}, QFontMetrics(font)});
        entry = m_TextSizes.end() - 1;
    }
    return *entry;
}

QSize CGraph::MeasureText(QPainter& dc, const std::string& text) {
    FontTextSizes& entry = TextSizesOf(dc);
    // Numbers are sized from their glyphs' advances as they come (the labels of a scale that
    // follows the readings are new at every paint: kept, they would only fill the table).
    if (QSize size; m_NumberTexts.Size(entry.font, std::string_view(text), &size))
        return size;
    if (auto it = entry.sizes.find(text); it != entry.sizes.end())
        return it->second;
    // (the entry's metrics: the painter's font is made afresh by every selection and would look
    // its glyphs' engine up again for each text)
    const QString qtext = QString::fromStdString(text);
    QSize size;
    // The huge rectangle keeps the text from being limited by its space. Unlike a plain advance,
    // this measure also counts the lines that newlines in the text begin.
    const QRect r = m_NumberTexts.Size(entry.font, qtext, &size)
                        ? QRect(QPoint(0, 0), size)
                        : entry.metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, qtext);
    // Emptying the whole table bounds its memory; texts still in use are measured again when they
    // next come up.
    if (entry.sizes.size() > 4096)
        entry.sizes.clear();
    entry.sizes.emplace(text, r.size());
    return r.size();
}

int CGraph::LineHeight(QPainter& dc) {
    FontTextSizes& entry = TextSizesOf(dc);
    // A negative height means not measured yet, so the metrics are asked once for each entry.
    if (entry.lineHeight < 0)
        entry.lineHeight = dc.fontMetrics().height();
    return entry.lineHeight;
}

int CGraph::MeasureAdvance(QPainter& dc, const std::string& text) {
    FontTextSizes& entry = TextSizesOf(dc);
    if (auto it = entry.advances.find(text); it != entry.advances.end())
        return it->second;
    // The advance is the distance to where following text would start and can differ from the box
    // width of MeasureText, so it has a table of its own.
    const int advance = entry.metrics.horizontalAdvance(QString::fromStdString(text));
    if (entry.advances.size() > 4096)
        entry.advances.clear();
    entry.advances.emplace(text, advance);
    return advance;
}

const CGraph::LaidText& CGraph::LaidTexts::Get(const QPainter& dc, const QString& text, std::size_t limit) {
    // The table holds layouts for one font. Another font or a full table empties it, so a
    // reference from an earlier call may no longer be valid after this one.
    if (!bFont || font != dc.font() || texts.size() >= limit) {
        texts.clear();
        font = dc.font();
        bFont = true;
    }
    auto it = texts.find(text);
    if (it == texts.end()) {
        LaidText laid;
        laid.text = QStaticText(text);
        // By default QStaticText guesses whether a text is rich text; a label with markup
        // characters has to appear as written.
        laid.text.setTextFormat(Qt::PlainText);
        // Laid out ahead for an untransformed painter; drawing it scaled or rotated makes Qt lay
        // it out again.
        laid.text.prepare(QTransform(), dc.font());
        laid.advance = dc.fontMetrics().horizontalAdvance(text);
        it = texts.emplace(text, std::move(laid)).first;
    }
    return it->second;
}

int CGraph::TextWidths::Of(const QPainter& dc, const QFontMetrics& metrics, const QString& text) {
    const QPaintDevice* device = dc.device();
    const int x = device ? device->logicalDpiX() : 0, y = device ? device->logicalDpiY() : 0;
    // Widths hold for one font at one resolution, and a change of either empties the table. The
    // painter's font is the key but the passed metrics do the measuring, so the caller must pass
    // metrics of that same font.
    if (dpiX != x || dpiY != y || font != dc.font() || widths.size() >= 200000) {
        widths.clear();
        font = dc.font();
        dpiX = x;
        dpiY = y;
    }
    auto it = widths.find(text);
    if (it == widths.end())
        it = widths.emplace(text, metrics.horizontalAdvance(text)).first;
    return it->second;
}

// ---- Names ----

void CGraph::GetCurveNames(std::string* p1, std::string* p2, std::string* p3, std::string* p4,
                           std::string* p5, std::string* p6, std::string* p7) const {
    // Collected in an array so that one loop can fill them; a caller passes null for names it does
    // not want.
    std::string* out[7] = {p1, p2, p3, p4, p5, p6, p7};
    CQEL_VZIVDoc* pDoc = GetDocument();
    const int nKp = pDoc ? pDoc->m_InitSetDlg.m_nKp : 0;
    const int nType = pDoc ? pDoc->m_InitSetDlg.m_nExpType : 0;
    const bool bHorizontal = pDoc && pDoc->IsHorizontalTest();
    // The four tables share one order, which is also that of p1 to p6: entry 0 goes to p1 and
    // entry 5 to p6.
    static const char* kDefault[6] = {"Q-s", "s-lgQ", "s-lgt", "s-t", "Q-t", "lgQ-lgs"};
    static const char* kKpa[6] = {"p-s", "s-lgp", "s-lgt", "s-t", "p-t", "lgp-lgs"};
    static const char* kUplift[6] = {"U-δ", "δ-lgU", "δ-lgt", "δ-t", "U-t", "lgU-lgδ"};
    static const char* kHorizontal[6] = {"H-Y₀", "H-ΔY₀/ΔH", "Y₀-lgt", "Y₀-t", "H-t", "lgH-lgY₀"};
    const char* const* names = nKp == 1 ? kKpa : kDefault;
    // Types 1 and 2 are tested first, so their names win over both the horizontal and the kPa
    // ones.
    if (nType == 1 || nType == 2)
        names = kUplift;
    else if (bHorizontal)
        names = kHorizontal;
    std::string result[7];
    for (int i = 0; i < 6; ++i)
        result[i] = std::string(names[i]) + g_strCurve;
    // bHorizontal is true only when there is a document, so pDoc needs no test of its own here.
    if (bHorizontal && !(nType == 1 || nType == 2) && pDoc->m_DataSetDlg.m_nTestMethod == 0 &&
        pDoc->m_DataSetDlg.m_nFastLoad != 0)
        result[0] = std::string("H-t-Y₀") + g_strCurve;
    const CGraphViewLink* view = GetViewLink();
    // With type 3 and four curve tabs the fourth name is the equivalent curve in place of s-t. The
    // seventh name is the equivalent curve in any case.
    if (nType == 3 && view && view->GetCurveTabCount() == 4)
        result[3] = std::string("等效Q-s") + g_strCurve;
    result[6] = std::string("等效Q-s") + g_strCurve;
    for (int i = 0; i < 7; ++i)
        if (out[i])
            *out[i] = result[i];
}

// Gives a single title despite the plural: that of the load axis, or of the time axis for
// IDC_CURVE_SLGT and IDC_CURVE_ST. An unknown slot gives an empty string.
std::string CGraph::GetAxisTitles(int nSlot, bool /*bBoth*/, CQEL_VZIVDoc* pDoc) const {
    const bool kpa = pDoc && pDoc->m_InitSetDlg.m_nKp != 0;
    const bool horizontal = pDoc && pDoc->IsHorizontalTest();
    auto pick = [kpa](const char* kn, const char* kp) { return std::string(kpa ? kp : kn); };
    switch (nSlot) {
    case IDC_CURVE_QS:
        if (pDoc && pDoc->IsHorizontalCyclicTest())
            return "H(kN)";
        if (m_nDirection == 1)
            return pick("U(kN)", "U(kPa)");
        return pick("Q(kN)", "p(kPa)");
    case IDC_CURVE_SLGQ:
        if (horizontal)
            return pick("H(kN)", "H(kPa)");
        if (m_nDirection == 1)
            return pick("lgU(kN)", "lgU(kPa)");
        return pick("lgQ(kN)", "lgp(kPa)");
    case IDC_CURVE_SLGT:
        return "lgt(min)";
    case IDC_CURVE_ST:
        return "t(min)";
    case IDC_CURVE_QT:
        if (m_nDirection == 1)
            return pick("U(kN)", "U(kPa)");
        if (m_nDirection == 0 && horizontal)
            return "H(kN)";
        return pick("Q(kN)", "p(kPa)");
    case IDC_CURVE_LGQLGS:
        if (m_nDirection == 1)
            return pick("lgU(kN)", "lgU(kPa)");
        if (m_nDirection == 0 && horizontal)
            return "lgH(kN)";
        return pick("lgQ(kN)", "lgp(kPa)");
    case IDC_CURVE_EQUIVALENT:
        return "p(kPa)";
    default:
        return {};
    }
}

void CGraph::AutoScaleViewCurves(CTestData* pRecord) {
    // Axis limits set by the user must survive new data, so nothing is scaled while they are in
    // force.
    if (m_bUserAxis)
        return;
    if (CGraphViewLink* view = GetViewLink())
        view->AutoScaleCurves(pRecord);
}

// ---- Widget events ----

void CGraph::paintEvent(QPaintEvent* /*event*/) {
    // Painted here, the image is shown below: no further paint is asked for.
    m_bInPaintEvent = true;
    OnPaint();
    m_bInPaintEvent = false;
    // The widget's painter is opened only after OnPaint has returned, so the image it copies is
    // the one just drawn.
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

void CGraph::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(static_cast<unsigned>(event->buttons()), event->position().toPoint());
    // Set after OnMouseMove, so that a cursor chosen during that call shows with the same
    // movement.
    setCursor(m_hCursor);
}
