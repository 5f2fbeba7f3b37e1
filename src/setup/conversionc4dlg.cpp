/*
 * Turns a jack force into an oil pressure through one line, pressure = A x force + B, where the
 * line is either combined from the ticked jacks or typed in. Events on the rows lead to
 * Recalculate, which reads the controls into the members, works out the line and the pressure, and
 * writes the members back. The mode flag m_bEquation decides whether the line edits or the jack
 * rows are the source. Helpers clean typed text and keep exponents out of the edits, so reading
 * and writing can alternate freely.
 */
#include "setup/conversionc4dlg.h"

#include "platform/ui/dataexchange.h"
#include "setup/conversionpage.h"
#include "setup/setupui.h"

#include <algorithm>
#include <cmath>

const int CConversionC4Dlg::kCheckIds[8] = {1190, 1191, 1192, 1193, 1194, 1195, 1196, 1197};
const int CConversionC4Dlg::kRatedIds[8] = {1255, 1256, 1257, 1258, 1259, 1290, 1291, 1292};
const int CConversionC4Dlg::kAIds[8] = {1261, 1262, 1263, 1264, 1265, 1293, 1294, 1295};
const int CConversionC4Dlg::kBIds[8] = {1266, 1267, 1268, 1269, 1270, 1296, 1297, 1298};

CConversionC4Dlg::CConversionC4Dlg(QWidget* pParent) : CDialog(IDD, pParent) {
    for (int i = 0; i < 8; ++i) {
        m_fRatedKN[i] = 200.0f;
        m_fa[i] = 1.0f;
        m_fb[i] = 0.0f;
        // The row is captured by value because the handler runs long after this loop has ended.
        On(kCheckIds[i], Notify::Clicked, [this, i] { OnCheckJack(i); });
        for (int id : {kRatedIds[i], kAIds[i], kBIds[i]})
            On(id, Notify::KillFocus, [this] { OnKillfocusRow(); });
    }
    On(1280, Notify::Changed, [this] { Recalculate(); });
    On(1277, Notify::Clicked, [this] { OnCheckEquation(); });
    On(1282, Notify::Changed, [this] { OnChangeLine(1282); });
    On(1283, Notify::Changed, [this] { OnChangeLine(1283); });
}

// At a common pressure p each jack gives (p - b) / a, and these forces add up; solving the sum for
// p gives the line. Two jacks with a = 0.5 and b = 1 and 3 give s1 = 4 and s2 = 2 + 6 = 8, so A =
// 0.25 and B = 2.
bool CConversionC4Dlg::CombineJacks(const int bCheck[8], const float fa[8], const float fb[8],
                                    const float fRated[8], float& fA, float& fB, float& fTotal) {
    double s1 = 0, s2 = 0, s3 = 0;
    int used = 0;
    for (int i = 0; i < 8; ++i) {
        // The test on a also guards the divisions below.
        if (!bCheck[i] || fa[i] == 0.0f)
            continue;
        s1 += 1.0 / fa[i];
        s2 += double(fb[i]) / fa[i];
        s3 += fRated[i];
        ++used;
    }
    if (used == 0) {
        fA = 1.0f;
        fB = 1.0f;
        return false;
    }
    fA = static_cast<float>(1.0 / s1);
    fB = static_cast<float>(s2 / s1);
    fTotal = static_cast<float>(s3);
    return true;
}

// Each call makes one change at most, so a text with several faults takes several calls: "1.2.x"
// becomes "1.2x", then "1.2".
bool CConversionC4Dlg::LimitDecimalsText(QString& text, bool allowSign) {
    const int first = text.indexOf(QLatin1Char('.'));
    const int second = first >= 0 ? text.indexOf(QLatin1Char('.'), first + 1) : -1;
    if (second >= 0) {
        text.remove(second, 1);
        return true;
    }
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool digit = c.unicode() >= '0' && c.unicode() <= '9';
        if (digit || c == QLatin1Char('.'))
            continue;
        if (allowSign && i == 0 && c == QLatin1Char('-'))
            continue;
        text.remove(i, 1);
        return true;
    }
    // By now only digits, one point and perhaps a leading minus are left. Counting starts after
    // the point, or after the sign when there is none: "1.1234567" becomes "1.123456" and
    // "-1234567" becomes "-123456".
    const int start = first >= 0 ? first + 1 : (allowSign && text.startsWith(QLatin1Char('-')) ? 1 : 0);
    if (text.size() - start > 6) {
        text.truncate(start + 6);
        return true;
    }
    return false;
}

