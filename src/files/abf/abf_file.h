// An Axon Binary Format recording (ABF 1.x and 2.x) opened for reading: its header at once,
// the samples one sweep and channel at a time, so that a long file never has to fit in memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/abf/abf_layout.h"
#include "files/abf/abf_source.h"

namespace korvelin {

class AbfFile {
public:
    // Reads the header of `path`. On failure `error` is a whole sentence naming the file
    // ("Cannot read NAME as an ABF recording: the file is truncated.").
    bool Open(const std::filesystem::path& path, std::string& error);
    // The same over bytes in memory (the caller keeps them alive); `name` is used in messages.
    bool Open(std::span<const std::uint8_t> bytes, std::string_view name, std::string& error);
    // The same over any source of bytes, which the file then owns.
    bool Open(std::unique_ptr<ByteSource> source, std::string_view name, std::string& error);

    const AbfLayout& Layout() const { return layout_; }
    std::size_t SweepCount() const { return layout_.Sweeps.size(); }
    std::size_t ChannelCount() const { return layout_.Channels.size(); }

    // The values of `channel` in `sweep` (both from 0), in the channel's unit. Reads only that
    // sweep's samples, in pieces. On failure `error` says why and `values` is emptied.
    bool ReadSweep(std::size_t sweep, std::size_t channel, std::vector<double>& values,
                   std::string& error);
    // The same, keeping samples 0, every, 2 x every ... and at most `keep` of them: the rest
    // of the sweep is not read, and memory follows what is kept.
    bool ReadSweep(std::size_t sweep, std::size_t channel, std::size_t every, std::size_t keep,
                   std::vector<double>& values, std::string& error);

private:
    bool OpenSource(std::string_view name, std::string& error);

    std::unique_ptr<ByteSource> source_;
    std::string name_;
    AbfLayout layout_;
};

// The value in its channel's unit of the raw sample at `raw` of channel `channel`.
double AbfValue(const AbfLayout& layout, std::size_t channel, const std::uint8_t* raw);
// The values of `count` raw samples of channel `channel` stored one after another at `raw`.
std::vector<double> AbfValues(const AbfLayout& layout, std::size_t channel, const std::uint8_t* raw,
                              std::size_t count);

// Whether a path's extension is ".abf" in any case.
bool HasAbfExtension(const std::filesystem::path& path);
// Whether `unit` is one of potential: "V", "mV", "µV" or "uV".
bool IsPotentialUnit(std::string_view unit);
// The factor that takes a value in `unit` (a potential unit) to volts.
double VoltsPerUnit(std::string_view unit);
// "IN0 (mV), I_Com (pA)": the channels as a message names them.
std::string ChannelList(const AbfLayout& layout);
// "2017-11-16 14:07:11"
std::string StartText(const AbfStart& start);

} // namespace korvelin
