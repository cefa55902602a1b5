// zone_admin: keeps the zone reader's users file and checks and shows zone files.
#include <iostream>
#include <string>
#include <vector>

#include "standins/common/program_arguments.h"
#include "standins/common/shown_text.h"
#include "standins/zone_reader/tool/admin_commands.h"
#include "standins/zone_reader/tool/password_input.h"

int main(int argc, char** argv) {
    bz::standins::ProgramArguments arguments(argc, argv);
    const std::vector<std::string> args(arguments.values() + 1,
                                        arguments.values() + arguments.count());
    const bool terminal = bz::zone_reader::StandardInputIsTerminal();
    const bz::zone_reader::PasswordSource password = [terminal] {
        return bz::zone_reader::ReadPassword(std::cin, std::cerr, terminal);
    };
    // Its messages quote what they found (names, file contents): shown safe for a terminal.
    bz::standins::ShownOutput err(std::cerr);
    return bz::zone_reader::RunAdmin(args, password, std::cout, err);
}
