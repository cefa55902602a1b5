#include "standins/common/terminal_input.h"

#include <istream>
#include <ostream>

namespace bz::standins {

std::optional<std::string> ReadHiddenLine(std::istream& in, std::ostream& prompts,
                                          const std::string& prompt) {
    const EchoOff quiet;
    prompts << prompt << std::flush;
    std::string line;
    const bool read = static_cast<bool>(std::getline(in, line));
    prompts << "\n" << std::flush;  // the Enter typed was not echoed
    if (!read) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace bz::standins
