// The builds of the double-arithmetic kernels, the slope fit (slope_kernel.h) and the
// conductance formula (conductance_kernel.h): portable, AVX2 with FMA and AVX-512, for the
// processors that have them.
#pragma once

#include <cstdint>

#include "evaluation/kernels/conductance_kernel.h"
#include "evaluation/kernels/slope_kernel.h"

namespace korvelin {
// Declared only: the vector builds include this file and nothing that has inline functions.
enum class SlopeArithmetic;
} // namespace korvelin

namespace korvelin::slope_kernel {

// Lanes per group of each build: arrays must hold that many values past the last one used.
inline constexpr int PortableWidth = 1;
inline constexpr int Avx2Width = 4;
inline constexpr int Avx512Width = 8;
// The widest group a build fits at once: two groups of AVX-512 lanes side by side.
inline constexpr int WidestGroup = 2 * Avx512Width;

void StoreSquaresPortable(const double* times, int count, double* squares, std::uint8_t* unsure);
void FitFullWindowsPortable(const Columns& in, int half, int from, int to, double* slopes,
                            std::uint8_t* unsure, bool sumsInRange);

void StoreSquaresAvx2(const double* times, int count, double* squares, std::uint8_t* unsure);
void FitFullWindowsAvx2(const Columns& in, int half, int from, int to, double* slopes,
                        std::uint8_t* unsure, bool sumsInRange);

void StoreSquaresAvx512(const double* times, int count, double* squares, std::uint8_t* unsure);
void FitFullWindowsAvx512(const Columns& in, int half, int from, int to, double* slopes,
                          std::uint8_t* unsure, bool sumsInRange);

} // namespace korvelin::slope_kernel

namespace korvelin::conductance_kernel {

// The full groups of lanes among samples 0 .. count - 1; returns how many samples they hold.
int FormPortable(const Constants& c, const Columns& in, int count, double* stored,
                 std::uint8_t* unsure);
int FormAvx2(const Constants& c, const Columns& in, int count, double* stored,
             std::uint8_t* unsure);
int FormAvx512(const Constants& c, const Columns& in, int count, double* stored,
               std::uint8_t* unsure);

} // namespace korvelin::conductance_kernel

namespace korvelin::slope_kernel {

// Whether this processor runs the AVX2 build, and the AVX-512 one.
bool HasAvx2();
bool HasAvx512();

// The build that runs for the arithmetic asked for: the widest the processor has for Best,
// AVX2 where it has that for Avx2, the portable one otherwise (the X87 choice never reaches a
// kernel).
enum class Build { Portable, Avx2, Avx512 };
Build BuildFor(SlopeArithmetic arithmetic);

} // namespace korvelin::slope_kernel
