#pragma once
// The program's string table: one text per id (the built-in interface texts). A text may hold a
// line break: the part before it is a command's status-bar prompt, the part after it the tooltip
// of its toolbar button. A language file can replace entries by id through the override.
//
//     RegisterStrings({{57345, "就绪"}, {32981, "撤销上一步操作\n撤销"}});
//     QString prompt = platform::StringPart(platform::LoadString(32981), 0); // "撤销上一步操作"
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

namespace platform {

struct StringEntry {
    unsigned nID;
    const char* text; // UTF-8
};

// Adds entries; a later entry for an id replaces the earlier one.
void RegisterStrings(std::initializer_list<StringEntry> entries);
void RegisterString(unsigned nID, const QString& text);

// The built-in table only. False when it has no entry nID.
bool LoadResourceString(unsigned nID, QString& text);

// Replacement texts by id (the language file in use). The function returns no value for an id it
// does not replace; an empty function removes the override.
using StringOverride = std::function<std::optional<QString>(unsigned nID)>;
void SetStringOverride(StringOverride fn);

// The override's text, else the table's. False when neither has nID.
bool LoadString(unsigned nID, QString& text);
// The same, an empty text when neither has nID.
QString LoadString(unsigned nID);

// The n-th part (from 0) of a text split at line breaks; empty when there is no such part.
QString StringPart(const QString& text, int n);

} // namespace platform
