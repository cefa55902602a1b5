/*
 * Switches the echo of the console through its input mode; a file or pipe as input is left alone.
 */
#include <windows.h>

#include "standins/common/terminal_input.h"

namespace bz::standins {

bool StandardInputIsTerminal() {
    DWORD mode = 0;
    // The mode itself is not used: the call fails for anything but a console.
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

EchoOff::EchoOff() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode) == 0) return;
    saved_ = mode;
    changed_ = SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
}

EchoOff::~EchoOff() {
    if (changed_) SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), static_cast<DWORD>(saved_));
}

}  // namespace bz::standins
