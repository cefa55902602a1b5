// zone_admin's command line, read apart from the commands: the one part that needs CLI11.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace bz::zone_reader {

struct AdminCommandLine {
    std::string folder = ".";
    std::string command;
    std::vector<std::string> operands;
    std::optional<std::string> zones;  // "*" for --all-zones
    std::optional<std::uint32_t> iterations;
};

// Reads `args` (without the program name) into `line`: --folder anywhere, one command, its
// operands and the options it takes. False after reporting the mistake in one line on `err`.
bool ParseAdminCommandLine(const std::vector<std::string>& args, AdminCommandLine& line,
                           std::ostream& err);

}  // namespace bz::zone_reader
