#pragma once
// Keeping a secret that the user typed (a password) out of what the process leaves behind: its
// copies are overwritten before they are released, and while it is held the process writes no
// core dump.
#include <QByteArray>
#include <QString>
#include <string>

namespace platform::secret {

// Overwrites the characters with zeros (a write the compiler keeps) and empties the text. A
// QString or QByteArray whose buffer is shared with another copy is scrubbed in its own buffer
// only: release the other copies first.
void Scrub(std::string& text);
void Scrub(QString& text);
void Scrub(QByteArray& bytes);

// While an object lives the process is marked not dumpable: no core dump is written and other
// processes of the user cannot read its memory. The mark it had before comes back at the end.
class NoDumpScope {
public:
    NoDumpScope();
    ~NoDumpScope();
    NoDumpScope(const NoDumpScope&) = delete;
    NoDumpScope& operator=(const NoDumpScope&) = delete;

private:
    int m_nWasDumpable = -1;
};

// Whether the process is marked dumpable now.
bool Dumpable();

} // namespace platform::secret
