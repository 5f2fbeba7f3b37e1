/*
 * Passes a command or update request along the active targets until one has a matching map entry.
 * Execution first runs the update handler on a recording item, and a command it disables never
 * reaches its own handler.
 */
#include "platform/ui/command.h"

#include <algorithm>

namespace platform {

void CCmdUI::Enable(bool bOn) {
    // Set here and not in DoEnable, so item kinds need not do it; DoUpdate relies on it.
    m_bEnableChanged = true;
    DoEnable(bOn);
}

void CCmdUI::SetCheck(int nCheck) {
    DoSetCheck(nCheck);
}

void CCmdUI::SetRadio(bool bOn) {
    DoSetRadio(bOn);
}

void CCmdUI::SetText(const QString& text) {
    DoSetText(text);
}

const CCmdMap::Entry* CCmdMap::Find(unsigned nID, bool bUpdate) const {
    // A derived table is searched completely before its base, so a derived range 100 to 200 wins
    // over a base entry for 150.
    for (const CCmdMap* map = this; map; map = map->m_pBase) {
        for (const Entry& e : map->m_entries) {
            if (e.bUpdate == bUpdate && nID >= e.nFirst && nID <= e.nLast)
                return &e;
        }
    }
    return nullptr;
}

bool CCmdTarget::OnCmdMsg(unsigned nID, CCmdUI* pCmdUI) {
    const CCmdMap::Entry* e = GetCommandMap().Find(nID, pCmdUI != nullptr);
    if (!e)
        return false;
    e->fn(*this, nID, pCmdUI);
    return true;
}

bool CCmdTarget::HasCommandHandler(unsigned nID) const {
    return GetCommandMap().Find(nID, false) != nullptr;
}

const CCmdMap& CCmdTarget::GetCommandMap() const {
    // Has no base and no entries, which ends every lookup that reaches it.
    static const CCmdMap s_empty(nullptr, {});
    return s_empty;
}

std::vector<CCmdTarget*> CCmdChain::Targets() const {
    std::vector<CCmdTarget*> out;
    for (CCmdTarget* t : {pView, pDocument, pChildFrame, pMainFrame, pApp}) {
        // An object filling two places keeps only the earlier one.
        if (t && std::find(out.begin(), out.end(), t) == out.end())
            out.push_back(t);
    }
    return out;
}

namespace {
CCmdTarget* g_pAppTarget = nullptr;
}

void SetAppCmdTarget(CCmdTarget* pApp) {
    g_pAppTarget = pApp;
}

CCmdTarget* GetAppCmdTarget() {
    return g_pAppTarget;
}

bool RouteCommand(const CCmdChain& chain, unsigned nID) {
    for (CCmdTarget* t : chain.Targets()) {
        if (t->OnCmdMsg(nID, nullptr))
            return true;
    }
    return false;
}

bool RouteUpdate(const CCmdChain& chain, CCmdUI& cmdUI) {
    for (CCmdTarget* t : chain.Targets()) {
        if (t->OnCmdMsg(cmdUI.m_nID, &cmdUI))
            return true;
    }
    return false;
}

bool HasCommandHandler(const CCmdChain& chain, unsigned nID) {
    for (CCmdTarget* t : chain.Targets()) {
        if (t->HasCommandHandler(nID))
            return true;
    }
    return false;
}

bool DoUpdate(const CCmdChain& chain, CCmdUI& cmdUI, bool bDisableIfNoHandler) {
    // Id 0 counts as handled and the item stays untouched.
    if (cmdUI.m_nID == 0)
        return true;
    // An item may be updated repeatedly; a flag left from the last time would suppress the default
    // below.
    cmdUI.m_bEnableChanged = false;
    const bool bHandled = RouteUpdate(chain, cmdUI);
    if (bDisableIfNoHandler && !cmdUI.m_bEnableChanged)
        cmdUI.Enable(HasCommandHandler(chain, cmdUI.m_nID));
    return bHandled;
}

bool ExecuteCommand(const CCmdChain& chain, unsigned nID) {
    // Starts enabled, so a command without an update handler still runs.
    CTestCmdUI state(nID);
    RouteUpdate(chain, state);
    if (!state.m_bEnabled)
        return false;
    return RouteCommand(chain, nID);
}

} // namespace platform
