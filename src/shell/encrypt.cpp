#include "shell/encrypt.h"

#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/core/secret.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Key bytes of the scrambled form, used in turn.
constexpr unsigned char kKey[4] = {0x1D, 0x52, 0x37, 0x0B};

constexpr const char* kHashTag = "pbkdf2-sha256";
// The only count the program writes, and so the only one a stored hash is checked with: a file
// edited to another count (a huge one would hold a login for minutes) holds no valid hash.
constexpr int kIterations = 60000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// PBKDF2 with HMAC-SHA256: one block suffices for the 32 bytes of the hash.
QByteArray derive(const QString& canonical, const QByteArray& salt, int iterations) {
    static_assert(kHashBytes == 32, "one HMAC-SHA256 block");
    QByteArray key = canonical.toUtf8();
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    platform::secret::Scrub(key);
    mac.addData(salt);
    mac.addData(QByteArray("\0\0\0\1", 4)); // block number 1, big-endian
    QByteArray u = mac.result();
    QByteArray t = u;
    char* out = t.data();
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        const char* next = u.constData();
        for (int k = 0; k < kHashBytes; ++k)
            out[k] = static_cast<char>(out[k] ^ next[k]);
    }
    return t;
}

// Equal-time comparison of two byte strings.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

QString Encrypt(const QString& strText) {
    QString out;
    out.reserve(strText.size() * 2);
    for (qsizetype i = 0; i < strText.size(); ++i) {
        const unsigned b = (strText[i].unicode() & 0xFFu) + kKey[i % 4];
        const unsigned v = b % 256;
        out += QChar('A' + v / 26);
        out += QChar('A' + v % 26);
    }
    return out;
}

QString Decrypt(const QString& strCode) {
    QString out;
    for (qsizetype i = 0, k = 0; i + 1 < strCode.size(); i += 2, ++k) {
        const int b = (strCode[i].unicode() - 'A') * 26 + (strCode[i + 1].unicode() - 'A');
        out += QChar(static_cast<char16_t>(((b - kKey[k % 4]) % 256 + 256) % 256));
    }
    return out;
}

namespace accounts {

std::string SettingsPath() {
    const std::string path = platform::paths::ProgramDir() + "Config.ini";
    // The accounts live here: a new file is readable by its owner only.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0)
        ::close(fd);
    return path;
}

QString ReadValue(const char* key) {
    return QString::fromStdString(platform::GetPrivateProfileString(kSection, key, kMissing, SettingsPath()));
}

QString Canonical(const QString& strTyped) {
    return strTyped.trimmed().toUpper();
}

QString HashPassword(const QString& strPassword) {
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    QString canonical = Canonical(strPassword);
    const QByteArray hash = derive(canonical, salt, kIterations);
    platform::secret::Scrub(canonical);
    const auto b64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;
    return QStringLiteral("$%1$%2$%3$%4")
        .arg(QLatin1String(kHashTag))
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64(b64)), QString::fromLatin1(hash.toBase64(b64)));
}

bool IsHash(const QString& strStored) {
    return strStored.startsWith(QStringLiteral("$%1$").arg(QLatin1String(kHashTag)));
}

bool VerifyPassword(const QString& strStored, const QString& strTyped, bool* pLegacy) {
    if (pLegacy)
        *pLegacy = false;
    if (IsHash(strStored)) {
        const QStringList parts = strStored.split('$');
        // "", tag, iterations, salt, hash
        if (parts.size() != 5)
            return false;
        bool ok = false;
        const int iterations = parts[2].toInt(&ok);
        if (!ok || iterations != kIterations)
            return false;
        const auto b64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;
        const auto salt = QByteArray::fromBase64Encoding(parts[3].toLatin1(), b64);
        const auto hash = QByteArray::fromBase64Encoding(parts[4].toLatin1(), b64);
        if (!salt || !hash || hash.decoded.size() != kHashBytes)
            return false;
        QString canonical = Canonical(strTyped);
        const bool match = sameBytes(derive(canonical, salt.decoded, iterations), hash.decoded);
        platform::secret::Scrub(canonical);
        return match;
    }
    // The old reversible form: never matches the missing-key text, which has lower-case letters.
    if (strStored.isEmpty() || strStored == QLatin1String(kMissing))
        return false;
    QString canonical = Canonical(strTyped);
    QString scrambled = Encrypt(canonical);
    const bool match = scrambled == strStored;
    platform::secret::Scrub(canonical);
    platform::secret::Scrub(scrambled);
    if (pLegacy)
        *pLegacy = match;
    return match;
}

bool MatchName(const QString& strStored, const QString& strTyped) {
    return Encrypt(Canonical(strTyped)) == strStored;
}

namespace {
// The file the accounts are written into: made readable by its owner only first (a file of an
// older installation may be readable by all), so that the rewritten file keeps that mode.
std::string OwnerOnlySettingsPath() {
    const std::string path = SettingsPath();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
        (void)::chmod(path.c_str(), st.st_mode & 0700);
    return path;
}
} // namespace

bool WriteName(const char* key, const QString& strName) {
    return platform::WritePrivateProfileString(kSection, key, Encrypt(Canonical(strName)).toStdString(),
                                               OwnerOnlySettingsPath());
}

bool WritePassword(const char* key, const QString& strPassword) {
    return platform::WritePrivateProfileString(kSection, key, HashPassword(strPassword).toStdString(),
                                               OwnerOnlySettingsPath());
}

} // namespace accounts
