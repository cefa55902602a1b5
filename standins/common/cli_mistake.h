// What CLI11 found wrong on a command line, or left over, in the words of the stand-ins' shell
// (program_shell.h) rather than the parser's own.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace bz::standins {

inline std::string CliMistakeText(const CLI::ParseError& error) {
    std::string text = error.what();
    // "--days: 1 required INT missing": the option came last, without its value.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        const std::size_t colon = text.find(':');
        if (colon != std::string::npos && text.ends_with(" missing")) {
            return text.substr(0, colon) + " needs a value";
        }
    }
    return text;
}

// The first argument that neither the program nor its command took, as a mistake; nullopt when
// every argument was taken. The program must allow extras, so that CLI11 leaves them here.
inline std::optional<std::string> CliLeftOver(const CLI::App& app) {
    for (const std::string& extra : app.remaining(true)) {
        return (extra.starts_with("-") ? "unknown option " : "unexpected argument ") + extra;
    }
    return std::nullopt;
}

}  // namespace bz::standins
