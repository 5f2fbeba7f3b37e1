#pragma once
// The test-file object of a document: reads every binary and block-structured test-file
// generation into the document and its record, and writes the VZ5A and VZ6 layouts.
//
// Readers take the whole file into memory and check every count, offset and length against
// the size of the file before they use it; a damaged file gives its failure code and is never
// read past its end. Writers build the whole file in memory and replace the target through a
// temporary file in the same folder (WriteFileReplacing), so a failed write leaves the old file.
#include "platform/core/paths.h"
#include "record/recordtypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CQEL_VZIVDoc;
class CTestData;
class CByteReader;

// The files without a binary header come from the old instruments and from text exports: the
// text-block layout holds at most 100000 rows (with its log about 13 MB); the old boxes and a
// text export of as many readings stay well below this size. A larger file without a binary
// header is no test and is refused from its size, before it is read.
inline constexpr std::int64_t kMaxUnmarkedTestFileBytes = std::int64_t{64} << 20;
// Whether the leading bytes of a file mark one of the binary layouts (VZ5A, VZ6 or the debug
// "VZIV" files), whose readers check every count against the file's length.
bool HasBinaryTestMark(std::string_view leading);
// Whether the path names a file that is neither a regular file nor a folder (links followed): a
// FIFO, a device or a socket is no test file, and opening one for reading may wait for ever or
// read without end.
bool IsSpecialFile(const std::string& strPath);
// Readings of any instrument lie far inside this bound (loads in kN, gauges in mm); a value
// beyond it, or one that is no number, is no reading.
inline constexpr float kMaxInstrumentValue = 1.0e6f;

class CFileORG {
public:
    CFileORG();
    virtual ~CFileORG();
    CFileORG(const CFileORG&) = delete;
    CFileORG& operator=(const CFileORG&) = delete;

    // Opens the file, classifies it by its leading text and reads it with its generation's
    // reader. Results: 1 read (also a VZ6-marked file that is not "QEL"/"qel": nothing read);
    // 0 not opened (after a message), empty or refused; -1 "VZIV"/"vziv" files; -2 no known
    // generation with bSave; -3 a VZ5A or VZ6 header that fails its check; kNotATestFile.
    // bSave: true for document files (".QEL"), false for ".ORG" files.
    virtual int ParseORG(std::string strPath, CQEL_VZIVDoc* pDoc, bool bSave);
    // The file cannot be a test of any layout: not a regular file, bytes of another program
    // (neither a text-block file nor a box file: a header date or record no box writes), or far
    // larger than the test its own header describes. Nothing is read into the record.
    static constexpr int kNotATestFile = -4;

    // Writers. bSave true: the document-save variant; false: the autosave variant.
    // Return 0 when the file was written, -1 when it could not be (the old file is kept).
    int WriteVZ5AFile(const std::string& strPath, CQEL_VZIVDoc* pDoc, bool bSave);
    int WriteVZ6File(const std::string& strPath, CQEL_VZIVDoc* pDoc, bool bSave);
    // The test file of the document in the layout of its loads: VZ6 for a one-decimal document,
    // VZ5A otherwise; bSave as above. The document save and the autosave both write through it,
    // so that a test recovered from its autosave keeps its load mode.
    int WriteTestFile(const std::string& strPath, CQEL_VZIVDoc* pDoc, bool bSave);
    // The bytes of the VZ6 file of the document (WriteVZ6File writes them; it first copies the
    // working record into the saved record and stores the recomputed reading marks there).
    std::string BuildVZ6Bytes(CQEL_VZIVDoc* pDoc, bool bSave);

    void SetTestData(CTestData* pTestData) { m_pTestData = pTestData; }

    // An int32 field of the file at an offset; nullopt past its end.
    using I32Reader = std::function<std::optional<int32_t>(uint64_t)>;
    // The file could not be read into memory: the test its counts describe needs more memory
    // than there is, or the memory ran out while it was read. Nothing is kept of it.
    static constexpr int kReadFailed = -5;
    // The memory that reading a test may take, in bytes; 0: the machine's physical memory.
    static inline uint64_t s_nMemoryForReading = 0;

