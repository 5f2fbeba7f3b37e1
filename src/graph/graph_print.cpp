// Printed curve pages: preparation for the printer, page header, footer with signature lines and
// page number, placement of the curves on the page and the level table above them.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "graph/graph_math.h"
#include "platform/ui/printinfo.h"
#include "platform/ui/uifont.h"
#include "record/mathoperation.h"
#include "record/testdata.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>

namespace {

const int kFontSizes[16] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

int FontSize(int index) {
    return (index >= 0 && index < 16) ? kFontSizes[index] : kFontSizes[0];
}

// a x b / c rounded half away from zero.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const double v = static_cast<double>(a) * b / c;
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}

QFont Arial(int height, bool bold = false) {
    QFont f("Arial");
    f.setPixelSize(std::max(1, height));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

void Text(QPainter* dc, const QRect& rc, int flags, const std::string& text) {
    dc->drawText(rc, flags | Qt::TextDontClip | Qt::TextSingleLine, QString::fromStdString(text));
}

// The rows of the head laid out for the page.
int PrintedHeadRows(const CQEL_VZIVDoc* pDoc) {
    int rows = 0;
    if (pDoc)
        for (const auto& row : pDoc->m_PrintHeadLayout)
            rows += row[0] > 0;
    return rows;
}

// How far a head taller than three rows pushes the curve page down: it starts where the common
// two-row head starts, below the page header, and the level table, the titles and the panes of the
// page's upper half go down by its rows beyond two. Heads of up to three rows print in place, as
// long as their rows are no taller than the usual 20 units; taller rows (the job's head size on a
// page drawn at a small scale) push the page down by what they add.
int PrintedHeadDrop(const CQEL_VZIVDoc* pDoc, int rowHeight) {
    const int rows = PrintedHeadRows(pDoc);
    return rows > 3 ? rowHeight * rows - 40 : std::max(0, rowHeight * rows - 60);
}

std::string Format(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

} // namespace

int AlignToDrawText(int nAlign) {
    if (nAlign == 1)
        return Qt::AlignHCenter;
    if (nAlign == 2)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

int CGraph::PrintedWidth() const {
    constexpr int kReportWidth = 600;
    return graphapp::IsInteractive() ? std::max(width(), kReportWidth) : kReportWidth;
}

void CGraph::SetWindowOrg(QPainter* dc, int x, int y) {
    m_ptWindowOrg = QPoint(x, y);
    QTransform t;
    t.scale(m_fPrintScale, m_fPrintScale);
    t.translate(-x, -y);
    dc->setWorldTransform(t);
}

void CGraph::PreparePrinting(QPainter* dc, CPrintInfo* pInfo) {
    if (!dc || !pInfo || !dc->device())
        return;
    const ScreenMetrics sm = graphapp::Screen();
    GraphPrintSet_Struct& ps = m_PrintSet;
    m_nFrameMargins[0] = ps.m_nMarginLeft;
    m_nFrameMargins[1] = ps.m_nMarginTop;
    m_nFrameMargins[2] = ps.m_nMarginRight;
    m_nFrameMargins[3] = ps.m_nMarginBottom;
    ps.m_nMarginLeft = static_cast<int>(ps.m_nMarginLeft * sm.nLogPixelsX / 25.400051);
    ps.m_nMarginRight = static_cast<int>(ps.m_nMarginRight * sm.nLogPixelsX / 25.400051);
    ps.m_nMarginTop = static_cast<int>(ps.m_nMarginTop * sm.nLogPixelsY / 25.400051);
    ps.m_nMarginBottom = static_cast<int>(ps.m_nMarginBottom * sm.nLogPixelsY / 25.400051);

    const QFont old = dc->font();
    dc->setFont(m_fontPrint);
    const QString sample = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ").left(52);
    const QRect r = dc->fontMetrics().boundingRect(sample);
    m_nCharWidth = r.width() / 52;
    m_nCharHeight = dc->fontMetrics().height();
    m_nPrinterWidth = dc->device()->width();
    m_nPrinterHeight = dc->device()->height();
    const int W = PrintedWidth();
    m_nPageWidth = W + ps.m_nMarginLeft + ps.m_nMarginRight;
    m_nPageHeight = MulDiv(m_nPageWidth, m_nPrinterHeight, m_nPrinterWidth);
    m_nUsableHeight = m_nPageHeight - ps.m_nMarginTop - ps.m_nMarginBottom - 2 * m_nCharHeight;
    const double sx = m_nPageWidth > 0 ? static_cast<double>(m_nPrinterWidth) / m_nPageWidth : 1.0;
    const double sy = m_nPageHeight > 0 ? static_cast<double>(m_nPrinterHeight) / m_nPageHeight : 1.0;
    m_fPrintScale = std::min(sx, sy);
    // The frame (header, signature labels, footer line) is laid out on the paper, not at the
    // curves' scale: the page keeps clear of it by as many units as it takes there.
    if (const QPaintDevice* dev = dc->device(); dev->logicalDpiX() > 0 && m_fPrintScale > 0) {
        const platform::PageFrame frame = PrintFrame(nullptr);
        const double unitsPerPage = m_fPrintScale * platform::kFrameUnitsPerInch / dev->logicalDpiX();
        const int top =
            static_cast<int>(std::ceil(platform::PageFrameContentTop(*dev, frame) / unitsPerPage));
        const double bottom = platform::PageFrameContentBottom(*dev, frame) / unitsPerPage;
        ps.m_nMarginTop = std::max(ps.m_nMarginTop, top - m_nCharHeight);
        ps.m_nMarginBottom =
            std::max(ps.m_nMarginBottom, static_cast<int>(std::ceil(m_nPageHeight - bottom)));
        m_nUsableHeight = m_nPageHeight - ps.m_nMarginTop - ps.m_nMarginBottom - 2 * m_nCharHeight;
    }

    if (CQEL_VZIVDoc* pDoc = GetDocument()) {
        CTestData& rec = pDoc->m_TestData;
        {
            auto lock = rec.Lock();
            rec.m_vXtable.clear();
            rec.m_vXtableB.clear();
            rec.m_vZtable.clear();
            rec.m_vZtableB.clear();
            rec.RebuildTables();
        }
        SetData(&rec);
    }
    dc->setFont(old);
}

bool CGraph::PrintPageHeader(QPainter* dc, CPrintInfo* pInfo, bool bDrawFrame) {
    if (!dc || !pInfo)
        return false;
    const int p = pInfo->m_nCurPage;
    const bool bOurs = m_nFirstPage <= p && p <= m_nFirstPage + m_nPageCount - 1;
    const GraphPrintSet_Struct& ps = m_PrintSet;
    dc->setPen(QPen(Qt::black, 0));
    SetWindowOrg(dc, -ps.m_nMarginLeft, 0);
    const int Wd = m_nPageWidth - ps.m_nMarginLeft - ps.m_nMarginRight;
    pInfo->m_rectDraw = QRect(0, 0, Wd, ps.m_nMarginTop);
    if (m_PrintSet.m_nHeaderSize < 0 || m_PrintSet.m_nHeaderSize > 15)
        m_PrintSet.m_nHeaderSize = 0;
    dc->setFont(Arial(FontSize(ps.m_nHeaderSize)));
    dc->setBackgroundMode(Qt::TransparentMode);
    if (bOurs && bDrawFrame)
        platform::DrawPageFrameHeader(*dc, PrintFrame(pInfo));
    SetWindowOrg(dc, m_ptWindowOrg.x(), m_ptWindowOrg.y() - ps.m_nMarginTop - m_nCharHeight);
    return bOurs;
}

platform::PageFrame CGraph::PrintFrame(const CPrintInfo* pInfo) const {
    const GraphPrintSet_Struct& ps = m_PrintSet;
    const bool en = graphapp::IsEnglish();
    platform::PageFrame f;
    f.nMarginLeft = m_nFrameMargins[0];
    f.nMarginTop = m_nFrameMargins[1];
    f.nMarginRight = m_nFrameMargins[2];
    f.nMarginBottom = m_nFrameMargins[3];
    f.bHeader = ps.m_bHeader;
    f.strHeader = QString::fromStdString(ps.m_strHeader);
    f.nHeaderAlign = ps.m_nHeaderAlign;
    f.nHeaderPixels = FontSize(ps.m_nHeaderSize);
    if (ps.m_bFooter)
        f.strFooter = QString::fromStdString(ps.m_strFooter);
    f.nFooterAlign = ps.m_nFooterAlign;
    f.nFooterPixels = FontSize(ps.m_nFooterSize);
    f.nPageNumberAlign = ps.m_nPageNumberAlign;
    f.bLabels = m_Style.m_PrintLable == 0 || m_Style.m_PrintLable == 3;
    // The labels read as on the table pages of the same job.
    f.strTestLabel = QString::fromUtf8(en ? "test:" : "试验:");
    f.strCheckLabel = QString::fromUtf8(en ? "check:" : "校核:");
    if (ps.m_bPageNumber)
        f.strPageNumber = pInfo ? QString::fromStdString(GetPageNumberText(*pInfo)) : QStringLiteral("0");
    return f;
}

void CGraph::PrintPageFooter(QPainter* dc, CPrintInfo* pInfo) {
    if (!dc || !pInfo)
        return;
    UpdateStyle();
    platform::DrawPageFrameFooter(*dc, PrintFrame(pInfo));
}

std::string CGraph::GetPageNumberText(const CPrintInfo& info) const {
    // The number follows the user's choice: every page, or the curve pages counted from the
    // first curve page; none when only the table pages are numbered.
    const bool en = graphapp::IsEnglish();
    int B = 0;
    // The count of the last page of the job, as this rule numbers it.
    int last = info.GetMaxPage();
    const int cur = info.m_nCurPage;
    if (m_Style.m_PagenumPrint == 1) {
        B = cur;
    } else if (m_Style.m_PagenumPrint == 3) {
        const auto& h = graphapp::GetHooks();
        const int first = h.curveStartPage ? h.curveStartPage() : 1;
        B = cur - first + 1;
        last = last - first + 1;
    }
    if (B <= 0)
        return {};
    const int N = m_Style.m_PagenumBegin + B - 1;
    char buf[128];
    switch (m_PrintSet.m_nPageNumberStyle) {
    case 0:
        std::snprintf(buf, sizeof buf, "%d", N);
        break;
    case 1:
        std::snprintf(buf, sizeof buf, ".%d.", N);
        break;
    case 2:
        std::snprintf(buf, sizeof buf, "-%d-", N);
        break;
    case 3:
        std::snprintf(buf, sizeof buf, en ? "Page %d " : "第%d页", N);
        break;
    case 4: {
        const auto& h = graphapp::GetHooks();
        const std::string totalText = h.pageTotalText ? h.pageTotalText() : std::string();
        // A total given in the settings, else ("0" or nothing) the job's own count; either
        // counts on from the first page number, as the table pages of the job do.
        int pages = last;
        if (!totalText.empty() && totalText != "0")
            pages = static_cast<int>(std::clamp<long long>(
                std::strtoll(totalText.substr(0, 19).c_str(), nullptr, 10), -1000000000LL, 1000000000LL));
        const int total = m_Style.m_PagenumBegin - 1 + pages;
        std::snprintf(buf, sizeof buf, en ? "Page %d  a total of %d pages" : "第%d页 共%d页", N, total);
        break;
    }
    default:
        std::snprintf(buf, sizeof buf, "error page style!");
        break;
    }
    return buf;
}

int GraphPrintFontSize(int index) {
    return FontSize(index);
}

void CGraph::PrintCurvePage(QPainter* dc, CPrintInfo* pInfo, int /*reserved*/, bool bQs, bool bSlgQ,
                            bool bSlgt, int nPenStyle, int nPenWidth, QColor crPen) {
    m_bPageFooterPrinted = false;
    if (!dc || !pInfo)
        return;
    const int k = pInfo->m_nCurPage - m_nFirstPage + 1;
    if (k < 1 || k > m_nPageCount)
        return;
    CQEL_VZIVDoc* pDoc = GetDocument();
    const CGraphViewLink* view = GetViewLink();
    // A curve is titled on paper as its tab names it (p-s of a kPa test, U-δ of an uplift test,
    // H-Y₀ of a horizontal test); an equivalent curve placed in another slot is "等效Q-s".
    std::string names[7];
    GetCurveNames(&names[0], &names[1], &names[2], &names[3], &names[4], &names[5], &names[6]);
    const GraphPrintSet_Struct& ps = m_PrintSet;
    const int left = ps.m_nMarginLeft, bottom = ps.m_nMarginBottom;
    const int charH = m_nCharHeight;
    const int W0 = PrintedWidth();
    const int H0 = graphapp::IsInteractive() ? height() : 800;
    m_rcClient = GraphRect{0, 0, W0, H0};
    const int Wd = m_nPageWidth - left - ps.m_nMarginRight;
    const int J = m_nPageHeight - 2 * bottom - 2 * charH - 130;
    const bool bSmall = graphapp::Screen().nVertRes < 800;
    const int nExpType = pDoc ? pDoc->m_InitSetDlg.m_nExpType : 0;
    const int L = bSmall && nExpType != 3 ? 130 : 150;
    const int titleH = bSmall ? 14 : 18;
    const int n = (bQs ? 1 : 0) + (bSlgQ ? 1 : 0) + (bSlgt ? 1 : 0);
    const int nSlot = GetSlot();
    const int nTabs = view ? view->GetCurveTabCount() : 6;
    const PrintInfo_Struct applied = graphapp::AppliedStyle();
    bool E = false;
    if (pDoc && nExpType == 3 && applied.m_pPrintComTable && pDoc->m_SavedData.HasBothGroups())
        E = (nSlot == IDC_CURVE_ST && nTabs == 4) || (nSlot == IDC_CURVE_EQUIVALENT && nTabs == 7);

    const QPoint O1(-left - 2, -bottom - charH - 150), O1b(-left - 2, -bottom - charH - 130),
        O2(-left - 2, -bottom - J / 2 - charH - 150), O3(-Wd / 2 - left, -bottom - charH - 150),
        O4(-Wd / 2 - left, -bottom - J / 2 - charH - 150);
    auto halfHeight = [&] { m_rcClient.bottom = (J - 40) / 2; };
    auto fullHeight = [&] { m_rcClient.bottom = J - 20; };
    auto halfWidth = [&] { m_rcClient.right /= 2; };
    QRect title;
    bool bTitle = false, bTable = false, bPlaced = false;
    QPoint origin;
    auto setTitle = [&](int x0, int y0, int x1, int y1) {
        title = QRect(x0, y0, x1 - x0, y1 - y0);
        bTitle = true;
    };
    const int layout = m_Style.m_PrintLayout;
    const bool bLevelSlot = nSlot == IDC_CURVE_QS || nSlot == IDC_CURVE_SLGQ || nSlot == IDC_CURVE_SLGT;
    // The equivalent curve has a page of its own only among all curves (layout 3). In the other
    // layouts the four-tab s-t slot that draws it is the time page's top left pane: placed as a
    // whole page it would run over the Q-t and lgQ-lgs panes beside and below it.
    if (E && !bLevelSlot && layout != 3)
        E = false;
    if (bLevelSlot || E) {
        bPlaced = true;
        if (layout == 3) {
            if (nSlot == IDC_CURVE_QS) {
                if (n == 2) {
                    halfHeight();
                    setTitle(0, L, Wd, L + 20);
                } else if (n == 3) {
                    halfHeight();
                    halfWidth();
                    setTitle(0, L, Wd / 2, L + 20);
                } else {
                    setTitle(0, L + 10, Wd, L + 30);
                }
                bTable = true;
                origin = O1;
            } else if (nSlot == IDC_CURVE_SLGQ) {
                if (n == 2) {
                    halfHeight();
                    if (bQs) {
                        setTitle(0, J / 2 + L, Wd, J / 2 + L + 20);
                        origin = O2;
                    } else {
                        bTable = true;
                        setTitle(0, L, Wd, L + 20);
                        origin = O1;
                    }
                } else if (n == 3) {
                    halfHeight();
                    halfWidth();
                    setTitle(0, J / 2 + L, Wd / 2, J / 2 + L + 20);
                    origin = O2;
                } else {
                    bTable = true;
                    setTitle(0, L + 10, Wd, L + 30);
                    origin = O1b;
                    fullHeight();
                }
            } else if (nSlot == IDC_CURVE_SLGT) {
                if (n == 2) {
                    halfHeight();
                    setTitle(0, J / 2 + L, Wd, J / 2 + L + 20);
                    origin = O2;
                } else if (n == 3) {
                    halfHeight();
                    halfWidth();
                    setTitle(Wd / 2, L, Wd, L + 20);
                    origin = O3;
                } else {
                    bTable = true;
                    setTitle(0, L + 10, Wd, L + 30);
                    origin = O1b;
                    fullHeight();
                }
            } else { // equivalent curve
                if (n == 2) {
                    halfHeight();
                    if (nSlot == IDC_CURVE_EQUIVALENT) {
                        setTitle(0, J / 2 + L, Wd, J / 2 + L + 20);
                        origin = O2;
                    } else if (bQs) {
                        setTitle(Wd / 2, J / 2 + L, Wd, J / 2 + L + 20);
                        origin = O2;
                    } else {
                        bTable = true;
                        setTitle(0, L, Wd, L + 20);
                        origin = O1;
                    }
                } else if (n == 3) {
                    halfHeight();
                    halfWidth();
                    setTitle(Wd / 2, J / 2 + L, Wd, J / 2 + L + 20);
                    origin = O4;
                } else {
                    bTable = true;
                    setTitle(0, L + 10, Wd, L + 30);
                    origin = O1b;
                    fullHeight();
                }
            }
        } else if (layout == 2 || layout == 1) {
            if (nSlot == IDC_CURVE_QS) {
                halfHeight();
                setTitle(0, L, Wd, L + 20);
                bTable = true;
                origin = O1;
            } else if ((layout == 2 && nSlot == IDC_CURVE_SLGQ) || (layout == 1 && nSlot == IDC_CURVE_SLGT)) {
                halfHeight();
                setTitle(0, J / 2 + L, Wd, J / 2 + L + 20);
                origin = O2;
            } else {
                halfHeight();
                bTable = true;
                setTitle(0, L, Wd, L + 20);
                origin = O1;
            }
        } else {
            halfHeight();
            bTable = true;
            setTitle(0, L + 10, Wd, L + 30);
            origin = O1b;
            fullHeight();
        }
    } else if (m_Style.m_PrintT &&
               (nSlot == IDC_CURVE_ST || nSlot == IDC_CURVE_QT || nSlot == IDC_CURVE_LGQLGS)) {
        bPlaced = true;
        halfHeight();
        halfWidth();
        if (nSlot == IDC_CURVE_ST) {
            setTitle(0, L, Wd / 2, L + 20);
            bTable = true;
            origin = O1;
        } else if (nSlot == IDC_CURVE_QT) {
            // The titles are drawn in the page's origin, like every other pane's: above the pane
            // the curve's origin puts it in (right half, top; left half, bottom).
            setTitle(Wd / 2, L, Wd, L + 20);
            origin = O3;
        } else {
            setTitle(0, J / 2 + L, Wd / 2, J / 2 + L + 20);
            origin = O2;
        }
    }
    if (!bPlaced)
        return;
    const int paneBottom = m_rcClient.bottom;
    const bool bLowerHalf = origin.y() == O2.y(); // O2 or O4
    // A pane of the page's lower half reaches down to the signature labels: its plot ends short of
    // the pane's bottom by the line of text drawn under it (the displacement axis's title, the load
    // scale of a plot whose load axis runs along its foot).
    int under = 0;
    if (bLowerHalf) {
        const QFont font = dc->font();
        const QColor text = m_crText;
        SelectStyleFont(*dc, 0);
        under = 2 + dc->fontMetrics().height();
        dc->setFont(font);
        m_crText = text;
    }
    const bool bFixedShape = m_Style.m_PrintLengthWidthRatio == 0;
    // How far down a plot of fixed shape may reach.
    int shapeBottom = paneBottom;
    if (bFixedShape) {
        // A plot two thirds as high as its pane is wide (3:2). It stands where a free plot of the
        // pane stands, centred between the room a free plot leaves above it (the pane's title, the
        // scale labels and load bands over the plot) and below it (the axis title under the plot):
        // the whole pane would put those into the title, the level table above or the next pane's
        // title and scale. A pane too low for the shape at its full width is narrowed to keep it.
        const int H = m_rcClient.Height();
        const int roomTop = m_rcClient.top + static_cast<int>(H * m_fTitleFraction) + 40;
        int roomBottom = m_rcClient.top + static_cast<int>(H * m_fXAxisFraction) + 40;
        if (bLowerHalf)
            roomBottom = std::min(roomBottom, paneBottom - under);
        const int room = std::max(2, roomBottom - roomTop);
        int h = m_rcClient.Width() / 3 * 2;
        if (h > room) {
            h = room / 2 * 2;
            m_rcClient.right = m_rcClient.left + h / 2 * 3;
        }
        m_rcClient.top = roomTop + (room - h) / 2;
        m_rcClient.bottom = m_rcClient.top + h;
        shapeBottom = roomTop + room;
    }
    // Under a tall head the panes of the upper half (those placed from the page's top, O3 level
    // with O1) start lower by the head's extra rows and still end where they end under a usual
    // head, above the lower half's panes and the footer. A plot of fixed shape goes down as far as
    // its room has space below it and gives up the rest of its height, narrowed to keep its shape;
    // a free plot keeps its usual distances from the title and from the pane's bottom (its scale
    // labels stand there) and gives up the height itself.
    const int drop = PrintedHeadDrop(pDoc, PrintedHeadRowHeight(dc));
    const int usualHeight = m_rcClient.Height();
    if (drop > 0 && (origin.y() == O1.y() || origin.y() == O1b.y())) {
        const int bottom = std::max(m_rcClient.bottom, std::min(m_rcClient.bottom + drop, shapeBottom));
        m_rcClient.bottom = std::max(m_rcClient.top + 1, bottom - drop);
        origin.ry() -= drop;
        title.translate(0, drop);
        if (bFixedShape)
            m_rcClient.right = std::min(m_rcClient.right, m_rcClient.left + m_rcClient.Height() / 2 * 3);
    }
    if (bTable)
        PrintLoadTable(dc, pInfo);
    if (bTitle) {
        dc->setFont(Arial(titleH));
        dc->setPen(QPen(Qt::black, 0));
        dc->setBackgroundMode(Qt::TransparentMode);
        m_bToDC = true;
        m_crText = Qt::black;
        SelectStyleFont(*dc, 2);
        const bool bEquivalent = E && !(nSlot >= IDC_CURVE_QS && nSlot <= IDC_CURVE_SLGT);
        const std::string name = bEquivalent                        ? names[6]
                                 : nSlot >= 1162 && nSlot <= 1168 ? names[nSlot - 1162]
                                                                  : g_strCurve;
        dc->setPen(m_crText);
        Text(dc, title, Qt::AlignHCenter | Qt::AlignVCenter, name);
    }
    SetWindowOrg(dc, origin.x(), origin.y());

    // Plot geometry.
    const int W = m_rcClient.Width(), H = m_rcClient.Height();
    m_rcPlot = GraphRect{static_cast<int>(W * m_fTitleFraction),
                         static_cast<int>(usualHeight * m_fTitleFraction) + 40, W,
                         static_cast<int>(usualHeight * m_fXAxisFraction) + 40 - (usualHeight - H)};
    if (m_Style.m_PrintLengthWidthRatio == 0) {
        m_rcPlot.top = m_rcClient.top;
        m_rcPlot.bottom = m_rcPlot.top + H;
    }
    if (bLowerHalf)
        m_rcPlot.bottom = std::max(m_rcPlot.top + 1, std::min(m_rcPlot.bottom, paneBottom - under));
    // The frame goes around the rectangle the curve is drawn in, so that frame and axes are one
    // line: its left edge where the printed margin puts the y axis, its right edge short of the
    // x axis's title, which then ends just short of where the pane's column of the page ends (the
    // page frame, or the middle for a pane in the left half) instead of running past the page
    // frame or into the next pane's scale.
    if (const float margin = view ? view->GetPrintLeftMargin() : 0.0f; margin > 0.01f)
        m_rcPlot.left = static_cast<int>(margin + 30);
    if (m_nDirection == 2 && !(E && !bLevelSlot) && !(nSlot == IDC_CURVE_ST && nExpType == 3 && nTabs == 4)) {
        // A two-sided chart writes its lower axis title left of the y axis, beside the load
        // labels under the plot: the plot starts far enough right of the page frame for it (the
        // equivalent curve a slot may draw instead is one-sided).
        const QFont font = dc->font();
        m_bToDC = true; // the printer's font sizes
        SelectStyleFont(*dc, 0);
        float sx = 1.0f, sy = 1.0f;
        GetDpiScale(&sx, &sy, dc->device());
        const bool en = graphapp::IsEnglish();
        const int lower =
            std::max({MeasureText(*dc, "s").width() + MeasureText(*dc, en ? "down" : "下").width() +
                          MeasureText(*dc, "(mm)").width(),
                      MeasureText(*dc, "lgs(mm)").width(), MeasureText(*dc, "t(min)").width()});
        dc->setFont(font);
        const int frameLeft = origin.x() + left; // the page frame's left edge in the pane
        m_rcPlot.left = std::max(m_rcPlot.left, frameLeft + 3 + lower + graphmath::Trunc(5 * sx));
    }
    {
        const int paneLeft = -origin.x() - left; // on the page frame
        const int columnRight = paneLeft < Wd / 2 ? m_rcClient.right : Wd;
        const QFont font = dc->font();
        m_bToDC = true;
        SelectStyleFont(*dc, 0);
        // The axis title of what the slot draws: the four-tab s-t slot draws the equivalent curve
        // wherever it is placed.
        const bool bEquivalent = (E && !bLevelSlot) || (nSlot == IDC_CURVE_ST && nExpType == 3 && nTabs == 4);
        const int titleWidth =
            MeasureText(*dc, GetAxisTitles(bEquivalent ? IDC_CURVE_EQUIVALENT : nSlot, false, pDoc)).width();
        dc->setFont(font);
        m_rcPlot.right = std::min(m_rcPlot.right, columnRight - paneLeft - 5) - titleWidth;
    }
    // The frame is drawn once the scale is known (a scale's labels may move the plot's left).
    auto drawFrame = [&] {
        dc->setPen(QPen(Qt::black, 0));
        dc->setBrush(Qt::NoBrush);
        // The frame's right edge stands between the x axis's arrow (10 short of the plot's right)
        // and the axis's title (at the plot's right), so that it neither runs into the title's
        // first letter ("lgt" read as "|gt") nor joins the axis to it.
        QRect frame = m_rcPlot.ToQRect();
        frame.setRight(frame.right() - 5);
        dc->drawRect(frame);
    };
    m_rcYAxisBand =
        GraphRect{0, static_cast<int>(H * 0.11), static_cast<int>(W * 0.11), static_cast<int>(H * 0.9)};
    if (nExpType == 1)
        m_rcXAxisBand = GraphRect{static_cast<int>(W * 0.11), static_cast<int>(H * 0.9), W, H};
    else if (m_nDirection == 2) {
        const double M = m_rcPlot.Height() / 2.0 + m_rcPlot.top;
        m_rcXAxisBand = GraphRect{static_cast<int>(W * 0.11), static_cast<int>(M - H * 0.11 / 8), W,
                                  static_cast<int>(H * 0.11 / 8 + M)};
    } else {
        m_rcXAxisBand = GraphRect{static_cast<int>(W * 0.11), 0, W, static_cast<int>(H * 0.11)};
    }
    dc->setBackgroundMode(Qt::TransparentMode);
    bool bRows = false;
    if (m_pRecord) {
        auto lock = m_pRecord->Lock();
        bRows = !m_pRecord->m_vData.empty();
    }
    if (bRows) {
        BuildSeries(m_pRecord);
        if (m_bRescale)
            AutoScale();
        else
            KeepAxisSpan();
        if (pDoc && nSlot == IDC_CURVE_SLGQ && pDoc->IsHorizontalTest() && m_fYMax > 0.0001f) {
            // The ratio curve's scale labels (ΔY₀/ΔH, up to six decimals) stand left of its y axis:
            // the plot starts far enough right of the page frame for the widest of them.
            const QFont font = dc->font();
            const QColor text = m_crText;
            m_bToDC = true;
            SelectStyleFont(*dc, 0);
            float sx = 1.0f, sy = 1.0f;
            GetDpiScale(&sx, &sy, dc->device());
            int widest = 0;
            for (const std::string& label : RatioScaleLabels())
                widest = std::max(widest, MeasureText(*dc, label).width());
            dc->setFont(font);
            m_crText = text;
            const int frameLeft = origin.x() + left; // the page frame's left edge in the pane
            m_rcPlot.left = std::max(m_rcPlot.left, frameLeft + 3 + widest + graphmath::Trunc(5 * sx));
        }
    }
    drawFrame();
    if (bRows) {
        if (m_fYMax > 0.0001f && m_fXMax > 0.0001f) {
            // The time curves label each level right of its last point, which may stand at the
            // time axis's end: the axis ends short of the frame by the widest label, so that the
            // labels stand inside the frame; the axis's title keeps its place right of it.
            const GraphRect plot = m_rcPlot;
            if (pDoc && !E && (nSlot == IDC_CURVE_SLGT || nSlot == IDC_CURVE_ST)) {
                const QFont font = dc->font();
                SelectStyleFont(*dc, 0);
                const bool kpa = pDoc->m_InitSetDlg.m_nKp != 0;
                const int dec = pDoc->IsVZ6Mode() ? 1 : 0;
                int widest = 0;
                {
                    auto lock = m_pRecord->Lock();
                    std::set<float> loads;
                    for (const Data_Struct& row : m_pRecord->m_vData)
                        loads.insert(row.m_fControlLoad);
                    for (const float load : loads)
                        widest =
                            std::max(widest, MeasureText(*dc, FormatFloat(static_cast<float>(graphmath::Div(
                                                                              load, m_fLoadDivisor)),
                                                                          dec) +
                                                                  (kpa ? "(kPa)" : "(kN)"))
                                                 .width());
                }
                dc->setFont(font);
                // The latest point, as a share of the axis: a label, 10 right of its point, ends 3
                // short of the frame, itself 5 short of the plot's full width. The axis is
                // shortened by no more than that needs; its length is the one the chart will draw
                // (a share of the plot's width raised to whole divisions, which can put the point
                // further right than the share alone).
                float latest = 0.0f;
                for (const auto* series : {&m_TimeSeries, &m_TimeSeries2})
                    for (const Dot_Struct& d : *series)
                        latest = std::max(latest, d.x);
                double share = 0;
                if (latest > 0 && m_fXMax > 0) {
                    if (nSlot == IDC_CURVE_ST) {
                        share = latest / m_fXMax;
                    } else {
                        const double g = m_fLgXMin, span = std::log10(m_fXMax) - g;
                        share = span > 0 ? (std::log10(latest) - g) / span : 0;
                    }
                }
                share = std::clamp(share, 0.0, 1.0);
                const int W = m_rcPlot.Width();
                auto labelEnd = [&](int room) { return share * XAxisLength(W - room) + 10 + widest; };
                int room = 0;
                while (share > 0 && room < W / 2 && labelEnd(room) > W - 8)
                    ++room;
                if (widest > 0 && room > 0 && room < W / 2) {
                    m_nLevelLabelRoom = room;
                    m_rcPlot.right -= m_nLevelLabelRoom;
                }
            }
            PrintCurve(dc, nPenStyle, nPenWidth, crPen, 0);
            m_rcPlot = plot;
            m_nLevelLabelRoom = 0;
        }
    }

    // Footer with the curve that closes the page.
    bool bFooter = false;
    if (layout == 3)
        bFooter =
            (nSlot == IDC_CURVE_SLGQ && n == 2 && bQs) || (nSlot == IDC_CURVE_SLGT && (n == 2 || n == 3)) ||
            (E && ((nSlot == IDC_CURVE_ST && nTabs == 4) || (nSlot == IDC_CURVE_EQUIVALENT && nTabs == 7)));
    else if (layout == 2)
        bFooter = nSlot == IDC_CURVE_QS || nSlot == IDC_CURVE_SLGT;
    else if (layout == 1)
        bFooter = nSlot == IDC_CURVE_SLGQ || nSlot == IDC_CURVE_SLGT;
    else
        bFooter = true;
    if (m_Style.m_PrintT && nSlot == IDC_CURVE_LGQLGS)
        bFooter = true;
    if (bFooter && !m_bSkipPageFooter) {
        m_bPageFooterPrinted = true;
        pInfo->m_rectDraw.setBottom(pInfo->m_rectDraw.top() + bottom - 1);
        SetWindowOrg(dc, -left, bottom - m_nPageHeight);
        PrintPageFooter(dc, pInfo);
        if (layout == 0)
            SetWindowOrg(dc, 0, 0);
    }
}

bool CGraph::PrintCurve(QPainter* dc, int, int, QColor, int) {
    if (!m_pRecord || !dc)
        return false;
    m_bToDC = true;
    CQEL_VZIVDoc* pDoc = GetDocument();
    if (!pDoc)
        return false;
    int nFirst = 0, nSecond = 0;
    const bool bBoth = pDoc->m_TestData.CountChannelGroups(nFirst, nSecond);
    if (pDoc->IsHorizontalTest() && nFirst < 1)
        return false;
    const CGraphViewLink* view = GetViewLink();
    const float fMargin = view ? view->GetPrintLeftMargin() : 0.0f;
    // (a plot the page moved further right keeps its place: see PrintCurvePage)
    if (fMargin > 0.01f)
        m_rcPlot.left = std::max(m_rcPlot.left, static_cast<int>(fMargin + 30));
    const int nTabs = view ? view->GetCurveTabCount() : 6;
    CallRenderer(*dc, GetSlot(), nTabs, pDoc, bBoth, pDoc->IsDBJ1560Standard(), m_rcPlot);
    return true;
}

int CGraph::PrintedHeadRowHeight(const QPainter* dc) const {
    const CGraphViewLink* view = GetViewLink();
    const QPaintDevice* dev = dc ? dc->device() : nullptr;
    const double points = view ? view->PrintHeadPoints() : 0.0;
    if (points <= 0.0 || m_fPrintScale <= 0 || !dev || dev->logicalDpiY() <= 0)
        return 20;
    QFont font(QString::fromStdString(m_Style.m_strpheadfont));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * dev->logicalDpiY() / 72.0 / m_fPrintScale))));
    return std::max(20, QFontMetrics(font).height() * 7 / 5 + 2);
}

