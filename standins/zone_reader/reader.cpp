/*
 * Opens zone sets for checked logins and hands out numbered handles to them. Open runs in a fixed
 * order: split the text, check the zone name, load the users file, check the password and the
 * permission, load the zone file, then take a place in the handle table; the first failure ends it
 * with a negative code. Users, verified logins and parsed tables are kept between calls and used
 * again while the file stamps or password records still match.
 */
#include "standins/zone_reader/reader.h"

#include <algorithm>

#include "standins/common/login_text.h"
#include "standins/zone_reader/crypto.h"
#include "standins/zone_reader/plain_name.h"

namespace bz::zone_reader {
namespace {

#if defined(_WIN32)
constexpr std::string_view kZonesFolder = "zones\\";
#else
constexpr std::string_view kZonesFolder = "zones/";
#endif

}  // namespace

const char* OpenResultText(std::int32_t result) {
    switch (result) {
        case kBadLoginText:
            return "the text is not user/password/zonefile";
        case kBadZoneName:
            return "the zone file name is not a plain name";
        case kNoUsersFile:
            return "no users file beside the reader";
        case kBadUsersFile:
            return "the users file is malformed";
        case kLoginRefused:
            return "unknown user or wrong password";
        case kNotPermitted:
            return "the user may not open that zone file";
        case kNoZoneFile:
            return "no such zone file, or it cannot be read";
        case kBadZoneFile:
            return "the zone file is malformed";
        case kNoHandleLeft:
            return "no handle left";
        case kReaderFailure:
            return "the reader failed (folder, memory or crypto)";
        default:
            return result >= 1 ? "open" : "failed";
    }
}

Reader::Reader(std::string folder, int parse_threads, std::uint32_t unknown_user_iterations)
    : folder_(std::move(folder)),
      parse_threads_(parse_threads),
      unknown_user_iterations_(unknown_user_iterations) {
    std::array<std::uint8_t, 32> salt{};
    // If this fails the salt stays empty: Fingerprint then gives nothing, so no login is
    // remembered and each one takes the full hash.
    if (FillRandom(salt)) process_salt_ = salt;
}

std::int32_t Reader::Open(std::string_view login_text) {
    // With an empty folder the paths below would be relative to the current directory.
    if (folder_.empty()) return kReaderFailure;
    if (login_text.size() > kMaxLoginTextLength) return kBadLoginText;
    const auto login = standins::SplitLoginText(login_text);
    if (!login) return kBadLoginText;
    if (ZoneNameProblem(login->zone_file) != nullptr) return kBadZoneName;
    if (const std::int32_t failure = LoadUsers(); failure < 0) return failure;

    const UserRecord* user = users_.file.Find(login->user);
    // CheckLogin refuses a null user, so *user below is reached only with a record.
    if (const std::int32_t failure = CheckLogin(user, login->password); failure < 0) {
        return failure;
    }
    const auto zone_file = PermittedZoneFile(*user, login->zone_file);
    if (!zone_file) return kNotPermitted;

    std::shared_ptr<const ZoneTable> table;
    const std::string path = folder_ + std::string(kZonesFolder) + *zone_file + ".csv";
    if (const std::int32_t failure = LoadZoneFile(path, table); failure < 0) return failure;

    // With 16 places the ninth open finds 2 * 9 > 16 and doubles them to 32. This comes before the
    // mask, which depends on the size.
    if (2 * (open_sets_ + 1) > slots_.size()) GrowSlots();
    const std::size_t mask = slots_.size() - 1;
    std::int32_t handle = 0;
    // With 16 places, handle 17 maps to 17 & 15 = 1; if handle 1 is still open, 17 is skipped for
    // good and 18 is tried. At least half the places are free, so the search ends.
    do {
        if (last_handle_ == std::numeric_limits<std::int32_t>::max()) return kNoHandleLeft;
        handle = ++last_handle_;
    } while (slots_[static_cast<std::uint32_t>(handle) & mask].handle != 0);
    const std::size_t index = static_cast<std::uint32_t>(handle) & mask;
    // The raw pointers lead into the table's own vectors; owners_ keeps it alive even after the
    // cache has replaced it with a newer parse. Filled before the move below empties table.
    slots_[index] = {table->dates.data(), table->prices.data(), table->date_count(),
                     table->zone_count, handle};
    owners_[index] = std::move(table);
    ++open_sets_;
    return handle;
}

void Reader::GrowSlots() {
    // Two handles in different places stay apart in a table twice the size.
    std::vector<Slot> slots(slots_.size() * 2);
    // Both allocations come before anything is moved, so running out of memory leaves the old
    // places intact.
    std::vector<std::shared_ptr<const ZoneTable>> owners(slots.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].handle == 0) continue;
        // With one more bit in the mask, handle 18 goes from place 2 of 16 to place 18 of 32.
        const std::size_t index = static_cast<std::uint32_t>(slots_[i].handle) & (slots.size() - 1);
        slots[index] = slots_[i];
        owners[index] = std::move(owners_[i]);
    }
    slots_ = std::move(slots);
    owners_ = std::move(owners);
}

