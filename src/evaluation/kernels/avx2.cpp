// The kernels on four doubles at a time, AVX2 with FMA. This file alone is built for those
// instructions; it runs only where builds.cpp finds them, and includes nothing but the
// intrinsics and the kernels, so that no shared inline function gets built with them.
#include <immintrin.h>

#include "evaluation/kernels/entries.h"

namespace korvelin::kernels {
namespace {

// Supplies the arithmetic, comparisons and bit operations that the slope and conductance templates
// are written on, and instantiates those templates into one table of function pointers. A mask is
// a register of doubles with whole lanes set or clear, so a comparison's result feeds the mask
// operations and Select directly, and StoreMask turns it into bytes at the end. The bit helpers
// reinterpret a register as 64-bit integers without converting values.
struct Avx2 {
    using D = __m256d;
    using M = __m256d; // all bits set in a lane for true
    static constexpr int Width = 4;

    [[gnu::always_inline]] static __m256i Bits(D x) { return _mm256_castpd_si256(x); }
    [[gnu::always_inline]] static D FromBits(__m256i b) { return _mm256_castsi256_pd(b); }
    [[gnu::always_inline]] static __m256i Int(long long v) { return _mm256_set1_epi64x(v); }

    [[gnu::always_inline]] static D Set(double x) { return _mm256_set1_pd(x); }
    [[gnu::always_inline]] static D Load(const double* p) { return _mm256_loadu_pd(p); }
    [[gnu::always_inline]] static void Store(double* p, D x) { _mm256_storeu_pd(p, x); }
    [[gnu::always_inline]] static void StoreMask(std::uint8_t* p, M m) {
        // Gathers the four sign bits, lane 0 lowest: lanes 0 and 2 true give 5, stored as 1, 0, 1,
        // 0.
        const int bits = _mm256_movemask_pd(m);
        for (int i = 0; i < Width; ++i) {
            p[i] = static_cast<std::uint8_t>((bits >> i) & 1);
        }
    }
    [[gnu::always_inline]] static M True() { return FromBits(Int(-1)); }
    [[gnu::always_inline]] static M False() { return _mm256_setzero_pd(); }

    [[gnu::always_inline]] static D Add(D a, D b) { return _mm256_add_pd(a, b); }
    [[gnu::always_inline]] static D Sub(D a, D b) { return _mm256_sub_pd(a, b); }
    [[gnu::always_inline]] static D Mul(D a, D b) { return _mm256_mul_pd(a, b); }
    [[gnu::always_inline]] static D Div(D a, D b) { return _mm256_div_pd(a, b); }
    // Flips the sign bit alone, so +0 becomes -0, which 0 - a would not give.
    [[gnu::always_inline]] static D Neg(D a) { return _mm256_xor_pd(a, Set(-0.0)); }
    // With c the rounded a b, this leaves the product's rounding error, which a separate multiply
    // and subtract would lose.
    [[gnu::always_inline]] static D Fms(D a, D b, D c) { return _mm256_fmsub_pd(a, b, c); }
    [[gnu::always_inline]] static D Abs(D a) { return _mm256_andnot_pd(Set(-0.0), a); }
    [[gnu::always_inline]] static D Max(D a, D b) {
        return _mm256_max_pd(a, b);
    } // b when either is NaN
    [[gnu::always_inline]] static D Min(D a, D b) { return _mm256_min_pd(a, b); }

    [[gnu::always_inline]] static M Le(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    [[gnu::always_inline]] static M Lt(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    [[gnu::always_inline]] static M Eq(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    [[gnu::always_inline]] static M NotEq(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_UQ); }
    [[gnu::always_inline]] static M NotLe(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_NLE_UQ); }
    [[gnu::always_inline]] static M And(M a, M b) { return _mm256_and_pd(a, b); }
    [[gnu::always_inline]] static M Or(M a, M b) { return _mm256_or_pd(a, b); }
    [[gnu::always_inline]] static M AndNot(M a, M b) {
        return _mm256_andnot_pd(a, b);
    } // b and not a
    // The blend takes its second operand where the mask's sign bit is set, hence b before a.
    [[gnu::always_inline]] static D Select(M m, D a, D b) { return _mm256_blendv_pd(b, a, m); }

    // Drops sign and mantissa: -12.0 gives 8.0, and 0 gives 0.
    [[gnu::always_inline]] static D ExponentPower(D x) {
        return _mm256_and_pd(x, FromBits(Int(0x7FF0000000000000)));
    }
    // Ignores sign and exponent, so 0 and infinity pass as powers of two do.
    [[gnu::always_inline]] static M MantissaZero(D x) {
        return FromBits(_mm256_cmpeq_epi64(_mm256_and_si256(Bits(x), Int(0x000FFFFFFFFFFFFF)),
                                           _mm256_setzero_si256()));
    }
    [[gnu::always_inline]] static M IsMidpoint(D x) {
        return FromBits(_mm256_cmpeq_epi64(_mm256_and_si256(Bits(x), Int(0x1FFF)), Int(0x1000)));
    }
    [[gnu::always_inline]] static D Round40(D x) {
        const __m256i b = Bits(x);
        const __m256i odd = _mm256_and_si256(_mm256_srli_epi64(b, 13), Int(1));
        // Bit 13 is the last one kept. A tail of 0x1000 carries into it only when it is odd
        // (0x1000 + 0xFFF + 1 = 0x2000), so ties go to even; 0x1001 carries either way.
        const __m256i up = _mm256_add_epi64(b, _mm256_add_epi64(Int(0xFFF), odd));
        return FromBits(_mm256_andnot_si256(Int(0x1FFF), up));
    }
};

} // namespace

// Without extern a namespace-scope const has internal linkage, and builds.cpp could not link to
// it.
extern const Entries Avx2Kernels = EntriesOf<Avx2>();

} // namespace korvelin::kernels
