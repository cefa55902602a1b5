/*
 * Asks the file system first, then compares the resolved paths as text. The second step is what
 * serves outputs not yet written, for which there is no file to compare.
 */
#include "standins/common/same_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "standins/common/system_path.h"

namespace bz::standins {
namespace {

namespace fs = std::filesystem;

// Does not fail: where a step reports an error, the best path so far is normalized by its text
// alone.
fs::path Resolved(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(FilePath(path), error);
    if (error) return FilePath(path).lexically_normal();
    fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : resolved.lexically_normal();
}

#if defined(_WIN32)
std::string Folded(const fs::path& path) {
    std::string text = PathText(path);
    // Folds A to Z only; other letters must match exactly.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return text;
}
#endif

}  // namespace

bool SameFile(const std::string& first, const std::string& second) {
    std::error_code error;
    // With a missing file this gives false and sets `error`, which is ignored because the
    // comparison below decides.
    if (fs::equivalent(FilePath(first), FilePath(second), error)) {
        return true;
    }
#if defined(_WIN32)
    return Folded(Resolved(first)) == Folded(Resolved(second));
#else
    return Resolved(first) == Resolved(second);
#endif
}

}  // namespace bz::standins
