// The data-to-pixel mapping of the plot, from the plot rectangle and the scales of the
// latest paint. Each product is formed in Extended and taken to the nearest integer (halves
// to even) as a signed 32-bit value.
#pragma once

#include <cstdint>

#include "document/document.h"
#include "numeric/extended.h"

namespace korvelin {

// edge + offset (or edge - offset), saturating at the ends of the 32-bit range.
inline std::int32_t Offset(std::int32_t edge, Extended product, int sign) {
    const std::int64_t sum = std::int64_t{edge} + sign * std::int64_t{nearest32(product)};
    if (sum > INT32_MAX) {
        return INT32_MAX;
    }
    return sum < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(sum);
}

inline std::int32_t MapTime(const Document& d, Real t) {
    return Offset(d.PlotRect.Left,
                  (Extended(t) - Extended(d.TimeRange.Min)) * Extended(d.TimeScale), +1);
}

inline std::int32_t MapPotential(const Document& d, Real e) {
    return Offset(d.PlotRect.Bottom,
                  (Extended(e) - Extended(d.PotentialRange.Min)) * Extended(d.PotentialScale), -1);
}

inline std::int32_t MapConductance(const Document& d, Real g) {
    return Offset(d.PlotRect.Bottom,
                  (Extended(g) - Extended(d.ConductanceRange.Min)) * Extended(d.ConductanceScale),
                  -1);
}

// The cross of a picked sample keeps the low 16 bits of each coordinate; unlike the curve
// there is no clamp.
inline PointMark MarkFor(const Document& d, const Sample& s) {
    return PointMark{static_cast<std::int16_t>(MapTime(d, s.Time)),
                     static_cast<std::int16_t>(MapPotential(d, s.Potential)),
                     static_cast<std::int16_t>(MapConductance(d, s.Conductance))};
}

} // namespace korvelin
