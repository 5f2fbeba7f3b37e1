#include "shell/dlg_select.h"

#include "platform/ui/dataexchange.h"
#include "shell/langfile.h"

#include <QGuiApplication>
#include <QScreen>
#include <cwchar>

namespace {
constexpr int IDD_SELECT = 185;
constexpr int kIds[CDlg_Select::kItems] = {1007, 1008, 1009, 1001, 1002, 1003, 1013, 1014,
                                           1015, 1073, 1077, 1081, 1070, 1074, 1078, 1082};
} // namespace

CDlg_Select::CDlg_Select(QWidget* pParent) : CDialog(IDD_SELECT, pParent) {
    for (auto& e : m_bEnable)
        e = 1;
}

int CDlg_Select::ButtonId(int nIndex) {
    return nIndex >= 0 && nIndex < kItems ? kIds[nIndex] : 0;
}

void CDlg_Select::SetTitle(const QString& title) {
    const std::wstring w = title.left(39).toStdWString();
    std::wmemset(m_szTitle, 0, 40);
    std::wcsncpy(m_szTitle, w.c_str(), 39);
}

void CDlg_Select::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (int k = 0; k < kItems; ++k)
        DDX_Control(pDX, kIds[k], m_btnItem[k]);
}

bool CDlg_Select::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD_SELECT);
    SetWindowText(QString::fromWCharArray(m_szTitle));
    QRect screen(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen())
        screen = s->geometry();
    const QRect win = GetWindowRect();
    const int w = win.width();
    const int h = win.height();
    const QRect& r = m_rcCtrl;
    const int bottom = r.top() + r.height();
    const int x = screen.width() - r.left() >= w ? r.left() : r.left() - w;
    const int y = screen.height() - bottom >= h ? bottom : r.top() - h;
    MoveWindow(QRect(x, y, w, h));
    for (int k = 0; k < kItems; ++k) {
        m_btnItem[k].SetWindowText(m_strItem[k]);
        m_btnItem[k].EnableWindow(!m_strItem[k].isEmpty() && m_bEnable[k] != 0);
    }
    return true;
}

bool CDlg_Select::OnCommand(int id, int code) {
    if (code == BN_CLICKED) {
        for (int k = 0; k < kItems; ++k) {
            if (kIds[k] == id) {
                m_strSelect = m_strItem[k];
                EndDialog(IDOK);
                return true;
            }
        }
    }
    return CDialog::OnCommand(id, code);
}
