#pragma once
// Opening a written report with the desktop's program.
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Opens the report at `path` through `open` (the desktop's program when it is empty). When
// nothing opens it, the user is told so, with the report's full path, so that the file can be
// found; the result says whether it opened.
bool OpenWrittenReport(const std::string& path, const std::function<bool(const std::string&)>& open);

// A batch of reports: between the two calls the reports are noted (full path, opened) instead of
// each telling where it is; the end gives them in the order they were written.
void BeginReportBatch();
std::vector<std::pair<std::string, bool>> EndReportBatch();
