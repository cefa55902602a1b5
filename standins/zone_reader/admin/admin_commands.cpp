/*
 * Carries out the commands that maintain a folder's users file and inspect zone files. A run
 * parses its arguments into one options object, checks the operand count and hands over to one
 * command method, whose return value becomes the exit status. Commands that alter the users file
 * give a callback to a shared routine that locks, reads, edits and writes. The others parse a file
 * or, for open, go through the reader library as a study would. Results and complaints go to
 * separate streams, and both kinds of zone table come from the same printing code.
 */
#include "standins/zone_reader/admin/admin_commands.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <ostream>

#include "standins/common/atomic_file.h"
#include "standins/common/day_serial.h"
#include "standins/common/program_shell.h"
#include "standins/common/system_path.h"
#include "standins/zone_reader/admin/admin_command_line.h"
#include "standins/zone_reader/admin/file_lock.h"
#include "standins/zone_reader/ascii.h"
#include "standins/zone_reader/file_access.h"
#include "standins/zone_reader/plain_name.h"
#include "standins/zone_reader/reader.h"
#include "standins/zone_reader/reader_library.h"
#include "standins/zone_reader/users_file.h"
#include "standins/zone_reader/zone_file.h"

namespace bz::zone_reader {
namespace {

// Built on the first call and kept for later ones. The iteration limits in the help come from the
// same constants the command line parser checks, so the two stay in step when a constant changes.
const standins::ProgramShell& Shell() {
    static const standins::ProgramShell shell(
        "zone_admin",
        {{"[--folder DIR] add-user NAME (--zones LIST | --all-zones) [--iterations N]",
          "[--folder DIR] set-zones NAME (--zones LIST | --all-zones)",
          "[--folder DIR] remove-user NAME", "[--folder DIR] list-users",
          "[--folder DIR] open USER ZONEFILE", "check FILE...", "show FILE"},
         "Keeps the zone reader's users file (who may log in, and which zone files each may "
         "open) and checks and shows zone files.",
         {{"Options",
           {{"--folder DIR",
             "the folder of BRKZoneReader.dll (default: the current folder); its users file is "
             "DIR\\users.txt and its zone files DIR\\zones\\NAME.csv"},
            {"--zones LIST",
             "the zone files the user may open: their names without .csv, separated by commas "
             "(es,nq); each must be a zone file in DIR\\zones"},
            {"--all-zones", "the user may open every zone file"},
            {"--allow-missing-zones", "takes zone names in --zones that no zone file has yet"},
            {"--iterations N", "the cost of the new password hash, in PBKDF2 iterations: from " +
                                   std::to_string(kMinIterations) + " to " +
                                   std::to_string(kMaxIterations) + " (default " +
                                   std::to_string(kDefaultIterations) + ")"}}},
          {"Commands",
           {{"add-user NAME",
             "adds a user, or replaces a user of the same name; asks for the password twice"},
            {"set-zones NAME", "replaces the zone files a user may open"},
            {"remove-user NAME", "removes a user"},
            {"list-users", "shows every user and the zone files each may open"},
            {"open USER ZONEFILE",
             "loads DIR\\BRKZoneReader.dll and shows what it serves to that login, or why it "
             "refuses; asks for the password once"},
            {"check FILE...",
             "prints every error of each zone file as FILE:LINE:COLUMN: message, or that it is "
             "usable"},
            {"show FILE", "shows a zone file's dates and zones"}}}},
         "Passwords are read from the terminal without echo, or else from the first line of "
         "standard input; never from the command line.",
         "0 when the command was done, 1 when it was refused or a file is not usable"});
    return shell;
}

#if defined(_WIN32)
constexpr const char* kSeparator = "\\";
#else
constexpr const char* kSeparator = "/";
#endif

// Joins without doubling a separator, and takes either slash as one on both platforms. The folder
// "data" gains a separator, "data/" does not, and an empty folder counts as ending in one, so the
// result is the bare name rather than a path from the root.
std::string Join(const std::string& folder, std::string_view name) {
    const char last = folder.empty() ? '/' : folder.back();
    return folder + (last == '/' || last == '\\' ? "" : kSeparator) + std::string(name);
}

void PrintErrors(std::ostream& err, const std::string& file, const std::vector<FileError>& errors) {
    for (const FileError& e : errors) {
        err << file << ':' << e.line << ':' << e.column << ": " << e.message << '\n';
    }
}

// Without a precision argument to_chars writes the shortest text that reads back as the same
// double, so 0.1 prints as 0.1 and no digit that matters is lost. It ignores the locale, and 64
// characters are more than that form can need.
std::string Number(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Holds one run's state: Run fills the options, and the command methods read them from there
// instead of taking parameters. Each command method returns an exit status and has already printed
// its own complaint when that status is a failure.
class Admin {
  public:
    Admin(const PasswordSource& password, std::ostream& out, std::ostream& err)
        : password_(password), out_(out), err_(err) {}

    int Run(const std::vector<std::string>& args) {
        // Comes before parsing, so such a request is answered even when the rest of the command
        // line would be a mistake.
        if (const auto asked = standins::AskedOfShell(args);
            asked != standins::ShellRequest::kNone) {
            return Shell().Answer(asked, out_);
        }
        std::string mistake;
        if (!ParseAdminCommandLine(args, options_, mistake)) return Shell().Mistake(mistake, err_);
        // Operand counts are checked once here, which is why the command methods index the
        // operands without testing the size.
        if (const std::string wrong = OperandMistake(); !wrong.empty()) {
            return Shell().Mistake(wrong, err_);
        }
        const std::string& c = options_.command;
        if (c == "add-user") return AddUser();
        if (c == "set-zones") return SetZones();
        if (c == "remove-user") return RemoveUser();
        if (c == "list-users") return ListUsers();
        if (c == "open") return Open();
        if (c == "check") return Check();
        // The parser accepts seven command names and six were tested above, so what remains is
        // show. A new command needs its own line before this one, or it would end up here.
        return Show();
    }

  private:
    // What the command's operands lack or have too many of, as a mistake; empty when nothing.
    std::string OperandMistake() const {
        struct Operands {
            const char* command;
            const char* needed;  // what the command needs, as its usage names it
            std::size_t least, most;
        };
        // The largest size_t, so the test for too many operands cannot succeed for check.
        constexpr std::size_t kAny = static_cast<std::size_t>(-1);
        static constexpr Operands kOperands[] = {
            {"add-user", "the user's name: add-user NAME", 1, 1},
            {"set-zones", "the user's name: set-zones NAME", 1, 1},
            {"remove-user", "the user's name: remove-user NAME", 1, 1},
            {"list-users", "", 0, 0},
            {"open", "the user and the zone file: open USER ZONEFILE", 2, 2},
            {"check", "a zone file: check FILE...", 1, kAny},
            {"show", "the zone file: show FILE", 1, 1},
        };
        const std::string& command = options_.command;
        for (const Operands& shape : kOperands) {
            if (command != shape.command) continue;
            const std::vector<std::string>& given = options_.operands;
            if (given.size() < shape.least) return command + " needs " + shape.needed;
            if (given.size() > shape.most) {
                // The entry at index most is the first surplus one: for "show a.csv b.csv" most is
                // 1 and the message names b.csv.
                return "unexpected argument \"" + given[shape.most] + "\"";
            }
        }
        // Either option fills the same field, with a list or a star, so one test covers both.
        if ((command == "add-user" || command == "set-zones") && !options_.zones) {
            return command + " needs --zones LIST or --all-zones";
        }
        return "";
    }

    std::string UsersPath() const { return Join(options_.folder, kUsersFileName); }

    // The file's `size` bytes; nullopt after saying why they cannot be read.
    std::optional<FileBytes> ReadOrSay(const std::string& path, std::uint64_t size) {
        std::string failure;
        std::optional<FileBytes> bytes = ReadFileBytes(path, size, &failure);
        if (!bytes) err_ << path << ": cannot be read (" << failure << ")\n";
        return bytes;
    }

    // The users file as it stands (empty when there is none yet: nothing at all at its path, not
    // even a link); nullopt after reporting why it cannot be used.
    std::optional<UsersFile> LoadUsers(bool must_exist) {
        const std::string path = UsersPath();
        const FileLookup found = LookUp(path);
        if (!found.stamp) {
            // An absent file is fine for add-user, which creates it. Any other lookup problem is
            // reported even then, because treating an existing but inaccessible file as empty
            // would let the following save replace it with a single user.
            if (found.missing && !must_exist) return UsersFile{};
            err_ << path << ": " << (found.missing ? "no users file" : found.problem) << '\n';
            return std::nullopt;
        }
        const auto bytes = ReadOrSay(path, found.stamp->size);
        if (!bytes) return std::nullopt;
        UsersFileParse parse = ParseUsersFile(bytes->view());
        // One bad line is enough to stop. The file is written back from the parsed records, so
        // going on after an incomplete parse could drop the lines that were not understood.
        if (!parse.errors.empty()) {
            PrintErrors(err_, path, parse.errors);
            err_ << path << ": left unchanged; mend these lines first\n";
            return std::nullopt;
        }
        // A member of a local object is not moved by a plain return, so without the explicit move
        // the whole user list would be copied.
        return std::move(parse.file);
    }

    // Replaces the file in one step, so a failure leaves a message and not a half-written list.
    // The new file is for its owner only because it holds password hashes. Call it with the users
    // lock held, as ChangeUsers does, or a change by another run could be overwritten.
    bool SaveUsers(const UsersFile& users) {
        std::string error;
        if (!standins::ReplaceFileAtomically(UsersPath(), users.Format(), error,
                                             standins::NewFileAccess::kOwnerOnly)) {
            err_ << "zone_admin: " << error << '\n';
            return false;
        }
        return true;
    }

    // Temporaries of the users file that a zone_admin stopped mid-write left behind (they hold
    // copies of the hashes). Called under the lock, when no other zone_admin is writing one.
    void RemoveStaleTemporaries() {
        const std::string prefix = std::string(kUsersFileName) + ".tmp-";
        std::error_code error;
        // Cleaning up is a side task: a folder that cannot be listed ends the loop quietly and the
        // command goes on to its save.
        for (std::filesystem::directory_iterator entry(standins::FilePath(options_.folder), error),
             end;
             !error && entry != end; entry.increment(error)) {
            const std::string name = standins::PathText(entry->path().filename());
            // With a users file named users.txt, users.txt.tmp-7 is removed while users.txt and
            // users.txt.bak stay.
            if (!name.starts_with(prefix)) continue;
            // Separate from the loop's error, so one file that cannot be deleted does not end the
            // search for others.
            std::error_code ignored;
            if (std::filesystem::remove(entry->path(), ignored)) {
                out_ << "removed " << name << ", left by a zone_admin that was stopped\n";
            }
        }
    }

    // What a change returns when it has nothing to write after all.
    static constexpr int kExitNothingToWrite = -1;

    // The whole read-modify-write of the users file under the lock beside it: `change` edits the
    // file as it stands once the lock is held and returns kExitOk to have it written (or
    // kExitNothingToWrite to leave it as it is, which is kExitOk too).
    template <typename Change>
    int ChangeUsers(bool must_exist, Change change) {
        std::string error;
        // The lock belongs to this local and lasts until the function returns, so it covers the
        // read, the change and the save. A change must not call ChangeUsers itself, as it would
        // ask for a lock this run already holds.
        const auto lock = FileLock::Acquire(UsersLockPath(UsersPath()), kUsersLockWait, error);
        if (!lock) {
            err_ << "zone_admin: " << error << '\n';
            return kExitFailed;
        }
        // Read only now: a copy loaded before the lock was held could miss what another run wrote
        // in the meantime.
        auto users = LoadUsers(must_exist);
        if (!users) return kExitFailed;
        if (const int status = change(*users); status != kExitOk) {
            // The special value is turned into success here, so callers see ordinary exit
            // statuses. On this path nothing is written and no leftover file is removed.
            return status == kExitNothingToWrite ? kExitOk : status;
        }
        // Done ahead of the save, so the cleanup cannot meet a temporary of this run.
        RemoveStaleTemporaries();
        return SaveUsers(*users) ? kExitOk : kExitFailed;
    }

    // The names of the zone files in DIR/zones (NAME of each NAME.csv), sorted; nullopt after
    // reporting why the folder cannot be read.
    std::optional<std::vector<std::string>> ZoneFileNames() {
        const std::string zones = Join(options_.folder, "zones");
        std::vector<std::string> names;
        std::error_code error;
        for (std::filesystem::directory_iterator entry(standins::FilePath(zones), error), end;
             !error && entry != end; entry.increment(error)) {
            const std::string file = standins::PathText(entry->path().filename());
            // Strips the ending, so es.csv and ES.CSV give es and ES; a file named just .csv has
            // no name left and is passed over.
            if (file.size() > 4 && EqualsIgnoringCase(file.substr(file.size() - 4), ".csv")) {
                names.push_back(file.substr(0, file.size() - 4));
            }
        }
        // A missing folder is not an error here but an empty list, and ApplyZones then reports the
        // zone as absent with "none" as the files there.
        if (error && error != std::errc::no_such_file_or_directory) {
            err_ << zones << ": cannot be read (" << error.message() << ")\n";
            return std::nullopt;
        }
        // Directory order is unspecified; sorting gives the message in ApplyZones a steady order.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Sets the user's zone files from --zones or --all-zones; false after reporting a bad name or,
    // unless --allow-missing-zones, a name that no zone file has.
    bool ApplyZones(UserRecord& user) {
        user.all_zones = *options_.zones == "*";
        // SetZones passes in a copy of an existing record, so the old list has to go before the
        // new names are added.
        user.zones.clear();
        if (user.all_zones) return true;
        std::string_view list = *options_.zones;
        // Takes one name per pass. For "es,nq.csv" the first pass finds the comma at 2, stores es
        // and leaves "nq.csv"; the second finds no comma, stores nq and stops. An empty list skips
        // the loop and gives a user who may open no zone file.
        while (!list.empty()) {
            const auto comma = list.find(',');
            std::string_view name = list.substr(0, comma);
            // "example.csv" names the zone file example, as the login text does.
            if (name.size() > 4 && EqualsIgnoringCase(name.substr(name.size() - 4), ".csv")) {
                out_ << "zone file \"" << name << "\" taken as \""
                     << name.substr(0, name.size() - 4)
                     << "\" (zone files are named without .csv)\n";
                name.remove_suffix(4);
            }
            if (const char* problem = ZoneNameProblem(name)) {
                err_ << "zone_admin: zone file \"" << name << "\" cannot be served: " << problem
                     << '\n';
                return false;
            }
            user.zones.emplace_back(name);
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
            // After "es," nothing is left, and the loop would end as if the list were complete, so
            // the trailing comma is caught here.
            if (list.empty()) {
                err_ << "zone_admin: the zone list ends with a comma\n";
                return false;
            }
        }
        if (options_.allow_missing_zones) return true;
        const auto files = ZoneFileNames();
        if (!files) return false;
        for (const std::string& zone : user.zones) {
            // Case is ignored for the match only: ES is accepted when es.csv exists, and the
            // record keeps the spelling that was typed.
            const bool found = std::any_of(files->begin(), files->end(), [&](const std::string& f) {
                return EqualsIgnoringCase(f, zone);
            });
            if (found) continue;
            const std::string zones = Join(options_.folder, "zones");
            err_ << "zone_admin: no zone file " << Join(zones, zone + ".csv") << "; the zone files "
                 << "there: ";
            for (std::size_t i = 0; i < files->size(); ++i)
                err_ << (i == 0 ? "" : ", ") << (*files)[i];
            err_ << (files->empty() ? "none" : "")
                 << ". Put the zone file there first, or give --allow-missing-zones to name it "
                    "before it exists\n";
            return false;
        }
        return true;
    }

    // Goes from cheap checks to costly ones: name, zones and users file are tested before anyone
    // types a password. The hash, slow by design, is computed between the two locked steps, so
    // other runs are not kept waiting for it.
    int AddUser() {
        UserRecord user;
        user.name = options_.operands[0];
        if (const char* problem = UserNameProblem(user.name)) {
            err_ << "zone_admin: user name \"" << user.name << "\": " << problem << '\n';
            return kExitFailed;
        }
        if (!ApplyZones(user)) return kExitFailed;
        // A users file that cannot be changed is reported before a password is asked for (under
        // the lock too, so as never to read it while another run renames it); it is read again
        // under the lock for the change itself.
        if (ChangeUsers(false, [](UsersFile&) { return kExitNothingToWrite; }) != kExitOk) {
            return kExitFailed;
        }
        // Asked for twice because a typing error would otherwise be stored unseen in the hash.
        const auto password = password_(PasswordAsk::kTwice);
        if (!password) {
            err_ << "zone_admin: no password read (or the two entries differ)\n";
            return kExitFailed;
        }
        if (password->empty()) {
            err_ << "zone_admin: the password is empty\n";
            return kExitFailed;
        }
        // The login text "user/password/zonefile" with this user's shortest zone file name.
        std::size_t shortest_zone = kMaxNameLength;
        for (const std::string& zone : user.zones)
            shortest_zone = std::min(shortest_zone, zone.size());
        // With no list to measure, one character is assumed, the shortest a zone file name can be.
        if (user.all_zones || user.zones.empty()) shortest_zone = 1;
        // The 2 stands for the two slashes. For the user ann with the zones es and nasdaq this is
        // the limit less 3, 2 and 2, so 7 below kMaxLoginTextLength. Using the shortest zone
        // admits each password that fits with at least one of them. The subtraction is unsigned,
        // so name and zone lengths must together stay below the limit.
        const std::size_t longest = kMaxLoginTextLength - user.name.size() - 2 - shortest_zone;
        if (password->size() > longest) {
            err_ << "zone_admin: the password is longer than a login text can carry (at most "
                 << longest << " characters for this user; a study's text input takes 255 in "
                 << "all)\n";
            return kExitFailed;
        }
        // Open hands the login to the reader as a C string, which ends at the first NUL, so such a
        // password could not arrive whole.
        if (password->find('\0') != std::string::npos) {
            err_ << "zone_admin: the password holds a NUL character, which no login text carries\n";
            return kExitFailed;
        }
        const auto hash = HashPassword(*password, options_.iterations.value_or(kDefaultIterations));
        if (!hash) {
            err_ << "zone_admin: the system's crypto could not hash the password\n";
            return kExitFailed;
        }
        user.password = *hash;
        bool replaced = false;
        const int status = ChangeUsers(false, [&](UsersFile& users) {
            // Looked up under the lock in the list about to be written, so the final message says
            // what happened to that very file.
            replaced = users.Find(user.name) != nullptr;
            // The record is moved away here, which is why the message further down takes the name
            // from the operands.
            users.Put(std::move(user));
            return kExitOk;
        });
        if (status != kExitOk) return status;
        out_ << (replaced ? "replaced" : "added") << " user " << options_.operands[0] << " in "
             << UsersPath() << '\n';
        return kExitOk;
    }

    int SetZones() {
        // A missing users file is an error for this command, since a user must exist before their
        // zones can be replaced. The zone check runs inside the callback, so a refused name
        // returns before anything is saved.
        const int status = ChangeUsers(true, [&](UsersFile& users) {
            const UserRecord* found = users.Find(options_.operands[0]);
            if (found == nullptr) {
                err_ << UsersPath() << ": no user " << options_.operands[0] << '\n';
                return kExitFailed;
            }
            // Works on a copy that still carries the password hash, so the password stays valid
            // while the zones change.
            UserRecord user = *found;
            if (!ApplyZones(user)) return kExitFailed;
            users.Put(std::move(user));
            return kExitOk;
        });
        if (status != kExitOk) return status;
        out_ << "set the zone files of " << options_.operands[0] << '\n';
        return kExitOk;
    }

    // Removing the last user still saves the file, now without users, instead of deleting it.
    int RemoveUser() {
        const int status = ChangeUsers(true, [&](UsersFile& users) {
            if (!users.Remove(options_.operands[0])) {
                err_ << UsersPath() << ": no user " << options_.operands[0] << '\n';
                return kExitFailed;
            }
            return kExitOk;
        });
        if (status != kExitOk) return status;
        out_ << "removed user " << options_.operands[0] << '\n';
        return kExitOk;
    }

    int ListUsers() {
        const auto users = LoadUsers(true);
        if (!users) return kExitFailed;
        for (const UserRecord* user : users->Users()) {
            out_ << user->name << ": ";
            if (user->all_zones) {
                out_ << "all zone files";
            } else if (user->zones.empty()) {
                out_ << "no zone files";
            } else {
                for (std::size_t i = 0; i < user->zones.size(); ++i) {
                    out_ << (i == 0 ? "" : ", ") << user->zones[i];
                }
            }
            out_ << " (" << user->password.iterations << " iterations";
            // A hash cannot be turned back into the password, so a higher count needs the password
            // typed again, hence the advice to add the user anew.
            if (user->password.iterations < kDefaultIterations) {
                out_ << ", below the default " << kDefaultIterations
                     << ": add the user again to raise it";
            }
            out_ << ")\n";
        }
        return kExitOk;
    }

    // The file parsed with every error reported; nullopt when it cannot be read at all.
    std::optional<ZoneFileParse> ParseFile(const std::string& path) {
        const FileLookup found = LookUp(path);
        if (!found.stamp) {
            err_ << path << ": " << (found.missing ? "no such file" : found.problem) << '\n';
            return std::nullopt;
        }
        // The size is known from the lookup, so an oversized file is refused before any of it is
        // read. The shift by 20 turns bytes into MiB for the message.
        if (found.stamp->size > kMaxZoneFileBytes) {
            err_ << path << ": larger than the reader takes (" << (kMaxZoneFileBytes >> 20)
                 << " MiB)\n";
            return std::nullopt;
        }
        const auto bytes = ReadOrSay(path, found.stamp->size);
        if (!bytes) return std::nullopt;
        return ParseZoneFile(bytes->view(), ErrorLimit::kReportAll);
    }

    // Why the reader would not serve a file of this name, or an empty text.
    static std::string NameProblem(const std::string& path) {
        // Looks for both kinds of slash on either platform, so zones/es.csv and zones\es.csv both
        // give es.csv.
        const auto separator = path.find_last_of("/\\");
        const std::string file = separator == std::string::npos ? path : path.substr(separator + 1);
        if (!file.ends_with(".csv")) return "the reader serves only files named NAME.csv";
        const std::string name = file.substr(0, file.size() - 4);
        if (const char* problem = ZoneNameProblem(name)) {
            return "the reader cannot serve \"" + name + "\": " + problem;
        }
        return {};
    }

    // Handles the files one by one and does not stop at a bad one. The status changes to failed at
    // the first unusable file and never goes back, so a good file after a bad one is reported
    // usable while the command still returns a failure.
    int Check() {
        int status = kExitOk;
        for (const std::string& path : options_.operands) {
            const std::string name_problem = NameProblem(path);
            // A bad name does not end the work on this file; its contents are still parsed, so
            // both kinds of problem appear in one run.
            if (!name_problem.empty()) err_ << path << ": " << name_problem << '\n';
            const auto parse = ParseFile(path);
            if (parse) PrintErrors(err_, path, parse->errors);
            if (!parse || !parse->errors.empty() || !name_problem.empty()) {
                err_ << path << ": not usable";
                // The count is given just when there was a parse with errors; a wrong name or an
                // unreadable file has had its own message already.
                if (parse && !parse->errors.empty())
                    err_ << " (" << parse->errors.size() << " errors)";
                err_ << '\n';
                status = kExitFailed;
                continue;
            }
            out_ << path << ": usable, " << parse->table.date_count() << " dates, "
                 << parse->table.zone_count << " zones each\n";
        }
        return status;
    }

    // Looks at the contents alone and does not test the file's name, so a zone file can be shown
    // under a name that check would reject.
    int Show() {
        const std::string& path = options_.operands[0];
        const auto parse = ParseFile(path);
        if (!parse) return kExitFailed;
        if (!parse->errors.empty()) {
            PrintErrors(err_, path, parse->errors);
            return kExitFailed;
        }
        const ZoneTable& table = parse->table;
        out_ << path << ": " << table.date_count() << " dates, " << table.zone_count
             << " zones each\n";
        PrintTable(
            table.date_count(), table.zone_count, [&](std::int32_t i) { return table.dates[i]; },
            [&](std::int32_t i, std::int32_t z, int side) {
                // Prices lie in one flat array by date, then zone, then side, top before bottom.
                // With 3 zones, date 1, zone 2 and the bottom side give (1 * 3 + 2) * 2 + 1 = 11.
                // The cast makes the product size_t, so a large table does not overflow 32 bits.
                return table
                    .prices[(static_cast<std::size_t>(i) * table.zone_count + z) * 2 + side];
            });
        return kExitOk;
    }

    // Takes its values through two callables, so Show can feed it a parsed table and Open the
    // reader's answers in the same layout, ready to be compared. The price callable gets side 0
    // for the top and 1 for the bottom, a convention both callers must keep.
    template <typename DateOf, typename PriceOf>
    void PrintTable(std::int32_t dates, std::int32_t zones, DateOf date, PriceOf price) {
        out_ << "day\tdate";
        // Headings count zones from 1 while the callables count from 0, so the column top1 holds
        // zone index 0.
        for (std::int32_t z = 1; z <= zones; ++z) out_ << "\ttop" << z << "\tbottom" << z;
        out_ << '\n';
        for (std::int32_t i = 0; i < dates; ++i) {
            // Prints the day as text beside the exact number, so a fraction that the rounding
            // hides can still be seen. The callable runs twice per row.
            out_ << standins::RoundedDayText(date(i)) << '\t' << Number(date(i));
            for (std::int32_t z = 0; z < zones; ++z) {
                out_ << '\t' << Number(price(i, z, 0)) << '\t' << Number(price(i, z, 1));
            }
            out_ << '\n';
        }
    }

    // The reader in the folder, through its entry points, as the study would call it.
    int Open() {
        // Checked here: the reader would split a slash in either of them into the password.
        if (const char* problem = UserNameProblem(options_.operands[0])) {
            err_ << "zone_admin: user name \"" << options_.operands[0] << "\": " << problem << '\n';
            return kExitFailed;
        }
        if (const char* problem = ZoneNameProblem(options_.operands[1])) {
            err_ << "zone_admin: zone file \"" << options_.operands[1]
                 << "\" cannot be served: " << problem << '\n';
            return kExitFailed;
        }
        // An absolute path: the system's loader would look for a bare or relative name elsewhere
        // (beside the program, on its search path), and the reader finds its files beside itself.
        std::error_code absolute_error;
        const std::filesystem::path folder =
            std::filesystem::absolute(standins::FilePath(options_.folder), absolute_error);
        if (absolute_error) {
            err_ << options_.folder << ": " << absolute_error.message() << '\n';
            return kExitFailed;
        }
        // Normalizing removes the dot that the default folder leaves in the middle:
        // /data/./BRKZoneReader.dll becomes /data/BRKZoneReader.dll.
        const std::string library =
            standins::PathText((folder / "BRKZoneReader.dll").lexically_normal());
        ReaderLibrary reader;
        std::string error;
        // Loaded before the password is asked for, so a missing or unusable library is reported
        // without anyone having typed one.
        if (!LoadReaderLibrary(library, reader, error)) {
            err_ << "zone_admin: " << error << '\n';
            return kExitFailed;
        }
        out_ << "reader " << library << '\n';
        // Once is enough, as nothing is stored and a mistyped password merely fails the login. An
        // empty one is passed on, and the reader decides about it.
        const auto password = password_(PasswordAsk::kOnce);
        if (!password) {
            err_ << "zone_admin: no password read\n";
            return kExitFailed;
        }
        const std::string text =
            options_.operands[0] + "/" + *password + "/" + options_.operands[1];
        const std::int32_t handle = reader.open(text.c_str());
        // Handles start at 1; smaller results are refusals, which OpenResultText puts into words.
        if (handle < 1) {
            err_ << "open failed (" << handle << "): " << OpenResultText(handle) << '\n';
            return kExitFailed;
        }
        const std::int32_t dates = reader.date_count(handle), zones = reader.zone_count(handle);
        out_ << "handle " << handle << ": " << dates << " dates, " << zones << " zones each\n";
        // Each cell is a separate call into the reader with this handle, so the handle has to stay
        // open until the table is finished.
        PrintTable(
            dates, zones, [&](std::int32_t i) { return reader.date(handle, i); },
            [&](std::int32_t i, std::int32_t z, int side) {
                return side == 0 ? reader.zone_top(handle, i, z) : reader.zone_bottom(handle, i, z);
            });
        reader.close(handle);
        return kExitOk;
    }

    // References to the caller's objects, which therefore have to outlive this one.
    const PasswordSource& password_;
    std::ostream& out_;
    std::ostream& err_;
    AdminCommandLine options_;
};

}  // namespace

// Makes a fresh Admin for each call, so no option or operand of an earlier run carries over.
int RunAdmin(const std::vector<std::string>& args, const PasswordSource& password,
             std::ostream& out, std::ostream& err) {
    return Admin(password, out, err).Run(args);
}

}  // namespace bz::zone_reader
