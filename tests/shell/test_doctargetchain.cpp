// Document command targets that subsystems put in front of each other.
#include "document/qel_vzivdoc.h"
#include "shell/doctargetchain.h"
#include "shell/multidoctemplate.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Checks how command targets for a document are stacked, both within one chain table and through
// the template's global hook. Each stub target logs to the shared g_ran whatever it answers, so a
// check must clear g_ran first and can then tell which target ran, not just that one did.
std::vector<std::string> g_ran; // "name id" of every command and update handler that ran

// A target answering the ids first..last under a name.
class CNamedTarget : public platform::CCmdTarget {
public:
    CNamedTarget(std::string name, unsigned first, unsigned last)
        : m_name(std::move(name)), m_first(first), m_last(last) {}
    // An id outside the range returns false and leaves no log entry. An answered update also
    // disables the UI object, which lets a test see that the object itself reached the handler.
    bool OnCmdMsg(unsigned nID, platform::CCmdUI* pCmdUI) override {
        if (nID < m_first || nID > m_last)
            return false;
        g_ran.push_back(m_name + (pCmdUI ? " update " : " ") + std::to_string(nID));
        if (pCmdUI)
            pCmdUI->Enable(false);
        return true;
    }
    bool HasCommandHandler(unsigned nID) const override { return nID >= m_first && nID <= m_last; }

private:
    std::string m_name;
    unsigned m_first, m_last;
};

TEST(DocumentTargetChain, OwnCommandsFirstThenTheTargetBehind) {
    CQEL_VZIVDoc doc, other;
    CNamedTarget behind("behind", 2, 3);
    doctarget::CChainTable table;
    // Both ranges hold id 2, so the "own 2" case proves the order of asking. The table is handed
    // the own target, while behind is passed by plain pointer and is declared before the table so
    // that it outlives it.
    platform::CCmdTarget* chain = table.Chain(doc, std::make_unique<CNamedTarget>("own", 1, 2), &behind);
    platform::CCmdTarget* alone = table.Chain(other, std::make_unique<CNamedTarget>("own", 1, 2), nullptr);
    const struct {
        platform::CCmdTarget* target;
        unsigned id;
        const char* ran; // "" when nobody answers
    } cases[] = {{chain, 1, "own 1"}, {chain, 2, "own 2"}, {chain, 3, "behind 3"},
                 {chain, 4, ""},      {alone, 2, "own 2"}, {alone, 3, ""}};
    for (const auto& c : cases) {
        g_ran.clear();
        const bool answered = *c.ran != 0;
        EXPECT_EQ(c.target->OnCmdMsg(c.id, nullptr), answered) << c.id;
        EXPECT_EQ(c.target->HasCommandHandler(c.id), answered) << c.id;
        EXPECT_EQ(g_ran, answered ? std::vector<std::string>{c.ran} : std::vector<std::string>{}) << c.id;
    }
    g_ran.clear();
    platform::CTestCmdUI ui(3);
    EXPECT_TRUE(chain->OnCmdMsg(3, &ui));
    EXPECT_FALSE(ui.m_bEnabled);
    EXPECT_EQ(g_ran, std::vector<std::string>{"behind update 3"});
    // A document's new chain takes the place of its old one.
    CNamedTarget behindNew("new", 5, 5);
    // Id 3 was answered only by the old target behind, so its loss shows that the chain was
    // replaced and not extended.
    platform::CCmdTarget* again = table.Chain(doc, std::make_unique<CNamedTarget>("own", 1, 2), &behindNew);
    EXPECT_TRUE(again->HasCommandHandler(5));
    EXPECT_FALSE(again->HasCommandHandler(3));
}

TEST(DocumentTargetChain, LaterInstallsAskedBeforeEarlierOnes) {
    auto& hooks = CMultiDocTemplate::GetHooks();
    // The hook is global and the lambdas below capture locals by reference, so the saved value
    // must be put back before the test returns.
    const auto saved = hooks.documentTarget;
    hooks.documentTarget = nullptr;
    CQEL_VZIVDoc doc;
    std::vector<const platform::CCmdTarget*> previousSeen;
    CNamedTarget first("first", 1, 1), second("second", 1, 1);
    doctarget::InstallInFront([&](CQEL_VZIVDoc&, platform::CCmdTarget* previous) -> platform::CCmdTarget* {
        previousSeen.push_back(previous);
        return &first;
    });
    doctarget::InstallInFront([&](CQEL_VZIVDoc&, platform::CCmdTarget* previous) -> platform::CCmdTarget* {
        previousSeen.push_back(previous);
        return &second;
    });
    // A single call runs both installs, earliest first: the first returns &first, which is passed
    // as previous to the second, whose &second is the result.
    EXPECT_EQ(hooks.documentTarget(doc), &second);
    // The first install had nothing before it; the second got the first's target.
    EXPECT_EQ(previousSeen, (std::vector<const platform::CCmdTarget*>{nullptr, &first}));
    hooks.documentTarget = saved;
}

} // namespace
