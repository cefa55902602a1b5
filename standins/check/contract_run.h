// The contract command: every chosen case in a process of its own on a drive of its own, one
// verdict per case.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace bz::check {

struct ContractOptions {
    std::string study;
    std::vector<std::string> only;  // empty: every case
    std::string json;               // empty: no report file
};

// Prints the cases and what each checks.
void ListCases(std::ostream& out);

// Returns the exit code: 0 when no case failed or crashed, 1 otherwise.
int RunContract(const ContractOptions& options, std::ostream& out, std::ostream& err);

// In a case's own process: runs case `name` on `study` and writes its verdict to `result`.
int RunOneCase(const std::string& name, const std::string& study, const std::string& result);

}  // namespace bz::check
