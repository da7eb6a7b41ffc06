// Real: the 6-byte floating-point type of every stored value and of the file formats.
//
// Layout of the six bytes, with 0.01 as the worked example (7A 71 3D 0A D7 23):
//   byte 0      exponent with bias 129; 0 means the value 0         (0x7A: 2^(122-129) = 2^-7)
//   bytes 1..5  the 39 mantissa bits below the implicit leading 1, least significant byte
//               first; the top bit of byte 5 is the sign            (1.28 x 2^-7 = 0.01)
// A Real thus carries a 40-bit significand and magnitudes from 2^-128 to just under 2^127.
// It is made from an Extended by rounding to nearest, ties to even; a result below the
// smallest normal magnitude becomes 0; a result beyond the largest cannot be made.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "numeric/extended.h"

namespace korvelin {

class Real {
public:
    using Bytes = std::array<std::uint8_t, 6>;

    constexpr Real() = default;

    // The nearest Real to x; nullopt when x is NaN or its magnitude rounds beyond MaxValue().
    static std::optional<Real> FromExtended(Extended x);
    // The nearest Real to x where x is known to be in range (constants, small results).
    // A value out of range gives 0; use FromExtended wherever overflow must be noticed.
    static Real Make(Extended x);
    // The Real holding v, which is already a Real's value (0, or 40 significant bits within a
    // Real's range), as every result rounded to a Real is: no rounding and no check, for loops
    // over samples that have rounded their values beforehand.
    static constexpr Real FromExact(double v) { return Real(v); }

    static Real FromBytes(const Bytes& bytes);
    static Real FromBytes(const std::uint8_t* bytes) noexcept; // reads 6 bytes
    Bytes ToBytes() const;
    void ToBytes(std::uint8_t* out) const; // writes 6 bytes

    static Real MaxValue();

    constexpr Extended value() const { return value_; }
    constexpr operator Extended() const { return value_; }

    friend constexpr bool operator==(Real a, Real b) { return a.value_ == b.value_; }

private:
    constexpr explicit Real(double v) : value_(v) {}
    double value_ = 0.0; // always exactly a value the 6 bytes can hold
};

// Defined here so that the decoding of a whole file of samples inlines it. Byte 0 becomes
// the double's exponent (bias 129 to 1023); bytes 1 to 5, least significant first, are read
// with two loads.
inline Real Real::FromBytes(const std::uint8_t* b) noexcept {
    static_assert(std::endian::native == std::endian::little);
    std::uint32_t low = 0;
    std::memcpy(&low, b + 1, 4);
    const std::uint64_t stored = low | (std::uint64_t{b[5]} << 32);
    constexpr std::uint64_t Below39 = (std::uint64_t{1} << 39) - 1;
    const std::uint64_t bits = ((stored >> 39) << 63) |
                               ((std::uint64_t{b[0]} + (1023 - 129)) << 52) |
                               ((stored & Below39) << 13);
    return Real(b[0] == 0 ? 0.0 : std::bit_cast<double>(bits));
}

} // namespace korvelin
