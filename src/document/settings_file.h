// The settings file: one 1054-byte record (ExperimentHeader then GraphSettings) named
// "korvelin.ini", read from the current directory at start-up and written on command.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "document/document.h"
#include "output/output_file.h" // WriteFileAtomically, which writes the record

namespace korvelin {

inline constexpr std::size_t SettingsRecordSize = ExperimentHeader::Size + GraphSettings::Size;
static_assert(SettingsRecordSize == 1054);
inline constexpr char SettingsFileName[] = "korvelin.ini";

using SettingsImage = std::array<std::uint8_t, SettingsRecordSize>;

SettingsImage EncodeSettings(const ExperimentHeader& header, const GraphSettings& settings);
void DecodeSettings(const SettingsImage& image, ExperimentHeader& header, GraphSettings& settings);

enum class RecordRead {
    Taken,      // the image holds the file's first record
    Missing,    // no such file
    Short,      // shorter than a record
    NotRegular, // a folder, FIFO, device or socket: never waited on
    Unreadable  // cannot be opened or read; the reason says why
};

// Reads the first record of the file at `path` into `image`, opening it without waiting, so
// that a FIFO or a device under the name cannot stop the program. `reason` is the system's
// reason when the file cannot be read.
RecordRead ReadSettingsRecord(const std::filesystem::path& path, SettingsImage& image,
                              std::string& reason);

// Fills Header and GraphSettings from `directory`/korvelin.ini. A missing file, one shorter
// than a record, one that is not a regular file or one that cannot be read gives the defaults; only
// the first record of a longer file counts. Returns true when the file's record was taken.
bool ReadSettings(Measurement& document, const std::filesystem::path& directory);

// Where WriteSettings puts the file: StartDirectory joined with the file name.
std::filesystem::path SettingsPath(const Session& document);

// Writes Header and GraphSettings into SettingsPath() through WriteFileAtomically, so a failed
// write never destroys a good record. On failure returns false with the reason in `error`.
bool WriteSettings(const Document& document, std::string& error);

} // namespace korvelin
