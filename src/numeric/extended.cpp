// nearest(): round to nearest with ties to even, saturating.
#include "numeric/extended.h"

#include <cmath>

namespace korvelin {

std::int64_t nearest(Extended x) {
    if (std::isnan(x)) {
        return 0;
    }
    constexpr Extended limit = 9223372036854775807.0L; // rounds to 2^63 in Extended
    if (x >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (x <= -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    // The default rounding mode is round-to-nearest-even. llrint stores the integer with the
    // rounding mode in force, unlike nearbyintl followed by a cast, which saves and restores
    // the floating-point state and switches the x87 to truncation: many times slower, and
    // the plot rounds three coordinates of every sample.
    return std::llrint(x);
}

std::int32_t nearest32(Extended x) {
    const std::int64_t n = nearest(x);
    if (n > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (n < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(n);
}

} // namespace korvelin
