/*
 * Reads a whole file into one heap block and accepts it only if its length matches the size the
 * caller saw earlier.
 */
#include "standins/zone_reader/file_access.h"

#include <cerrno>
#include <cstdio>

#include "standins/common/system_error.h"
#include "standins/common/system_path.h"

namespace bz::zone_reader {

std::optional<FileBytes> ReadFileBytes(const std::string& path, std::uint64_t expected_size,
                                       std::string* failure) {
    const auto fail = [&](std::string reason) {
        if (failure != nullptr) *failure = std::move(reason);
        return std::nullopt;
    };
    // Keeps size + 1 below from wrapping to 0, and the cast from cutting the size on a 32-bit
    // build.
    if (expected_size > SIZE_MAX - 1) return fail("larger than this build can hold");
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(standins::OpenFile(path, "rb"),
                                                         &std::fclose);
    if (file == nullptr) return fail(standins::ErrnoText(errno));
    FileBytes bytes;
    const auto size = static_cast<std::size_t>(expected_size);
    // Uninitialised on purpose: every byte is about to be overwritten.
    bytes.data_.reset(new char[size + 1]);
    // Asking for one byte more than expected reveals growth: with 10 expected, a file now 12 long
    // yields 11 and is refused.
    bytes.size_ = std::fread(bytes.data_.get(), 1, size + 1, file.get());
    // Tested before the length, or a read error that cut the data short would be reported as a
    // change.
    if (std::ferror(file.get()) != 0) return fail(standins::ErrnoText(errno));
    if (bytes.size_ != size) return fail("it changed while it was read");
    return bytes;
}

}  // namespace bz::zone_reader
