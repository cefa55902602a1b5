// Where the study looks for its zone reader: "\Brackmoor\BRKZoneReader.dll" from the root of the
// drive that holds the current folder, whatever folder the study library is in. Natively the
// drive is the stand-in folder BRACKMOOR_DRIVE_ROOT (or "/"), as the native loader takes it.
#pragma once

#include <optional>
#include <string>

namespace bz::standins {

struct ReaderSite {
    std::string drive;    // "D:" (a share's root "\\server\share"); natively the stand-in folder
    std::string folder;   // the Brackmoor folder on it
    std::string library;  // the reader's full path, as the file calls want it
};

// On `drive` ("D:" or "D:\"; natively the stand-in folder), or with `drive` empty on the drive of
// the current folder. nullopt, with `error`, when `drive` names no drive.
std::optional<ReaderSite> FindReaderSite(const std::string& drive, std::string& error);

}  // namespace bz::standins
