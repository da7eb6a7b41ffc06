// Reading an ABF recording's samples one sweep and channel at a time.
#include "files/abf_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "document/byte_codec.h"

namespace korvelin {

namespace {

// Values read per piece: a sweep of any length needs only this much besides its channel.
constexpr std::size_t PieceValues = 16384;

std::string FileNameOf(const std::filesystem::path& path) {
    return path.filename().string();
}

std::string CannotRead(std::string_view name, const std::string& reason) {
    return "Cannot read " + std::string(name) + " as an ABF recording: " + reason + ".";
}

// Gives the stored number unscaled; ReadSweep applies the channel's gain and offset to it.
double RawValue(const std::uint8_t* p, AbfSampleFormat format) {
    return format == AbfSampleFormat::Int16 ? bytes::ReadI16(p)
                                            : static_cast<double>(bytes::ReadF32(p));
}

} // namespace

bool AbfFile::Open(const std::filesystem::path& path, std::string& error) {
    auto file = std::make_unique<FileBytes>();
    std::string reason;
    if (!file->Open(path, reason)) {
        error = "Cannot open " + FileNameOf(path) + ": " + reason;
        return false;
    }
    // Replaced only after the file has opened, so a path that cannot be opened leaves the current
    // recording readable.
    source_ = std::move(file);
    return OpenSource(FileNameOf(path), error);
}

bool AbfFile::Open(std::span<const std::uint8_t> bytes, std::string_view name, std::string& error) {
    source_ = std::make_unique<MemoryBytes>(bytes);
    return OpenSource(name, error);
}

bool AbfFile::OpenSource(std::string_view name, std::string& error) {
    name_ = name;
    std::string reason;
    AbfLayout layout;
    if (!ReadAbfLayout(*source_, layout, reason)) {
        error = CannotRead(name, reason);
        // Without a source ReadSweep refuses every request, even though layout_ may still describe
        // the recording opened before.
        source_.reset();
        return false;
    }
    layout_ = std::move(layout);
    return true;
}

bool AbfFile::ReadSweep(std::size_t sweep, std::size_t channel, std::vector<double>& values,
                        std::string& error) {
    values.clear();
    // A channel index that passes also proves ChannelCount() is not zero, which the divisions
    // below rely on. Indexes count from 0 but the message counts from 1, so sweep 0 is reported as
    // sweep 1.
    if (!source_ || sweep >= SweepCount() || channel >= ChannelCount()) {
        error = CannotRead(name_, "it has no sweep " + std::to_string(sweep + 1) +
                                      " with a channel " + std::to_string(channel + 1));
        return false;
    }
    const AbfSweep& span = layout_.Sweeps[sweep];
    const AbfChannel& scale = layout_.Channels[channel];
    const std::size_t channels = ChannelCount();
    const std::size_t sampleBytes = layout_.SampleBytes();
    // Length counts the values of all channels together, so one channel gets its share of them.
    values.reserve(static_cast<std::size_t>(span.Length / channels));
    std::vector<std::uint8_t> piece;
    // Rounded down to whole groups of one value per channel: with 3 channels, 16384 / 3 * 3 =
    // 16383. Each piece then starts at channel 0; otherwise the loop over k would pick up another
    // channel from the second piece on.
    const std::uint64_t pieceValues = PieceValues / channels * channels;
    for (std::uint64_t done = 0; done < span.Length;) {
        const auto count = static_cast<std::size_t>(std::min(pieceValues, span.Length - done));
        piece.resize(count * sampleBytes);
        // First and done count values, so their sum is scaled to bytes before DataOffset is added.
        if (!source_->ReadAt(layout_.DataOffset + (span.First + done) * sampleBytes, piece)) {
            // Drops the pieces already converted, so that a failed read never passes for a shorter
            // sweep.
            values.clear();
            error = CannotRead(name_, "its samples cannot be read");
            return false;
        }
        // With 3 channels, channel 1 is taken from k = 1, 4, 7 and so on.
        for (std::size_t k = channel; k < count; k += channels) {
            values.push_back(RawValue(piece.data() + k * sampleBytes, layout_.Format) * scale.Gain +
                             scale.Offset);
        }
        done += count;
    }
    return true;
}

bool HasAbfExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which a plain char may hold for non-ASCII letters.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".abf";
}

bool IsPotentialUnit(std::string_view unit) {
    return unit == "V" || unit == "mV" || unit == "µV" || unit == "uV";
}

// A factor to multiply by: 1500 uV * 1e-6 is 0.0015 V. Volts and unknown units both give 1, so
// only IsPotentialUnit tells them apart.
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
    for (const AbfChannel& channel : layout.Channels) {
        if (!list.empty()) {
            list += ", ";
        }
        list += (channel.Name.empty() ? std::string("(unnamed)") : channel.Name) + " (" +
                (channel.Unit.empty() ? std::string("no unit") : channel.Unit) + ")";
    }
    return list;
}

std::string StartText(const AbfStart& start) {
    std::array<char, 32> text{};
    // An ordinary date takes 19 characters and the terminator; snprintf cuts off anything beyond
    // the array.
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02d %02d:%02d:%02d", start.Year,
                  start.Month, start.Day, start.Hour, start.Minute, start.Second);
    return text.data();
}

} // namespace korvelin
