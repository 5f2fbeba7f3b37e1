/*
 * Lays out and paints the header and the foot of a printed page. PaperOf turns the device's size
 * and the margins into frame units, and FootOf stacks the foot's parts upward from the footer
 * line. The content bounds and both drawing functions work from these same figures, so what a page
 * reserves matches what is painted. Nothing is kept between calls: header and footer can be drawn
 * in either order, and a changed frame or device takes effect at the next call.
 */
#include "platform/ui/pageframe.h"

#include "platform/ui/uifont.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// About 3.78 units to a millimetre, so a margin of 20 mm is 75.6 units.
constexpr double kUnitsPerMm = kFrameUnitsPerInch / 25.4;
// The signature labels print at the body size of a table (10.5 pt) on every page.
constexpr int kLabelPixels = 14;

// Sized in pixels because the painter's scale already turns units into device dots; a point size
// would bring the device's resolution in a second time. Sizes below 1 are raised to 1, since Qt
// refuses them.
QFont FrameFont(int pixels) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(std::max(pixels, 1));
    f.setWeight(QFont::Normal);
    f.setItalic(false);
    f.setUnderline(false);
    return f;
}

// Any value other than 0 and 2 centres.
int AlignOf(int nAlign) {
    return nAlign == 0 ? Qt::AlignLeft : nAlign == 2 ? Qt::AlignRight : Qt::AlignHCenter;
}

struct Paper {
    double width = 0, height = 0; // frame units
    double left = 0, top = 0, right = 0, bottom = 0;
};

Paper PaperOf(const QPaintDevice& device, const PageFrame& frame) {
    Paper p;
    // A device that reports no resolution counts as 96 dpi, which also avoids a division by zero.
    // At 600 dpi, 5000 dots come to 5000 * 96 / 600 = 800 units.
    const double dpiX = device.logicalDpiX() > 0 ? device.logicalDpiX() : kFrameUnitsPerInch;
    const double dpiY = device.logicalDpiY() > 0 ? device.logicalDpiY() : kFrameUnitsPerInch;
    p.width = device.width() * kFrameUnitsPerInch / dpiX;
    p.height = device.height() * kFrameUnitsPerInch / dpiY;
    p.left = std::max(frame.nMarginLeft, 0) * kUnitsPerMm;
    p.right = p.width - std::max(frame.nMarginRight, 0) * kUnitsPerMm;
    p.top = std::max(frame.nMarginTop, 0) * kUnitsPerMm;
    p.bottom = p.height - std::max(frame.nMarginBottom, 0) * kUnitsPerMm;
    // Side margins that leave under 50 units (about 13 mm), or that cross each other, are dropped
    // and the full width is used.
    if (p.right - p.left < 50)
        p.left = 0, p.right = p.width;
    return p;
}

// The foot's lines, top down: the labels, then the footer line, kept on the paper.
struct Foot {
    double labelsTop = 0, labelsBottom = 0, ruleY = 0, lineTop = 0, lineHeight = 0;
};

// Example: paper height 1100, bottom margin at 1040, line and labels each 16 high. The centre is
// 1070, so the line starts at 1062, the rule lies at 1059, and the labels run from 1040 to 1056.
Foot FootOf(const Paper& paper, const PageFrame& frame) {
    Foot f;
    const bool line = !frame.strFooter.isEmpty() || !frame.strPageNumber.isEmpty();
    f.lineHeight = line ? QFontMetricsF(FrameFont(frame.nFooterPixels)).height() : 0;
    // Centred in the bottom margin, and never beyond the paper's edge.
    const double centre = (paper.bottom + paper.height) / 2;
    // The second term wins with a small margin: with none at all on a height of 1100, a line of 16
    // starts at 1080, not 1092.
    f.lineTop = std::min(centre - f.lineHeight / 2, paper.height - 4 - f.lineHeight);
    f.ruleY = f.lineTop - 3;
    f.labelsBottom = f.ruleY - 3;
    // Without labels the top equals the bottom, so callers can use labelsTop as the upper end of
    // the foot in both cases.
    f.labelsTop = f.labelsBottom - (frame.bLabels ? QFontMetricsF(FrameFont(kLabelPixels)).height() : 0);
    return f;
}

// The painter in frame units over the whole paper.
void SetFrameUnits(QPainter& painter) {
    // Drops the caller's window, viewport and transformation before scaling, so content printed at
    // another scale leaves the frame unchanged. It overwrites the painter's state, hence the save
    // before it and the restore after it in both callers.
    const QPaintDevice* device = painter.device();
    painter.setViewTransformEnabled(false);
    painter.resetTransform();
    const double dpiX = device && device->logicalDpiX() > 0 ? device->logicalDpiX() : kFrameUnitsPerInch;
    const double dpiY = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : kFrameUnitsPerInch;
    painter.scale(dpiX / kFrameUnitsPerInch, dpiY / kFrameUnitsPerInch);
    // Width 0 is a cosmetic pen: one device dot wide at any scale.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.setBackgroundMode(Qt::TransparentMode);
}

