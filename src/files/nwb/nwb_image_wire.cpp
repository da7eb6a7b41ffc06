// NWB data as bytes between this program's processes.
#include "files/nwb/nwb_image_wire.h"

#include <cstring>

namespace korvelin {

// Writes an NWB recording as a flat run of bytes and reads it back in the same order. The bytes
// carry no tags or field names, so each Write function and its Read partner must handle the same
// fields in the same sequence. Variable parts start with an 8-byte count, and optional parts with
// a 0 or 1. Readers share one position in the WireReader, which moves on with each successful
// read, and the first failure is passed up through the callers as false.
void WireWriter::Add(const void* data, std::size_t size) {
    if (size > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), bytes, bytes + size);
    }
}

void WireWriter::Text(const std::string& text) {
    Count(text.size());
    Add(text.data(), text.size());
}

// The count is of values, not bytes: three values take 8 + 24 bytes.
void WireWriter::Numbers(std::span<const double> values) {
    Count(values.size());
    Add(values.data(), values.size() * sizeof(double));
}

void WireWriter::Bytes(std::span<const std::uint8_t> bytes) {
    Count(bytes.size());
    Add(bytes.data(), bytes.size());
}

bool WireReader::Take(void* out, std::size_t size) {
    // Comparing with what is left, instead of adding size to the position, cannot overflow for a
    // huge size. On failure neither the output nor the position changes.
    if (size > Left()) {
        return false;
    }
    if (size > 0) { // an empty vector's data may be null, which memcpy may not take
        std::memcpy(out, bytes_.data() + at_, size);
    }
    at_ += size;
    return true;
}

// Dividing avoids the overflow that n * itemSize could have. With 20 bytes left after the count
// and items of 8, a count of 2 passes and 3 is refused. itemSize must not be zero.
bool WireReader::ItemCount(std::uint64_t& n, std::size_t itemSize) {
    return Count(n) && n <= Left() / itemSize;
}

bool WireReader::Text(std::string& text) {
    std::uint64_t size = 0;
    if (!ItemCount(size, 1)) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(bytes_.data() + at_), size);
    at_ += size;
    return true;
}

bool WireReader::Numbers(std::vector<double>& values) {
    std::uint64_t count = 0;
    if (!ItemCount(count, sizeof(double))) {
        return false;
    }
    // ItemCount has already shown that this many doubles are present, so the resize is bounded by
    // the input and the product below cannot overflow.
    values.resize(count);
    return Take(values.data(), count * sizeof(double));
}

bool WireReader::Bytes(std::vector<std::uint8_t>& bytes) {
    std::uint64_t size = 0;
    if (!ItemCount(size, 1)) {
        return false;
    }
    bytes.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                 bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
    at_ += size;
    return true;
}

