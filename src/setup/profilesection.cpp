/*
 * Converts numbers to and from the text of a settings file, with each call going straight to the
 * file at `path` under the section `name`.
 */
#include "setup/profilesection.h"

#include "platform/core/profile.h"
#include "platform/core/text.h"
#include "record/mathoperation.h"

namespace setupini {

void ProfileSection::WriteInt(const char* key, int value, const std::string& path) const {
    platform::WritePrivateProfileString(name, key, platform::text::Format("%d", value), path);
}

void ProfileSection::WriteFloat(const char* key, float value, const std::string& path) const {
    // 162.17f is written as "162.16999817", the nearest float to eight decimals.
    platform::WritePrivateProfileString(name, key, platform::text::Format("%.8f", double(value)), path);
}

int ProfileSection::ReadInt(const char* key, int def, const std::string& path) const {
    return platform::GetPrivateProfileInt(name, key, def, path);
}

float ProfileSection::ReadFloat(const char* key, const char* def, const std::string& path) const {
    float value = 0.0f;
    // A default is text too and goes through the same parsing as a stored value.
    StrToFloat(platform::GetPrivateProfileString(name, key, def, path, 260), value);
    return value;
}

} // namespace setupini
