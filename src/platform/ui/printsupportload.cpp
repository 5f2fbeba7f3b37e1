// Finding and loading the print support module (see printsupport.h).
#include "platform/ui/printsupport.h"

#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace platform::printsupport {
namespace {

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
#ifdef QEL_PRINT_SUPPORT_BUILD_PATH
    paths.push_back(QEL_PRINT_SUPPORT_BUILD_PATH);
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
    error = std::string("the print support module ") + kModuleFile +
            " cannot be loaded: " + (why.empty() ? "it is neither beside the program nor in its build" : why);
    return nullptr;
}

} // namespace

const Functions* Load(std::string* error) {
    static std::once_flag once;
    static const Functions* functions = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        functions = LoadFrom(ModulePaths(), failure);
        if (!functions) // the reason goes to the log once
            std::fprintf(stderr, "%s\n", failure.c_str());
    });
    if (!functions && error)
        *error = failure;
    return functions;
}

} // namespace platform::printsupport
