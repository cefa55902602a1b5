// The commands of zone_admin, the tool that keeps the reader's users file and checks zone files.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "standins/common/program_shell.h"
#include "standins/zone_reader/admin/password_input.h"

namespace bz::zone_reader {

// Asked for a password when a command needs one (a new one twice, one to log in with once);
// nullopt when none could be read.
using PasswordSource = std::function<std::optional<std::string>(PasswordAsk)>;

inline constexpr int kExitOk = 0;
// Bad input, a zone file not usable, a user not found.
inline constexpr int kExitFailed = standins::kExitFailure;
inline constexpr int kExitUsage = standins::kExitMistake;

// Runs one command line (without the program name); what it reports goes to `out`, errors to
// `err`. Returns the exit code.
int RunAdmin(const std::vector<std::string>& args, const PasswordSource& password,
             std::ostream& out, std::ostream& err);

}  // namespace bz::zone_reader
