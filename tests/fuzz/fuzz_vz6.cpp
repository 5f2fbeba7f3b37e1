// VZ6 reader, then the writer over what was read.
#include "fuzz_common.h"

// Reads the input as VZ6 with bSave set and then clear, each on a fresh document, and builds file
// bytes only where the reader returned 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    const std::vector<uint8_t> b = fuzz::Terminated(data, size);
    for (bool bSave : {true, false}) {
        CQEL_VZIVDoc doc;
        doc.m_nVZ6Mode = 1;
        CFileORG file;
        file.SetTestData(&doc.m_SavedData);
        if (file.ReadVZ6(b.data(), size, &doc, bSave) == 1) {
            doc.m_TestData = doc.m_SavedData;
            (void)file.BuildVZ6Bytes(&doc, bSave);
        }
    }
    return 0;
}