void Reader::Close(std::int32_t handle) {
    const Slot* slot = Find(handle);
    if (slot == nullptr) return;
    const auto index = static_cast<std::size_t>(slot - slots_.data());
    slots_[index] = Slot{};
    // Frees the table only if neither the cache nor another open set still holds it.
    owners_[index].reset();
    --open_sets_;
}

std::optional<std::array<std::uint8_t, 32>> Reader::Fingerprint(std::string_view password) const {
    std::array<std::uint8_t, 32> fingerprint{};
    if (!process_salt_ || !Pbkdf2HmacSha256(password, *process_salt_, 1, fingerprint)) {
        return std::nullopt;
    }
    return fingerprint;
}

std::int32_t Reader::CheckLogin(const UserRecord* user, std::string_view password) {
    if (user == nullptr) {
        // As much work as a wrong password, so that timing does not tell which users exist.
        PasswordHash unknown;
        unknown.iterations = unknown_user_iterations_;
        if (process_salt_)
            std::copy_n(process_salt_->begin(), unknown.salt.size(), unknown.salt.begin());
        ++password_checks_;
        iterations_hashed_ += unknown.iterations;
        PasswordMatches(password, unknown);
        return kLoginRefused;
    }
    const auto fingerprint = Fingerprint(password);
    // The remembered record must equal the current one in count, salt and key, so a password
    // changed in the users file forces a full check.
    if (const auto known = verified_.find(user->name);
        known != verified_.end() && fingerprint && known->second.hash == user->password &&
        ConstantTimeEqual(*fingerprint, known->second.fingerprint)) {
        return 0;
    }
    ++password_checks_;
    iterations_hashed_ += user->password.iterations;
    if (!PasswordMatches(password, user->password)) return kLoginRefused;
    if (fingerprint) verified_[user->name] = VerifiedLogin{user->password, *fingerprint};
    return 0;
}

std::int32_t Reader::LoadUsers() {
    const std::string path = folder_ + std::string(kUsersFileName);
    const auto stamp = StampOf(path);
    if (!stamp) {
        // Forgotten so that a file that comes back with the same stamp is parsed anew.
        users_stamp_.reset();
        return kNoUsersFile;
    }
    if (stamp != users_stamp_) {
        const auto bytes =
            stamp->size <= kMaxZoneFileBytes ? ReadFileBytes(path, stamp->size) : std::nullopt;
        if (!bytes) return kNoUsersFile;
        users_ = ParseUsersFile(bytes->view());
        // A file that changed during the read serves this open but leaves no stamp, so the next
        // open reads it again. Errors are kept under the stamp too, so an unchanged malformed file
        // is refused without another parse.
        users_stamp_ = StampOf(path) == stamp ? stamp : std::nullopt;
    }
    return users_.errors.empty() ? 0 : kBadUsersFile;
}

std::int32_t Reader::LoadZoneFile(const std::string& path,
                                  std::shared_ptr<const ZoneTable>& table) {
    const auto stamp = StampOf(path);
    if (!stamp) return kNoZoneFile;
    if (const auto cached = zone_files_.find(path);
        cached != zone_files_.end() && cached->second.stamp == *stamp) {
        table = cached->second.table;
        return 0;
    }
    if (stamp->size > kMaxZoneFileBytes) return kBadZoneFile;
    const auto bytes = ReadFileBytes(path, stamp->size);
    // The second stamp can catch a rewrite of the same length, which ReadFileBytes cannot see.
    if (!bytes || StampOf(path) != stamp) return kNoZoneFile;
    ZoneFileParse parse = ParseZoneFile(bytes->view(), ErrorLimit::kStopAtFirst, parse_threads_);
    if (!parse.errors.empty()) return kBadZoneFile;
    table = std::make_shared<const ZoneTable>(std::move(parse.table));
    zone_files_[path] = ParsedZoneFile{*stamp, table};
    return 0;
}

}  // namespace bz::zone_reader
