/*
 * Checks an installed study and reader and reports a line for each finding, with what to do about
 * a bad one. RunInstall finds the site, then passes one Report through the checks: the study, the
 * reader, the users file, the zone files and the login. Further steps on a library run only after
 * its file has passed. The reader is loaded once and handed on to the login check, which cannot
 * run without it. The exit code comes from the collected lines, and a warning counts against it
 * just as a failure does.
 */
#include "standins/check/install_run.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "reader/zone_reader_api.h"
#include "standins/common/day_serial.h"
#include "standins/common/file_problem.h"
#include "standins/common/login_file.h"
#include "standins/common/reader_site.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"
#include "standins/common/terminal_input.h"
#include "standins/host_runtime/study_library.h"
#include "standins/zone_reader/admin/admin_commands.h"
#include "standins/zone_reader/ascii.h"
#include "standins/zone_reader/reader.h"
#include "standins/zone_reader/reader_library.h"
#include "study/day_numbers.h"
#include "study/exports.h"
#include "study/identity.h"

#if defined(_WIN32)
#include <windows.h>

#include "standins/check/pe_image.h"
#else
#include <dlfcn.h>
#endif

namespace bz::check {
namespace {

namespace fs = std::filesystem;

enum class Status { kPass, kFail, kWarn, kSkip };

// The check name is also the key by which FailFurther finds the line it replaces.
struct Line {
    Status status;
    std::string check;   // kebab-case
    std::string detail;  // what was found
    std::string to_do;   // a failure or warning: what to do about it
};

// These words are printed and also written as the verdict in the JSON, so changing one changes
// what a program reading the report sees.
const char* StatusName(Status status) {
    switch (status) {
        case Status::kPass:
            return "PASS";
        case Status::kFail:
            return "FAIL";
        case Status::kWarn:
            return "WARN";
        case Status::kSkip:
            return "SKIP";
    }
    // The switch has no default, so a compiler can warn when a new status has no name here.
    return "?";
}

class Report {
  public:
    void Pass(std::string check, std::string detail) {
        lines_.push_back({Status::kPass, std::move(check), std::move(detail), ""});
    }
    void Fail(std::string check, std::string detail, std::string to_do) {
        lines_.push_back({Status::kFail, std::move(check), std::move(detail), std::move(to_do)});
    }
    void Warn(std::string check, std::string detail, std::string to_do) {
        lines_.push_back({Status::kWarn, std::move(check), std::move(detail), std::move(to_do)});
    }
    void Skip(std::string check, std::string why) {
        lines_.push_back({Status::kSkip, std::move(check), std::move(why), ""});
    }
    // A check that passed as far as it went, and then failed further on: its line is replaced.
    void FailFurther(std::string check, std::string detail, std::string to_do) {
        // Looks at the newest line alone, so it must be called before another check adds one.
        // Later than that, the earlier PASS would stay and the same check would be listed with
        // both verdicts.
        if (!lines_.empty() && lines_.back().check == check) lines_.pop_back();
        Fail(std::move(check), std::move(detail), std::move(to_do));
    }
    // A skipped check does not count against the result, and a report without lines passes.
    bool AllPassed() const {
        for (const Line& line : lines_)
            if (line.status == Status::kFail || line.status == Status::kWarn) return false;
        return true;
    }
    void Print(std::ostream& out) const {
        for (const Line& line : lines_) {
            out << StatusName(line.status) << "  " << line.check << ": " << line.detail << '\n';
            if (!line.to_do.empty()) out << "      to do: " << line.to_do << '\n';
        }
    }
    nlohmann::json Json() const {
        nlohmann::json checks = nlohmann::json::array();
        for (const Line& line : lines_) {
            nlohmann::json entry = {{"check", line.check},
                                    {"verdict", StatusName(line.status)},
                                    {"detail", line.detail}};
            // The key is left out, not written empty, when there is nothing to do; a reader of the
            // JSON must expect it to be absent.
            if (!line.to_do.empty()) entry["to_do"] = line.to_do;
            checks.push_back(entry);
        }
        return checks;
    }

