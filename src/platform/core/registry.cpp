/*
 * Keeps integers, strings, the recent-file list and the MDI background settings in the user's
 * QSettings store. Calls open their own settings object and address values as "section/key", so no
 * state is shared between them here. Value writers end in Finish(), which turns the sync status
 * into their result. Changes to the recent list read it whole, edit it in memory and write it
 * back, and report no failure.
 */
#include "platform/core/registry.h"

#include "platform/core/platform.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace platform::registry {

namespace {
// The length is passed because a string_view need not end in a null character.
QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// QSettings takes '/' as its group separator, so the section becomes a group; a slash inside
// either name would nest deeper.
QString Key(std::string_view section, std::string_view key) {
    return Q(section) + QLatin1Char('/') + Q(key);
}

// One settings object per call: cheap, and safe from any thread.
QSettings Settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kOrganisation);
}

// The sync must come first: only then does the status tell whether the pending values reached the
// file.
bool Finish(QSettings& s) {
    s.sync();
    return s.status() == QSettings::NoError;
}

// `i` counts from 0 but stored names from 1: 0 gives "File1".
QString RecentKey(int i) {
    return QStringLiteral("%1/File%2").arg(kRecentFileSection).arg(i + 1);
}

QStringList ReadRecent(QSettings& s, int nMax) {
    QStringList list;
    for (int i = 0; i < nMax; ++i) {
        // Gaps close up: with only File1 and File3 stored, the list has two entries.
        QString name = s.value(RecentKey(i)).toString();
        if (!name.isEmpty())
            list << name;
    }
    return list;
}

// Slots past the list's end are removed, or old entries would come back: two names with `nMax` 4
// clear File3 and File4.
void WriteRecent(QSettings& s, const QStringList& list, int nMax) {
    for (int i = 0; i < nMax; ++i) {
        if (i < list.size())
            s.setValue(RecentKey(i), list[i]);
        else
            s.remove(RecentKey(i));
    }
    s.sync();
}
} // namespace

int GetProfileInt(std::string_view section, std::string_view key, int nDefault) {
    QSettings s = Settings();
    bool ok = false;
    int value = s.value(Key(section, key)).toInt(&ok);
    return ok ? value : nDefault;
}

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view strDefault) {
    QSettings s = Settings();
    QVariant value = s.value(Key(section, key));
    // A stored empty string is returned as such; only an absent value gives the default.
    return value.isValid() ? value.toString().toStdString() : std::string(strDefault);
}

bool WriteProfileInt(std::string_view section, std::string_view key, int nValue) {
    QSettings s = Settings();
    s.setValue(Key(section, key), nValue);
    return Finish(s);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value) {
    QSettings s = Settings();
    s.setValue(Key(section, key), Q(value));
    return Finish(s);
}

std::vector<std::string> GetRecentFiles(int nMax) {
    QSettings s = Settings();
    std::vector<std::string> out;
    for (const QString& name : ReadRecent(s, nMax))
        out.push_back(name.toStdString());
    return out;
}

void AddRecentFile(std::string_view path, int nMax) {
    if (path.empty() || nMax <= 0)
        return;
    QString name = QFileInfo(Q(path)).absoluteFilePath();
    QSettings s = Settings();
    QStringList list = ReadRecent(s, nMax);
    // With `nMax` 4, adding C to A B C D gives C A B D, and adding E gives E A B C.
    list.removeAll(name);
    list.prepend(name);
    while (list.size() > nMax)
        list.removeLast();
    WriteRecent(s, list, nMax);
}

void RemoveRecentFile(int index, int nMax) {
    QSettings s = Settings();
    QStringList list = ReadRecent(s, nMax);
    if (index < 0 || index >= list.size())
        return;
    list.removeAt(index);
    WriteRecent(s, list, nMax);
}

MdiClientSettings ReadMdiClientSettings(quint32 crDefaultBkColor) {
    MdiClientSettings m;
    m.nDisplayMode = GetProfileInt(kMdiClientSection, "DisplayMode", 0);
    m.nOriginX = GetProfileInt(kMdiClientSection, "OriginX", 0);
    m.nOriginY = GetProfileInt(kMdiClientSection, "OriginY", 0);
    // Colours are stored as signed: 0xFFFFFFFF is written as -1 and cast back here.
    m.crBkColor = quint32(GetProfileInt(kMdiClientSection, "BkColor", int(crDefaultBkColor)));
    m.strFileName = GetProfileString(kMdiClientSection, "FileName", "");
    return m;
}

bool WriteMdiClientSettings(const MdiClientSettings& m) {
    QSettings s = Settings();
    const QString g = QString::fromUtf8(kMdiClientSection) + QLatin1Char('/');
    s.setValue(g + "DisplayMode", m.nDisplayMode);
    s.setValue(g + "BkColor", int(m.crBkColor));
    s.setValue(g + "FileName", Q(m.strFileName));
    s.setValue(g + "OriginX", m.nOriginX);
    s.setValue(g + "OriginY", m.nOriginY);
    return Finish(s);
}

} // namespace platform::registry
