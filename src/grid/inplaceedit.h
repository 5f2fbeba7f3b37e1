#pragma once
// The small edit laid over a cell while it is edited with the keyboard. It takes only the
// characters the grid lets through, ends on Enter or when it loses the focus, and reports the
// end to the grid once.
#include <QLineEdit>

class QKeyEvent;

class CGridCtrl;

class CInPlaceEdit : public QLineEdit {
    Q_OBJECT
public:
    CInPlaceEdit(CGridCtrl* pGrid, const QRect& rect, unsigned dwStyle, int nRow, int nCol,
                 const QString& sInitText, int nFirstChar);

    // Reports the edit to the grid (once), closes the edit and posts the end of the edit.
    void EndEdit();
    // The grid is going away: the edit reports nothing more.
    void Detach() { m_pGrid = nullptr; }
    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }
    int GetLastChar() const { return m_nLastChar; }
    bool ExitsOnArrows() const { return m_bExitOnArrows; }
    bool IsEnded() const { return m_bEnded; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;

private:
    void GrowToText();
    // A key with Ctrl or Alt that the edit does not use itself (its own are select all, copy,
    // cut, paste, undo and redo, and the arrows): it belongs to the window's commands.
    static bool IsWindowCommandKey(const QKeyEvent& e);

    CGridCtrl* m_pGrid;
    int m_nRow;
    int m_nColumn;
    QString m_sInitText;
    int m_nLastChar = 0;
    bool m_bExitOnArrows;
    QRect m_Rect;
    bool m_bEnded = false;
};
