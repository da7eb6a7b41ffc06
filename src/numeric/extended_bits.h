// The fields of an x87 80-bit value: the 64-bit significand with its explicit leading bit,
// the biased 15-bit exponent and the sign.
#pragma once

#include <cstdint>
#include <cstring>

#include "numeric/extended.h"

namespace korvelin::detail {

struct ExtendedFields {
    std::uint64_t Significand;
    int BiasedExponent; // 0 for zero and denormals, 0x7FFF for infinities and NaN
    bool Negative;
};

inline constexpr int ExtendedBias = 16383;

inline ExtendedFields FieldsOf(Extended x) {
    unsigned char raw[sizeof(Extended)] = {};
    std::memcpy(raw, &x, 10);
    ExtendedFields f{};
    std::memcpy(&f.Significand, raw, 8);
    const unsigned signExponent = raw[8] | (raw[9] << 8);
    f.Negative = (signExponent & 0x8000u) != 0;
    f.BiasedExponent = static_cast<int>(signExponent & 0x7FFFu);
    return f;
}

} // namespace korvelin::detail