namespace {

constexpr std::size_t SampleWireSize = 3 * sizeof(double);

void WriteSamples(WireWriter& w, const std::vector<Sample>& samples) {
    w.Count(samples.size());
    const std::size_t at = w.Written().size();
    // Room for the samples is made in one step and then filled in place. The pointer is taken
    // after the resize, which may move the storage.
    w.Written().resize(at + samples.size() * SampleWireSize);
    std::uint8_t* out = w.Written().data() + at;
    for (const Sample& s : samples) {
        for (const Real value : {s.Time, s.Potential, s.Conductance}) {
            const double exact = static_cast<double>(value.value());
            // Copied with memcpy because texts of any length come earlier, so this place need not
            // be aligned for a double.
            std::memcpy(out, &exact, sizeof exact);
            out += sizeof exact;
        }
    }
}

bool ReadSamples(WireReader& r, std::vector<Sample>& samples) {
    std::uint64_t count = 0;
    if (!r.ItemCount(count, SampleWireSize)) {
        return false;
    }
    samples.resize(count);
    for (Sample& s : samples) {
        double values[3];
        if (!r.Take(values, sizeof values)) {
            return false;
        }
        // The order is that of WriteSamples: time, potential, conductance.
        s = {Real::FromExact(values[0]), Real::FromExact(values[1]), Real::FromExact(values[2])};
    }
    return true;
}

void WriteSweep(WireWriter& w, const NwbSweep& sweep) {
    w.Count(sweep.SweepNumber);
    // The header has a fixed size, so it goes without a count; ReadSweep takes the same number of
    // bytes.
    std::uint8_t header[ExperimentHeader::Size];
    sweep.Data.Header.Encode(header);
    w.Add(header, sizeof header);
    WriteSamples(w, sweep.Data.Samples);
    w.Count(sweep.Stimulus.has_value());
    if (sweep.Stimulus) {
        w.Numbers(sweep.Stimulus->Amperes);
        w.Text(sweep.Stimulus->Description);
    }
}

bool ReadStimulus(WireReader& r, std::optional<NwbStimulus>& stimulus) {
    std::uint64_t given = 0;
    // Only 0 and 1 are written for the flag, so a larger value means the bytes are not what
    // WriteSweep made.
    if (!r.Count(given) || given > 1) {
        return false;
    }
    stimulus.reset();
    if (given == 0) {
        return true;
    }
    stimulus.emplace();
    return r.Numbers(stimulus->Amperes) && r.Text(stimulus->Description);
}

bool ReadSweep(WireReader& r, NwbSweep& sweep) {
    std::uint64_t number = 0;
    std::uint8_t header[ExperimentHeader::Size];
    // The number travels as 64 bits but is kept in 32; the range is checked before the cast, which
    // would otherwise cut it silently.
    if (!r.Count(number) || number > UINT32_MAX || !r.Take(header, sizeof header)) {
        return false;
    }
    sweep.SweepNumber = static_cast<std::uint32_t>(number);
    sweep.Data.Header = ExperimentHeader::Decode(header);
    return ReadSamples(r, sweep.Data.Samples) && ReadStimulus(r, sweep.Stimulus);
}

void WriteEvaluation(WireWriter& w, const NwbEvaluation& e) {
    w.Count(e.Sweep);
    w.Numbers(e.Conductance);
    w.Count(e.Row.size());
    for (const auto& [column, cell] : e.Row) {
        w.Text(column);
        w.Text(cell);
    }
    w.Bytes(e.SettingsRecord);
}

bool ReadEvaluation(WireReader& r, NwbEvaluation& e) {
    std::uint64_t sweep = 0, cells = 0;
    // Even an empty text takes 8 bytes for its count, so a column and cell pair needs at least 16.
    // With 40 bytes left, at most 2 pairs are accepted.
    if (!r.Count(sweep) || !r.Numbers(e.Conductance) || !r.ItemCount(cells, 2 * sizeof cells)) {
        return false;
    }
    e.Sweep = static_cast<std::size_t>(sweep);
    e.Row.resize(cells);
    for (auto& [column, cell] : e.Row) {
        if (!r.Text(column) || !r.Text(cell)) {
            return false;
        }
    }
    return r.Bytes(e.SettingsRecord);
}

} // namespace

void WriteNwbRecordingFile(WireWriter& w, const NwbRecordingFile& file) {
    w.Text(file.Electrode);
    w.Count(file.Sweeps.size());
    for (const NwbSweep& sweep : file.Sweeps) {
        WriteSweep(w, sweep);
    }
    w.Count(file.Evaluation.has_value());
    if (file.Evaluation) {
        WriteEvaluation(w, *file.Evaluation);
    }
}

bool ReadNwbRecordingFile(WireReader& r, NwbRecordingFile& file) {
    std::uint64_t sweeps = 0, evaluated = 0;
    // A sweep takes more than its header, so this is a lower bound that limits the resize below;
    // ReadSweep still checks each part as it reads.
    if (!r.Text(file.Electrode) || !r.ItemCount(sweeps, ExperimentHeader::Size)) {
        return false;
    }
    file.Sweeps.resize(sweeps);
    for (NwbSweep& sweep : file.Sweeps) {
        if (!ReadSweep(r, sweep)) {
            return false;
        }
    }
    if (!r.Count(evaluated) || evaluated > 1) {
        return false;
    }
    // Drops an evaluation that the caller's object may already hold, so that a 0 flag really
    // leaves none.
    file.Evaluation.reset();
    if (evaluated == 1) {
        file.Evaluation.emplace();
        return ReadEvaluation(r, *file.Evaluation);
    }
    // Bytes may still follow at this point. A caller that expects nothing more checks AtEnd()
    // itself, as the helper's Serve does.
    return true;
}

} // namespace korvelin
