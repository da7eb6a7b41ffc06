// Reading an ABF recording once for all the sweeps of a run: the header, then one pass over
// the file for the hash and the samples.
#include "run/abf_reading.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "document/document.h"
#include "files/abf/abf_source.h"
#include "run/provenance.h"

namespace korvelin {

// The bytes of a file, keeping a copy of each part read: the header's parts, which the pass
// over the whole file then finds again.
class RecordedBytes final : public ByteSource {
public:
    std::uint64_t Size() const override { return file_.Size(); }
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        if (!file_.ReadAt(offset, out)) {
            return false;
        }
        parts_.push_back({offset, std::vector<std::uint8_t>(out.begin(), out.end())});
        return true;
    }
    bool Open(const std::filesystem::path& path, std::string& reason) {
        return file_.Open(path, reason);
    }
    FileBytes& File() { return file_; }
    // Whether the parts read that overlap the block of `bytes` at `offset` hold its bytes.
    bool Matches(std::uint64_t offset, std::span<const std::uint8_t> bytes) const {
        for (const auto& [at, part] : parts_) {
            const std::uint64_t first = std::max(at, offset);
            const std::uint64_t end = std::min(at + part.size(), offset + bytes.size());
            if (first < end && std::memcmp(part.data() + (first - at),
                                           bytes.data() + (first - offset), end - first) != 0) {
                return false;
            }
        }
        return true;
    }

private:
    struct Part {
        std::uint64_t Offset;
        std::vector<std::uint8_t> Bytes;
    };
    FileBytes file_;
    std::vector<Part> parts_;
};

namespace {

constexpr std::size_t BlockBytes = 1 << 20;

// Copies `count` samples of `size` bytes, `step` bytes apart from `from` on, to `to`.
void KeepSamples(const std::uint8_t* from, std::uint64_t step, std::uint64_t size,
                 std::uint64_t count, std::uint8_t* to) {
    if (step == size) {
        std::memcpy(to, from, static_cast<std::size_t>(count * size));
        return;
    }
    for (std::uint64_t j = 0; j < count; ++j, from += step, to += size) {
        std::memcpy(to, from, static_cast<std::size_t>(size));
    }
}

} // namespace

void AbfReading::FreeBytes::operator()(std::uint8_t* bytes) const {
    std::free(bytes);
}

void AbfReading::Read(const std::filesystem::path& path, const AbfSweepRun& run,
                      const std::vector<std::size_t>& sweeps, bool command) {
    Prepare(path, run, sweeps, command);
    Pass();
}

void AbfReading::Prepare(const std::filesystem::path& path, const AbfSweepRun& run,
                         const std::vector<std::size_t>& sweeps, bool command) {
    path_ = path;
    wantCommand_ = command;
    name_ = path.filename().string();
    run_ = run;
    opened_ = Open(path);
    if (opened_) {
        ChooseSweeps(sweeps);
        PlanPass();
    }
}

void AbfReading::Pass() {
    try {
        if (opened_) {
            PassFile();
            if (wantCommand_ && error_.empty()) {
                ReadCommand();
            }
        } else {
            // A file that is no ABF recording keeps its hash, as any other does.
            std::string unread;
            FileSha256(path_, sha256_, unread);
        }
    } catch (...) {
        Ended(std::current_exception());
        throw;
    }
    Ended(nullptr);
}

// Once a block: waking the waiting threads once a sweep would cost the pass more than the
// waiting costs them.
void AbfReading::Passed(const std::vector<SampleRun>& runs, std::size_t& ready, std::size_t next) {
    if (ready == next) {
        return;
    }
    const std::lock_guard lock(lock_);
    for (; ready < next; ++ready) {
        runs[ready].Into->Ready = true;
    }
    progress_.notify_all();
}

void AbfReading::Ended(std::exception_ptr failure) {
    const std::lock_guard lock(lock_);
    ended_ = true;
    failure_ = std::move(failure);
    progress_.notify_all();
}

