/*
 * Wipes the bytes of text buffers before they are released, and switches the process's dumpable
 * mark off and back on around a scope.
 */
#include "platform/core/secret.h"

#include <cstring>
#include <sys/prctl.h>

namespace platform::secret {

void Scrub(std::string& text) {
    if (!text.empty())
        ::explicit_bzero(text.data(), text.size());
    text.clear();
}

void Scrub(QString& text) {
    if (!text.isEmpty() && !text.isDetached())
        text = QString(); // shared: the other copy keeps the buffer; this one only lets it go
    if (!text.isEmpty())
        ::explicit_bzero(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

void Scrub(QByteArray& bytes) {
    if (!bytes.isEmpty() && !bytes.isDetached())
        bytes = QByteArray();
    if (!bytes.isEmpty())
        ::explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.clear();
}

NoDumpScope::NoDumpScope() {
    m_nWasDumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
    // A failed query gives -1 and a process already undumpable gives 0; both leave the mark alone
    // here and in the destructor. So of nested scopes only the outermost restores it.
    if (m_nWasDumpable > 0)
        ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

NoDumpScope::~NoDumpScope() {
    if (m_nWasDumpable > 0)
        ::prctl(PR_SET_DUMPABLE, m_nWasDumpable, 0, 0, 0);
}

bool Dumpable() {
    return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) > 0;
}

} // namespace platform::secret
