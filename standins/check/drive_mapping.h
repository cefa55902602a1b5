// An empty temporary folder seen as the root of a drive for the length of a contract run, so that
// the study's drive-rooted reader path finds the scripted reader and nothing of the user's.
#pragma once

#include <memory>
#include <string>

#include "standins/check/child_process.h"

namespace bz::check {

class DriveMapping {
  public:
    // Makes the folder and maps a free drive to it; nullptr with `error` set when it cannot.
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

  private:
    DriveMapping() = default;
    std::string root_, folder_, how_;
    std::string removal_;  // what undoes the mapping (the target, or the Wine drive link)
};

}  // namespace bz::check
