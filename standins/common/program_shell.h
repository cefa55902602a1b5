// What every program of the stand-ins says in one way: its help, its version, and a mistake on
// its command line (one line that names the program, a pointer to --help, exit status 2).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace bz::standins {

inline constexpr int kExitFailure = 1;  // an input or an output failed
inline constexpr int kExitMistake = 2;

struct HelpItem {
    std::string names;    // "--output DIR", "add-user NAME"
    std::string meaning;  // one text; the help wraps it
};

struct HelpSection {
    std::string title;  // "Options", "Commands", ...
    std::vector<HelpItem> items;
};

struct ProgramHelp {
    std::vector<std::string> usage;  // each a command line without the program's name
    std::string about;               // what the program does: paragraphs split by blank lines
    std::vector<HelpSection> sections;
    std::string notes;        // paragraphs after the sections (may be empty)
    std::string exit_status;  // what 0 and 1 mean; 2 is always a mistake on the command line
};

// What the arguments ask of the shell itself: -h, --help or --version anywhere among them.
enum class ShellRequest { kNone, kHelp, kVersion };
ShellRequest AskedOfShell(const std::vector<std::string>& args);

class ProgramShell {
  public:
    ProgramShell(std::string name, ProgramHelp help);

    const std::string& name() const { return name_; }
    // The usage, what the program does, its sections (the one titled "Options", made last when
    // there is none, with -h, --help and --version), the notes and the exit status, wrapped to 80
    // columns.
    std::string HelpText() const;

    // Each returns the exit status to end with.
    int ShowHelp(std::ostream& out) const;
    int ShowVersion(std::ostream& out) const;
    // "<name>: <what>" and "try <name> --help" on `err`; kExitMistake.
    int Mistake(std::string_view what, std::ostream& err) const;
    // "<name>: <what>" on `err`, what shown safe for a terminal; kExitFailure.
    int Failure(std::string_view what, std::ostream& err) const;
    // Answers a request of AskedOfShell; -1 when there is none.
    int Answer(ShellRequest request, std::ostream& out) const;

  private:
    std::string name_;
    ProgramHelp help_;
};

}  // namespace bz::standins
