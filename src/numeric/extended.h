// Extended: the 80-bit x87 type in which every arithmetic step of the program is done,
// and nearest(), which rounds halves to the even neighbour.
#pragma once

#include <cstdint>
#include <limits>

namespace korvelin {

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the x87 80-bit type (64 significand digits)");

// The nearest integer, halves to the even neighbour. Values beyond the range of int64_t
// saturate at its ends and NaN gives 0, so callers that clamp further never see garbage.
std::int64_t nearest(Extended x);

// nearest() taken to a signed 32-bit value, saturating at its ends.
std::int32_t nearest32(Extended x);

} // namespace korvelin
