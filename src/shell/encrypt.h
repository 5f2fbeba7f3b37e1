#pragma once
// The account values of the settings file. User names are kept in the reversible scrambled form
// (`Encrypt`/`Decrypt`); passwords are kept as salted PBKDF2-SHA256 hashes and can only be
// checked, never read back. Values written by older installations in the scrambled form are still
// accepted once, so that the program can replace them by a hash.
#include <QString>
#include <string>

// Scrambles a text: every character (its low 8 bits) becomes two capital letters.
QString Encrypt(const QString& strText);
// The inverse of Encrypt; a last unpaired letter is ignored.
QString Decrypt(const QString& strCode);

namespace accounts {

// Keys of section "UserInfo".
inline constexpr const char* kSection = "UserInfo";
inline constexpr const char* kOperatorName = "Name";
inline constexpr const char* kOperatorPassword = "Name1";
inline constexpr const char* kAdminName = "Name2";
inline constexpr const char* kAdminPassword = "Name3";
inline constexpr const char* kUnlockPassword = "Name4";
inline constexpr const char* kMissing = "NoNameFound";

// The program folder's Config.ini. Created empty with owner-only permissions when missing.
std::string SettingsPath();
// A stored value ("NoNameFound" when missing).
QString ReadValue(const char* key);

// What a typed name or password is compared as: trimmed of white space and upper-cased.
QString Canonical(const QString& strTyped);

// A new salted hash of the canonical form of `strPassword`.
QString HashPassword(const QString& strPassword);
// True when the stored value is a hash written by HashPassword.
bool IsHash(const QString& strStored);
// Checks a typed password against a stored value (a hash, or the old scrambled form; `pLegacy`
// is set when the old form matched).
bool VerifyPassword(const QString& strStored, const QString& strTyped, bool* pLegacy = nullptr);
// True when the typed user name is the stored (scrambled) one.
bool MatchName(const QString& strStored, const QString& strTyped);

// Writers; every value is the canonical form of the text. False when the file cannot be written.
bool WriteName(const char* key, const QString& strName);
bool WritePassword(const char* key, const QString& strPassword);

} // namespace accounts
