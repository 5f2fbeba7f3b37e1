/*
 * Shows a text balloon without taking the focus and takes it away again by timer or user input.
 * Show needs an owner from Create; it measures the text, places the rectangle on the screen, grabs
 * the screen behind it and starts the timer. While the tip is up it filters the events of the
 * whole application, and g_pHookedTip names the one tip that does so. Hide undoes both the timer
 * and the filter, whichever way the tip ends, and paintEvent draws the shadow from the grabbed
 * image.
 */
#include "shell/base/messagetip.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

namespace {
CMessageTip* g_pHookedTip = nullptr; // one tip at a time reacts to input
}

CMessageTip::CMessageTip() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
    // Showing the tip must not activate it, or the focus would leave the control the user has to
    // correct.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    const QPalette pal = QToolTip::palette();
    m_crBack = pal.color(QPalette::ToolTipBase);
    m_crText = pal.color(QPalette::ToolTipText);
}

CMessageTip::~CMessageTip() {
    // Stops the timer and unhooks the filter, so g_pHookedTip cannot keep pointing at a destroyed
    // tip.
    Hide();
}

bool CMessageTip::Create(QWidget* pOwner) {
    if (!pOwner)
        return false;
    m_pOwner = pOwner;
    setGeometry(0, 0, 10, 10);
    m_font = QApplication::font("QStatusBar");
    return true;
}

// The widest line, with two blanks added, sets the width, so the height follows from the line
// breaks in the text. With the default margins and shadow the window is 20 pixels wider and 14
// higher than the text: 6 + 8 + 6 and 4 + 4 + 6.
QRect CMessageTip::CalcWindowRect(const QString& text) const {
    const QFontMetrics fm(m_font);
    int width = 0;
    for (const QString& line : text.split('\n'))
        width = std::max(width, fm.horizontalAdvance(line + QStringLiteral("  ")));
    const QRect r = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::TextExpandTabs, text);
    int w = width + m_rcMargin.left() + m_rcMargin.right();
    int h = r.height() + m_rcMargin.top() + m_rcMargin.bottom();
    if (m_bShadow) {
        w += m_nShadowWidth;
        h += m_nShadowWidth;
    }
    return {0, 0, w, h};
}

// The left and top checks come last, so a tip larger than the screen loses its right or bottom
// part and not its beginning. Example on a 1024 x 768 screen: a 200 x 60 tip anchored at (1000,
// 30) would start at (1000, -29) and ends up at (824, 0).
QRect CMessageTip::PositionWindowRect(QPoint anchor, QRect rc, const QRect& screen) const {
    rc.moveBottomLeft(anchor);
    if (rc.right() > screen.right())
        rc.moveRight(screen.right());
    if (rc.left() < screen.left())
        rc.moveLeft(screen.left());
    if (rc.top() < screen.top())
        rc.moveTop(screen.top());
    return rc;
}

void CMessageTip::Show(QPoint pt, const QString& text) {
    if (text.isEmpty() || !m_pOwner)
        return;
    m_strText = text;
    pt += m_bShadow ? m_ptOffset : QPoint(0, -2);
    const QPoint anchor = m_pOwner->mapToGlobal(pt);
    installHooks();
    QRect screen(0, 0, 1024, 768);
    if (QScreen* s = m_pOwner->screen())
        screen = s->geometry();
    const QRect rc = PositionWindowRect(anchor, CalcWindowRect(text), screen);
    if (m_bShadow) {
        // Grabbed before show(), because afterwards the picture would contain the tip itself.
        if (QScreen* s = m_pOwner->screen())
            m_behind = s->grabWindow(0, rc.x(), rc.y(), rc.width(), rc.height()).toImage();
    }
    setGeometry(rc);
    show();
    // A repeated Show on a visible tip starts the full display time again.
    m_nElapsed = 0;
    if (m_nTimerId)
        killTimer(m_nTimerId);
    m_nTimerId = startTimer(m_nTimerPeriod);
}

