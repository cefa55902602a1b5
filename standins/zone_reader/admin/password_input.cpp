/*
 * Reads one line from redirected input, or prompts at a terminal and compares two entries when the
 * password is new.
 */
#include "standins/zone_reader/admin/password_input.h"

#include <istream>
#include <ostream>

#include "standins/common/login_text.h"
#include "standins/common/terminal_input.h"

namespace bz::zone_reader {

std::optional<std::string> ReadPassword(std::istream& in, std::ostream& prompts, bool terminal,
                                        PasswordAsk ask) {
    if (!terminal) return standins::ReadLoginLine(in);
    std::optional<std::string> first = standins::ReadHiddenLine(in, prompts, "Password: ");
    const bool too_long = first && first->size() > standins::kMaxLoginTextLength;
    // An overlong entry skips the second prompt: both would come back cut, so a difference beyond
    // the cut would go unseen.
    if (!first || ask == PasswordAsk::kOnce || too_long) return first;
    const std::optional<std::string> second =
        standins::ReadHiddenLine(in, prompts, "Password again: ");
    // End of input here counts as a mismatch.
    if (!second || *first != *second) return std::nullopt;
    return first;
}

}  // namespace bz::zone_reader
