/*
 * Defines the unloading settings dialog, from its template to the check of the entered values. The
 * constructor has the template registered before the base dialog is built from its number. Opening
 * sets the starting state, copies the members into the controls and puts one key filter on the
 * fields; confirming copies the controls back through the same exchange method and then checks the
 * rebound. The half settlement and the editable flag must be set before the dialog opens, since
 * opening reads both.
 */
#include "view/xiezai.h"

#include "platform/ui/dataexchange.h"
#include "platform/ui/dialogtemplate.h"
#include "platform/ui/messagebox.h"
#include "shell/langfile.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <mutex>

namespace {
// Typed characters of the unloading fields: digits, '.' and backspace; a digit only while the
// part after the point (the whole text without one) is shorter than six characters or a
// selection replaces text.
class UnloadFieldFilter : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the key before the field sees it; false leaves it to the field's
    // normal handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.size() != 1 || key->key() == Qt::Key_Backspace)
            return false;
        const QChar c = text[0];
        // Control characters such as Tab and Enter must leave here, or the test below would
        // swallow them as non-digits.
        if (!c.isPrint())
            return false;
        if (c != '.' && !(c >= '0' && c <= '9'))
            return true;
        if (c == '.')
            return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit || edit->hasSelectedText())
            return false;
        const QString value = edit->text();
        const int point = value.indexOf('.');
        // "123.45" has its point at 3, so 6 - 3 - 1 = 2 decimals and another digit passes;
        // "123456" has no point and counts 6, so the digit is swallowed.
        return (point < 0 ? value.size() : value.size() - point - 1) >= 6;
    }
};
} // namespace

void RegisterUnloadSettingsTemplate() {
    static std::once_flag once;
    std::call_once(once, [] {
        using namespace platform;
        using K = CtlKind;
        constexpr unsigned TS = ctl::TabStop;
        std::vector<DlgItemTemplate> items = {
            {K::GroupBox, 1452, "卸载设置", 6, 4, 248, 120},
            {K::Static, -1, "卸载定时(分):", 12, 18, 56, 10},
        };
        // Five fields to a row, 36 units apart: i = 7 gives control 1231 at x = 70 + 2 * 36 = 142,
        // y = 16 + 16 = 32.
        for (int i = 0; i < 9; ++i)
            items.push_back(
                {K::Edit, 1224 + i, "", 70 + (i % 5) * 36, 16 + (i / 5) * 16, 32, 12, TS | ctl::Center});
        items.insert(items.end(),
                     {
                         {K::Static, -1, "卸载分级:", 12, 54, 56, 10},
                         {K::Edit, 1235, "", 70, 52, 40, 12, TS | ctl::Center},
                         {K::Static, -1, "卸载时间(分):", 130, 54, 56, 10},
                         {K::Edit, 1233, "", 190, 52, 40, 12, TS | ctl::Center},
                         {K::Static, -1, "末级时间(分):", 12, 72, 56, 10},
                         {K::Edit, 1234, "", 70, 70, 40, 12, TS | ctl::Center},
                         {K::Radio, 1236, "最大回弹量:", 12, 90, 56, 10, ctl::Hidden | ctl::Group},
                         {K::Static, 1454, "最大回弹量:", 12, 92, 56, 10},
                         {K::Edit, 1003, "", 70, 90, 40, 12, TS | ctl::Center},
                         {K::Static, -1, "mm", 114, 92, 14, 10},
                         {K::Radio, 1237, "回弹率:", 130, 90, 50, 10, ctl::Hidden},
                         {K::Edit, 1004, "", 190, 90, 40, 12, TS | ctl::Center | ctl::Hidden},
                         {K::Static, -1, "%", 234, 92, 10, 10, ctl::Hidden},
                         {K::DefButton, IDOK, "确定", 60, 130, 50, 14, TS},
                         {K::Button, IDCANCEL, "取消", 150, 130, 50, 14, TS},
                     });
        DialogTemplates::Register(
            {.id = CXieZai::IDD, .caption = "卸载设置", .cx = 260, .cy = 150, .items = items});
    });
}

// The comma operator runs the registration first and then yields IDD, so the template exists when
// the base constructor receives its number.
CXieZai::CXieZai(QWidget* pParent) : CDialog((RegisterUnloadSettingsTemplate(), IDD), pParent) {}

void CXieZai::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < 9; ++i)
        DDX_Text(pDX, 1224 + i, m_nUnloadTime[i]);
    DDX_Text(pDX, 1235, m_nUnloadGread);
    DDX_Text(pDX, 1233, m_nPerUnloadTime);
    DDX_Text(pDX, 1234, m_nLastTime);
    DDX_Text(pDX, 1003, m_fMaxRebound);
    DDX_Text(pDX, 1004, m_fReboundRate);
}

bool CXieZai::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD);
    // Both radio buttons are hidden in the template, so the mode set here stays at the largest
    // rebound while the dialog is open.
    CheckRadioButton(1236, 1237, 1236);
    m_nReboundMode = 0;
    if (CDlgItem* e = GetDlgItem(1003))
        e->EnableWindow(true);
    if (CDlgItem* e = GetDlgItem(1004))
        e->EnableWindow(false);
    if (CDlgItem* e = GetDlgItem(1235))
        e->EnableWindow(m_bGreadEditable != 0);
    // Replaces whatever rebound the member held; it has to precede UpdateData(false), which fills
    // the field from it.
    m_fMaxRebound = m_fHalfSettlement;
    UpdateData(false);
    // One filter serves all the fields, as it finds the edit from the watched object; its parent
    // deletes it.
    auto* filter = new UnloadFieldFilter(GetSafeHwnd());
    for (int id : {1224, 1225, 1226, 1227, 1228, 1229, 1230, 1231, 1232, 1233, 1234, 1235, 1003, 1004})
        if (CDlgItem* e = GetDlgItem(id))
            if (QWidget* w = e->widget())
                w->installEventFilter(filter);
    return true;
}

void CXieZai::OnOK() {
    if (!UpdateData(true))
        return;
    const bool en = theApp.m_nLanguage == 1;
    auto warn = [&](const QString& text) {
        CMyMBox box(text, en ? QStringLiteral("Warning") : QStringLiteral("警告"), MB_ICONWARNING);
        box.DoModal();
    };
    // Twice the half settlement is the largest settlement: with 12.5 the limit is 25, so 25 is
    // accepted, while 26 warns and leaves the dialog open.
    if (m_nReboundMode == 0 && m_fMaxRebound > 2.0f * m_fHalfSettlement) {
        warn(
            QString::asprintf(en ? "The maximum rebound amount can not be more than the maximum settlement:%f"
                                 : "最大回弹量不能大于最大沉降量:%f",
                              double(2.0f * m_fHalfSettlement)));
        return;
    }
    CDialog::OnOK();
}
