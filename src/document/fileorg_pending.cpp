// Readers of the other generations until their layouts are built: nothing is read.
#include "document/fileorg.h"

int CFileORG::ReadVZ6(const uint8_t*, std::size_t, CQEL_VZIVDoc*, bool) { return 0; }
int CFileORG::ReadOrgText(const uint8_t*, std::size_t, const std::string&, CQEL_VZIVDoc*) { return 0; }
int CFileORG::ParseBoxFile(const std::string&) { return 0; }
int CFileORG::WriteVZ6File(const std::string&, CQEL_VZIVDoc*, bool) { return -1; }
