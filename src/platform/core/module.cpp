/*
 * Builds the list of paths where a module may lie and opens a module by path to find its entry
 * function, reporting load errors as text.
 */
#include "platform/core/module.h"

#include <dlfcn.h>
#include <unistd.h>

namespace platform {
namespace {

std::string ExecutableDir() {
    char buf[4096];
    // readlink writes no terminating zero, so the string below is built from the count it returns.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    const std::string exe(buf, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

} // namespace

std::vector<std::string> ModulePaths(const char* file, const char* buildPath) {
    std::vector<std::string> paths;
    if (const std::string dir = ExecutableDir(); !dir.empty())
        paths.push_back(dir + "/" + file);
    if (buildPath && *buildPath)
        paths.emplace_back(buildPath);
    return paths;
}

void* ModuleEntry(const std::string& path, const char* entryName, std::string& why) {
    if (access(path.c_str(), F_OK) != 0)
        return nullptr;
    // RTLD_NOW makes an unresolved function fail here with a reason instead of at its first call;
    // RTLD_LOCAL keeps the module's symbols from resolving those of libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        why = e ? e : path;
        return nullptr;
    }
    void* entry = dlsym(handle, entryName);
    if (!entry)
        why = path + " is of another build";
    return entry;
}

} // namespace platform
