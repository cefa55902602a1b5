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
    double timeout_seconds = 5.0;   // a case still running after this is ended: timed out
};

// Prints the cases and what each checks, then what no case can check.
void ListCases(std::ostream& out);

// Returns the exit code: 0 when no case failed, crashed or timed out, 1 otherwise. A run asked to
// end (end_request.h) ends as asked, once it has removed its drive and written its report.
int RunContract(const ContractOptions& options, std::ostream& out, std::ostream& err);

// In a case's own process: runs case `name` on `study` and writes its verdict to `result`.
int RunOneCase(const std::string& name, const std::string& study, const std::string& result);

}  // namespace bz::check
