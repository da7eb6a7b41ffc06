// A Real's range as doubles, for the kernels of every build: constants alone, so that the
// instruction-set files may include it (see README.md).
#pragma once

namespace korvelin::kernels {

inline constexpr double LargestReal = 0x1.fffffffffep126; // (2 - 2^-39) x 2^126
inline constexpr double SmallestReal = 0x1p-128;          // the smallest normal Real

} // namespace korvelin::kernels
