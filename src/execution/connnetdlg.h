#pragma once
// Dialogs of networking the data boxes: the networking conditions (153 "组网"), the wired box
// (163 "单个有线连接设置") and the progress window (174) shown while the boxes are sought.
#include "platform/core/serialport.h"
#include "platform/ui/dialog.h"
#include "shell/base/dialogext.h"

#include <QString>
#include <functional>
#include <string>

inline constexpr int IDD_CONNNET = 153;
inline constexpr int IDD_SINGLEWIRE = 163;
inline constexpr int IDD_PROGRESS = 174;

namespace netui {
// The serial ports the dialogs list: the machine's ports and the terminal `named` (the port of
// Config.ini or the one chosen last) unless replaced, e.g. by tests.
using PortLister = std::function<QList<platform::SerialPortInfo>()>;
void SetPortLister(PortLister lister);
QList<platform::SerialPortInfo> ListPorts(const QString& named = {});
// Registers the templates of the three dialogs (once).
void RegisterTemplates();
} // namespace netui

// The networking conditions. Its first values come from section NetWordInfo of Config.ini, read
// when the object is made; the dialog keeps its values between uses.
class CConnNetDlg : public CDialogExt {
public:
    explicit CConnNetDlg(const std::string& configPath = {}, QWidget* pParent = nullptr);

    // Reads Point, LimitTime, Port and Nodes of section NetWordInfo (missing keys: "NoFound").
    void ReadConfig(const std::string& configPath);
    void CheckInput(int* pCtrlId, QString* pText) override;

    int m_bNodeCount = 0;
    int m_bLimitTime = 0;
    QString m_strPoint;
    QString m_strLimitTime;
    QString m_strPort;  // device path
    QString m_strNodes; // the boxes networking probes: "AA" or "AA:IIIIIIII", comma-separated

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

private:
    void EnableCombos();
    QStringList m_portPaths;
};

// The port of the single wired box.
class CSingleWire : public CDialog {
public:
    explicit CSingleWire(QWidget* pParent = nullptr);
    QString m_strPort; // device path; the one shown first when set

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

private:
    QStringList m_portPaths;
};

// The progress window: a bar that keeps stepping and "操作正在进行,请稍候……".
class CprogressDlg : public CDialog {
public:
    explicit CprogressDlg(QWidget* pParent = nullptr);

protected:
    bool OnInitDialog() override;
    void OnTimer(int id) override;
};
