// The settings records a results table's rows start from, kept beside the table in
// TABLE.settings/SHA256.ini (one file per distinct record, named by its hash), so that the
// table can be computed again without the settings file it was made with. A table and that
// folder travel together. The program names the folder and its records itself, so neither is
// ever followed through a link: a link planted at a record's name is replaced itself, and a
// folder that is a link is refused.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "document/settings_file.h"
#include "output/output_transaction.h"

namespace korvelin {

using SettingsRecords = std::map<std::string, SettingsImage>; // by their SHA-256
// Small texts the program keeps in the settings folder beside the records, by file name.
using FolderNotes = std::map<std::string, std::string>;

// "results.settings" for "results.csv", in the table's folder.
std::filesystem::path SettingsFolderOf(const std::filesystem::path& table);
std::filesystem::path SettingsRecordPath(const std::filesystem::path& table,
                                         std::string_view sha256);

// Why the settings folder beside `table` cannot hold records ("NAME is a symbolic link, which
// is not followed ...", "NAME is not a folder"); empty when it can, or is not there yet.
std::string SettingsFolderRefusal(const std::filesystem::path& table);

// Reads the record of `sha256` from the settings folder beside `table`, following no link
// and never waiting on a FIFO or a device. True when the record is there, whole, with that
// hash; otherwise `reason` says what stands there instead ("... is not there" for nothing,
// another file, or another record).
bool ReadRecordBeside(const std::filesystem::path& table, std::string_view sha256,
                      SettingsImage& image, std::string& reason);

// Reads the file `name` of the settings folder beside `table`, as ReadRecordBeside reads a
// record, up to `largest` bytes and one more (so that a longer file is seen to be longer).
bool ReadFileBeside(const std::filesystem::path& table, std::string_view name, std::size_t largest,
                    std::string& bytes, std::string& reason);

// Writes `bytes` to `table` and each record of `records` into the table's settings folder,
// all in one transaction: all are in place or none is changed (a folder made for them is
// removed again). A record already there is left alone. A table that is not a regular file
// (a device, a FIFO) gets no folder. On failure returns false with the message in `error`.
// `others` (the outputs of the one recording the table is of) join the same transaction, and
// so do `notes`, written into the settings folder whether or not they are there already.
bool WriteTableWithSettings(const std::filesystem::path& table, std::string_view bytes,
                            const SettingsRecords& records, std::string& error,
                            const std::vector<OutputBytes>& others = {},
                            const FolderNotes& notes = {});

} // namespace korvelin
