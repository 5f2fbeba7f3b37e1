#pragma once
// The export of one test into a word-processor report (.docx).
#include <string>

class CQEL_VZIVDoc;

// Writes the report of the document. With an empty path the report is written as a draft into
// the per-user temporary folder and opened with the desktop's word processor; otherwise it is
// saved under the path. True when a report file was written.
bool OutputToWord(CQEL_VZIVDoc& doc, const std::string& path);

// Makes CQEL_VZIVDoc::OutputToWord run the export above.
void InstallWordReport();

// The file name of a draft report: "<safe pile number>_<time stamp>.docx" in `folder`, with a
// counter added when that name is taken.
std::string DraftReportPath(const std::string& folder, const std::string& pile, const std::string& stamp);
