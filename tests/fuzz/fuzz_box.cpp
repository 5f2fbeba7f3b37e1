// Box-layout reader on the bytes of a file.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    const std::vector<uint8_t> b = fuzz::Terminated(data, size);
    CQEL_VZIVDoc doc;
    CFileORG file;
    file.SetTestData(&doc.m_SavedData);
    (void)file.ReadBox(b.data(), size);
    return 0;
}
