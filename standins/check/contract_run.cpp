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
#include "standins/common/atomic_file.h"
#include "standins/common/system_path.h"

namespace bz::check {
namespace {

namespace fs = std::filesystem;

// The scripted reader ships beside this program.
constexpr char kScriptedReaderFile[] = "check_reader.dll";

std::string ReadWhole(const std::string& path) {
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
    if (!failure) fs::remove_all(fs::path(site) += ".away", failure);
    if (!failure) fs::create_directories(site, failure);
    if (!failure) fs::copy_file(reader, site / "BRKZoneReader.dll", failure);
    if (failure)
        error = "cannot put the scripted reader in " + site.string() + ": " + failure.message();
    return !failure;
}

Verdict RunInChild(const ContractCase& c, const std::string& study, const DriveMapping& drive,
                   const fs::path& reader, int index) {
    std::string error;
    if (!PrepareDrive(drive, reader, error)) return Failed("the scripted reader in place", error);
    const std::string result = standins::PathText(standins::FilePath(drive.folder()) /
                                                  ("verdict-" + std::to_string(index) + ".json"));
    const ChildEnd end = RunChild(OwnProgramPath(), {"run-case", c.name, study, result},
                                  drive.root(), drive.environment());
    if (!end.started) return Failed("the case's process to run", end.error);
    if (end.crashed) return Verdict{Outcome::kCrashed, "", "", CrashText(end.code), end.code};
    const std::optional<Verdict> verdict = ParseVerdict(ReadWhole(result));
    // A process that ends without a verdict ended abnormally (abort ends with exit code 3 on
    // Windows): a crash too.
    if (!verdict)
        return Verdict{Outcome::kCrashed, "", "",
                       "ended with exit code " + std::to_string(end.code) + " before a verdict",
                       end.code};
    return *verdict;
}

void PrintVerdict(std::ostream& out, const ContractCase& c, const Verdict& verdict) {
    out << std::left << std::setw(8) << OutcomeName(verdict.outcome) << c.name << '\n';
    if (verdict.outcome == Outcome::kFailed) {
        out << "        expected: " << verdict.expected << '\n';
        out << "        seen:     " << verdict.seen << '\n';
    } else if (!verdict.why.empty()) {
        out << "        " << verdict.why << '\n';
    }
}

}  // namespace

void ListCases(std::ostream& out) {
    std::size_t width = 0;
    for (const ContractCase& c : ContractCases()) width = std::max(width, std::strlen(c.name));
    for (const ContractCase& c : ContractCases())
        out << std::left << std::setw(static_cast<int>(width + 2)) << c.name << c.description
            << '\n';
}

int RunContract(const ContractOptions& options, std::ostream& out, std::ostream& err) {
    std::vector<const ContractCase*> chosen;
    for (const std::string& name : options.only) {
        const ContractCase* c = FindCase(name);
        if (c == nullptr) {
            err << "brackmoor_check: no case named " << name << " (see contract --list)\n";
            return 2;
        }
        chosen.push_back(c);
    }
    if (options.only.empty())
        for (const ContractCase& c : ContractCases()) chosen.push_back(&c);

    std::error_code error;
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
    std::string mapping_error;
    std::unique_ptr<DriveMapping> drive = DriveMapping::Create(mapping_error);
    if (drive == nullptr) {
        err << "brackmoor_check: " << mapping_error << '\n';
        return 1;
    }
    out << "contract of " << options.study << ", on " << drive->how() << '\n';
    nlohmann::json cases = nlohmann::json::array();
    int counts[4] = {};
    int index = 0;
    for (const ContractCase* c : chosen) {
        const Verdict verdict = RunInChild(*c, standins::PathText(study), *drive, reader, index++);
        ++counts[static_cast<int>(verdict.outcome)];
        PrintVerdict(out, *c, verdict);
        nlohmann::json entry = {{"name", c->name},
                                {"description", c->description},
                                {"verdict", OutcomeName(verdict.outcome)}};
        if (verdict.outcome == Outcome::kFailed) {
            entry["expected"] = verdict.expected;
            entry["seen"] = verdict.seen;
        }
        if (!verdict.why.empty()) entry["why"] = verdict.why;
        if (verdict.outcome == Outcome::kCrashed) entry["code"] = verdict.code;
        cases.push_back(entry);
    }
    drive.reset();
    out << chosen.size() << (chosen.size() == 1 ? " case: " : " cases: ") << counts[0]
        << " passed, " << counts[1] << " failed, " << counts[2] << " crashed, " << counts[3]
        << " skipped\n";
    if (!options.json.empty()) {
        const nlohmann::json report = {{"study", options.study}, {"cases", cases}};
        std::string write_error;
        if (!standins::ReplaceFileAtomically(options.json, report.dump(2) + "\n", write_error)) {
            err << "brackmoor_check: " << write_error << '\n';
            return 1;
        }
    }
    return counts[1] + counts[2] == 0 ? 0 : 1;
}

int RunOneCase(const std::string& name, const std::string& study, const std::string& result) {
    EndOnUnhandledException();
    const ContractCase* c = FindCase(name);
    Verdict verdict;
    chart_host::StudyLibrary library;
    std::string error;
    if (c == nullptr) {
        verdict = Failed("a known case", name);
    } else if (!chart_host::LoadStudyLibrary(study, "BrackmoorZones", library, error)) {
        verdict = Failed("a study library with the three exports", error);
    } else {
        CaseHost host(study, library);
        verdict = c->run(host);
    }
    std::ofstream file(standins::FilePath(result), std::ios::binary | std::ios::trunc);
    file << VerdictText(verdict);
    file.close();
    return file ? 0 : 1;
}

}  // namespace bz::check
