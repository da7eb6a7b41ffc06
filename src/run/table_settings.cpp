// The settings folder beside a results table, written in one transaction with the table.
#include "run/table_settings.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "output/output_transaction.h"
#include "run/provenance.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

// A table on a device or FIFO has no folder to keep its settings in.
bool KeepsSettingsBeside(const fs::path& table) {
    std::error_code ec;
    const fs::file_status status = fs::status(table, ec);
    return !fs::exists(status) || fs::is_regular_file(status);
}

bool RecordIsThere(const fs::path& path, const std::string& sha256) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes(SettingsRecordSize + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes.size() == SettingsRecordSize && Sha256Hex(bytes) == sha256;
}

// The folder for the records; `made` tells whether it was made here.
bool MakeFolder(const fs::path& folder, bool& made, std::string& error) {
    std::error_code ec;
    made = fs::create_directory(folder, ec);
    if (ec) {
        error = "Cannot write " + folder.string() + ": " + ec.message();
        return false;
    }
    if (!fs::is_directory(folder, ec)) {
        error = "Cannot write " + folder.string() + ": it is not a folder";
        return false;
    }
    return true;
}

} // namespace

fs::path SettingsFolderOf(const fs::path& table) {
    fs::path folder = table;
    folder.replace_extension(".settings");
    return folder;
}

fs::path SettingsRecordPath(const fs::path& table, std::string_view sha256) {
    return SettingsFolderOf(table) / (std::string(sha256) + ".ini");
}

// The table is staged first, so that a table that cannot be written is named as such before
// any folder is made for its records.
bool WriteTableWithSettings(const fs::path& table, std::string_view bytes,
                            const SettingsRecords& records, std::string& error,
                            const std::vector<OutputBytes>& others) {
    OutputTransaction transaction;
    for (const OutputBytes& output : others) {
        if (!transaction.Add(output.Target, output.Bytes, error)) {
            return false;
        }
    }
    if (!transaction.Add(table, bytes, error)) {
        return false;
    }
    std::vector<OutputBytes> missing;
    if (KeepsSettingsBeside(table)) {
        for (const auto& [sha256, record] : records) {
            const fs::path path = SettingsRecordPath(table, sha256);
            if (!RecordIsThere(path, sha256)) {
                missing.push_back({path, std::string(record.begin(), record.end())});
            }
        }
    }
    bool made = false;
    if (!missing.empty() && !MakeFolder(SettingsFolderOf(table), made, error)) {
        return false;
    }
    bool written = true;
    for (const OutputBytes& output : missing) {
        written = written && transaction.Add(output.Target, output.Bytes, error);
    }
    written = written && transaction.Commit(error);
    if (!written && made) {
        transaction.Clear();
        std::error_code ec;
        fs::remove(SettingsFolderOf(table), ec); // only when still empty
    }
    return written;
}

} // namespace korvelin
