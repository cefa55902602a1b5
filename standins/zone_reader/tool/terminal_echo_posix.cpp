/*
 * Turns terminal echo off in the constructor and restores the saved settings in the destructor.
 * When standard input is no terminal, tcgetattr fails, changed_ stays false and the destructor
 * does nothing.
 */
#include <termios.h>
#include <unistd.h>

#include "standins/zone_reader/tool/password_input.h"
#include "standins/zone_reader/tool/terminal_echo.h"

namespace bz::zone_reader {
namespace {
termios saved_settings;
}

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

EchoOff::EchoOff() {
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0) return;
    saved_settings = settings;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards input typed but not yet read.
    changed_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings) == 0;
}

EchoOff::~EchoOff() {
    if (changed_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_settings);
}

}  // namespace bz::zone_reader
