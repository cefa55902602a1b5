/*
 * Turns the argument list into one filled struct or a one-line mistake. CLI11 settles which
 * command was given and which options belong to it; the checks after parsing cover what depends on
 * several options or on a value's range. The struct may be partly filled when the result is false,
 * so use it just on success.
 */
#include "standins/zone_reader/admin/admin_command_line.h"

#include <CLI/CLI.hpp>
#include <string_view>

#include "standins/common/cli_parser.h"
#include "standins/common/number_text.h"
#include "standins/zone_reader/password_hash.h"

namespace bz::zone_reader {

bool ParseAdminCommandLine(const std::vector<std::string>& args, AdminCommandLine& line,
                           std::string& mistake) {
    CLI::App app;
    standins::ShellCli(app).add_option("--folder", line.folder);
    app.require_subcommand(0, 1);  // one command; a later command name is an operand
    // Kept apart from the result until checked; iterations stays text so that a bad number gets
    // the message below with its limits.
    std::optional<std::string> zones, iterations;
    bool all_zones = false;
    for (const char* name :
         {"add-user", "set-zones", "remove-user", "list-users", "open", "check", "show"}) {
        CLI::App& command = standins::ShellCliCommand(app, name);
        command.fallthrough();  // --folder after the command too
        // The seven commands share one operand list, which works because at most one command is
        // accepted per run.
        command.add_option("operands", line.operands);
        const std::string_view taken(name);
        if (taken == "add-user" || taken == "set-zones") {
            command.add_option("--zones", zones);
            command.add_flag("--all-zones", all_zones);
            command.add_flag("--allow-missing-zones", line.allow_missing_zones);
        }
        if (taken == "add-user") command.add_option("--iterations", iterations);
    }
    if (const auto wrong = standins::ParseCliArguments(app, args)) {
        mistake = *wrong;
        // Tests a prefix, so --password and --passwd get the same explanation.
        if (mistake.starts_with("unknown option --pass")) {
            mistake +=
                " (passwords are never taken from the command line; they are read from the "
                "terminal or standard input)";
        }
        return false;
    }
    // Runs at most once, and not at all when no command was given, which leaves the name empty for
    // the next check.
    for (const CLI::App* command : app.get_subcommands()) line.command = command->get_name();
    if (line.command.empty()) {
        mistake = "no command given";
        return false;
    }
    if (zones && all_zones) {
        mistake = "--zones and --all-zones are one or the other";
        return false;
    }
    // The star is how the result marks all zone files, so a typed one is refused and that meaning
    // comes from the flag alone.
    if (zones && *zones == "*") {
        mistake = "use --all-zones for every zone file";
        return false;
    }
    if (zones) line.zones = zones;
    if (all_zones) line.zones = "*";
    if (iterations) {
        std::uint32_t value = 0;
        if (standins::ParseWhole(*iterations, value) != standins::NumberProblem::kNone ||
            value < kMinIterations || value > kMaxIterations) {
            mistake = "--iterations takes a whole number from " + std::to_string(kMinIterations) +
                      " to " + std::to_string(kMaxIterations) + " (default " +
                      std::to_string(kDefaultIterations) + ")";
            return false;
        }
        line.iterations = value;
    }
    return true;
}

}  // namespace bz::zone_reader
