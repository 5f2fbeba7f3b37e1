#pragma once
// Layout facts of the VZ6 test files that tools and tests need besides the reader and writer.
#include <cstddef>
#include <string>

namespace vz6 {

// Version class of a header: 1..4 selects the variant fields of the parameter groups; 0 (an
// unknown version, or a header of three pieces or fewer) reads like 1.
int VersionClass(const std::string& header);

// The most rows a block of reading rows holds, and the most entries of the log: a count beyond
// them is no test of this layout (the same limits as the VZ5A layout's).
inline constexpr int kMaxRows = 9999999;
inline constexpr int kMaxLog = 99999999;

// Size in bytes of the parameter groups A to H in a file of the version class.
std::size_t ParamSize(int cls);

} // namespace vz6
