// Reading the reader's files whole, and telling whether a file changed since it was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bz::zone_reader {

// Size and modification time: a file whose stamp is unchanged is taken to be unchanged.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // in the platform's finest unit
    bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file; nullopt when there is none at `path`.
std::optional<FileStamp> StampOf(const std::string& path);

// What stands where a regular file is looked for, links followed.
struct FileLookup {
    std::optional<FileStamp> stamp;  // a regular file
    bool missing = false;            // nothing at all, not even a link
    std::string problem;             // else what is there instead ("a folder, not a file", "a link
                                     // that leads nowhere", ...) or the system's reason
};
FileLookup LookUp(const std::string& path);

class FileBytes {
  public:
    std::string_view view() const { return {data_.get(), size_}; }

  private:
    friend std::optional<FileBytes> ReadFileBytes(const std::string&, std::uint64_t, std::string*);
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
};

// The whole file, which must hold exactly `expected_size` bytes (the size of its stamp);
// nullopt when it cannot be read or its size differs, with the reason in `failure` when given.
std::optional<FileBytes> ReadFileBytes(const std::string& path, std::uint64_t expected_size,
                                       std::string* failure = nullptr);

}  // namespace bz::zone_reader
