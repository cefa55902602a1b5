#include "standins/common/program_arguments.h"

#if defined(_WIN32)
#include <windows.h>

#include "standins/common/system_path.h"

// The C runtime's own split of the wide command line, by the rules it splits the ANSI one with
// (those CommandLineArgument quotes for).
struct BrkStartupInfo {
    int new_mode;
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int wildcards,
                              BrkStartupInfo* startup);
#endif

namespace bz::standins {

ProgramArguments::ProgramArguments(int argc, char** argv) {
#if defined(_WIN32)
    int count = 0;
    wchar_t** wide = nullptr;
    wchar_t** environment = nullptr;
    BrkStartupInfo startup{0};
    if (__wgetmainargs(&count, &wide, &environment, 0, &startup) == 0 && wide != nullptr) {
        for (int i = 0; i < count; ++i) texts_.push_back(Utf8Text(wide[i]));
    }
    if (texts_.empty()) texts_.assign(argv, argv + argc);
#else
    texts_.assign(argv, argv + argc);
#endif
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
}

}  // namespace bz::standins
