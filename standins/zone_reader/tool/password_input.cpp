/*
 * Reads a password from hidden terminal prompts, or from one line of input when there is no
 * terminal. A missing line and two answers that differ both give nullopt, so the caller cannot
 * tell them apart; an empty line from piped input is an empty password.
 */
#include "standins/zone_reader/tool/password_input.h"

#include <istream>
#include <ostream>

#include "standins/common/terminal_input.h"

namespace bz::zone_reader {

std::optional<std::string> ReadPassword(std::istream& in, std::ostream& prompts, bool terminal,
                                        PasswordAsk ask) {
    if (!terminal) {
        std::string line;
        if (!std::getline(in, line)) return std::nullopt;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    std::optional<std::string> first = standins::ReadHiddenLine(in, prompts, "Password: ");
    if (!first || ask == PasswordAsk::kOnce) return first;
    const std::optional<std::string> second =
        standins::ReadHiddenLine(in, prompts, "Password again: ");
    if (!second || *first != *second) return std::nullopt;
    return first;
}

}  // namespace bz::zone_reader
