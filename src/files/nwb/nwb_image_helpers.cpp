// NWB images made in helper processes. A request and an answer each go as one frame on the
// helper's socket: its length (8 bytes), then the bytes of nwb_image_wire.h. The answer is
// 1 and the image, or 0 and MakeNwbImage's error.
#include "files/nwb/nwb_image_helpers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/nwb/nwb_image_wire.h"

namespace korvelin {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<NwbImageHelpers*> ProcessHelpers{nullptr};

// Far beyond what the largest image takes (milliseconds), even on a loaded machine: a helper
// that has not answered by then is taken for lost.
Clock::duration AnswerTimeLimit(std::size_t requestSize) {
    return std::chrono::seconds(10) + std::chrono::milliseconds(requestSize / 10000);
}

bool SendAll(int channel, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // A helper that has gone gives EPIPE here, never SIGPIPE.
        const ssize_t n = ::send(channel, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A frame of `head` followed by `tail`, which need not be copied together first.
bool SendFrame(int channel, std::span<const std::uint8_t> head,
               std::span<const std::uint8_t> tail = {}) {
    const std::uint64_t size = head.size() + tail.size();
    return SendAll(channel, reinterpret_cast<const std::uint8_t*>(&size), sizeof size) &&
           SendAll(channel, head.data(), head.size()) && SendAll(channel, tail.data(), tail.size());
}

// Waits until the channel can be read, up to `deadline` when there is one.
bool WaitReadable(int channel, const std::optional<Clock::time_point>& deadline) {
    if (!deadline) {
        return true;
    }
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{channel, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled > 0) {
            return true;
        }
        if (polled == 0 || errno != EINTR) {
            return false;
        }
    }
}

bool ReceiveAll(int channel, std::uint8_t* out, std::size_t size,
                const std::optional<Clock::time_point>& deadline) {
    while (size > 0) {
        if (!WaitReadable(channel, deadline)) {
            return false;
        }
        const ssize_t n = ::recv(channel, out, size, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        out += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// One frame. The bytes are kept as they come, a block at a time, so that a length that the
// sender does not keep to costs no more memory than what was sent.
bool ReceiveFrame(int channel, const std::optional<Clock::time_point>& deadline,
                  std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t Block = std::size_t{1} << 20;
    std::uint64_t size = 0;
    if (!ReceiveAll(channel, reinterpret_cast<std::uint8_t*>(&size), sizeof size, deadline)) {
        return false;
    }
    bytes.clear();
    while (bytes.size() < size) {
        const std::size_t at = bytes.size();
        const std::size_t next =
            static_cast<std::size_t>(std::min<std::uint64_t>(size - at, Block));
        bytes.resize(at + next);
        if (!ReceiveAll(channel, bytes.data() + at, next, deadline)) {
            return false;
        }
    }
    return true;
}

// 1 and the image, or 0 and the error; the image goes as it stands, after its count.
bool SendAnswer(int channel, bool made, const std::vector<std::uint8_t>& image,
                const std::string& error) {
    WireWriter head;
    head.Count(made ? 1 : 0);
    if (!made) {
        head.Text(error);
        return SendFrame(channel, head.Written());
    }
    head.Count(image.size());
    return SendFrame(channel, head.Written(), image);
}

bool ReadAnswer(std::span<const std::uint8_t> answer, bool& made, std::vector<std::uint8_t>& image,
                std::string& error) {
    WireReader r(answer);
    std::uint64_t flag = 0;
    if (!r.Count(flag) || flag > 1) {
        return false;
    }
    made = flag == 1;
    return (made ? r.Bytes(image) : r.Text(error)) && r.AtEnd();
}

// The helper: a request at a time until the channel closes. A request it cannot read ends it,
// and the program makes that image itself.
[[noreturn]] void Serve(int channel, pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        ::_exit(0);
    }
    // The terminal's signals (Ctrl+C, Ctrl+Z) are for the program, which decides what they
    // end; a helper asked for nothing more ends when its channel closes or the program ends.
    ::setpgid(0, 0);
    // Nor does it hold the program's input or output open (a pipe whose reader waits for its
    // end); its standard error stays, for what the C library itself may have to say.
    if (const int nothing = ::open("/dev/null", O_RDWR); nothing >= 0) {
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        if (nothing > STDOUT_FILENO) {
            ::close(nothing);
        }
    }
    std::vector<std::uint8_t> request;
    for (;;) {
        if (!ReceiveFrame(channel, std::nullopt, request)) {
            ::_exit(0);
        }
        NwbRecordingFile file;
        WireReader r(request);
        if (!ReadNwbRecordingFile(r, file) || !r.AtEnd()) {
            ::_exit(1);
        }
        std::vector<std::uint8_t> image;
        std::string error;
        const bool made = MakeNwbImage(file, image, error);
        if (!SendAnswer(channel, made, image, error)) {
            ::_exit(1);
        }
    }
}

} // namespace

NwbImageHelpers::NwbImageHelpers(int count) {
    const pid_t parent = ::getpid();
    for (int i = 0; i < count; ++i) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            break;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            // Only its own channel stays open in a helper, so that each sees the end of its
            // channel when the program closes it.
            for (const Helper& earlier : helpers_) {
                ::close(earlier.Channel);
            }
            ::close(ends[0]);
            Serve(ends[1], parent);
        }
        ::close(ends[1]);
        if (child < 0) {
            ::close(ends[0]);
            break;
        }
        idle_.push_back(helpers_.size());
        helpers_.push_back({child, ends[0]});
    }
    inService_ = helpers_.size();
    ProcessHelpers.store(this);
}

NwbImageHelpers::~NwbImageHelpers() {
    NwbImageHelpers* self = this;
    ProcessHelpers.compare_exchange_strong(self, nullptr);
    for (Helper& helper : helpers_) {
        if (helper.Channel >= 0) {
            ::close(helper.Channel);
        }
    }
    for (Helper& helper : helpers_) {
        if (helper.Process > 0) {
            while (::waitpid(helper.Process, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
}

std::vector<pid_t> NwbImageHelpers::Processes() const {
    const std::lock_guard lock(lock_);
    std::vector<pid_t> processes;
    for (const Helper& helper : helpers_) {
        if (helper.Channel >= 0) {
            processes.push_back(helper.Process);
        }
    }
    return processes;
}

bool NwbImageHelpers::TakeIdle(std::size_t& helper) {
    std::unique_lock lock(lock_);
    idleChanged_.wait(lock, [&] { return !idle_.empty() || inService_ == 0; });
    if (idle_.empty()) {
        return false;
    }
    helper = idle_.back();
    idle_.pop_back();
    return true;
}

void NwbImageHelpers::GiveBack(std::size_t helper, bool healthy) {
    {
        const std::lock_guard lock(lock_);
        if (healthy) {
            idle_.push_back(helper);
        } else {
            Retire(helpers_[helper]);
            --inService_;
        }
    }
    idleChanged_.notify_all();
}

void NwbImageHelpers::Retire(Helper& helper) {
    ::kill(helper.Process, SIGKILL);
    ::close(helper.Channel);
    helper.Channel = -1;
    while (::waitpid(helper.Process, nullptr, 0) < 0 && errno == EINTR) {
    }
    helper.Process = -1;
}

std::optional<bool> NwbImageHelpers::Make(const NwbRecordingFile& file,
                                          std::vector<std::uint8_t>& image, std::string& error) {
    // Made before a helper is taken, which then waits for no one.
    WireWriter request;
    WriteNwbRecordingFile(request, file);
    std::size_t helper = 0;
    if (!TakeIdle(helper)) {
        return std::nullopt;
    }
    const int channel = helpers_[helper].Channel; // not changed while the helper is taken
    const Clock::time_point deadline = Clock::now() + AnswerTimeLimit(request.Written().size());
    std::vector<std::uint8_t> answer, madeImage;
    std::string madeError;
    bool made = false;
    const bool healthy = SendFrame(channel, request.Written()) &&
                         ReceiveFrame(channel, deadline, answer) &&
                         ReadAnswer(answer, made, madeImage, madeError);
    GiveBack(helper, healthy);
    if (!healthy) {
        return std::nullopt;
    }
    if (made) {
        image = std::move(madeImage);
    } else {
        error = std::move(madeError);
    }
    return made;
}

bool MakeNwbImageOnHelper(const NwbRecordingFile& file, std::vector<std::uint8_t>& image,
                          std::string& error) {
    if (NwbImageHelpers* helpers = ProcessHelpers.load()) {
        if (const std::optional<bool> made = helpers->Make(file, image, error)) {
            return *made;
        }
    }
    return MakeNwbImage(file, image, error);
}

} // namespace korvelin
