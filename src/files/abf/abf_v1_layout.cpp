// The header of ABF 1.x: one fixed record of 2048 bytes, 6144 from version 1.6 on, whose
// per-channel arrays are indexed by the physical input number.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "document/byte_codec.h"
#include "files/abf/abf_layout.h"

namespace korvelin {

namespace {

// Turns the fixed header into a layout: where the samples lie, how stored numbers become units,
// how the samples split into sweeps and which stimulus was set. ReadHeader fetches the bytes once,
// and the helpers then pick fields out of that buffer by constant offset without a bounds check,
// so the buffer's length decides which fields may be touched. ReadAbf1Layout fills a local layout
// step by step and hands it over only at the end, so a failure leaves the caller's result as it
// was.
constexpr std::size_t BlockSize = 512;
constexpr std::size_t ShortHeaderSize = 2048;
constexpr std::size_t LongHeaderSize = 6144;
constexpr std::size_t PhysicalInputs = 16;

// Offsets of the fields read, in the 2048-byte part:
constexpr std::size_t FileVersionAt = 4;         // float
constexpr std::size_t OperationModeAt = 8;       // int16
constexpr std::size_t ActualAcqLengthAt = 10;    // int32, values of all channels
constexpr std::size_t PointsIgnoredAt = 14;      // int16, values before the samples
constexpr std::size_t ActualEpisodesAt = 16;     // int32
constexpr std::size_t StartDateAt = 20;          // int32, YYMMDD or YYYYMMDD
constexpr std::size_t StartTimeAt = 24;          // int32, seconds since midnight
constexpr std::size_t DataSectionPtrAt = 40;     // int32, in blocks of 512 bytes
constexpr std::size_t SynchArrayPtrAt = 92;      // int32, in blocks
constexpr std::size_t SynchArraySizeAt = 96;     // int32, entries of (start, length)
constexpr std::size_t DataFormatAt = 100;        // int16: 0 int16, 1 float
constexpr std::size_t ADCNumChannelsAt = 120;    // int16
constexpr std::size_t ADCSampleIntervalAt = 122; // float, µs between values of any channel
constexpr std::size_t SynchTimeUnitAt = 130;     // float
constexpr std::size_t SamplesPerEpisodeAt = 138; // int32, values of all channels
constexpr std::size_t ADCRangeAt = 244;          // float, volts
constexpr std::size_t ADCResolutionAt = 252;     // int32
constexpr std::size_t ADCSamplingSeqAt = 410;    // int16[16], physical inputs in sample order
constexpr std::size_t ADCChannelNameAt = 442;    // char[16][10]
constexpr std::size_t ADCUnitsAt = 602;          // char[16][8]
constexpr std::size_t ProgrammableGainAt = 730;  // float[16]
constexpr std::size_t InstrumentScaleAt = 922;   // float[16]
constexpr std::size_t InstrumentOffsetAt = 986;  // float[16]
constexpr std::size_t SignalGainAt = 1050;       // float[16]
constexpr std::size_t SignalOffsetAt = 1114;     // float[16]
// ... and in the long header only:
constexpr std::size_t TelegraphEnableAt = 4512;    // int16[16]
constexpr std::size_t TelegraphAdditGainAt = 4576; // float[16]
constexpr std::size_t ProtocolPathAt = 4898;       // char[384]
constexpr std::size_t ProtocolPathSize = 384;
// The stimulus, of the long header: two outputs with their own epoch tables, four user lists.
constexpr std::size_t DACUnitsAt = 1346;          // char[4][8]
constexpr std::size_t DACHoldingLevelAt = 1394;   // float[4]
constexpr std::size_t ActiveDACChannelAt = 1440;  // int16
constexpr std::size_t WaveformEnableAt = 2296;    // int16[2]
constexpr std::size_t WaveformSourceAt = 2300;    // int16[2]
constexpr std::size_t InterEpisodeLevelAt = 2304; // int16[2]: 1 keeps the last epoch's level
constexpr std::size_t EpochTypeAt = 2308;         // int16[2][10]
constexpr std::size_t EpochInitLevelAt = 2348;    // float[2][10]
constexpr std::size_t EpochLevelIncAt = 2428;     // float[2][10]
constexpr std::size_t EpochInitDurationAt = 2508; // int32[2][10]
constexpr std::size_t EpochDurationIncAt = 2588;  // int32[2][10]
constexpr std::size_t ListEnableAt = 3360;        // int16[4]
constexpr std::size_t ListParameterAt = 3368;     // int16[4]
constexpr std::size_t ListValuesAt = 3376;        // char[4][256]
constexpr std::size_t ListRepeatAt = 4400;        // int16[4]
constexpr std::size_t StimulusOutputs = 2;
constexpr std::size_t EpochsPerOutput = 10;
constexpr std::size_t UserLists = 4;
// A list's parameter for the level of epoch 0: after the 11 fixed ones and one per epoch.
constexpr int EpochLevelParameter = 11 + static_cast<int>(EpochsPerOutput);

using Header = std::vector<std::uint8_t>;

// `index` counts elements, not bytes: index 3 of SignalGainAt reads at 1050 + 4 * 3 = 1062.
float FloatAt(const Header& h, std::size_t at, std::size_t index = 0) {
    return bytes::ReadF32(h.data() + at + 4 * index);
}
std::int32_t IntAt(const Header& h, std::size_t at) {
    return bytes::ReadI32(h.data() + at);
}
std::int16_t ShortAt(const Header& h, std::size_t at, std::size_t index = 0) {
    return bytes::ReadI16(h.data() + at + 2 * index);
}
// Keeps all `size` bytes, NULs and padding included.
std::string TextAt(const Header& h, std::size_t at, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(h.data() + at), size);
}

// Reads the short part first, since the version and data pointer in it decide whether a long part
// follows. The buffer's final size is what later code tests before it touches a field of the long
// header.
bool ReadHeader(ByteSource& source, Header& header, std::string& error) {
    header.resize(ShortHeaderSize);
    if (!source.ReadAt(0, header)) {
        error = "the header ends early: the file is truncated";
        return false;
    }
    const std::int32_t dataBlock = IntAt(header, DataSectionPtrAt);
    // The version alone is not enough: with samples starting at block 4 (byte 2048), a longer read
    // would take sample bytes for header fields. Block 12 (byte 6144) is the first that leaves
    // room. The sign is tested before the cast, which would turn a negative block into a huge
    // offset.
    const bool longHeader = FloatAt(header, FileVersionAt) >= 1.6f && dataBlock > 0 &&
                            static_cast<std::uint64_t>(dataBlock) * BlockSize >= LongHeaderSize;
    if (longHeader) {
        header.resize(LongHeaderSize);
        if (!source.ReadAt(0, header)) {
            error = "the header ends early: the file is truncated";
            return false;
        }
    }
    return true;
}

// `input` is the physical input number, not the channel's place in the sampling order. With float
// samples, Gain and Offset keep their defaults.
AbfChannel ChannelOf(const Header& h, std::size_t input) {
    AbfChannel channel;
    channel.Name = AbfText(TextAt(h, ADCChannelNameAt + 10 * input, 10));
    channel.Unit = AbfText(TextAt(h, ADCUnitsAt + 8 * input, 8));
    if (ShortAt(h, DataFormatAt) != 0) {
        return channel; // floats are stored in the channel's unit
    }
    // Units per stored step. With a range of 10 V, a resolution of 32768, an instrument scale of
    // 0.02 and the other gains 1, this gives 10 / 32768 / 0.02, about 0.01526.
    double gain = static_cast<double>(FloatAt(h, ADCRangeAt)) / IntAt(h, ADCResolutionAt);
    gain /= FloatAt(h, InstrumentScaleAt, input);
    gain /= FloatAt(h, SignalGainAt, input);
    gain /= FloatAt(h, ProgrammableGainAt, input);
    // The size test must come first: in a short header the telegraph fields lie past the end of
    // the buffer.
    if (h.size() >= LongHeaderSize && ShortAt(h, TelegraphEnableAt, input) == 1) {
        gain /= FloatAt(h, TelegraphAdditGainAt, input);
    }
    channel.Gain = gain;
    channel.Offset = static_cast<double>(FloatAt(h, InstrumentOffsetAt, input)) -
                     FloatAt(h, SignalOffsetAt, input);
    return channel;
}

bool ReadChannels(const Header& h, AbfLayout& layout, std::string& error) {
    const int count = ShortAt(h, ADCNumChannelsAt);
    // The upper limit also keeps `k` inside the 16 entries of the sampling sequence.
    if (count < 1 || count > static_cast<int>(PhysicalInputs)) {
        error = "the header names " + std::to_string(count) + " channels";
        return false;
    }
    for (int k = 0; k < count; ++k) {
        // Channels are stored in sampling order but described by input. A sequence starting 3, 0
        // makes the first channel take its name from 442 + 10 * 3 = 472. The range check keeps
        // such offsets inside their arrays.
        const int input = ShortAt(h, ADCSamplingSeqAt, static_cast<std::size_t>(k));
        if (input < 0 || input >= static_cast<int>(PhysicalInputs)) {
            error = "channel " + std::to_string(k + 1) + " names no input of the digitizer";
            return false;
        }
        layout.Channels.push_back(ChannelOf(h, static_cast<std::size_t>(input)));
    }
    return true;
}

// A header without a sweep table is no error: `lengths` stays empty, and the sweeps are then split
// from the other arguments of SplitAbfSweeps.
bool ReadSynchLengths(ByteSource& source, const Header& h, std::vector<std::uint64_t>& lengths,
                      std::string& error) {
    const std::int32_t count = IntAt(h, SynchArraySizeAt);
    const std::int32_t block = IntAt(h, SynchArrayPtrAt);
    if (count <= 0 || block <= 0) {
        return true;
    }
    const std::uint64_t offset = static_cast<std::uint64_t>(block) * BlockSize;
    // Count and extent are both checked before the table is allocated, so a damaged header cannot
    // ask for an arbitrary amount of memory.
    if (static_cast<std::uint64_t>(count) > MaxAbfSweeps) {
        error = "the header announces " + std::to_string(count) + " sweeps";
        return false;
    }
    if (!FitsInSource(source, offset, static_cast<std::uint64_t>(count), 8)) {
        error = "the sweep table lies beyond the end of the file";
        return false;
    }
    std::vector<std::uint8_t> table(static_cast<std::size_t>(count) * 8);
    if (!source.ReadAt(offset, table)) {
        error = "the sweep table lies beyond the end of the file";
        return false;
    }
    const bool variableLength = ShortAt(h, OperationModeAt) == 1;
    const double timeUnit = FloatAt(h, SynchTimeUnitAt);
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
        // Each entry is 8 bytes, and the + 4 skips its start: the length of entry 2 is at byte 20.
        double length = bytes::ReadI32(table.data() + 8 * k + 4);
        // A length of 1000 with a unit of 0.5 becomes 2000 samples. A unit that is zero, negative
        // or NaN fails the comparison and leaves the length as stored.
        if (variableLength && timeUnit > 0) {
            length = std::round(length / timeUnit); // given in synch time units, not samples
        }
        // An unusable length becomes 0 instead of being dropped, so entry `k` still belongs to
        // sweep `k`. The upper bound matters because a tiny time unit can push the quotient beyond
        // what the integer type holds, where the cast is undefined.
        lengths.push_back(length > 0 && length < 9e18 ? static_cast<std::uint64_t>(length) : 0);
    }
    return true;
}

