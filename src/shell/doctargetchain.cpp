/*
 * Links command targets per document, so that a command reaches the newest target first and the
 * older one only if that declines it.
 */
#include "shell/doctargetchain.h"

#include "shell/multidoctemplate.h"

namespace doctarget {

bool CChainTarget::OnCmdMsg(unsigned nID, platform::CCmdUI* pCmdUI) {
    return m_first->OnCmdMsg(nID, pCmdUI) || (m_next && m_next->OnCmdMsg(nID, pCmdUI));
}

bool CChainTarget::HasCommandHandler(unsigned nID) const {
    return m_first->HasCommandHandler(nID) || (m_next && m_next->HasCommandHandler(nID));
}

platform::CCmdTarget* CChainTable::Chain(const CQEL_VZIVDoc& doc, std::unique_ptr<platform::CCmdTarget> first,
                                         platform::CCmdTarget* next) {
    auto& slot = m_chains[&doc];
    // Destroys this document's former chain together with its first target.
    slot = std::make_unique<CChainTarget>(std::move(first), next);
    return slot.get();
}

void InstallInFront(std::function<platform::CCmdTarget*(CQEL_VZIVDoc&, platform::CCmdTarget*)> target) {
    auto& docHooks = CMultiDocTemplate::GetHooks();
    // Copied before the hook is overwritten: reading the hook inside the lambda would make it call
    // itself.
    auto previous = docHooks.documentTarget;
    docHooks.documentTarget = [previous, target = std::move(target)](CQEL_VZIVDoc& doc) {
        return target(doc, previous ? previous(doc) : nullptr);
    };
}

} // namespace doctarget
