/*
 * Turns a label into a web link that keeps its own hover and visited state. PreSubclassWindow
 * fills in the address, text and cursor; after that the mouse handlers change the state, and
 * applyColour paints the colour CtlColor picks for it.
 */
#include "shell/hyperlink.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>
#include <functional>

namespace {
// One opener shared by all links, built on first use; while it is empty, clicks go to
// QDesktopServices.
std::function<bool(const QString&)>& opener() {
    static std::function<bool(const QString&)> o;
    return o;
}
} // namespace

CHyperLink::CHyperLink(QWidget* parent)
    : QLabel(parent), m_strURL(QStringLiteral("https://www.example.com/qel")) {}

void CHyperLink::SetUrlOpener(std::function<bool(const QString&)> o) {
    opener() = std::move(o);
}

void CHyperLink::PreSubclassWindow() {
    // The constructor presets the address, so the label's text serves as the address only when
    // m_strURL was cleared before this call.
    if (m_strURL.isEmpty())
        m_strURL = text();
    if (text().isEmpty())
        setText(m_strURL);
    m_Font = font();
    setFont(m_Font);
    SetDefaultCursor();
    setToolTip(m_strURL);
    applyColour();
}

void CHyperLink::SetDefaultCursor() {
    if (m_hLinkCursor)
        return;
    setCursor(Qt::PointingHandCursor);
    m_hLinkCursor = true;
}

void CHyperLink::OnClicked() {
    const QUrl url = QUrl::fromUserInput(m_strURL);
    // Only web addresses are handed to the desktop: the address never becomes a command.
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
        if (opener())
            opener()(url.toString());
        else
            QDesktopServices::openUrl(url);
    }
    m_bVisited = 1;
    applyColour();
}

QColor CHyperLink::CtlColor() const {
    // Hover wins over visited.
    if (m_bOverControl)
        return m_crHoverColour;
    return m_bVisited ? m_crVisitedColour : m_crLinkColour;
}

void CHyperLink::applyColour() {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, CtlColor());
    setPalette(pal);
    update();
}

void CHyperLink::mousePressEvent(QMouseEvent* e) {
    QLabel::mousePressEvent(e);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    // Letting go outside the label does not count as a click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        OnClicked();
}

void CHyperLink::enterEvent(QEnterEvent* e) {
    QLabel::enterEvent(e);
    m_bOverControl = 1;
    applyColour();
}

void CHyperLink::leaveEvent(QEvent* e) {
    QLabel::leaveEvent(e);
    m_bOverControl = 0;
    applyColour();
}
