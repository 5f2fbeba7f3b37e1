/*
 * Runs an on-screen keyboard whose keys mostly type what their captions show. OnCommand reads the
 * text field, asks KeyText what the key types, handles the keys that act by id, then writes the
 * text and the Caps and Shift marks back. Shift lasts for one typing key, while Caps stays until
 * it is pressed again.
 */
#include "shell/inputstrdlg.h"

#include "platform/ui/dataexchange.h"
#include "shell/inputnumdlg.h"
#include "shell/langfile.h"

namespace {
constexpr int IDD_INPUTSTR = 131;
constexpr int IDC_TEXT = 1003;
constexpr int IDC_KEY_BACKSPACE = 1017;
constexpr int IDC_KEY_CANCEL = 1030;
constexpr int IDC_KEY_CAPS = 1031;
constexpr int IDC_KEY_OK = 1043;
constexpr int IDC_KEY_SHIFT_L = 1044;
constexpr int IDC_KEY_SHIFT_R = 1051;
constexpr int IDC_KEY_SPACE = 1059;

// KeyText must not type these captions, even one that is a single character long.
bool actsById(int id) {
    switch (id) {
    case IDC_KEY_BACKSPACE:
    case IDC_KEY_CANCEL:
    case IDC_KEY_CAPS:
    case IDC_KEY_OK:
    case IDC_KEY_SHIFT_L:
    case IDC_KEY_SHIFT_R:
    case IDC_KEY_SPACE:
    case 1057:
    case 1058:
    case 1062:
    case 1063:
        return true;
    default:
        return false;
    }
}
} // namespace

CInputStrDlg::CInputStrDlg(QWidget* pParent) : CDialog(IDD_INPUTSTR, pParent) {}

QString CInputStrDlg::KeyText(const QString& strCaption, int nKeyId, bool bCaps, bool& bShift) {
    if (actsById(nKeyId))
        return {};
    QString c = strCaption;
    // A caption writes a literal "&" as "&&"; it must shrink to one character before the length is
    // tested.
    c.replace(QLatin1String("&&"), QLatin1String("&"));
    c.remove(' ').remove('\r').remove('\n');
    if (c.size() == 1) {
        // Shift and Caps cancel each other: both off or both on give the lower case, just one
        // gives the caption as it is.
        const QString typed = bShift == bCaps ? c.toLower() : c;
        bShift = false;
        return typed;
    }
    if (c.size() == 2) {
        // The caption holds the shifted character first: "!1" types "1", or "!" with just one of
        // Shift and Caps on.
        const QString typed = bShift == bCaps ? c.mid(1, 1) : c.left(1);
        bShift = false;
        return typed;
    }
    return {};
}

void CInputStrDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TEXT, m_edtValue);
    DDX_Text(pDX, IDC_TEXT, m_strValue);
}

bool CInputStrDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD_INPUTSTR);
    SetWindowText(m_strTitle);
    const QSize client = GetClientRect().size(); // the extra height is the title bar's
    // Only the corner of the placement is used, so the flag for the extra height has no effect
    // here.
    MoveWindowFrame(CInputNumDlg::ComputePlacement(m_rcCtrl, client, false).topLeft(), client);
    SetDlgItemText(IDC_TEXT, m_strValue);
    CheckDlgButton(IDC_KEY_CAPS, m_bCaps);
    CheckDlgButton(IDC_KEY_SHIFT_L, m_bShift);
    CheckDlgButton(IDC_KEY_SHIFT_R, m_bShift);
    return true;
}

bool CInputStrDlg::OnCommand(int id, int code) {
    if (code != BN_CLICKED || id == IDCANCEL || id == IDC_TEXT)
        return CDialog::OnCommand(id, code);
    m_strValue = GetDlgItemText(IDC_TEXT);
    QString typed;
    if (CDlgItem* key = GetDlgItem(id)) {
        // KeyText takes a bool by reference and m_bShift is a uint8_t, hence the copy there and
        // back.
        bool shift = m_bShift;
        typed = KeyText(key->GetWindowText(), id, m_bCaps, shift);
        m_bShift = shift;
        switch (id) {
        case IDC_KEY_BACKSPACE:
            m_strValue.chop(1);
            break;
        case IDC_KEY_CAPS:
            m_bCaps = !m_bCaps;
            break;
        case IDC_KEY_SHIFT_L:
        case IDC_KEY_SHIFT_R:
            // KeyText leaves Shift alone for these ids, so this is the only change; both Shift
            // keys share the flag and are marked together below.
            m_bShift = !m_bShift;
            break;
        case IDC_KEY_SPACE:
            typed = QStringLiteral(" ");
            m_bShift = 0;
            break;
        default:
            break;
        }
    }
    // Typed text goes to the end of the value, wherever the caret stands.
    m_strValue += typed;
    CheckDlgButton(IDC_KEY_CAPS, m_bCaps);
    CheckDlgButton(IDC_KEY_SHIFT_L, m_bShift);
    CheckDlgButton(IDC_KEY_SHIFT_R, m_bShift);
    SetDlgItemText(IDC_TEXT, m_strValue);
    if (id == IDC_KEY_OK || id == IDOK) {
        m_strValue = GetDlgItemText(IDC_TEXT);
        EndDialog(IDOK);
        return true;
    }
    if (id == IDC_KEY_CANCEL) {
        OnCancel();
        return true;
    }
    return true;
}
