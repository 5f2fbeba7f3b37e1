#pragma once
// The output-settings dialog "输出设置": a page tree, ten settings pages and the schematic page
// preview. It holds the applied print style of the whole program (m_PrintInfo), the copy taken
// when it opens (restored by Cancel) and the copy the pages edit; besides, the print settings of
// section "PrintSetInfo" of the settings file.
#include "platform/ui/dialog.h"
#include "print/base/printinfo_struct.h"

#include <QRect>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

class CQEL_VZIVDoc;
class CPrintSetPreView;
class CPrintSetPage;
class QTreeWidget;

class CPrintSetDlg : public CDialog {
public:
    static constexpr int IDD = 136;
    explicit CPrintSetDlg(QWidget* pParent = nullptr);
    ~CPrintSetDlg() override;

    void SetDoc(CQEL_VZIVDoc* pDoc) { m_pDoc = pDoc; }
    void SavePrintSetInfo(const std::string& strPath) const;
    // Reads the settings; returns the keys of the values that were damaged and reset to their
    // defaults (beyond what a page can hold).
    std::vector<std::string> LoadPrintSetInfo(const std::string& strPath);
    // The language defaults of the interface (Chinese with the in-situ titles).
    static void SetLanguageDefaults(PrintInfo_Struct& info);

    // Shows the page of a page dialog id (247, 248, 251-258).
    void ShowPage(int nPageId);
    // The tree's selection changed to the item with this text.
    void OnSelchangedTree(const QString& strText);
    // Selects the tree item with this text (as a click on it would).
    bool SelectTreeItem(const QString& strText);
    void OnPreview();
    void OnRestoreDefaults();
    void DrawGradient(class QPainter& p, const QRect& rc, const QColor& from, const QColor& to,
                      bool bVertical) const;

    CPrintSetPage* CurrentPage() const { return m_pCurPage.get(); }
    int CurrentPageId() const { return m_nCurPageId; }
    CPrintSetPreView* PreView() const { return m_PreView; }
    QTreeWidget* Tree() const;

    CQEL_VZIVDoc* m_pDoc = nullptr;
    PrintInfo_Struct m_PrintInfo;
    PrintInfo_Struct m_PrintInfoSaved;
    PrintInfo_Struct m_PrintInfoEdit;
    int m_nCurveStartPage = -1;
    CPrintSetPreView* m_PreView = nullptr;
    QStringList m_FontList;
    QRect m_rcPage;

    // Section "PrintSetInfo".
    int m_bSelQs = 1, m_nPageQs = 1, m_bSelLgQ = 1, m_nPageLgQ = 2, m_bSelLgT = 1, m_nPageLgT = 3;
    int m_bSelDataAll = 1, m_nPageDataAll = 4, m_bSelDataDetail = 1, m_nPageDataDetail = 5;
    int m_bCombine = 0, m_bDetailHead = 1, m_bTotalHead = 1, m_bTotalReback = 1;
    int m_PenStyle = 0;
    COLORREF m_PenColor = 0;
    int m_PenWidth = 0;
    float m_nMarginLeft = 20.0f, m_nMarginTop = 20.0f, m_nMarginRight = 20.0f, m_nMarginBottom = 20.0f;
    int m_bprpage = 0, m_bYeMa = 0, m_npagefm = 0, m_npageloc = 2;
    std::string m_pageTotal = "0";
    int m_bpagehead = 0;
    std::string m_strphcon, m_strphfont;
    int m_nphhei = 5, m_nphloc = 1, m_bpagefoot = 0;
    std::string m_strpfcon, m_strpffont;
    int m_npfhei = 5, m_npfloc = 1, m_bOriginalHead = 1;

    // Test-type names of the print settings (filled and pruned by the document's settings load)
    // and the one the settings currently apply to.
    std::vector<std::string> m_ExpTypeNames;
    std::string m_strExpType;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool PreTranslateMessage(MSG* pMsg) override;
    QWidget* CreateCustomControl(const platform::DlgItemTemplate& item, QWidget* parent) override;
    void OnDestroy() override;

private:
    class Painter;
    std::unique_ptr<Painter> m_pPainter;
    std::unique_ptr<CPrintSetPage> m_pCurPage;
    int m_nCurPageId = 0;
    void PaintCaption(class QPainter& p) const;
    void DeletePage(bool bKeepValues);
};
