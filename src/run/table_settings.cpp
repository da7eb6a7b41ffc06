// The settings folder beside a results table, written in one transaction with the table.
#include "run/table_settings.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "output/output_io.h"
#include "output/output_transaction.h"
#include "run/provenance.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

// A table on a device or FIFO has no folder to keep its settings in.
bool KeepsSettingsBeside(const fs::path& table) {
    std::error_code ec;
    // A table that is not there yet counts as one that keeps settings. status() follows links, so
    // a link to a regular file counts too, while one to a device does not.
    const fs::file_status status = fs::status(table, ec);
    return !fs::exists(status) || fs::is_regular_file(status);
}

constexpr char NotFollowed[] = " is a symbolic link, which is not followed for a name the "
                               "program chooses itself";

std::string FolderRefusal(const fs::path& folder) {
    struct stat status {};
    // lstat looks at the link itself, where stat would report a link to a folder as a folder. A
    // failure, as when nothing is there, is no refusal: the folder can still be made.
    if (::lstat(folder.c_str(), &status) != 0) {
        return {};
    }
    if (S_ISLNK(status.st_mode)) {
        return folder.string() + NotFollowed;
    }
    if (!S_ISDIR(status.st_mode)) {
        return folder.string() + " is not a folder";
    }
    return {};
}

// The record file, opened through its folder so that neither is followed if it is a link.
int OpenRecord(const fs::path& folder, const fs::path& record, std::string& reason) {
    // O_NOFOLLOW covers just the last component of a path, hence the two steps: the folder is
    // opened first, and the record is then looked up through that descriptor, even if the folder's
    // name is given to something else in between.
    const int folderFd =
        ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (folderFd < 0) {
        // Saved at once, since the lstat in FolderRefusal can overwrite errno.
        const int error = errno;
        // The error number alone does not tell a link from a plain file at this name, so
        // FolderRefusal looks again for the exact reason.
        reason = error == ENOENT ? record.string() + " is not there" : FolderRefusal(folder);
        if (reason.empty()) {
            reason =
                "Cannot read " + record.string() + ": " + std::generic_category().message(error);
        }
        return -1;
    }
    const std::string name = record.filename().string();
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait. The descriptor is returned
    // for it all the same, and the caller has to check the file type.
    const int fd =
        ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // Taken before close(), which may change errno; it has a meaning only when fd is negative.
    const int error = errno;
    ::close(folderFd);
    if (fd < 0) {
        reason = error == ENOENT  ? record.string() + " is not there"
                 : error == ELOOP ? record.string() + NotFollowed
                                  : "Cannot read " + record.string() + ": " +
                                        std::generic_category().message(error);
    }
    return fd;
}

