#pragma once
// Small file-system and clock services shared by start-up, the report mode, the history and the
// exports.
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One listed test file of a project grouping.
struct ProNameClassify {
    int nGroup = 0;
    std::string strProjectName;
    std::string strFilePath;
};

class CQEL_VZIVDoc;
class QPrinter;
class CQEL_VZIVView;

class CCommonFunc {
public:
    // Reads a text file (UTF-8 when it begins with a byte-order mark or is valid UTF-8 as a
    // whole, else GBK) into lines; empty lines are kept, line ends (LF or CR LF) and the
    // byte-order mark removed. A file that cannot be opened gives no lines; pRead, when given,
    // tells whether the file was read (false for a missing file, a folder or a file that cannot
    // be opened).
    static std::vector<std::string> ReadTextLines(const std::string& path, bool* pRead = nullptr);
    // Creates every missing level of a folder path. Returns 1 when all levels exist afterwards,
    // else 0 after the message "创建目录【%s】失败！" naming the level that failed.
    static int CreateDirectories(const std::string& path);
    // Groups test files by their project name: entries of one project stay together, newest first;
    // groups are numbered in the order their first file appears.
    std::vector<ProNameClassify> GroupFilesByProject(const std::vector<std::string>& paths) const;
    // Last modification time "%Y-%m-%d %H:%M:%S", or empty when the file cannot be examined.
    static std::string GetFileModifyTime(const std::string& path);
    // The program folder with a trailing separator.
    static std::string GetExeDirectory();
    // Local time as 14 digits yyyyMMddhhmmss (from the program clock), for unique file names.
    static std::string GetTimeStamp();
    // A printer set up as the desktop's default printer (whole document, device copies and
    // collation), or nullptr when there is none or it cannot be used. Defined with the printing
    // code of the shell, so the record itself needs no printing library.
    static std::unique_ptr<QPrinter> GetPrinterDC();

    // Opens a test file in a fresh document and returns its project name; installed by the
    // document layer (the grouping needs a whole document to read any generation of file).
    using ProjectNameReader = std::function<std::string(const std::string& path)>;
    static void SetProjectNameReader(ProjectNameReader reader);

    // The off-screen view and document of the command-line report mode.
    CQEL_VZIVView* m_pReportView = nullptr;
    CQEL_VZIVDoc* m_pReportDoc = nullptr;

private:
    static ProjectNameReader& Reader();
};
