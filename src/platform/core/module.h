#pragma once
// Modules the program loads at first use (shared libraries of its own build that alone link a
// large library). A module is looked for only in fixed places, and its entry function gives a
// table of functions that carries the version and size of the build that made it.
#include <string>
#include <vector>

namespace platform {

// The places a module is looked for, in order: beside the running executable, then buildPath
// (where the build wrote it; empty: none).
std::vector<std::string> ModulePaths(const char* file, const char* buildPath);

// Opens the module at path and finds its entry; null, with the reason in why, when the file is
// missing (why unchanged), cannot be loaded or has no such entry. A module stays loaded.
void* ModuleEntry(const std::string& path, const char* entryName, std::string& why);

// The table of the first module among paths whose entry gives a table of this build's version
// and size; null, with "<what> cannot be loaded: <reason>" in error, when none does.
template <class Functions>
const Functions* LoadModule(const std::vector<std::string>& paths, const char* entryName, int version,
                            const std::string& what, std::string& error) {
    using Entry = const Functions* (*)();
    std::string why;
    for (const std::string& path : paths) {
        void* entry = ModuleEntry(path, entryName, why);
        if (!entry)
            continue;
        const Functions* f = reinterpret_cast<Entry>(entry)();
        if (f && f->version == version && f->size == sizeof(Functions))
            return f;
        why = path + " is of another build";
    }
    error = what + " cannot be loaded: " +
            (why.empty() ? std::string("it is neither beside the program nor in its build") : why);
    return nullptr;
}

} // namespace platform
