// The parts of reading an ABF header that both versions share.
#include "files/abf/abf_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "document/windows_ansi.h"

namespace korvelin {

namespace {

// CheckAbfLayout accepts 64 channels and refuses 65.
constexpr std::size_t MaxChannels = 64;

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table unchecked, so it must be 1 to 12; MakeAbfStart tests it before
// calling.
int DaysInMonth(int year, int month) {
    constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// A gain of 0 would turn every raw sample into the same value.
bool IsUsableScale(double value) {
    return std::isfinite(value) && value != 0;
}

} // namespace

// A gain may be negative, but the step is a size: -0.5 gives 0.5.
double AbfChannel::Resolution() const {
    return std::fabs(Gain);
}

// Needs at least one channel and a valid sweep index. The division is exact for sweeps that
// SplitAbfSweeps accepted.
std::uint64_t AbfLayout::SweepSamples(std::size_t sweep) const {
    return Sweeps[sweep].Length / Channels.size();
}

bool FitsInSource(const ByteSource& source, std::uint64_t offset, std::uint64_t count,
                  std::uint64_t entryBytes) {
    const std::uint64_t size = source.Size();
    // Dividing the remaining bytes avoids a product that could overflow, and testing the offset
    // first keeps the subtraction from wrapping. With 1000 bytes, offset 900 and entries of 16,
    // 100 / 16 = 6 entries fit and 7 do not.
    return offset <= size && (entryBytes == 0 || count <= (size - offset) / entryBytes);
}

bool ReadAbfLayout(ByteSource& source, AbfLayout& layout, std::string& error) {
    std::array<std::uint8_t, 4> signature{};
    if (!source.ReadAt(0, signature)) {
        error = "not an ABF file: it is too short";
        return false;
    }
    // The space is part of the signature and tells the older header from "ABF2".
    if (std::memcmp(signature.data(), "ABF ", 4) == 0) {
        return ReadAbf1Layout(source, layout, error);
    }
    if (std::memcmp(signature.data(), "ABF2", 4) == 0) {
        return ReadAbf2Layout(source, layout, error);
    }
    error = "not an ABF file: it does not begin with \"ABF \" or \"ABF2\"";
    return false;
}

// Takes both numbers apart by division: 20171116 and 50831 give 2017-11-16 14:07:11.
std::optional<AbfStart> MakeAbfStart(long long yyyymmdd, long long secondsOfDay) {
    if (yyyymmdd <= 0 || secondsOfDay < 0 || secondsOfDay >= 24 * 60 * 60) {
        return std::nullopt;
    }
    AbfStart start;
    start.Year = static_cast<int>(yyyymmdd / 10000);
    start.Month = static_cast<int>(yyyymmdd / 100 % 100);
    start.Day = static_cast<int>(yyyymmdd % 100);
    // A leading zero is lost in the number, so 50310 has year 5 and becomes 2005-03-10, while
    // 991231 becomes 1999-12-31. Years 0 to 79 count as 2000 to 2079.
    if (start.Year < 100) { // the oldest files write YYMMDD
        start.Year += start.Year < 80 ? 2000 : 1900;
    }
    // The month is tested before DaysInMonth uses it as an index. The upper year limit keeps the
    // date to four year digits.
    if (start.Year < 1980 || start.Year > 9999 || start.Month < 1 || start.Month > 12 ||
        start.Day < 1 || start.Day > DaysInMonth(start.Year, start.Month)) {
        return std::nullopt;
    }
    start.Hour = static_cast<int>(secondsOfDay / 3600);
    start.Minute = static_cast<int>(secondsOfDay / 60 % 60);
    start.Second = static_cast<int>(secondsOfDay % 60);
    return start;
}

std::string ProtocolNameFromPath(const std::string& ansiPath) {
    std::string name = ansiPath.substr(0, ansiPath.find('\0'));
    // The folder goes before the extension is sought, so that a dot in a folder name cannot cut
    // the path: "C:\v1.2\ramp" gives "ramp".
    const auto slash = name.find_last_of("\\/");
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    const auto dot = name.rfind('.');
    // A dot in first place does not start an extension, so ".pro" stays whole.
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    name = AbfText(name);
    if (name.size() >= 2 && name.front() == '(' && name.back() == ')') {
        return {}; // "(untitled)": recorded without a protocol file
    }
    return name;
}

// Only spaces are trimmed, not tabs. Text without a NUL is taken whole, and text of spaces alone
// gives an empty string.
std::string AbfText(std::string_view ansi) {
    ansi = ansi.substr(0, ansi.find('\0'));
    const auto first = ansi.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    ansi = ansi.substr(first, ansi.find_last_not_of(' ') - first + 1);
    return AnsiToUtf8(ansi);
}

namespace {

bool EqualSweeps(std::uint64_t count, std::uint64_t length, std::uint64_t totalValues,
                 std::vector<AbfSweep>& sweeps, std::string& error) {
    // The length is tested for 0 before it divides, and dividing avoids overflow in count *
    // length. For 100000 values and sweeps of 4000, 25 sweeps pass and 26 fail. Values left over
    // belong to no sweep.
    if (length == 0 || count > totalValues / length) {
        error = "the header announces " + std::to_string(count) + " sweeps of " +
                std::to_string(length) + " values, but the data section holds " +
                std::to_string(totalValues);
        return false;
    }
    for (std::uint64_t k = 0; k < count; ++k) {
        sweeps.push_back({k * length, length});
    }
    return true;
}

bool SweepsFromLengths(const std::vector<std::uint64_t>& lengths, std::uint64_t totalValues,
                       std::vector<AbfSweep>& sweeps, std::string& error) {
    std::uint64_t position = 0;
    for (const std::uint64_t length : lengths) {
        // The position never passes the total, so the subtraction cannot wrap. Lengths 300 and 500
        // of 1000 values give sweeps at 0 and 300; the last 200 values stay unused.
        if (length == 0 || length > totalValues - position) {
            error = "sweep " + std::to_string(sweeps.size() + 1) +
                    " lies beyond the end of the data section";
            return false;
        }
        sweeps.push_back({position, length});
        position += length;
    }
    return true;
}

} // namespace

// The channels must be in the layout before this call, since their number divides each sweep's
// length. Synch lengths take precedence over the episode count, and the layout changes only on
// success.
bool SplitAbfSweeps(const std::vector<std::uint64_t>& synchLengths, std::uint64_t episodes,
                    std::uint64_t episodeLength, std::uint64_t totalValues, AbfLayout& layout,
                    std::string& error) {
    // Tested before any sweep is stored, so a damaged count cannot make the list grow without
    // bound.
    if (synchLengths.size() > MaxAbfSweeps || episodes > MaxAbfSweeps) {
        error = "the header announces " +
                std::to_string(std::max<std::uint64_t>(synchLengths.size(), episodes)) + " sweeps";
        return false;
    }
    std::vector<AbfSweep> sweeps;
    bool split = true;
    if (!synchLengths.empty()) {
        split = SweepsFromLengths(synchLengths, totalValues, sweeps, error);
    } else if (episodes > 0) {
        split = EqualSweeps(episodes, episodeLength, totalValues, sweeps, error);
    } else if (totalValues > 0) {
        sweeps.push_back({0, totalValues});
    }
    if (!split) {
        return false;
    }
    if (sweeps.empty()) {
        error = "it holds no samples";
        return false;
    }
    const std::size_t channels = layout.Channels.size();
    for (std::size_t k = 0; k < sweeps.size(); ++k) {
        // Samples are interleaved, so a sweep of 1000 values over 3 channels would end partway
        // through a sample.
        if (sweeps[k].Length % channels != 0) {
            error = "sweep " + std::to_string(k + 1) +
                    " does not hold the same number of "
                    "samples for each channel";
            return false;
        }
    }
    layout.Sweeps = std::move(sweeps);
    return true;
}

bool CheckAbfLayout(const AbfLayout& layout, std::uint64_t fileSize, std::uint64_t totalValues,
                    std::string& error) {
    if (layout.Channels.empty() || layout.Channels.size() > MaxChannels) {
        error = "the header names " + std::to_string(layout.Channels.size()) + " channels";
        return false;
    }
    for (std::size_t k = 0; k < layout.Channels.size(); ++k) {
        const AbfChannel& channel = layout.Channels[k];
        if (!IsUsableScale(channel.Gain) || !std::isfinite(channel.Offset)) {
            error = "channel " + std::to_string(k + 1) + " has no usable scaling in the header";
            return false;
        }
    }
    // The finite test is needed beside the comparison, because NaN <= 0 is false.
    if (!std::isfinite(layout.SamplingPeriod) || layout.SamplingPeriod <= 0) {
        error = "the header gives no sampling interval";
        return false;
    }
    const std::uint64_t bytes = layout.SampleBytes();
    // The total counts the values of all channels. In a file of 10000 bytes with data from byte
    // 6000, 4000 / 2 = 2000 values of 16 bits fit and 2001 do not. Bytes after the samples are
    // allowed.
    if (layout.DataOffset > fileSize || totalValues > (fileSize - layout.DataOffset) / bytes) {
        error = "the file ends before its samples do (it is " + std::to_string(fileSize) +
                " bytes long; its samples would end at byte " +
                std::to_string(layout.DataOffset + totalValues * bytes) + "): it is truncated";
        return false;
    }
    return true;
}

} // namespace korvelin
