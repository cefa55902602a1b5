// zone_admin: keeps the zone reader's users file and checks and shows zone files.
#include <iostream>
#include <string>
#include <vector>

#include "standins/common/program_arguments.h"
#include "standins/common/shown_text.h"
#include "standins/common/terminal_input.h"
#include "standins/zone_reader/admin/admin_commands.h"
#include "standins/zone_reader/admin/password_input.h"

int main(int argc, char** argv) {
    bz::standins::ProgramArguments arguments(argc, argv);
    const std::vector<std::string> args(arguments.values() + 1,
                                        arguments.values() + arguments.count());
    const bool terminal = bz::standins::StandardInputIsTerminal();
    const bz::zone_reader::PasswordSource password = [terminal](bz::zone_reader::PasswordAsk ask) {
        return bz::zone_reader::ReadPassword(std::cin, std::cerr, terminal, ask);
    };
    // Its messages quote what they found (names, file contents): shown safe for a terminal.
    bz::standins::ShownOutput err(std::cerr);
    return bz::zone_reader::RunAdmin(args, password, std::cout, err);
}
