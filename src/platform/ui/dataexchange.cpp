/*
 * Moves values between dialog members and controls, one DDX call per field, in the direction given
 * by m_bSaveAndValidate. Each call first prepares its control, which records the id for a later
 * failure. Number fields go through the parsers in platform::ddx; a refused text shows a message
 * and calls Fail, which focuses the field and throws to leave DoDataExchange at that point.
 * CDialog::UpdateData catches the exception, so these functions are meant to run inside it.
 */
#include "platform/ui/dataexchange.h"

#include <QApplication>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

namespace {

const char* const kParseReal = "请输入一个数。";
const char* const kParseInt = "请输入一个整数。";
const char* const kParseUInt = "请输入一个正整数。";

// The framework's own messages go out with the program's name as caption.
void frameworkMessage(CDataExchange* pDX, const char* text) {
    QString caption = QApplication::applicationDisplayName();
    if (caption.isEmpty())
        caption = QApplication::applicationName();
    platform::MessageBox(pDX->m_pDlgWnd->GetSafeHwnd(), QString::fromUtf8(text), caption, MB_ICONEXCLAMATION);
}

// Strips blanks and tabs at both ends and reports through nonAscii whether a byte of 0x80 or more
// occurs anywhere, so that full-width digits, for example, can be refused by the caller.
std::string trimmedLatin(const QString& text, bool& nonAscii) {
    const QByteArray utf8 = text.toUtf8();
    std::string s(utf8.constData(), std::size_t(utf8.size()));
    nonAscii = false;
    for (unsigned char c : s)
        if (c >= 0x80)
            nonAscii = true;
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// Shared body of the integer exchanges. The value is assigned only after parsing succeeds, so a
// refused text leaves the member as it was. The bounds must lie within T, because the result is
// narrowed by a plain cast.
template <class T>
void exchangeInteger(CDataExchange* pDX, int id, T& value, long minValue, long maxValue, const char* msg,
                     bool leading = false) {
    CDlgItem* c = pDX->PrepareEditCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        // A missing control reads as an empty text, so saving is refused with the message; when
        // writing, it is skipped.
        const QString text = c ? c->GetWindowText() : QString();
        auto parsed = leading ? platform::ddx::ParseLeadingInteger(text, minValue, maxValue)
                              : platform::ddx::ParseInteger(text, minValue, maxValue);
        if (!parsed) {
            frameworkMessage(pDX, msg);
            // Fail does not return, so the dereference below is reached only with a parsed value.
            pDX->Fail();
        }
        value = static_cast<T>(*parsed);
    } else if (c) {
        c->SetWindowText(QString::number(value));
    }
}

template <class T> void exchangeReal(CDataExchange* pDX, int id, T& value, int digits, bool leading = false) {
    CDlgItem* c = pDX->PrepareEditCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        const QString text = c ? c->GetWindowText() : QString();
        auto parsed = leading ? platform::ddx::ParseLeadingReal(text) : platform::ddx::ParseReal(text);
        if (!parsed) {
            frameworkMessage(pDX, kParseReal);
            pDX->Fail();
        }
        value = static_cast<T>(*parsed);
    } else if (c) {
        c->SetWindowText(platform::ddx::FormatReal(value, digits));
    }
}

} // namespace