    // ---- Readers by generation, called by ParseORG with the whole file in memory ----
    // pData holds nSize bytes of the file followed by one zero byte.
    // VZ5A: strLeading is the file's leading text; nAttempt 1 or 2. Result 1, 0, kRetry to ask
    // ParseORG for the second attempt; -3 for a header that fails its check.
    static constexpr int kRetry = 2;
    int ReadVZ5A(const uint8_t* pData, std::size_t nSize, const std::string& strLeading, CQEL_VZIVDoc* pDoc,
                 bool bSave, int nAttempt);
    // VZ6 layout: 1 read, 0 damaged, -3 a header that does not start with "QEL"/"qel".
    int ReadVZ6(const uint8_t* pData, std::size_t nSize, CQEL_VZIVDoc* pDoc, bool bSave);
    // ORG text-block layout; hands a file without its labels to the box reader. 1 read, 0 a
    // damaged text-block file, kNotATestFile a file that is no box file either.
    int ReadOrgText(const uint8_t* pData, std::size_t nSize, const std::string& strPath, CQEL_VZIVDoc* pDoc);
    // Older box layout at the path: 1 read, 0 empty, not opened or a header date "ERROR";
    // kNotATestFile for a header date or record that no box writes (a month past 12, a time of
    // day past 23:59:59, a value beyond kMaxInstrumentValue or no number).
    int ParseBoxFile(const std::string& strPath);
    // The box layout from the file's bytes in memory (what ParseBoxFile reads): same results.
    int ReadBox(const uint8_t* pData, std::size_t nSize);

    // Box-layout fields: a big-endian IEEE single; BCD date "20yy-mm-dd" ("2010-02-03" for
    // "2000-00-00", "ERROR" when not 10 characters); BCD time "hh:mm:ss".
    static float BigEndianFloat(const uint8_t* p);
    static std::string BcdDateText(const uint8_t* p);
    static std::string BcdTimeText(const uint8_t* p);

    // The size of the VZ5A test that a file of `fileSize` bytes describes by its header and
    // counts, as the reader would find them: `head` holds the file's first bytes (the header and
    // parameter blocks at least), `i32At` gives the int32 field at an offset (nullopt past the
    // end). Raw rows announced by the writer's mark 10 take the rest of the file.
    static uint64_t VZ5ADescribedSize(const uint8_t* head, std::size_t headSize, uint64_t fileSize,
                                      bool bSave, const I32Reader& i32At);
    // The quick read of a VZ5A file (project name and test type) from its first bytes `head`
    // (the header and parameter blocks at least) and its counts through `i32At`, without its
    // rows: the same results as ReadVZ5A in quick-read mode.
    int ReadVZ5AHead(const uint8_t* head, std::size_t headSize, uint64_t fileSize, const I32Reader& i32At,
                     const std::string& strLeading, CQEL_VZIVDoc* pDoc, bool bSave);

    // ---- VZ5A layout sizes ----
    static constexpr std::size_t kVZ5AHeaderSize = 40;
    static constexpr std::size_t kVZ5AAxisBlockSize = 14;
    static constexpr std::size_t kVZ5ASaveParamSize = 1646;
    static constexpr std::size_t kVZ5AAutoParamSize = 1730;
    static constexpr const char* kVZ5AAutosaveHeader = "QEL-VZ5A-2.3.0-20130618-2.3.60222BG";

    std::string m_strDate = "20180724"; // file date of the VZ5A save header
    std::string m_strVersion = "1.2.9"; // version text; the writers set its first character
    CTestData* m_pTestData = nullptr;   // record the readers fill and the writers write

    // Scratch of the box-layout reader: header texts and the record being read.
    std::string m_strBoxHeader[15];
    DataTemp_Struct m_BoxRow;

    // The bytes of the VZ5A file of the document (the writer's content; the writer first copies
    // the working record into the saved record).
    std::string BuildVZ5ABytes(CQEL_VZIVDoc* pDoc, bool bSave);

    // Autosave file of a running test: "<program folder>/Pile/<test number>.org", the test
    // number reduced to a safe file name inside that folder.
    static std::string AutosavePath(const std::string& strPileNo) {
        return AutosaveFolder() + "/" + platform::paths::SafeFileName(strPileNo) + ".org";
    }
    // The folder of the autosave files: "<program folder>/Pile".
    static std::string AutosaveFolder() {
        std::string dir = platform::paths::ProgramDir();
        if (!dir.empty() && dir.back() != '/')
            dir += '/';
        return dir + "Pile";
    }

    // ParseORG without its guard against running out of memory.
    int ReadTestFile(const std::string& strPath, CQEL_VZIVDoc* pDoc, bool bSave);

    // The application's quick-read flag: the readers then take only the test type and the
    // project name (and ParseORG reads no more of a binary file than its head and counts).
    static inline bool s_bQuickRead = false;
};
