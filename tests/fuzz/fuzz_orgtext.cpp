// ORG text-block reader (a box file is handed on by path).
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    const std::vector<uint8_t> b = fuzz::Terminated(data, size);
    const std::string path = fuzz::InputFile(data, size);
    CQEL_VZIVDoc doc;
    CFileORG file;
    file.SetTestData(&doc.m_SavedData);
    (void)file.ReadOrgText(b.data(), size, path, &doc);
    return 0;
}
