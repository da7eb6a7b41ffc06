// Removing the hidden files of runs that were killed before they could remove them.
#include "output/leftovers.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <set>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "output/output_system_calls.h"

namespace korvelin {
namespace {

// Deletes files whose names carry the id of a process that no longer exists. RemoveLeftoversOnce
// lets a folder through once per run, and RemoveLeftovers lists it and tests each entry by name,
// owner and process. Failures are silent and leave the file where it is.
constexpr std::string_view Prefix = ".korvelin-";

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id in a writer's name; 0 for another name.
pid_t ProcessOf(std::string_view name) {
    if (!IsWriterFileName(name)) {
        return 0;
    }
    const std::string_view rest = name.substr(Prefix.size());
    const std::string_view digits = rest.substr(0, rest.find('-'));
    long pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    // An id too large for long is refused, and so is 0, which kill would take as the caller's own
    // process group.
    if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) {
        return 0;
    }
    return static_cast<pid_t>(pid);
}

bool ProcessGone(pid_t pid) {
    // Signal 0 only tests for existence. Failing with EPERM means the process is alive under
    // another user, so only ESRCH counts.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

bool IsWriterFileName(std::string_view name) {
    if (!name.starts_with(Prefix)) {
        return false;
    }
    const std::string_view rest = name.substr(Prefix.size());
    const std::size_t dash = rest.find('-');
    // A further dash fails the digit test: ".korvelin-12-3" passes, ".korvelin-12-3-4" does not.
    return dash != std::string_view::npos && AllDigits(rest.substr(0, dash)) &&
           AllDigits(rest.substr(dash + 1));
}

void RemoveLeftovers(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return; // a folder that may not be listed keeps what it holds
    }
    // On success the listing owns fd and closedir closes it; until then fd also anchors the calls
    // below to this same folder.
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
        ::close(fd);
        return;
    }
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(listing)) {
        const pid_t pid = ProcessOf(entry->d_name);
        struct stat status {};
        // Symbolic links are judged by their own owner, not their target's. Files of this process
        // are kept, as they may be in use.
        if (pid == 0 || pid == ::getpid() ||
            ::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISDIR(status.st_mode) || status.st_uid != user || !ProcessGone(pid)) {
            continue;
        }
        OutputCalls().UnlinkAt(fd, entry->d_name, 0);
    }
    ::closedir(listing);
}

void RemoveLeftoversOnce(const std::filesystem::path& folder) {
    static std::mutex lock;
    static std::set<std::string> done;
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
    const std::string key = ec ? folder.string() : canonical.string();
    {
        // The key is recorded before the cleaning and the lock released, so a second caller
        // returns at once, possibly while the first is still deleting.
        const std::lock_guard held(lock);
        if (!done.insert(key).second) {
            return;
        }
    }
    RemoveLeftovers(folder);
}

} // namespace korvelin
