/*
 * Runs a popup of choice buttons placed next to a field and keeps the text of the one clicked. The
 * title, m_strItem, m_bEnable and m_rcCtrl have to be filled in before the dialog opens, because
 * OnInitDialog reads them once: it labels the buttons, widens and wraps them, and then places the
 * window by its final size. OnCommand stores the choice in m_strSelect and ends the dialog with
 * IDOK. One index k links the control id, button, text and enable flag of a choice throughout.
 */
#include "shell/dlg_select.h"

#include "platform/ui/dataexchange.h"
#include "shell/langfile.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cwchar>
#include <vector>

namespace {
constexpr int IDD_SELECT = 185;
// The order decides which button shows which entry of m_strItem; the ids are not in numerical
// order, so an index cannot be computed from an id.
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
    // At most 39 characters are copied, and wcsncpy adds no terminator to a full copy; the zeroed
    // array supplies it.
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
    // The labels come before the two layout steps, since both take their measure from the button's
    // size hint, which depends on its text.
    for (int k = 0; k < kItems; ++k)
        m_btnItem[k].SetWindowText(m_strItem[k]);
    WidenForLongChoices(screen.width());
    WrapLongChoices();
    const QRect win = GetWindowRect();
    const int w = win.width();
    const int h = win.height();
    const QRect& r = m_rcCtrl;
    const int bottom = r.top() + r.height();
    // Preferred place is below the field with left edges aligned; without room the popup goes to
    // the field's left or above it. Example: a popup 200 wide for a field at 900 on a screen 1024
    // wide has only 124 pixels, so it starts at 700.
    int x = screen.width() - r.left() >= w ? r.left() : r.left() - w;
    int y = screen.height() - bottom >= h ? bottom : r.top() - h;
    // A popup widened for long choices may not fit left of the field: it stays on the screen.
    x = std::max(screen.left(), std::min(x, screen.left() + screen.width() - w));
    y = std::max(screen.top(), std::min(y, screen.top() + screen.height() - h));
    MoveWindow(QRect(x, y, w, h));
    // A choice without text cannot be clicked, whatever its enable flag says.
    for (int k = 0; k < kItems; ++k)
        m_btnItem[k].EnableWindow(!m_strItem[k].isEmpty() && m_bEnable[k] != 0);
    return true;
}

// Choices longer than a button (the English test-type names) widen every column by the same
// amount, as far as the screen allows, so that each reads whole; the buttons keep their rows
// and columns.
void CDlg_Select::WidenForLongChoices(int nScreenWidth) {
    // Collects the widest button, the widest size hint among the choices with text, and the left
    // edges. The distinct left edges, sorted, are the columns.
    int buttonWidth = 0, needed = 0;
    std::vector<int> lefts;
    for (int k = 0; k < kItems; ++k) {
        auto* button = qobject_cast<QPushButton*>(m_btnItem[k].widget());
        if (!button)
            continue;
        buttonWidth = std::max(buttonWidth, button->width());
        if (!m_strItem[k].isEmpty())
            needed = std::max(needed, button->sizeHint().width());
        lefts.push_back(button->x());
    }
    std::sort(lefts.begin(), lefts.end());
    lefts.erase(std::unique(lefts.begin(), lefts.end()), lefts.end());
    const int columns = static_cast<int>(lefts.size());
    const QRect win = GetWindowRect();
    int extra = needed - buttonWidth;
    if (extra <= 0 || columns == 0)
        return;
    // Each column may take an equal share of the free screen width. With 4 columns, a window 700
    // wide and 60 pixels wanted, a screen of 1024 allows 81, so all 60 are given; a screen of 800
    // allows only 25.
    extra = std::min(extra, std::max(0, (nScreenWidth - win.width()) / columns));
    if (extra <= 0)
        return;
    for (int k = 0; k < kItems; ++k) {
        QWidget* button = m_btnItem[k].widget();
        if (!button)
            continue;
        // The edges were collected before any button moved, so the search finds the button's exact
        // column. Column 2 moves by twice the extra width, which leaves the gaps between the
        // columns unchanged.
        const int column =
            static_cast<int>(std::lower_bound(lefts.begin(), lefts.end(), button->x()) - lefts.begin());
        button->setGeometry(button->x() + column * extra, button->y(), button->width() + extra, button->height());
    }
    MoveWindow(QRect(win.topLeft(), QSize(win.width() + columns * extra, win.height())));
}

// A choice still wider than its button (a narrow screen) is shown on two lines, broken at the
// blank that makes the longer line shortest; the choice itself keeps its text.
void CDlg_Select::WrapLongChoices() {
    for (int k = 0; k < kItems; ++k) {
        auto* button = qobject_cast<QPushButton*>(m_btnItem[k].widget());
        const QString& text = m_strItem[k];
        if (!button || text.isEmpty())
            continue;
        const QFontMetrics fm(button->font());
        // What the size hint needs beyond the text is taken as the button's border, but no more
        // than 16 pixels of it are reserved.
        const int margins = button->sizeHint().width() - fm.horizontalAdvance(text);
        const int room = button->width() - std::max(0, std::min(margins, 16));
        if (fm.horizontalAdvance(text) <= room)
            continue;
        int best = -1, bestWidth = 0;
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] != QLatin1Char(' '))
                continue;
            const int width =
                std::max(fm.horizontalAdvance(text.left(i)), fm.horizontalAdvance(text.mid(i + 1)));
            // On a tie the earlier blank stays. If all characters were equally wide, "Slow load
            // test" would have a longer line of 9 at either blank and would break after "Slow".
            if (best < 0 || width < bestWidth) {
                best = i;
                bestWidth = width;
            }
        }
        // A text without a blank has no place to break and stays on one line.
        if (best >= 0)
            button->setText(text.left(best) + QLatin1Char('\n') + text.mid(best + 1));
    }
}

bool CDlg_Select::OnCommand(int id, int code) {
    if (code == BN_CLICKED) {
        for (int k = 0; k < kItems; ++k) {
            if (kIds[k] == id) {
                // Taken from m_strItem and not from the button, whose caption may contain a line
                // break added by WrapLongChoices.
                m_strSelect = m_strItem[k];
                EndDialog(IDOK);
                return true;
            }
        }
    }
    // Commands that are not a click on a choice get the base dialog's handling, and m_strSelect
    // stays as it was.
    return CDialog::OnCommand(id, code);
}
