// Reading an NWB file in a child process: HDF5 trusts parts of a file that a damaged one can
// get wrong (a size in its metadata, a heap entry) and may then crash, so the library only
// ever sees an outside file in a process that can be lost. The child sends back what it read
// through a socket; a child that dies, or takes longer than any real file does, is a refusal.
#include "files/nwb/nwb_reader.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/nwb/child_channel.h"
#include "files/nwb/hdf5_handles.h"
#include "files/nwb/nwb_image_wire.h"

namespace korvelin {
namespace {

// Far beyond what reading a file of `size` bytes takes (a file held in memory is read at
// hundreds of megabytes a second), and short enough that a file on which the library loops is
// refused while the user still waits: 5 s, and a second more for every 20 MB.
std::chrono::milliseconds ReadingTimeLimit(std::size_t size) {
    return std::chrono::milliseconds(5000 + size / 20000);
}

void Write(WireWriter& m, const NwbContents& contents) {
    m.Text(contents.SessionDescription);
    m.Text(contents.SessionStart);
    m.Count(contents.Series.size());
    for (const NwbSeries& s : contents.Series) {
        m.Text(s.Name);
        m.Count(s.SweepNumber.has_value());
        m.Count(s.SweepNumber.value_or(0));
        m.Text(s.Electrode);
        m.Numbers(s.Times);
        m.Numbers(s.Potentials);
        m.Count(s.BiasCurrent.has_value());
        const double bias = s.BiasCurrent.value_or(0);
        m.Add(&bias, sizeof bias);
        m.Count(s.Header.has_value());
        if (s.Header) {
            std::uint8_t header[ExperimentHeader::Size];
            s.Header->Encode(header);
            m.Add(header, sizeof header);
        }
    }
    m.Count(contents.Evaluation.has_value());
    if (contents.Evaluation) {
        m.Count(contents.Evaluation->Row.size());
        for (const auto& [column, cell] : contents.Evaluation->Row) {
            m.Text(column);
            m.Text(cell);
        }
        m.Bytes(contents.Evaluation->SettingsRecord);
    }
}

bool ReadEvaluation(WireReader& r, NwbContents& contents) {
    std::uint64_t has = 0, count = 0;
    if (!r.Count(has)) {
        return false;
    }
    if (!has) {
        return true;
    }
    NwbStoredEvaluation evaluation;
    if (!r.Count(count)) {
        return false;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string column, cell;
        if (!r.Text(column) || !r.Text(cell)) {
            return false;
        }
        evaluation.Row.emplace_back(std::move(column), std::move(cell));
    }
    if (!r.Bytes(evaluation.SettingsRecord)) {
        return false;
    }
    contents.Evaluation = std::move(evaluation);
    return true;
}

bool ReadSeries(WireReader& r, NwbSeries& s) {
    std::uint64_t hasSweep = 0, sweep = 0, hasBias = 0, hasHeader = 0;
    double bias = 0;
    if (!r.Text(s.Name) || !r.Count(hasSweep) || !r.Count(sweep) || !r.Text(s.Electrode) ||
        !r.Numbers(s.Times) || !r.Numbers(s.Potentials) || !r.Count(hasBias) ||
        !r.Take(&bias, sizeof bias) || !r.Count(hasHeader)) {
        return false;
    }
    if (hasSweep) {
        s.SweepNumber = sweep;
    }
    if (hasBias) {
        s.BiasCurrent = bias;
    }
    if (hasHeader) {
        std::uint8_t header[ExperimentHeader::Size];
        if (!r.Take(header, sizeof header)) {
            return false;
        }
        s.Header = ExperimentHeader::Decode(header);
    }
    return true;
}

bool Read(std::span<const std::uint8_t> bytes, NwbContents& contents) {
    WireReader r(bytes);
    std::uint64_t count = 0;
    if (!r.Text(contents.SessionDescription) || !r.Text(contents.SessionStart) || !r.Count(count)) {
        return false;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        NwbSeries series;
        if (!ReadSeries(r, series)) {
            return false;
        }
        contents.Series.push_back(std::move(series));
    }
    return ReadEvaluation(r, contents) && r.AtEnd();
}

// The child's answer: a byte for success, then the contents, or the error's text.
[[noreturn]] void ReadInChild(std::span<const std::uint8_t> image, int fd, pid_t parent,
                              std::chrono::milliseconds limit,
                              std::unique_lock<std::mutex>& inherited) {
    // A child whose parent is gone, or that outlives its time, ends: none is left looping.
    EndWithParent(parent);
    ::signal(SIGALRM, SIG_DFL);
    ::alarm(static_cast<unsigned>(limit.count() / 1000 + 2));
    FreeHdf5LockInChild(inherited);
    // A crash ends the child as it stands: no handler of the parent's (a sanitizer's, a
    // fuzzer's) takes it for the program's own.
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        ::signal(signal, SIG_DFL);
    }
    NwbContents contents;
    std::string error;
    WireWriter m;
    if (ReadNwbImageHere(image, contents, error)) {
        m.Count(1);
        Write(m, contents);
    } else {
        m.Count(0);
        m.Text(error);
    }
    ::_exit(SendAll(fd, m.Written()) ? 0 : 1);
}

enum class ChildEnd { Answered, Failed, Late };

// One child's reading of the image: what it answered, or why it gave no answer.
ChildEnd ReadInOneChild(std::span<const std::uint8_t> image, std::vector<std::uint8_t>& answer,
                        std::string& error) {
    int fds[2];
    if (!MakeChildChannel(fds)) {
        error = "cannot be read: " + std::string(std::strerror(errno));
        return ChildEnd::Failed;
    }
    const std::chrono::milliseconds limit = ReadingTimeLimit(image.size());
    const pid_t parent = ::getpid();
    pid_t child = -1;
    {
        // No other thread is inside HDF5 while the child is made.
        auto lock = Hdf5Lock();
        child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            ReadInChild(image, fds[1], parent, limit, lock);
        }
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        error = "cannot be read: " + std::string(std::strerror(errno));
        return ChildEnd::Failed;
    }
    const bool ended = ReceiveToEnd(fds[0], ChildClock::now() + limit, answer);
    ::close(fds[0]);
    if (!ended) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended) {
        error = "is damaged: reading it did not end";
        return ChildEnd::Late;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "is damaged: the HDF5 library could not read it";
        return ChildEnd::Failed;
    }
    return ChildEnd::Answered;
}

} // namespace

bool ReadNwbImage(std::span<const std::uint8_t> image, NwbContents& contents, std::string& error) {
    if (!LooksLikeHdf5(image)) {
        error = "is not an HDF5 file";
        return false;
    }
    // A child is a copy of this process at one moment: where another thread held a lock of a
    // library that does not prepare for fork() (a sanitizer's allocator), the child waits on
    // it for ever. One made at another moment does not, so a late child is tried once more.
    std::vector<std::uint8_t> answer;
    ChildEnd end = ReadInOneChild(image, answer, error);
    if (end == ChildEnd::Late) {
        answer.clear();
        end = ReadInOneChild(image, answer, error);
    }
    if (end != ChildEnd::Answered) {
        return false;
    }
    WireReader r(answer);
    std::uint64_t read = 0;
    NwbContents got;
    if (r.Count(read) && read == 1 &&
        Read(std::span<const std::uint8_t>(answer).subspan(sizeof read), got)) {
        contents = std::move(got);
        return true;
    }
    if (read == 0 && r.Text(error) && r.AtEnd()) {
        return false;
    }
    error = "is damaged: the HDF5 library could not read it";
    return false;
}

} // namespace korvelin
