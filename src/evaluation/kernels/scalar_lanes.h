// One double as a lane type: the portable build of the kernels and the sums of the averages.
// It has shared inline functions (the 40-bit store's), so no instruction-set file includes it.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "evaluation/kernels/real_store.h"

namespace korvelin::kernels {

struct ScalarLanes {
    using D = double;
    using M = bool;
    static constexpr int Width = 1;

    static std::uint64_t Bits(D x) { return std::bit_cast<std::uint64_t>(x); }
    static D FromBits(std::uint64_t b) { return std::bit_cast<D>(b); }

    static D Set(double x) { return x; }
    static D Load(const double* p) { return *p; }
    static void Store(double* p, D x) { *p = x; }
    static void StoreMask(std::uint8_t* p, M m) { *p = m ? 1 : 0; }
    static M True() { return true; }
    static M False() { return false; }

    static D Add(D a, D b) { return a + b; }
    static D Sub(D a, D b) { return a - b; }
    static D Mul(D a, D b) { return a * b; }
    static D Div(D a, D b) { return a / b; }
    static D Neg(D a) { return -a; }
    static D Fms(D a, D b, D c) { return std::fma(a, b, -c); } // a b - c, one rounding
    static D Abs(D a) { return std::fabs(a); }
    static D Max(D a, D b) { return a > b ? a : b; } // b when either is NaN
    static D Min(D a, D b) { return a < b ? a : b; }

    static M Le(D a, D b) { return a <= b; }
    static M Lt(D a, D b) { return a < b; }
    static M Eq(D a, D b) { return a == b; }
    static M NotEq(D a, D b) { return a != b; }
    static M NotLe(D a, D b) { return !(a <= b); }
    static M And(M a, M b) { return a && b; }
    static M Or(M a, M b) { return a || b; }
    static M AndNot(M a, M b) { return !a && b; } // b and not a
    static D Select(M m, D a, D b) { return m ? a : b; }

    static D ExponentPower(D x) { return FromBits(Bits(x) & 0x7FF0000000000000u); }
    static M MantissaZero(D x) { return (Bits(x) & 0x000FFFFFFFFFFFFFu) == 0; }
    static M IsMidpoint(D x) { return IsRealMidpoint(x); }
    static D Round40(D x) { return RoundTo40Bits(x); }
};

} // namespace korvelin::kernels
