/*
 * Runs a numeric keypad that edits a number as text. Each button click reads the value field,
 * passes the text through ApplyKey and writes the result back, so the field and m_strValue stay in
 * step. The decimal point count is kept beside the text between clicks. OK and cancel take the
 * same path before they close the dialog.
 */
#include "shell/inputnumdlg.h"

#include "platform/ui/dataexchange.h"
#include "shell/langfile.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"

namespace {
constexpr int IDD_INPUTNUM = 133;
constexpr int IDC_VALUE = 1017;
constexpr int IDC_KEY_BACK = 1010;
constexpr int IDC_KEY_CLEAR = 1016;
constexpr int IDC_KEY_ZERO = 1004;
constexpr int IDC_KEY_POINT = 1005;
constexpr int IDC_KEY_SIGN = 1006;
constexpr int IDC_KEY_CANCEL = 1012;
constexpr int IDC_KEY_OK = 1213;
constexpr int kMaxChars = 9;

// Zero is left out because ApplyKey has its own rule for it; a null QChar means the key is not a
// digit from 1 to 9.
QChar digitOf(int id) {
    switch (id) {
    case 1007:
        return '1';
    case 1008:
        return '2';
    case 1009:
        return '3';
    case 1001:
        return '4';
    case 1002:
        return '5';
    case 1003:
        return '6';
    case 1013:
        return '7';
    case 1014:
        return '8';
    case 1015:
        return '9';
    default:
        return QChar();
    }
}
} // namespace

CInputNumDlg::CInputNumDlg(QWidget* pParent) : CDialog(IDD_INPUTNUM, pParent) {}

void CInputNumDlg::ApplyKey(QString& v, int& dots, int id) {
    if (id == IDC_KEY_BACK) {
        if (!v.isEmpty() && v != QLatin1String("0")) {
            // The last character gives way to "0" rather than to an empty text.
            if (v.size() == 1) {
                v = QStringLiteral("0");
            } else {
                // Removing the point must lower the count, or no new point could be typed.
                if (v.endsWith('.'))
                    --dots;
                v.chop(1);
            }
        }
    } else if (id == IDC_KEY_CLEAR) {
        v = QStringLiteral("0");
        dots = 0;
    }
    // At nine characters only back and clear still work; the sign key is ignored too, as it could
    // make a tenth.
    if (v.size() >= kMaxChars)
        return;
    if (const QChar d = digitOf(id); !d.isNull()) {
        v += d;
    } else if (id == IDC_KEY_ZERO) {
        if (v != QLatin1String("0"))
            v += '0';
    } else if (id == IDC_KEY_POINT) {
        if (dots == 0) {
            v += '.';
            ++dots;
            if (v == QLatin1String("."))
                v = QStringLiteral("0.");
        }
    } else if (id == IDC_KEY_SIGN) {
        if (!v.isEmpty() && v != QLatin1String("0")) {
            if (v.startsWith('-'))
                v.remove(0, 1);
            else
                v.prepend('-');
        }
    }
    // A digit typed after the initial zero replaces it: "0" and 5 give "05", then "5". "0.5" keeps
    // its zero.
    if (v.size() >= 2 && v.startsWith('0') && v[1] != '.')
        v.remove(0, 1);
}

QRect CInputNumDlg::ComputePlacement(const QRect& r, const QSize& client, bool bLimitExtra) {
    const int w = client.width();
    const int h = client.height();
    int e = static_cast<int>(r.height() * 1.5);
    // A field 30 high gives 45, which stays; one 40 high gives 60, which becomes 37.
    if (bLimitExtra && e > 50)
        e = 37;
    const int bottom = r.top() + r.height();
    // When the width does not fit to the right, the keypad ends at the field's left edge: left 900
    // and width 200 leave only 124, so x is 700. Likewise it goes above the field when the height
    // does not fit below.
    const int x = 1024 - r.left() >= w ? r.left() : r.left() - w;
    const int y = 768 - bottom >= h ? bottom : r.top() - h;
    return {x, y, w, h + e};
}

void CInputNumDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_VALUE, m_strValue);
}

bool CInputNumDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD_INPUTNUM);
    SetWindowText(m_strTitle);
    // The placement's extra height stands for the title bar: the rectangle is the window's outer
    // one, and the keys keep a client of their own size under it.
    const QSize client = GetClientRect().size();
    MoveWindowFrame(ComputePlacement(m_rcCtrl, client, true).topLeft(), client);
    m_nDotCount = 0;
    return true;
}

bool CInputNumDlg::OnCommand(int id, int code) {
    if (code == BN_CLICKED && GetDlgItem(id) && id != IDC_VALUE) {
        // m_strValue follows the field on every key, so after a cancel it holds the edited text,
        // not the one given.
        m_strValue = GetDlgItemText(IDC_VALUE);
        ApplyKey(m_strValue, m_nDotCount, id);
        SetDlgItemText(IDC_VALUE, m_strValue);
        if (id == IDC_KEY_OK) {
            OnOK();
            return true;
        }
        if (id == IDC_KEY_CANCEL) {
            OnCancel();
            return true;
        }
        return true;
    }
    return CDialog::OnCommand(id, code);
}

void CInputNumDlg::OnOK() {
    m_strValue = GetDlgItemText(IDC_VALUE);
    if (m_strValue.isEmpty()) {
        mbox::Warning(QStringLiteral("输入为空,请重新输入!"),
                      QStringLiteral("The input is blank, please re-enter!"), MB_ICONINFORMATION);
        return;
    }
    EndDialog(IDOK);
}

void CInputNumDlg::OnCancel() {
    CDialog::OnCancel();
}
