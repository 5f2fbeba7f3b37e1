#pragma once
// Settings around a running test: the next level's load (dialog 158, one per child frame), the
// pump speeds (dialog 172, command 32926) and the site position (dialog 175, commands 32938 and
// 32940).
#include "platform/ui/dialog.h"

#include <QString>

class CQEL_VZIVDoc;

// Registers the templates of the dialogs below (once).
void RegisterRunSettingsDialogs();

class CNextLoadDlg : public CDialog {
public:
    static constexpr int IDD = 158;
    explicit CNextLoadDlg(QWidget* pParent = nullptr);
    int m_nNextLoad = 0;     // kN: the load typed for the next level (kept between uses)
    int m_nMaxLoad = 0;      // kN, shown
    int m_nOrigNextLoad = 0; // kN: what the loading scheme would give, shown
    int m_nCurLoad = 0;      // kN: the level being run

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
};

class CDlgSpeedSet : public CDialog {
public:
    static constexpr int IDD = 172;
    explicit CDlgSpeedSet(QWidget* pParent = nullptr);
    int m_bLoadSpeed = 0;
    QString m_strLoadSpeed;
    int m_bTopUpSpeed = 0;
    QString m_strTopUpSpeed;
    int m_bTimelySpeed = 0; // hidden
    QString m_strTimelySpeed;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
};

class CDlgGpsInfo : public CDialog {
public:
    static constexpr int IDD = 175;
    explicit CDlgGpsInfo(QWidget* pParent = nullptr);
    float m_fLongitude = 0.0f;
    float m_fLatitude = 0.0f;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

namespace runctl {
// Speed setting: the dialog, the checked speeds stored, the level's load frame sent again.
void OnSpeedSet(CQEL_VZIVDoc& doc);
// The position from the data box; refused while any document's test is running. True when a
// position was found (the position dialog then follows).
bool OnGetGps(CQEL_VZIVDoc& doc);
// The position dialog on the document's position.
void OnGpsInfo(CQEL_VZIVDoc& doc);
// Whether a test of any open document is running now.
bool AnyTestRunning();
// The next-load dialog of a child frame (one per frame, keeping the typed load): max, suggested
// and current load in, the entered load out; false when cancelled.
bool RunNextLoadDialog(const void* frame, int nMax, int nSuggest, int nCurrent, int& nEntered);
// Installs the commands 32926, 32938 and 32940 and the child frame's next-load dialog.
void InstallSettingsCommands();
} // namespace runctl
