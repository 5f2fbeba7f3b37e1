#pragma once
// The files mapped into this process, as /proc/self/maps lists them: a test that a library is
// loaded only on first use looks for its name here before and after.
#include <fstream>
#include <sstream>
#include <string>

inline std::string MappedFiles() {
    std::ifstream in("/proc/self/maps");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
