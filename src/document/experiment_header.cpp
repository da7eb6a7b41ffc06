// ExperimentHeader: defaults and the byte codec.
#include "document/experiment_header.h"

namespace korvelin {
namespace {

// Converts the header to and from a fixed 751-byte layout and supplies the default one. Decode and
// Encode share the offsets below, so a field goes back to the place it was read from. Neither
// receives a length, so the caller must provide all 751 bytes.
constexpr std::size_t TimeMinAt = 0;
constexpr std::size_t TimeMaxAt = 21;
constexpr std::size_t PotentialMinAt = 42;
constexpr std::size_t PotentialMaxAt = 63;
constexpr std::size_t CurrentAt = 84;
constexpr std::size_t PeriodAt = 105;
// The offsets are running sums of the field sizes: the current text ends at 84 + 21 = 105 and the
// 6-byte period at 111.
constexpr std::size_t LinesAt = 111;

} // namespace

ExperimentHeader ExperimentHeader::Defaults() {
    ExperimentHeader h;
    h.TimeRangeText = {FixedText<21>("0"), FixedText<21>("100 s")};
    h.PotentialRangeText = {FixedText<21>("-1"), FixedText<21>("1 V")};
    h.CurrentText.Set("1 uA");
    h.SamplingPeriod = Real::Make(0.01L);
    return h;
}

ExperimentHeader ExperimentHeader::Decode(const std::uint8_t* b) {
    ExperimentHeader h;
    h.TimeRangeText.Min = FixedText<21>::Read(b + TimeMinAt);
    h.TimeRangeText.Max = FixedText<21>::Read(b + TimeMaxAt);
    h.PotentialRangeText.Min = FixedText<21>::Read(b + PotentialMinAt);
    h.PotentialRangeText.Max = FixedText<21>::Read(b + PotentialMaxAt);
    h.CurrentText = FixedText<21>::Read(b + CurrentAt);
    h.SamplingPeriod = Real::FromBytes(b + PeriodAt);
    // The last line, j = 9, starts at 111 + 576 = 687 and ends at 751, the end of the header.
    for (int j = 0; j < LineCount; ++j) {
        h.HeaderLines[static_cast<std::size_t>(j)] =
            FixedText<64>::Read(b + LinesAt + 64 * static_cast<std::size_t>(j));
    }
    return h;
}

void ExperimentHeader::Encode(std::uint8_t* b) const {
    TimeRangeText.Min.Write(b + TimeMinAt);
    TimeRangeText.Max.Write(b + TimeMaxAt);
    PotentialRangeText.Min.Write(b + PotentialMinAt);
    PotentialRangeText.Max.Write(b + PotentialMaxAt);
    CurrentText.Write(b + CurrentAt);
    SamplingPeriod.ToBytes(b + PeriodAt);
    for (int j = 0; j < LineCount; ++j) {
        HeaderLines[static_cast<std::size_t>(j)].Write(b + LinesAt +
                                                       64 * static_cast<std::size_t>(j));
    }
}

} // namespace korvelin
