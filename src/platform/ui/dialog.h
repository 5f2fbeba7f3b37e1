#pragma once
// Dialogs built at run time from resource templates. A CDialog is a data holder with no window
// until DoModal (modal) or Create (a child page inside another window, or a modeless window);
// its controls are addressed by their numeric ids, data moves between members and controls
// through DoDataExchange, and control notifications reach handlers mapped by id.
#include "platform/ui/dialogtemplate.h"
#include "platform/ui/messagebox.h"

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QDialog;
class CDialog;
class CDataExchange;

// Notification codes a control sends with its id (the second argument of CDialog::OnCommand).
inline constexpr int BN_CLICKED = 0;
inline constexpr int BN_SETFOCUS = 6;
inline constexpr int BN_KILLFOCUS = 7;
inline constexpr int EN_SETFOCUS = 0x100;
inline constexpr int EN_KILLFOCUS = 0x200;
inline constexpr int EN_CHANGE = 0x300;
inline constexpr int CBN_SELCHANGE = 1;
inline constexpr int CBN_DBLCLK = 2;
inline constexpr int CBN_SETFOCUS = 3;
inline constexpr int CBN_KILLFOCUS = 4;
inline constexpr int CBN_EDITCHANGE = 5;
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int LBN_DBLCLK = 2;
inline constexpr int LBN_SETFOCUS = 4;
inline constexpr int LBN_KILLFOCUS = 5;
inline constexpr int TCN_SELCHANGE = -551;

// Scroll-bar actions (CDialog::OnVScroll / OnHScroll).
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_ENDSCROLL = 8;

// Check states.
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;

// Keyboard messages given to CDialog::PreTranslateMessage.
inline constexpr int WM_KEYDOWN = 0x100;
inline constexpr int WM_CHAR = 0x102;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_ESCAPE = 0x1B;

// A key on its way to a control. WM_KEYDOWN carries a virtual key (VK_RETURN, VK_ESCAPE,
// VK_TAB, VK_BACK, '0'-'9' and 'A'-'Z' for those keys, otherwise 0); WM_CHAR carries the typed
// character (8 for backspace). A handler may change `wParam` and return false: the dialog then
// processes the changed key (VK_RETURN turned into VK_TAB moves the focus on).
struct MSG {
    int message = 0;
    int wParam = 0;
    int ctrlId = 0;            // id of the control the key is aimed at; 0 for the dialog itself
    QWidget* target = nullptr; // the widget the key is aimed at
    bool shift = false;
    bool control = false;
};

// Notifications by kind, for the handler map (the same for every control kind).
enum class Notify { Changed, Clicked, SelChange, SetFocus, KillFocus, EditChange, DblClk };

// Handle of one control of a dialog's window. Valid while the window exists; every call on a
// control that no longer exists does nothing and returns an empty value.
class CDlgItem {
public:
    CDlgItem() = default;
    CDlgItem(CDialog* dlg, int id) : m_pDlg(dlg), m_nId(id) {}
    int GetDlgCtrlID() const { return m_nId; }
    platform::CtlKind Kind() const;
    QWidget* widget() const; // the Qt widget (nullptr without a window)
    CDialog* dialog() const { return m_pDlg; }
    explicit operator bool() const { return widget() != nullptr; }

    // Text of any control (edit, label, button, group box, combo edit part or selection).
    // Setting an edit's text from code sends EN_CHANGE, except during UpdateData.
    void SetWindowText(const QString& text);
    QString GetWindowText() const;
    int GetWindowTextLength() const;

    void EnableWindow(bool enable = true);
    bool IsWindowEnabled() const;
    void ShowWindow(bool show); // SW_SHOW / SW_HIDE
    bool IsWindowVisible() const;
    void SetFocus();
    bool HasFocus() const; // the control is the focus child of its window
    void SetFont(const QFont& font);
    QFont GetFont() const;
    // Rectangle of the control in screen coordinates, and in the client coordinates of its
    // dialog; MoveWindow takes client coordinates in pixels.
    QRect GetWindowRect() const;
    QRect GetClientRectInDialog() const;
    void MoveWindow(const QRect& rc);

