// The install command: whether the study, the reader and the reader's files are where the
// charting application will look, and whether a login opens a zone set that covers today.
#pragma once

#include <iosfwd>
#include <string>

namespace bz::check {

struct InstallOptions {
    std::string study;
    std::string drive;       // empty: the current directory's drive
    std::string login_file;  // empty: no login check; "-": standard input
    bool json = false;
};

// Returns the exit code: 0 when every check passed, 1 otherwise, 2 for a bad --drive.
int RunInstall(const InstallOptions& options, std::ostream& out, std::ostream& err);

}  // namespace bz::check
