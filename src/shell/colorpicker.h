#pragma once
// A push button that shows a colour and lets the user choose another with the colour dialog.
// The owner learns of a change by the command message (BN_CLICKED with the button's id).
#include <QColor>
#include <QPushButton>
#include <functional>

class CColorPicker : public QPushButton {
    Q_OBJECT
public:
    explicit CColorPicker(QWidget* parent = nullptr);

    // Stores the colour and posts the command (id, BN_CLICKED) to `notify`.
    void SetColor(QColor color, std::function<void()> notify);
    QColor GetColor() const { return m_crColor; }
    // Stores the colour, notifies the parent and repaints.
    void OnColorChanged(QColor color);

    // The colour dialog; replaceable so that tests choose without a window. Returns an invalid
    // colour when cancelled.
    using ColorChooser = std::function<QColor(QWidget* parent)>;
    static void SetColorChooser(ColorChooser chooser);

    // Posted to the parent dialog after a choice.
    std::function<void()> m_notifyParent;
    QColor m_crColor;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
};
