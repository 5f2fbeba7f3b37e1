// Finding and loading the print support module (see printsupport.h).
#include "platform/ui/printsupport.h"

#include "platform/core/module.h"

#include <cstdio>
#include <mutex>

namespace platform::printsupport {
namespace {

// Where the build wrote the module, looked in after beside the running executable.
#ifdef QEL_PRINT_SUPPORT_BUILD_PATH
constexpr const char* kBuildPath = QEL_PRINT_SUPPORT_BUILD_PATH;
#else
constexpr const char* kBuildPath = nullptr;
#endif

const Functions* LoadFrom(const std::vector<std::string>& paths, std::string& error) {
    return platform::LoadModule<Functions>(paths, kEntryName, kVersion,
                                           std::string("the print support module ") + kModuleFile, error);
}

} // namespace

const Functions* Load(std::string* error) {
    static std::once_flag once;
    static const Functions* functions = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        functions = LoadFrom(platform::ModulePaths(kModuleFile, kBuildPath), failure);
        if (!functions) // the reason goes to the log once
            std::fprintf(stderr, "%s\n", failure.c_str());
    });
    if (!functions && error)
        *error = failure;
    return functions;
}

} // namespace platform::printsupport
