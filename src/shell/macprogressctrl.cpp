/*
 * A progress bar without text, drawn in the palette's highlight colour, whose SetPos returns the
 * position it had before.
 */
#include "shell/macprogressctrl.h"

CMacProgressCtrl::CMacProgressCtrl(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    SetColor(m_crColor);
}

void CMacProgressCtrl::SetColor(QColor color) {
    m_crColor = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Highlight, color);
    setPalette(pal);
}

int CMacProgressCtrl::SetPos(int pos) {
    const int old = value();
    setValue(pos);
    return old;
}
