#pragma once
// Opening a written report with the desktop's program.
#include <functional>
#include <string>

// Opens the report at `path` through `open` (the desktop's program when it is empty). When
// nothing opens it, the user is told so, with the report's full path, so that the file can be
// found; the result says whether it opened.
bool OpenWrittenReport(const std::string& path, const std::function<bool(const std::string&)>& open);
