// brackmoor_check contract as a user runs it: on the built study every case passes; on each study
// built wrong on purpose the matching cases do not, and every other case still gets its verdict.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "standins/chart_host/tests/run_program.h"
#include "standins/check/contract_cases.h"
#include "standins/common/system_path.h"

namespace bz::check {
namespace {

namespace fs = std::filesystem;
using chart_host::testing::ProgramRun;
using chart_host::testing::RunProgram;

// True just for a Windows build without _WIN64. It picks the expected verdict of
// reader-calling-convention, whether the only_32_bit rows run, and which crash text and export
// names the tests look for.
constexpr bool k32BitWindows =
#if defined(_WIN32) && !defined(_WIN64)
    true;
#else
    false;
#endif

std::string Scratch() { return std::string(BRK_SCRATCH) + "/contract"; }

// Makes the scratch folder first, since it is also the directory the program runs in. The empty
// string and the empty braces are the run's input file and extra environment, neither of which
// these tests need.
ProgramRun Check(const std::vector<std::string>& args) {
    fs::create_directories(standins::SystemPath(Scratch()));
    return RunProgram({BRK_CHECK, args, standins::SystemPath(Scratch()), "", {}});
}

std::string Library(const std::string& name) { return std::string(BRK_LIBRARIES) + "/" + name; }

nlohmann::json ReadReport(const std::string& report) {
    std::ifstream file(standins::SystemPath(report));
    // Parses with exceptions turned off: a report that is absent or malformed gives a discarded
    // value, whose is_object() is false, so callers test for that instead of catching.
    return nlohmann::json::parse(file, nullptr, false);
}

// Verdicts by case name, from the --json report of a run on `library` with `more` options.
std::map<std::string, std::string> Verdicts(const std::string& library, ProgramRun& run,
                                            const std::vector<std::string>& more = {}) {
    // The report takes the library's file name, so runs on different studies write different
    // files. AStudyThatHangsIsEndedAtTheLimitAndTheOtherCasesStillRun builds the same path again
    // to read the report's other fields; change both together.
    const std::string report = Scratch() + "/" + fs::path(library).filename().string() + ".json";
    std::vector<std::string> args = {"contract", library, "--json", report};
    args.insert(args.end(), more.begin(), more.end());
    run = Check(args);
    std::map<std::string, std::string> verdicts;
    const nlohmann::json json = ReadReport(report);
    // With no usable report the map stays empty. Callers therefore compare its size with
    // AllCases() before they loop over it, or the loop would have nothing to check and pass.
    if (!json.is_object()) return verdicts;
    for (const auto& c : json["cases"]) verdicts[c["name"]] = c["verdict"];
    return verdicts;
}

// What a run whose output begins with `first` made, and must have removed: the drive's folder
// and the drive's view of it ("contract of X, on Y: linked to F in Wine's ...", "Y: mapped to F",
// or natively "the drive stand-in BRACKMOOR_DRIVE_ROOT=F"). A letter the run gave back may be
// taken at once by a run beside it, so the letter must no longer show this run's marker file
// (named by the run's process number), not be unused.
std::vector<std::string> MadeByTheRun(const std::string& first) {
#if defined(_WIN32)
    // The letter is the two characters after ", on ", which is 5 long: "contract of X, on Q:
    // mapped to F" gives "Q:".
    const std::size_t on = first.find(", on ");
    if (on == std::string::npos) return {};
    const std::string letter = first.substr(on + 5, 2);
    std::vector<std::string> made;
    for (const std::string to : {" linked to ", " mapped to "}) {
        const std::size_t at = first.find(to);
        if (at == std::string::npos) continue;
        // The linked form has more text after the folder, the mapped form ends with it. When " in
        // Wine's " is not found, `end` is npos and is passed on as the length, which takes the
        // rest of the line.
        const std::size_t end = first.find(" in Wine's ", at);
        const std::string folder =
            first.substr(at + to.size(), end == std::string::npos ? end : end - at - to.size());
        made.push_back(folder);
        const std::string stem = "brackmoor-check-";
        // Searches from the right, so a parent folder whose name also holds the stem is not taken
        // for the run's own. A folder without the stem adds no marker path, and the count of 2 in
        // ExpectNothingLeft then fails.
        const std::size_t pid = folder.rfind(stem);
        if (pid == std::string::npos) continue;
        // Cuts the name after the process number: a folder ending in "brackmoor-check-1234-x" on
        // Q: gives "Q:\brackmoor-check-1234.marker". If no dash follows the number, pid_end is
        // npos and the rest of the name is taken.
        const std::size_t pid_end = folder.find('-', pid + stem.size());
        made.push_back(letter + "\\" + folder.substr(pid, pid_end - pid) + ".marker");
    }
    return made;
#else
    const std::size_t at = first.find("BRACKMOOR_DRIVE_ROOT=");
    // 21 is the length of "BRACKMOOR_DRIVE_ROOT=", so the folder is everything after the equals
    // sign up to the end of the line.
    return at == std::string::npos ? std::vector<std::string>{}
                                   : std::vector<std::string>{first.substr(at + 21)};
#endif
}

void ExpectNothingLeft(const std::string& out) {
    const std::vector<std::string> made = MadeByTheRun(out.substr(0, out.find('\n')));
    // An opening line that could not be taken apart must fail here: with no paths the loop below
    // would check nothing and the test would pass.
    EXPECT_FALSE(made.empty()) << out;
#if defined(_WIN32)
    // The folder and the letter's view of it.
    EXPECT_EQ(made.size(), 2u) << out;
#endif
    for (const std::string& path : made)
        EXPECT_FALSE(fs::exists(path)) << path << " left by\n" << out;
}

// The expected names come from ContractCases() itself, so a new case is at once expected in each
// full run that these tests compare by size.
std::set<std::string> AllCases() {
    std::set<std::string> names;
    for (const ContractCase& c : ContractCases()) names.insert(c.name);
    return names;
}

TEST(Contract, TheBuiltStudyPassesEveryCase) {
    ProgramRun run;
    const auto verdicts = Verdicts(BRK_STUDY_LIBRARY, run);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    // Stops the test when verdicts are missing, because the loop below looks just at those that
    // are there.
    ASSERT_EQ(verdicts.size(), AllCases().size()) << run.out;
    for (const auto& [name, verdict] : verdicts) {
        // The calling convention is the 32-bit build's; natively there is only one.
        const bool skipped_here = name == "reader-calling-convention" && !k32BitWindows;
        EXPECT_EQ(verdict, skipped_here ? "skipped" : "passed") << name << "\n" << run.out;
    }
}

// One row of kBroken: a library and what a run on it must show. A case named in neither set, when
// still_passing is not empty, needs a verdict but may have any, as reader-calling-convention does
// for broken_crash_on_calculation.
struct BrokenStudy {
    // File name without BRK_LIBRARY_SUFFIX. It also becomes the test's name, so it must be unique
    // in the table and hold nothing but letters, digits and underscores.
    const char* library;
    std::set<std::string> not_passing;  // failed or crashed
    // Cases that must still pass; empty: every case not in `not_passing`.
    std::set<std::string> still_passing;
    bool only_32_bit = false;  // natively the fault cannot show
};

// Most rows leave the third set empty and so demand a pass from every case they don't name:
// broken_truncating_day must miss day-gate and reader-date-rounding and nothing else. A new
// contract case joins those rows by itself, but has to be placed by hand in the two rows that list
// still_passing.
const BrokenStudy kBroken[] = {
    {"broken_wrong_defaults", {"defaults-call"}, {}},
    {"broken_numbers_from_one",
     {"every-date-scanned", "drawing-numbers", "drawing-refused", "request-layout",
      "recalculation-draws-again"},
     {}},
    {"broken_truncating_day", {"day-gate", "reader-date-rounding"}, {}},
    {"broken_unnarrowed_rounding", {"reader-date-rounding"}, {}},
    {"broken_crash_on_calculation",
     {"reader-loaded-lazily",
      "inputs-one-element",
      "inputs-none",
      "inputs-provided-late",
      "setting-8-cleared",
      "reader-absent",
      "opens-per-instance",
      "last-call-without-calculation",
      "failed-opens",
      "day-gate",
      "bar-times-missing",
      "reader-date-rounding",
      "every-date-scanned",
      "zone-counts",
      "zone-prices",
      "adjustment-before-narrowing",
      "prices-beyond-32-bit",
      "inputs-read-every-call",
      "text-read-every-open",
      "drawing-numbers",
      "drawing-refused",
      "request-layout",
      "recalculation-draws-again"},
     {"exports-and-identity", "defaults-call"}},
    // The reader's results and the study's own stack go wrong with every reader call: cases that
    // call the reader fail or crash, those that do not still pass.
    {"broken_cdecl_reader",
     {"reader-calling-convention"},
     {"exports-and-identity", "defaults-call", "reader-absent"},
     true},
    {"broken_inputs_once_per_process", {"inputs-read-every-call"}, {}},
    {"broken_colour_once_per_instance", {"inputs-read-every-call"}, {}},
    {"broken_text_once_per_instance", {"text-read-every-open"}, {}},
    {"broken_narrow_before_adjustment", {"adjustment-before-narrowing"}, {}},
    {"broken_extended_sum", {"adjustment-before-narrowing"}, {}},
    {"broken_saturating_prices", {"prices-beyond-32-bit"}, {}},
    {"broken_half_added_rounding", {"reader-date-rounding"}, {}},
    {"broken_narrowed_bar_day", {"day-gate"}, {}},
    {"broken_no_dates_without_zones", {"zone-counts"}, {}},
    {"broken_refused_number_reused", {"drawing-refused"}, {}},
    {"broken_failed_open_kept", {"failed-opens"}, {}},
    {"broken_bar_times_unchecked", {"bar-times-missing"}, {}},
    // Its second asking of each price comes from a call site of its own: the calling-convention
    // case sees varying depths, and must not take them for its own fault.
    {"broken_zones_before_drawings", {"every-date-scanned"}, {}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in BrokenStudy's
// namespace. Without it a failing parameter is printed as raw bytes.
void PrintTo(const BrokenStudy& broken, std::ostream* out) { *out << broken.library; }

class BrokenStudies : public ::testing::TestWithParam<BrokenStudy> {};

TEST_P(BrokenStudies, TheMatchingCasesDoNotPassAndTheOthersStillRun) {
    const BrokenStudy& broken = GetParam();
    if (broken.only_32_bit && !k32BitWindows) GTEST_SKIP() << "a fault of the 32-bit build only";
    ProgramRun run;
    const auto verdicts = Verdicts(Library(broken.library + std::string(BRK_LIBRARY_SUFFIX)), run);
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    // Must stay fatal: with an empty map from an unreadable report, the at() calls below would
    // throw instead of showing the run's output.
    ASSERT_EQ(verdicts.size(), AllCases().size()) << run.out << run.err;
    for (const std::string& name : broken.not_passing) {
        const std::string verdict = verdicts.at(name);
        // The std::string around the literal makes this a comparison of text, not of two pointers.
        // For the crashing study a plain "failed" is not enough; for the others either verdict
        // shows that the case noticed the fault.
        const bool expected = broken.library == std::string("broken_crash_on_calculation")
                                  ? verdict == "crashed"
                                  : verdict == "failed" || verdict == "crashed";
        EXPECT_TRUE(expected) << name << ": " << verdict << "\n" << run.out;
    }
    std::set<std::string> passing = broken.still_passing;
    // An empty set stands for the complement of not_passing, worked out here from the current case
    // list.
    if (passing.empty()) {
        for (const std::string& name : AllCases())
            if (broken.not_passing.count(name) == 0) passing.insert(name);
    }
    for (const std::string& name : passing) {
        // Off 32-bit Windows this case is skipped for every study, so "skipped" is the right
        // verdict even where a row expects all others to pass.
        const bool skipped_here = name == "reader-calling-convention" && !k32BitWindows;
        EXPECT_EQ(verdicts.at(name), skipped_here ? "skipped" : "passed") << name << "\n"
                                                                          << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, BrokenStudies, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.library); });

TEST(Contract, ACrashIsReportedWithItsCodeAndTheDriveIsGoneAfterwards) {
    // Names one case that crashes and one that passes, so the run shows both that the crash is
    // reported and that it does not stop the next case. The library name is joined from adjacent
    // literals, which needs BRK_LIBRARY_SUFFIX to be a string literal.
    const ProgramRun run =
        Check({"contract", Library("broken_crash_on_calculation" BRK_LIBRARY_SUFFIX), "--only",
               "day-gate", "--only", "defaults-call"});
    EXPECT_EQ(run.exit_code, 1);
    const std::string crash =
        k32BitWindows ? "exception 0xC0000005 (access violation)" : "signal 11 (SIGSEGV)";
    EXPECT_NE(run.out.find("crashed day-gate\n        " + crash), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("passed  defaults-call"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2 cases: 1 passed, 0 failed, 1 crashed, 0 timed out, 0 skipped\n"),
              std::string::npos)
        << run.out;
    // Cleaning up matters most after a crash: the drive must be given back by the run itself,
    // whatever became of the process that crashed.
    ExpectNothingLeft(run.out);
}

TEST(Contract, AStudyThatHangsIsEndedAtTheLimitAndTheOtherCasesStillRun) {
    ProgramRun run;
    const std::string library = Library("broken_hang_in_calculation" BRK_LIBRARY_SUFFIX);
    // A limit of one second keeps the test short, but it holds for each of the other cases too,
    // which must finish within it to pass.
    const auto verdicts = Verdicts(library, run, {"--timeout", "1"});
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    ASSERT_EQ(verdicts.size(), AllCases().size()) << run.out << run.err;
    for (const auto& [name, verdict] : verdicts) {
        const bool skipped_here = name == "reader-calling-convention" && !k32BitWindows;
        const char* expected = name == "day-gate" ? "timed out"
                               : skipped_here     ? "skipped"
                                                  : "passed";
        EXPECT_EQ(verdict, expected) << name << "\n" << run.out;
    }
    EXPECT_NE(
        run.out.find("timed out day-gate\n        still running after 1 s (the limit): ended\n"),
        std::string::npos)
        << run.out;
    // The leading space keeps a count such as "11 timed out" from matching.
    EXPECT_NE(run.out.find(" 1 timed out, "), std::string::npos) << run.out;
    const nlohmann::json report =
        ReadReport(Scratch() + "/" + fs::path(library).filename().string() + ".json");
    // The default of false makes a report without the field count as incomplete. Ending one case
    // must not cut the report short.
    EXPECT_EQ(report.value("complete", false), true) << report.dump();
    ExpectNothingLeft(run.out);
}

TEST(Contract, DecoratedExportsAreReportedOnceAndNoOtherCaseRuns) {
    ProgramRun run;
    const auto verdicts = Verdicts(Library("broken_decorated_exports" BRK_LIBRARY_SUFFIX), run);
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    ASSERT_EQ(verdicts.size(), AllCases().size()) << run.out << run.err;
    // There is no exception for reader-calling-convention here: when the study cannot be loaded,
    // it too is "not run" and not "skipped".
    for (const auto& [name, verdict] : verdicts)
        EXPECT_EQ(verdict, name == "exports-and-identity" ? "failed" : "not run") << name;
    const std::size_t note = run.out.find("it exports decorated names instead: ");
    ASSERT_NE(note, std::string::npos) << run.out;
    // "decorated names" starts 11 characters into the note, so a search from 20 begins just past
    // the word "decorated" and cannot find the same note again. Any hit is a second report.
    EXPECT_EQ(run.out.find("decorated names", note + 20), std::string::npos) << run.out;
    // The 32-bit names show both a leading underscore and the stdcall suffix, an @ with the bytes
    // of arguments: @0 for none, @4 for one pointer-sized argument. The 64-bit list has
    // underscores alone.
    const std::vector<std::string> names =
        k32BitWindows ? std::vector<std::string>{"_scdll_DLLName for scdll_DLLName",
                                                 "scdll_DLLVersion@0 for scdll_DLLVersion",
                                                 "scsf_BrackmoorZones@4 for scsf_BrackmoorZones"}
                      : std::vector<std::string>{"_scdll_DLLName for scdll_DLLName",
                                                 "_scdll_DLLVersion for scdll_DLLVersion",
                                                 "_scsf_BrackmoorZones for scsf_BrackmoorZones"};
    for (const std::string& name : names)
        EXPECT_NE(run.out.find(name), std::string::npos) << run.out;
    EXPECT_NE(
        run.out.find("the other cases not run: the study cannot be loaded as a host loads it"),
        std::string::npos)
        << run.out;
}

// The prices are chosen so that the order of steps shows in a 32-bit real. 1000.0000762939453 +
// 100.25 narrows to 1100.2501220703125. Narrowed first, the price becomes 1000.00006103515625, and
// its sum with 100.25 lies halfway between two 32-bit reals and rounds to the even one, 1100.25.
// The failure text has to give these inputs and name the wrong order.
TEST(Contract, AFailureSaysWhatTheCaseSet) {
    const ProgramRun run =
        Check({"contract", Library("broken_narrow_before_adjustment" BRK_LIBRARY_SUFFIX), "--only",
               "adjustment-before-narrowing"});
    EXPECT_EQ(run.exit_code, 1);
    // The adjustment, the reader's prices and what the seen prices are.
    for (const std::string part :
         {"adjustment 100.25", "colour 255", "text \"ann/secret/es\"", "dates [10]",
          "top/bottom by date [3.814697266513178e-06/1000.0000762939453",
          "(what narrowing each price to a 32-bit real before adding the adjustment gives)",
          "        given:    reader: opens answer"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
}

TEST(Contract, ListNamesEveryCaseWithItsDescription) {
    const ProgramRun run = Check({"contract", "--list"});
    EXPECT_EQ(run.exit_code, 0);
    std::istringstream lines(run.out);
    std::vector<std::string> listed;
    // Ends at the blank line after the cases and consumes it, so the next line read is the heading
    // of the second part.
    for (std::string line; std::getline(lines, line) && !line.empty();) listed.push_back(line);
    ASSERT_EQ(listed.size(), ContractCases().size()) << run.out;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const ContractCase& c = ContractCases()[i];
        // Searching backwards from position 0 can match at the start alone, so this checks that
        // the line begins with the case's name. Lines must come in the order of ContractCases().
        EXPECT_EQ(listed[i].rfind(c.name, 0), 0u) << listed[i];
        EXPECT_NE(listed[i].find(c.description), std::string::npos) << listed[i];
        EXPECT_EQ(std::string(c.name).find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"),
                  std::string::npos)
            << c.name << " is not kebab-case";
    }
    // Then what no case can check, a write past the end of the drawing request among it.
    std::string heading;
    std::getline(lines, heading);
    EXPECT_EQ(heading, "What no case can check from the host's side:") << run.out;
    std::size_t unchecked = 0;
    for (std::string line; std::getline(lines, line); ++unchecked)
        EXPECT_EQ(line, std::string("  ") + UncheckedRules()[unchecked]);
    // The loop compares just the lines that were printed; the count catches rules left out at the
    // end.
    EXPECT_EQ(unchecked, UncheckedRules().size()) << run.out;
    EXPECT_NE(run.out.find("a write past the end of the drawing request"), std::string::npos);
}

TEST(Contract, OnlyRunsTheCasesNamed) {
    const ProgramRun run =
        Check({"contract", BRK_STUDY_LIBRARY, "--only", "day-gate", "--only", "failed-opens"});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    // The text spans three lines, so it also proves that no other case reported between or after
    // the two named.
    EXPECT_NE(run.out.find("passed  day-gate\npassed  failed-opens\n2 cases: 2 passed"),
              std::string::npos)
        << run.out;
}

// A study and a report named outside the Windows code page: the case's own process gets the
// study's name as it is, and the report goes where it was asked to.
TEST(Contract, TakesAStudyAndAReportOfAnyName) {
    // UTF-8 bytes for "Ωmega café 日本". A hex escape takes every hex digit that follows it, so a
    // letter from a to f must not come straight after one; the "m" here ends the escape.
    const std::string folder = Scratch() + "/\xCE\xA9mega caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";
    // Clears what an earlier run left, since copy_file without an overwrite option fails when its
    // target exists.
    fs::remove_all(standins::FilePath(folder));
    fs::create_directories(standins::FilePath(folder));
    const std::string study = folder + "/\xE6\x97\xA5\xE6\x9C\xAC.dll";
    fs::copy_file(standins::FilePath(BRK_STUDY_LIBRARY), standins::FilePath(study));
    const std::string report = folder + "/verdicts \xCE\xA9.json";
    const ProgramRun run = Check({"contract", standins::SystemPath(study), "--only", "day-gate",
                                  "--json", standins::SystemPath(report)});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("passed  day-gate\n1 case: 1 passed"), std::string::npos) << run.out;
    std::ifstream file(standins::FilePath(report));
    const nlohmann::json json = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(json.is_object()) << report;
    // The report must give the study's name exactly as it was passed, with no character replaced.
    EXPECT_EQ(json["study"], standins::SystemPath(study));
    EXPECT_EQ(json["cases"][0]["verdict"], "passed");
}

TEST(Contract, CommandLineMistakesExitWith2) {
    // Covers a missing study, limits that are zero or not a number, unknown cases, options and
    // commands, and no arguments at all. Zero is refused, not read as "no limit".
    const std::vector<std::vector<std::string>> mistakes = {
        {"contract"},
        {"contract", BRK_STUDY_LIBRARY, "--timeout", "0"},
        {"contract", BRK_STUDY_LIBRARY, "--timeout", "soon"},
        {"contract", BRK_STUDY_LIBRARY, "--only", "no-such-case"},
        {"contract", BRK_STUDY_LIBRARY, "--frobnicate"},
        {"inspect", BRK_STUDY_LIBRARY},
        {},
        {"install"},
        {"install", BRK_STUDY_LIBRARY, "--password", "pw"},  // never taken on the command line
    };
    for (const auto& args : mistakes) {
        const ProgramRun run = Check(args);
        // 2 keeps a mistaken command line apart from 1, which the tests above expect when a study
        // does not pass.
        EXPECT_EQ(run.exit_code, 2) << ::testing::PrintToString(args) << run.out << run.err;
        EXPECT_FALSE(run.err.empty()) << ::testing::PrintToString(args);
    }
}

// The command line is well formed here, so the exit code is 1 and not 2, with the reason on the
// error stream.
TEST(Contract, AMissingStudyIsAnError) {
    const ProgramRun run = Check({"contract", Scratch() + "/nothing-here.dll"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("nothing-here.dll: no such file"), std::string::npos) << run.err;
}

TEST(Contract, HelpAndVersion) {
    const ProgramRun help = Check({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("install"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("contract"), std::string::npos) << help.out;
    // run-case must stay out of the help text, which names install and contract for the user.
    EXPECT_EQ(help.out.find("run-case"), std::string::npos) << help.out;
    const ProgramRun version = Check({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    // Checks the program's name and the space after it but leaves the version open, so a new
    // version does not break the test.
    EXPECT_EQ(version.out.rfind("brackmoor_check ", 0), 0u) << version.out;
    EXPECT_EQ(version.out.back(), '\n') << version.out;
}

}  // namespace
}  // namespace bz::check
