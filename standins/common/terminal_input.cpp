/*
 * Reads one login line from a stream, if asked with a prompt and the terminal's echo off.
 */
#include "standins/common/terminal_input.h"

#include <istream>
#include <ostream>

#include "standins/common/login_text.h"
#include "standins/common/text_lines.h"

namespace bz::standins {

std::optional<std::string> ReadLoginLine(std::istream& in) {
    std::string line;
    const LineRead read = ReadLine(in, kMaxLoginTextLength, true, line);
    if (read == LineRead::kEnd || read == LineRead::kFailed) return std::nullopt;
    return line;
}

std::optional<std::string> ReadHiddenLine(std::istream& in, std::ostream& prompts,
                                          const std::string& prompt) {
    // Comes before the prompt, so that nothing typed in answer to it is echoed, and lasts until
    // the function returns.
    const EchoOff quiet;
    prompts << prompt << std::flush;
    std::optional<std::string> line = ReadLoginLine(in);
    prompts << "\n" << std::flush;  // the Enter typed was not echoed
    return line;
}

}  // namespace bz::standins
