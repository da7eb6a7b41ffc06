// The header of ABF 2.x: a 512-byte file record whose map of sections says where the protocol,
// the channel records, the strings, the samples and the sweep table lie, each in blocks of 512
// bytes with an entry size and count.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "document/byte_codec.h"
#include "files/abf/abf_layout.h"

namespace korvelin {

namespace {

constexpr std::uint64_t BlockSize = 512;
constexpr std::size_t FileRecordSize = 512;

// The file record:
constexpr std::size_t VersionAt = 4;            // 4 bytes, the last the major number
constexpr std::size_t ActualEpisodesAt = 12;    // uint32
constexpr std::size_t StartDateAt = 16;         // uint32, YYYYMMDD
constexpr std::size_t StartTimeMsAt = 20;       // uint32, milliseconds since midnight
constexpr std::size_t DataFormatAt = 30;        // uint16: 0 int16, 1 float
constexpr std::size_t ProtocolPathIndexAt = 72; // uint32, into the strings
constexpr std::size_t SectionMapAt = 76;        // 18 x (uint32 block, uint32 bytes, int64 count)
constexpr std::size_t SectionEntrySize = 16;

enum SectionIndex : std::size_t {
    ProtocolSection = 0,
    ADCSection = 1,
    DACSection = 2,
    EpochPerDACSection = 5,
    UserListSection = 6,
    StringsSection = 9,
    DataSection = 10,
    SynchArraySection = 15,
};

// The protocol record:
constexpr std::size_t OperationModeAt = 0;      // int16
constexpr std::size_t SequenceIntervalAt = 2;   // float, µs between samples of one channel
constexpr std::size_t SynchTimeUnitAt = 14;     // float
constexpr std::size_t SamplesPerEpisodeAt = 22; // int32, values of all channels
constexpr std::size_t ADCRangeAt = 110;         // float, volts
constexpr std::size_t ADCResolutionAt = 118;    // int32
constexpr std::size_t ProtocolRecordSize = 122; // as far as it is read for the samples
constexpr std::size_t ActiveDACChannelAt = 142; // int16, of the stimulus part

// One output (DAC) record:
constexpr std::size_t DACHoldingLevelAt = 12;   // float
constexpr std::size_t DACUnitIndexAt = 28;      // int32, into the strings
constexpr std::size_t WaveformEnableAt = 40;    // int16
constexpr std::size_t WaveformSourceAt = 42;    // int16
constexpr std::size_t InterEpisodeLevelAt = 44; // int16: 1 keeps the last epoch's level
constexpr std::size_t DACRecordSize = 46;       // as far as it is read
constexpr std::size_t DACRecordLeast = 44;      // what an output needs but the level after it

// One epoch record:
constexpr std::size_t EpochNumberAt = 0;        // int16
constexpr std::size_t EpochDACAt = 2;           // int16
constexpr std::size_t EpochTypeAt = 4;          // int16
constexpr std::size_t EpochInitLevelAt = 6;     // float
constexpr std::size_t EpochLevelIncAt = 10;     // float
constexpr std::size_t EpochInitDurationAt = 14; // int32
constexpr std::size_t EpochDurationIncAt = 18;  // int32
constexpr std::size_t EpochRecordSize = 22;     // as far as it is read
constexpr std::size_t EpochsPerOutput = 50;

// One user list record:
constexpr std::size_t ListEnableAt = 2;      // int16
constexpr std::size_t ListParameterAt = 4;   // int16
constexpr std::size_t ListRepeatAt = 6;      // int16
constexpr std::size_t ListValuesIndexAt = 8; // int32, into the strings
constexpr std::size_t ListRecordSize = 12;   // as far as it is read
// A list's parameter for the level of epoch 0: after the 11 fixed ones and one per epoch.
constexpr int EpochLevelParameter = 11 + static_cast<int>(EpochsPerOutput);

// One channel record:
constexpr std::size_t TelegraphEnableAt = 2;    // int16
constexpr std::size_t TelegraphAdditGainAt = 6; // float
constexpr std::size_t ProgrammableGainAt = 28;  // float
constexpr std::size_t InstrumentScaleAt = 40;   // float
constexpr std::size_t InstrumentOffsetAt = 44;  // float
constexpr std::size_t SignalGainAt = 48;        // float
constexpr std::size_t SignalOffsetAt = 52;      // float
constexpr std::size_t NameIndexAt = 74;         // int32, into the strings
constexpr std::size_t UnitIndexAt = 78;         // int32
constexpr std::size_t ChannelRecordSize = 82;

// The strings section starts with its own 44-byte head ("SSCH" ...); then come texts ended by
// NUL, numbered from 1.
constexpr std::size_t StringsHeadSize = 44;
constexpr std::size_t MaxStringsBytes = 1 << 20;

struct Section {
    std::uint64_t Offset = 0;
    std::uint32_t EntryBytes = 0;
    std::int64_t Count = 0;
};

using Bytes = std::vector<std::uint8_t>;

float FloatAt(const Bytes& b, std::size_t at) {
    return bytes::ReadF32(b.data() + at);
}
std::int32_t IntAt(const Bytes& b, std::size_t at) {
    return bytes::ReadI32(b.data() + at);
}
std::int16_t ShortAt(const Bytes& b, std::size_t at) {
    return bytes::ReadI16(b.data() + at);
}

Section SectionOf(const Bytes& record, std::size_t index) {
    const std::uint8_t* p = record.data() + SectionMapAt + SectionEntrySize * index;
    return {bytes::ReadU32(p) * BlockSize, bytes::ReadU32(p + 4),
            static_cast<std::int64_t>(bytes::ReadU64(p + 8))};
}

bool ReadPart(ByteSource& source, std::uint64_t offset, std::size_t size, Bytes& out,
              const char* what, std::string& error) {
    // Checked before anything is allocated: the header's sizes are not taken on trust.
    if (!FitsInSource(source, offset, size, 1)) {
        error = std::string("the file ends in its ") + what + ": it is truncated";
        return false;
    }
    out.assign(size, 0);
    if (!source.ReadAt(offset, out)) {
        error = std::string("the file ends in its ") + what + ": it is truncated";
        return false;
    }
    return true;
}

std::vector<std::string> ReadStrings(ByteSource& source, const Section& section) {
    Bytes block;
    std::string ignored;
    const std::size_t size = std::min<std::size_t>(section.EntryBytes, MaxStringsBytes);
    if (size <= StringsHeadSize || !ReadPart(source, section.Offset, size, block, "", ignored)) {
        return {};
    }
    std::vector<std::string> strings;
    std::string current;
    for (std::size_t k = StringsHeadSize; k < block.size(); ++k) {
        if (block[k] == 0) {
            strings.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(static_cast<char>(block[k]));
        }
    }
    return strings;
}

std::string StringAt(const std::vector<std::string>& strings, std::int64_t index) {
    if (index < 1 || static_cast<std::uint64_t>(index) > strings.size()) {
        return {};
    }
    return strings[static_cast<std::size_t>(index - 1)];
}

AbfChannel ChannelOf(const Bytes& record, const Bytes& protocol, bool floats,
                     const std::vector<std::string>& strings) {
    AbfChannel channel;
    channel.Name = AbfText(StringAt(strings, IntAt(record, NameIndexAt)));
    channel.Unit = AbfText(StringAt(strings, IntAt(record, UnitIndexAt)));
    if (floats) {
        return channel;
    }
    double gain =
        static_cast<double>(FloatAt(protocol, ADCRangeAt)) / IntAt(protocol, ADCResolutionAt);
    gain /= FloatAt(record, InstrumentScaleAt);
    gain /= FloatAt(record, SignalGainAt);
    gain /= FloatAt(record, ProgrammableGainAt);
    if (ShortAt(record, TelegraphEnableAt) != 0) {
        gain /= FloatAt(record, TelegraphAdditGainAt);
    }
    channel.Gain = gain;
    channel.Offset =
        static_cast<double>(FloatAt(record, InstrumentOffsetAt)) - FloatAt(record, SignalOffsetAt);
    return channel;
}

bool ReadChannels(ByteSource& source, const Bytes& file, const Bytes& protocol,
                  const std::vector<std::string>& strings, AbfLayout& layout, std::string& error) {
    const Section adc = SectionOf(file, ADCSection);
    if (adc.Count < 1 || adc.Count > 64 || adc.EntryBytes < ChannelRecordSize) {
        error = "the header names " + std::to_string(adc.Count) + " channels";
        return false;
    }
    const bool floats = layout.Format == AbfSampleFormat::Float32;
    Bytes record;
    for (std::int64_t k = 0; k < adc.Count; ++k) {
        const std::uint64_t at = adc.Offset + static_cast<std::uint64_t>(k) * adc.EntryBytes;
        if (!ReadPart(source, at, ChannelRecordSize, record, "channel table", error)) {
            return false;
        }
        layout.Channels.push_back(ChannelOf(record, protocol, floats, strings));
    }
    layout.ProtocolName =
        ProtocolNameFromPath(StringAt(strings, bytes::ReadU32(file.data() + ProtocolPathIndexAt)));
    return true;
}

// The records of a section of the stimulus, each cut to `recordSize`; false with `why` set
// when the section is not whole in the file. Its count is checked before anything is made.
// Reads each record's first `recordSize` bytes, or as many as it has where it has at least
// `leastSize`.
bool ReadRecords(ByteSource& source, const Section& section, std::size_t recordSize,
                 std::size_t most, const char* what, std::vector<Bytes>& records, std::string& why,
                 std::size_t leastSize = 0) {
    if (section.Count <= 0 || section.Offset == 0) {
        return true;
    }
    leastSize = leastSize == 0 ? recordSize : leastSize;
    if (static_cast<std::uint64_t>(section.Count) > most || section.EntryBytes < leastSize ||
        !FitsInSource(source, section.Offset, static_cast<std::uint64_t>(section.Count),
                      section.EntryBytes)) {
        why = std::string("the file's ") + what + " table is damaged";
        return false;
    }
    for (std::int64_t k = 0; k < section.Count; ++k) {
        Bytes record;
        const std::uint64_t at =
            section.Offset + static_cast<std::uint64_t>(k) * section.EntryBytes;
        const auto size = static_cast<std::size_t>(
            std::min<std::uint64_t>(recordSize, static_cast<std::uint64_t>(section.EntryBytes)));
        if (!ReadPart(source, at, size, record, what, why)) {
            return false;
        }
        records.push_back(std::move(record));
    }
    return true;
}

bool ReadStimulus(ByteSource& source, const Bytes& file, const Section& protocolSection,
                  const std::vector<std::string>& strings, AbfProtocol& stimulus) {
    std::string& why = stimulus.Unreadable;
    Bytes head;
    std::vector<Bytes> outputs;
    std::vector<Bytes> epochs;
    std::vector<Bytes> lists;
    if (!ReadPart(source, protocolSection.Offset, ActiveDACChannelAt + 2, head, "protocol", why) ||
        !ReadRecords(source, SectionOf(file, DACSection), DACRecordSize, MaxAbfOutputs, "output",
                     outputs, why, DACRecordLeast) ||
        !ReadRecords(source, SectionOf(file, EpochPerDACSection), EpochRecordSize, MaxAbfEpochs,
                     "epoch", epochs, why) ||
        !ReadRecords(source, SectionOf(file, UserListSection), ListRecordSize, MaxAbfLists,
                     "user list", lists, why)) {
        return false;
    }
    stimulus.ActiveOutput =
        static_cast<std::size_t>(std::max<int>(0, ShortAt(head, ActiveDACChannelAt)));
    for (const Bytes& record : outputs) {
        AbfOutput output;
        output.Unit = AbfText(StringAt(strings, IntAt(record, DACUnitIndexAt)));
        output.Holding = FloatAt(record, DACHoldingLevelAt);
        output.WaveformEnabled = ShortAt(record, WaveformEnableAt) != 0;
        output.WaveformSource = ShortAt(record, WaveformSourceAt);
        // A record too short to say is taken as keeping it, so that no waveform is claimed.
        output.KeepsLastLevel =
            record.size() < DACRecordSize || ShortAt(record, InterEpisodeLevelAt) != 0;
        stimulus.Outputs.push_back(std::move(output));
    }
    for (const Bytes& record : epochs) {
        const int number = ShortAt(record, EpochNumberAt);
        const int dac = ShortAt(record, EpochDACAt);
        if (number < 0 || number >= static_cast<int>(EpochsPerOutput) || dac < 0 ||
            dac >= static_cast<int>(stimulus.Outputs.size())) {
            why = "the file's epoch table names an epoch or output that does not exist";
            return false;
        }
        std::vector<AbfEpoch>& table = stimulus.Outputs[static_cast<std::size_t>(dac)].Epochs;
        if (table.size() <= static_cast<std::size_t>(number)) {
            table.resize(static_cast<std::size_t>(number) + 1);
        }
        AbfEpoch& epoch = table[static_cast<std::size_t>(number)];
        epoch.Type = ShortAt(record, EpochTypeAt);
        epoch.InitLevel = FloatAt(record, EpochInitLevelAt);
        epoch.LevelIncrement = FloatAt(record, EpochLevelIncAt);
        epoch.InitDuration = IntAt(record, EpochInitDurationAt);
        epoch.DurationIncrement = IntAt(record, EpochDurationIncAt);
    }
    for (const Bytes& record : lists) {
        stimulus.Lists.push_back({ShortAt(record, ListEnableAt) != 0,
                                  ShortAt(record, ListParameterAt),
                                  ShortAt(record, ListRepeatAt) != 0,
                                  AbfText(StringAt(strings, IntAt(record, ListValuesIndexAt)))});
    }
    stimulus.EpochLevelParameter = EpochLevelParameter;
    return true;
}

bool ReadSynchLengths(ByteSource& source, const Bytes& file, const Bytes& protocol,
                      std::vector<std::uint64_t>& lengths, std::string& error) {
    const Section synch = SectionOf(file, SynchArraySection);
    if (synch.Count <= 0 || synch.Offset == 0) {
        return true;
    }
    if (static_cast<std::uint64_t>(synch.Count) > MaxAbfSweeps) {
        error = "the header announces " + std::to_string(synch.Count) + " sweeps";
        return false;
    }
    if (synch.EntryBytes < 8 ||
        !FitsInSource(source, synch.Offset, static_cast<std::uint64_t>(synch.Count), 8)) {
        error = "the file ends in its sweep table: it is truncated";
        return false;
    }
    Bytes table;
    const std::size_t size = static_cast<std::size_t>(synch.Count) * 8;
    if (!ReadPart(source, synch.Offset, size, table, "sweep table", error)) {
        return false;
    }
    const bool variableLength = ShortAt(protocol, OperationModeAt) == 1;
    const double timeUnit = FloatAt(protocol, SynchTimeUnitAt);
    for (std::size_t k = 0; k < static_cast<std::size_t>(synch.Count); ++k) {
        double length = bytes::ReadI32(table.data() + 8 * k + 4);
        if (variableLength && timeUnit > 0) {
            length = std::round(length / timeUnit); // given in synch time units, not samples
        }
        lengths.push_back(length > 0 && length < 9e18 ? static_cast<std::uint64_t>(length) : 0);
    }
    return true;
}

bool ReadVersion(const Bytes& file, AbfLayout& layout, std::string& error) {
    const int major = file[VersionAt + 3];
    const int minor = file[VersionAt + 2];
    if (major != 2 || minor > 9) {
        error = "the header gives version " + std::to_string(major) + "." + std::to_string(minor) +
                ", not one of ABF 2";
        return false;
    }
    layout.Version = 2 + minor / 10.0;
    layout.VersionText = "2." + std::to_string(minor);
    return true;
}

bool ReadData(const Bytes& file, AbfLayout& layout, std::uint64_t& totalValues,
              std::string& error) {
    const Section data = SectionOf(file, DataSection);
    if (data.Offset == 0 || data.Count < 0 || data.EntryBytes != layout.SampleBytes()) {
        error = "the header does not say where the samples are";
        return false;
    }
    layout.DataOffset = data.Offset;
    totalValues = static_cast<std::uint64_t>(data.Count);
    return true;
}

} // namespace

bool ReadAbf2Layout(ByteSource& source, AbfLayout& result, std::string& error) {
    Bytes file;
    Bytes protocol;
    if (!ReadPart(source, 0, FileRecordSize, file, "header", error)) {
        return false;
    }
    AbfLayout layout;
    if (!ReadVersion(file, layout, error)) {
        return false;
    }
    const Section protocolSection = SectionOf(file, ProtocolSection);
    if (!ReadPart(source, protocolSection.Offset, ProtocolRecordSize, protocol, "protocol",
                  error)) {
        return false;
    }
    layout.OperationMode = ShortAt(protocol, OperationModeAt);
    layout.Format =
        ShortAt(file, DataFormatAt) == 0 ? AbfSampleFormat::Int16 : AbfSampleFormat::Float32;
    layout.SamplingPeriod = static_cast<double>(FloatAt(protocol, SequenceIntervalAt)) * 1e-6;
    std::uint64_t totalValues = 0;
    const auto strings = ReadStrings(source, SectionOf(file, StringsSection));
    if (!ReadChannels(source, file, protocol, strings, layout, error) ||
        !ReadData(file, layout, totalValues, error) ||
        !CheckAbfLayout(layout, source.Size(), totalValues, error)) {
        return false;
    }
    std::vector<std::uint64_t> synchLengths;
    if (!ReadSynchLengths(source, file, protocol, synchLengths, error)) {
        return false;
    }
    const bool episodic = layout.OperationMode == 2 || layout.OperationMode == 5;
    const std::uint32_t episodes = bytes::ReadU32(file.data() + ActualEpisodesAt);
    const std::int32_t episodeLength = IntAt(protocol, SamplesPerEpisodeAt);
    if (!SplitAbfSweeps(synchLengths, episodic ? episodes : 0,
                        episodeLength > 0 ? static_cast<std::uint64_t>(episodeLength) : 0,
                        totalValues, layout, error)) {
        return false;
    }
    ReadStimulus(source, file, protocolSection, strings, layout.Protocol);
    layout.Start = MakeAbfStart(bytes::ReadU32(file.data() + StartDateAt),
                                bytes::ReadU32(file.data() + StartTimeMsAt) / 1000);
    result = std::move(layout);
    return true;
}

} // namespace korvelin
