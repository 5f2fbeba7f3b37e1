/*
 * Draws a miniature of a printed page from a settings record, fitted to the rectangle it is given.
 * paintEvent chooses the record, passing a copy through m_ShownAs when that hook is set, and Paint
 * works inward from the sheet to the margins, the table block and the curve area left beneath it.
 * The frame and table block are filled white, so what lies on them has to be drawn afterwards.
 * Paint computes a box of the right proportions for each curve and DrawCurveGlyph draws into it.
 */
#include "print/printsetpreview.h"

#include "print/base/printinfo_struct.h"

#include <QPainter>

namespace {
// A line between two points, both ends drawn, as the schematic's lines are.
void Line(QPainter& p, int x1, int y1, int x2, int y2) {
    p.drawLine(x1, y1, x2, y2);
}
// An outlined rectangle filled white, from (l, t) to (r, b) exclusive.
void Rect(QPainter& p, int l, int t, int r, int b) {
    // A QRect made from two points includes both, hence the minus one: (0, 0) to (10, 10) fills
    // pixels 0 to 9.
    p.fillRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), Qt::white);
    // The outline of a one-pixel pen covers one pixel more than the rectangle.
    p.drawRect(QRect(QPoint(l, t), QPoint(r - 2, b - 2)));
}
} // namespace

// m_pInfo is a bare pointer read at each repaint, so the record must outlive the widget or the
// pointer be reset to null, which paints nothing.
void CPrintSetPreView::paintEvent(QPaintEvent*) {
    if (!m_pInfo)
        return;
    QPainter p(this);
    if (!m_ShownAs) {
        Paint(p, rect(), *m_pInfo);
        return;
    }
    // The hook edits a copy, so the choices it forces appear in the picture without changing the
    // settings record.
    PrintInfo_Struct shown = *m_pInfo;
    m_ShownAs(shown);
    Paint(p, rect(), shown);
}

// The axes start at the upper left, 4 pixels inside the box, so settlement grows downward. Kind 2
// gets a family of sloping lines; the others share an arc, to which kind 0 adds a second, straight
// line.
bool CPrintSetPreView::DrawCurveGlyph(QPainter& p, int l, int t, int r, int b, int nKind) {
    const int w = r - l, h = b - t;
    Line(p, r - 4, t + 4, l + 4, t + 4);
    Line(p, l + 4, t + 4, l + 4, b - 4);
    if (nKind == 2) {
        // Each line falls 5 pixels to the right; with h = 60 they start 14, 24, 34 and 44 pixels
        // below t.
        for (int i = 1; i <= 4; ++i)
            Line(p, l + 4, t + h * i / 6 + 4, r - 7, t + h * i / 6 + 9);
        return true;
    }
    // A quarter of the ellipse centred on the lower end of the settlement axis.
    const QRectF box(QPointF(l - w + 12, t + 4), QPointF(r - 4, b + h - 12));
    // Qt counts sixteenths of a degree counterclockwise from three o'clock, so this runs from the
    // right end up to the top of the settlement axis. With l = 0 and r = 100 the box spans x from
    // -88 to 96, centred on the axis at 4.
    p.drawArc(box, 0 * 16, 90 * 16);
    if (nKind == 0)
        Line(p, r - 7, b - 4, l + 4, t + h * 2 / 3 + 4);
    return true;
}

