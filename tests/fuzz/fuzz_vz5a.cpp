// VZ5A reader: both variants, both attempts, header check included.
#include "fuzz_common.h"

#include "platform/core/text.h"

#include <cstring>

// Runs the input through the VZ5A reader once with bSave set and once clear, each on a fresh
// document, then builds file bytes from the result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    const std::vector<uint8_t> b = fuzz::Terminated(data, size);
    // strlen stops inside b, even when the input holds no zero byte, because Terminated appended
    // one.
    const std::string leading = platform::text::GbkToUtf8(std::string_view(
        reinterpret_cast<const char*>(b.data()), std::strlen(reinterpret_cast<const char*>(b.data()))));
    for (bool bSave : {true, false}) {
        CQEL_VZIVDoc doc;
        CFileORG file;
        file.SetTestData(&doc.m_SavedData);
        for (int attempt = 1; attempt <= 2; ++attempt)
            if (file.ReadVZ5A(b.data(), size, leading, &doc, bSave, attempt) != CFileORG::kRetry)
                break;
        doc.m_TestData = doc.m_SavedData;
        (void)file.BuildVZ5ABytes(&doc, bSave); // whatever was read can be written
    }
    return 0;
}