namespace platform::ddx {

// Accepts the text only if it is one number from end to end: " +1.5 " gives 1.5, while "1.5kN"
// gives nothing. from_chars ignores the locale, so the decimal point is always a point.
std::optional<double> ParseReal(const QString& text) {
    bool nonAscii = false;
    std::string s = trimmedLatin(text, nonAscii);
    if (nonAscii || s.empty())
        return std::nullopt;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // from_chars takes a minus but no plus, so the plus is skipped by hand.
    if (*first == '+')
        ++first;
    if (first == last || *first == '+')
        return std::nullopt;
    double d = 0;
    auto [ptr, ec] = std::from_chars(first, last, d);
    if (ec == std::errc::result_out_of_range) {
        // Too small for a double reads as 0; too large is no number.
        const auto e = std::string_view(first, std::size_t(last - first)).find_first_of("eE");
        // from_chars reports both extremes with the same error. The sign of the exponent tells
        // them apart: "1e-400" reads as 0, "1e400" is refused.
        if (ptr == last && e != std::string_view::npos && first[e + 1] == '-')
            return 0.0;
        return std::nullopt;
    }
    // from_chars also accepts "inf" and "nan", which the finite test refuses.
    if (ec != std::errc() || ptr != last || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Works as ParseReal does, for whole decimal numbers: "12.0" is refused because parsing stops at
// the point. The range test is made in long long, before the value is narrowed.
std::optional<long> ParseInteger(const QString& text, long minValue, long maxValue) {
    bool nonAscii = false;
    std::string s = trimmedLatin(text, nonAscii);
    if (nonAscii || s.empty())
        return std::nullopt;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (*first == '+')
        ++first;
    if (first == last || *first == '+')
        return std::nullopt;
    long long v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || v < minValue || v > maxValue)
        return std::nullopt;
    return static_cast<long>(v);
}

namespace {
// The UTF-8 bytes of the text from its first character that is not a blank.
std::string afterBlanks(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::size_t b = 0;
    while (b < std::size_t(utf8.size()) && (utf8[qsizetype(b)] == ' ' || utf8[qsizetype(b)] == '\t' ||
                                            utf8[qsizetype(b)] == '\r' || utf8[qsizetype(b)] == '\n'))
        ++b;
    return std::string(utf8.constData() + b, std::size_t(utf8.size()) - b);
}
// Start of the digits after an optional sign; null when no digit or point-digit follows.
const char* numberStart(const std::string& s, bool& negative) {
    const char* p = s.data();
    const char* end = p + s.size();
    negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // A point counts as a start only if a digit follows: ".5" begins a number, "." and ".x" do
    // not.
    if (p != end && (digit(*p) || (*p == '.' && p + 1 != end && digit(p[1]))))
        return p;
    return nullptr;
}
} // namespace

// The sign is taken off by numberStart and put back at the end, so from_chars sees digits only.
// Unlike ParseReal, it does not compare ptr with the end, which is what lets trailing text pass.
std::optional<double> ParseLeadingReal(const QString& text) {
    const std::string s = afterBlanks(text);
    bool negative = false;
    const char* first = numberStart(s, negative);
    if (!first)
        return std::nullopt;
    double d = 0;
    auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), d, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // The exponent is looked for only within the matched number, up to ptr, so that an "e" in
        // the text after it cannot count.
        const auto e = std::string_view(first, std::size_t(ptr - first)).find_first_of("eE");
        if (e != std::string_view::npos && first[e + 1] == '-')
            return 0.0; // too small for a double
        return std::nullopt;
    }
    if (ec != std::errc() || !std::isfinite(d))
        return std::nullopt;
    return negative ? -d : d;
}

std::optional<long> ParseLeadingInteger(const QString& text, long minValue, long maxValue) {
    const std::string s = afterBlanks(text);
    bool negative = false;
    const char* first = numberStart(s, negative);
    // numberStart also accepts a point followed by a digit, but ".5" has no leading integer.
    if (!first || *first == '.')
        return std::nullopt;
    long long v = 0;
    auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), v);
    if (ec != std::errc())
        return std::nullopt;
    // Negating in long long before the range test lets the lowest int through: "-2147483648"
    // parses as 2147483648 and is then negated.
    if (negative)
        v = -v;
    if (v < minValue || v > maxValue)
        return std::nullopt;
    return static_cast<long>(v);
}

// The precision counts significant digits, not decimals: with 6, the value 1234567 becomes
// "1.23457e+06", and a float holding 0.1 shows as "0.1" without its rounding tail. An error from
// to_chars gives a null string.
QString FormatReal(double value, int significantDigits) {
    char buf[64];
    auto [ptr, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, significantDigits);
    if (ec != std::errc())
        return QString();
    return QString::fromLatin1(buf, ptr - buf);
}

} // namespace platform::ddx

CDlgItem* CDataExchange::PrepareCtrl(int id) {
    // Recorded before the lookup, so Fail knows the field even when the control is missing.
    m_idLastControl = id;
    m_bEditLastControl = false;
    CDlgItem* c = m_pDlgWnd->GetDlgItem(id);
    if (!c)
        qWarning("data exchange: dialog %d has no control %d", m_pDlgWnd->GetTemplateId(), id);
    return c;
}

CDlgItem* CDataExchange::PrepareEditCtrl(int id) {
    CDlgItem* c = PrepareCtrl(id);
    // Set after PrepareCtrl, which clears the flag.
    m_bEditLastControl = true;
    return c;
}

void CDataExchange::Fail() {
    // The focus moves only while saving and only once a control has been prepared; the exception
    // is thrown in either case.
    if (m_bSaveAndValidate && m_idLastControl) {
        if (CDlgItem* c = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
            c->SetFocus();
            if (m_bEditLastControl)
                c->SetSel(0, -1);
        }
    }
    throw Failure{};
}

void DDX_Text(CDataExchange* pDX, int id, QString& value) {
    CDlgItem* c = pDX->PrepareEditCtrl(id);
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate)
        value = c->GetWindowText();
    else
        c->SetWindowText(value);
}

// Goes through a QString copy; when writing to the control, the member is left untouched.
void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    QString q = QString::fromStdString(value);
    DDX_Text(pDX, id, q);
    if (pDX->m_bSaveAndValidate)
        value = q.toStdString();
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
    exchangeInteger(pDX, id, value, INT_MIN, INT_MAX, kParseInt);
}

void DDX_Text(CDataExchange* pDX, int id, unsigned& value) {
    // A minimum of 0 refuses a negative number, while 0 itself passes.
    exchangeInteger(pDX, id, value, 0, long(UINT_MAX), kParseUInt);
}

void DDX_Text(CDataExchange* pDX, int id, long& value) {
    exchangeInteger(pDX, id, value, LONG_MIN, LONG_MAX, kParseInt);
}

