#pragma once
// A child window that shows a picture larger than itself, with scroll bars that appear only
// when the picture does not fit. Clicks are reported in picture coordinates.
#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QSize>

class CScrollBitmapWnd : public QAbstractScrollArea {
public:
    explicit CScrollBitmapWnd(QWidget* parent = nullptr);

    // Takes a copy of the picture and lays the bars out for it.
    void LoadBitmap(const QImage& image);
    bool IsBitmapLoaded() const { return m_bLoaded; }
    QSize BitmapSize() const { return m_szBitmap; }
    // Scroll offsets in picture pixels.
    QPoint ScrollOffset() const { return QPoint(m_nOffsetX, m_nOffsetY); }
    bool IsHorzBarShown() const { return m_bHorzShown; }
    bool IsVertBarShown() const { return m_bVertShown; }
    // The last clicked point in picture coordinates.
    QPoint ClickedPoint() const { return m_ptClicked; }
    // Lays the bars out for the current size (also done on every resize).
    void UpdateBars();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_image;
    QSize m_szBitmap;
    bool m_bLoaded = false;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    bool m_bHorzShown = false;
    bool m_bVertShown = false;
    QPoint m_ptClicked;
    bool m_bLayingOut = false;
};
