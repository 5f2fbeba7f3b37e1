#pragma once
// The project name of a test file, read from the file's head in a temporary document: how the
// file groups of the report mode find which files belong to one project.
#include <string>

namespace docfile {
// Opens the file in a fresh document (a ".QEL" file as a document file, any other as an ".ORG"
// file), reading only its head, and returns the project name; empty when none was read.
std::string ReadProjectName(const std::string& path);
} // namespace docfile