// Never fails the whole read: for a short header it returns only the reason in Unreadable, and the
// samples stay usable.
AbfProtocol StimulusOf(const Header& h) {
    AbfProtocol stimulus;
    if (h.size() < LongHeaderSize) {
        stimulus.Unreadable = "its header, of a version before 1.6, keeps no epoch table for "
                              "each output";
        return stimulus;
    }
    // A negative number is raised to 0, as the cast would make it a huge index.
    stimulus.ActiveOutput =
        static_cast<std::size_t>(std::max<int>(0, ShortAt(h, ActiveDACChannelAt)));
    for (std::size_t dac = 0; dac < StimulusOutputs; ++dac) {
        AbfOutput output;
        output.Unit = AbfText(TextAt(h, DACUnitsAt + 8 * dac, 8));
        output.Holding = FloatAt(h, DACHoldingLevelAt, dac);
        output.WaveformEnabled = ShortAt(h, WaveformEnableAt, dac) != 0;
        output.WaveformSource = ShortAt(h, WaveformSourceAt, dac);
        output.KeepsLastLevel = ShortAt(h, InterEpisodeLevelAt, dac) != 0;
        for (std::size_t k = 0; k < EpochsPerOutput; ++k) {
            // The two tables lie one after the other: epoch 3 of output 1 is element 13, with its
            // level at 2348 + 4 * 13 = 2400. All ten slots are pushed, whatever their type, so
            // that an epoch's position is its number.
            const std::size_t at = dac * EpochsPerOutput + k;
            output.Epochs.push_back({ShortAt(h, EpochTypeAt, at), FloatAt(h, EpochInitLevelAt, at),
                                     FloatAt(h, EpochLevelIncAt, at),
                                     bytes::ReadI32(h.data() + EpochInitDurationAt + 4 * at),
                                     bytes::ReadI32(h.data() + EpochDurationIncAt + 4 * at)});
        }
        stimulus.Outputs.push_back(std::move(output));
    }
    for (std::size_t k = 0; k < UserLists; ++k) {
        stimulus.Lists.push_back({ShortAt(h, ListEnableAt, k) != 0, ShortAt(h, ListParameterAt, k),
                                  ShortAt(h, ListRepeatAt, k) != 0,
                                  AbfText(TextAt(h, ListValuesAt + 256 * k, 256))});
    }
    // 11 + 10 = 21 here; the 2.x reader sets 61, as it counts 50 epochs per output.
    stimulus.EpochLevelParameter = EpochLevelParameter;
    return stimulus;
}

