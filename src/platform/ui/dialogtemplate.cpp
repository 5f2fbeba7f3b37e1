#include "platform/ui/dialogtemplate.h"

#include <mutex>

namespace platform {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<int, DialogTemplate> templates; // node-based: pointers stay valid across inserts
};
Registry& registry() {
    static Registry r;
    return r;
}
} // namespace

const DlgItemTemplate* DialogTemplate::Item(int ctlId) const {
    for (const auto& item : items)
        if (item.id == ctlId)
            return &item;
    return nullptr;
}

void DialogTemplates::Register(DialogTemplate tpl) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.templates.insert_or_assign(tpl.id, std::move(tpl));
}

const DialogTemplate* DialogTemplates::Find(int id) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.templates.find(id);
    return it == r.templates.end() ? nullptr : &it->second;
}

std::vector<int> DialogTemplates::Ids() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<int> ids;
    for (const auto& [id, tpl] : r.templates)
        ids.push_back(id);
    return ids;
}

} // namespace platform
