#pragma once
// The unloading settings asked for when unloading levels are appended to a recorded test
// (template 181): reading intervals, number of levels, hold times and the largest rebound.
#include "platform/ui/dialog.h"

#include <cstdint>

class CXieZai : public CDialog {
public:
    enum { IDD = 181 };
    explicit CXieZai(QWidget* pParent = nullptr);

    int m_nUnloadTime[9] = {};
    int m_nUnloadGread = 0;
    int m_nPerUnloadTime = 0;
    int m_nLastTime = 0;
    float m_fMaxRebound = 5.0f;
    float m_fHalfSettlement = 0.0f; // half the largest settlement, given by the caller
    uint8_t m_bGreadEditable = 1;
    int m_nReboundMode = 0; // 0 largest rebound, 1 rebound rate
    float m_fReboundRate = 50.0f;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
};

void RegisterUnloadSettingsTemplate();