void CMessageTip::Hide() {
    if (m_nTimerId) {
        killTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    hide();
    removeHooks();
}

// With the default values the tenth tick reaches 5000 ms and hides the tip. Time goes on counting
// while the cursor is over it, so a tip held open that way disappears at the first tick after the
// cursor has left. It also goes when no window of the program is active.
void CMessageTip::timerEvent(QTimerEvent*) {
    if (!QApplication::activeWindow()) {
        Hide();
        return;
    }
    m_nElapsed += m_nTimerPeriod;
    const bool over = geometry().contains(QCursor::pos());
    if (!over && m_nElapsed >= m_nMaxTime)
        Hide();
}

void CMessageTip::installHooks() {
    // The former tip loses only its event filter; its window and timer run on until its own Hide.
    if (g_pHookedTip && g_pHookedTip != this)
        g_pHookedTip->removeHooks();
    if (!m_bHooked) {
        qApp->installEventFilter(this);
        m_bHooked = true;
    }
    g_pHookedTip = this;
}

void CMessageTip::removeHooks() {
    if (m_bHooked) {
        qApp->removeEventFilter(this);
        m_bHooked = false;
    }
    if (g_pHookedTip == this)
        g_pHookedTip = nullptr;
}

bool CMessageTip::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Hide is queued because it removes this filter, which is still being run for the current
        // event. The event itself is not consumed and reaches its target as usual.
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            QMetaObject::invokeMethod(
                this, [this] { Hide(); }, Qt::QueuedConnection);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        QMetaObject::invokeMethod(
            this, [this] { Hide(); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CMessageTip::paintEvent(QPaintEvent*) {
    if (m_strText.isEmpty())
        return;
    QPainter p(this);
    const int sw = m_bShadow ? m_nShadowWidth : 0;
    const QRect body(0, 0, width() - sw, height() - sw);
    if (sw > 0) {
        // Shadow band right of and below the body: each pixel keeps 50 + step * d percent of
        // the screen behind it, d being its distance from the body's edge.
        QImage band = m_behind.isNull() ? QImage(size(), QImage::Format_ARGB32)
                                        : m_behind.convertToFormat(QImage::Format_ARGB32);
        if (m_behind.isNull())
            band.fill(Qt::white);
        // Integer division: a shadow of 6 gives a step of 8, so the pixels next to the body keep
        // 50 percent and the outermost ones 90.
        const int step = 50 / sw;
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                const int dx = x - body.right() - 1;
                const int dy = y - body.bottom() - 1;
                if (dx < 0 && dy < 0)
                    continue;
                int d = std::max(dx, dy);
                // In the right band the rows 0 to 5 get a distance of at least 5 - y, so row 0 is
                // at 90 percent and the shadow reaches its normal strength at row 5. The bottom
                // band does the same with x at its left end.
                if (y < sw || x < sw) // the fading ends of each band
                    d = std::max(d, sw - 1 - std::min(x, y));
                const int pct = 50 + step * std::clamp(d, 0, sw - 1);
                // The grabbed image may be smaller than the widget, so its last column and row
                // stand in for pixels beyond it.
                const QColor c =
                    band.pixelColor(std::min(x, band.width() - 1), std::min(y, band.height() - 1));
                p.setPen(QColor(c.red() * pct / 100, c.green() * pct / 100, c.blue() * pct / 100));
                p.drawPoint(x, y);
            }
        }
    }
    p.fillRect(body, m_crBack);
    p.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
    // reduction by 1.
    p.drawRect(body.adjusted(0, 0, -1, -1));
    p.setFont(m_font);
    p.setPen(m_crText);
    const QRect textRect =
        body.adjusted(m_rcMargin.left(), m_rcMargin.top(), -m_rcMargin.right(), -m_rcMargin.bottom());
    p.drawText(textRect, Qt::TextWordWrap | Qt::TextExpandTabs | Qt::TextDontClip, m_strText);
}
