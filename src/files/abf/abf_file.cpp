// Reading an ABF recording's samples one sweep and channel at a time.
#include "files/abf/abf_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <limits>

#include "document/byte_codec.h"

namespace korvelin {

namespace {

// Values read per piece: a sweep of any length needs only this much besides its channel.
constexpr std::size_t PieceValues = 16384;

std::string FileNameOf(const std::filesystem::path& path) {
    return path.filename().string();
}

// Adds the full stop itself, so a reason is passed as a clause without one.
std::string CannotRead(std::string_view name, const std::string& reason) {
    return "Cannot read " + std::string(name) + " as an ABF recording: " + reason + ".";
}

} // namespace

// Nothing is checked here: the channel must exist in the layout, and 2 or 4 bytes must be readable
// at the pointer, as the format says. A raw 1000 with gain 0.5 and offset -10 gives 490.
double AbfValue(const AbfLayout& layout, std::size_t channel, const std::uint8_t* raw) {
    const double value = layout.Format == AbfSampleFormat::Int16
                             ? bytes::ReadI16(raw)
                             : static_cast<double>(bytes::ReadF32(raw));
    return value * layout.Channels[channel].Gain + layout.Channels[channel].Offset;
}

// Does the arithmetic of AbfValue with the format chosen once outside the loops, so a change to
// the scaling belongs in both. The samples must belong to one channel and lie side by side, 2 or 4
// bytes apart; the interleaved data section does not qualify.
std::vector<double> AbfValues(const AbfLayout& layout, std::size_t channel, const std::uint8_t* raw,
                              std::size_t count) {
    const double gain = layout.Channels[channel].Gain;
    const double offset = layout.Channels[channel].Offset;
    std::vector<double> values(count);
    if (layout.Format == AbfSampleFormat::Int16) {
        for (std::size_t k = 0; k < count; ++k) {
            values[k] = static_cast<double>(bytes::ReadI16(raw + 2 * k)) * gain + offset;
        }
    } else {
        for (std::size_t k = 0; k < count; ++k) {
            values[k] = static_cast<double>(bytes::ReadF32(raw + 4 * k)) * gain + offset;
        }
    }
    return values;
}

bool AbfFile::Open(const std::filesystem::path& path, std::string& error) {
    auto file = std::make_unique<FileBytes>();
    std::string reason;
    if (!file->Open(path, reason)) {
        error = "Cannot open " + FileNameOf(path) + ": " + reason;
        return false;
    }
    // Replaced only once the path has opened, so a path that cannot be opened leaves an earlier
    // recording in place.
    source_ = std::move(file);
    return OpenSource(FileNameOf(path), error);
}

bool AbfFile::Open(std::span<const std::uint8_t> bytes, std::string_view name, std::string& error) {
    source_ = std::make_unique<MemoryBytes>(bytes);
    return OpenSource(name, error);
}

bool AbfFile::Open(std::unique_ptr<ByteSource> source, std::string_view name, std::string& error) {
    source_ = std::move(source);
    return OpenSource(name, error);
}

// The three Open overloads end here, with the source already set. If the header is refused the
// source is dropped, which makes ReadSweep refuse too, while the layout keeps its former content.
bool AbfFile::OpenSource(std::string_view name, std::string& error) {
    name_ = name;
    std::string reason;
    AbfLayout layout;
    if (!ReadAbfLayout(*source_, layout, reason)) {
        error = CannotRead(name, reason);
        source_.reset();
        return false;
    }
    layout_ = std::move(layout);
    return true;
}

bool AbfFile::ReadSweep(std::size_t sweep, std::size_t channel, std::vector<double>& values,
                        std::string& error) {
    // The largest possible limit means that only the sweep's length ends the reading.
    return ReadSweep(sweep, channel, 1, std::numeric_limits<std::size_t>::max(), values, error);
}

bool AbfFile::ReadSweep(std::size_t sweep, std::size_t channel, std::size_t every, std::size_t keep,
                        std::vector<double>& values, std::string& error) {
    values.clear();
    // A step of 0 is refused here because the code below divides by it.
    if (!source_ || sweep >= SweepCount() || channel >= ChannelCount() || every == 0) {
        error = CannotRead(name_, "it has no sweep " + std::to_string(sweep + 1) +
                                      " with a channel " + std::to_string(channel + 1));
        return false;
    }
    const AbfSweep& span = layout_.Sweeps[sweep];
    const std::size_t channels = ChannelCount();
    const std::size_t sampleBytes = layout_.SampleBytes();
    // A sweep's length counts the values of all channels: 12000 values over 3 channels are 4000
    // samples of each.
    const std::uint64_t samples = span.Length / channels;
    // An upper bound on what is kept: 10 samples at a step of 3 keep 0, 3, 6 and 9, which is 10 /
    // 3 + 1 = 4. The limit caps it, so a small request on a long sweep reserves little.
    values.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(keep, samples / every + 1)));
    // Whole samples (all channels) per piece; each piece is read at once.
    const std::uint64_t pieceSamples = std::max<std::uint64_t>(1, PieceValues / channels);
    std::vector<std::uint8_t> piece;
    for (std::uint64_t first = 0; first < samples && values.size() < keep; first += pieceSamples) {
        const std::uint64_t count = std::min(pieceSamples, samples - first);
        piece.resize(static_cast<std::size_t>(count * channels * sampleBytes));
        // Sweep starts count values, not bytes. With data at byte 6144, a sweep from value 1000, 2
        // channels of 2 bytes and first = 100, the piece begins at 6144 + (1000 + 200) * 2 = 8544.
        const std::uint64_t at = layout_.DataOffset + (span.First + first * channels) * sampleBytes;
        if (!source_->ReadAt(at, piece)) {
            // Earlier pieces may already have added values; a failed read must not leave part of a
            // sweep.
            values.clear();
            error = CannotRead(name_, "its samples cannot be read");
            return false;
        }
        // Carries the step across pieces, counted from the start of the sweep. With a step of 3
        // and a piece starting at sample 16, k begins at (3 - 1) % 3 = 2, which is sample 18. The
        // outer remainder turns a full step into 0 when the piece starts on a kept sample.
        for (std::uint64_t k = (every - first % every) % every; k < count && values.size() < keep;
             k += every) {
            const std::uint8_t* raw = piece.data() + (k * channels + channel) * sampleBytes;
            values.push_back(AbfValue(layout_, channel, raw));
        }
    }
    return true;
}

bool HasAbfExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".abf";
}

bool IsPotentialUnit(std::string_view unit) {
    return unit == "V" || unit == "mV" || unit == "µV" || unit == "uV";
}

// Any other text, "V" included, gives 1, so IsPotentialUnit has to be asked first.
double VoltsPerUnit(std::string_view unit) {
    if (unit == "mV") {
        return 1e-3;
    }
    if (unit == "µV" || unit == "uV") {
        return 1e-6;
    }
    return 1;
}

std::string ChannelList(const AbfLayout& layout) {
    std::string list;
    for (std::size_t k = 0; k < layout.Channels.size(); ++k) {
        const AbfChannel& channel = layout.Channels[k];
        if (!list.empty()) {
            list += ", ";
        }
        // A channel without a name is called by its position from 1, as in "channel 2 (no unit)".
        list += (channel.Name.empty() ? "channel " + std::to_string(k + 1) : channel.Name) + " (" +
                (channel.Unit.empty() ? std::string("no unit") : channel.Unit) + ")";
    }
    return list;
}

std::string StartText(const AbfStart& start) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02d %02d:%02d:%02d", start.Year,
                  start.Month, start.Day, start.Hour, start.Minute, start.Second);
    return text.data();
}

} // namespace korvelin
