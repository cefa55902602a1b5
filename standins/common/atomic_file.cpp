#include "standins/common/atomic_file.h"

namespace bz::standins {

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        Discard();
        path_ = std::move(other.path_);
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, std::string());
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

bool ReplaceFileAtomically(const std::string& path, std::string_view text, std::string& error) {
    StagedFile file;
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
