// brackmoor_check: whether an installation is where the charting application will look for it
// (install), and whether a build of the study keeps the host's contract (contract).
#include <CLI/CLI.hpp>
#include <iostream>

#include "standins/check/contract_run.h"
#include "standins/check/drive_mapping.h"
#include "standins/check/install_run.h"
#include "standins/common/cli_parser.h"
#include "standins/common/program_arguments.h"
#include "standins/common/program_shell.h"
#include "standins/common/shown_text.h"

namespace {

// Built on the first call and kept until the program ends, so the reference stays valid for every
// answer and mistake main reports through it. The options named in this text are declared again in
// main: a change to one needs the same change in the other.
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

// Takes the arguments from ProgramArguments, lets the shell answer what is asked of it, then
// parses a single command and hands its options to the function that runs it. What that function
// returns is the exit code.
int main(int argc, char** argv) {
    bz::standins::ProgramArguments arguments(argc, argv);
    argc = arguments.count();
    argv = arguments.values();
    using namespace bz::check;
    const bz::standins::ProgramShell& shell = Shell();
    // With argc 0 the range starts at argv itself and is empty; argv + 1 would start beyond its
    // end.
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    // Looked for before parsing, so an answer from the shell does not depend on the rest of the
    // command line being complete.
    if (const auto asked = bz::standins::AskedOfShell(args);
        asked != bz::standins::ShellRequest::kNone) {
        return shell.Answer(asked, std::cout);
    }
    CLI::App app;
    // No command is let through here so that the last line of main can report it in its own words;
    // two commands are a mistake of parsing.
    bz::standins::ShellCli(app).require_subcommand(0, 1);

    // The parser writes straight into these variables, so they are declared in main's own scope
    // and hold their values only after ParseCliArguments below.
    InstallOptions install;
    CLI::App& install_command = bz::standins::ShellCliCommand(app, "install");
    // Not marked as required: an empty study is caught after parsing, with a message that shows
    // the right usage.
    install_command.add_option("STUDY", install.study);
    install_command.add_option("--drive", install.drive);
    install_command.add_option("--login-file", install.login_file);
    install_command.add_flag("--json", install.json);

    ContractOptions contract;
    bool list = false;
    CLI::App& contract_command = bz::standins::ShellCliCommand(app, "contract");
    // Left optional as well, since --list needs no study.
    contract_command.add_option("STUDY", contract.study);
    contract_command.add_flag("--list", list);
    contract_command.add_option("--only", contract.only);
    contract_command.add_option("--json", contract.json);
    // The check applies while parsing, so a bad number of seconds ends as a mistake before any
    // case starts. Without the option the value ContractOptions starts with stays.
    contract_command.add_option("--timeout", contract.timeout_seconds)
        ->check(bz::standins::CliPositiveReal("seconds"));

    // The contract run's own ways of starting one case, and of watching a run to clean up after
    // it when it is killed: not in the help.
    std::string case_name, case_study, case_result;
    CLI::App& case_command = bz::standins::ShellCliCommand(app, "run-case");
    case_command.add_option("NAME", case_name)->required();
    case_command.add_option("STUDY", case_study)->required();
    case_command.add_option("RESULT", case_result)->required();
    std::vector<std::string> watch_args;
    CLI::App& watch_command = bz::standins::ShellCliCommand(app, "clean-after");
    watch_command.add_option("ARGS", watch_args)->required();

    if (const auto mistake = bz::standins::ParseCliArguments(app, args)) {
        return shell.Mistake(*mistake, std::cerr);
    }
    // Both internal commands return before the terminal-safe outputs are made, and leave with the
    // result of what they ran.
    if (case_command.parsed()) return RunOneCase(case_name, case_study, case_result);
    if (watch_command.parsed()) return DriveMapping::CleanAfter(watch_args);
    // The reports quote what they found (names, file contents): shown safe for a terminal.
    bz::standins::ShownOutput out(std::cout), err(std::cerr);
    if (install_command.parsed()) {
        if (install.study.empty())
            return shell.Mistake("install needs the study: install STUDY.dll", std::cerr);
        return RunInstall(install, out, err);
    }
    if (contract_command.parsed()) {
        // Comes before the test for a study, so "contract --list" works alone.
        if (list) {
            ListCases(out);
            return 0;
        }
        if (contract.study.empty())
            return shell.Mistake("contract needs the study: contract STUDY.dll", std::cerr);
        return RunContract(contract, out, err);
    }
    // Reached only when no command was parsed, which require_subcommand(0, 1) allows.
    return shell.Mistake("no command given: install or contract", std::cerr);
}
