// Reading an ABF recording once for all the sweeps of a run: the header, then one pass over
// the file for the hash and the samples.
#include "run/abf_reading.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "document/document.h"
#include "files/abf/abf_source.h"
#include "run/provenance.h"
#include "run/recording_list.h"
#include "run/run_options.h"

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

// Where the kept samples of one sweep lie: sample j at First + j x Step bytes, Count of them.
struct SampleRun {
    std::size_t Sweep;
    std::uint64_t First;
    std::uint64_t Step;
    std::uint64_t Count;
};

} // namespace

void AbfReading::Read(const std::filesystem::path& path, const AbfSweepRun& run,
                      const std::vector<std::size_t>& sweeps) {
    name_ = path.filename().string();
    run_ = run;
    if (!Open(path)) {
        // A file that is no ABF recording keeps its hash, as any other does.
        std::string unread;
        FileSha256(path, sha256_, unread);
        return;
    }
    ChooseSweeps(sweeps);
    PassFile();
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
        ChooseAbfSweeps(file_.Layout(), {false, sweep + 1}, name_, chosen, kept.Error);
    }
}

// The file from its first byte to its last, once: each block goes into the hash, is checked
// against the header as parsed, and gives the samples of the sweeps that lie in it.
void AbfReading::PassFile() {
    const AbfLayout& layout = file_.Layout();
    const std::uint64_t sampleBytes = layout.SampleBytes();
    const std::uint64_t frameBytes = sampleBytes * layout.Channels.size();
    const auto every = static_cast<std::uint64_t>(std::max(run_.Every, 1));
    std::vector<SampleRun> runs;
    for (auto& [sweep, kept] : sweeps_) {
        if (kept.Error.empty()) {
            const std::uint64_t samples = layout.SweepSamples(sweep);
            const std::uint64_t count = (samples + every - 1) / every;
            runs.push_back({sweep,
                            layout.DataOffset + layout.Sweeps[sweep].First * sampleBytes +
                                channel_ * sampleBytes,
                            every * frameBytes, count});
            kept.Raw.reserve(static_cast<std::size_t>(count * sampleBytes));
        }
    }
    if (runs.empty()) {
        return; // nothing to read: refused before the file is read through
    }
    std::sort(runs.begin(), runs.end(),
              [](const SampleRun& a, const SampleRun& b) { return a.First < b.First; });
    FileBytes& file = header_->File();
    std::vector<std::uint8_t> block;
    std::uint64_t offset = 0;
    std::size_t next = 0; // the run whose samples come next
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
            const std::uint64_t end = offset + block.size();
            while (next < runs.size()) {
                const SampleRun& run = runs[next];
                const std::uint64_t at = run.First + taken * run.Step;
                if (at + sampleBytes > end) {
                    break;
                }
                const std::uint8_t* raw = block.data() + (at - offset);
                std::vector<std::uint8_t>& kept = sweeps_[run.Sweep].Raw;
                kept.insert(kept.end(), raw, raw + sampleBytes);
                if (++taken == run.Count) {
                    ++next;
                    taken = 0;
                }
            }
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
    if (!error_.empty()) {
        error = error_;
        return false;
    }
    const auto found = sweeps_.find(sweep);
    if (found == sweeps_.end() || !found->second.Error.empty()) {
        error = found == sweeps_.end()
                    ? name_ + ": sweep " + std::to_string(sweep + 1) + " was not read"
                    : found->second.Error;
        return false;
    }
    const AbfLayout& layout = file_.Layout();
    const std::vector<std::uint8_t>& raw = found->second.Raw;
    std::vector<double> values;
    values.reserve(raw.size() / layout.SampleBytes());
    for (std::size_t at = 0; at < raw.size(); at += layout.SampleBytes()) {
        values.push_back(AbfValue(layout, channel_, raw.data() + at));
    }
    AbfSweepRun run = run_;
    run.Sweep = sweep;
    AbfSweepSamples samples;
    if (!AbfSweepSamplesOf(layout, sweep, channel_, run_.Every, values, samples, error)) {
        return false;
    }
    data = AbfExperimentDataOf(layout, name_, run, channel_, std::move(samples));
    return true;
}

SharedAbfReadings::SharedAbfReadings(const RunOptions& options,
                                     const std::vector<Recording>& recordings)
    : run_{options.Channel, 0, options.Every} {
    for (const Recording& recording : recordings) {
        if (recording.Sweep && recording.Unreadable.empty() && HasAbfExtension(recording.Path)) {
            File& file = files_[recording.Path];
            file.Sweeps.push_back(*recording.Sweep);
            ++file.Left;
        }
    }
}

std::shared_ptr<const AbfReading> SharedAbfReadings::Take(const Recording& recording) {
    const auto found = files_.find(recording.Path);
    if (!recording.Sweep || found == files_.end()) {
        return nullptr;
    }
    File& file = found->second;
    const std::lock_guard lock(file.Lock);
    if (!file.Reading) {
        auto reading = std::make_shared<AbfReading>();
        reading->Read(recording.Path, run_, file.Sweeps);
        file.Reading = std::move(reading);
    }
    return file.Reading;
}

void SharedAbfReadings::Done(const Recording& recording) {
    const auto found = files_.find(recording.Path);
    if (!recording.Sweep || found == files_.end()) {
        return;
    }
    File& file = found->second;
    const std::lock_guard lock(file.Lock);
    if (--file.Left == 0) {
        file.Reading.reset();
    }
}

} // namespace korvelin
