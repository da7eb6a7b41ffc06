// The two builds of the double-arithmetic slope kernel (slope_kernel.h): portable, and AVX2
// with FMA for processors that have them.
#pragma once

#include <cstdint>

#include "evaluation/slope_kernel.h"

namespace korvelin::slope_kernel {

// Lanes per group of each build: arrays must hold that many values past the last one used.
inline constexpr int PortableWidth = 1;
inline constexpr int Avx2Width = 4;

void StoreSquaresPortable(const double* times, int count, double* squares, std::uint8_t* unsure);
void FitFullWindowsPortable(const Columns& in, int half, int from, int to, double* slopes,
                            std::uint8_t* unsure, bool sumsInRange);

void StoreSquaresAvx2(const double* times, int count, double* squares, std::uint8_t* unsure);
void FitFullWindowsAvx2(const Columns& in, int half, int from, int to, double* slopes,
                        std::uint8_t* unsure, bool sumsInRange);

// Whether this processor runs the AVX2 build.
bool HasAvx2();

} // namespace korvelin::slope_kernel