// The folder for the records; `made` tells whether it was made here.
bool MakeFolder(const fs::path& folder, bool& made, std::string& error) {
    std::error_code ec;
    // A folder that already exists gives false without an error, so `made` marks a folder the
    // caller may remove again.
    made = fs::create_directory(folder, ec);
    if (ec) {
        error = "Cannot write " + folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace

fs::path SettingsFolderOf(const fs::path& table) {
    fs::path folder = table;
    // Replaces the last extension alone: "run.1.csv" gives "run.1.settings". "run.csv" and
    // "run.tsv" share one folder, where records named by their hash do not collide.
    folder.replace_extension(".settings");
    return folder;
}

fs::path SettingsRecordPath(const fs::path& table, std::string_view sha256) {
    return SettingsFolderOf(table) / (std::string(sha256) + ".ini");
}

std::string SettingsFolderRefusal(const fs::path& table) {
    return FolderRefusal(SettingsFolderOf(table));
}

bool ReadFileBeside(const fs::path& table, std::string_view name, std::size_t largest,
                    std::string& bytes, std::string& reason) {
    const fs::path path = SettingsFolderOf(table) / name;
    const int fd = OpenRecord(SettingsFolderOf(table), path, reason);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    // With a limit of 4096, a longer file fills 4097 bytes. That is still a successful read here;
    // judging the length is left to the caller.
    bytes.assign(largest + 1, '\0');
    std::size_t got = 0;
    bool read = false;
    // Asks the open descriptor and not the path, so the file checked is the file read.
    if (::fstat(fd, &status) != 0) {
        reason = "Cannot read " + path.string() + ": " + std::generic_category().message(errno);
    } else if (!S_ISREG(status.st_mode)) {
        reason = path.string() + " is not a regular file";
    } else if (!(read = ReadUpTo(fd, bytes.data(), bytes.size(), got))) {
        reason = "Cannot read " + path.string() + ": " + std::generic_category().message(errno);
    }
    ::close(fd);
    // Cuts off the unfilled rest; when an earlier check failed, `got` is still 0 and `bytes` ends
    // up empty.
    bytes.resize(got);
    return read;
}

bool ReadRecordBeside(const fs::path& table, std::string_view sha256, SettingsImage& image,
                      std::string& reason) {
    std::string bytes;
    if (!ReadFileBeside(table, std::string(sha256) + ".ini", SettingsRecordSize, bytes, reason)) {
        return false;
    }
    // A file of the wrong length or content counts as absent, so that WriteTableWithSettings puts
    // the right record in its place.
    if (bytes.size() != SettingsRecordSize || Sha256Hex(bytes) != sha256) {
        reason = SettingsRecordPath(table, sha256).string() + " is not there";
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), image.begin());
    return true;
}

// The table is staged first, so that a table that cannot be written is named as such before
// any folder is made for its records.
bool WriteTableWithSettings(const fs::path& table, std::string_view bytes,
                            const SettingsRecords& records, std::string& error,
                            const std::vector<OutputBytes>& others, const FolderNotes& notes) {
    OutputTransaction transaction;
    for (const OutputBytes& output : others) {
        if (!transaction.Add(output.Target, output.Bytes, error, output.Named)) {
            return false;
        }
    }
    if (!transaction.Add(table, bytes, error)) {
        return false;
    }
    std::vector<OutputBytes> missing;
    if (KeepsSettingsBeside(table) && (!records.empty() || !notes.empty())) {
        // Behind a folder that is a link every read below would fail, and the records would merely
        // look missing; the refusal names the real cause.
        if (std::string refusal = SettingsFolderRefusal(table); !refusal.empty()) {
            error = std::move(refusal);
            return false;
        }
        for (const auto& [sha256, record] : records) {
            SettingsImage there{};
            // The reason is dropped: whatever stands at the name without being the record, a link
            // included, is to be replaced.
            if (std::string reason; !ReadRecordBeside(table, sha256, there, reason)) {
                missing.push_back({SettingsRecordPath(table, sha256),
                                   std::string(record.begin(), record.end()),
                                   NamedBy::ProgramAndFolder});
            }
        }
    }
    // Unlike the records, notes are not compared with what is there, because their names say
    // nothing of their content.
    if (KeepsSettingsBeside(table)) {
        for (const auto& [name, text] : notes) {
            missing.push_back({SettingsFolderOf(table) / name, text, NamedBy::ProgramAndFolder});
        }
    }
    bool made = false;
    // With every record in place and no notes, the folder is not touched.
    if (!missing.empty() && !MakeFolder(SettingsFolderOf(table), made, error)) {
        return false;
    }
    bool written = true;
    for (const OutputBytes& output : missing) {
        // After the first failure the && skips the remaining Adds and the Commit, so `error` keeps
        // the message of that failure.
        written = written && transaction.Add(output.Target, output.Bytes, error, output.Named);
    }
    written = written && transaction.Commit(error);
    // A folder that was there before is left alone. The transaction is cleared first because
    // remove() fails on a folder that still holds anything; that failure goes to `ec` and does not
    // replace the message in `error`.
    if (!written && made) {
        transaction.Clear();
        std::error_code ec;
        fs::remove(SettingsFolderOf(table), ec); // only when still empty
    }
    return written;
}

} // namespace korvelin