bool AbfReading::WaitForSamples(const Kept& kept) const {
    std::unique_lock lock(lock_);
    progress_.wait(lock, [&] { return kept.Ready || ended_; });
    return kept.Ready;
}

void AbfReading::WaitForEnd() const {
    std::unique_lock lock(lock_);
    progress_.wait(lock, [&] { return ended_; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

// The first channel besides the evaluated one that is in a unit of current records the
// command current.
void AbfReading::ReadCommand() {
    const AbfLayout& layout = file_.Layout();
    command_ = AbfCommandChannel(layout, channel_);
    if (!command_) {
        return;
    }
    const double factor = *AmperesPerUnit(layout.Channels[*command_].Unit);
    for (auto& [sweep, kept] : sweeps_) {
        std::string unread;
        if (kept.Error.empty() && file_.ReadSweep(sweep, *command_, kept.Command, unread)) {
            for (double& value : kept.Command) {
                value *= factor;
            }
        }
    }
}

AbfProtocolCurrent AbfReading::ProtocolCurrent(std::size_t sweep, std::size_t index) const {
    WaitForEnd();
    const AbfLayout& layout = file_.Layout();
    const auto found = sweeps_.find(sweep);
    if (found == sweeps_.end() || sweep >= layout.Sweeps.size()) {
        return {std::nullopt, {}, "the sweep was not read"};
    }
    const std::vector<double>& command = found->second.Command;
    const bool recorded = command_ && !command.empty();
    return ProtocolCurrentAt(layout.Protocol, sweep, layout.SweepSamples(sweep),
                             static_cast<std::uint64_t>(index) *
                                 static_cast<std::uint64_t>(std::max(run_.Every, 1)),
                             recorded ? &command : nullptr,
                             recorded ? AbfChannelName(layout, *command_) : std::string());
}

bool AbfReading::Open(const std::filesystem::path& path) {
    auto source = std::make_unique<RecordedBytes>();
    std::string reason;
    if (!source->Open(path, reason)) {
        error_ = "Cannot open " + name_ + ": " + reason;
        return false;
    }
    header_ = source.get();
    if (!file_.Open(std::move(source), name_, error_) ||
        !ChooseAbfChannel(file_.Layout(), run_.Channel, name_, channel_, error_)) {
        return false;
    }
    channelName_ = AbfChannelName(file_.Layout(), channel_);
    return true;
}

void AbfReading::ChooseSweeps(const std::vector<std::size_t>& sweeps) {
    for (const std::size_t sweep : sweeps) {
        Kept& kept = sweeps_[sweep];
        std::vector<std::size_t> chosen;
        // Only a sweep beyond the file's needs its message: the choice lists every sweep.
        if (sweep >= file_.SweepCount()) {
            ChooseAbfSweeps(file_.Layout(), {false, sweep + 1}, name_, chosen, kept.Error);
        }
    }
}

// Where the kept samples of each sweep lie in the file, in the file's order, and room for them.
void AbfReading::PlanPass() {
    const AbfLayout& layout = file_.Layout();
    const std::uint64_t sampleBytes = layout.SampleBytes();
    const std::uint64_t frameBytes = sampleBytes * layout.Channels.size();
    const auto every = static_cast<std::uint64_t>(std::max(run_.Every, 1));
    std::vector<SampleRun>& runs = runs_;
    std::size_t keptBytes = 0;
    for (auto& [sweep, kept] : sweeps_) {
        if (kept.Error.empty()) {
            const std::uint64_t samples = layout.SweepSamples(sweep);
            const std::uint64_t count = (samples + every - 1) / every;
            runs.push_back({&kept,
                            layout.DataOffset + layout.Sweeps[sweep].First * sampleBytes +
                                channel_ * sampleBytes,
                            every * frameBytes, count});
            kept.At = keptBytes;
            keptBytes += static_cast<std::size_t>(count * sampleBytes);
        }
    }
    if (runs.empty()) {
        return; // nothing to read: refused before the file is read through
    }
    kept_.reset(static_cast<std::uint8_t*>(std::malloc(keptBytes)));
    if (!kept_) {
        throw std::bad_alloc();
    }
    std::sort(runs.begin(), runs.end(),
              [](const SampleRun& a, const SampleRun& b) { return a.First < b.First; });
}

// The file from its first byte to its last, once: each block goes into the hash, is checked
// against the header as parsed, and gives the samples of the sweeps that lie in it.
void AbfReading::PassFile() {
    const std::uint64_t sampleBytes = file_.Layout().SampleBytes();
    const std::vector<SampleRun>& runs = runs_;
    if (runs.empty()) {
        return; // nothing to read: refused before the file is read through
    }
    FileBytes& file = header_->File();
    std::vector<std::uint8_t> block;
    std::uint64_t offset = 0;
    std::size_t next = 0;  // the run whose samples come next
    std::size_t ready = 0; // the runs before it that have been said to be ready
    std::uint64_t taken = 0;
    bool changed = false;
    const std::string sha256 = Sha256Hex([&](const Sha256Pieces& hash) {
        for (; offset < file.Size(); offset += block.size()) {
            block.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(BlockBytes, file.Size() - offset)));
            if (!file.ReadAt(offset, block) || !hash(block)) {
                return false;
            }
            changed = changed || !header_->Matches(offset, block);
            // The samples' offsets and steps are multiples of their size, and so is a block's
            // length but the last: no sample lies across two blocks.
            const std::uint64_t end = offset + block.size();
            while (next < runs.size()) {
                const SampleRun& run = runs[next];
                const std::uint64_t at = run.First + taken * run.Step;
                if (at + sampleBytes > end) {
                    break;
                }
                const std::uint64_t count =
                    std::min(run.Count - taken, (end - sampleBytes - at) / run.Step + 1);
                Kept& kept = *run.Into;
                KeepSamples(block.data() + (at - offset), run.Step, sampleBytes, count,
                            kept_.get() + kept.At + kept.Bytes);
                kept.Bytes += static_cast<std::size_t>(count * sampleBytes);
                if ((taken += count) == run.Count) {
                    ++next;
                    taken = 0;
                }
            }
            Passed(runs, ready, next);
        }
        return true;
    });
    if (sha256.empty()) {
        error_ = "Cannot read " + name_ + " as an ABF recording: it cannot be read to its end";
    } else if (changed) {
        error_ = name_ + " changed while it was read";
    }
    sha256_ = sha256;
}

bool AbfReading::Sweep(std::size_t sweep, ExperimentData& data, std::string& error) const {
    const auto found = sweeps_.find(sweep);
    const Kept* kept = found == sweeps_.end() ? nullptr : &found->second;
    ExperimentData made;
    std::string sweepError;
    const bool madeOk = kept != nullptr && kept->Error.empty() && WaitForSamples(*kept) &&
                        MakeSweep(sweep, *kept, made, sweepError);
    WaitForEnd();
    if (!error_.empty()) {
        error = error_;
        return false;
    }
    if (kept == nullptr || !kept->Error.empty()) {
        error = kept == nullptr ? name_ + ": sweep " + std::to_string(sweep + 1) + " was not read"
                                : kept->Error;
        return false;
    }
    if (!madeOk) {
        error = std::move(sweepError);
        return false;
    }
    data = std::move(made);
    return true;
}

const std::string& AbfReading::Sha256() const {
    WaitForEnd();
    return sha256_;
}

bool AbfReading::MakeSweep(std::size_t sweep, const Kept& kept, ExperimentData& data,
                           std::string& error) const {
    const AbfLayout& layout = file_.Layout();
    const std::vector<double> values =
        AbfValues(layout, channel_, kept_.get() + kept.At, kept.Bytes / layout.SampleBytes());
    AbfSweepRun run = run_;
    run.Sweep = sweep;
    AbfSweepSamples samples;
    if (!AbfSweepSamplesOf(layout, sweep, channel_, run_.Every, values, samples, error)) {
        return false;
    }
    data = AbfExperimentDataOf(layout, name_, run, channel_, std::move(samples));
    return true;
}

} // namespace korvelin