void CGraph::PrintLoadTable(QPainter* dc, CPrintInfo* /*pInfo*/) {
    CQEL_VZIVDoc* pDoc = GetDocument();
    if (!dc || !pDoc || !m_pRecord)
        return;
    auto lock = m_pRecord->Lock();
    const CTestData& r = *m_pRecord;
    const std::vector<Ztable_Struct>& z = r.m_vZtable;
    const bool en = graphapp::IsEnglish();
    // Levels shown: up to the first drop of the load, a released preload passed over.
    int j = z.empty() ? 0 : static_cast<int>(z.size()) - 1;
    for (int i = 0; i + 1 < static_cast<int>(z.size()); ++i)
        if (z[i + 1].m_fLoad < z[i].m_fLoad && !(i == 0 && pDoc->IsPreloadRow(-1))) {
            j = i;
            break;
        }
    const int c = j == 0 ? 0 : j + 1;
    const GraphPrintSet_Struct& ps = m_PrintSet;
    const int TW = m_nPageWidth - ps.m_nMarginLeft - ps.m_nMarginRight;
    // The frame ends twice the bottom margin above the page's foot, counted from below the top
    // margin; a top margin much wider than the bottom one would take it past the paper's edge, so
    // it ends on the paper at the latest, and above the bottom margin, which keeps the signature
    // labels' line clear of it (the labels stand under the frame, as under a table).
    const int below = m_ptWindowOrg.y() < 0 ? -m_ptWindowOrg.y() : 0;
    const int paperBottom = m_nPageHeight - below - 3;
    const int contentBottom = m_nPageHeight - ps.m_nMarginBottom - below;
    const int FB =
        std::min({m_nPageHeight - 2 * ps.m_nMarginBottom - 2 * m_nCharHeight, paperBottom, contentBottom});
    const int CW = TW / (c + 2);
    // The table starts below the head; a head of more than three rows pushes it down.
    const int rows = PrintedHeadRows(pDoc);
    const int rowHeight = PrintedHeadRowHeight(dc);
    const int T = 40 + PrintedHeadDrop(pDoc, rowHeight);
    dc->setPen(QPen(Qt::black, 0));
    dc->drawLine(0, T, 0, FB);
    dc->drawLine(0, T, TW, T);
    dc->drawLine(TW, T, TW, FB);
    dc->drawLine(0, FB, TW, FB);

    SelectStyleFont(*dc, 1);
    QFont font(QString::fromStdString(m_Style.m_strpheadfont));
    font.setPixelSize(
        std::max(1, graphapp::Screen().nVertRes < 800 ? 11 : static_cast<int>(m_Style.m_npheadhei)));
    font.setWeight(QFont::Normal);
    dc->setFont(font);

    if (CGraphViewLink* view = GetViewLink()) {
        const QRect head(0, T - rowHeight * rows, TW, rowHeight * rows);
        // In a print job the head is set in the job's one size on the paper, as over its tables.
        const QPaintDevice* dev = dc->device();
        if (const double points = view->PrintHeadPoints();
            points > 0.0 && m_fPrintScale > 0 && dev && dev->logicalDpiY() > 0) {
            QFont sized(font);
            sized.setPixelSize(std::max(1, static_cast<int>(std::lround(points * dev->logicalDpiY() / 72.0 /
                                                                         m_fPrintScale))));
            dc->setFont(sized);
        }
        view->FillCustomHeadValues();
        view->DrawHeadItems(*dc, head, 2);
        if (m_Style.m_bQXpheadFrame)
            view->DrawHeadFrame(*dc, head, 2);
    }
    if (!m_Style.m_PrintSTotleTable)
        return;

    const bool G2 = r.HasBothGroups();
    bool U = false;
    for (int ch = 0; ch < 16; ++ch)
        U = U || (r.m_bChannelUsed[ch] && r.m_cChannelCode[ch] == '3');
    const bool S = pDoc->m_InitSetDlg.m_strComboExpType == g_strExpSelfBalanced;
    const std::vector<Ztable_Struct>& shown = G2 ? r.m_vZtableB : z;
    // With many levels the columns are narrow: a text wider than its cell is set in a smaller
    // font, so that it neither runs into the next level's value nor out of the table.
    auto cellText = [&](const QRect& rc, const std::string& text) {
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        platform::SetFontToFit(*dc, font, rc, flags, QString::fromStdString(text));
        Text(dc, rc, flags, text);
        dc->setFont(font);
    };
    auto row = [&](int y, const std::string& label, const std::function<std::string(int)>& cell) {
        cellText(QRect(3, y, TW - c * CW - 3, 20), label);
        for (int i = c - 1; i >= 0; --i) {
            const int x0 = TW + 3 - (c - i) * CW, x1 = TW - (c - i - 1) * CW;
            dc->drawLine(TW - (c - i) * CW, y, TW - (c - i) * CW, y + 20);
            cellText(QRect(x0, y, x1 - x0, 20), cell(i));
        }
        dc->drawLine(0, y + 20, TW, y + 20);
    };
    auto value = [](const std::vector<Ztable_Struct>& t, int i, bool level) {
        if (i >= static_cast<int>(t.size()))
            return std::string();
        return Format("%.2f", (level ? t[i].m_fLevelDisp : t[i].m_fTotalDisp) + 0.000052);
    };
    const int dec = pDoc->IsVZ6Mode() ? 1 : 0;
    const bool kpa = pDoc->m_InitSetDlg.m_nKp != 0;
    row(T, en ? (kpa ? "Load(kPa)" : "Load(kN)") : (kpa ? "荷载(kPa)" : "荷载(kN)"), [&](int i) {
        return i < static_cast<int>(z.size()) ? FormatFloat(z[i].m_fLoad / m_fLoadDivisor, dec)
                                              : std::string();
    });
    int y = T + 20;
    if (m_Style.m_PrintPerClassSettlement) {
        const char* label = U && S ? (en ? "upward of this level(mm)" : "本级向上位移(mm)")
                            : U    ? (en ? "up-pull of this level(mm)" : "本级上拔(mm)")
                            : S    ? (en ? "downward of this level(mm)" : "本级向下位移(mm)")
                                   : (en ? "settlement of this level(mm)" : "本级沉降(mm)");
        row(y, label, [&](int i) { return value(shown, i, true); });
        y += 20;
    }
    row(y,
        g_strTotal + " " + (U ? (S ? g_strUpward : g_strUpPull) : (S ? g_strDownward : g_strSettlement)) +
            "(mm)",
        [&](int i) { return value(shown, i, false); });
    y += 20;
    if (G2) {
        if (m_Style.m_PrintPerClassSettlement) {
            row(y,
                S ? (en ? "downward of this level(mm)" : "本级向下位移(mm)")
                  : (en ? "settlement of this level(mm)" : "本级沉降(mm)"),
                [&](int i) { return value(z, i, true); });
            y += 20;
        }
        row(y, g_strTotal + " " + (S ? g_strDownward : g_strSettlement) + "(mm)",
            [&](int i) { return value(z, i, false); });
    }
}
