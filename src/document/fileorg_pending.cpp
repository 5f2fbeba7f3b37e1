// Placeholders, replaced by the readers and writer of the other layouts once they are linked in:
// until then nothing of those layouts is read or written.
#include "document/fileorg.h"

#define QEL_PLACEHOLDER __attribute__((weak))

QEL_PLACEHOLDER int CFileORG::ReadVZ6(const uint8_t*, std::size_t, CQEL_VZIVDoc*, bool) { return 0; }
QEL_PLACEHOLDER int CFileORG::ReadOrgText(const uint8_t*, std::size_t, const std::string&, CQEL_VZIVDoc*) { return 0; }
QEL_PLACEHOLDER int CFileORG::ParseBoxFile(const std::string&) { return 0; }
QEL_PLACEHOLDER int CFileORG::ReadBox(const uint8_t*, std::size_t) { return 0; }
QEL_PLACEHOLDER int CFileORG::WriteVZ6File(const std::string&, CQEL_VZIVDoc*, bool) { return -1; }
QEL_PLACEHOLDER std::string CFileORG::BuildVZ6Bytes(CQEL_VZIVDoc*, bool) { return {}; }
