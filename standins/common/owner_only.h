// Files that only their owner may open. Natively a file is made with mode 0600; on Windows the
// same takes a security descriptor of its own, since a new file inherits its folder's entries.
#pragma once

#if defined(_WIN32)
#include <windows.h>

#include <string>

namespace bz::standins {

// Attributes for CreateFile that give the current user alone full access to the new file: a
// protected DACL (nothing inherited) with that user's one entry. nullptr when the process's user
// cannot be found.
SECURITY_ATTRIBUTES* OwnerOnlyAttributes();

// Whether the file's DACL lets nobody but the current user open it: entries allow the user and at
// most the system itself (which Wine always lists, and which reaches every file anyway).
bool IsOwnerOnly(const std::string& path);

// Whether the file's owner is the current user.
bool IsOwnedByCurrentUser(const std::string& path);

}  // namespace bz::standins
#endif
