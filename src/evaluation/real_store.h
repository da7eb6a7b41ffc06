// StoreReal: the value an Extended takes when it is stored as a Real. The evaluation's loops
// keep their stored values as Extended that a Real can hold exactly, and round with this.
#pragma once

#include <optional>

#include "numeric/extended.h"
#include "numeric/real.h"

namespace korvelin {

// Sets `stored` to the nearest Real to x (ties to even, 0 below the smallest normal Real) and
// returns true; returns false, leaving `stored` alone, when x does not fit a Real.
inline bool StoreReal(Extended x, Extended& stored) {
    const std::optional<Real> real = Real::FromExtended(x);
    if (!real) {
        return false;
    }
    stored = *real;
    return true;
}

} // namespace korvelin
