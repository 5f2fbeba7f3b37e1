/*
 * Draws a clickable grid of entries on a plain dialog window and turns a click into the result of
 * DoModal. The constructor appends two extra entries to the keys and works out the row count. Once
 * the window exists, an event filter on it sends painting, mouse moves and left clicks to the
 * dialog's methods. Moves and clicks both go through HitTest, and Paint uses the same cell sizes,
 * so what is drawn and what is hit stay in step.
 */
#include "print/dlgselecthead.h"

#include "print/printui.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

class CDlgSelectHead::Filter : public QObject {
public:
    explicit Filter(CDlgSelectHead* dlg) : m_pDlg(dlg) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        switch (e->type()) {
        case QEvent::Paint: {
            // Drawn into a bitmap of the client size, then copied in one block.
            QPixmap pm(w->size());
            QPainter mem(&pm);
            m_pDlg->Paint(mem, w->size());
            // The bitmap's painter has to finish before the bitmap is used as a source. Returning
            // true then stops the window from painting itself over the result.
            mem.end();
            QPainter p(w);
            p.drawPixmap(0, 0, pm);
            return true;
        }
        case QEvent::MouseMove:
            m_pDlg->OnMouseMove(static_cast<QMouseEvent*>(e)->position().toPoint());
            return false;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                m_pDlg->OnLButtonDown(static_cast<QMouseEvent*>(e)->position().toPoint());
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    CDlgSelectHead* m_pDlg;
};

CDlgSelectHead::CDlgSelectHead(const std::vector<std::string>& keys, QWidget* pParent)
    : CDialog(IDD, pParent), m_Items(keys) {
    const bool en = printui::IsEnglish();
    m_Items.push_back(en ? "Modify the header" : "修改表头");
    m_Items.push_back(en ? "Custom" : "自定义");
    m_nCount = static_cast<uint16_t>(m_Items.size());
    // Rounds up so that a partly filled last row counts: 8 keys make 10 entries, and (10 + 2) / 3
    // gives 4 rows.
    m_nRows = static_cast<uint16_t>((m_nCount + m_nColumns - 1) / m_nColumns);
}

CDlgSelectHead::~CDlgSelectHead() = default;

bool CDlgSelectHead::OnInitDialog() {
    printui::TranslateDialog(this, IDD);
    if (QWidget* w = GetSafeHwnd()) {
        m_pFilter = std::make_unique<Filter>(this);
        w->installEventFilter(m_pFilter.get());
        // Without tracking, Qt reports moves only while a button is held, and the hover cell would
        // not follow the pointer.
        w->setMouseTracking(true);
    }
    return CDialog::OnInitDialog();
}

void CDlgSelectHead::OnDestroy() {
    if (QWidget* w = GetSafeHwnd(); w && m_pFilter)
        w->removeEventFilter(m_pFilter.get());
    CDialog::OnDestroy();
}

void CDlgSelectHead::OnCancel() {
    EndDialog(-3);
}

void CDlgSelectHead::HitTest(QPoint point, int& nCol, int& nRow) const {
    const int x = point.x(), y = point.y();
    // The right and bottom edges are outside, which keeps the results within the column and row
    // counts. With the default sizes, point (200, 60) gives column 190 / 180 + 1 = 2 and row 50 /
    // 40 + 1 = 2.
    if (x >= m_nLeft && x < m_nLeft + m_nColumns * m_nCellWidth && y >= m_nTop &&
        y < m_nTop + m_nRows * m_nCellHeight) {
        nCol = (x - m_nLeft) / m_nCellWidth + 1;
        nRow = (y - m_nTop) / m_nCellHeight + 1;
    } else {
        nCol = nRow = -1;
    }
}

void CDlgSelectHead::OnMouseMove(QPoint point) {
    int col, row;
    HitTest(point, col, row);
    // Repaints only when the pointer enters another cell or leaves the grid, not on every pixel of
    // movement.
    if (col == m_nHoverCol && row == m_nHoverRow)
        return;
    m_nHoverCol = col;
    m_nHoverRow = row;
    if (QWidget* w = GetSafeHwnd())
        w->repaint();
}

void CDlgSelectHead::OnLButtonDown(QPoint point) {
    int col, row;
    HitTest(point, col, row);
    if (col < 0)
        return;
    // Turns the 1-based cell into an entry index; the 3 must agree with m_nColumns. With 8 keys, 0
    // to 7 are returned as they are, 8 gives -2, 9 gives -1, and the empty cells 10 and 11 give
    // -2.
    const int i = (row - 1) * 3 + col - 1;
    if (i == m_nCount - 1)
        EndDialog(-1);
    else if (i == m_nCount - 2 || i >= m_nCount)
        EndDialog(-2);
    else
        EndDialog(i);
}

void CDlgSelectHead::Paint(QPainter& p, const QSize& size) const {
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    const int w = m_nColumns * m_nCellWidth, h = m_nRows * m_nCellHeight;
    for (int i = 0; i <= m_nColumns; ++i) {
        const int x = m_nLeft + w * i / m_nColumns;
        p.drawLine(x, m_nTop, x, m_nTop + h);
    }
    for (int j = 0; j <= m_nRows; ++j) {
        const int y = m_nTop + (m_nRows ? h * j / m_nRows : 0);
        p.drawLine(m_nLeft, y, m_nLeft + w, y);
    }
    // The highlight is filled before the texts are drawn, otherwise it would cover the entry under
    // the pointer.
    if (m_nHoverCol > 0 && m_nHoverRow > 0) {
        const QRect cell(m_nLeft + (m_nHoverCol - 1) * m_nCellWidth,
                         m_nTop + (m_nHoverRow - 1) * m_nCellHeight, m_nCellWidth, m_nCellHeight);
        p.setBrush(QColor(255, 255, 0));
        p.drawRect(cell);
        p.setBrush(Qt::NoBrush);
    }
    p.setFont(QFont());
    const QFontMetrics fm(p.font());
    for (int i = 0; i < m_nCount; ++i) {
        const int col = i % 3, row = i / 3;
        // drawText places the baseline, so the ascent is added to make m_nTextY the distance from
        // the cell's top to the top of the text.
        p.drawText(QPoint(m_nLeft + m_nCellWidth * col + m_nTextX,
                          m_nTop + m_nCellHeight * row + m_nTextY + fm.ascent()),
                   QString::fromStdString(m_Items[i]));
    }
}
