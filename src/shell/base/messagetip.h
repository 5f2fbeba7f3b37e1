#pragma once
// A balloon in the tool-tip colours with a soft shadow that shows a text above a point of its
// owner dialog; it hides after five seconds, on a key other than Enter or on any mouse click.
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class CMessageTip : public QWidget {
    Q_OBJECT
public:
    CMessageTip();
    ~CMessageTip() override;

    // Creates the tip window owned by `pOwner`; false on failure.
    bool Create(QWidget* pOwner);
    bool IsCreated() const { return m_pOwner != nullptr; }
    // Shows `text` anchored at `pt` (client coordinates of the owner).
    void Show(QPoint pt, const QString& text);
    void Hide();

    // The window rectangle needed for a text, at the origin.
    virtual QRect CalcWindowRect(const QString& text) const;
    // The rectangle moved so that its bottom-left is at the anchor, kept on `screen`.
    virtual QRect PositionWindowRect(QPoint anchor, QRect rc, const QRect& screen) const;

    QPointer<QWidget> m_pOwner;
    QMargins m_rcMargin{6, 4, 8, 4};
    QPoint m_ptOffset{-6, 0};
    QFont m_font;
    int m_nTimerPeriod = 500;
    int m_nMaxTime = 5000;
    int m_nElapsed = 0;
    QColor m_crBack;
    QColor m_crText;
    QString m_strText;
    int m_bShadow = 1;
    int m_nShadowWidth = 6;

protected:
    void paintEvent(QPaintEvent*) override;
    void timerEvent(QTimerEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void installHooks();
    void removeHooks();
    int m_nTimerId = 0;
    bool m_bHooked = false;
    QImage m_behind; // the screen behind the shadow
};
