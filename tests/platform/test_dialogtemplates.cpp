// The template registry builds the tables of a source on the first lookup: what a lookup returns
// is the same as if the tables had been registered at start, before every direct registration.
#include "platform/ui/dialogtemplate.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_runs{0};

platform::DialogTemplate tpl(int id, const char* caption, int cx = 0) {
    platform::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.cx = cx;
    return t;
}

// A source with three templates; 9701 is also registered directly by the test.
void threeTemplates() {
    ++g_runs;
    for (int id : {9701, 9702, 9703})
        platform::DialogTemplates::Register(tpl(id, "表", id - 9600));
}

int g_lateRuns = 0;
void lateTemplate() {
    ++g_lateRuns;
    platform::DialogTemplates::Register(tpl(9711, "late"));
    platform::DialogTemplates::Register(tpl(9712, "source"));
}

} // namespace

TEST(DialogTemplateSource, RunsOnceOnFirstLookupAndYieldsToDirectRegistrations) {
    platform::DialogTemplates::Register(tpl(9701, "direct before"));
    platform::DialogTemplates::AddSource(&threeTemplates);
    platform::DialogTemplates::Register(tpl(9703, "direct after"));
    EXPECT_EQ(g_runs.load(), 0) << "nothing is built before a lookup";

    // Lookups from several threads at once: the source runs once and every thread sees its
    // templates whole.
    std::vector<const platform::DialogTemplate*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = platform::DialogTemplates::Find(9702); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(g_runs.load(), 1);
    for (const auto* tpl : seen) {
        ASSERT_NE(tpl, nullptr);
        EXPECT_EQ(tpl, seen[0]);
        EXPECT_EQ(tpl->cx, 102);
    }
    EXPECT_EQ(platform::DialogTemplates::Find(9701)->caption, "direct before");
    EXPECT_EQ(platform::DialogTemplates::Find(9703)->caption, "direct after");

    // A later direct registration replaces a source's template, as it replaces any other.
    platform::DialogTemplates::Register(tpl(9702, "replaced"));
    EXPECT_EQ(platform::DialogTemplates::Find(9702)->caption, "replaced");
    EXPECT_EQ(g_runs.load(), 1);
}

TEST(DialogTemplateSource, AddedAfterLookupsRunsBeforeTheNextOne) {
    EXPECT_EQ(platform::DialogTemplates::Find(9711), nullptr);
    platform::DialogTemplates::AddSource(&lateTemplate);
    platform::DialogTemplates::Register(tpl(9712, "direct"));
    const std::vector<int> ids = platform::DialogTemplates::Ids();
    EXPECT_EQ(g_lateRuns, 1);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 9711), ids.end());
    EXPECT_EQ(platform::DialogTemplates::Find(9711)->caption, "late");
    EXPECT_EQ(platform::DialogTemplates::Find(9712)->caption, "direct");
}
