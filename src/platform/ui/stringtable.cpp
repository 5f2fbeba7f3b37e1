/*
 * Keeps one process-wide table of texts by id plus an optional override, both behind one mutex.
 * Lookups ask the override first and fall back to the table. A failed lookup leaves the caller's
 * text untouched, which is why the value-returning LoadString gives an empty string.
 */
#include "platform/ui/stringtable.h"

#include <QHash>
#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
QHash<unsigned, QString>& Table() {
    static QHash<unsigned, QString> s_table;
    return s_table;
}
StringOverride& Override() {
    static StringOverride s_override;
    return s_override;
}
} // namespace

void RegisterStrings(std::initializer_list<StringEntry> entries) {
    std::lock_guard lock(g_mutex);
    for (const StringEntry& e : entries)
        Table().insert(e.nID, QString::fromUtf8(e.text));
}

void RegisterString(unsigned nID, const QString& text) {
    std::lock_guard lock(g_mutex);
    Table().insert(nID, text);
}

bool LoadResourceString(unsigned nID, QString& text) {
    std::lock_guard lock(g_mutex);
    auto it = Table().constFind(nID);
    if (it == Table().constEnd())
        return false;
    text = *it;
    return true;
}

void SetStringOverride(StringOverride fn) {
    std::lock_guard lock(g_mutex);
    Override() = std::move(fn);
}

bool LoadString(unsigned nID, QString& text) {
    // The override is copied under the lock and called after it is released: it may itself call
    // LoadResourceString, which takes the same non-recursive mutex and would otherwise deadlock.
    StringOverride fn;
    {
        std::lock_guard lock(g_mutex);
        fn = Override();
    }
    if (fn) {
        if (std::optional<QString> s = fn(nID)) {
            text = *s;
            return true;
        }
    }
    return LoadResourceString(nID, text);
}

QString LoadString(unsigned nID) {
    QString text;
    LoadString(nID, text);
    return text;
}

// For "a\nb", part 1 is "b" and part 2 is empty.
QString StringPart(const QString& text, int n) {
    const QStringList parts = text.split('\n');
    return n >= 0 && n < parts.size() ? parts[n] : QString();
}

} // namespace platform
