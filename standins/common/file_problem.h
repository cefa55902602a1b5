// Why a file or folder cannot be read, in the system's words, for the messages that must not
// take a file that cannot be read for one that is not there.
#pragma once

#include <string>

namespace bz::standins {

// Empty when `path` (as the programs hold it: standins::FilePath reaches it) is a regular file that
// opens for reading, or when there is nothing at all there (`missing` then says so); otherwise why
// not: the system's reason, or that it is a folder or no regular file.
std::string FileProblem(const std::string& path, bool* missing = nullptr);

// The same for a folder whose entries are to be listed.
std::string FolderProblem(const std::string& path, bool* missing = nullptr);

}  // namespace bz::standins
