#pragma once
// The table-head editor: the custom head of one table kind composed in a grid of up to ten rows
// of three cells (key label, value field, check box). Keys are picked from the key list or
// typed; named head modes of the kind are saved, chosen, edited and deleted here. On OK the
// caller takes m_SelKeys, m_SelValues and m_Layout into the head in use.
#include "platform/ui/dialog.h"

#include <string>
#include <vector>

class CQEL_VZIVDoc;

class CDLGTableHeadCustom : public CDialog {
public:
    static constexpr int IDD = 1999;
    CDLGTableHeadCustom(CQEL_VZIVDoc* pDoc, int nKind, QWidget* pParent = nullptr);

    std::vector<std::string> m_SelKeys;
    std::vector<std::string> m_SelValues;
    std::vector<std::string> m_Keys;
    std::vector<std::string> m_Values;
    std::string m_strModeName;
    int m_Layout[10][4] = {};
    int m_nEditLabelId = 0;
    uint8_t m_bEditMode = 0;
    int m_nEditModeIndex = -1;
    int m_nRows = 3;
    int m_nRowPitch = 0;
    int m_nKind = 0;
    CQEL_VZIVDoc* m_pDoc = nullptr;
    int m_nLabelIds[30] = {};
    int m_nEditIds[30] = {};
    int m_nCheckIds[30] = {};

    // Handlers (public so that the settings page and tests can drive them).
    void OnPickItem(int nLabelId);
    void OnKillfocusLabelEdit();
    void OnCheckItem();
    void OnSaveMode();
    void OnDeleteMode();
    void OnEditMode();
    void OnAddRow();
    void OnRemoveRow();
    void OnSelchangeMode();
    // Ticked cells among the shown rows.
    int ItemCount() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    QWidget* CreateCustomControl(const platform::DlgItemTemplate& item, QWidget* parent) override;

private:
    void CollectSelected();
    void SetLayoutFromShownCells();
    void ShowCell(int k, bool show);
    void MoveControlsBelow(int dy);
    void ResizeWindow(int dHeight, int dTop);
    void FillModeList();
    int CellOfLabel(int nLabelId) const;
};
