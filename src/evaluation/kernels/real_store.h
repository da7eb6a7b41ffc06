// StoreReal: the value an Extended takes when it is stored as a Real, computed in the x87
// registers. The evaluation's loops keep their stored values as Extended that a Real holds
// exactly and round with this; it gives exactly what Real::FromExtended gives.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "evaluation/kernels/real_range.h"
#include "numeric/extended.h"
#include "numeric/real.h"

namespace korvelin {

// The largest Real, (2 - 2^-39) x 2^126, and the smallest normal one, 2^-128.
inline constexpr Extended RealLargest = kernels::LargestReal;
inline constexpr Extended RealSmallest = kernels::SmallestReal;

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

// x rounded to a Real's 40 significant bits on its bits, nearest with ties to even (a carry
// moves the exponent). The one scalar 40-bit rounding of the double paths; the range is each
// caller's to check.
constexpr double RoundTo40Bits(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    return std::bit_cast<double>((bits + 0xFFF + ((bits >> 13) & 1)) & ~std::uint64_t{0x1FFF});
}

// Whether x lies halfway between two 40-bit numbers: its 13-bit tail is exactly half.
constexpr bool IsRealMidpoint(double x) {
    return (std::bit_cast<std::uint64_t>(x) & 0x1FFF) == 0x1000;
}

// StoreReal by way of a double: x rounded to 53 bits by the conversion, then to 40 on the
// bits. The 40-bit midpoints are 53-bit numbers and rounding is monotonic, so the 53-bit
// value lies on the same side of every midpoint as x unless it is one: then x may lie on
// either side, and StoreReal must decide.
enum class QuickStore { Stored, Unfit, Undecided };

// StoreReal of an x that `near` stands for: x itself when `exact`, else a value on the same
// side of every 40-bit midpoint as `near` unless `near` is one (then it is Undecided).
// Branches only on what is rare (a midpoint, a result out of a Real's range), so that a chain
// of stores waits only for the rounding on the bits.
// A Real's binades, 2^-128 .. 2^126, as a double's biased exponents: below them lie 0 and
// what becomes +0, above them what does not fit (and infinities and NaN).
inline constexpr std::uint64_t RealLowestExponent = 1023 - 128;
inline constexpr std::uint64_t RealHighestExponent = 1023 + 126;
constexpr bool OutsideRealBinades(double x) {
    const std::uint64_t exponent = (std::bit_cast<std::uint64_t>(x) >> 52) & 0x7FF;
    return exponent - RealLowestExponent > RealHighestExponent - RealLowestExponent;
}

inline QuickStore StoreNear(double near, bool exact, double& stored) {
    if (IsRealMidpoint(near) & !exact) {
        return QuickStore::Undecided;
    }
    const double rounded = RoundTo40Bits(near);
    if (OutsideRealBinades(rounded)) [[unlikely]] {
        if (((std::bit_cast<std::uint64_t>(rounded) >> 52) & 0x7FF) > RealHighestExponent) {
            return QuickStore::Unfit;
        }
        stored = 0;
        return QuickStore::Stored;
    }
    stored = rounded;
    return QuickStore::Stored;
}

inline QuickStore StoreRealQuickly(Extended x, double& stored) {
    return StoreNear(static_cast<double>(x), false, stored);
}

// The Real holding `stored`, a value StoreReal formed (a Real's value: 0, or normal, 40 bits,
// within range): the double holds it exactly.
inline Real StoredReal(Extended stored) {
    return Real::FromExact(static_cast<double>(stored));
}

} // namespace korvelin
