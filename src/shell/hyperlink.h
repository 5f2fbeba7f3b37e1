#pragma once
// A static text that looks and behaves like a web link: hand cursor, orange while the mouse is
// over it, a tooltip with the address, and a click that opens the address in the web browser.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

class CHyperLink : public QLabel {
    Q_OBJECT
public:
    explicit CHyperLink(QWidget* parent = nullptr);

    // Called once the control has its text (the framework's subclassing).
    void PreSubclassWindow();
    void OnClicked();
    // Text colour for the current state.
    QColor CtlColor() const;
    void SetDefaultCursor();

    // Opens an address; replaceable so that tests open nothing. Returns whether it was opened.
    static void SetUrlOpener(std::function<bool(const QString&)> opener);

    bool m_hLinkCursor = false;
    QFont m_Font;
    QColor m_crLinkColour{0, 0, 255};
    QColor m_crVisitedColour{0, 0, 255};
    QColor m_crHoverColour{242, 101, 34};
    QString m_strURL;
    int m_bOverControl = 0;
    int m_bVisited = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void applyColour();
};