void DDX_Text(CDataExchange* pDX, int id, float& value) {
    exchangeReal(pDX, id, value, 6);
}

void DDX_Text(CDataExchange* pDX, int id, double& value) {
    exchangeReal(pDX, id, value, 15);
}

void DDX_TextLeading(CDataExchange* pDX, int id, int& value) {
    exchangeInteger(pDX, id, value, INT_MIN, INT_MAX, kParseInt, true);
}

void DDX_TextLeading(CDataExchange* pDX, int id, float& value) {
    exchangeReal(pDX, id, value, 6, true);
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    CDlgItem* c = pDX->PrepareCtrl(id);
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate)
        value = c->GetCheck();
    else
        c->SetCheck(value < 0 || value > 2 ? 0 : value);
}

// On reading, the indeterminate state 2 also counts as true.
void DDX_Check(CDataExchange* pDX, int id, bool& value) {
    int v = value ? 1 : 0;
    DDX_Check(pDX, id, v);
    if (pDX->m_bSaveAndValidate)
        value = v != 0;
}

void DDX_Radio(CDataExchange* pDX, int id, int& value) {
    // The group: this control and the radio buttons after it up to the next group start.
    const platform::DialogTemplate* tpl = pDX->m_pDlgWnd->GetTemplate();
    // Called for its record of the id and its warning; the buttons themselves are fetched one by
    // one below.
    pDX->PrepareCtrl(id);
    if (!tpl)
        return;
    std::vector<int> group;
    bool in = false;
    for (const auto& item : tpl->items) {
        // With radios 101 (Group), 102 and 103, then 104 (Group), starting at 101 collects 101 to
        // 103, so a checked 102 reads as 1. An id that is no radio button gives an empty group.
        if (item.id == id && item.kind == platform::CtlKind::Radio) {
            in = true;
        } else if (in && (item.kind != platform::CtlKind::Radio || (item.style & platform::ctl::Group))) {
            break;
        }
        if (in)
            group.push_back(item.id);
    }
    if (pDX->m_bSaveAndValidate)
        value = -1;
    for (std::size_t i = 0; i < group.size(); ++i) {
        CDlgItem* c = pDX->m_pDlgWnd->GetDlgItem(group[i]);
        if (!c)
            continue;
        if (pDX->m_bSaveAndValidate) {
            // The first checked button in template order decides.
            if (c->GetCheck() == BST_CHECKED && value == -1)
                value = int(i);
        } else {
            // Unchecks the others as well, so a value of -1, or one beyond the group, leaves no
            // button checked.
            c->SetCheck(int(i) == value ? BST_CHECKED : BST_UNCHECKED);
        }
    }
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
    CDlgItem* c = pDX->PrepareCtrl(id);
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate)
        index = c->GetCurSel();
    else
        c->SetCurSel(index);
}

// CDlgItem picks the combo or list call by widget type, so one body serves both.
void DDX_LBIndex(CDataExchange* pDX, int id, int& index) {
    DDX_CBIndex(pDX, id, index);
}

namespace {
// A selected entry gives its list text. With none selected, only a combo with an edit field has a
// text to give.
void exchangeListString(CDataExchange* pDX, int id, QString& value, bool exact) {
    CDlgItem* c = pDX->PrepareCtrl(id);
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate) {
        const int sel = c->GetCurSel();
        value = sel >= 0 ? c->GetLBText(sel)
                         : (c->Kind() == platform::CtlKind::ComboDropDown ? c->GetWindowText() : QString());
        return;
    }
    // Starting after -1 searches from the first entry. If nothing matches, the text goes into an
    // edit field where there is one, otherwise the selection stays as it is.
    const int i = exact ? c->FindStringExact(-1, value) : c->FindString(-1, value);
    if (i >= 0)
        c->SetCurSel(i);
    else if (c->Kind() == platform::CtlKind::ComboDropDown)
        c->SetWindowText(value);
}
} // namespace

void DDX_CBString(CDataExchange* pDX, int id, QString& value) {
    exchangeListString(pDX, id, value, false);
}
void DDX_CBStringExact(CDataExchange* pDX, int id, QString& value) {
    exchangeListString(pDX, id, value, true);
}
void DDX_LBString(CDataExchange* pDX, int id, QString& value) {
    exchangeListString(pDX, id, value, false);
}

void DDX_Scroll(CDataExchange* pDX, int id, int& value) {
    CDlgItem* c = pDX->PrepareCtrl(id);
    if (!c)
        return;
    if (pDX->m_bSaveAndValidate)
        value = c->GetScrollPos();
    else
        c->SetScrollPos(value);
}

// Binds in both directions of the exchange. The member holds dialog and id and looks the widget up
// on use, so binding again is harmless.
void DDX_Control(CDataExchange* pDX, int id, CDlgItem& control) {
    pDX->PrepareCtrl(id);
    control = CDlgItem(pDX->m_pDlgWnd, id);
}
