#include "record/xmldoc.h"

#include "platform/core/replacefile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <sys/stat.h>
#include <thread>

void CXmlDoc::CreateDocument() {
    m_doc.reset();
    m_root = pugi::xml_node();
    m_current = pugi::xml_node();
    m_added.clear();
    auto decl = m_doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
}

void CXmlDoc::CreateRoot(const std::string& name, const std::string& ns) {
    m_root = m_doc.append_child(name.c_str());
    if (!ns.empty())
        m_root.append_attribute("xmlns") = ns.c_str();
}

void CXmlDoc::AddElement(const std::string& name, const std::string& value) {
    if (m_root.empty()) // a history that could not be read: start a new one
        CreateRoot("ArrayOfRecord", "");
    m_current = m_root.append_child(name.c_str());
    m_added.push_back(m_current);
    if (!value.empty())
        m_current.append_child(pugi::node_pcdata).set_value(value.c_str());
}

void CXmlDoc::AddSubElement(const std::string& name, const std::string& value) {
    if (m_current.empty())
        return;
    auto child = m_current.append_child(name.c_str());
    child.append_child(pugi::node_pcdata).set_value(value.c_str());
}

namespace {
constexpr qint64 kLockWaitMs = 10000;
// Taking a lock creates its file and writes the holder's id into it at once: a lock file that
// still holds no id after this long was left by a run that died in between.
constexpr qint64 kIdlessLockStaleMs = 1000;
constexpr int kLockPollMs = 20;

// Takes the history's lock, waiting at most kLockWaitMs for a live holder. A lock whose holder
// is gone is taken over at once: QLockFile does so when the file names a process that no longer
// runs; a file without an id is taken over once it is older than kIdlessLockStaleMs (it is
// removed only while no process holds it open under its lock).
bool TakeLock(QLockFile& lock, const QString& name) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (lock.tryLock(0))
            return true;
        if (lock.error() != QLockFile::LockFailedError)
            return false; // a folder that takes no lock file
        qint64 pid = 0;
        QString host, app;
        if (!lock.getLockInfo(&pid, &host, &app)) {
            const QFileInfo info(name);
            const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
            if (info.exists() && age > kIdlessLockStaleMs && lock.removeStaleLockFile())
                continue;
        }
        if (waited.elapsed() >= kLockWaitMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kLockPollMs));
    }
}
} // namespace

bool CXmlDoc::Save(const std::string& path) {
    // Two runs of the program may share the history: each adds its own entries to what the file
    // holds now, one run at a time.
    // A history name that something other than a file has (a FIFO, a folder) is left alone.
    if (platform::files::IsNonRegular(path))
        return false;
    const QString lockName = QString::fromStdString(path + ".lock");
    QLockFile lock(lockName);
    // Without the lock (a folder that takes no lock file, a holder that keeps it too long, a lock
    // name that something other than a file has) the save goes on alone.
    if (!platform::files::IsNonRegular(path + ".lock"))
        TakeLock(lock, lockName);
    pugi::xml_document current;
    bool merged = false;
    if (m_strDamagedFile != path) {
        std::string bytes;
        const bool read = platform::files::ReadRegularFile(path, bytes) == platform::files::ReadOutcome::Ok;
        const auto result = read ? current.load_buffer(bytes.data(), bytes.size(),
                                                       pugi::parse_default | pugi::parse_declaration)
                                 : pugi::xml_parse_result();
        if (result && current.document_element()) {
            for (const pugi::xml_node& entry : m_added)
                current.document_element().append_copy(entry);
            merged = true;
        } else if (QFile::exists(QString::fromStdString(path))) {
            m_strDamagedFile = path; // damaged since it was read: kept aside like one read damaged
        }
    }
    const pugi::xml_document& whole = merged ? current : m_doc;
    std::ostringstream out;
    whole.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    platform::files::ReplaceFile file(path);
    if (!file.Open() || !file.Write(out.str()))
        return false;
    if (!m_strDamagedFile.empty() && m_strDamagedFile == path) {
        // The new history is whole in its temporary file before the unreadable one is copied
        // aside, and the copy is whole before the new one replaces it: at no moment is there
        // no history, nor is the unreadable one lost.
        std::string damaged;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            // The copy is as private as the history it keeps.
            struct stat mode {};
            const bool haveMode = ::fstat(::fileno(f), &mode) == 0;
            char buffer[16384];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                damaged.append(buffer, n);
            const bool failed = std::ferror(f) != 0;
            std::fclose(f);
            if (failed || !haveMode ||
                !platform::files::WriteFileReplacing(path + ".bad", damaged, nullptr, &mode))
                return false;
        } else if (errno != ENOENT) {
            return false;
        }
    }
    if (!file.Commit())
        return false;
    m_strDamagedFile.clear();
    if (merged) {
        const bool lastAdded = !m_added.empty() && m_current == m_added.back();
        m_doc.reset(current);
        m_root = m_doc.document_element();
        m_current = lastAdded ? m_root.last_child() : pugi::xml_node();
    }
    m_added.clear();
    return true;
}

bool CXmlDoc::Load(const std::string& path) {
    m_doc.reset();
    m_root = pugi::xml_node();
    m_current = pugi::xml_node();
    m_added.clear();
    std::string bytes;
    const platform::files::ReadOutcome read = platform::files::ReadRegularFile(path, bytes);
    if (read == platform::files::ReadOutcome::Ok) {
        const auto result =
            m_doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_declaration);
        if (result) {
            m_root = m_doc.document_element();
            if (!m_root.empty())
                return true;
        }
    }
    // A file that does not parse is kept aside at the next save; something that is no file (a
    // FIFO, a folder) is never opened and never replaced.
    if (read != platform::files::ReadOutcome::NotRegular && QFile::exists(QString::fromStdString(path)))
        m_strDamagedFile = path;
    CreateDocument();
    CreateRoot("ArrayOfRecord", "");
    return false;
}

int CXmlDoc::EntryCount() const {
    int n = 0;
    for (auto child = m_root.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            ++n;
    return n;
}
