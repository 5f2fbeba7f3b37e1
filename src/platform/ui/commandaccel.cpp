/*
 * Keeps accelerator tables by id in one process-wide map behind a mutex; RegisterAccelTable fills
 * it and CFrameWnd::LoadAccelTable reads it through FindAccelTable.
 */
#include "platform/ui/commandaccel.h"

#include <map>
#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
std::map<unsigned, AccelResource>& Tables() {
    static std::map<unsigned, AccelResource> s_tables;
    return s_tables;
}
} // namespace

void RegisterAccelTable(AccelResource resource) {
    std::lock_guard lock(g_mutex);
    const unsigned id = resource.nID;
    Tables()[id] = std::move(resource);
}

const AccelResource* FindAccelTable(unsigned nID) {
    std::lock_guard lock(g_mutex);
    auto it = Tables().find(nID);
    // Adding other ids does not move a map entry, so the pointer stays valid.
    return it == Tables().end() ? nullptr : &it->second;
}

} // namespace platform