    // Buttons.
    void SetCheck(int state);
    int GetCheck() const;
    void Click(); // as if the user clicked it: the check changes and BN_CLICKED is sent

    // Edits.
    void SetReadOnly(bool readOnly = true);
    bool IsReadOnly() const;
    void LimitText(int maxChars);    // 0: no limit
    void SetSel(int start, int end); // end -1: to the end; SetSel(n, n) puts the caret
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const QString& text);

    // Combo boxes and list boxes. Indexes from 0; -1 (CB_ERR) when none.
    int AddString(const QString& text);               // sorted position with ctl::Sort
    int InsertString(int index, const QString& text); // -1 appends; never sorts
    int DeleteString(int index);                      // remaining count, -1 for a wrong index
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index); // from code: no CBN_SELCHANGE; -1 clears; returns -1 for a wrong index
    QString GetLBText(int index) const;
    int FindStringExact(int startAfter, const QString& text) const; // case-insensitive
    int FindString(int startAfter, const QString& text) const;      // case-insensitive prefix
    int SelectString(int startAfter, const QString& text);          // prefix; selects it
    void SetItemData(int index, qint64 data);
    qint64 GetItemData(int index) const;

    // Tab controls.
    int InsertItem(int index, const QString& text);
    bool DeleteItem(int index);
    void DeleteAllItems();
    int GetItemCount() const;
    QString GetItemText(int index) const;
    // (GetCurSel / SetCurSel above serve tab controls too; SetCurSel sends no TCN_SELCHANGE.)

    // Scroll bars and progress bars.
    void SetScrollRange(int minPos, int maxPos);
    void GetScrollRange(int& minPos, int& maxPos) const;
    int SetScrollPos(int pos); // returns the previous position
    int GetScrollPos() const;
    void SetRange(int lower, int upper); // progress
    int SetPos(int pos);                 // progress; returns the previous position
    int GetPos() const;

private:
    CDialog* m_pDlg = nullptr;
    int m_nId = 0;
};

class CDialog {
public:
    // `nIDTemplate` names the template in DialogTemplates; `pParent` owns the window when shown
    // (nullptr: the application's active window).
    explicit CDialog(int nIDTemplate, QWidget* pParent = nullptr);
    CDialog(int nIDTemplate, CDialog* pParent);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Builds the window, runs OnInitDialog and the modal loop; returns the EndDialog code
    // (IDOK 1, IDCANCEL 2, ...) or -1 when the template does not exist. Any thread: a worker
    // runs it on the UI thread and waits. In tests the next scripted answer drives it.
    virtual int DoModal();
    // Builds the window as a child of `parentWidget` (child templates: a page hosted in another
    // window, hidden until ShowWindow unless the template says visible) or as a modeless window.
    // Runs OnInitDialog. Returns false when the template does not exist.
    bool Create(QWidget* parentWidget);
    bool Create(CDlgItem* hostControl);
    void DestroyWindow();
    bool IsWindow() const;
    // Ends a modal loop with `code`; for a page or modeless window it hides it.
    void EndDialog(int code);

    // Members to controls (false) or controls to members (true). Control notifications are not
    // sent while it runs. Returns false when a field was refused (its message was shown and the
    // focus put on it).
    bool UpdateData(bool bSaveAndValidate = true);

