/*
 * Moves bytes between a parent and a child process over a connected pair of local stream sockets.
 * SendAll pushes out a whole buffer; the other end collects it with ReceiveAll when the size is
 * known, or ReceiveToEnd when the end of the stream marks it. Both receivers call WaitReadable
 * before each recv, so a deadline covers the whole transfer and not each piece.
 */
#include "files/nwb/child_channel.h"

#include <cerrno>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvelin {

bool MakeChildChannel(int (&ends)[2]) {
    return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0;
}

void EndWithParent(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after prctl; one already gone shows up as a
    // different parent pid.
    if (::getppid() != parent) {
        ::_exit(1);
    }
}

bool SendAll(int channel, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE, which would end
        // the process by default.
        const ssize_t n = ::send(channel, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

bool WaitReadable(int channel, const std::optional<ChildClock::time_point>& deadline) {
    if (!deadline) {
        return true;
    }
    for (;;) {
        // Worked out anew each round, so an interrupted poll does not restart the wait.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - ChildClock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{channel, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        // A hang-up also counts as ready; the recv that follows then reports the end.
        if (polled > 0) {
            return true;
        }
        if (polled == 0 || errno != EINTR) {
            return false;
        }
    }
}

bool ReceiveAll(int channel, std::span<std::uint8_t> out,
                const std::optional<ChildClock::time_point>& deadline) {
    while (!out.empty()) {
        if (!WaitReadable(channel, deadline)) {
            return false;
        }
        const ssize_t n = ::recv(channel, out.data(), out.size(), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        out = out.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReceiveToEnd(int channel, ChildClock::time_point deadline, std::vector<std::uint8_t>& bytes) {
    std::uint8_t block[1 << 16];
    for (;;) {
        if (!WaitReadable(channel, deadline)) {
            return false;
        }
        const ssize_t n = ::recv(channel, block, sizeof block, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return true;
        }
        bytes.insert(bytes.end(), block, block + n);
    }
}

} // namespace korvelin
