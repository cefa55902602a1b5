/*
 * Splits at the outermost slashes: "a/b/c/d" gives user "a", password "b/c" and zone file "d".
 */
#include "standins/common/login_text.h"

namespace bz::standins {

std::optional<LoginText> SplitLoginText(std::string_view text) {
    const auto first = text.find('/');
    const auto last = text.rfind('/');
    // Equal positions mean a single slash.
    if (first == std::string_view::npos || first == last) return std::nullopt;
    return LoginText{text.substr(0, first), text.substr(first + 1, last - first - 1),
                     text.substr(last + 1)};
}

}  // namespace bz::standins