  private:
    std::vector<Line> lines_;
};

using Site = standins::ReaderSite;

// A library file of the kind this build loads: a 32-bit Windows DLL, or natively an ELF object.
bool CheckLibraryFile(Report& report, const std::string& check, const std::string& path,
                      const std::vector<std::string>& exports, const std::string& to_do_missing) {
    // Given an error code, is_regular_file answers false instead of throwing, so a missing file, a
    // folder and a path that cannot be looked up all end as "not found".
    std::error_code error;
    if (!fs::is_regular_file(standins::FilePath(path), error)) {
        report.Fail(check, path + ": not found", to_do_missing);
        return false;
    }
#if defined(_WIN32)
    std::string problem;
    const std::optional<PeImage> image = ReadPeImage(path, problem);
    // The test for an image comes first because the others read through it. Without an image the
    // detail is the problem ReadPeImage gave; with one, the file was readable but of the wrong
    // kind.
    if (!image || !image->pe32 || !image->i386 || !image->dll) {
        report.Fail(check, image ? path + ": not a 32-bit x86 Windows DLL" : problem,
                    "use the 32-bit Windows build of the file");
        return false;
    }
    // The absent names are gathered before failing, so one run shows the whole list: with A and B
    // absent the detail ends "without the exports A, B".
    std::string missing;
    for (const std::string& name : exports)
        if (std::find(image->exports.begin(), image->exports.end(), name) == image->exports.end())
            missing += (missing.empty() ? "" : ", ") + name;
    if (!missing.empty()) {
        report.Fail(check, path + ": a 32-bit DLL without the exports " + missing,
                    "this is not the right file; use the release's");
        return false;
    }
    report.Pass(check, path + ": a 32-bit Windows DLL exporting the " +
                           std::to_string(exports.size()) + " entry points");
#else
    std::ifstream file(path, std::ios::binary);
    // Zeroed first, so a file shorter than four bytes leaves zeros behind, which cannot match the
    // ELF mark.
    char magic[4] = {};
    file.read(magic, 4);
    // The mark is two literals because a hex escape takes in every hex digit after it: written as
    // one, the E of ELF would become part of the escape. The length is given because magic has no
    // terminating null.
    if (std::string(magic, 4) !=
        "\x7f"
        "ELF") {
        report.Fail(check, path + ": not a shared object of this build's kind",
                    "use the library of the same build");
        return false;
    }
    (void)exports;  // looked up once the library is loaded
    report.Pass(check, path + ": a shared object of this build's kind");
#endif
    return true;
}

// Gives no result back: whatever it finds, RunInstall goes on to load the study.
void CheckVersionResource(Report& report, const std::string& path) {
#if defined(_WIN32)
    std::string problem;
    const std::optional<PeImage> image = ReadPeImage(path, problem);
    if (!image || !image->has_version_resource) {
        report.Skip("study-version-resource",
                    "the file carries no version resource (builds without one make none)");
    } else if (!image->file_version) {
        report.Fail("study-version-resource", "a version resource without a file version",
                    "use the release's file");
    } else if (VersionText(*image->file_version) != BRK_RELEASE_FILE_VERSION) {
        // The versions are compared as text, so BRK_RELEASE_FILE_VERSION has to be written in the
        // form VersionText produces.
        report.Fail("study-version-resource",
                    "file version " + VersionText(*image->file_version) + ", not this release's " +
                        BRK_RELEASE_FILE_VERSION,
                    "use the BrackmoorZones.dll of the release this tool came with");
    } else {
        report.Pass("study-version-resource", "file version " + VersionText(*image->file_version));
    }
#else
    (void)path;
    report.Skip("study-version-resource", "only Windows libraries carry a version resource");
#endif
}

bool CheckStudyLoads(Report& report, const std::string& path) {
    host_runtime::StudyLibrary library;
    std::string error;
    if (!host_runtime::LoadStudyLibrary(path, study::kStudyName, library, error)) {
        report.Fail("study-loads", error, "use the release's BrackmoorZones.dll");
        return false;
    }
    // The expected name and version are the constants this tool was built with. A library that
    // loads but gives another name or version is therefore reported with both pairs, to show which
    // file was picked up.
    if (library.name != study::kLibraryName || library.version != study::kLibraryVersion) {
        report.Fail("study-loads",
                    "loads, but names itself \"" + library.name + "\" version " +
                        std::to_string(library.version) + " (expected \"" + study::kLibraryName +
                        "\" version " + std::to_string(study::kLibraryVersion) + ")",
                    "use the release's BrackmoorZones.dll");
        return false;
    }
    report.Pass("study-loads",
                "loads; \"" + library.name + "\" version " + std::to_string(library.version));
    return true;
}

// Whether the file is brackmoor_check's scripted test reader (check_reader.dll) rather than the
// zone reader: how it shows itself, or nothing. The scripted reader has the same seven entry
// points, so it passes every other check of the reader, and it opens any login.
std::string ScriptedReaderSign(const std::string& path) {
#if defined(_WIN32)
    // Here the file is read, not loaded. If it cannot be read the answer is empty, which means
    // that no sign was found, not that the file is the zone reader.
    std::string problem;
    const std::optional<PeImage> image = ReadPeImage(path, problem);
    if (!image) return "";
    // Either sign is enough. The name is tested only if the file carries one, and the export is
    // looked for when the name is absent or different.
    if (image->original_file_name &&
        zone_reader::EqualsIgnoringCase(*image->original_file_name, "check_reader.dll")) {
        return "its version resource names it check_reader.dll";
    }
    if (std::find(image->exports.begin(), image->exports.end(), "CheckReaderScript") !=
        image->exports.end()) {
        return "it exports CheckReaderScript";
    }
#else
    // Natively the loader is asked for the export, so the library is opened for this one question
    // and closed before the answer goes back. RTLD_LOCAL keeps its symbols from serving libraries
    // loaded later. One that does not open gives no sign here, and CheckReaderLoads then makes its
    // own attempt and reports on it.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return "";
    const bool scripted = dlsym(module, "CheckReaderScript") != nullptr;
    dlclose(module);
    if (scripted) return "it exports CheckReaderScript";
#endif
    return "";
}

// Has to follow CheckLibraryFile directly: that has just added a PASS for reader-file, which
// FailFurther takes away again so that the check is listed once, as failed.
bool CheckReaderIsTheZoneReader(Report& report, const Site& site) {
    const std::string sign = ScriptedReaderSign(site.library);
    if (sign.empty()) return true;
    report.FailFurther("reader-file",
                       site.library +
                           ": brackmoor_check's scripted test reader (check_reader.dll; " + sign +
                           "), not the zone reader: it opens any login",
                       "put the release's Brackmoor\\BRKZoneReader.dll in " + site.folder +
                           " in its place (check_reader.dll stays in tools\\, beside "
                           "brackmoor_check.exe)");
    return false;
}

// An empty result makes RunInstall skip the login check; otherwise the entry points returned here
// are the ones the login is opened with.
std::optional<zone_reader::ReaderLibrary> CheckReaderLoads(Report& report, const Site& site) {
    zone_reader::ReaderLibrary library;
    std::string error;
    if (!zone_reader::LoadReaderLibrary(site.library, library, error)) {
        report.Fail("reader-loads", error, "put the release's BRKZoneReader.dll there");
        return std::nullopt;
    }
    report.Pass("reader-loads", "loads, with the seven entry points");
    return library;
}

// zone_admin's own judgement of the files, its messages indented below the line.
std::string AdminMessages(const std::string& text) {
    std::string indented;
    std::istringstream lines(text);
    // The line break goes before each message, so the text can follow "not usable:" directly and
    // has no break at its end, where Print adds its own. No messages give an empty text.
    for (std::string line; std::getline(lines, line);) indented += "\n        " + line;
    return indented;
}

// What to do about a users file that zone_admin list-users refuses, from its messages: the lines
// to mend ("FILE:LINE:COLUMN: ..."), a file to make readable, or the first login to add.
std::string UsersFileToDo(const std::string& messages, const Site& site) {
#if defined(_WIN32)
    const std::string users = site.folder + "\\users.txt";
#else
    const std::string users = site.folder + "/users.txt";
#endif
    std::string lines;
    std::istringstream in(messages);
    for (std::string message; std::getline(in, message);) {
        // Messages count only if they begin with exactly this path, so the path built above must
        // be spelled as zone_admin spells it, separator included.
        if (!message.starts_with(users + ":")) continue;
        const std::string rest = message.substr(users.size() + 1);
        // For "FILE:12:5: text" the rest is "12:5: text": the first colon and the first character
        // that is no digit are both at 2, so "12" is kept. With "12a:5" they are at 3 and 2, and
        // the message is passed over, as is one with nothing before the colon.
        const std::size_t colon = rest.find(':');
        if (colon == std::string::npos || colon == 0 ||
            rest.find_first_not_of("0123456789") != colon) {
            continue;
        }
        lines += (lines.empty() ? "" : ", ") + rest.substr(0, colon);
    }
    if (!lines.empty()) {
        return "mend line" + std::string(lines.find(',') == std::string::npos ? " " : "s ") +
               lines + " of " + users +
               " as said above (each line is name:zones:pbkdf2-sha256:iterations:salt:key, as "
               "zone_admin add-user writes it), or delete the line and add that user again; "
               "zone_admin changes nothing in the file until then";
    }
    if (messages.find(": no users file") != std::string::npos) {
        return "add a login with zone_admin --folder " + site.folder +
               " add-user NAME --zones ZONEFILE";
    }
    return "make " + users + " readable (the reason is above)";
}

void CheckUsersFile(Report& report, const Site& site) {
    std::ostringstream out, err;
    // Runs the zone_admin command inside this process, with its output caught in the two streams.
    // The password callback answers with nothing, so the check does not stop to ask for one.
    const int status = zone_reader::RunAdmin(
        {"--folder", site.folder, "list-users"},
        [](zone_reader::PasswordAsk) { return std::nullopt; }, out, err);
    if (status != zone_reader::kExitOk) {
        report.Fail("users-file", "not usable:" + AdminMessages(err.str()),
                    UsersFileToDo(err.str(), site));
        return;
    }
    const std::string users = out.str();
    // Users are counted by line ends, which relies on list-users writing one line for each user.
    const auto count = std::count(users.begin(), users.end(), '\n');
    report.Pass("users-file", std::to_string(count) + (count == 1 ? " user" : " users"));
}

void CheckZoneFiles(Report& report, const Site& site) {
    const fs::path zones = standins::FilePath(site.folder) / "zones";
    std::error_code error;
    std::vector<std::string> files;
    const std::string zones_text = standins::PathText(zones);
    bool missing = false;
    std::string problem = standins::FolderProblem(zones_text, &missing);
    // With an error code, a folder that cannot be opened or read further turns the iterator into
    // the end one. The loop then stops as if it were done, so the error has to be looked at after
    // it.
    for (fs::directory_iterator entry(zones, error), end;
         !missing && problem.empty() && entry != end; entry.increment(error)) {
        if (entry->path().extension() == ".csv") files.push_back(standins::PathText(entry->path()));
    }
    // An error from a missing folder is not taken over here. If FolderProblem gave no text for it
    // either, the folder is reported below as having no zone files, with the advice to put them
    // there.
    if (!missing && problem.empty() && error) problem = error.message();
    if (!problem.empty()) {
        report.Fail("zone-files", zones_text + ": cannot be read (" + problem + ")",
                    "make " + zones_text + " a folder this user can read");
        return;
    }
    if (files.empty()) {
        report.Fail("zone-files", zones_text + ": no zone files (*.csv)",
                    "put the zone files in " + zones_text);
        return;
    }
    // The order in which a folder lists its files is unspecified; sorting keeps the messages in
    // the same order from run to run.
    std::sort(files.begin(), files.end());
    std::vector<std::string> args = {"check"};
    args.insert(args.end(), files.begin(), files.end());
    std::ostringstream out, err;
    // The files go through one check command together, so a single unusable file fails the whole
    // line, and the messages tell which it was.
    if (zone_reader::RunAdmin(
            args, [](zone_reader::PasswordAsk) { return std::nullopt; }, out, err) !=
        zone_reader::kExitOk) {
        report.Fail("zone-files", "not all usable:" + AdminMessages(err.str()),
                    "correct the lines named (zone_admin check FILE)");
        return;
    }
    report.Pass("zone-files", files.size() == 1
                                  ? std::string("1 zone file, usable")
                                  : std::to_string(files.size()) + " zone files, all usable");
}

std::optional<std::string> ReadLogin(const std::string& source, std::string& error) {
    std::string line;
    if (!standins::ReadLoginFile(
            source, line, error,
            "brackmoor_check: the login, User/Password/ZoneFile (not shown as you type), then "
            "Enter: ")) {
        return std::nullopt;
    }
    // Reading can succeed and still give an empty line. It is refused here, with the source named,
    // so the reader is not asked to open an empty login; "-" is shown as standard input.
    if (line.empty()) {
        error =
            (source == "-" ? std::string("standard input") : source) + ": the first line is empty";
        return std::nullopt;
    }
    return line;
}

std::string IsoDate(std::int64_t day) { return standins::FlooredDayText(static_cast<double>(day)); }

// Takes the day as the whole number the other day arithmetic here uses and converts it for
// FlooredDayText, which wants a double.
int Today() {
    // Today is the local calendar day, not the UTC one, so near midnight the two can differ by a
    // day.
    const std::time_t now = std::time(nullptr);
    const std::tm local = *std::localtime(&now);
    // The C library counts years from 1900 and months from 0: tm_year 124 with tm_mon 1 is
    // February 2024.
    const auto day = std::chrono::year{local.tm_year + 1900} /
                     std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
                     std::chrono::day{static_cast<unsigned>(local.tm_mday)};
    // A date without a serial gives 0.
    return standins::DaySerial(day).value_or(0);
}

// The zone set the login opens: its counts, the first and last day it covers (each date on the
// day the study draws it), and whether that last day is past.
void CheckLogin(Report& report, const zone_reader::ReaderLibrary& reader,
                const std::string& source) {
    std::string error;
    const std::optional<std::string> login = ReadLogin(source, error);
    if (!login) {
        report.Fail("login", error, "give the login user/password/zonefile on the first line");
        return;
    }
    const reader::ReaderHandle handle = reader.open(login->c_str());
    // Handles start at 1. A smaller value is the reader's reason for refusing, which
    // OpenResultText puts into words, and leaves nothing to close on this way out.
    if (handle < 1) {
        report.Fail("login",
                    "the reader refuses it (" + std::to_string(handle) + ": " +
                        zone_reader::OpenResultText(handle) + ")",
                    "check the login with zone_admin open USER ZONEFILE");
        return;
    }
    const std::int32_t dates = reader.date_count(handle), zones = reader.zone_count(handle);
    std::int64_t first = 0, last = 0;
    for (std::int32_t i = 0; i < dates; ++i) {
        const std::int64_t day = study::ReaderDateDay(reader.date(handle, i));
        if (day == study::kNoReaderDay) continue;
        if (i == 0 || day < first) first = day;
        if (i == 0 || day > last) last = day;
    }
    // The last use of the handle: the counts and days are held in local variables by now, so the
    // returns below need no close of their own.
    reader.close(handle);
    std::string opened = "the zone set opens: " + std::to_string(dates) + " dates, " +
                         std::to_string(zones) + " zones each";
    // Has to come before the range is written: without dates, first and last still hold their
    // starting 0, which is no day from the file.
    if (dates < 1) {
        report.Warn("login", opened, "the zone file holds no dates; put today's zones in it");
        return;
    }
    opened += ", " + IsoDate(first) + " to " + IsoDate(last);
    const int today = Today();
    // Strictly earlier, so a set that ends today still passes. A last day of 45000 on day 45001
    // gives the warning, which also makes the exit code 1.
    if (last < today) {
        report.Warn("login", opened + "; the last day is past (today is " + IsoDate(today) + ")",
                    "put a zone file that covers today in zones\\");
        return;
    }
    report.Pass("login", opened);
}

}  // namespace

int RunInstall(const InstallOptions& options, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<Site> site = standins::FindReaderSite(options.drive, error);
    // Without a site there is no folder to check, so the run ends with 2 and no report, even if
    // JSON was asked for. The option's name goes before the message only if a drive was given.
    if (!site) {
        err << "brackmoor_check: " << (options.drive.empty() ? "" : "--drive ") << error << '\n';
        return 2;
    }
    Report report;
    // Loaded by its full path: a relative one would go through the loader's search of folders.
    std::error_code absolute_error;
    const std::string study =
        standins::PathText(fs::absolute(standins::FilePath(options.study), absolute_error));
    if (CheckLibraryFile(report, "study-file", study,
                         {study::kExportNames.begin(), study::kExportNames.end()},
                         "put BrackmoorZones.dll in the charting application's study folder and "
                         "name that file here")) {
        // The study's file version and its loading are judged separately, so a wrong version does
        // not hide a library that fails to load.
        CheckVersionResource(report, study);
        CheckStudyLoads(report, study);
    }
    // Stays empty unless the file is of the right kind, is not the scripted reader and loads. The
    // steps stop at the first failure, so the reader gets one failed line, not several for the
    // same cause.
    std::optional<zone_reader::ReaderLibrary> reader;
    if (CheckLibraryFile(report, "reader-file", site->library,
                         {reader::kEntryPointNames.begin(), reader::kEntryPointNames.end()},
                         "put BRKZoneReader.dll in \\Brackmoor\\ on the drive the charting "
                         "application runs from (" +
                             site->drive + ")") &&
        CheckReaderIsTheZoneReader(report, *site)) {
        reader = CheckReaderLoads(report, *site);
    }
    // These two need neither library, so they run even when the reader has failed, and one run
    // shows the state of the folder too.
    CheckUsersFile(report, *site);
    CheckZoneFiles(report, *site);
    // Asked before the reader is looked at: with no login given, that is the reason shown, even if
    // the reader is unusable as well.
    if (options.login_file.empty()) {
        report.Skip("login", "no login given (--login-file FILE, or - for standard input)");
    } else if (!reader) {
        report.Skip("login", "the reader cannot be used");
    } else {
        CheckLogin(report, *reader, options.login_file);
    }
    if (options.json) {
        // The study is written as the caller gave it, while the details of its checks name the
        // absolute path; the drive is the one the site was found on.
        out << nlohmann::json{{"study", options.study},
                              {"drive", site->drive},
                              {"checks", report.Json()},
                              {"passed", report.AllPassed()}}
                   .dump(2)
            << '\n';
    } else {
        report.Print(out);
    }
    // A run without a login can still end with 0, because its skipped line does not count.
    return report.AllPassed() ? 0 : 1;
}

}  // namespace bz::check
