#pragma once
// The frame of a printed page: the page header with its rule, the signature labels, the footer
// text and the page number. Every page of a job carries the same frame, whatever the scale its
// content prints at (a wide table is scaled down to the paper, a curve page is not): the frame is
// laid out on the paper itself, in units of 1/96 inch, from the margins in millimetres.
#include <QString>

class QPaintDevice;
class QPainter;

namespace platform {

struct PageFrame {
    // Margins of the paper, millimetres.
    int nMarginLeft = 20, nMarginTop = 20, nMarginRight = 20, nMarginBottom = 15;
    bool bHeader = false;
    QString strHeader;
    int nHeaderAlign = 1; // 0 left, 1 centre, 2 right
    int nHeaderPixels = 14;
    QString strFooter; // empty: none
    int nFooterAlign = 1;
    int nFooterPixels = 14;
    QString strPageNumber; // empty: none
    int nPageNumberAlign = 1;
    bool bLabels = false; // the signature labels above the footer line
    QString strTestLabel, strCheckLabel;
};

// The frame's unit on the paper: 1/96 inch, the pixel the font sizes of the print settings count.
constexpr double kFrameUnitsPerInch = 96.0;

// The part of the paper left to a page's content, in frame units from the paper's top: below
// the header's band and above the signature labels and the footer line.
double PageFrameContentTop(const QPaintDevice& device, const PageFrame& frame);
double PageFrameContentBottom(const QPaintDevice& device, const PageFrame& frame);

// Draws the header (text and rule) or the foot of the frame (signature labels, the rule under
// them when a footer text is printed, page number and footer text) on the painter's device,
// whatever the painter's transformation; the painter is given back as it was.
void DrawPageFrameHeader(QPainter& painter, const PageFrame& frame);
void DrawPageFrameFooter(QPainter& painter, const PageFrame& frame);

} // namespace platform
