/*
 * Walks the argument once, holding back each run of backslashes until the next character shows how
 * many to write.
 */
#include "standins/common/command_line.h"

namespace bz::standins {

std::string CommandLineArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // For one backslash before a quote this writes three, then the quote.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

}  // namespace bz::standins
