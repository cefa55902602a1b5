// Loads a study library as a host does, makes one defaults call and shows what the study
// registered: its names, its inputs with their types and defaults, and the host settings written.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "host/host_call.h"
#include "host/study_interface.h"
#include "standins/common/cli_parser.h"
#include "standins/common/program_arguments.h"
#include "standins/common/program_shell.h"
#include "standins/host_runtime/login_mask.h"
#include "standins/host_runtime/study_library.h"
#include "study/inputs.h"

namespace {

using namespace bz;

// Put into the host settings before the defaults call; one that still holds it afterwards is shown
// as not written. Zero would not do as a marker, since a study may well write it.
constexpr std::int32_t kUnwritten = 0x7F7F7F7F;

// Must stay in step with DefaultValue, which chooses by the same types how to read the value.
const char* TypeName(std::uint8_t type) {
    switch (type) {
        case host::kValueTypeReal:
            return "real";
        case host::kValueTypeColor:
            return "colour";
        default:
            return "other";
    }
}

std::string DefaultValue(const host::StudyInput& input) {
    char text[64];
    if (input.ValueType == host::kValueTypeReal) {
        std::snprintf(text, sizeof text, "%g", static_cast<double>(host::InputReal(input)));
    } else if (input.ValueType == host::kValueTypeColor) {
        // Red is in the lowest byte, so 65280 (0xFF00) is shown as red 0, green 255, blue 0.
        std::snprintf(text, sizeof text, "%u (red %u, green %u, blue %u)", input.Value,
                      input.Value & 0xFFu, (input.Value >> 8) & 0xFFu, (input.Value >> 16) & 0xFFu);
    } else {
        // Each type without a branch of its own is shown as an integer, beside the name "other".
        std::snprintf(text, sizeof text, "%d", host::InputInteger(input));
    }
    return text;
}

// `position` is only the label that is printed; the caller has to pass the value of the setting
// that belongs to it.
void ShowSetting(std::size_t position, std::int32_t value) {
    if (value == kUnwritten) {
        std::printf("  setting at byte %4zu  not written\n", position);
    } else {
        std::printf("  setting at byte %4zu  %d\n", position, value);
    }
}

const standins::ProgramShell& Shell() {
    static const standins::ProgramShell shell(
        "show_defaults",
        {{"STUDY_LIBRARY"},
         "Loads a study library as a charting host does, makes one defaults call to the study "
         "and shows what it registered: its names, its inputs with their types and defaults (the "
         "password of the text input masked) and the host settings it wrote.",
         {},
         "",
         "0 when the study was shown, 1 when the library does not load or has no study"});
    return shell;
}

}  // namespace

int main(int argc, char** argv) {
    standins::ProgramArguments arguments(argc, argv);
    argc = arguments.count();
    argv = arguments.values();
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    if (const auto asked = standins::AskedOfShell(args); asked != standins::ShellRequest::kNone) {
        return Shell().Answer(asked, std::cout);
    }
    std::string path;
    CLI::App app;
    standins::ShellCli(app).add_option("STUDY_LIBRARY", path);
    if (const auto mistake = standins::ParseCliArguments(app, args)) {
        return Shell().Mistake(*mistake, std::cerr);
    }
    // A missing argument is caught here, as the option is not marked as required for the parser.
    if (path.empty()) return Shell().Mistake("give one study library", std::cerr);
    bz::host_runtime::StudyLibrary library;
    std::string error;
    if (!bz::host_runtime::LoadStudyLibrary(path, "BrackmoorZones", library, error)) {
        return Shell().Failure(error, std::cerr);
    }

    // One writable empty text shared by the host strings set up here. It is declared before the
    // inputs and the interface that are given it, so it outlives them.
    char empty_text[1] = {'\0'};
    host::StudyInput inputs[study::kInputCount];
    // Each input starts with an empty name and zeros, so that one the study leaves alone is
    // printed as blank and not as whatever the memory held.
    for (auto& input : inputs) input = {host::EmptyHostString(empty_text), 0, 0};
    std::int32_t storage[8] = {};
    host::StudyInterface sc;
    // The fill comes before the assignments below, which it could otherwise overwrite. The storage
    // and inputs passed here are locals of main and must last as long as `sc` is used.
    host::FillStudyInterface(sc, empty_text, storage, inputs, study::kInputCount);
    sc.IsDefaultsCall = 1;
    // The markers have to be in place before the study runs, or there would be no telling a
    // setting it wrote from one it left. A setting added to the list at the end needs its marker
    // here too.
    sc.HostSetting4 = sc.HostSetting8 = sc.HostSetting16 = sc.HostSetting20 = kUnwritten;
    sc.HostSetting1312 = kUnwritten;
    // The study answers by writing into `sc` and, through it, into `inputs`; all that is printed
    // about it below is read from there.
    library.study(&sc);

    std::printf("Library  %s, version %d (%s)\n", library.name.c_str(), library.version,
                path.c_str());
    std::printf("Study    name \"%s\", title \"%s\"\n", host::HostStringText(sc.StudyName),
                host::HostStringText(sc.StudyTitle));
    std::printf("Inputs\n");
    // The text input's default can hold a password, so it goes through MaskLogin before it is
    // printed. The masked string is a temporary that lasts until printf returns, so its c_str()
    // stays valid for the call.
    std::printf("  text     %-24s default %s\n", host::HostStringText(sc.TextInputName),
                bz::host_runtime::MaskLogin(host::HostStringText(sc.TextInput)).c_str());
    for (int i = 0; i < study::kInputCount; ++i) {
        std::printf("  input %d  %-24s type %u (%s), default %s\n", i,
                    host::HostStringText(inputs[i].Name), inputs[i].ValueType,
                    TypeName(inputs[i].ValueType), DefaultValue(inputs[i]).c_str());
    }
    std::printf("Host settings\n");
    // The number passed and the one in the field's name have to agree, as nothing else ties the
    // label to the value.
    ShowSetting(4, sc.HostSetting4);
    ShowSetting(8, sc.HostSetting8);
    ShowSetting(16, sc.HostSetting16);
    ShowSetting(20, sc.HostSetting20);
    ShowSetting(1312, sc.HostSetting1312);

    // Released only after the last line is printed, because the texts shown above are read from
    // `sc` and `inputs`. The names of the inputs are released by a call of their own.
    host::ReleaseStudyInterface(sc);
    host::ReleaseInputNames(inputs, study::kInputCount);
    return 0;
}
