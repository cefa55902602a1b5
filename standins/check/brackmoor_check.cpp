// brackmoor_check: whether an installation is where the charting application will look for it
// (install), and whether a build of the study keeps the host's contract (contract).
#include <CLI/CLI.hpp>
#include <iostream>

#include "standins/check/contract_run.h"
#include "standins/check/drive_mapping.h"
#include "standins/check/install_run.h"
#include "standins/common/cli_mistake.h"
#include "standins/common/program_arguments.h"
#include "standins/common/program_shell.h"
#include "standins/common/shown_text.h"

namespace {

const bz::standins::ProgramShell& Shell() {
    static const bz::standins::ProgramShell shell(
        "brackmoor_check",
        {{"install STUDY.dll [--drive X:] [--login-file FILE] [--json]",
          "contract STUDY.dll [--list] [--only CASE]... [--timeout SECONDS] [--json FILE]"},
         "Checks a BrackmoorZones installation (install) and the host contract of a study build "
         "(contract).",
         {{"Commands",
           {{"install STUDY.dll",
             "checks the study, the reader and its files where the charting application runs: "
             "one line per check, PASS, FAIL, WARN or SKIP, with what to do for each that does "
             "not pass"},
            {"contract STUDY.dll",
             "runs the host's contract cases on a study library, each in its own process"}}},
          {"Install options",
           {{"--drive X:",
             "the drive the charting application runs from (natively the folder standing for "
             "it); default: the current folder's"},
            {"--login-file FILE",
             "a login user/password/zonefile on the first line of FILE (-: standard input, "
             "asked for without echo at a terminal), to open the zone set with"},
            {"--json", "the same checks as JSON"}}},
          {"Contract options",
           {{"--list", "lists the cases and what each checks"},
            {"--only CASE", "runs this case only (repeatable)"},
            {"--timeout SECONDS",
             "ends a case still running after SECONDS (default 5): its verdict is timed out"},
            {"--json FILE", "writes the verdicts to FILE as JSON"}}}},
         "",
         "0 when every check or case passed (skipped ones aside), 1 otherwise"});
    return shell;
}

}  // namespace

int main(int argc, char** argv) {
    bz::standins::ProgramArguments arguments(argc, argv);
    argc = arguments.count();
    argv = arguments.values();
    using namespace bz::check;
    const bz::standins::ProgramShell& shell = Shell();
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    if (const auto asked = bz::standins::AskedOfShell(args);
        asked != bz::standins::ShellRequest::kNone) {
        return shell.Answer(asked, std::cout);
    }
    CLI::App app{"", "brackmoor_check"};
    app.set_help_flag();  // the shell answers --help and --version
    app.allow_extras();   // reported below, in the shell's words
    app.require_subcommand(0, 1);
    // Paths such as /tmp/x are arguments, not options, on Windows too.
    app.allow_windows_style_options(false);

    InstallOptions install;
    CLI::App* install_command = app.add_subcommand("install");
    install_command->add_option("STUDY", install.study, "the study library (BrackmoorZones.dll)");
    install_command->add_option("--drive", install.drive,
                                "the drive the charting application runs from (X:; natively the "
                                "folder standing for it); default: the current folder's");
    install_command->add_option("--login-file", install.login_file,
                                "a login user/password/zonefile on the first line of FILE (-: "
                                "standard input), to open the zone set with");
    install_command->add_flag("--json", install.json, "the same checks as JSON");

    ContractOptions contract;
    bool list = false;
    CLI::App* contract_command = app.add_subcommand(
        "contract", "runs the host's contract cases on a study library, each in its own process");
    contract_command->add_option("STUDY", contract.study, "the study library");
    contract_command->add_flag("--list", list, "lists the cases and what each checks");
    contract_command->add_option("--only", contract.only, "runs this case only (repeatable)");
    contract_command->add_option("--json", contract.json, "writes the verdicts to FILE as JSON");
    contract_command
        ->add_option("--timeout", contract.timeout_seconds,
                     "ends a case still running after SECONDS: timed out (default 5)")
        ->check(CLI::PositiveNumber);

    std::string case_name, case_study, case_result;
    CLI::App* case_command = app.add_subcommand("run-case", "");
    case_command->group("");  // the contract run's own way of starting one case
    case_command->add_option("NAME", case_name)->required();
    case_command->add_option("STUDY", case_study)->required();
    case_command->add_option("RESULT", case_result)->required();
    for (CLI::App* command : {install_command, contract_command, case_command}) {
        command->set_help_flag();
        command->allow_extras();
    }

    std::vector<std::string> watch_args;
    CLI::App* watch_command = app.add_subcommand("clean-after", "");
    watch_command->group("");  // the contract run's watcher, which removes what a killed run left
    watch_command->add_option("ARGS", watch_args)->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return shell.Mistake(bz::standins::CliMistakeText(e), std::cerr);
    }
    if (const auto left_over = bz::standins::CliLeftOver(app)) {
        return shell.Mistake(*left_over, std::cerr);
    }
    if (case_command->parsed()) return RunOneCase(case_name, case_study, case_result);
    if (watch_command->parsed()) return DriveMapping::CleanAfter(watch_args);
    // The reports quote what they found (names, file contents): shown safe for a terminal.
    bz::standins::ShownOutput out(std::cout), err(std::cerr);
    if (install_command->parsed()) {
        if (install.study.empty())
            return shell.Mistake("install needs the study: install STUDY.dll", std::cerr);
        return RunInstall(install, out, err);
    }
    if (contract_command->parsed()) {
        if (list) {
            ListCases(out);
            return 0;
        }
        if (contract.study.empty())
            return shell.Mistake("contract needs the study: contract STUDY.dll", std::cerr);
        return RunContract(contract, out, err);
    }
    return shell.Mistake("no command given: install or contract", std::cerr);
}
