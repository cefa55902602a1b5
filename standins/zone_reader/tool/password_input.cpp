#include "standins/zone_reader/tool/password_input.h"

#include <istream>
#include <ostream>

#include "standins/zone_reader/tool/terminal_echo.h"

namespace bz::zone_reader {
namespace {

std::optional<std::string> ReadLine(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::optional<std::string> ReadPassword(std::istream& in, std::ostream& prompts, bool terminal) {
    if (!terminal) return ReadLine(in);
    std::optional<std::string> first, second;
    {
        const EchoOff quiet;
        prompts << "Password: " << std::flush;
        first = ReadLine(in);
        prompts << "\nPassword again: " << std::flush;
        if (first) second = ReadLine(in);
        prompts << "\n" << std::flush;
    }
    if (!first || !second || *first != *second) return std::nullopt;
    return first;
}

}  // namespace bz::zone_reader
