// The reader's process-wide state: open zone sets by handle, and what makes repeat opens cheap
// (the users file, verified logins and parsed zone files, each kept while its file is unchanged).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/common/login_text.h"
#include "standins/zone_reader/file_access.h"
#include "standins/zone_reader/users_file.h"
#include "standins/zone_reader/zone_file.h"

namespace bz::zone_reader {

// Results of a failed open, one per reason; a successful open returns 1 or more.
enum OpenFailure : std::int32_t {
    kBadLoginText = -1,  // not "user/password/zonefile", or too long
    kBadZoneName = -2,   // the zone file name is not a plain name
    kNoUsersFile = -3,   // no readable users file beside the reader
    kBadUsersFile = -4,  // the users file is malformed
    kLoginRefused = -5,  // unknown user or wrong password, alike
    kNotPermitted = -6,  // the user may not open that zone file
    kNoZoneFile = -7,    // missing, unreadable or changing while read
    kBadZoneFile = -8,   // malformed
    kNoHandleLeft = -9,
    kReaderFailure = -10,  // no folder, no memory, crypto failure
};

// What a result of QLXNewSlash means, for people.
const char* OpenResultText(std::int32_t result);

using standins::kMaxLoginTextLength;
inline constexpr std::uint64_t kMaxZoneFileBytes = std::uint64_t{256} << 20;

class Reader {
  public:
    // `folder` holds the users file and the folder "zones"; it ends with a path separator. A
    // large zone file is parsed on up to `parse_threads` threads (see ParseZoneFile). An unknown
    // user costs a hash at `unknown_user_iterations`, whatever the users file holds, so that
    // neither its time nor a file's counts tell which users exist (tests pass a low one).
    explicit Reader(std::string folder, int parse_threads = kMaxParseThreads,
                    std::uint32_t unknown_user_iterations = kUnknownUserIterations);

    std::int32_t Open(std::string_view login_text);
    void Close(std::int32_t handle);

    std::int32_t DateCount(std::int32_t handle) const {
        const Slot* slot = Find(handle);
        return slot != nullptr ? slot->date_count : 0;
    }
    std::int32_t ZoneCount(std::int32_t handle) const {
        const Slot* slot = Find(handle);
        return slot != nullptr ? slot->zone_count : 0;
    }
    double Date(std::int32_t handle, std::int32_t index) const {
        const Slot* slot = Find(handle);
        if (slot == nullptr ||
            static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(slot->date_count)) {
            return kNaN;
        }
        return slot->dates[index];
    }
    // side 0 is the top, 1 the bottom.
    double Price(std::int32_t handle, std::int32_t index, std::int32_t zone, int side) const {
        const Slot* slot = Find(handle);
        if (slot == nullptr ||
            static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(slot->date_count) ||
            static_cast<std::uint32_t>(zone) >= static_cast<std::uint32_t>(slot->zone_count)) {
            return kNaN;
        }
        return slot->prices[(static_cast<std::size_t>(index) * slot->zone_count + zone) * 2 + side];
    }

    // How many opens needed the full password hash (a verified login spares it).
    std::uint64_t password_checks() const { return password_checks_; }
    // The PBKDF2 iterations those checks cost, together.
    std::uint64_t iterations_hashed() const { return iterations_hashed_; }
    // How many places the handle table has (it follows the sets open).
    std::size_t slot_capacity() const { return slots_.size(); }

  private:
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    // What the lookups need, flat, in a table whose size is a power of two: the set of handle h
    // is at h & (size - 1), where h is stored too. Handles rise and are never given twice, so a
    // stale handle never reaches another instance's zone set; an open skips a handle whose place
    // is taken, and the table doubles before it is half full. Its size follows the sets open, not
    // the opens made.
    struct Slot {
        const double* dates = nullptr;
        const double* prices = nullptr;
        std::int32_t date_count = 0;
        std::int32_t zone_count = 0;
        std::int32_t handle = 0;  // 0: free
    };
    const Slot* Find(std::int32_t handle) const {
        const Slot& slot = slots_[static_cast<std::uint32_t>(handle) & (slots_.size() - 1)];
        return slot.handle == handle && handle > 0 ? &slot : nullptr;
    }
    void GrowSlots();

    struct VerifiedLogin {
        PasswordHash hash;  // the users file's record it was verified against
        std::array<std::uint8_t, 32> fingerprint{};
    };
    struct ParsedZoneFile {
        FileStamp stamp;
        std::shared_ptr<const ZoneTable> table;
    };

    std::int32_t CheckLogin(const UserRecord* user, std::string_view password);
    std::optional<std::array<std::uint8_t, 32>> Fingerprint(std::string_view password) const;
    std::int32_t LoadUsers();
    std::int32_t LoadZoneFile(const std::string& path, std::shared_ptr<const ZoneTable>& table);

    std::string folder_;
    int parse_threads_;
    std::vector<Slot> slots_ = std::vector<Slot>(16);
    std::vector<std::shared_ptr<const ZoneTable>> owners_ =
        std::vector<std::shared_ptr<const ZoneTable>>(16);  // beside slots_, same index
    std::size_t open_sets_ = 0;
    std::int32_t last_handle_ = 0;

    std::optional<FileStamp> users_stamp_;
    UsersFileParse users_;
    std::uint32_t unknown_user_iterations_;
    // A per-process random salt: a verified login is remembered only as a salted hash of its
    // password, never the password itself.
    std::optional<std::array<std::uint8_t, 32>> process_salt_;
    std::map<std::string, VerifiedLogin, std::less<>> verified_;
    std::uint64_t password_checks_ = 0;
    std::uint64_t iterations_hashed_ = 0;
    std::map<std::string, ParsedZoneFile, std::less<>> zone_files_;
};

}  // namespace bz::zone_reader
