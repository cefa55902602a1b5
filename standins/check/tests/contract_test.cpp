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

constexpr bool k32BitWindows =
#if defined(_WIN32) && !defined(_WIN64)
    true;
#else
    false;
#endif

std::string Scratch() { return std::string(BRK_SCRATCH) + "/contract"; }

ProgramRun Check(const std::vector<std::string>& args) {
    fs::create_directories(standins::SystemPath(Scratch()));
    return RunProgram({BRK_CHECK, args, standins::SystemPath(Scratch()), "", {}});
}

std::string Library(const std::string& name) { return std::string(BRK_LIBRARIES) + "/" + name; }

// Verdicts by case name, from the --json report of a run on `library`.
std::map<std::string, std::string> Verdicts(const std::string& library, ProgramRun& run) {
    const std::string report = Scratch() + "/" + fs::path(library).filename().string() + ".json";
    run = Check({"contract", library, "--json", report});
    std::ifstream file(standins::SystemPath(report));
    std::map<std::string, std::string> verdicts;
    const nlohmann::json json = nlohmann::json::parse(file, nullptr, false);
    if (!json.is_object()) return verdicts;
    for (const auto& c : json["cases"]) verdicts[c["name"]] = c["verdict"];
    return verdicts;
}

std::set<std::string> AllCases() {
    std::set<std::string> names;
    for (const ContractCase& c : ContractCases()) names.insert(c.name);
    return names;
}

TEST(Contract, TheBuiltStudyPassesEveryCase) {
    ProgramRun run;
    const auto verdicts = Verdicts(BRK_STUDY_LIBRARY, run);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    ASSERT_EQ(verdicts.size(), AllCases().size()) << run.out;
    for (const auto& [name, verdict] : verdicts) {
        // The calling convention is the 32-bit build's; natively there is only one.
        const bool skipped_here = name == "reader-calling-convention" && !k32BitWindows;
        EXPECT_EQ(verdict, skipped_here ? "skipped" : "passed") << name << "\n" << run.out;
    }
}

struct BrokenStudy {
    const char* library;
    std::set<std::string> not_passing;  // failed or crashed
    // Cases that must still pass; empty: every case not in `not_passing`.
    std::set<std::string> still_passing;
    bool only_32_bit = false;  // natively the fault cannot show
};

const BrokenStudy kBroken[] = {
    {"broken_wrong_defaults", {"defaults-call"}, {}},
    {"broken_numbers_from_one",
     {"drawing-numbers", "request-layout", "recalculation-draws-again"},
     {}},
    {"broken_truncating_day", {"day-gate", "reader-date-rounding"}, {}},
    {"broken_unnarrowed_rounding", {"reader-date-rounding"}, {}},
    {"broken_crash_on_calculation",
     {"reader-loaded-lazily", "inputs-one-element", "inputs-none", "inputs-provided-late",
      "setting-8-cleared", "reader-absent", "opens-per-instance", "last-call-without-calculation",
      "failed-opens", "day-gate", "reader-date-rounding", "every-date-scanned", "zone-prices",
      "drawing-numbers", "request-layout", "recalculation-draws-again"},
     {"exports-and-identity", "defaults-call"}},
    // The reader's results and the study's own stack go wrong with every reader call: cases that
    // call the reader fail or crash, those that do not still pass.
    {"broken_cdecl_reader",
     {"reader-calling-convention"},
     {"exports-and-identity", "defaults-call", "reader-absent"},
     true},
};

void PrintTo(const BrokenStudy& broken, std::ostream* out) { *out << broken.library; }

class BrokenStudies : public ::testing::TestWithParam<BrokenStudy> {};

TEST_P(BrokenStudies, TheMatchingCasesDoNotPassAndTheOthersStillRun) {
    const BrokenStudy& broken = GetParam();
    if (broken.only_32_bit && !k32BitWindows) GTEST_SKIP() << "a fault of the 32-bit build only";
    ProgramRun run;
    const auto verdicts = Verdicts(Library(broken.library + std::string(BRK_LIBRARY_SUFFIX)), run);
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    ASSERT_EQ(verdicts.size(), AllCases().size()) << run.out << run.err;
    for (const std::string& name : broken.not_passing) {
        const std::string verdict = verdicts.at(name);
        const bool expected = broken.library == std::string("broken_crash_on_calculation")
                                  ? verdict == "crashed"
                                  : verdict == "failed" || verdict == "crashed";
        EXPECT_TRUE(expected) << name << ": " << verdict << "\n" << run.out;
    }
    std::set<std::string> passing = broken.still_passing;
    if (passing.empty()) {
        for (const std::string& name : AllCases())
            if (broken.not_passing.count(name) == 0) passing.insert(name);
    }
    for (const std::string& name : passing) {
        const bool skipped_here = name == "reader-calling-convention" && !k32BitWindows;
        EXPECT_EQ(verdicts.at(name), skipped_here ? "skipped" : "passed") << name << "\n"
                                                                          << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, BrokenStudies, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.library); });

