// CLI11 set up one way for every program of the stand-ins that reads its command line with it,
// its mistakes in the words of the stand-ins' shell (program_shell.h) rather than the parser's.
#pragma once

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "standins/common/number_text.h"

namespace bz::standins {

// The program's parser, or one of its commands', as the shell wants it: the shell answers -h,
// --help and --version, so the parser has no help flag and no texts of its own; what it does not
// take is left for ParseCliArguments to name; "/tmp/x" is an argument on Windows too.
inline CLI::App& ShellCli(CLI::App& app) {
    app.set_help_flag();
    app.allow_extras();
    app.allow_windows_style_options(false);
    return app;
}

// A command of `app`, set up the same way.
inline CLI::App& ShellCliCommand(CLI::App& app, const std::string& name) {
    return ShellCli(*app.add_subcommand(name));
}

// What CLI11 found wrong: "--days needs a value" for an option that came last without its value,
// else the parser's own text (the checks below give theirs).
inline std::string CliMistakeText(const CLI::ParseError& error) {
    std::string text = error.what();
    // "--days: 1 required INT missing"
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        const std::size_t colon = text.find(':');
        if (colon != std::string::npos && text.ends_with(" missing")) {
            return text.substr(0, colon) + " needs a value";
        }
    }
    return text;
}

// Reads `args` (without the program's name) into `app`. The first mistake, or nullopt: what the
// parser found wrong, else the first argument that neither the program nor its command took:
// "unknown option --x", "unknown command \"x\"" where the program has commands and none was
// given, or "unexpected argument \"x\"".
inline std::optional<std::string> ParseCliArguments(CLI::App& app,
                                                    const std::vector<std::string>& args) {
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // as CLI11 takes them
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        return CliMistakeText(error);
    }
    for (const std::string& extra : app.remaining(true)) {
        if (extra.starts_with("-")) return "unknown option " + extra;
        const bool command_missing =
            !app.get_subcommands([](const CLI::App*) { return true; }).empty() &&
            app.get_subcommands().empty();
        return (command_missing ? "unknown command \"" : "unexpected argument \"") + extra + "\"";
    }
    return std::nullopt;
}

// A check that an option's value is a whole number from `low` to `high`.
inline CLI::Validator CliWholeNumber(long long low, long long high) {
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            long long value = 0;
            if (ParseWhole(text, value) != NumberProblem::kNone || value < low || value > high) {
                return "\"" + text + "\" is not a whole number from " + std::to_string(low) +
                       " to " + std::to_string(high);
            }
            return "";
        },
        "N");
}

// A check that an option's value is a real number above 0, of what `unit` says.
inline CLI::Validator CliPositiveReal(const std::string& unit) {
    return CLI::Validator(
        [unit](std::string& text) -> std::string {
            double value = 0;
            if (ParseReal(text, value) != NumberProblem::kNone || !(value > 0)) {
                return "\"" + text + "\" is not a number of " + unit + " above 0";
            }
            return "";
        },
        "REAL");
}

}  // namespace bz::standins
