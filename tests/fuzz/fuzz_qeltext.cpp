// Plain-text import on the bytes of a file.
#include "fuzz_common.h"

#include "document/fileqel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    CTestData record;
    CFileQEL importer(&record);
    (void)importer.ImportBytes(reinterpret_cast<const char*>(data), size);
    return 0;
}
