// The kernels on eight doubles at a time, AVX-512 (F), the slope fit on two groups side by side.
// This file alone is built for those instructions; it runs only where builds.cpp finds them, and
// includes nothing but the intrinsics and the kernels, so that no shared inline function gets
// built with them.
#include <immintrin.h>

// g++ 12 takes the undefined source operand inside its AVX-512 intrinsics for an
// uninitialised variable once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "evaluation/kernels/entries.h"

namespace korvelin::kernels {
namespace {

struct Avx512 {
    using D = __m512d;
    using M = __mmask8; // a bit per lane
    static constexpr int Width = 8;

    [[gnu::always_inline]] static __m512i Bits(D x) { return _mm512_castpd_si512(x); }
    [[gnu::always_inline]] static D FromBits(__m512i b) { return _mm512_castsi512_pd(b); }
    [[gnu::always_inline]] static __m512i Int(long long v) { return _mm512_set1_epi64(v); }

    [[gnu::always_inline]] static D Set(double x) { return _mm512_set1_pd(x); }
    [[gnu::always_inline]] static D Load(const double* p) { return _mm512_loadu_pd(p); }
    [[gnu::always_inline]] static void Store(double* p, D x) { _mm512_storeu_pd(p, x); }
    [[gnu::always_inline]] static void StoreMask(std::uint8_t* p, M m) {
        for (int i = 0; i < Width; ++i) {
            p[i] = static_cast<std::uint8_t>((m >> i) & 1);
        }
    }
    [[gnu::always_inline]] static M True() { return 0xFF; }
    [[gnu::always_inline]] static M False() { return 0; }

    [[gnu::always_inline]] static D Add(D a, D b) { return _mm512_add_pd(a, b); }
    [[gnu::always_inline]] static D Sub(D a, D b) { return _mm512_sub_pd(a, b); }
    [[gnu::always_inline]] static D Mul(D a, D b) { return _mm512_mul_pd(a, b); }
    [[gnu::always_inline]] static D Div(D a, D b) { return _mm512_div_pd(a, b); }
    [[gnu::always_inline]] static D Neg(D a) {
        return FromBits(_mm512_xor_si512(Bits(a), Int(static_cast<long long>(1ULL << 63))));
    }
    [[gnu::always_inline]] static D Fms(D a, D b, D c) { return _mm512_fmsub_pd(a, b, c); }
    [[gnu::always_inline]] static D Abs(D a) {
        return FromBits(_mm512_and_si512(Bits(a), Int(0x7FFFFFFFFFFFFFFF)));
    }
    [[gnu::always_inline]] static D Max(D a, D b) { return _mm512_max_pd(a, b); } // b on NaN
    [[gnu::always_inline]] static D Min(D a, D b) { return _mm512_min_pd(a, b); }

    [[gnu::always_inline]] static M Le(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    [[gnu::always_inline]] static M Lt(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    [[gnu::always_inline]] static M Eq(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
    [[gnu::always_inline]] static M NotEq(D a, D b) {
        return _mm512_cmp_pd_mask(a, b, _CMP_NEQ_UQ);
    }
    [[gnu::always_inline]] static M NotLe(D a, D b) {
        return _mm512_cmp_pd_mask(a, b, _CMP_NLE_UQ);
    }
    [[gnu::always_inline]] static M And(M a, M b) { return static_cast<M>(a & b); }
    [[gnu::always_inline]] static M Or(M a, M b) { return static_cast<M>(a | b); }
    [[gnu::always_inline]] static M AndNot(M a, M b) { return static_cast<M>(~a & b); }
    [[gnu::always_inline]] static D Select(M m, D a, D b) { return _mm512_mask_blend_pd(m, b, a); }

    [[gnu::always_inline]] static D ExponentPower(D x) {
        return FromBits(_mm512_and_si512(Bits(x), Int(0x7FF0000000000000)));
    }
    [[gnu::always_inline]] static M MantissaZero(D x) {
        return _mm512_cmpeq_epi64_mask(_mm512_and_si512(Bits(x), Int(0x000FFFFFFFFFFFFF)),
                                       _mm512_setzero_si512());
    }
    [[gnu::always_inline]] static M IsMidpoint(D x) {
        return _mm512_cmpeq_epi64_mask(_mm512_and_si512(Bits(x), Int(0x1FFF)), Int(0x1000));
    }
    [[gnu::always_inline]] static D Round40(D x) {
        const __m512i b = Bits(x);
        const __m512i odd = _mm512_and_si512(_mm512_srli_epi64(b, 13), Int(1));
        const __m512i up = _mm512_add_epi64(b, _mm512_add_epi64(Int(0xFFF), odd));
        return FromBits(_mm512_andnot_si512(Int(0x1FFF), up));
    }
};

} // namespace

extern const Entries Avx512Kernels = EntriesOf<Avx512, slope_kernel::Pair<Avx512>>();

} // namespace korvelin::kernels
