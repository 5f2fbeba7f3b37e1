/*
 * Draws a button as a colour swatch and lets a left click replace the colour. The press handler
 * runs the installed chooser or, without one, a modal Qt colour dialog, and hands a valid result
 * to OnColorChanged, which stores it, schedules m_notifyParent and repaints. SetColor does the
 * same for the program's side, with a callback given for that one call.
 */
#include "shell/colorpicker.h"

#include <QApplication>
#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {
CColorPicker::ColorChooser& chooser() {
    static CColorPicker::ColorChooser c;
    return c;
}
// The three program-wide pens of the frame: dark shadow, white and black.
const QPen& darkPen() {
    // Made at the first painting, when the application and its palette exist; later palette
    // changes do not reach it.
    static const QPen p(QApplication::palette().color(QPalette::Shadow), 1);
    return p;
}
} // namespace

CColorPicker::CColorPicker(QWidget* parent)
    : QPushButton(parent), m_crColor(QApplication::palette().color(QPalette::Button)) {
    setCursor(Qt::ArrowCursor);
}

void CColorPicker::SetColorChooser(ColorChooser c) {
    chooser() = std::move(c);
}

void CColorPicker::SetColor(QColor color, std::function<void()> notify) {
    m_crColor = color;
    // A zero timer runs the callback from the event loop, after the caller has returned, and drops
    // it if the button is destroyed first.
    if (notify)
        QTimer::singleShot(0, this, std::move(notify));
    update();
}

void CColorPicker::OnColorChanged(QColor color) {
    m_crColor = color;
    // Copied, not moved, since the same callback serves every later choice.
    if (m_notifyParent)
        QTimer::singleShot(0, this, m_notifyParent);
    update();
}

void CColorPicker::mousePressEvent(QMouseEvent* e) {
    QPushButton::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    QColor chosen;
    if (chooser()) {
        chosen = chooser()(this);
    } else {
        QColorDialog dlg(this);
        dlg.setOption(QColorDialog::DontUseNativeDialog);
        if (dlg.exec() == QDialog::Accepted)
            chosen = dlg.currentColor();
    }
    // The modal dialog can swallow the mouse release, so the button is raised by hand.
    setDown(false);
    // An invalid colour means the choice was cancelled: the old one stays and nobody is notified.
    if (chosen.isValid())
        OnColorChanged(chosen);
}

void CColorPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    QRect r = rect();
    // Raised frame: white top and left, dark shadow bottom and right; then a face-coloured frame.
    p.setPen(Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(darkPen());
    // Drawn after the white lines, so the dark colour wins at the two corners they share.
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(face);
    p.drawRect(r.adjusted(1, 1, -2, -2));
    const QRect swatch = r.adjusted(3, 3, -3, -3);
    p.fillRect(swatch, m_crColor);
    // Marker in the lower-right corner: a sunken edge and a small downward arrow.
    p.setPen(darkPen());
    p.drawLine(swatch.right(), swatch.top() - 1, swatch.left() - 1, swatch.top() - 1);
    p.drawLine(swatch.left() - 1, swatch.top() - 1, swatch.left() - 1, swatch.bottom());
    p.setPen(Qt::white);
    p.drawLine(swatch.left(), swatch.bottom() + 1, swatch.right() - 6, swatch.bottom() + 1);
    p.drawLine(swatch.right() - 6, swatch.bottom() + 1, swatch.right() - 6, swatch.bottom() - 3);
    p.drawLine(swatch.right() - 6, swatch.bottom() - 3, swatch.right(), swatch.bottom() - 3);
    p.drawLine(swatch.right() + 1, swatch.top(), swatch.right() + 1, swatch.bottom() - 3);
    const QRect mark(swatch.right() - 5, swatch.bottom() - 3, 6, 4);
    p.fillRect(mark, face);
    p.setPen(Qt::black);
    // The arrow is three rows of 5, 3 and 1 pixels centred on this column.
    const int cx = mark.left() + 3;
    p.drawLine(cx - 2, mark.top(), cx + 2, mark.top());
    p.drawLine(cx - 1, mark.top() + 1, cx + 1, mark.top() + 1);
    p.drawPoint(cx, mark.top() + 2);
}