QString CConversionC4Dlg::PlainDecimalText(float value) {
    const double v = value;
    QString text = QString::asprintf("%g", v);
    // Zero prints as "0" and leaves here, so the logarithm below never sees it.
    if (!text.contains(QLatin1Char('e')) || !std::isfinite(v))
        return text;
    // The decimals are chosen to keep six significant digits. For 0.0000123 the exponent is -5,
    // which gives 10 decimals, "0.0000123000", trimmed to "0.0000123". From an exponent of 5
    // upwards no decimals are written.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    text = QString::number(v, 'f', std::max(0, 5 - exponent));
    // Zeros are trimmed only behind a point; in a whole number such as 2000000 they are part of
    // the value.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

namespace {
// The line and coefficient edits: read as any float field, written in plain decimal form so
// that LimitDecimals never meets an exponent.
void DDX_PlainDecimal(CDataExchange* pDX, int id, float& value) {
    if (pDX->m_bSaveAndValidate) {
        DDX_Text(pDX, id, value);
        return;
    }
    if (CDlgItem* c = pDX->PrepareCtrl(id))
        c->SetWindowText(CConversionC4Dlg::PlainDecimalText(value));
}
} // namespace

bool CConversionC4Dlg::IsZeroCoefficientText(const QString& text) {
    static const char* const zeros[] = {"0", "0.", "0.0", "0.00", "0.000", "0.0000"};
    for (const char* z : zeros)
        if (text == QLatin1String(z))
            return true;
    // The comparison is on text, so later digits do not count: "0.00005" is refused as well.
    return text.left(6) == QLatin1String("0.0000");
}

// Only the b values, of a jack or of the whole line, may be negative; in the other limited edits a
// minus sign is removed.
bool CConversionC4Dlg::IsSignedId(int id) {
    if (id == 1283)
        return true;
    for (int b : kBIds)
        if (b == id)
            return true;
    return false;
}

void CConversionC4Dlg::LimitDecimals(int id) {
    CDlgItem* item = GetDlgItem(id);
    if (!item)
        return;
    QString text = item->GetWindowText();
    if (LimitDecimalsText(text, IsSignedId(id)))
        item->SetWindowText(text);
    item->SetSel(int(text.size()), int(text.size()));
}

void CConversionC4Dlg::DoDataExchange(CDataExchange* pDX) {
    for (int i = 0; i < 8; ++i)
        DDX_Check(pDX, kCheckIds[i], m_bDlg4Check[i]);
    for (int i = 0; i < 8; ++i) {
        DDX_Text(pDX, kRatedIds[i], m_fRatedKN[i]);
        // An exponent here would be ruined by LimitDecimals: "5e-05" would lose its 'e' and then
        // its '-', ending as "505".
        DDX_PlainDecimal(pDX, kAIds[i], m_fa[i]);
        DDX_PlainDecimal(pDX, kBIds[i], m_fb[i]);
    }
    DDX_Text(pDX, 1276, m_fqianstress);
    DDX_Text(pDX, 1275, m_fSensorStress);
    DDX_Text(pDX, 1280, m_fqianpress);
    DDX_Text(pDX, 1272, m_nADH);
    DDX_Text(pDX, 1274, m_nADL);
    DDX_PlainDecimal(pDX, 1282, m_fA);
    DDX_PlainDecimal(pDX, 1283, m_fB);
}

bool CConversionC4Dlg::OnInitDialog() {
    CDialog::OnInitDialog();
    setupui::TranslateDialog(this, IDD);
    for (int id : {1274, 1272, 1275})
        GetDlgItem(id)->EnableWindow(false);
    // The line has to be in its edits before RefreshJackRows, which reads the controls back into
    // the members.
    SetDlgItemText(1282, QString::asprintf("%.6f", double(m_fA)));
    SetDlgItemText(1283, QString::asprintf("%.6f", double(m_fB)));
    RefreshJackRows();
    Recalculate();
    // OnCheckEquation takes the mode from this check box, so the box must show the stored mode
    // first or that mode would be lost.
    CheckDlgButton(1277, m_bEquation ? BST_CHECKED : BST_UNCHECKED);
    OnCheckEquation();
    return true;
}

// Also works without a window, on the members alone. With a window the controls are read first, so
// a member changed by code must be written to its control before this call.
void CConversionC4Dlg::Recalculate() {
    if (IsWindow())
        UpdateData(true);
    // Combining also replaces the force by the sum of the rated forces. In equation mode both the
    // typed line and the typed force stay.
    if (!m_bEquation)
        CombineJacks(m_bDlg4Check, m_fa, m_fb, m_fRatedKN, m_fA, m_fB, m_fqianpress);
    const double stress = double(m_fA) * m_fqianpress + m_fB;
    // A negative pressure is cut to zero: A = 0.25, B = -60 and a force of 200 give -10, shown as
    // 0.
    m_fqianstress = stress < 0.0 ? 0.0f : static_cast<float>(stress);
    if (!IsWindow())
        return;
    UpdateData(false);
    LimitDecimals(1282);
    LimitDecimals(1283);
    for (int i = 0; i < 8; ++i) {
        LimitDecimals(kAIds[i]);
        LimitDecimals(kBIds[i]);
    }
}

// Does not set m_bEquation itself. Callers set it beforehand, because Recalculate in the jack
// branch tests the member and not the argument.
void CConversionC4Dlg::SetEquationMode(bool bEquation) {
    CheckDlgButton(1277, bEquation ? BST_CHECKED : BST_UNCHECKED);
    for (int id : {1280, 1281, 1278, 1279, 1282, 1283})
        GetDlgItem(id)->EnableWindow(bEquation);
    if (bEquation) {
        for (int i = 0; i < 8; ++i)
            for (int id : {kCheckIds[i], kRatedIds[i], kAIds[i], kBIds[i]})
                GetDlgItem(id)->EnableWindow(false);
        UpdateData(true);
        const double stress = double(m_fA) * m_fqianpress + m_fB;
        m_fqianstress = stress < 0.0 ? 0.0f : static_cast<float>(stress);
        UpdateData(false);
    } else {
        for (int i = 0; i < 8; ++i)
            GetDlgItem(kCheckIds[i])->EnableWindow(true);
        // Runs after the check boxes are enabled and opens the edits of ticked rows only.
        RefreshJackRows();
        Recalculate();
    }
}

void CConversionC4Dlg::RefreshJackRows() {
    for (int i = 0; i < 8; ++i)
        OnCheckJack(i);
}

void CConversionC4Dlg::OnCheckJack(int row) {
    // Empty edits are filled before UpdateData reads them as numbers.
    FixInputTexts();
    UpdateData(true);
    const bool on = IsDlgButtonChecked(kCheckIds[row]) == BST_CHECKED;
    for (int id : {kRatedIds[row], kAIds[row], kBIds[row]})
        GetDlgItem(id)->EnableWindow(on);
    Recalculate();
}

void CConversionC4Dlg::OnKillfocusRow() {
    FixInputTexts();
    Recalculate();
}

void CConversionC4Dlg::OnCheckEquation() {
    m_bEquation = IsDlgButtonChecked(1277) == BST_CHECKED;
    SetEquationMode(m_bEquation);
}

void CConversionC4Dlg::OnChangeLine(int id) {
    LimitDecimals(id);
}

bool CConversionC4Dlg::FixInputTexts() {
    bool repaired = false;
    for (int i = 0; i < 8; ++i) {
        for (int id : {kAIds[i], kBIds[i], kRatedIds[i]}) {
            if (GetDlgItemText(id).trimmed().isEmpty()) {
                SetDlgItemText(id, QStringLiteral("1"));
                repaired = true;
            }
        }
    }
    // The |= form runs every repair, even after an earlier one has already reported a change.
    repaired |= conversionpage::RepairNumberText(this, 1272, "3716");
    repaired |= conversionpage::RepairNumberText(this, 1274, "456");
    repaired |= conversionpage::RepairNumberText(this, 1275, "70");
    repaired |= conversionpage::RepairNumberText(this, 1276, "63");
    repaired |= conversionpage::RepairNumberText(this, 1280, "200");
    return repaired;
}

bool CConversionC4Dlg::PreTranslateMessage(MSG* pMsg) {
    // Enter moves on like Tab, and Escape is swallowed here, so neither reaches the default key
    // handling that would end a dialog.
    if (pMsg->message == WM_KEYDOWN) {
        if (pMsg->wParam == VK_RETURN)
            pMsg->wParam = VK_TAB;
        else if (pMsg->wParam == VK_ESCAPE)
            return true;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

bool CConversionC4Dlg::OnCommand(int id, int code) {
    if (setupui::SoftKeyboard() && code == EN_SETFOCUS) {
        SetFocus();
        // Without a value from the pad the edit keeps its text.
        if (auto value = setupui::RunNumPad(this, id)) {
            bool isA = false;
            for (int a : kAIds)
                isA |= a == id;
            // Zero is refused for the jacks' a only, since CombineJacks divides by it; a b of zero
            // is a normal entry.
            if (isA && IsZeroCoefficientText(*value)) {
                setupui::Warn(this, "系数a不能输入为0!", "Coefficient a cannot be 0!", MB_ICONEXCLAMATION);
            } else {
                SetDlgItemText(id, *value);
                Recalculate();
            }
        }
        return true;
    }
    return CDialog::OnCommand(id, code);
}
