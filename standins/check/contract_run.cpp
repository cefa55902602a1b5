/*
 * Runs chosen contract cases one after another, each in a child process, and turns how each child
 * ended into a verdict. RunContract drives the run: it sets up one temporary drive shared by the
 * cases, and RunInChild refills that drive and starts this same program with the run-case
 * arguments. In the child, RunOneCase loads the study, runs the case and writes its verdict to a
 * file, which the parent reads back once the child has ended. Verdicts are kept by position beside
 * the chosen cases, and both the printed totals and the JSON report are built from them.
 */
#include "standins/check/contract_run.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "standins/check/contract_cases.h"
#include "standins/check/drive_mapping.h"
#include "standins/check/end_request.h"
#include "standins/check/expectations.h"
#include "standins/check/study_exports.h"
#include "standins/common/atomic_file.h"
#include "standins/common/system_path.h"
#include "study/identity.h"

namespace bz::check {
namespace {

namespace fs = std::filesystem;

// The scripted reader ships beside this program.
constexpr char kScriptedReaderFile[] = "check_reader.dll";

std::string ReadWhole(const std::string& path) {
    // A file that is missing or cannot be opened gives empty text, not an error, so the caller has
    // to judge the content.
    std::ifstream file(standins::FilePath(path), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every case starts on a drive that holds the scripted reader and nothing else, whatever the case
// before it left there (a case that crashed may have moved the reader away).
bool PrepareDrive(const DriveMapping& drive, const fs::path& reader, std::string& error) {
    const fs::path site = standins::FilePath(drive.folder()) / "Brackmoor";
    std::error_code failure;
    fs::remove_all(site, failure);
    // += joins without a separator, so this names the sibling folder Brackmoor.away, not an entry
    // inside Brackmoor. Removing a path that does not exist is no error. Each step runs only if
    // those before it succeeded, so `failure` still holds the first error when the message is
    // made.
    if (!failure) fs::remove_all(fs::path(site) += ".away", failure);
    if (!failure) fs::create_directories(site, failure);
    if (!failure) fs::copy_file(reader, site / "BRKZoneReader.dll", failure);
    if (failure)
        error = "cannot put the scripted reader in " + site.string() + ": " + failure.message();
    return !failure;
}

std::string Seconds(double seconds) { return ToText(seconds) + " s"; }

Verdict NotRun(std::string why) {
    Verdict verdict;
    verdict.outcome = Outcome::kNotRun;
    verdict.why = std::move(why);
    return verdict;
}

Verdict RunInChild(const ContractCase& c, const std::string& study, const DriveMapping& drive,
                   const fs::path& reader, int index, double limit) {
    std::string error;
    if (!PrepareDrive(drive, reader, error)) return Failed("the scripted reader in place", error);
    // The index gives each case its own verdict file, so what an earlier case wrote cannot be read
    // as this one's. The file lies in the drive's folder and goes when that is removed.
    const std::string result = standins::PathText(standins::FilePath(drive.folder()) /
                                                  ("verdict-" + std::to_string(index) + ".json"));
    const ChildEnd end = RunChild(OwnProgramPath(), {"run-case", c.name, study, result},
                                  drive.root(), drive.environment(), limit);
    if (!end.started) return Failed("the case's process to run", end.error);
    // The end request is tested before the time limit and the crash, so a case cut short by it
    // counts as not run and not as a fault of the study.
    if (end.ended) return NotRun("ended by " + EndRequestName() + " while it ran");
    if (end.timed_out) {
        Verdict verdict;
        verdict.outcome = Outcome::kTimedOut;
        verdict.why = "still running after " + Seconds(limit) + " (the limit): ended";
        return verdict;
    }
    if (end.crashed) {
        Verdict verdict;
        verdict.outcome = Outcome::kCrashed;
        verdict.why = CrashText(end.code);
        verdict.code = end.code;
        return verdict;
    }
    // A verdict that parses is taken whatever the exit code was; the code matters only when there
    // is none.
    const std::optional<Verdict> verdict = ParseVerdict(ReadWhole(result));
    // A process that ends without a verdict ended abnormally (abort ends with exit code 3 on
    // Windows): a crash too.
    if (!verdict) {
        Verdict crash;
        crash.outcome = Outcome::kCrashed;
        crash.why = "ended with exit code " + std::to_string(end.code) + " before a verdict";
        crash.code = end.code;
        return crash;
    }
    return *verdict;
}

// The outcome's name and the case's, at least one space apart.
void PrintVerdict(std::ostream& out, const ContractCase& c, const Verdict& verdict) {
    const std::string name = OutcomeName(verdict.outcome);
    // Pads to a column of eight: a name of six characters gets two spaces, one of eight or more
    // gets a single space. The detail lines below are indented by the same eight.
    out << name << std::string(name.size() < 8 ? 8 - name.size() : 1, ' ') << c.name << '\n';
    if (verdict.outcome == Outcome::kFailed) {
        out << "        expected: " << verdict.expected << '\n';
        out << "        seen:     " << verdict.seen << '\n';
        if (!verdict.given.empty()) out << "        given:    " << verdict.given << '\n';
    } else if (!verdict.why.empty()) {
        out << "        " << verdict.why << '\n';
    }
    // Shows each verdict as soon as its case is done, even when the output goes to a pipe or a
    // file.
    out.flush();
}

nlohmann::json Entry(const ContractCase& c, const Verdict& verdict, double limit) {
    nlohmann::json entry = {{"name", c.name},
                            {"description", c.description},
                            {"verdict", OutcomeName(verdict.outcome)}};
    if (verdict.outcome == Outcome::kFailed) {
        entry["expected"] = verdict.expected;
        entry["seen"] = verdict.seen;
        if (!verdict.given.empty()) entry["given"] = verdict.given;
    }
    // Unlike the printed form, the report keeps `why` for a failed case too, beside what was
    // expected and seen.
    if (!verdict.why.empty()) entry["why"] = verdict.why;
    if (verdict.outcome == Outcome::kCrashed) entry["code"] = verdict.code;
    if (verdict.outcome == Outcome::kTimedOut) entry["limit_seconds"] = limit;
    return entry;
}

// The report as it stands: written before the first case, so that a run that ends in any way
// leaves one, and again at the end.
bool WriteReport(const ContractOptions& options, const std::vector<const ContractCase*>& chosen,
                 const std::vector<Verdict>& verdicts, bool complete, std::ostream& err) {
    // No report asked for counts as success, since callers take false as a failed run.
    if (options.json.empty()) return true;
    nlohmann::json cases = nlohmann::json::array();
    // Relies on `verdicts` being as long as `chosen` and in the same order.
    for (std::size_t i = 0; i < chosen.size(); ++i)
        cases.push_back(Entry(*chosen[i], verdicts[i], options.timeout_seconds));
    nlohmann::json report = {{"study", options.study},
                             {"timeout_seconds", options.timeout_seconds},
                             {"complete", complete},
                             {"cases", cases}};
    if (EndRequested()) report["ended_by"] = EndRequestName();
    std::string write_error;
    if (!standins::ReplaceFileAtomically(options.json, report.dump(2) + "\n", write_error)) {
        err << "brackmoor_check: " << write_error << '\n';
        return false;
    }
    return true;
}

}  // namespace

void ListCases(std::ostream& out) {
    std::size_t width = 0;
    // A first pass finds the longest name so that the descriptions line up: if it has 12
    // characters, they start after 14.
    for (const ContractCase& c : ContractCases()) width = std::max(width, std::strlen(c.name));
    for (const ContractCase& c : ContractCases())
        out << std::left << std::setw(static_cast<int>(width + 2)) << c.name << c.description
            << '\n';
    out << "\nWhat no case can check from the host's side:\n";
    for (const char* limit : UncheckedRules()) out << "  " << limit << '\n';
}

int RunContract(const ContractOptions& options, std::ostream& out, std::ostream& err) {
    std::vector<const ContractCase*> chosen;
    // Cases run in the order they were named, and a name given twice runs twice. An unknown name
    // stops the run with exit code 2 before anything is made.
    for (const std::string& name : options.only) {
        const ContractCase* c = FindCase(name);
        if (c == nullptr) {
            err << "brackmoor_check: no case named " << name << " (see contract --list)\n";
            return 2;
        }
        chosen.push_back(c);
    }
    // The loop variable has to stay a reference: the pointers kept here must point into the list
    // itself, not at a copy that dies with each turn.
    if (options.only.empty())
        for (const ContractCase& c : ContractCases()) chosen.push_back(&c);

    std::error_code error;
    // Made absolute because the children start in the drive's root, where a relative path would
    // lead somewhere else.
    const fs::path study = fs::absolute(standins::FilePath(options.study), error);
    if (error || !fs::is_regular_file(study, error)) {
        err << "brackmoor_check: " << options.study << ": no such file\n";
        return 1;
    }
    const fs::path reader =
        standins::FilePath(OwnProgramPath()).parent_path() / kScriptedReaderFile;
    if (!fs::is_regular_file(reader, error)) {
        err << "brackmoor_check: the scripted reader " << standins::PathText(reader)
            << " is missing; it ships beside this program\n";
        return 1;
    }
    // Every case starts as not run, so the first report already has an entry for each. Writing it
    // now also finds an unwritable report path before a drive is made or a case started.
    std::vector<Verdict> verdicts(chosen.size(), NotRun("the run ended before it"));
    if (!WriteReport(options, chosen, verdicts, false, err)) return 1;
    // Comes before the drive is made, so that a request to end from here on is seen by the
    // EndRequested() checks below and the drive still gets removed.
    CatchEndRequests();
    EndChildrenWithThisProcess();
    std::string mapping_error;
    std::unique_ptr<DriveMapping> drive = DriveMapping::Create(mapping_error);
    if (drive == nullptr) {
        err << "brackmoor_check: " << mapping_error << '\n';
        if (EndRequested()) EndAsRequested();
        return 1;
    }
    out << "contract of " << options.study << ", on " << drive->how() << std::endl;
    const ContractCase* unusable = nullptr;  // the case that found the study cannot be loaded
    std::size_t done = 0;
    // If a request arrives while the third of five cases runs, that case gets its verdict from
    // RunInChild, `done` becomes 3, and the loop after the drive's removal marks the last two.
    for (; done < chosen.size() && !EndRequested(); ++done) {
        Verdict& verdict = verdicts[done];
        if (unusable != nullptr) {
            verdict = NotRun(std::string("the study cannot be loaded as a host loads it (see ") +
                             unusable->name + ")");
            continue;
        }
        verdict = RunInChild(*chosen[done], standins::PathText(study), *drive, reader,
                             static_cast<int>(done), options.timeout_seconds);
        if (verdict.study_unusable) unusable = chosen[done];
        PrintVerdict(out, *chosen[done], verdict);
    }
    // Removed here and not on return, because EndAsRequested() below ends the process and the
    // destructor would not get its turn.
    drive.reset();
    if (unusable != nullptr && done > 1)
        out << "the other cases not run: the study cannot be loaded as a host loads it\n";
    for (std::size_t i = done; i < chosen.size(); ++i)
        verdicts[i] = NotRun("the run was ended by " + EndRequestName() + " before it");
    // Indexed by the outcome's numeric value, so kOutcomeCount has to cover every Outcome.
    int counts[kOutcomeCount] = {};
    for (const Verdict& verdict : verdicts) ++counts[static_cast<int>(verdict.outcome)];
    if (EndRequested()) out << "ended by " << EndRequestName() << '\n';
    out << chosen.size() << (chosen.size() == 1 ? " case: " : " cases: ")
        << counts[static_cast<int>(Outcome::kPassed)] << " passed, "
        << counts[static_cast<int>(Outcome::kFailed)] << " failed, "
        << counts[static_cast<int>(Outcome::kCrashed)] << " crashed, "
        << counts[static_cast<int>(Outcome::kTimedOut)] << " timed out, "
        << counts[static_cast<int>(Outcome::kSkipped)] << " skipped";
    if (counts[static_cast<int>(Outcome::kNotRun)] > 0)
        out << ", " << counts[static_cast<int>(Outcome::kNotRun)] << " not run";
    out << std::endl;
    const bool written = WriteReport(options, chosen, verdicts, !EndRequested(), err);
    // Must follow the report, and comes before the write check so that a request to end outweighs
    // a report that could not be written.
    if (EndRequested()) EndAsRequested();
    if (!written) return 1;
    // Skipped and not-run cases do not count against the study: three passed and one skipped gives
    // 0, while a single timeout gives 1.
    const int bad = counts[static_cast<int>(Outcome::kFailed)] +
                    counts[static_cast<int>(Outcome::kCrashed)] +
                    counts[static_cast<int>(Outcome::kTimedOut)];
    return bad == 0 ? 0 : 1;
}

int RunOneCase(const std::string& name, const std::string& study, const std::string& result) {
    EndOnUnhandledException();
    const ContractCase* c = FindCase(name);
    Verdict verdict;
    // Declared outside the branches so that the library outlives the CaseHost built on it.
    host_runtime::StudyLibrary library;
    std::string error;
    if (c == nullptr) {
        verdict = Failed("a known case", name);
    } else if (!host_runtime::LoadStudyLibrary(study, study::kStudyName, library, error)) {
        verdict = Failed(
            "a study library that loads and exports scdll_DLLName, scdll_DLLVersion "
            "and scsf_BrackmoorZones, by these names",
            error + DecoratedExportsNote(study));
        // Travels to the parent in the verdict and makes RunContract mark the remaining cases as
        // not run instead of starting them.
        verdict.study_unusable = true;
    } else {
        CaseHost host(study, library);
        verdict = c->run(host);
        if (verdict.outcome == Outcome::kFailed) verdict.given = host.Given();
    }
    std::ofstream file(standins::FilePath(result), std::ios::binary | std::ios::trunc);
    file << VerdictText(verdict);
    // Closing flushes the last bytes, so the test below also catches a write that fails only then.
    // The exit code tells whether the verdict was written, not whether the case passed: a failed
    // case still returns 0.
    file.close();
    return file ? 0 : 1;
}

}  // namespace bz::check
