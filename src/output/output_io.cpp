// The plain steps of writing an output: following links, writing every byte, and writing
// a device, FIFO or socket in place.
#include "output/output_io.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "output/output_system_calls.h"

namespace korvelin {

namespace fs = std::filesystem;

namespace {

constexpr int MaxLinks = 40; // as many as the system follows in one name

// A FIFO whose reader has gone would raise SIGPIPE, which ends the program; the write
// gives EPIPE instead, and a SIGPIPE it left pending is taken back.
bool WriteAllWithoutSigpipe(int fd, std::string_view bytes, int& error) {
    sigset_t pipe;
    sigset_t saved;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe, &saved);
    const bool written = WriteAll(fd, bytes, error);
    if (!written && error == EPIPE && !alreadyPending) {
        const timespec now{0, 0};
        sigtimedwait(&pipe, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return written;
}

// flush() of a device or FIFO that keeps nothing fails with one of these; nothing is lost.
bool SyncedOrNothingToSync(int fd) {
    return OutputCalls().Fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP ||
           errno == EOPNOTSUPP;
}

int ConnectSocket(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof(address.sun_path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace

// The name that is finally written when `path` is a chain of symbolic links; it need not
// exist. A link's relative target counts from the link's own folder.
bool FollowLinks(fs::path path, fs::path& final, int& error) {
    for (int followed = 0;; ++followed) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            final = path;
            return true;
        }
        if (followed == MaxLinks) {
            error = ELOOP;
            return false;
        }
        std::error_code ec;
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) {
            error = ec.value();
            return false;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
}

bool IsWrittenInPlace(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
           !S_ISDIR(status.st_mode);
}

fs::path FolderOfFinalName(const fs::path& final) {
    return final.parent_path().empty() ? fs::path(".") : final.parent_path();
}

fs::path FolderWritten(const fs::path& path) {
    fs::path final = path;
    int error = 0;
    FollowLinks(path, final, error);
    return FolderOfFinalName(final);
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
        const ssize_t written = OutputCalls().Write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            error = written < 0 ? errno : EIO;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ReadUpTo(int fd, void* bytes, std::size_t size, std::size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, static_cast<char*>(bytes) + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteInPlace(const fs::path& path, std::string_view bytes, std::string& reason) {
    int fd = OutputCalls().OpenAt(AT_FDCWD, path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0 && errno == ENXIO) {
        fd = ConnectSocket(path);
    }
    if (fd < 0) {
        reason = std::generic_category().message(errno);
        return false;
    }
    int error = 0;
    bool written = WriteAllWithoutSigpipe(fd, bytes, error);
    if (written && !SyncedOrNothingToSync(fd)) {
        written = false;
        error = errno;
    }
    if (OutputCalls().Close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        reason = std::generic_category().message(error);
    }
    return written;
}

} // namespace korvelin
