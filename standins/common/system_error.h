// The operating system's own words for why a call failed, for every "cannot open/load/write"
// message of the stand-ins.
#pragma once

#include <string>

namespace bz::standins {

// The reason for the C library's error number `error_number` (strerror).
std::string ErrnoText(int error_number);

// The reason for the last failed system call of this thread: on Windows GetLastError as
// FormatMessage words it, elsewhere errno as strerror words it. Never empty; no final full stop.
std::string LastSystemErrorText();

// The reason the last LoadLibraryA/dlopen of this thread failed (on POSIX dlerror's text).
std::string LastLoadErrorText();

}  // namespace bz::standins