QRect Rounded(double left, double top, double right, double bottom) {
    const int l = static_cast<int>(std::floor(left)), t = static_cast<int>(std::floor(top));
    return QRect(l, t, static_cast<int>(std::ceil(right)) - l, static_cast<int>(std::ceil(bottom)) - t);
}

} // namespace

double PageFrameContentTop(const QPaintDevice& device, const PageFrame& frame) {
    return PaperOf(device, frame).top;
}

double PageFrameContentBottom(const QPaintDevice& device, const PageFrame& frame) {
    const Paper paper = PaperOf(device, frame);
    const Foot foot = FootOf(paper, frame);
    // Whichever is higher: the margin, or 3 units above the foot. In the example at FootOf the
    // labels start at 1040, so content ends at 1037.
    return std::min(paper.bottom, foot.labelsTop - 3);
}

void DrawPageFrameHeader(QPainter& painter, const PageFrame& frame) {
    if (!frame.bHeader || !painter.device())
        return;
    const Paper paper = PaperOf(*painter.device(), frame);
    painter.save();
    SetFrameUnits(painter);
    painter.setFont(FrameFont(frame.nHeaderPixels));
    // The rule lies 4 units above the content. The text sits on the bottom of its band, so a
    // larger font grows towards the paper's edge and not into the rule.
    const double rule = paper.top - 4;
    const QRect band = Rounded(paper.left, 0, paper.right, rule - 2);
    painter.drawText(band,
                     AlignOf(frame.nHeaderAlign) | Qt::AlignBottom | Qt::TextSingleLine | Qt::TextDontClip,
                     frame.strHeader);
    painter.drawLine(QPointF(paper.left, rule), QPointF(paper.right, rule));
    painter.restore();
}

void DrawPageFrameFooter(QPainter& painter, const PageFrame& frame) {
    if (!painter.device())
        return;
    const Paper paper = PaperOf(*painter.device(), frame);
    const Foot foot = FootOf(paper, frame);
    painter.save();
    SetFrameUnits(painter);
    const int flags = Qt::TextSingleLine | Qt::TextDontClip;
    if (frame.bLabels) {
        painter.setFont(FrameFont(kLabelPixels));
        const QRect row = Rounded(paper.left, foot.labelsTop, paper.right, foot.labelsBottom);
        painter.drawText(row, flags | Qt::AlignLeft | Qt::AlignVCenter, frame.strTestLabel);
        // The second label starts three fifths along the row: 384 units in on a row of 640.
        const QRect check = row.adjusted(static_cast<int>(row.width() * 3 / 5), 0, 0, 0);
        painter.drawText(check, flags | Qt::AlignLeft | Qt::AlignVCenter, frame.strCheckLabel);
        if (!frame.strFooter.isEmpty())
            painter.drawLine(QPointF(paper.left, foot.ruleY), QPointF(paper.right, foot.ruleY));
    }
    painter.setFont(FrameFont(frame.nFooterPixels));
    const QRect band = Rounded(paper.left, foot.lineTop, paper.right, foot.lineTop + foot.lineHeight);
    const int lineFlags = flags | Qt::AlignVCenter;
    QRect numberBox;
    // Drawn before the footer text because the box it returns decides where that text may go.
    // Without a number the box stays invalid and the collision test below is skipped.
    if (!frame.strPageNumber.isEmpty())
        painter.drawText(band, lineFlags | AlignOf(frame.nPageNumberAlign), frame.strPageNumber, &numberBox);
    if (!frame.strFooter.isEmpty()) {
        QRect r = band;
        // Beside a centred number the footer's area loses its left seventh, which moves a centred
        // text right: by 50 units on a band of 700.
        if (frame.nPageNumberAlign == 1)
            r.setLeft(r.left() + r.width() / 7);
        int footerFlags = lineFlags | AlignOf(frame.nFooterAlign);
        // A long page number ("第1页 共9页") the footer text would reach: the text goes to the
        // wider side of the line beside the number, in a smaller font where that side is too
        // narrow, rather than over it.
        const int gap = 8;
        const QRect footerBox = painter.boundingRect(r, footerFlags, frame.strFooter);
        if (numberBox.isValid() && footerBox.right() + gap > numberBox.left() &&
            footerBox.left() < numberBox.right() + gap) {
            // Example: band 75 to 718, number 300 to 499. The left has 300 - 8 - 75 = 217 units,
            // the right 718 - 499 - 8 = 211, so the text goes left. A tie also goes left, and a
            // side without room keeps width 1 so the rectangle stays valid.
            const int leftRoom = numberBox.left() - gap - band.left();
            const int rightRoom = band.right() - numberBox.right() - gap;
            r = leftRoom >= rightRoom
                    ? QRect(band.left(), band.top(), std::max(leftRoom, 1), band.height())
                    : QRect(numberBox.right() + gap + 1, band.top(), std::max(rightRoom, 1), band.height());
            footerFlags = lineFlags | Qt::AlignHCenter;
            SetFontToFit(painter, painter.font(), r, footerFlags, frame.strFooter);
        }
        painter.drawText(r, footerFlags, frame.strFooter);
    }
    painter.restore();
}

} // namespace platform
