// Exact number texts: fixed-point with d decimals and the 23-character exponent form.
//
// Both are computed from the exact binary value: the last digit is the nearest one and an
// exact half goes up in magnitude (0.125 with 2 decimals is 0.13). printf rounds halves of
// the binary value to even and cannot be used for these texts.
#pragma once

#include <string>

#include "numeric/extended.h"

namespace korvelin {

// x with exactly `decimals` digits after the point (no point for 0 decimals), no leading
// spaces, and "-" before every negative value, also when all printed digits are zero.
// NaN and infinities, which no stored value can be, give "NaN", "Inf" and "-Inf".
std::string FixedPointText(Extended x, int decimals);

// FixedPointText(x, decimals) right-aligned with spaces in a field of at least `width`
// characters, for texts written in bulk: written at `out`, which has FixedPointRoom characters
// of room (what follows the text may be overwritten), and the end of the text is returned.
// Only values whose |x| x 10^decimals lies below 2^64, with at most 18 decimals and fields up
// to FixedPointRoom, take this path; for others nothing is written and the result is nullptr:
// use FixedPointText.
inline constexpr int FixedPointRoom = 48;
char* WriteFixedPointText(char* out, Extended x, int decimals, int width = 0);

// The 23-character exponent form: sign position (" " or "-"), one digit, ".", 14 digits,
// "E", the exponent's sign and four exponent digits, e.g. "-1.11138759019814E+0001".
std::string ExponentText(Extended x);

} // namespace korvelin
