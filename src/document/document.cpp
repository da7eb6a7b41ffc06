// The parts of the Document: construction with the defaults, parsing the range texts.
#include "document/document.h"

namespace korvelin {

namespace {

// Gives a new Measurement its ranges by parsing the texts already in its header and graph
// settings. Each axis is first reset to an empty range, which remains where parsing fails.
AxisRange WithoutRange(UnitTable table) {
    AxisRange range;
    range.Decimals = 4;
    range.UnitFactor = table.front().Factor;
    range.UnitName.Set(table.front().Name);
    return range;
}

} // namespace

RecordingData::RecordingData() {
    // Reserves room only; Length() is still 0.
    Samples.reserve(InitialSampleCapacity);
}

Measurement::Measurement() {
    ParseRangesAfresh();
}

bool Measurement::ParseRangesAfresh() {
    TimeRange = WithoutRange(TimeUnits());
    PotentialRange = WithoutRange(PotentialUnits());
    ConductanceRange = WithoutRange(ConductanceUnits());
    return ParseAllRanges();
}

bool Measurement::ParseAllRanges() {
    // Each result gets its own variable because chaining the calls with && would skip the axes
    // after a failure.
    const bool time = ParseTimeRange(TimeRangeText(), TimeRange);
    const bool potential = ParsePotentialRange(PotentialRangeText(), PotentialRange);
    const bool conductance = ParseConductanceRange(ConductanceRangeText(), ConductanceRange);
    return time && potential && conductance;
}

} // namespace korvelin
