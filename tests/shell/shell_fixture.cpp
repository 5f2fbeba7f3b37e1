/*
 * Turns UTF-8 test text into GBK files on disk, creating missing folders first.
 */
#include "shell_fixture.h"

#include "platform/core/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void ShellTest::WriteFile(const QString& path, const std::string& utf8) const {
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::string crlf;
    for (char c : utf8) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    QFile f(path);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const std::string gbk = platform::text::Utf8ToGbk(crlf);
    f.write(gbk.data(), static_cast<qint64>(gbk.size()));
}
