// An empty temporary folder seen as the root of a drive for the length of a contract run, so that
// the study's drive-rooted reader path finds the scripted reader and nothing of the user's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "standins/check/child_process.h"

namespace bz::check {

class DriveMapping {
  public:
    // Makes the folder and maps a free drive to it; nullptr with `error` set when it cannot.
    // A watcher process of its own removes both should this process end without doing so
    // (killed, or ended by a signal that cannot be caught).
    static std::unique_ptr<DriveMapping> Create(std::string& error);
    // Removes the mapping and the folder with everything in it.
    ~DriveMapping();
    DriveMapping(const DriveMapping&) = delete;
    DriveMapping& operator=(const DriveMapping&) = delete;

    // The drive's root as a current directory: "K:\" on Windows, the folder natively.
    const std::string& root() const { return root_; }
    // The folder, as this build's file calls reach it.
    const std::string& folder() const { return folder_; }
    // How the drive was made, for the run's first line.
    const std::string& how() const { return how_; }
    // What a case's process needs besides the current directory (natively: the drive stand-in).
    Environment environment() const;

    // The watcher's own process (the hidden command clean-after, with the arguments the mapping
    // gave it): waits for the run to end, then removes what the run left.
    static int CleanAfter(const std::vector<std::string>& args);

  private:
    DriveMapping() = default;
    void StartWatcher();
    void Remove() const;

    std::string root_, folder_, how_;
    std::string removal_;      // what undoes the mapping (the target, or the Wine drive link)
    std::string link_target_;  // under Wine: where the drive link points
    int watch_ = -1;           // natively: the pipe whose end tells the watcher that the run ended
};

}  // namespace bz::check
