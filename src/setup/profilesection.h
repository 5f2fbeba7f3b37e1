#pragma once
// Typed values of one section of a settings file: integers as "%d", floats as "%.8f".
#include <string>

namespace setupini {

struct ProfileSection {
    const char* name;

    void WriteInt(const char* key, int value, const std::string& path) const;
    void WriteFloat(const char* key, float value, const std::string& path) const;
    int ReadInt(const char* key, int def, const std::string& path) const;
    // The text under key (def when absent) read as a float; 0 when it is no number.
    float ReadFloat(const char* key, const char* def, const std::string& path) const;
};

} // namespace setupini
