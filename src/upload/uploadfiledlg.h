#pragma once
// Upload of a document's analysis report to the report platform (dialog 2044): the platform
// account, the test's serial number and the result; the report is written to the private temp
// folder and handed to the platform's upload program.
#include "platform/core/secret.h"
#include "platform/ui/dialog.h"

#include <QString>

class CQEL_VZIVDoc;

class CUploadFileDlg : public CDialog {
public:
    static constexpr int IDD = 2044;
    static constexpr int kTimerId = 1000;
    static constexpr int kWaitMs = 300000;

    explicit CUploadFileDlg(CQEL_VZIVDoc* pDoc, QWidget* pParent = nullptr);

    // While the dialog lives, a password may be held in its field: no core dump carries it.
    platform::secret::NoDumpScope m_NoDump;
    QString m_strUser;
    QString m_strPassword; // never logged, shown or stored; overwritten once used
    QString m_strSerialNo;
    QString m_strResult;
    CQEL_VZIVDoc* m_pDoc;
    int m_nTimerId = kTimerId;
    int m_nDots = 0;

    // The waiting title followed by 0..5 dots (the timer's progress).
    QString WaitingTitle() const;
    // Empties the password field and overwrites the password read from it.
    void ForgetPassword();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnTimer(int id) override;
    void OnDestroy() override;
};
