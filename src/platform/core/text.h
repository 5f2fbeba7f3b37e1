#pragma once
// Narrow texts of files, settings and packets are GBK (code page 936); inside the program text
// is UTF-8 in std::string and QString in widgets. Number texts follow the C library.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// GBK bytes to UTF-8. A byte sequence that is not GBK becomes U+FFFD; never throws.
std::string GbkToUtf8(std::string_view gbk);

// Opens the calling thread's converters between GBK and UTF-8 and has each convert a character:
// a thread otherwise pays for that on its first conversions (some 40 microseconds, inside the
// first file it reads).
void OpenConverters();

// True when every byte is below 0x80: the same text in GBK and UTF-8.
bool IsAscii(std::string_view s);
// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF). Text in GBK beyond ASCII practically never is.
bool IsUtf8(std::string_view s);
// UTF-8 to GBK. A character GBK cannot hold becomes '?'.
std::string Utf8ToGbk(std::string_view utf8);
// UTF-8 to GBK; nothing when a character has no GBK form (or the UTF-8 is malformed).
std::optional<std::string> Utf8ToGbkExact(std::string_view utf8);

// Length of the longest prefix of the GBK text `gbk` that is at most `maxBytes` long and does
// not end inside a double-byte character.
std::size_t GbkPrefixLength(std::string_view gbk, std::size_t maxBytes);

// A fixed-width byte field of a file or packet: the UTF-8 text converted to GBK, cut on a
// character boundary to at most `width` bytes (`width - 1` when `terminated`, so one NUL
// always follows), the rest filled with `pad`.
std::string ToFixedField(std::string_view utf8, std::size_t width, char pad = '\0', bool terminated = false);
// Reads a fixed-width GBK field: bytes up to the first NUL (or the width), converted to UTF-8.
// `trimPad` removes trailing pad characters (blanks) as well.
std::string FromFixedField(const char* data, std::size_t width, bool trimPad = false);

// Length of a UTF-8 text in characters as a wide text counts them (UTF-16 units; a character
// outside the Basic Multilingual Plane counts 2).
std::size_t CharCount(std::string_view utf8);
// The first `count` characters (counted as CharCount does) of a UTF-8 text; never cuts a
// character in half.
std::string LeftChars(std::string_view utf8, std::size_t count);

// printf-style formatting into a std::string ("%.8f", "%d", "%.*f" ...), C locale.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// atof/atoi semantics: leading white space, then the longest leading decimal number; no number
// gives 0. Always the C locale's decimal point. Hexadecimal, "inf" and "nan" are not numbers here.
// LeadingInt saturates at the limits of a 32-bit int, as atoi does.
double LeadingDouble(std::string_view s);
long LeadingInt(std::string_view s);

} // namespace platform::text
