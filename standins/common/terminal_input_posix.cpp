/*
 * Switches the echo of standard input through termios; input that is no terminal is left alone.
 */
#include <termios.h>
#include <unistd.h>

#include "standins/common/terminal_input.h"

namespace bz::standins {
namespace {
// Shared by all EchoOff objects, so only one may be alive at a time.
termios saved_settings;
}

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

EchoOff::EchoOff() {
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0) return;
    saved_settings = settings;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    changed_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings) == 0;
}

EchoOff::~EchoOff() {
    if (changed_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_settings);
}

}  // namespace bz::standins
