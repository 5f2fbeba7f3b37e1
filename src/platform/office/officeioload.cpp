// Finding and loading the office package module (see officeio.h).
#include "platform/office/officeio.h"

#include "platform/core/module.h"

#include <cstdio>
#include <mutex>

namespace platform::office::io {
namespace {

std::mutex g_mutex;
bool g_tried = false;
const Functions* g_functions = nullptr;
std::string g_error;
std::optional<std::vector<std::string>> g_testPaths;

// Where the build wrote the module, looked in after beside the running executable.
#ifdef QEL_OFFICE_IO_BUILD_PATH
constexpr const char* kBuildPath = QEL_OFFICE_IO_BUILD_PATH;
#else
constexpr const char* kBuildPath = nullptr;
#endif

const Functions* LoadFrom(const std::vector<std::string>& paths, std::string& error) {
    return platform::LoadModule<Functions>(paths, kEntryName, kVersion,
                                           std::string("the office module ") + kModuleFile, error);
}

} // namespace

const Functions* Load(std::string* error) {
    std::lock_guard lock(g_mutex);
    if (g_testPaths) {
        std::string why;
        const Functions* f = LoadFrom(*g_testPaths, why);
        if (!f && error)
            *error = why;
        return f;
    }
    if (!g_tried) {
        g_tried = true;
        g_functions = LoadFrom(platform::ModulePaths(kModuleFile, kBuildPath), g_error);
        // The writers' own failure messages are short; the reason goes to the log once.
        if (!g_functions)
            std::fprintf(stderr, "%s\n", g_error.c_str());
    }
    if (!g_functions && error)
        *error = g_error;
    return g_functions;
}

ScopedModulePaths::ScopedModulePaths(std::vector<std::string> paths) {
    std::lock_guard lock(g_mutex);
    g_testPaths = std::move(paths);
}

ScopedModulePaths::~ScopedModulePaths() {
    std::lock_guard lock(g_mutex);
    g_testPaths.reset();
}

} // namespace platform::office::io
