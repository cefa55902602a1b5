// brackmoor_check: whether an installation is where the charting application will look for it
// (install), and whether a build of the study keeps the host's contract (contract).
#include <CLI/CLI.hpp>
#include <iostream>

#include "brk/product_version.h"
#include "standins/check/contract_run.h"
#include "standins/check/install_run.h"
#include "standins/common/program_arguments.h"
#include "standins/common/shown_text.h"

int main(int argc, char** argv) {
    bz::standins::ProgramArguments arguments(argc, argv);
    argc = arguments.count();
    argv = arguments.values();
    using namespace bz::check;
    CLI::App app{"Checks a BrackmoorZones installation and the host contract of a study build.",
                 "brackmoor_check"};
    app.set_version_flag("--version", bz::VersionLine("brackmoor_check"),
                         "prints the program's version");
    app.require_subcommand(1);
    // Paths such as /tmp/x are arguments, not options, on Windows too.
    app.allow_windows_style_options(false);

    InstallOptions install;
    CLI::App* install_command = app.add_subcommand(
        "install", "checks the study, the reader and its files where the application runs");
    install_command->add_option("STUDY", install.study, "the study library (BrackmoorZones.dll)")
        ->required();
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

    std::string case_name, case_study, case_result;
    CLI::App* case_command = app.add_subcommand("run-case", "");
    case_command->group("");  // the contract run's own way of starting one case
    case_command->add_option("NAME", case_name)->required();
    case_command->add_option("STUDY", case_study)->required();
    case_command->add_option("RESULT", case_result)->required();

    try {
        app.parse(argc, argv);
        if (contract_command->parsed() && !list && contract.study.empty())
            throw CLI::RequiredError("STUDY");
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion&) {
        std::cout << bz::VersionLine("brackmoor_check");
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "brackmoor_check: " << bz::standins::ShownMessage(e.what())
                  << "\ntry brackmoor_check --help\n";
        return 2;
    }
    if (case_command->parsed()) return RunOneCase(case_name, case_study, case_result);
    // The reports quote what they found (names, file contents): shown safe for a terminal.
    bz::standins::ShownOutput out(std::cout), err(std::cerr);
    if (install_command->parsed()) return RunInstall(install, out, err);
    if (list) {
        ListCases(out);
        return 0;
    }
    return RunContract(contract, out, err);
}
