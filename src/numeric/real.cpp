// Real: conversion from Extended by integer rounding of the 64-bit significand, and the
// 6-byte codec.
#include "numeric/real.h"

#include "numeric/extended_bits.h"

#include <bit>
#include <cstring>

namespace korvelin {
namespace {

constexpr int RealBias = 129;
using detail::ExtendedBias;
constexpr int DroppedBits = 64 - 40; // the x87 significand keeps 64 bits, a Real 40

struct ExtendedParts {
    std::uint64_t significand; // with its explicit leading bit
    int exponent;              // unbiased, for the leading bit
    bool negative;
};

ExtendedParts Split(Extended x) {
    const detail::ExtendedFields f = detail::FieldsOf(x);
    return {f.Significand, f.BiasedExponent - ExtendedBias, f.Negative};
}

// The double holding exactly 1.f x 2^exponent, where m = 1f is a 40-bit significand with its
// leading bit set; every Real exponent lies well inside the normal range of double.
double Compose(std::uint64_t m, int exponent, bool negative) {
    const std::uint64_t bits = (std::uint64_t{negative} << 63) |
                               (static_cast<std::uint64_t>(exponent + 1023) << 52) |
                               ((m & ((std::uint64_t{1} << 39) - 1)) << 13);
    return std::bit_cast<double>(bits);
}

} // namespace

std::optional<Real> Real::FromExtended(Extended x) {
    ExtendedParts parts = Split(x);
    if (parts.exponent == 0x7FFF - ExtendedBias) {
        return std::nullopt; // infinity or NaN
    }
    if (parts.significand >> 63 == 0) {
        return Real(); // zero, or an x87 denormal far below the smallest Real
    }
    std::uint64_t kept = parts.significand >> DroppedBits;
    const std::uint64_t rest = parts.significand & ((std::uint64_t{1} << DroppedBits) - 1);
    constexpr std::uint64_t half = std::uint64_t{1} << (DroppedBits - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) {
        ++kept;
        if (kept >> 40 != 0) {
            kept >>= 1;
            ++parts.exponent;
        }
    }
    const int biased = parts.exponent + RealBias;
    if (biased < 1) {
        return Real();
    }
    if (biased > 255) {
        return std::nullopt;
    }
    return Real(Compose(kept, parts.exponent, parts.negative));
}

Real Real::Make(Extended x) {
    return FromExtended(x).value_or(Real());
}

Real Real::MaxValue() {
    return Real(Compose((std::uint64_t{1} << 40) - 1, 255 - RealBias, false));
}

Real Real::FromBytes(const Bytes& bytes) {
    return FromBytes(bytes.data());
}

void Real::ToBytes(std::uint8_t* out) const {
    if (value_ == 0.0) {
        std::memset(out, 0, 6);
        return;
    }
    const auto bits = std::bit_cast<std::uint64_t>(value_);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    std::uint64_t mantissa = (bits >> 13) & ((std::uint64_t{1} << 39) - 1);
    if (bits >> 63 != 0) {
        mantissa |= std::uint64_t{1} << 39;
    }
    out[0] = static_cast<std::uint8_t>(exponent + RealBias);
    for (int i = 1; i <= 5; ++i) {
        out[i] = static_cast<std::uint8_t>(mantissa & 0xFF);
        mantissa >>= 8;
    }
}

Real::Bytes Real::ToBytes() const {
    Bytes bytes{};
    ToBytes(bytes.data());
    return bytes;
}

} // namespace korvelin
