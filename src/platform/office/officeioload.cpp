// Finding and loading the office package module (see officeio.h).
#include "platform/office/officeio.h"

#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace platform::office::io {
namespace {

std::mutex g_mutex;
bool g_tried = false;
const Functions* g_functions = nullptr;
std::string g_error;
std::optional<std::vector<std::string>> g_testPaths;

std::string ExecutableDir() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    const std::string exe(buf, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

// Only fixed places: beside the running executable, then where the build wrote it.
std::vector<std::string> ModulePaths() {
    std::vector<std::string> paths;
    if (const std::string dir = ExecutableDir(); !dir.empty())
        paths.push_back(dir + "/" + kModuleFile);
#ifdef QEL_OFFICE_IO_BUILD_PATH
    paths.push_back(QEL_OFFICE_IO_BUILD_PATH);
#endif
    return paths;
}

const Functions* LoadFrom(const std::vector<std::string>& paths, std::string& error) {
    std::string why;
    for (const std::string& path : paths) {
        if (access(path.c_str(), F_OK) != 0)
            continue;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = dlerror();
            why = e ? e : path;
            continue;
        }
        // The module stays loaded for the rest of the process.
        auto entry = reinterpret_cast<EntryFunction>(dlsym(handle, kEntryName));
        const Functions* f = entry ? entry() : nullptr;
        if (f && f->version == kVersion && f->size == sizeof(Functions))
            return f;
        why = path + " is of another build";
    }
    error = std::string("the office module ") + kModuleFile + " cannot be loaded: " +
            (why.empty() ? "it is neither beside the program nor in its build" : why);
    return nullptr;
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
        g_functions = LoadFrom(ModulePaths(), g_error);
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
