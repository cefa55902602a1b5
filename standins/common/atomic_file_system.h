// The system's half of the atomic writer (atomic_file_posix.cpp, atomic_file_windows.cpp), under
// the steps of atomic_file.cpp. A call that can fail returns why, in the system's words, or ""
// when it did not. A handle is -1 when there is none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "standins/common/atomic_file.h"

#if defined(_WIN32)
#include <vector>
#else
#include <sys/stat.h>

#include <optional>
#endif

namespace bz::standins::staging {

// What the new file keeps of the one it replaces.
#if defined(_WIN32)
using Replaced = std::vector<unsigned char>;  // its security descriptor's access list, or none
#else
using Replaced = std::optional<struct stat>;  // its status: mode, owner and group
#endif

// Why what stands at `target` may not be replaced, or "": nothing, a regular file (then
// `replaced`, when given, gets what the new file keeps of it) or a link (replaced itself).
std::string InTheWay(const std::string& target, Replaced* replaced);

// A new file beside `target`, made exclusively (never through a link planted at its name): its
// name to `temporary`, its handle to `handle`.
std::string CreateTemporary(const std::string& target, const Replaced& replaced,
                            NewFileAccess access, std::string& temporary, std::intptr_t& handle);

std::string WritePiece(std::intptr_t handle, std::string_view piece);

// What is written so far, to disk: its bytes (FlushWritten), or its bytes and the file's own
// record (FlushWhole).
std::string FlushWritten(std::intptr_t handle);
std::string FlushWhole(std::intptr_t handle);

// Once every piece is written: natively the new file's mode and owner and the last flush; on
// Windows the last flush, and the handle closed.
std::string FinishTemporary(std::intptr_t& handle, const Replaced& replaced, NewFileAccess access);

// The rename over the target, lasting once it returns "".
std::string RenameOver(const std::string& temporary, const std::string& target);

// Removes the temporary, whose handle may still be open (and is closed after, or first where the
// system wants it so).
void RemoveTemporary(const std::string& temporary, std::intptr_t& handle);
void CloseFile(std::intptr_t& handle);

}  // namespace bz::standins::staging
