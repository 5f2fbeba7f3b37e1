#pragma once
// The small dialogs of running a test: the start choice (159), the detection result (162), the
// level-end prompt (156) and the unloading prompt (161).
#include "platform/ui/dialog.h"

#include <cstdint>

// Registers the templates of the dialogs below (once).
void RegisterRunDialogs();

class CStartExpTypeDlg : public CDialog {
public:
    static constexpr int IDD = 159;
    explicit CStartExpTypeDlg(QWidget* pParent = nullptr);
    int m_bAuto = 1;    // automatic level advance
    int m_nProtect = 1; // radio index: 0 protection on, 1 off

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
};

class CSenseResult : public CDialog {
public:
    static constexpr int IDD = 162;
    explicit CSenseResult(QWidget* pParent = nullptr);
    uint8_t m_bGaugeOk[16] = {};
    static const int kGaugeIds[16];

protected:
    bool OnInitDialog() override;
};

class CEnterNextLoad : public CDialog {
public:
    static constexpr int IDD = 156;
    explicit CEnterNextLoad(QWidget* pParent = nullptr);
    int m_bNoPrompt = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CEnterXieZai : public CDialog {
public:
    static constexpr int IDD = 161;
    explicit CEnterXieZai(QWidget* pParent = nullptr);
    int m_nUnloadMode = 0; // radio index: 0 by hand, 1 by the pump
    uint8_t m_bManualUnload = 1;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
