/*
 * Finds out why a path cannot be read by trying it: the status is looked up first, then the kind
 * is checked, and last the file or folder is really opened, since a status alone does not show
 * that reading is permitted. An empty answer means either readable or absent, which only `missing`
 * tells apart.
 */
#include "standins/common/file_problem.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "standins/common/system_error.h"
#include "standins/common/system_path.h"

namespace bz::standins {
namespace {

namespace fs = std::filesystem;

// What is at `path`: `status` set, or, when nothing is there (`missing` then set) or what is
// there cannot be told, the answer (empty, or the system's reason).
std::optional<std::string> Look(const std::string& path, fs::file_status& status, bool* missing) {
    std::error_code error;
    status = fs::status(FilePath(path), error);
    // Tested before the general error, because a path that is not there may also set `error`.
    const bool none =
        status.type() == fs::file_type::not_found || error == std::errc::no_such_file_or_directory;
    if (missing != nullptr) *missing = none;
    if (none) return "";
    if (error) return error.message();
    return std::nullopt;
}

}  // namespace

std::string FileProblem(const std::string& path, bool* missing) {
    fs::file_status status;
    if (auto answer = Look(path, status, missing)) return *answer;
    if (fs::is_directory(status)) return "it is a folder, not a file";
    if (!fs::is_regular_file(status)) return "it is not a regular file";
    // Cleared so that an old errno is not reported; an open that sets none is reported as EACCES.
    errno = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFile(path, "rb"), &std::fclose);
    if (file == nullptr) return ErrnoText(errno != 0 ? errno : EACCES);
    return "";
}

std::string FolderProblem(const std::string& path, bool* missing) {
    fs::file_status status;
    if (auto answer = Look(path, status, missing)) return *answer;
    if (!fs::is_directory(status)) return "it is a file, not a folder";
    std::error_code error;
    // Constructing the iterator opens the folder; no entry is looked at.
    fs::directory_iterator entries(FilePath(path), error);
    return error ? error.message() : "";
}

}  // namespace bz::standins
