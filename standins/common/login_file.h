// A login file: the login text "user/password/zonefile" on its first line, as the chart host and
// the check tool take it (--login-file).
#pragma once

#include <string>

namespace bz::standins {

// The first line of the file at `path`, or of standard input when `path` is "-", into `text`:
// without its line end or a byte order mark, at most kMaxLoginTextLength characters. False with
// `error` naming the file when it cannot be read or the line is longer.
bool ReadLoginFile(const std::string& path, std::string& text, std::string& error);

}  // namespace bz::standins
