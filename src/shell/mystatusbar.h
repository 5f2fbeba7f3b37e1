#pragma once
// The main frame's status bar: four panes (0 stretching, 1 and 2 of width 120, 3 of width 200
// holding the export progress bar). Every two seconds pane 0 shows the next of four information
// texts and pane 1 the next sensor-status text.
#include <QLabel>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <vector>

class CMyStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CMyStatusBar(QWidget* parent = nullptr);
    ~CMyStatusBar() override;

    // Lists 0 (information), 1 (sensor status) and 2 (kept empty); nullptr for other numbers.
    QStringList* GetTextList(int nList);

    // Creates the panes for the indicators (0 = an empty pane, else a string id) and starts the
    // rotation timer.
    bool SetIndicators(const std::vector<unsigned>& indicators);
    void SetPaneInfo(int nIndex, bool bStretch, int cxWidth);
    void SetPaneText(int nIndex, const QString& text);
    QString GetPaneText(int nIndex) const;
    // Rectangle of a pane in the status bar's coordinates.
    QRect GetItemRect(int nIndex) const;
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    int GetPaneWidth(int nIndex) const;

    // One tick of the rotation (the timer calls it every 2000 ms).
    void OnTimer();

    // Adds or replaces the status text of one pile and sensor in list 1.
    void SetSensorText(const QString& key, const QString& text);
    // Takes the text of `key` out of list 1; pane 1 no longer shows it.
    void RemoveSensorText(const QString& key);
    // Takes every sensor text of one pile out of list 1 (its test is closed).
    void RemovePileSensorTexts(const QString& pile);

    QStringList m_InfoTexts;
    QStringList m_SensorTexts;
    QStringList m_ExtraTexts;

private:
    void FitPane(int nIndex);

    std::vector<QLabel*> m_panes;
    std::vector<int> m_paneWidths; // the width each pane was given (0: stretching)
    QStringList m_sensorKeys; // one key per entry of list 1
    int m_nTimer = 0;

protected:
    void timerEvent(QTimerEvent*) override;
};
