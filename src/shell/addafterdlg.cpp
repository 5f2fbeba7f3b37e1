/*
 * Asks for one number, an addend or a multiplier as fixed at construction. OnOK checks the raw
 * text first, and only then does UpdateData move it into m_fValue. A refusal warns and keeps the
 * dialog open, so callers read m_fValue after IDOK.
 */
#include "shell/addafterdlg.h"

#include "document/labelstrings.h"
#include "platform/ui/dataexchange.h"
#include "shell/langfile.h"
#include "shell/mymbox.h"
#include "shell/touchinput.h"

namespace {
constexpr int IDD_ADDAFTER = 167;
constexpr int IDC_VALUE = 1003;
constexpr int IDC_PROMPT = 1445;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

CAddAfterDlg::CAddAfterDlg(QWidget* pParent, bool bAdd)
    : CDialog(IDD_ADDAFTER, pParent), m_bAdd(bAdd ? 1 : 0) {}

void CAddAfterDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_VALUE, m_fValue);
}

bool CAddAfterDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD_ADDAFTER);
    // Only the adding mode shows m_strPrompt, so the caller sets it before the dialog runs.
    SetDlgItemText(IDC_PROMPT, m_bAdd ? m_strPrompt : q(g_strInputMultiplier));
    SetWindowText(q(m_bAdd ? g_strAddAllAfter : g_strMultiplyAllAfter));
    if (!touch::IsSoftKeyboardOn()) {
        if (CDlgItem* e = GetDlgItem(IDC_VALUE)) {
            e->SetFocus();
            e->SetSel(0, 2);
        }
        return false;
    }
    return true;
}

bool CAddAfterDlg::OnCommand(int id, int code) {
    if (id == IDC_VALUE && touch::IsTouchFocus(code)) {
        // A pad closed without a value leaves the field as it was.
        if (auto v = touch::RunNumPad(this, id, QString()))
            SetDlgItemText(id, *v);
    }
    return CDialog::OnCommand(id, code);
}

void CAddAfterDlg::OnOK() {
    auto warn = [](const std::string& text) {
        CMyMBox box(q(text), q(g_strWarning), MB_ICONEXCLAMATION);
        box.DoModal();
    };
    CDlgItem* edit = GetDlgItem(IDC_VALUE);
    const QString text = GetDlgItemText(IDC_VALUE).trimmed();
    if (text.isEmpty()) {
        warn(g_strInputEmpty);
        SetDlgItemText(IDC_VALUE, QStringLiteral("1"));
        return;
    }
    // Sign and point count too: "-12.34" has six characters and passes, "-123.45" has seven and is
    // refused.
    if (text.size() >= 7) {
        warn(g_strInputTooLong);
        SetDlgItemText(IDC_VALUE, QStringLiteral("1"));
        if (edit) {
            edit->SetFocus();
            edit->SetSel(0, 2);
        }
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A minus counts only in first place; "+3" and "1e5" are refused, and the text stays for
        // correction.
        if ((c >= '0' && c <= '9') || c == '.' || (i == 0 && c == '-'))
            continue;
        warn(g_strInputBadFormat);
        return;
    }
    if (!UpdateData(true))
        return;
    // Multiplying by zero would wipe out the later values, while adding zero is harmless. The
    // smallest non-zero entry that fits, ".00001", lies above this limit.
    if (!m_bAdd && std::fabs(m_fValue) < 0.000001f) {
        warn(g_strInputZero);
        return;
    }
    EndDialog(IDOK);
}
