/*
 * Decides whether a cell's text is cut off by measuring it in the cell's font, and lays a label
 * over the cell if so.
 */
#include "grid/titletip.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>

CTitleTip::CTitleTip(QWidget* pGrid)
    : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_pGrid(pGrid) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The tip covers the cell, so mouse events must pass through it to the grid.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    setMargin(0);
}

void CTitleTip::Show(const QRect& rectCell, const QString& strText, const QRect& rectText,
                     const QFont& font) {
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(strText);
    if (strText.isEmpty() || width <= rectText.width()) {
        Hide();
        return;
    }
    auto* area = qobject_cast<QAbstractScrollArea*>(m_pGrid);
    // In a scroll area, cell coordinates count from the viewport, not from the outer widget.
    QWidget* client = area ? area->viewport() : m_pGrid;
    setFont(font);
    setText(strText);
    const QPoint topLeft = client->mapToGlobal(QPoint(rectText.left(), rectCell.top()));
    setGeometry(QRect(topLeft, QSize(width + 4, rectCell.height())));
    if (!isVisible())
        show();
}

void CTitleTip::Hide() {
    if (isVisible())
        hide();
}
