#pragma once
// The ten pages of the output-settings dialog. Each edits the dialog's edited copy of the print
// style; pages 1, 9 and 10 also read the document (heads, test type, channels).
#include "platform/ui/dialog.h"
#include "print/base/printinfo_struct.h"

#include <QFont>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class CPrintSetDlg;
class CQEL_VZIVDoc;

class CPrintSetPage : public CDialog {
public:
    CPrintSetPage(int nIDTemplate, CPrintSetDlg* pDlg, CQEL_VZIVDoc* pDoc = nullptr);
    ~CPrintSetPage() override;
    // Data exchange in the given direction, then the preview is redrawn (pages 5 to 9).
    virtual void UpdateAndPreview(bool bSave);

    CPrintSetDlg* m_pDlg;
    PrintInfo_Struct* m_pInfo;
    CQEL_VZIVDoc* m_pDoc;

protected:
    bool OnInitDialog() override;
    bool PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;
    void OnCancel() override {}
    void OnVScroll(int sbCode, int pos, CDlgItem* scrollBar) override;
    QWidget* CreateCustomControl(const platform::DlgItemTemplate& item, QWidget* parent) override;
    // Page's own initialisation after the common one (translate, document).
    virtual void InitPage() {}
    // Pages 5 to 9 redraw the schematic after every key and mouse button.
    virtual bool KeepsPreview() const { return false; }
    // An up-down control that writes an integer into its edit within a range.
    void AttachSpin(int spinId, int editId, int lo, int hi, int pos);
    // A width edit and its up-down of the curve pages: bounded by the record's width limits.
    void WidthField(int editId, int spinId, float PrintInfo_Struct::*field);
    // An integer edit of the pages beside the schematic: what is typed reaches the edited copy
    // and the schematic as soon as it reads as a whole number.
    void FollowTypedInteger(int editId);
    // Colour buttons of the curve pages.
    void ColourButton(int id, unsigned int PrintInfo_Struct::*field);
    void FillFontCombo(int id, const std::string& face);
    void FillLineTypes(int id);

    struct SpinLink {
        int edit, lo, hi;
    };
    std::map<int, SpinLink> m_spins;
    std::map<int, std::function<void(int delta)>> m_widthSpins;
    bool m_bInited = false;

private:
    class InputFilter;
    std::unique_ptr<InputFilter> m_pFilter;
};

// Page 1: table heads.
class CPrintSetDlg1Head : public CPrintSetPage {
public:
    CPrintSetDlg1Head(CPrintSetDlg* pDlg, CQEL_VZIVDoc* pDoc);
    void FillSummaryCombo();
    void FillDetailCombo() { FillKindCombo(1); }
    void FillCurveCombo() { FillKindCombo(2); }
    void FillRawCombo() { FillKindCombo(3); }
    void SyncDetailHead() { SyncHead(1); }
    void SyncCurveHead() { SyncHead(2); }
    void SyncRawHead() { SyncHead(3); }
    void ApplySummaryMode();
    void OnFontButton();
    void OnKeepConsistent();
    void OnCustomHead(int nKind);

    std::optional<QFont> m_lfHead;
    int m_bFontChosen = 0;
    int m_bKeepConsistent = 0;

protected:
    void InitPage() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void FillKindCombo(int nKind);
    void SyncHead(int nKind);
    void OnFrameOrSize();
    void OnKindChange(int nKind);
    int& TypeOf(int nKind);
    int& FrameOf(int nKind);
};

class CPrintSetDlg2WaveType : public CPrintSetPage {
public:
    explicit CPrintSetDlg2WaveType(CPrintSetDlg* pDlg);

protected:
    void InitPage() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CPrintSetDlg3TitleScale : public CPrintSetPage {
public:
    explicit CPrintSetDlg3TitleScale(CPrintSetDlg* pDlg);

protected:
    void InitPage() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CPrintSetDlg4LableBack : public CPrintSetPage {
public:
    explicit CPrintSetDlg4LableBack(CPrintSetDlg* pDlg);

protected:
    void InitPage() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CPrintSetDlg5Paple : public CPrintSetPage {
public:
    explicit CPrintSetDlg5Paple(CPrintSetDlg* pDlg);
    void OnSelchangePaper();
    void OnPortrait();
    void OnLandscape();
    float m_fPortraitWidth = 210, m_fPortraitHeight = 297;

protected:
    void InitPage() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool KeepsPreview() const override { return true; }

private:
    void OnSizeEdit(int editId, bool bWidth);
    void ShowIcon();
};

class CPrintSetDlg6Margin : public CPrintSetPage {
public:
    explicit CPrintSetDlg6Margin(CPrintSetDlg* pDlg);

protected:
    void InitPage() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool KeepsPreview() const override { return true; }
};

class CPrintSetDlg7Page : public CPrintSetPage {
public:
    explicit CPrintSetDlg7Page(CPrintSetDlg* pDlg);

protected:
    void InitPage() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool KeepsPreview() const override { return true; }
};

class CPrintSetDlg8HeaderFooter : public CPrintSetPage {
public:
    explicit CPrintSetDlg8HeaderFooter(CPrintSetDlg* pDlg);

protected:
    void InitPage() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool KeepsPreview() const override { return true; }

private:
    void EnableEdits();
};

class CPrintSetDlg9WavePart : public CPrintSetPage {
public:
    CPrintSetDlg9WavePart(CPrintSetDlg* pDlg, CQEL_VZIVDoc* pDoc);
    void OnLayout();
    void OnSimpleSummary();
    void AdaptToHorizontalTest();

protected:
    void InitPage() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool KeepsPreview() const override { return true; }
    void OnOK() override;

private:
    void ApplyLayoutRule();

    // The curve choices a cyclic horizontal test's type forces on this page (shown checked or
    // cleared and greyed) are the test's own, as on the table page: the edited copy keeps the
    // values they had before the page forced them.
    PrintInfo_Struct m_Own;
    bool m_bCurvesForced = false;
    int m_nForcedMethod = 0;
};

class CPrintSetDlg10TablePart : public CPrintSetPage {
public:
    CPrintSetDlg10TablePart(CPrintSetDlg* pDlg, CQEL_VZIVDoc* pDoc);
    void OnSelchangeTitle();
    void OnDeleteTitle();

protected:
    void InitPage() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    QString AddTitleText() const;
    void RebuildTitleList();
    void SelectTitlePrefix(const QString& text);

    // The choices the test's type forces on this page (shown checked or cleared and greyed) are
    // the test's own: the edited copy keeps the values they had before the page forced them, so
    // that they do not become the choice of tests of other types.
    PrintInfo_Struct m_Own;
    bool m_bCyclicForced = false;
    bool m_bComTableForced = false;
    bool m_bJacksForced = false;
};
