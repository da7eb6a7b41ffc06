// Document: construction with the defaults.
#include "document/document.h"

namespace korvelin {

Document::Document() {
    Samples.reserve(InitialSampleCapacity);
    ParseAllRanges();
}

bool Document::ParseAllRanges() {
    const bool time = ParseTimeRange(TimeRangeText(), TimeRange);
    const bool potential = ParsePotentialRange(PotentialRangeText(), PotentialRange);
    const bool conductance = ParseConductanceRange(ConductanceRangeText(), ConductanceRange);
    return time && potential && conductance;
}

} // namespace korvelin
