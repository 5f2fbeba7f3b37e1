#pragma once
// Import of a test exported as plain text: fifteen information lines, then one line per
// reading (control load, observation time, load and up to sixteen gauges, separated by blanks).
// One object serves one import into the record it was given.
#include <cstddef>
#include <string>

class CTestData;

class CFileQEL {
public:
    CFileQEL() = default;
    explicit CFileQEL(CTestData* pTestData) : m_pTestData(pTestData) {}

    void SetTestData(CTestData* pTestData) { m_pTestData = pTestData; }

    // Reads the file at the path into the record: 1 read, 0 refused (not opened, 15 lines or
    // fewer, information line 12 without a blank), kNotAText for bytes that are no test text at
    // all (zero bytes in them, lines of which not one is a reading, far larger than any test).
    // A refused file leaves the record as it was.
    int ImportText(const std::string& strPath);
    static constexpr int kNotAText = -4;
    // The same on the file's bytes in memory.
    int ImportBytes(const char* pData, std::size_t nSize);

    // Removes the blanks at the end of a line of narrow (one byte per character) text and
    // decodes it from the ANSI code page into UTF-8, in place.
    static void TrimRightBlanks(std::string& strLine);
    // Converts a zero-terminated narrow text from the ANSI code page into strOut; returns the
    // number of characters including the terminator, 0 for a null input.
    static int NarrowToText(const char* pNarrow, std::string& strOut);

    CTestData* m_pTestData = nullptr;
};
