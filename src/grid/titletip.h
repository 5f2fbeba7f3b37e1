#pragma once
// Shows the whole text of a cell whose text is cut off, over the cell, while the mouse rests there.
#include <QLabel>

class CTitleTip : public QLabel {
    Q_OBJECT
public:
    explicit CTitleTip(QWidget* pGrid);
    // rectCell and rectText in the grid's client coordinates; shown only when the text is wider
    // than rectText.
    void Show(const QRect& rectCell, const QString& strText, const QRect& rectText, const QFont& font);
    void Hide();

private:
    QWidget* m_pGrid;
};
