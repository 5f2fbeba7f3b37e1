#pragma once
// A scroll bar that keeps the picture the style last gave it and paints that again while nothing
// it shows has changed.
//
// A tall table's scroll bar is painted with every paint of its window; the style draws its
// groove, handle and arrows again each time, and hands each long fill to the GUI thread pool,
// whose start and wake cost far more than the few pixels of a bar. The picture is made by the
// style with the bar's own style option, on this thread, so it holds the same pixels; the bar
// under the mouse or held down is painted by the style directly, as a plain bar is (its hovered
// and pressed parts are not in the option a subclass can read), and so is a bar on a screen
// scaled by a fraction of a pixel.
#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>

class QPaintEvent;

namespace platform::ui {

class KeptScrollBar : public QScrollBar {
public:
    explicit KeptScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // How many pictures the style has made for this bar (a paint that made none used the kept one).
    int PicturesMade() const { return m_nMade; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool Same(const QStyleOptionSlider& opt, qreal dpr) const;

    QImage m_picture;
    QStyleOptionSlider m_option; // what the picture was made from
    const QStyle* m_pStyle = nullptr;
    qint64 m_paletteKey = 0;
    qreal m_dpr = 0;
    bool m_bHeld = false;
    int m_nMade = 0;
};

} // namespace platform::ui
