#pragma once
// The mark dialog: places a labelled mark on the load-settlement curve by load, settlement,
// ratio or freely (mode 0), or takes the critical and ultimate loads of a horizontal test
// (mode 1). It reads the curve that opened it and a copy of the level summary; it changes
// nothing outside itself.
#include "platform/ui/dialog.h"
#include "record/recordtypes.h"

#include <QString>
#include <string>
#include <vector>

class CGraph;

class CDlg_Mark : public CDialog {
public:
    explicit CDlg_Mark(CGraph* pGraph, QWidget* pParent = nullptr);

    void UpdateValues(bool bSave);
    float GetDispAtLoad(float fLoad) const;

    std::string m_strText;
    float m_fLoad = 0.0f;
    float m_fDisp = 0.0f;
    float m_fRatio = 0.0f;
    float m_fArea = 1.0f;
    bool m_bKPa = false;
    QString m_strLoad;
    QString m_strRatio;
    float m_fHcr = 140.0f;
    float m_fHcrDisp = 0.0f;
    float m_fHu = 255.0f;
    float m_fHuDisp = 0.0f;
    bool m_bCyclic = false;
    int m_bOneDecimal = 0;
    std::vector<Ztable_Struct> m_Summary;
    int m_nMode = 0;
    CGraph* m_pGraph = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    bool OnInitDialog() override;
    void OnOK() override;

    void OnRadio(int id);
    void OnChangeLoadEdit();
    void OnChangeDispEdit();
    void OnChangeRatioEdit();
    void OnKillfocusText();

private:
    // The first part of each change handler; false when the field was refused or its text is
    // still being typed.
    bool CheckField(int id);
    // Writes the values into the fields after a change of field `typedId` whose text gave the
    // value `read`: while that value stands, the field keeps the text and caret as typed.
    void ShowValues(int typedId, float read, float now);
    bool m_bWriting = false; // the fields are being written back: no change computation
};