void CPrintSetPreView::Paint(QPainter& p, const QRect& R, const PrintInfo_Struct& info) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::NoBrush);
    auto W = [](const QRect& r) { return r.width(); };
    auto H = [](const QRect& r) { return r.height(); };
    // 1. Background.
    p.fillRect(R, QColor(172, 168, 153));
    // 2. The sheet in its proportions, 6 pixels inside the window.
    const float pw = info.m_PapleWidth > 0 ? info.m_PapleWidth : 1.0f;
    // A size of zero or less becomes 1, which keeps the divisions by pw and ph defined.
    const float ph = info.m_PapleHeight > 0 ? info.m_PapleHeight : 1.0f;
    int sl, st, sr, sb;
    // Height limits the sheet when the window is relatively wider than the paper. A 212 by 212
    // window and 210 by 297 paper give 1 <= 1.41, so the sheet is 200 high and 141 wide, starting
    // 35 pixels from the left. The first test also avoids dividing by zero.
    if (W(R) - 12 > 0 && static_cast<double>(H(R) - 12) / (W(R) - 12) <= static_cast<double>(ph) / pw) {
        st = R.top() + 6;
        sb = R.top() + H(R) - 6;
        const int w = static_cast<int>((sb - st) * pw / ph);
        sl = (W(R) - w) / 2 + R.left();
        sr = sl + w;
    } else {
        sl = R.left() + 6;
        sr = R.left() + W(R) - 6;
        const int h = static_cast<int>((sr - sl) * ph / pw);
        st = (H(R) - h) / 2 + R.top();
        sb = st + h;
    }
    // 3. Printable area, half a pixel per millimetre.
    const int ml = sl + info.m_nMarginLeft / 2, mr = sr - info.m_nMarginRight / 2;
    const int mt = st + info.m_nMarginTop / 2, mb = sb - info.m_nMarginBottom / 2;
    const int r = info.m_nRowHeight;
    // 4. Table block.
    const int tl = ml, tr = mr, tt = mt + 4;
    // With a row height of 16 the block is 16 high, 32 with the summary table and 40 with both
    // options.
    int tb = tt + r;
    if (info.m_PrintSTotleTable)
        tb += r;
    if (info.m_PrintPerClassSettlement)
        tb += r / 2;
    // 5. Curve area.
    const int cl = ml + 4, cr = mr - 4, ct = tb + 4, cb = mb - 12;
    // 6. Shadow and sheet.
    p.fillRect(QRect(QPoint(sl + 4, st + 4), QPoint(sr + 3, sb + 3)), QColor(113, 111, 100));
    // Painted after the shadow, leaving only a 4-pixel strip of it at the right and bottom.
    p.fillRect(QRect(QPoint(sl, st), QPoint(sr - 1, sb - 1)), Qt::white);
    // 7. Header line.
    if (info.m_HeadPrint)
        Line(p, ml, mt + 1, mr, mt + 1);
    // 8. Content frame and table block.
    Rect(p, tl, tt, tr, mb - 8);
    Rect(p, tl, tt, tr, tb);
    // 9. Row lines every half row.
    if (r / 2 > 0)
        for (int y = tt; y <= tb - r / 2; y += r / 2)
            Line(p, tl, y, tr, y);
    // 10. Head columns: three cells, the first two of the first row joined without the unit.
    const int tw = tr - tl;
    // A step of zero would never end the loop.
    if (tw / 3 > 0)
        for (int x = tl; x < tr; x += tw / 3) {
            // The line between the first two cells then begins half a row lower, which merges
            // their upper halves.
            const bool joined = !info.m_bpheadUnit && x == tl + tw / 3;
            Line(p, x, joined ? tt + r / 2 : tt, x, tt + r);
        }
    // 11. Seven table columns below the head.
    if (tw / 7 > 0)
        for (int x = tl; x < tr; x += tw / 7)
            Line(p, x, tt + r, x, tb);
    // 12. Curves.
    const double f = info.m_PrintLengthWidthRatio == 0 ? 1.5 : 1.0;
    // f is the height of a curve box divided by its width; all the fitting below relies on it.
    const int Wc = cr - cl, Hc = cb - ct;
    auto glyph = [&](int l, int t, int rr, int b, int kind) { DrawCurveGlyph(p, l, t, rr, b, kind); };
    if (Wc > 0 && Hc > 0) {
        const int layout = info.m_PrintLayout;
        if (layout == 0) {
            // Width limits the box here, and the spare height is split evenly: 100 by 200 with f =
            // 1.5 gives a height of 150, starting 25 down.
            if (f <= static_cast<double>(Hc) / Wc) {
                const int top = ct + static_cast<int>((Hc - Wc * f) / 2);
                glyph(cl, top, cr, top + static_cast<int>(Wc * f), 0);
            } else {
                const int left = cl + static_cast<int>((Wc - Hc / f) / 2);
                glyph(left, ct, left + static_cast<int>(Hc / f), cb, 0);
            }
        } else if (layout == 1 || layout == 2) {
            const int k1 = layout == 1 ? 0 : 1, k2 = 2;
            if (Wc > Hc) {
                // Side by side, each box may take half the width: 200 by 160 with f = 1.5 gives
                // two boxes of 100 by 150.
                if (f <= 2.0 * Hc / Wc) {
                    const int mid = cl + static_cast<int>(Wc / 2.0);
                    const int top = ct + static_cast<int>((Hc - Wc * f / 2) / 2);
                    const int hgt = static_cast<int>((mid - cl) * f);
                    glyph(cl, top, mid, top + hgt, k1);
                    glyph(mid, top, cr, top + hgt, k2);
                } else {
                    // Height limits: 200 by 120 with f = 1.5 gives boxes 80 wide, starting at 10
                    // and 110.
                    const int bw = static_cast<int>(Hc / f);
                    const int l1 = cl + static_cast<int>((Wc / 2.0 - Hc / f) / 2);
                    const int l2 = cl + static_cast<int>((Wc / 2.0 - Hc / f) / 2 + Wc / 2.0);
                    glyph(l1, ct, l1 + bw, cb, k1);
                    glyph(l2, ct, l2 + bw, cb, k2);
                }
            } else {
                if (f <= (Hc / 2.0) / Wc) {
                    const int hgt = static_cast<int>(Wc * f);
                    const int t1 = ct + static_cast<int>((Hc / 2.0 - Wc * f) / 2);
                    const int t2 = ct + static_cast<int>((Hc / 2.0 - Wc * f) / 2 + Hc / 2.0);
                    glyph(cl, t1, cr, t1 + hgt, k1);
                    glyph(cl, t2, cr, t2 + hgt, k2);
                } else {
                    const int half = static_cast<int>(Hc / 2.0);
                    const int left = cl + static_cast<int>((Wc - (Hc / 2.0) / f) / 2);
                    const int bw = static_cast<int>(half / f);
                    glyph(left, ct, left + bw, ct + half, k1);
                    glyph(left, ct + half, left + bw, ct + 2 * half, k2);
                }
            }
        } else {
            // Any other layout value draws three curves on a two-by-two grid, leaving the lower
            // right cell empty.
            const int qw = static_cast<int>(Wc / 2.0), qh = static_cast<int>(Hc / 2.0);
            if (f <= static_cast<double>(qh) / qw) {
                const int top = ct + static_cast<int>((Hc / 2.0 - (Wc / 2.0) * f) / 2);
                const int l1 = cl, r1 = cl + qw;
                const int hgt = static_cast<int>((r1 - l1) * f);
                glyph(l1, top, r1, top + hgt, 0);
                glyph(r1, top, cr, top + hgt, 1);
                const int top2 = ct + static_cast<int>((Hc / 2.0 - (Wc / 2.0) * f) / 2 + Hc / 2.0);
                glyph(l1, top2, r1, top2 + hgt, 2);
            } else {
                const int b1 = ct + qh;
                const int l1 = cl + static_cast<int>((Wc / 2.0 - (Hc / 2.0) / f) / 2);
                const int bw = static_cast<int>((b1 - ct) / f);
                glyph(l1, ct, l1 + bw, b1, 0);
                const int l2 = l1 + bw + static_cast<int>((Wc / 2.0 - (Hc / 2.0) / f) / 2);
                glyph(l2, ct, l2 + bw, b1, 1);
                glyph(l1, ct + qh, l1 + bw, ct + qh + (b1 - ct), 2);
            }
        }
    }
    // 13. Footer line.
    if (info.m_FootPrint)
        Line(p, ml, mb - 6, mr, mb - 6);
    // 14. Page-number mark.
    if (info.m_PagenumPrint != 0) {
        // Positions 0, 1 and 2 mean left, centre and right. The 3 is the width of the mark, so at
        // position 2 it still ends inside the margin.
        const int x = (mr - ml - 3) * info.m_PagenumPosition / 2 + ml;
        p.fillRect(QRect(QPoint(x, mb - 4), QPoint(x + 2, mb - 2)), Qt::black);
    }
    // Gives the caller's painter back its own pen, brush and render hint.
    p.restore();
}
