#pragma once
// The new-test wizard (dialog 138): the test information (page 142), the loading scheme (page
// 143) and the displacement sensors (page 144), each page a copy of the document's own setup
// dialog. It checks a page when it is left forward, fills the scheme with the presets of the
// chosen test type, asks before an existing autosave file of the test number is overwritten and
// checks the data box and the sensors on Finish. After OK the caller copies the pages back.
#include "platform/ui/dialog.h"

#include <QRect>
#include <memory>

class CQEL_VZIVDoc;
class CInitSetDlg;
class CDataSetDlg;
class CSensorSetDlg;

// One page of the wizard: its number (1 for the first page added), the page dialog, the next.
struct WizardPage_Struct {
    int nPage = 0;
    std::unique_ptr<CDialog> pDlg;
    std::unique_ptr<WizardPage_Struct> pNext;
};

class CWizard : public CDialog {
public:
    static constexpr int IDD = 138;

    CWizard();
    ~CWizard() override;

    void SetDoc(CQEL_VZIVDoc* doc) { m_pDoc = doc; }

    // The pages after the run (nullptr before the wizard was shown).
    CInitSetDlg* InitPage() const;
    CDataSetDlg* DataPage() const;
    CSensorSetDlg* SensorPage() const;
    CDialog* Page(int n) const;

    // Handlers of the buttons (1002 Prev, 1003 Next, 1004 Finish, 1005 Cancel).
    void OnPrev();
    void OnNext();
    void OnFinish();
    // 1 when it moved on, 0 after a refusal (the page stays).
    int NextPage();
    // The loading scheme and the sensor page follow test-type position p.
    void ApplyTypePresets(int p, int nTestMethod);

    QRect m_rcPage;
    int m_nPageCount = 0;
    int m_nCurPage = 0;
    CQEL_VZIVDoc* m_pDoc = nullptr;
    CInitSetDlg* m_pInitPage = nullptr;
    uint8_t m_bReady = 0;
    std::unique_ptr<WizardPage_Struct> m_pPages;
    // The next document is a manual record (the application's switch; the caller sets it).
    bool m_bManualRecordNext = false;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {} // Enter moves on through the buttons, never ends the wizard
    void OnDestroy() override;

private:
    enum class State { First, Middle, Last };
    void AddPage(int nId);
    void ShowPage(int n);
    void EnableButtons(State state);
    // Checks of the loading-scheme page; false after the refusal message.
    bool CheckSchemePage(CDataSetDlg& scheme);
    bool CheckHoldTimes(CDataSetDlg& scheme);
    bool Refuse(const char* chinese, const char* english);
    bool OneDecimalDoc() const;
};
