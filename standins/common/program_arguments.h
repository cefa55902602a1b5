// A program's arguments in UTF-8, as every text inside the programs is. Windows gives main its
// arguments in the ANSI code page, which cannot hold a name outside it (and gives a Windows-1252
// name as bytes that are not UTF-8): there they are the C runtime's split of the wide command
// line instead, by the same rules.
#pragma once

#include <string>
#include <vector>

namespace bz::standins {

class ProgramArguments {
  public:
    // main's own; elsewhere than on Windows kept as they are.
    ProgramArguments(int argc, char** argv);
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    // As main's argc and argv (argv[count()] is null), for as long as this lives.
    int count() const { return static_cast<int>(texts_.size()); }
    char** values() { return pointers_.data(); }

  private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

}  // namespace bz::standins
