// What the header of an Axon Binary Format recording (ABF 1.x and 2.x) says about its samples:
// the channels with their names, units and scaling, the sampling period, where each sweep's
// samples lie, the start date and the protocol. Reading the samples themselves is abf_file's.
//
// The samples of all channels are interleaved in one data section (channel 0, 1, ..., 0, 1,
// ...), as 16-bit integers or as 32-bit floats; the sweeps follow one another in it. A 16-bit
// sample becomes a value in its channel's unit as
//   value = raw * range / (resolution * instrument scale * signal gain * programmable gain
//                          [* telegraph gain]) + instrument offset - signal offset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/abf/abf_protocol.h"
#include "files/abf/abf_source.h"

namespace korvelin {

struct AbfChannel {
    std::string Name; // UTF-8, without surrounding spaces
    std::string Unit; // UTF-8 ("mV", "pA", "µV")
    double Gain = 1;  // value = raw * Gain + Offset
    double Offset = 0;
    // The step between two neighbouring raw values, in the channel's unit.
    double Resolution() const;
};

// One sweep's samples: `Length` values of the data section (all channels) from `First` on.
struct AbfSweep {
    std::uint64_t First = 0;
    std::uint64_t Length = 0;
};

struct AbfStart {
    int Year = 0, Month = 0, Day = 0;
    int Hour = 0, Minute = 0, Second = 0;
};

enum class AbfSampleFormat { Int16, Float32 };

struct AbfLayout {
    double Version = 0;               // 1.83, 2.6 ...
    std::string VersionText;          // "1.83", "2.6"
    int OperationMode = 0;            // 1, 2 event-driven; 3 gap-free; 5 episodic
    double SamplingPeriod = 0;        // seconds between two samples of one channel
    std::vector<AbfChannel> Channels; // in the order of their samples
    std::vector<AbfSweep> Sweeps;
    AbfSampleFormat Format = AbfSampleFormat::Int16;
    std::uint64_t DataOffset = 0;  // byte offset of the first sample
    std::optional<AbfStart> Start; // only when the header's date and time are possible
    std::string ProtocolName;      // the protocol file's name without folder and extension
    AbfProtocol Protocol;          // the stimulus, as far as the header states it

    std::size_t SampleBytes() const { return Format == AbfSampleFormat::Int16 ? 2 : 4; }
    // Samples of one channel in `sweep`.
    std::uint64_t SweepSamples(std::size_t sweep) const;
};

// Far more sweeps than any protocol records; bounds what a damaged sweep table can make a
// reader allocate.
inline constexpr std::uint64_t MaxAbfSweeps = 1000000;

// Whether `count` entries of `entryBytes` each from `offset` on lie inside `source`: checked
// before a table the header announces is allocated.
bool FitsInSource(const ByteSource& source, std::uint64_t offset, std::uint64_t count,
                  std::uint64_t entryBytes);

// Reads the header of `source`. On failure `error` says in a few words what is wrong with the
// file ("not an ABF file", "the file ends before its samples do") and `layout` is untouched.
bool ReadAbfLayout(ByteSource& source, AbfLayout& layout, std::string& error);

// The parts of the two header versions; each fills `layout` from its own fields.
bool ReadAbf1Layout(ByteSource& source, AbfLayout& layout, std::string& error);
bool ReadAbf2Layout(ByteSource& source, AbfLayout& layout, std::string& error);

// Shared by both versions. A date and time is kept only when it can exist.
std::optional<AbfStart> MakeAbfStart(long long yyyymmdd, long long secondsOfDay);
// "C:\\Protocols\\ramp 1.pro" gives "ramp 1"; "(untitled)" and empty paths give "".
std::string ProtocolNameFromPath(const std::string& ansiPath);
// Cuts `ansi` at its first NUL, trims spaces and converts it to UTF-8.
std::string AbfText(std::string_view ansi);
// Splits the data section into sweeps from the lengths of the synch array, or into
// `episodes` equal sweeps, or keeps it whole; checks the channel count divides each sweep.
bool SplitAbfSweeps(const std::vector<std::uint64_t>& synchLengths, std::uint64_t episodes,
                    std::uint64_t episodeLength, std::uint64_t totalValues, AbfLayout& layout,
                    std::string& error);
// Checks what both versions must satisfy: channels with finite scaling, a positive period,
// samples inside the file.
bool CheckAbfLayout(const AbfLayout& layout, std::uint64_t fileSize, std::uint64_t totalValues,
                    std::string& error);

} // namespace korvelin
