#include "grid/inplaceedit.h"

#include "grid/gridctrl.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>

CInPlaceEdit::CInPlaceEdit(CGridCtrl* pGrid, const QRect& rect, unsigned dwStyle, int nRow, int nCol,
                           const QString& sInitText, int nFirstChar)
    : QLineEdit(pGrid->viewport()), m_pGrid(pGrid), m_nRow(nRow), m_nColumn(nCol), m_sInitText(sInitText),
      m_bExitOnArrows(nFirstChar != CGridCtrl::KeyLButton), m_Rect(rect) {
    setObjectName(QStringLiteral("CInPlaceEdit"));
    setFont(pGrid->OnGetFont());
    setFrame(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    if (dwStyle & gridfmt::DT_RIGHT)
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else if (dwStyle & gridfmt::DT_CENTER)
        setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    else
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setGeometry(QRect(rect.topLeft(), QSize(rect.width() + 1, rect.height() + 1)));
    setText(sInitText);
    show();
    setFocus(Qt::OtherFocusReason);

    switch (nFirstChar) {
    case CGridCtrl::KeyLButton:
    case CGridCtrl::KeyReturn:
        end(false);
        break;
    case CGridCtrl::KeyBack:
        end(false);
        backspace();
        break;
    default:
        if (nFirstChar == CGridCtrl::KeyTab || (nFirstChar >= 32 && nFirstChar <= 40)) {
            selectAll();
        } else {
            selectAll();
            insert(QString(QChar(nFirstChar)));
        }
        break;
    }
}

bool CInPlaceEdit::event(QEvent* e) {
    // The edit takes every key itself, Tab included.
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            keyPressEvent(ke);
            return true;
        }
    }
    if (e->type() == QEvent::ShortcutOverride) {
        if (IsWindowCommandKey(*static_cast<QKeyEvent*>(e))) {
            // A command key of the window (Ctrl+S, Ctrl+O, a menu's Alt key): the edit ends as
            // when the focus leaves it and the grid's owner takes the value at once (its end of
            // edit is queued), so the command sees the value typed; the key goes on to its command.
            QPointer<CGridCtrl> grid(m_pGrid);
            EndEdit();
            if (grid)
                QCoreApplication::sendPostedEvents(grid, QEvent::MetaCall);
            e->ignore();
            return true;
        }
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

bool CInPlaceEdit::IsWindowCommandKey(const QKeyEvent& e) {
    if (!(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    for (QKeySequence::StandardKey k : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                        QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo})
        if (e.matches(k))
            return false;
    const int key = e.key();
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    int key = 0;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EndEdit();
        return;
    case Qt::Key_PageUp:
        key = CGridCtrl::KeyPrior;
        break;
    case Qt::Key_PageDown:
        key = CGridCtrl::KeyNext;
        break;
    case Qt::Key_Left:
        key = CGridCtrl::KeyLeft;
        break;
    case Qt::Key_Up:
        key = CGridCtrl::KeyUp;
        break;
    case Qt::Key_Right:
        key = CGridCtrl::KeyRight;
        break;
    case Qt::Key_Down:
        key = CGridCtrl::KeyDown;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return; // no effect while editing
    default:
        break;
    }
    if (key != 0) {
        if (m_bExitOnArrows || ctrl) {
            m_nLastChar = key;
            if (m_pGrid)
                m_pGrid->setFocus(Qt::OtherFocusReason);
            EndEdit();
            return;
        }
        QLineEdit::keyPressEvent(e);
        e->accept(); // the keys stay with the edit
        return;
    }
    if (e->modifiers() & Qt::AltModifier)
        return; // system characters
    // The edit's own shortcuts: select all, copy, cut, paste, undo and redo. A pasted text is
    // checked by the grid's owner when the edit ends, as a typed one is.
    for (QKeySequence::StandardKey k : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                        QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo})
        if (e->matches(k)) {
            QLineEdit::keyPressEvent(e);
            e->accept();
            return;
        }
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete || e->text().isEmpty()) {
        QLineEdit::keyPressEvent(e);
        e->accept();
        return;
    }
    // Characters: only those the grid lets through.
    const QString text = e->text();
    for (const QChar ch : text) {
        if (!m_pGrid || !m_pGrid->AcceptEditChar(ch, this->text(), hasSelectedText()))
            return;
    }
    QLineEdit::keyPressEvent(e);
    e->accept();
    GrowToText();
}

void CInPlaceEdit::GrowToText() {
    const QFontMetrics fm(font());
    const int needed = fm.horizontalAdvance(text() + QStringLiteral("  ")) + 6;
    if (needed <= width())
        return;
    int limit = needed;
    if (parentWidget())
        limit = std::min(needed, parentWidget()->width() - x());
    if (limit > width())
        resize(limit, height());
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    EndEdit();
}

void CInPlaceEdit::EndEdit() {
    // Enter reports the edit and closes it; the focus then leaves the closing edit, which must
    // not report the same edit a second time.
    if (m_bEnded)
        return;
    m_bEnded = true;
    const QString str = text();
    CGridCtrl* grid = m_pGrid;
    if (grid) {
        grid->OnEndInPlaceEdit(m_nRow, m_nColumn, str, m_nLastChar);
        if (hasFocus())
            grid->setFocus(Qt::OtherFocusReason);
    }
    hide();
    deleteLater();
    if (grid)
        grid->PostEndEdit(m_nRow, m_nColumn);
}
