/*
 * Runs a status bar whose first two panes rotate through lists of texts. SetIndicators creates the
 * panes and starts the timer; each tick of it reaches OnTimer, which writes the next text of each
 * non-empty list through SetPaneText. Sensor texts are kept in step with a parallel list of keys,
 * so that they can be replaced or removed while the rotation runs.
 */
#include "shell/mystatusbar.h"

#include "platform/ui/stringtable.h"
#include "shell/qel_vzivapp.h"

#include <QTimerEvent>
#include <algorithm>

namespace {
// Each counter holds the index of the text to show next. They belong to the file, not to one bar,
// so a new bar carries on where the last one stopped.
int g_nInfoCounter = 0;
int g_nSensorCounter = 0;
} // namespace

CMyStatusBar::CMyStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    if (theApp.m_nLanguage == 0)
        m_InfoTexts = {QStringLiteral("QEL静载分析软件"), QStringLiteral("欢迎使用本系统"),
                       QStringLiteral("QEL 仪器"), QStringLiteral("版本号:1.5.220929")};
    else
        m_InfoTexts = {QStringLiteral("Static load analysis software of QEL"),
                       QStringLiteral("Welcome to use this system"), QStringLiteral("QEL Instruments"),
                       QStringLiteral("version number:1.5.220929")};
}

CMyStatusBar::~CMyStatusBar() {
    if (m_nTimer)
        killTimer(m_nTimer);
}

// The pointer leads to the live list. Entry k of list 1 belongs to m_sensorKeys[k], so entries
// there are added and removed through SetSensorText and RemoveSensorText, which change both lists.
QStringList* CMyStatusBar::GetTextList(int nList) {
    switch (nList) {
    case 0:
        return &m_InfoTexts;
    case 1:
        return &m_SensorTexts;
    case 2:
        return &m_ExtraTexts;
    default:
        return nullptr;
    }
}

bool CMyStatusBar::SetIndicators(const std::vector<unsigned>& indicators) {
    for (std::size_t i = 0; i < indicators.size(); ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("pane%1").arg(i));
        label->setFrameStyle(i == 0 ? QFrame::NoFrame : QFrame::Panel | QFrame::Raised);
        if (indicators[i] != 0)
            label->setText(platform::LoadString(indicators[i]));
        if (i == 0)
            addWidget(label, 1);
        else
            addPermanentWidget(label);
        m_panes.push_back(label);
    }
    // A second call appends more panes but must not start a second timer.
    if (!m_nTimer)
        m_nTimer = startTimer(2000);
    return true;
}

void CMyStatusBar::SetPaneInfo(int nIndex, bool bStretch, int cxWidth) {
    if (nIndex < 0 || nIndex >= GetPaneCount())
        return;
    QLabel* p = m_panes[nIndex];
    if (m_paneWidths.size() < m_panes.size())
        m_paneWidths.resize(m_panes.size(), 0);
    // Stretching has to undo the fixed width that FitPane may have set, so both limits are reset.
    if (bStretch) {
        m_paneWidths[nIndex] = 0;
        p->setMinimumWidth(0);
        p->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        m_paneWidths[nIndex] = cxWidth;
        FitPane(nIndex);
    }
}

// A pane of a set width is as wide as its text needs (the sensor texts, longer in English),
// never narrower than the width it was given.
void CMyStatusBar::FitPane(int nIndex) {
    if (nIndex < 0 || nIndex >= static_cast<int>(m_paneWidths.size()) || m_paneWidths[nIndex] <= 0)
        return;
    QLabel* p = m_panes[nIndex];
    const int needed = p->fontMetrics().horizontalAdvance(p->text()) + 2 * p->frameWidth() + 4;
    // With a given width of 120, a text needing 90 gets 120, one needing 180 gets 180 and one
    // needing 500 gets 400. The cap limits the text's demand, not the given width.
    p->setFixedWidth(std::max(m_paneWidths[nIndex], std::min(needed, 400)));
}

int CMyStatusBar::GetPaneWidth(int nIndex) const {
    return nIndex >= 0 && nIndex < GetPaneCount() ? m_panes[nIndex]->width() : 0;
}

void CMyStatusBar::SetPaneText(int nIndex, const QString& text) {
    if (nIndex < 0 || nIndex >= GetPaneCount())
        return;
    if (nIndex == 0)
        clearMessage(); // a command prompt of the framework gives way to the rotation
    m_panes[nIndex]->setText(text);
    FitPane(nIndex);
}

QString CMyStatusBar::GetPaneText(int nIndex) const {
    return nIndex >= 0 && nIndex < GetPaneCount() ? m_panes[nIndex]->text() : QString();
}

QRect CMyStatusBar::GetItemRect(int nIndex) const {
    return nIndex >= 0 && nIndex < GetPaneCount() ? m_panes[nIndex]->geometry() : QRect();
}

void CMyStatusBar::OnTimer() {
    if (!m_InfoTexts.isEmpty()) {
        // The remainder wraps the rotation and also brings the counter back into range after the
        // list has shrunk. The check for an empty list prevents a division by zero.
        const int i = g_nInfoCounter % m_InfoTexts.size();
        SetPaneText(0, m_InfoTexts[i]);
        g_nInfoCounter = i + 1;
    }
    if (!m_SensorTexts.isEmpty()) {
        const int j = g_nSensorCounter % m_SensorTexts.size();
        SetPaneText(1, m_SensorTexts[j]);
        g_nSensorCounter = j + 1;
    }
}

void CMyStatusBar::SetSensorText(const QString& key, const QString& text) {
    const int at = m_sensorKeys.indexOf(key);
    // A known key keeps its place in the rotation; the new text appears when its turn comes.
    if (at >= 0) {
        m_SensorTexts[at] = text;
        return;
    }
    m_sensorKeys << key;
    m_SensorTexts << text;
}

void CMyStatusBar::RemoveSensorText(const QString& key) {
    const int at = m_sensorKeys.indexOf(key);
    if (at < 0)
        return;
    const QString text = m_SensorTexts[at];
    m_sensorKeys.removeAt(at);
    m_SensorTexts.removeAt(at);
    // Pane 1 needs changing at once only if it shows the removed text and no other sensor has the
    // same one.
    if (GetPaneText(1) != text || m_SensorTexts.contains(text))
        return;
    if (m_SensorTexts.isEmpty()) {
        SetPaneText(1, QString());
        return;
    }
    // With the counter at 3 and two texts left, entry 1 is shown and the counter becomes 2.
    const int j = g_nSensorCounter % m_SensorTexts.size();
    SetPaneText(1, m_SensorTexts[j]);
    g_nSensorCounter = j + 1;
}

void CMyStatusBar::RemovePileSensorTexts(const QString& pile) {
    // The separator ends the pile name, so removing pile "1" leaves the keys of pile "10" alone.
    const QString prefix = pile + QLatin1Char('\x1f');
    // Works on a copy because RemoveSensorText shortens m_sensorKeys during the loop.
    const QStringList keys = m_sensorKeys;
    for (const QString& key : keys)
        if (key.startsWith(prefix))
            RemoveSensorText(key);
}

void CMyStatusBar::timerEvent(QTimerEvent* e) {
    if (e->timerId() == m_nTimer)
        OnTimer();
    else
        QStatusBar::timerEvent(e);
}
