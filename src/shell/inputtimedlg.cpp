/*
 * Edits a time of day in three text fields and joins them to hh:mm:ss. OnInitDialog splits
 * m_strTime into the fields, a touch on a field fills it from the numeric keypad, and OnOK lets
 * CheckTime judge the three texts. m_strTime is thus both input and result, and it changes only
 * when the check succeeds.
 */
#include "shell/inputtimedlg.h"

#include "platform/ui/dataexchange.h"
#include "shell/langfile.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"
#include "shell/touchinput.h"

#include <QRegularExpression>
#include <QWidget>

namespace {
constexpr int IDD_INPUTTIME = 184;
constexpr int IDC_HOUR = 1241;
constexpr int IDC_MINUTE = 1242;
constexpr int IDC_SECOND = 1243;

// Compares with '0' to '9' directly, so full-width digits fail. An empty text would pass, which is
// why lengths are checked first.
bool allDigits(const QString& s) {
    for (QChar c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}
QString two(const QString& s) {
    return s.size() == 1 ? QStringLiteral("0") + s : s;
}
} // namespace

CInputTimeDlg::CInputTimeDlg(QWidget* pParent) : CDialog(IDD_INPUTTIME, pParent) {}

// All lengths are checked first, then all digits, then the ranges, so an empty minute is reported
// before a letter in the hour. The range tests rely on this order: they index both characters and
// compare them as digits. strTime is left as it was on failure.
bool CInputTimeDlg::CheckTime(const QString& h, const QString& m, const QString& s, QString& strTime,
                              QString& zh, QString& en) {
    auto fail = [&](const char* z, const char* e) {
        zh = QString::fromUtf8(z);
        en = QString::fromUtf8(e);
        return false;
    };
    auto badLen = [](const QString& v) { return v.size() < 1 || v.size() > 2; };
    if (badLen(h))
        return fail("小时:输入长度不正确,个数不能大于2或小于1!",
                    "Hour: input length is not correct, the number cannot be more than 2 or less than 1!");
    if (badLen(m))
        return fail("分钟:输入长度不正确,个数不能大于2或小于1!",
                    "Minute: input length is not correct, the number cannot be more than 2 or less than 1!");
    if (badLen(s))
        return fail("秒:输入的长度不正确,个数不能大于2或小于1!",
                    "Second: input length is not correct, the number cannot be more than 2 or less than 1!");
    if (!allDigits(h))
        return fail("小时:只能输入数字！", "Hour: can only input numbers！");
    if (!allDigits(m))
        return fail("分钟:只能输入数字！", "Minute: can only input numbers！");
    if (!allDigits(s))
        return fail("秒:只能输入数字！", "Second: can only input numbers！");
    // A single digit is in range by itself. "24" fails on its second digit, "30" on its first, and
    // "19" passes because the second digit counts only after a 2.
    if (h.size() == 2 && (h[0] > '2' || (h[0] == '2' && h[1] > '3')))
        return fail("小时:输入的数不能大于23！", "Hour: the number inputted cannot be more than 23！");
    if (m.size() == 2 && m[0] > '5')
        return fail("分钟:输入的数不能大于59！", "Minute: the number inputted cannot be more than 59！");
    if (s.size() == 2 && s[0] > '5')
        return fail("秒:输入的数不能大于59！", "Second: the number inputted cannot be more than 59！");
    // "7", "5" and "30" give "07:05:30".
    strTime = two(h) + ':' + two(m) + ':' + two(s);
    return true;
}

void CInputTimeDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_HOUR, m_strHour);
    DDX_Text(pDX, IDC_MINUTE, m_strMinute);
    DDX_Text(pDX, IDC_SECOND, m_strSecond);
}

bool CInputTimeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD_INPUTTIME);
    // The fields start at the time given (the time the cell holds: "hh:mm:ss", alone or at the
    // end of a date), else at 00:00:00.
    static const QRegularExpression kTime(QStringLiteral("(\\d{1,2}):(\\d{1,2}):(\\d{1,2})\\s*$"));
    // Anchored at the end, so "2024-01-05 7:05:30" gives 7, 05 and 30. Ranges are not tested here;
    // CheckTime does that on OK.
    const QRegularExpressionMatch given = kTime.match(m_strTime);
    const int ids[3] = {IDC_HOUR, IDC_MINUTE, IDC_SECOND};
    for (int k = 0; k < 3; ++k) {
        if (CDlgItem* e = GetDlgItem(ids[k]))
            e->LimitText(2);
        // Capture 0 is the whole match, so the fields take captures 1 to 3.
        SetDlgItemText(ids[k], given.hasMatch() ? two(given.captured(k + 1)) : QStringLiteral("00"));
    }
    return true;
}

bool CInputTimeDlg::OnCommand(int id, int code) {
    if (touch::IsTouchFocus(code) && (id == IDC_HOUR || id == IDC_MINUTE || id == IDC_SECOND)) {
        // The keypad stands clear of this dialog, its 确定 and 取消 left in sight.
        const QRect self = GetSafeHwnd() ? GetSafeHwnd()->frameGeometry() : QRect();
        // Without a result from the keypad the field keeps its text.
        if (auto v = touch::RunNumPad(this, id, QString(), self)) {
            QString value = *v;
            // The keypad returns a free number, cut here to two characters: "7" becomes "07" and
            // "12.5" becomes "12". What is still wrong, such as "-5", is caught by CheckTime.
            if (value.size() < 2)
                value.prepend('0');
            SetDlgItemText(id, value.left(2));
        }
    }
    return CDialog::OnCommand(id, code);
}

void CInputTimeDlg::OnOK() {
    m_strHour = GetDlgItemText(IDC_HOUR);
    m_strMinute = GetDlgItemText(IDC_MINUTE);
    m_strSecond = GetDlgItemText(IDC_SECOND);
    QString zh, en;
    if (!CheckTime(m_strHour, m_strMinute, m_strSecond, m_strTime, zh, en)) {
        mbox::Warning(zh, en, MB_ICONHAND);
        // Returning without EndDialog keeps the dialog open with the texts as typed.
        return;
    }
    EndDialog(IDOK);
}
