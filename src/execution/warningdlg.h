#pragma once
// The alarm-sound settings (dialog 166): mute, voice or the beeper, and for the beeper the
// frequency and duration of two levels. The values hold until the program ends.
#include "platform/ui/dialog.h"

class QSlider;

class CWarningDlg : public CDialog {
public:
    static constexpr int IDD = 166;
    explicit CWarningDlg(QWidget* pParent = nullptr);

    int m_nMode = 2; // 0 mute, 1 voice, 2 beeper
    int m_nFreq1 = 1000;
    int m_nDelay1 = 1000;
    int m_nFreq2 = 1000;
    int m_nDelay2 = 1000;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    QWidget* CreateCustomControl(const platform::DlgItemTemplate& item, QWidget* parent) override;

private:
    void StorePositions();
    void FillSliders();
    void EnableBeeper(bool on);
    QSlider* Slider(int id);
};

// The one instance of the program (the main frame's), and the command 32863 that shows it.
CWarningDlg& AlarmSettings();
void InstallAlarmSettingsCommand();
