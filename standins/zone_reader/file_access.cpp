#include "standins/zone_reader/file_access.h"

#include <cstdio>

#include "standins/common/system_path.h"

namespace bz::zone_reader {

std::optional<FileBytes> ReadFileBytes(const std::string& path, std::uint64_t expected_size) {
    if (expected_size > SIZE_MAX - 1) return std::nullopt;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(standins::OpenFile(path, "rb"),
                                                         &std::fclose);
    if (file == nullptr) return std::nullopt;
    FileBytes bytes;
    const auto size = static_cast<std::size_t>(expected_size);
    // Uninitialised on purpose: every byte is about to be overwritten.
    bytes.data_.reset(new char[size + 1]);
    bytes.size_ = std::fread(bytes.data_.get(), 1, size + 1, file.get());
    if (bytes.size_ != size || std::ferror(file.get()) != 0) return std::nullopt;
    return bytes;
}

}  // namespace bz::zone_reader
