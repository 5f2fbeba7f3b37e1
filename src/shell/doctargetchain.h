#pragma once
// Document command targets that a subsystem puts in front of those installed before it: the
// subsystem's own commands are asked first, then the target that was there already.
#include "platform/ui/command.h"

#include <functional>
#include <map>
#include <memory>

class CQEL_VZIVDoc;

namespace doctarget {

// Asks `first`, then `next` (may be null), for a command or its update.
class CChainTarget : public platform::CCmdTarget {
public:
    CChainTarget(std::unique_ptr<platform::CCmdTarget> first, platform::CCmdTarget* next)
        : m_first(std::move(first)), m_next(next) {}
    bool OnCmdMsg(unsigned nID, platform::CCmdUI* pCmdUI) override;
    bool HasCommandHandler(unsigned nID) const override;

private:
    std::unique_ptr<platform::CCmdTarget> m_first;
    platform::CCmdTarget* m_next;
};

// One chain per document. A document's new chain replaces the one before; the entry of a closed
// document is replaced when a new document takes its place.
class CChainTable {
public:
    // `first` in front of `next` as the document's target; the table owns the chain.
    platform::CCmdTarget* Chain(const CQEL_VZIVDoc& doc, std::unique_ptr<platform::CCmdTarget> first,
                                platform::CCmdTarget* next);

private:
    std::map<const CQEL_VZIVDoc*, std::unique_ptr<CChainTarget>> m_chains;
};

// From now on the document template takes `target(doc, previous)` as a document's command
// target, where `previous` is what the hooks installed before gave (null when none was).
void InstallInFront(std::function<platform::CCmdTarget*(CQEL_VZIVDoc&, platform::CCmdTarget*)> target);

// A target of class T (made from the document's address) in front of `next`, chained in the
// one table kept for T.
template <class T> platform::CCmdTarget* ChainInFront(CQEL_VZIVDoc& doc, platform::CCmdTarget* next) {
    static CChainTable targets;
    return targets.Chain(doc, std::make_unique<T>(&doc), next);
}

// InstallInFront with a target of class T. Each installation keeps its own chains: installing
// again never frees a chain that the chains of the first installation still lead to.
template <class T> void InstallInFront() {
    auto table = std::make_shared<CChainTable>();
    InstallInFront([table](CQEL_VZIVDoc& doc, platform::CCmdTarget* next) -> platform::CCmdTarget* {
        return table->Chain(doc, std::make_unique<T>(&doc), next);
    });
}

} // namespace doctarget
