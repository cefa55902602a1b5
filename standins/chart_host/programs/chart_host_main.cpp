// chart_host: runs a study library on charts of bars and shows what it drew.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "standins/chart_host/inputs/options.h"
#include "standins/chart_host/run/host_run.h"
#include "standins/common/program_arguments.h"
#include "standins/common/program_shell.h"

int main(int argc, char** argv) {
    bz::standins::ProgramArguments arguments(argc, argv);
    argc = arguments.count();
    argv = arguments.values();
    const bz::standins::ProgramShell& shell = bz::chart_host::ChartHostShell();
    const auto asked = bz::standins::AskedOfShell({argv + std::min(argc, 1), argv + argc});
    if (asked != bz::standins::ShellRequest::kNone) return shell.Answer(asked, std::cout);
    bz::chart_host::Options options;
    std::string error;
    if (!bz::chart_host::ParseOptions(argc, argv, options, error)) {
        return shell.Mistake(error, std::cerr);
    }
    std::shared_ptr<void> kept;
    const int status =
        bz::chart_host::RunChartHost(std::move(options), argv[0], std::cout, std::cerr, kept);
    if (!kept) return status;
    // Written and said: the system takes the run's memory back at once. Freed piece by piece
    // first, it made the end after the summary take 18 ms instead of 8 at ten million bars.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}
