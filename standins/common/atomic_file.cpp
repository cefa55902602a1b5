#include "standins/common/atomic_file.h"

#include <zlib.h>

#include "standins/common/system_path.h"

namespace bz::standins {

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        Discard();
        access_ = other.access_;
        path_ = std::move(other.path_);
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, std::string());
        handle_ = std::exchange(other.handle_, -1);
        interrupt_slot_ = std::exchange(other.interrupt_slot_, -1);
        size_ = other.size_;
        crc32_ = other.crc32_;
    }
    return *this;
}

bool StagedFile::Stage(const std::string& path, std::string_view text, std::string& error) {
    return Stage(
        path, [text](const PieceWriter& write) { write(text); }, error);
}

bool StagedFile::Stage(const std::string& path,
                       const std::function<void(const PieceWriter&)>& produce, std::string& error) {
    return Stage(
        path, [&](const PieceWriter& write, const Flusher&) { produce(write); }, error);
}

bool StagedFile::Stage(const std::string& path,
                       const std::function<void(const PieceWriter&, const Flusher&)>& produce,
                       std::string& error) {
    Discard();
    path_ = path;
    target_ = SystemPath(path);
    size_ = 0;
    crc32_ = 0;
    return StageOnSystem(
        [&](const PieceWriter& write, const Flusher& flush_so_far) {
            produce(
                [&](std::string_view piece) {
                    size_ += piece.size();
                    crc32_ = static_cast<std::uint32_t>(crc32_z(
                        crc32_, reinterpret_cast<const Bytef*>(piece.data()), piece.size()));
                    write(piece);
                },
                flush_so_far);
        },
        error);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view text, std::string& error,
                           NewFileAccess access) {
    StagedFile file(access);
    return file.Stage(path, text, error) && file.Commit(error);
}

bool ReplaceFilesAtomically(const std::vector<std::pair<std::string, std::string_view>>& files,
                            std::string& error) {
    std::vector<StagedFile> staged(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!staged[i].Stage(files[i].first, files[i].second, error)) return false;
    }
    for (StagedFile& file : staged) {
        if (!file.Commit(error)) return false;
    }
    return true;
}

}  // namespace bz::standins
