// zone_admin's command line, read apart from the commands: the one part that needs CLI11.
#pragma once

#include <cstdint>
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
    bool allow_missing_zones = false;  // zone names that no zone file has yet are taken
};

// Reads `args` (without the program name) into `line`: --folder anywhere, one command, its
// operands and the options it takes. False with the mistake, in one line, in `mistake`.
bool ParseAdminCommandLine(const std::vector<std::string>& args, AdminCommandLine& line,
                           std::string& mistake);

}  // namespace bz::zone_reader
