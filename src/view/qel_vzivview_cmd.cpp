// The view's commands: its command map, the right-click Edit popup of the detail table, the
// selection of a table row from a picked curve point and the long press on the form.
#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "platform/ui/command.h"
#include "platform/ui/commandmdi.h"
#include "platform/ui/menu.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"
#include "view/viewcolumns.h"

#include <QPoint>
#include <cmath>

// The edit commands' entries are in the view's one command table (qel_vzivview_layout.cpp).

namespace view {
PopupHooks& GetPopupHooks() {
    static PopupHooks hooks;
    return hooks;
}
} // namespace view

namespace {
constexpr unsigned kLiveGreyed[] = {32981, 32828, 32988, 32819, 32947, 32820, 32823,
                                    32822, 32943, 32945, 32989, 32953, 32979};
constexpr unsigned kEditEnabled[] = {32828, 32988, 32819, 32947, 32820, 32823, 32943, 32945, 32989, 32953};
} // namespace

bool CQEL_VZIVView::IsPopupCommandEnabled(unsigned nID) {
    CQEL_VZIVDoc* doc = m_pDocument;
    if (doc->m_bLiveTest && doc->m_bTestStarted) {
        if (nID == 32977)
            return true;
        for (unsigned id : kLiveGreyed)
            if (id == nID)
                return false;
        return true;
    }
    for (unsigned id : kEditEnabled)
        if (id == nID)
            return true;
    switch (nID) {
    case 32822:
        return doc->m_InitSetDlg.m_nExpType != 3;
    case 32981:
        return !doc->m_Undo.m_Order.empty();
    case 32979:
        return CanAddUnloadData();
    case 32977:
        return false;
    default:
        return true;
    }
}

bool CQEL_VZIVView::RunPopupCommand(unsigned nID) {
    switch (nID) {
    case 32981:
        m_pDocument->OnEditUndo();
        return true;
    case 32828:
    case 32988:
    case 32945:
    case 32989:
    case 32819:
    case 32943:
    case 32947:
    case 32820:
    case 32823:
    case 32822:
    case 32979:
        return OnCmdMsg(nID, nullptr);
    case 32953:
    case 32977: {
        // Curve translation and the recording-sheet generator answer along the chain the menu
        // bar's commands take: the document's command target is its frame's, which carries the
        // generator, not the bare document.
        platform::CCmdChain chain;
        chain.pView = this;
        chain.pDocument = m_pDocument;
        if (auto* frame = qobject_cast<platform::CMDIChildWnd*>(parentWidget())) {
            if (platform::CCmdTarget* target = frame->GetActiveDocumentTarget())
                chain.pDocument = target;
            chain.pChildFrame = frame;
        }
        return platform::RouteCommand(chain, nID);
    }
    default:
        return false;
    }
}

void CQEL_VZIVView::OnGridPopupMenu(QPoint ptScreen) {
    if (!m_bTableShown[0])
        return;
    // The Edit popup of the document menu: position 1 (the menu bar holds no system menu here).
    platform::CMenu bar;
    if (CMainFrame* main = theApp.GetMainFrame())
        bar = main->GetMenu();
    platform::CMenu owned;
    if (!bar.IsValid() || bar.GetMenuItemCount() < 2) {
        owned = platform::CMenu::LoadMenu(theApp.m_nLanguage == 1 ? 200 : 129, this);
        bar = owned;
    }
    platform::CMenu edit = bar.GetSubMenu(1);
    if (!edit.IsValid())
        return;
    for (int i = 0; i < edit.GetMenuItemCount(); ++i) {
        const unsigned id = edit.GetMenuItemID(i);
        if (id == 0 || id == platform::kMenuNone)
            continue;
        edit.EnableMenuItem(id, platform::mf::ByCommand | (IsPopupCommandEnabled(id) ? platform::mf::Enabled
                                                                                     : platform::mf::Grayed));
    }
    auto& hooks = view::GetPopupHooks();
    const unsigned chosen = hooks.track ? hooks.track(edit, ptScreen) : edit.TrackPopupMenu(ptScreen);
    if (chosen != 0 && IsPopupCommandEnabled(chosen))
        RunPopupCommand(chosen);
    if (owned.IsValid())
        owned.DestroyMenu();
}

// ---- a picked curve point selects its table row ----

void CQEL_VZIVView::OnCurveSelPoint(int nTable, int nIndex) {
    CQEL_VZIVDoc* doc = m_pDocument;
    if (!doc->m_bAnalysisDoc || nIndex < 0)
        return;
    if (nTable == 1) {
        SelectTableTab(1);
        if (m_pGridSummary && nIndex + 2 < m_pGridSummary->GetRowCount())
            m_pGridSummary->SelectRows(CCellID(nIndex + 2, 1));
        return;
    }
    SelectTableTab(0);
    if (!m_pGridDetail)
        return;
    int line = nIndex;
    int nPreRows = 0; // the "Y" rows listed above the readings
    {
        auto lock = doc->m_TestData.Lock();
        nPreRows = int(doc->m_TestData.m_vRawData.size());
    }
    if (doc->IsHorizontalCyclicTest()) {
        auto lock = doc->m_TestData.Lock();
        const auto& rows = doc->m_TestData.m_vData;
        const bool zero = doc->m_SensorSetDlg.m_bShowZeroMinute != 0;
        int count = -1;
        line = -1;
        for (int i = 0; i < int(rows.size()); ++i) {
            const bool point =
                !zero ||
                (i != 0 && (i == int(rows.size()) - 1 ||
                            std::fabs(rows[i].m_fControlLoad - rows[i + 1].m_fControlLoad) >= 0.01f));
            if (point && ++count == nIndex) {
                line = i;
                break;
            }
        }
        if (line < 0)
            return;
    }
    if (line + 2 + nPreRows < m_pGridDetail->GetRowCount()) {
        m_pGridDetail->SelectRows(CCellID(line + 2 + nPreRows, 1));
        m_pGridDetail->ScrollToRow(line + nPreRows);
    }
}

// ---- long press on the form ----

void CQEL_VZIVView::OnLButtonDown() {
    m_bButtonHeld = 1;
    m_nHeldTicks = 0;
}

void CQEL_VZIVView::OnLButtonUp() {
    m_bButtonHeld = 0;
    m_nHeldTicks = 0;
}
