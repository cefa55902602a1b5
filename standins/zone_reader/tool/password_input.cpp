#include "standins/zone_reader/tool/password_input.h"

#include <istream>
#include <ostream>

#include "standins/common/login_text.h"
#include "standins/common/text_lines.h"
#include "standins/zone_reader/tool/terminal_echo.h"

namespace bz::zone_reader {
namespace {

using standins::kMaxLoginTextLength;

// A line of no more than a login text can carry; a longer one comes back with enough of it to
// say so.
std::optional<std::string> ReadLine(std::istream& in, bool first) {
    std::string line;
    const standins::LineRead read = standins::ReadLine(in, kMaxLoginTextLength, first, line);
    if (read == standins::LineRead::kEnd || read == standins::LineRead::kFailed) {
        return std::nullopt;
    }
    return line;
}

}  // namespace

std::optional<std::string> ReadPassword(std::istream& in, std::ostream& prompts, bool terminal) {
    if (!terminal) return ReadLine(in, true);
    std::optional<std::string> first, second;
    {
        const EchoOff quiet;
        prompts << "Password: " << std::flush;
        first = ReadLine(in, true);
        const bool too_long = first && first->size() > kMaxLoginTextLength;
        if (first && !too_long) {
            prompts << "\nPassword again: " << std::flush;
            second = ReadLine(in, false);
        }
        prompts << "\n" << std::flush;
        if (too_long) return first;
    }
    if (!first || !second || *first != *second) return std::nullopt;
    return first;
}

}  // namespace bz::zone_reader
