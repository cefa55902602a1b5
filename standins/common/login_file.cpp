#include "standins/common/login_file.h"

#include <cerrno>
#include <fstream>
#include <iostream>

#include "standins/common/login_text.h"
#include "standins/common/system_error.h"
#include "standins/common/system_path.h"
#include "standins/common/text_lines.h"

namespace bz::standins {

bool ReadLoginFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (path != "-") {
        file.open(FilePath(path), std::ios::binary);
        if (!file) {
            error = path + ": the login file cannot be opened (" + ErrnoText(errno) + ")";
            return false;
        }
        in = &file;
    }
    const std::string name = path == "-" ? "standard input" : path;
    switch (ReadLine(*in, kMaxLoginTextLength, true, text)) {
        case LineRead::kLine:
        case LineRead::kEnd:
            return true;
        case LineRead::kTooLong:
            error = name + ":1: the login is longer than " + std::to_string(kMaxLoginTextLength) +
                    " bytes, the most the reader takes";
            return false;
        case LineRead::kFailed:
            break;
    }
    error = name + ": the login file cannot be read";
    return false;
}

}  // namespace bz::standins
