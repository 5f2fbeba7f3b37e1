/*
 * Replaces typing with modal pop-ups while touch mode is on. A dialog's command handler asks
 * IsTouchFocus whether to open one; the Run functions then take the focus off the control, show
 * the pad or choice popup and return the text or select the entry. InstallGridHooks and
 * InstallSetupHooks hand the same pop-ups to the grids and setup dialogs as callbacks. These
 * callbacks read the touch mode at each call, so switching it needs no new installation.
 */
#include "shell/touchinput.h"
#include "shell/dlgselpiledata.h"

#include "grid/gridctrl.h"
#include "setup/setupui.h"
#include "shell/langfile.h"
#include "shell/dlg_select.h"
#include "shell/inputtimedlg.h"
#include "shell/mymbox.h"
#include "shell/inputnumdlg.h"
#include "shell/inputstrdlg.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"

namespace touch {

namespace {
// A function-local static is built at first use, so it is ready even if called while other globals
// are still being initialised.
std::function<bool()>& source() {
    static std::function<bool()> s;
    return s;
}
} // namespace

bool IsSoftKeyboardOn() {
    // A source that has been set wins over the main frame; without either, touch mode counts as
    // off.
    if (source())
        return source()();
    CMainFrame* frame = theApp.GetMainFrame();
    return frame && frame->m_bSoftKeyboard;
}

void SetSoftKeyboardSource(std::function<bool()> s) {
    source() = std::move(s);
}

bool IsTouchFocus(int code) {
    // The code is compared first, so other notifications do not query the touch mode.
    return (code == EN_SETFOCUS || code == CBN_SETFOCUS) && IsSoftKeyboardOn();
}

namespace {
// Shared body of the number and text pads. nullopt means a missing control or a pad not closed
// with OK; an OK with an empty value returns an empty string, which callers must tell apart from
// nullopt.
template <class Pad>
std::optional<QString> runPad(CDialog* dlg, int id, const QString& title, const QRect& rcBeside = {}) {
    CDlgItem* item = dlg->GetDlgItem(id);
    if (!item)
        return std::nullopt;
    const QRect rc = rcBeside.isEmpty() ? item->GetWindowRect() : rcBeside;
    // The focus leaves the edit before the pad opens. Otherwise the edit could get it back when
    // the pad closes, and that focus notification would open the pad again.
    dlg->SetFocus();
    Pad pad(dlg->GetSafeHwnd());
    pad.m_rcCtrl = rc;
    pad.m_strTitle = title;
    pad.m_strValue.clear();
    if (pad.DoModal() != IDOK)
        return std::nullopt;
    return pad.m_strValue;
}
} // namespace

std::optional<QString> RunNumPad(CDialog* dlg, int id, const QString& title) {
    return runPad<CInputNumDlg>(dlg, id, title);
}

std::optional<QString> RunNumPad(CDialog* dlg, int id, const QString& title, const QRect& rcBeside) {
    return runPad<CInputNumDlg>(dlg, id, title, rcBeside);
}

std::optional<QString> RunTextPad(CDialog* dlg, int id, const QString& title) {
    return runPad<CInputStrDlg>(dlg, id, title);
}

bool RunChoice(CDialog* dlg, int id, const QString& title) {
    CDlgItem* item = dlg->GetDlgItem(id);
    if (!item)
        return false;
    const QRect rc = item->GetWindowRect();
    dlg->SetFocus();
    CDlg_Select popup(dlg->GetSafeHwnd());
    popup.m_rcCtrl = rc;
    popup.SetTitle(title);
    // Entries beyond the popup's slots are not offered: with sixteen slots, a list of 20 shows its
    // first 16.
    const int count = std::min(item->GetCount(), static_cast<int>(CDlg_Select::kItems));
    for (int k = 0; k < count; ++k)
        popup.m_strItem[k] = item->GetLBText(k);
    if (popup.DoModal() != IDOK)
        return false;
    // The popup returns text, not an index, so of several entries with the same text the first is
    // selected.
    for (int k = 0; k < item->GetCount(); ++k) {
        if (item->GetLBText(k) == popup.m_strSelect) {
            item->SetCurSel(k);
            // Sent even when the chosen entry was already the selected one.
            dlg->SendNotify(id, CBN_SELCHANGE);
            return true;
        }
    }
    return false;
}

void InstallGridHooks() {
    GridShellHooks hooks;
    hooks.softKeyboard = [] { return IsSoftKeyboardOn(); };
    hooks.runKeypad = [](QWidget* parent, const QRect& rcCtrl, bool bTime, QString& strValue) {
        // The grid gives the cell in the parent's coordinates, while the pad is placed on the
        // screen. Without a parent the rectangle is used as it is.
        const QRect rcScreen(parent ? parent->mapToGlobal(rcCtrl.topLeft()) : rcCtrl.topLeft(), rcCtrl.size());
        if (bTime) {
            CInputTimeDlg pad(parent);
            pad.m_strTime = strValue; // the cell's time
            // strValue is written only after OK, here and for the number pad, so a cancelled pad
            // leaves the caller's value untouched.
            if (pad.DoModal() != IDOK)
                return IDCANCEL;
            strValue = pad.m_strTime;
            return IDOK;
        }
        CInputNumDlg pad(parent);
        pad.m_rcCtrl = rcScreen;
        pad.m_strValue.clear();
        if (pad.DoModal() != IDOK)
            return IDCANCEL;
        strValue = pad.m_strValue;
        return IDOK;
    };
    hooks.messageBox = [](QWidget* parent, const QString& text, const QString& caption, unsigned style) {
        return CMyMBox(text, caption, style, -1, parent).DoModal();
    };
    CGridCtrl::SetShellHooks(std::move(hooks));
}

void InstallSetupHooks() {
    setupui::SetSoftKeyboardSource([] { return IsSoftKeyboardOn(); });
    setupui::SetNumPad([](CDialog* dlg, int id) { return RunNumPad(dlg, id, QString()); });
    // Unlike RunChoice, this offers the caller's items and returns the chosen text without
    // changing the control. A missing control only leaves the popup's rectangle unset.
    setupui::SetChoice([](CDialog* dlg, int id, const QStringList& items,
                          const QString& title) -> std::optional<QString> {
        CDlgItem* item = dlg->GetDlgItem(id);
        CDlg_Select popup(dlg->GetSafeHwnd());
        if (item)
            popup.m_rcCtrl = item->GetWindowRect();
        popup.SetTitle(title);
        const int count = std::min(static_cast<int>(items.size()), static_cast<int>(CDlg_Select::kItems));
        for (int k = 0; k < count; ++k)
            popup.m_strItem[k] = items[k];
        // An OK without a selection counts as cancelled.
        if (popup.DoModal() != IDOK || popup.m_strSelect.isEmpty())
            return std::nullopt;
        return popup.m_strSelect;
    });
    setupui::SetTranslator([](CDialog* dlg, int id) { TranslateDialog(dlg, static_cast<unsigned>(id)); });
    setupui::SetTitledPad([](CDialog* dlg, int id, const QString& title, bool numeric) {
        return numeric ? RunNumPad(dlg, id, title) : RunTextPad(dlg, id, title);
    });
    setupui::SetFreeBoxesSource([] {
        std::vector<setupui::FreeBox> boxes;
        // Starts without a mutex and takes g_csNodeIO only if it exists. The lock lasts until the
        // return, so it covers the whole walk over the table.
        std::unique_lock<std::recursive_mutex> lock;
        if (g_csNodeIO)
            lock = std::unique_lock(*g_csNodeIO);
        // A box is free when no document is attached to its node.
        for (const DocAddrInfo& node : theApp.m_NodeTable)
            if (!node.m_pDoc)
                boxes.push_back({static_cast<uint32_t>(node.m_nDeviceId), node.m_nAddr});
        return boxes;
    });
    setupui::SetFirstDocumentSource([]() -> CQEL_VZIVDoc* {
        if (!theApp.m_pDocTemplate)
            return nullptr;
        const auto docs = theApp.m_pDocTemplate->GetDocuments();
        return docs.empty() ? nullptr : docs.front();
    });
    setupui::SetPileDataChoice([](CDialog* dlg, const QStringList& items) {
        CDlgSelPileData choice(dlg ? dlg->GetSafeHwnd() : nullptr);
        choice.m_Choices = items;
        choice.DoModal();
        // The result rests on m_strSel, not on how the dialog was closed: with items A and B and
        // nothing selected, A is returned.
        return choice.m_strSel.isEmpty() && !items.isEmpty() ? items.front() : choice.m_strSel;
    });
}

} // namespace touch
