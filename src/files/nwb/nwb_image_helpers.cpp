// NWB images made in helper processes. A request and an answer each go as one frame on the
// helper's socket: its length (8 bytes), then the bytes of nwb_image_wire.h. The answer is
// 1 and the image, or 0 and MakeNwbImage's error.
#include "files/nwb/nwb_image_helpers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/nwb/child_channel.h"
#include "files/nwb/nwb_image_wire.h"

namespace korvelin {
namespace {

std::atomic<NwbImageHelpers*> ProcessHelpers{nullptr};

// Far beyond what the largest image takes (milliseconds), even on a loaded machine: a helper
// that has not answered by then is taken for lost.
ChildClock::duration AnswerTimeLimit(std::size_t requestSize) {
    return std::chrono::seconds(10) + std::chrono::milliseconds(requestSize / 10000);
}

// A frame of `head` followed by `tail`, which need not be copied together first.
bool SendFrame(int channel, std::span<const std::uint8_t> head,
               std::span<const std::uint8_t> tail = {}) {
    const std::uint64_t size = head.size() + tail.size();
    return SendAll(channel, std::span(reinterpret_cast<const std::uint8_t*>(&size), sizeof size)) &&
           SendAll(channel, head) && SendAll(channel, tail);
}

// One frame. The bytes are kept as they come, a block at a time, so that a length that the
// sender does not keep to costs no more memory than what was sent.
bool ReceiveFrame(int channel, const std::optional<ChildClock::time_point>& deadline,
                  std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t Block = std::size_t{1} << 20;
    std::uint64_t size = 0;
    if (!ReceiveAll(channel, std::span(reinterpret_cast<std::uint8_t*>(&size), sizeof size),
                    deadline)) {
        return false;
    }
    bytes.clear();
    while (bytes.size() < size) {
        const std::size_t at = bytes.size();
        const std::size_t next =
            static_cast<std::size_t>(std::min<std::uint64_t>(size - at, Block));
        bytes.resize(at + next);
        if (!ReceiveAll(channel, std::span(bytes).subspan(at, next), deadline)) {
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
    EndWithParent(parent);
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
        if (!MakeChildChannel(ends)) {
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
    const ChildClock::time_point deadline =
        ChildClock::now() + AnswerTimeLimit(request.Written().size());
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
