// A login file: the login text "user/password/zonefile" on its first line, as the chart host and
// the check tool take it (--login-file), or typed at the terminal for "-".
#pragma once

#include <iosfwd>
#include <string>

namespace bz::standins {

// Where a login of "-" comes from: standard input, typed at a terminal or not.
struct LoginInput {
    std::istream& in;
    std::ostream& prompts;
    bool terminal;
};
LoginInput StandardLoginInput();

// The first line of the file at `path`, or of `input` when `path` is "-", into `text`: without
// its line end or a byte order mark, at most kMaxLoginTextLength characters. "-" at a terminal is
// asked for with `prompt` and typed without echo. False with `error` naming the file when it
// cannot be read, the line is longer, or nothing was typed ("no login typed").
bool ReadLoginFile(const std::string& path, std::string& text, std::string& error,
                   const std::string& prompt =
                       "the login, User/Password/ZoneFile (not shown as you "
                       "type), then Enter: ",
                   const LoginInput& input = StandardLoginInput());

}  // namespace bz::standins