// The version as the header stores it: the shortest text that reads back to the same float,
// with one decimal at least ("1.83", "1.3", "1.0"). Rounding to a few decimals would make
// 1.99999 "2.0", a version of the other format.
std::string VersionText(float version) {
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), version).ptr;
    std::string result(text.data(), end);
    // "inf" and "nan" get no decimal, nor does a text with an exponent such as "1e+10". Such
    // values do come here, because the message for a refused version uses this text too.
    if (std::isfinite(version) && result.find_first_of(".e") == std::string::npos) {
        result += ".0";
    }
    return result;
}

} // namespace

bool ReadAbf1Layout(ByteSource& source, AbfLayout& result, std::string& error) {
    Header h;
    if (!ReadHeader(source, h, error)) {
        return false;
    }
    const float version = FloatAt(h, FileVersionAt);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(version >= 1.0f && version < 2.0f)) {
        error = "the header gives version " + VersionText(version) + ", not one of ABF 1";
        return false;
    }
    AbfLayout layout;
    layout.VersionText = VersionText(version);
    // Parsed from the text because the float nearest 1.83, widened to double, would read
    // 1.8300000429.
    std::from_chars(layout.VersionText.data(),
                    layout.VersionText.data() + layout.VersionText.size(), layout.Version);
    layout.OperationMode = ShortAt(h, OperationModeAt);
    layout.Format =
        ShortAt(h, DataFormatAt) == 0 ? AbfSampleFormat::Int16 : AbfSampleFormat::Float32;
    if (!ReadChannels(h, layout, error)) {
        return false;
    }
    // Needs the channels read above: the stored interval runs from one value to the next across
    // channels, so 4 channels at 25 µs give each channel a period of 100 µs, or 1e-4 s.
    layout.SamplingPeriod = static_cast<double>(FloatAt(h, ADCSampleIntervalAt)) *
                            static_cast<double>(layout.Channels.size()) * 1e-6;
    const std::int32_t dataBlock = IntAt(h, DataSectionPtrAt);
    const std::int32_t totalValues = IntAt(h, ActualAcqLengthAt);
    const std::int16_t ignored = ShortAt(h, PointsIgnoredAt);
    // Negative values must be turned away before the unsigned casts below.
    if (dataBlock <= 0 || totalValues < 0 || ignored < 0) {
        error = "the header does not say where the samples are";
        return false;
    }
    // Block 12 with 8 ignored values of two bytes gives 6144 + 16 = 6160.
    layout.DataOffset = static_cast<std::uint64_t>(dataBlock) * BlockSize +
                        static_cast<std::uint64_t>(ignored) * layout.SampleBytes();
    const auto total = static_cast<std::uint64_t>(totalValues);
    if (!CheckAbfLayout(layout, source.Size(), total, error)) {
        return false;
    }
    std::vector<std::uint64_t> synchLengths;
    if (!ReadSynchLengths(source, h, synchLengths, error)) {
        return false;
    }
    // Only these two modes pass on the episode count; otherwise it goes in as 0. The episode
    // length is passed in every mode, with a negative one replaced by 0.
    const bool episodic = layout.OperationMode == 2 || layout.OperationMode == 5;
    const std::int32_t episodes = IntAt(h, ActualEpisodesAt);
    const std::int32_t episodeLength = IntAt(h, SamplesPerEpisodeAt);
    if (!SplitAbfSweeps(synchLengths,
                        episodic && episodes > 0 ? static_cast<std::uint64_t>(episodes) : 0,
                        episodeLength > 0 ? static_cast<std::uint64_t>(episodeLength) : 0, total,
                        layout, error)) {
        return false;
    }
    layout.Start = MakeAbfStart(IntAt(h, StartDateAt), IntAt(h, StartTimeAt));
    // The path lies in the long part, so a short header leaves the protocol name at its default.
    if (h.size() >= LongHeaderSize) {
        layout.ProtocolName = ProtocolNameFromPath(TextAt(h, ProtocolPathAt, ProtocolPathSize));
    }
    layout.Protocol = StimulusOf(h);
    result = std::move(layout);
    return true;
}

} // namespace korvelin
