#pragma once
// A multi-line edit whose scroll bars are shown only while its text needs them: the horizontal
// bar when a line is at least as wide as the edit, the vertical bar when the lines are at least
// as tall.
#include <QPlainTextEdit>

class CScrollEdit : public QPlainTextEdit {
public:
    explicit CScrollEdit(QWidget* parent = nullptr);

    // Measures the text and shows or hides the bars (run after every typed character).
    void CheckText();
    bool IsHorzBarShown() const { return m_bHorzShown; }
    bool IsVertBarShown() const { return m_bVertShown; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_bHorzShown = false;
    bool m_bVertShown = false;
};
