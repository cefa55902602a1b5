// Files of kinds that a Windows program cannot make, made for the tests as a Unix program makes
// them: natively at once, under Wine by /bin/sh started through Wine (which runs Unix programs).
#pragma once

#include <string>

namespace bz::standins::testing {

// A symbolic link at `at` (a path in this build's form) whose text is `target` as it stands (a
// relative target stays relative). False when none could be made.
bool MakeUnixLink(const std::string& target, const std::string& at);
// A FIFO at `at`.
bool MakeUnixFifo(const std::string& at);
// Removes whatever `at` names, a link itself and not what it leads to (Wine's own calls find no
// link that leads nowhere).
void RemoveUnixFile(const std::string& at);
// Removes the folder and all in it, links that Wine follows or cannot see included.
void RemoveUnixFolder(const std::string& at);

}  // namespace bz::standins::testing
