/*
 * Decides after typing whether each scroll bar is needed, by measuring the plain text with the
 * widget's font. The flags remember the last decision, so a policy is set only when it changes.
 */
#include "view/scrolledit.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QTimer>

CScrollEdit::CScrollEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The zero timer fires after this handler returns to the event loop, when the base class has
// handled the key. Keys that carry no text skip the check.
void CScrollEdit::keyPressEvent(QKeyEvent* event) {
    // The check runs once the character is in the text.
    if (!event->text().isEmpty())
        QTimer::singleShot(0, this, [this] { CheckText(); });
    QPlainTextEdit::keyPressEvent(event);
}

void CScrollEdit::CheckText() {
    const QFontMetrics fm(font());
    const QRect client = viewport()->rect();
    const int lineHeight = fm.height();
    const QStringList lines = toPlainText().split(QLatin1Char('\n'));
    int widest = 0;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        widest = std::max(widest, fm.horizontalAdvance(line));
        // One line that is wide enough settles the question, so the rest need no measuring.
        if (widest >= client.width())
            break;
    }
    const bool horz = widest >= client.width();
    // Empty text still counts as one line. Five lines of 16 pixels in a viewport 80 high already
    // show the bar.
    const bool vert = lineHeight * static_cast<int>(lines.size()) >= client.height();
    if (horz != m_bHorzShown) {
        m_bHorzShown = horz;
        setHorizontalScrollBarPolicy(horz ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
    if (vert != m_bVertShown) {
        m_bVertShown = vert;
        setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
}
