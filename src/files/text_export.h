// The text export (*.txt): the samples with their conductance as tab-separated columns in
// the display units of the three axes, and the rules around writing it.
//
//   Korvelin
//   Time TAB Potent. TAB Conduc.
//   [s] TAB [mV] TAB [nS]
//   one line per sample: time TAB potential TAB conductance
// Every line ends with CR LF. Each number is right-aligned in 6 characters, takes more room
// when it needs it, and is cut after 20. The time has one decimal more than its axis.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "document/document.h"

namespace korvelin {

// The whole export text of the recording's samples, in the units of the analysis's ranges.
std::string BuildExportText(const Measurement& document);

// 18 bytes per sample plus 1000 must be free; false also when the free space is unknown.
bool EnoughSpaceForExport(std::size_t sampleCount, std::optional<std::uintmax_t> freeBytes);

// The free space of the file system holding `directory` (the current directory when empty);
// nullopt when it cannot be queried.
std::optional<std::uintmax_t> FreeSpace(const std::filesystem::path& directory);

// The free space as above, with the system's reason in `reason` when it cannot be queried (a
// missing folder, no permission), so that this is not taken for a full disk.
std::optional<std::uintmax_t> FreeSpace(const std::filesystem::path& directory,
                                        std::string& reason);

// The room the export of `sampleCount` samples finds where `target` is finally written, links
// followed. A device, FIFO or socket keeps nothing on disk and always has room.
struct ExportRoom {
    std::optional<std::uintmax_t> Free; // nullopt when the free space cannot be queried
    std::string Reason;                 // then the system's reason: that is no full disk
    bool Enough = false;                // the free space rule holds
};
ExportRoom CheckExportRoom(const std::filesystem::path& target, std::size_t sampleCount);

// What writing the export to `target` is refused with when `room` is not enough: the system's
// reason for a free space that cannot be known, else the full disk message.
std::string ExportRoomRefusal(const std::filesystem::path& target, const ExportRoom& room);

// The name the Save as dialog proposes: the part of `fileTitle` before its first dot, at most
// 8 characters, then ".txt". With no file opened yet that is the bare ".txt".
std::string ProposedExportName(std::string_view fileTitle);

enum class ExportResult {
    Written,
    DiskFull, // not enough free space, or it could not be queried: nothing was written
    Failed    // creating, writing or renaming failed: an earlier file of that name is intact
};

// Writes the export of `document` to `path`, after checking `freeBytes` (the caller gives the
// free space of the target's file system, see FreeSpace). The text goes to a temporary file
// beside `path` that replaces it only when complete. On Failed, `error` holds the reason.
// The recording is never changed.
ExportResult WriteExport(const Measurement& document, const std::filesystem::path& path,
                         std::optional<std::uintmax_t> freeBytes, std::string& error);

} // namespace korvelin