    CDlgItem* GetDlgItem(int id);
    std::vector<int> GetControlIds() const; // ids of the template, in template order
    void SetDlgItemText(int id, const QString& text);
    QString GetDlgItemText(int id) const;
    // Empties the field `id` that held a secret and overwrites `value`, the text read from it:
    // the field lets its copy go first, so that `value` is the buffer's last holder and is
    // overwritten in place.
    void ForgetSecretField(int id, QString& value);
    void SetDlgItemInt(int id, long value, bool bSigned = true);
    // The leading integer of the text ("12abc" gives 12); *pTrans false when none.
    long GetDlgItemInt(int id, bool* pTrans = nullptr, bool bSigned = true) const;
    void CheckDlgButton(int id, int state);
    int IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId) const; // 0 when none

    // The dialog window itself.
    QWidget* GetSafeHwnd() const; // nullptr without a window
    int GetTemplateId() const { return m_nIDTemplate; }
    const platform::DialogTemplate* GetTemplate() const;
    void SetWindowText(const QString& title);
    QString GetWindowText() const;
    void EnableWindow(bool enable = true);
    void ShowWindow(bool show);
    bool IsWindowVisible() const;
    void SetFocus(); // focus to the dialog itself (no control keeps it)
    void GotoDlgCtrl(CDlgItem* item);
    void NextDlgCtrl();          // as Tab
    void PrevDlgCtrl();          // as Shift+Tab
    int GetFocusId() const;      // id of the control with the focus in this window; 0 none
    QRect GetWindowRect() const; // screen coordinates
    QRect GetClientRect() const;
    void MoveWindow(const QRect& rc); // in the parent's coordinates (screen for windows)
    // A window: its outer frame (title bar included) goes to `frameTopLeft` on the screen and
    // its client area gets `clientSize`; the window system adds the title bar and borders.
    void MoveWindowFrame(const QPoint& frameTopLeft, const QSize& clientSize);
    void CenterWindow(QWidget* within = nullptr);
    // Dialog units to pixels with this dialog's font (as the window is laid out).
    QRect MapDialogRect(const QRect& dlu) const;
    QFont GetFont() const;

    // Timers: OnTimer(id) every `ms` milliseconds while the window exists.
    int SetTimer(int id, int ms);
    bool KillTimer(int id);

    // Delivers a notification as a control would (used by controls and by tests).
    void SendNotify(int id, int code);
    // The key path of the window: PreTranslateMessage of this dialog and of the dialogs it is
    // hosted in, then the dialog keys (Enter, Escape, Tab). Returns true when the key was used.
    bool RouteKey(MSG& msg);

protected:
    // Called after the window and its controls exist; the default runs UpdateData(false).
    // Return false when the handler has set the focus itself.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    // Default: UpdateData(true) and, when it succeeds, EndDialog(IDOK).
    virtual void OnOK();
    virtual void OnCancel();
    // The close box; the default sends IDCANCEL.
    virtual void OnClose();
    // Every key aimed at this window's controls first comes here; return true to eat it.
    virtual bool PreTranslateMessage(MSG* pMsg);
    // Every notification and command: the default runs the mapped handler, else IDOK and
    // IDCANCEL clicks run OnOK and OnCancel. Return true when handled.
    virtual bool OnCommand(int id, int code);
    virtual void OnTimer(int id);
    virtual void OnVScroll(int sbCode, int pos, CDlgItem* scrollBar);
    virtual void OnHScroll(int sbCode, int pos, CDlgItem* scrollBar);
    // Builds a control of kind Custom; the default makes an empty widget.
    virtual QWidget* CreateCustomControl(const platform::DlgItemTemplate& item, QWidget* parent);
    // Called before the window is destroyed.
    virtual void OnDestroy();

    // The handler map: `On(1267, Notify::Clicked, [this] { OnCheckEquation(); });`
    void On(int id, Notify what, std::function<void()> handler);
    void OnRange(int firstId, int lastId, Notify what, std::function<void(int id)> handler);

    int m_nIDTemplate;
    QPointer<QWidget> m_pParentWnd;
    CDialog* m_pParentDlg = nullptr;

private:
    friend class CDlgItem;
    friend class CDataExchange;
    struct Window;
    bool build(QWidget* parentWidget, bool child);
    void destroy(bool now);
    int runModal();
    int runScripted();
    // Enter, Escape and Tab as a dialog treats them. A form laid as a child in a window that is
    // no dialog (a view's form) is not ended by Enter or Escape: they reach it only as commands
    // it maps, and otherwise go on to the focused control.
    void dispatchDialogKey(MSG& msg);
    bool mapsClick(int id) const; // a handler is mapped for a click of id
    void moveFocus(bool forward);
    void NextDlgCtrlFirst();
    Notify notifyOf(int id, int code) const;

    struct Mapped {
        int first, last;
        Notify what;
        std::function<void(int)> fn;
    };
    std::vector<Mapped> m_handlers;
    std::unique_ptr<Window> m_wnd;
    std::map<int, std::unique_ptr<CDlgItem>> m_items;
    int m_nLockout = 0; // notifications are dropped while > 0
    int m_nModalResult = -1;
    bool m_bEnded = false;
};
