#pragma once
// The layer that stands in for the desktop platform under the program's own classes:
// text encodings, initialisation files, paths, dates and the clock, serial ports.
namespace platform {
inline constexpr const char* kOrganisation = "QEL_VZIV";
}
