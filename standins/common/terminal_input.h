// Typing at the terminal: whether standard input is one, and its echo turned off while a secret
// is typed.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace bz::standins {

// Whether the process's standard input is an interactive terminal.
bool StandardInputIsTerminal();

// Turns the echo of the standard input terminal off for the life of the object.
class EchoOff {
  public:
    EchoOff();
    ~EchoOff();
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    bool changed_ = false;
    unsigned long saved_ = 0;
};

}  // namespace bz::standins

namespace bz::standins {

// A line of no more than a login text can carry, without its line end or a byte order mark;
// a longer one comes back cut just past that length, unread beyond. nullopt at end of input.
std::optional<std::string> ReadLoginLine(std::istream& in);

// The same, typed at the terminal without echo, after `prompt` on `prompts`.
std::optional<std::string> ReadHiddenLine(std::istream& in, std::ostream& prompts,
                                          const std::string& prompt);

}  // namespace bz::standins