TEST(Contract, ACrashIsReportedWithItsCodeAndTheDriveIsGoneAfterwards) {
    const ProgramRun run =
        Check({"contract", Library("broken_crash_on_calculation" BRK_LIBRARY_SUFFIX), "--only",
               "day-gate", "--only", "defaults-call"});
    EXPECT_EQ(run.exit_code, 1);
    const std::string crash =
        k32BitWindows ? "exception 0xC0000005 (access violation)" : "signal 11 (SIGSEGV)";
    EXPECT_NE(run.out.find("crashed day-gate\n        " + crash), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("passed  defaults-call"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2 cases: 1 passed, 0 failed, 1 crashed, 0 skipped"), std::string::npos)
        << run.out;
    // The first line names the drive: "contract of X, on Y: linked to ..." or the stand-in folder.
    const std::string first = run.out.substr(0, run.out.find('\n'));
#if defined(_WIN32)
    const std::size_t on = first.find(", on ");
    ASSERT_NE(on, std::string::npos) << first;
    const std::string drive = first.substr(on + 5, 2) + "\\";
    EXPECT_FALSE(fs::exists(drive)) << drive << " still there after " << first;
#else
    const std::string folder = first.substr(first.find("BRACKMOOR_DRIVE_ROOT=") + 21);
    EXPECT_FALSE(fs::exists(folder)) << folder;
#endif
}

TEST(Contract, ListNamesEveryCaseWithItsDescription) {
    const ProgramRun run = Check({"contract", "--list"});
    EXPECT_EQ(run.exit_code, 0);
    std::istringstream lines(run.out);
    std::vector<std::string> listed;
    for (std::string line; std::getline(lines, line);) listed.push_back(line);
    ASSERT_EQ(listed.size(), ContractCases().size()) << run.out;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const ContractCase& c = ContractCases()[i];
        EXPECT_EQ(listed[i].rfind(c.name, 0), 0u) << listed[i];
        EXPECT_NE(listed[i].find(c.description), std::string::npos) << listed[i];
        EXPECT_EQ(std::string(c.name).find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"),
                  std::string::npos)
            << c.name << " is not kebab-case";
    }
}

TEST(Contract, OnlyRunsTheCasesNamed) {
    const ProgramRun run =
        Check({"contract", BRK_STUDY_LIBRARY, "--only", "day-gate", "--only", "failed-opens"});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("passed  day-gate\npassed  failed-opens\n2 cases: 2 passed"),
              std::string::npos)
        << run.out;
}

// A study and a report named outside the Windows code page: the case's own process gets the
// study's name as it is, and the report goes where it was asked to.
TEST(Contract, TakesAStudyAndAReportOfAnyName) {
    const std::string folder = Scratch() + "/\xCE\xA9mega caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";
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
    EXPECT_EQ(json["study"], standins::SystemPath(study));
    EXPECT_EQ(json["cases"][0]["verdict"], "passed");
}

TEST(Contract, CommandLineMistakesExitWith2) {
    const std::vector<std::vector<std::string>> mistakes = {
        {"contract"},
        {"contract", BRK_STUDY_LIBRARY, "--only", "no-such-case"},
        {"contract", BRK_STUDY_LIBRARY, "--frobnicate"},
        {"inspect", BRK_STUDY_LIBRARY},
        {},
        {"install"},
        {"install", BRK_STUDY_LIBRARY, "--password", "pw"},  // never taken on the command line
    };
    for (const auto& args : mistakes) {
        const ProgramRun run = Check(args);
        EXPECT_EQ(run.exit_code, 2) << ::testing::PrintToString(args) << run.out << run.err;
        EXPECT_FALSE(run.err.empty()) << ::testing::PrintToString(args);
    }
}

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
    EXPECT_EQ(help.out.find("run-case"), std::string::npos) << help.out;
    const ProgramRun version = Check({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out.rfind("brackmoor_check ", 0), 0u) << version.out;
    EXPECT_EQ(version.out.back(), '\n') << version.out;
}

}  // namespace
}  // namespace bz::check
