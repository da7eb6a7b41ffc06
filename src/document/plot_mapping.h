// The data-to-pixel mapping of the plot, from the plot rectangle and the scales of the
// latest paint. Each product is formed in Extended and taken to the nearest integer (halves
// to even) as a signed 32-bit value.
#pragma once

#include <cstdint>

#include "document/document.h"
#include "numeric/extended.h"

namespace korvelin {

inline std::int32_t MapTime(const Document& d, Real t) {
    return d.PlotRect.Left +
           nearest32((Extended(t) - Extended(d.TimeRange.Min)) * Extended(d.TimeScale));
}

inline std::int32_t MapPotential(const Document& d, Real e) {
    return d.PlotRect.Bottom -
           nearest32((Extended(e) - Extended(d.PotentialRange.Min)) * Extended(d.PotentialScale));
}

inline std::int32_t MapConductance(const Document& d, Real g) {
    return d.PlotRect.Bottom - nearest32((Extended(g) - Extended(d.ConductanceRange.Min)) *
                                         Extended(d.ConductanceScale));
}

// The cross of a picked sample keeps the low 16 bits of each coordinate; unlike the curve
// there is no clamp.
inline PointMark MarkFor(const Document& d, const Sample& s) {
    return PointMark{static_cast<std::int16_t>(MapTime(d, s.Time)),
                     static_cast<std::int16_t>(MapPotential(d, s.Potential)),
                     static_cast<std::int16_t>(MapConductance(d, s.Conductance))};
}

} // namespace korvelin
