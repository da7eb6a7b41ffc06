// StoreReal: the value an Extended takes when it is stored as a Real, computed in the x87
// registers. The evaluation's loops keep their stored values as Extended that a Real holds
// exactly and round with this; it gives exactly what Real::FromExtended gives.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "numeric/extended.h"
#include "numeric/real.h"

namespace korvelin {

// The largest Real, (2 - 2^-39) x 2^126, and the smallest normal one, 2^-128.
inline constexpr Extended RealLargest = (2.0L - 0x1p-39L) * 0x1p126L;
inline constexpr Extended RealSmallest = 0x1p-128L;

// Sets `stored` to the nearest Real to x (ties to even; 0 below the smallest normal Real)
// and returns true; returns false, leaving `stored` alone, when x does not fit a Real.
//
// Veltkamp's split: with c = x (2^24 + 1), c - (c - x) is x rounded to 64 - 24 = 40
// significant bits, nearest with ties to even, in three operations and without leaving the
// floating-point registers (Real::FromExtended takes the value apart in memory, which costs
// several times as much). The tests compare the two on ties, near-ties and both ends.
inline bool StoreReal(Extended x, Extended& stored) {
    constexpr Extended split = 16777217.0L;
    const Extended c = x * split;
    const Extended rounded = c - (c - x);
    const Extended magnitude = std::fabs(rounded);
    if (!(magnitude <= RealLargest)) { // also infinities and NaN
        return false;
    }
    stored = magnitude < RealSmallest ? 0 : rounded; // below a Real, and -0, become +0
    return true;
}

// The Real holding `stored`, a value StoreReal formed (a Real's value: 0, or normal, 40 bits,
// within range), made from its six bytes: a few integer operations, where Real::FromExtended
// takes an Extended apart in memory and costs several times as much in a loop over samples.
inline Real StoredReal(Extended stored) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(static_cast<double>(stored));
    std::uint8_t bytes[6] = {};
    if (stored != 0) {
        const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
        const std::uint64_t below = (bits >> 13) & ((std::uint64_t{1} << 39) - 1); // 39 bits
        const std::uint64_t field = below | ((bits >> 63) << 39);                 // and the sign
        bytes[0] = static_cast<std::uint8_t>(exponent + 129);
        for (int i = 0; i < 5; ++i) {
            bytes[1 + i] = static_cast<std::uint8_t>(field >> (8 * i));
        }
    }
    return Real::FromBytes(bytes);
}

} // namespace korvelin
