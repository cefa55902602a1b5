#include "standins/common/program_arguments.h"

#if defined(_WIN32)
#include <windows.h>
// shellapi.h after windows.h, which it needs.
#include <shellapi.h>

#include "standins/common/system_path.h"
#endif

namespace bz::standins {

ProgramArguments::ProgramArguments(int argc, char** argv) {
#if defined(_WIN32)
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide != nullptr) {
        for (int i = 0; i < count; ++i) texts_.push_back(Utf8Text(wide[i]));
        LocalFree(wide);
    }
    if (texts_.empty()) texts_.assign(argv, argv + argc);
#else
    texts_.assign(argv, argv + argc);
#endif
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
}

}  // namespace bz::standins
