// The slope and conductance kernels on one double at a time: the same steps as the AVX2 build, in
// plain C++, for every processor.
#include <bit>
#include <cmath>

#include "evaluation/kernels/entries.h"
#include "evaluation/local_slopes.h"

namespace korvelin::slope_kernel {
namespace {

struct Scalar {
    using D = double;
    using M = bool;
    static constexpr int Width = PortableWidth;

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
    // Whether x lies halfway between two 40-bit numbers: its 13-bit tail is exactly half.
    static M IsMidpoint(D x) { return (Bits(x) & 0x1FFFu) == 0x1000u; }
    // x to 40 significant bits, ties to even (a carry moves the exponent).
    static D Round40(D x) {
        const std::uint64_t b = Bits(x);
        return FromBits((b + 0xFFFu + ((b >> 13) & 1u)) & ~std::uint64_t{0x1FFF});
    }
};

} // namespace

void StoreSquaresPortable(const double* times, int count, double* squares, std::uint8_t* unsure) {
    StoreSquares<Scalar>(times, count, squares, unsure);
}

void FitFullWindowsPortable(const Columns& in, int half, int from, int to, double* slopes,
                            std::uint8_t* unsure, bool sumsInRange) {
    if (sumsInRange) {
        FitFullWindows<Scalar, true>(in, half, from, to, slopes, unsure);
    } else {
        FitFullWindows<Scalar, false>(in, half, from, to, slopes, unsure);
    }
}

bool HasAvx2() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

bool HasAvx512() {
    return __builtin_cpu_supports("avx512f");
}

Build BuildFor(SlopeArithmetic arithmetic) {
    static const bool avx2 = HasAvx2();
    static const bool avx512 = HasAvx512();
    if (arithmetic == SlopeArithmetic::Best && avx512) {
        return Build::Avx512;
    }
    if ((arithmetic == SlopeArithmetic::Best || arithmetic == SlopeArithmetic::Avx2) && avx2) {
        return Build::Avx2;
    }
    return Build::Portable;
}

} // namespace korvelin::slope_kernel

namespace korvelin::conductance_kernel {

int FormPortable(const Constants& c, const Columns& in, int count, double* stored,
                 std::uint8_t* unsure) {
    return FormConductances<slope_kernel::Scalar>(c, in, count, stored, unsure);
}

} // namespace korvelin::conductance_kernel
