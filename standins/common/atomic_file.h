// Replacing files so that a reader finds the old text or the whole new one, never a part: the
// text goes to a private temporary file beside the target (for its owner only while it is
// written: mode 0600, or on Windows a security descriptor with the owner's one entry), created
// exclusively (never through a link planted there) and flushed to disk, which is then renamed over
// the target (MoveFileEx with write-through on Windows; rename and a sync of the folder
// elsewhere). Only a regular file is replaced, or a link, which is replaced itself (what it points
// to is never written); a folder, FIFO, device or socket at the target is an error that names it.
// The new file keeps the replaced one's mode, group and (where the process may) owner, or on
// Windows its access list; a file that is new gets the access its writer asks for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bz::standins {

// Who may open a file the writer makes new.
enum class NewFileAccess {
    kShared,     // as the umask lets it (natively; on Windows as the folder's entries give it)
    kOwnerOnly,  // its owner alone, whatever the umask (a file of password hashes)
};

// One file written to its temporary and not yet renamed over its target. Destroying it, or
// Discard, removes the temporary; Commit renames it over the target.
class StagedFile {
  public:
    explicit StagedFile(NewFileAccess access = NewFileAccess::kShared) : access_(access) {}
    StagedFile(StagedFile&& other) noexcept { *this = std::move(other); }
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile() { Discard(); }

    // Writes `text` to a new temporary beside `path` (a path as given on the command line). On
    // failure returns false, says why in `error` and leaves no temporary.
    bool Stage(const std::string& path, std::string_view text, std::string& error);
    // The same for a text made in pieces: `produce` hands each piece to the writer it is given,
    // in order, so that the whole text is never held at once. `written`, when given, is called
    // once the whole text is written and before its last flush, which may take a while yet:
    // size() and crc32() are then final, and change no more, whether or not the flush succeeds.
    using PieceWriter = std::function<void(std::string_view)>;
    bool Stage(const std::string& path, const std::function<void(const PieceWriter&)>& produce,
               std::string& error, const std::function<void()>& written = {});
    // The same, where `produce` may also call the flusher it is given to push what it has written
    // so far to disk before it goes on (while it waits for the rest, say): the flush before the
    // rename then has only the rest to do.
    using Flusher = std::function<void()>;
    bool Stage(const std::string& path,
               const std::function<void(const PieceWriter&, const Flusher&)>& produce,
               std::string& error, const std::function<void()>& written = {});
    // Renames the temporary over the target; on failure removes the temporary and says why.
    bool Commit(std::string& error);
    void Discard();

    const std::string& path() const { return path_; }
    const std::string& temporary() const { return temporary_; }
    // The bytes staged: how many, and their CRC-32 (as zlib's crc32 and most tools reckon it).
    std::uint64_t size() const { return size_; }
    std::uint32_t crc32() const { return crc32_; }

  private:
    void CloseTemporary();

    NewFileAccess access_ = NewFileAccess::kShared;
    std::string path_;       // as given, for messages
    std::string target_;     // as the system's calls want it
    std::string temporary_;  // empty when there is none
    // The temporary's handle while it is open: on Windows until it is staged, natively until it is
    // renamed or removed, under a lock that tells a sweep of stale temporaries that a live run is
    // writing it.
    std::intptr_t handle_ = -1;
    int interrupt_slot_ = -1;  // its entry among the temporaries removed on an interrupt
    std::uint64_t size_ = 0;
    std::uint32_t crc32_ = 0;
};

// Stage and Commit of one file.
bool ReplaceFileAtomically(const std::string& path, std::string_view text, std::string& error,
                           NewFileAccess access = NewFileAccess::kShared);

// Every file to its temporary first, then every rename: a failure while writing any of them
// removes all the temporaries and leaves every target as it was.
bool ReplaceFilesAtomically(const std::vector<std::pair<std::string, std::string_view>>& files,
                            std::string& error);

}  // namespace bz::standins
