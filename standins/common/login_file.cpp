/*
 * Gets the login line from one of three sources: a hidden prompt when the path is "-" at a
 * terminal, the input stream when "-" is not a terminal, or a file opened here. The last two share
 * one bounded read. Each failure fills `error`, which names the source except when nothing was
 * typed.
 */
#include "standins/common/login_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "standins/common/file_problem.h"
#include "standins/common/login_text.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"
#include "standins/common/terminal_input.h"
#include "standins/common/text_lines.h"

namespace bz::standins {
namespace {

std::string TooLong(const std::string& name) {
    return name + ":1: the login is longer than " + std::to_string(kMaxLoginTextLength) +
           " bytes, the most the reader takes";
}

}  // namespace

// Prompts go to standard error, so they do not mix with the program's output.
LoginInput StandardLoginInput() { return {std::cin, std::cerr, StandardInputIsTerminal()}; }

bool ReadLoginFile(const std::string& path, std::string& text, std::string& error,
                   const std::string& prompt, const LoginInput& input) {
    text.clear();
    const std::string name = path == "-" ? "standard input" : path;
    if (path == "-" && input.terminal) {
        const auto typed = ReadHiddenLine(input.in, input.prompts, prompt);
        if (!typed) {
            error = "no login typed";
            return false;
        }
        // Exactly kMaxLoginTextLength bytes still pass.
        if (typed->size() > kMaxLoginTextLength) {
            error = TooLong(name);
            return false;
        }
        text = *typed;
        return true;
    }
    std::ifstream file;
    std::istream* in = &input.in;
    if (path != "-") {
        std::error_code ignored;
        // Checked before opening, since some systems open a folder as a stream and fail only on
        // reading.
        if (std::filesystem::is_directory(FilePath(path), ignored)) {
            error = path + ": the login file cannot be read (it is a folder, not a file)";
            return false;
        }
        file.open(FilePath(path), std::ios::binary);
        if (!file) {
            // Saved at once, because FileProblem resets errno. It is the reason given when
            // FileProblem finds nothing wrong or nothing there.
            const int opened = errno;
            const std::string problem = FileProblem(path);
            error = path + ": the login file cannot be opened (" +
                    (problem.empty() ? ErrnoText(opened) : problem) + ")";
            return false;
        }
        in = &file;
    }
    errno = 0;
    switch (ReadLine(*in, kMaxLoginTextLength, true, text)) {
        case LineRead::kLine:
        // Reaching the end is a success too, so an empty file is not an error here.
        case LineRead::kEnd:
            return true;
        case LineRead::kTooLong:
            error = TooLong(name);
            return false;
        case LineRead::kFailed:
            break;
    }
    error = name + ": the login file cannot be read (" + ErrnoText(errno != 0 ? errno : EIO) + ")";
    return false;
}

}  // namespace bz::standins
