#include "platform/ui/dialogtemplate.h"

#include <atomic>
#include <mutex>

namespace platform {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<int, DialogTemplate> templates; // node-based: pointers stay valid across inserts
    std::vector<DialogTemplates::Source> sources; // not yet run
    std::atomic<bool> hasSources{false};
    std::mutex loading; // held while the sources run: other lookups wait for their templates
};
Registry& registry() {
    static Registry r;
    return r;
}

// The templates the sources running on this thread register; null when no source runs here.
thread_local std::map<int, DialogTemplate>* t_loaded = nullptr;

// Runs the sources added since the last lookup. Their templates fill the ids that nobody has
// registered directly: a direct registration wins whether it came before or after them. The
// flag stays up until their templates are in, so a lookup meanwhile waits for them.
void runSources() {
    auto& r = registry();
    if (!r.hasSources.load(std::memory_order_acquire) || t_loaded)
        return;
    std::lock_guard running(r.loading);
    std::vector<DialogTemplates::Source> sources;
    {
        std::lock_guard lock(r.mutex);
        sources.swap(r.sources);
    }
    std::map<int, DialogTemplate> loaded;
    t_loaded = &loaded;
    for (DialogTemplates::Source source : sources)
        source();
    t_loaded = nullptr;
    std::lock_guard lock(r.mutex);
    for (auto& [id, tpl] : loaded)
        r.templates.try_emplace(id, std::move(tpl));
    // a source added while these ran keeps the flag up for the next lookup
    r.hasSources.store(!r.sources.empty(), std::memory_order_release);
}
} // namespace

const DlgItemTemplate* DialogTemplate::Item(int ctlId) const {
    for (const auto& item : items)
        if (item.id == ctlId)
            return &item;
    return nullptr;
}

void DialogTemplates::Register(DialogTemplate tpl) {
    if (t_loaded) {
        const int id = tpl.id;
        t_loaded->insert_or_assign(id, std::move(tpl));
        return;
    }
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.templates.insert_or_assign(tpl.id, std::move(tpl));
}

void DialogTemplates::AddSource(Source source) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.sources.push_back(source);
    r.hasSources.store(true, std::memory_order_release);
}

const DialogTemplate* DialogTemplates::Find(int id) {
    runSources();
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.templates.find(id);
    return it == r.templates.end() ? nullptr : &it->second;
}

std::vector<int> DialogTemplates::Ids() {
    runSources();
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<int> ids;
    for (const auto& [id, tpl] : r.templates)
        ids.push_back(id);
    return ids;
}

} // namespace platform
