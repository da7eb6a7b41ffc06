// One output on its way to its target: resolving the name, the temporary file and its
// replacing the target, or the write in place.
#include "output/staged_output.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "output/leftovers.h"
#include "output/output_io.h"
#include "output/output_system_calls.h"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

constexpr int MaxAttempts = 100;

bool Fail(std::string& reason, int error) {
    reason = std::generic_category().message(error);
    return false;
}

// Short and independent of the target's name, so that every name the file system accepts
// can be written; the process id keeps two programs apart.
std::string TemporaryName() {
    static std::atomic<unsigned> counter{0};
    return ".korvelin-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Makes something under a fresh hidden name in `folder`: `make(name)` is tried with new names
// while it finds the name taken (EEXIST). Each name is registered as `kind` before it is
// tried, so that a signal in between leaves nothing behind. On success the name and its entry
// go to `name` and `entry` and 0 is returned; otherwise the error that stopped it.
template <typename Make>
int MakeUnderFreshName(const fs::path& folder, PendingKind kind, const std::string& target,
                       Make make, std::string& name, PendingOutput& entry) {
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        std::string candidate = TemporaryName();
        PendingOutput pending(kind, (folder / candidate).string(), target);
        if (make(candidate)) {
            name = std::move(candidate);
            entry = std::move(pending);
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

// An unnamed temporary file is given its name through /proc; without /proc it cannot be.
bool UnnamedFilesUsable() {
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
}

std::string FdPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// The errors of a file system that keeps no modes (FAT through FUSE, some network shares):
// there the replaced file's mode cannot be kept, and the file is written all the same.
bool KeepsNoModes(int error) {
    return error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
}

} // namespace

StagedOutput::~StagedOutput() {
    RemoveTemporary();
    Finish();
    if (folder_ >= 0) {
        ::close(folder_);
    }
}

bool StagedOutput::Stage(const fs::path& target, std::string_view bytes, std::string& reason,
                         NamedBy namedBy) {
    target_ = target;
    namedBy_ = namedBy;
    if (!(namedBy == NamedBy::User ? Resolve(reason) : ResolveWithoutLinks(reason))) {
        return false;
    }
    if (inPlace_) {
        bytes_.assign(bytes);
        return true;
    }
    if (!OpenTemporary(reason) || !FillTemporary(bytes, reason)) {
        RemoveTemporary();
        return false;
    }
    return true;
}

// What the name finally refers to decides how it is written: stat follows every link, also
// the ones of /proc that name a pipe (such as /dev/stdout).
bool StagedOutput::Resolve(std::string& reason) {
    struct stat status {};
    if (::stat(target_.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return Fail(reason, EISDIR);
        }
        if (!S_ISREG(status.st_mode)) {
            inPlace_ = true;
            return true;
        }
    } else if (errno != ENOENT) {
        return Fail(reason, errno);
    }
    int error = 0;
    if (!FollowLinks(target_, finalPath_, error)) {
        return Fail(reason, error);
    }
    name_ = finalPath_.filename().string();
    if (name_.empty() || name_ == "." || name_ == "..") {
        return Fail(reason, EISDIR);
    }
    exists_ = ::lstat(finalPath_.c_str(), &previous_) == 0;
    // Renaming over a file needs only the folder's permission; a file its owner made
    // read-only is not replaced behind their back.
    if (exists_ && ::faccessat(AT_FDCWD, finalPath_.c_str(), W_OK, AT_EACCESS) != 0) {
        return Fail(reason, errno);
    }
    return OpenFolder(reason);
}

// The program's own name as it stands in its folder: whatever the entry is, it is what gets
// replaced, and every later step works on the entry through the folder, never through it.
bool StagedOutput::ResolveWithoutLinks(std::string& reason) {
    finalPath_ = target_;
    name_ = finalPath_.filename().string();
    if (name_.empty() || name_ == "." || name_ == "..") {
        return Fail(reason, EISDIR);
    }
    exists_ = ::lstat(finalPath_.c_str(), &previous_) == 0;
    if (!exists_ && errno != ENOENT) {
        return Fail(reason, errno);
    }
    if (exists_ && S_ISDIR(previous_.st_mode)) {
        return Fail(reason, EISDIR);
    }
    if (exists_ && !S_ISREG(previous_.st_mode) && !S_ISLNK(previous_.st_mode)) {
        reason = "it is not a regular file";
        return false;
    }
    if (exists_ && !ReplacesLink() &&
        ::faccessat(AT_FDCWD, finalPath_.c_str(), W_OK, AT_EACCESS) != 0) {
        return Fail(reason, errno);
    }
    return OpenFolder(reason);
}

// A link under a name the program chose: its entry is replaced, and nothing of its target
// (mode, owner, bytes) is taken over.
bool StagedOutput::ReplacesLink() const {
    return namedBy_ != NamedBy::User && exists_ && S_ISLNK(previous_.st_mode);
}

bool StagedOutput::OpenFolder(std::string& reason) {
    folderPath_ = FolderOfFinalName(finalPath_);
    RemoveLeftoversOnce(folderPath_);
    const int notFollowed = namedBy_ == NamedBy::ProgramAndFolder ? O_NOFOLLOW : 0;
    folder_ = OutputCalls().OpenAt(AT_FDCWD, folderPath_.c_str(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC | notFollowed, 0);
    if (folder_ < 0 && errno == EACCES) {
        // A folder that may be written but not listed can still hold the file; its entry
        // is then not flushed.
        folder_ = OutputCalls().OpenAt(AT_FDCWD, folderPath_.c_str(),
                                       O_PATH | O_DIRECTORY | O_CLOEXEC | notFollowed, 0);
        folderSyncable_ = false;
    }
    struct stat folder {};
    if (folder_ < 0 && notFollowed != 0 && ::lstat(folderPath_.c_str(), &folder) == 0 &&
        S_ISLNK(folder.st_mode)) {
        reason = "its folder is a symbolic link, which is not followed";
        return false;
    }
    return folder_ >= 0 || Fail(reason, errno);
}

bool StagedOutput::StageRemoval(const fs::path& target, std::string& reason) {
    target_ = target;
    finalPath_ = target;
    removal_ = true;
    name_ = finalPath_.filename().string();
    if (name_.empty() || name_ == "." || name_ == "..") {
        return Fail(reason, EISDIR);
    }
    exists_ = ::lstat(finalPath_.c_str(), &previous_) == 0;
    if (!exists_) {
        return errno == ENOENT || Fail(reason, errno);
    }
    if (S_ISDIR(previous_.st_mode)) {
        return Fail(reason, EISDIR);
    }
    return OpenFolder(reason);
}

// Renames the name to be removed to a hidden one, registered as the previous version first,
// so that a signal or a failure later in the run puts it back.
bool StagedOutput::TakeAwayName(std::string& reason) {
    if (!exists_) {
        return true;
    }
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        const std::string name = TemporaryName();
        struct stat taken {};
        if (::fstatat(folder_, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
            continue;
        }
        PendingOutput entry(PendingKind::Previous, (folderPath_ / name).string(),
                            finalPath_.string());
        if (OutputCalls().RenameAt(folder_, name_.c_str(), folder_, name.c_str()) != 0) {
            return Fail(reason, errno);
        }
        previousName_ = name;
        previousEntry_ = std::move(entry);
        replaced_ = true;
        return true;
    }
    return Fail(reason, EEXIST);
}

bool StagedOutput::OpenTemporary(std::string& reason) {
    constexpr mode_t NewFileMode = 0666; // less the umask, as for any new file
    if (UnnamedFilesUsable()) {
        temporaryFd_ =
            OutputCalls().OpenAt(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, NewFileMode);
        if (temporaryFd_ >= 0) {
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return Fail(reason, errno);
        }
    }
    const int error = MakeUnderFreshName(
        folderPath_, PendingKind::Temporary, {},
        [&](const std::string& name) {
            temporaryFd_ = OutputCalls().OpenAt(
                folder_, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, NewFileMode);
            return temporaryFd_ >= 0;
        },
        temporaryName_, temporaryEntry_);
    return error == 0 || Fail(reason, error);
}

bool StagedOutput::FillTemporary(std::string_view bytes, std::string& reason) {
    // Owner first, then the bytes, then the mode: changing the owner clears the set-user-id
    // and set-group-id bits, and so does a runner's write who is not root. A runner who may
    // not give the file away still keeps its group where it is a member. A replaced link
    // gives the new file nothing of its own: it gets what any new file gets.
    const bool keepsPrevious = exists_ && !ReplacesLink();
    if (keepsPrevious && ::fchown(temporaryFd_, previous_.st_uid, previous_.st_gid) != 0) {
        ::fchown(temporaryFd_, static_cast<uid_t>(-1), previous_.st_gid);
    }
    int error = 0;
    if (!WriteAll(temporaryFd_, bytes, error)) {
        return Fail(reason, error);
    }
    if (keepsPrevious && OutputCalls().Fchmod(temporaryFd_, previous_.st_mode & 07777) != 0 &&
        !KeepsNoModes(errno)) {
        return Fail(reason, errno);
    }
    if (OutputCalls().Fsync(temporaryFd_) != 0) {
        return Fail(reason, errno);
    }
    if (!temporaryName_.empty()) {
        const int fd = std::exchange(temporaryFd_, -1);
        if (OutputCalls().Close(fd) != 0) {
            return Fail(reason, errno);
        }
    }
    return true;
}

// Links the unnamed temporary file under a short name, and closes it.
bool StagedOutput::NameTemporary(std::string& reason) {
    if (temporaryFd_ < 0) {
        return true; // made with a name
    }
    const std::string fdPath = FdPath(temporaryFd_);
    const int linkError = MakeUnderFreshName(
        folderPath_, PendingKind::Temporary, {},
        [&](const std::string& name) {
            return OutputCalls().LinkAt(AT_FDCWD, fdPath.c_str(), folder_, name.c_str(),
                                        AT_SYMLINK_FOLLOW) == 0;
        },
        temporaryName_, temporaryEntry_);
    if (linkError != 0) {
        return Fail(reason, linkError);
    }
    const int fd = std::exchange(temporaryFd_, -1);
    if (OutputCalls().Close(fd) != 0) {
        const int error = errno;
        RemoveTemporary();
        return Fail(reason, error);
    }
    return true;
}

// A new name takes the unnamed file straight away, so no other name ever appears.
bool StagedOutput::LinkAsNewFile(bool& linked, std::string& reason) {
    linked = false;
    if (exists_ || temporaryFd_ < 0) {
        return true;
    }
    // Registered before the name exists, so that a signal in between leaves nothing.
    PendingOutput created(PendingKind::Created, finalPath_.string());
    if (OutputCalls().LinkAt(AT_FDCWD, FdPath(temporaryFd_).c_str(), folder_, name_.c_str(),
                             AT_SYMLINK_FOLLOW) != 0) {
        return errno == EEXIST || Fail(reason, errno); // made meanwhile: replaced instead
    }
    linked = true;
    createdEntry_ = std::move(created);
    const int fd = std::exchange(temporaryFd_, -1);
    if (OutputCalls().Close(fd) != 0) {
        const int error = errno;
        OutputCalls().UnlinkAt(folder_, name_.c_str(), 0);
        createdEntry_.Forget();
        return Fail(reason, error);
    }
    replaced_ = true;
    return true;
}

bool StagedOutput::Replace(KeepPrevious keep, std::string& reason) {
    if (removal_) {
        return TakeAwayName(reason);
    }
    bool linked = false;
    if (!LinkAsNewFile(linked, reason)) {
        return false;
    }
    if (linked) {
        return true;
    }
    if (keep == KeepPrevious::Yes && exists_ && !KeepPreviousVersion(reason)) {
        return false;
    }
    if (!NameTemporary(reason)) {
        return false;
    }
    PendingOutput created;
    if (!exists_) {
        created = PendingOutput(PendingKind::Created, finalPath_.string());
    }
    if (OutputCalls().RenameAt(folder_, temporaryName_.c_str(), folder_, name_.c_str()) != 0) {
        const int error = errno;
        RemoveTemporary();
        return Fail(reason, error);
    }
    temporaryName_.clear();
    temporaryEntry_.Forget();
    createdEntry_ = std::move(created);
    replaced_ = true;
    return true;
}

// A second name for the file about to be replaced; where the file system has no hard links,
// a copy.
bool StagedOutput::KeepPreviousVersion(std::string& reason) {
    const int error = MakeUnderFreshName(
        folderPath_, PendingKind::Previous, finalPath_.string(),
        [&](const std::string& name) {
            return OutputCalls().LinkAt(folder_, name_.c_str(), folder_, name.c_str(), 0) == 0;
        },
        previousName_, previousEntry_);
    if (error == EPERM || error == EOPNOTSUPP || error == EMLINK) {
        return CopyPreviousVersion(reason);
    }
    return error == 0 || Fail(reason, error);
}

bool StagedOutput::CopyPreviousVersion(std::string& reason) {
    if (ReplacesLink()) {
        return CopyPreviousLink(reason);
    }
    std::ifstream in(finalPath_, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) {
        return Fail(reason, EIO);
    }
    StagedOutput copy;
    if (!copy.Stage(finalPath_, bytes, reason, namedBy_) || !copy.NameTemporary(reason)) {
        return false;
    }
    // Registered as the kept version before it stops being a temporary file, so that a
    // signal in between still removes it.
    previousEntry_ = PendingOutput(
        PendingKind::Previous, (folderPath_ / copy.temporaryName_).string(), finalPath_.string());
    previousName_ = std::exchange(copy.temporaryName_, {});
    copy.temporaryEntry_.Forget();
    return true;
}

// The kept version of a link is a link with the same target, made beside it.
bool StagedOutput::CopyPreviousLink(std::string& reason) {
    std::error_code ec;
    const fs::path linked = fs::read_symlink(finalPath_, ec);
    if (ec) {
        return Fail(reason, ec.value());
    }
    const int error = MakeUnderFreshName(
        folderPath_, PendingKind::Previous, finalPath_.string(),
        [&](const std::string& name) {
            return ::symlinkat(linked.c_str(), folder_, name.c_str()) == 0;
        },
        previousName_, previousEntry_);
    return error == 0 || Fail(reason, error);
}

bool StagedOutput::SyncFolder(std::string& reason) {
    if (folder_ < 0 || !folderSyncable_ || OutputCalls().Fsync(folder_) == 0 || errno == EINVAL) {
        return true;
    }
    return Fail(reason, errno);
}

namespace {

// Renames the hidden file `name` of `folder` to ".korvelin-kept-...", which is no writer's
// temporary name, without replacing anything; `name` follows when that succeeds.
void KeepOutOfLeftovers(int folder, std::string& name) {
    const std::string kept = ".korvelin-kept-" + name.substr(std::string_view(".korvelin-").size());
    if (::renameat2(folder, name.c_str(), folder, kept.c_str(), RENAME_NOREPLACE) == 0) {
        name = kept;
    }
}

} // namespace

bool StagedOutput::PutBack(std::string& reason) {
    if (!replaced_) {
        return true;
    }
    if (!previousName_.empty()) {
        if (OutputCalls().RenameAt(folder_, previousName_.c_str(), folder_, name_.c_str()) != 0) {
            Fail(reason, errno);
            // The kept version is now the only copy of the user's file: it stays, named, and
            // under a name that a later run's removal of leftovers does not take for its own.
            KeepOutOfLeftovers(folder_, previousName_);
            reason += "; the previous version is kept as " + (folderPath_ / previousName_).string();
            previousName_.clear();
            previousEntry_.Forget();
            return false;
        }
        previousName_.clear();
        previousEntry_.Forget();
    } else if (!exists_) {
        if (OutputCalls().UnlinkAt(folder_, name_.c_str(), 0) != 0) {
            return Fail(reason, errno);
        }
        createdEntry_.Forget();
    } else {
        reason = "its previous version was not kept";
        return false;
    }
    replaced_ = false;
    return SyncFolder(reason);
}

bool StagedOutput::WriteInPlace(std::string& reason) {
    return korvelin::WriteInPlace(target_, bytes_, reason);
}

void StagedOutput::Finish() {
    std::string reason;
    Finish(reason);
}

bool StagedOutput::Finish(std::string& reason) {
    bool removed = true;
    if (!previousName_.empty()) {
        if (OutputCalls().UnlinkAt(folder_, previousName_.c_str(), 0) != 0 && errno != ENOENT) {
            Fail(reason, errno);
            reason = "its previous version " + (folderPath_ / previousName_).string() +
                     " could not be removed: " + reason;
            removed = false;
        }
        previousName_.clear();
    }
    previousEntry_.Forget();
    createdEntry_.Forget();
    return removed;
}

void StagedOutput::RemoveTemporary() {
    if (temporaryFd_ >= 0) {
        ::close(std::exchange(temporaryFd_, -1));
    }
    if (!temporaryName_.empty()) {
        OutputCalls().UnlinkAt(folder_, temporaryName_.c_str(), 0);
        temporaryName_.clear();
    }
    temporaryEntry_.Forget();
}

} // namespace korvelin
