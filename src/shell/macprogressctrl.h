#pragma once
// The export progress bar of the status bar: a flat bar in one colour.
#include <QColor>
#include <QProgressBar>

class CMacProgressCtrl : public QProgressBar {
    Q_OBJECT
public:
    explicit CMacProgressCtrl(QWidget* parent = nullptr);

    void SetColor(QColor color);
    QColor GetColor() const { return m_crColor; }
    void SetRange(int lower, int upper) { setRange(lower, upper); }
    void SetStep(int step) { m_nStep = step; }
    int SetPos(int pos);
    int GetPos() const { return value(); }

private:
    QColor m_crColor{0, 0, 255};
    int m_nStep = 1;
};
