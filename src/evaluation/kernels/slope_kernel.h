// The local slope fit in double arithmetic, lane by lane, giving the x87 fit's stored values
// bit for bit or saying that it cannot. Included only through entries.h, by the build files,
// each with its own lane type. Everything here is a template on the lane type, so that the
// files share no compiled function.
//
// Every stored value of the fit is x rounded to 64 bits and then to a Real's 40 bits, where x
// is a sum, a product, a quotient or c - (a b rounded to 64 bits) of Reals. Each is formed as
// hi + lo (+ a small known error) with error-free transformations (TwoSum; a product's error
// by fma), hi a double within 3/4 of a 53-bit unit of x, so that hi rounded to 40 bits is the
// stored value unless hi is a midpoint (README.md, invariant 3). A sum is taken only when it
// is exact in double (lo = 0): then x = hi. Everything else - hi a midpoint, an inexact sum, a
// value out of a Real's range or 0, a division by 0 - marks the lane unsure, and its fit is
// done again on the x87 path. Such lanes are rare on recorded data.
#pragma once

#include <cstdint>

#include "evaluation/kernels/lane_steps.h"
#include "evaluation/kernels/real_range.h"

namespace korvelin::slope_kernel {

// The inputs of one recording as contiguous doubles (each exactly a Real), padded at the end
// so that a full group of lanes may read past the last sample.
struct Columns {
    const double* Times;
    const double* Potentials;
    const double* Squares; // the stored squares of the times; NaN for one beyond a Real
};

using kernels::LargestReal;
using kernels::SmallestReal;

// Times and potentials within these bounds (or 0), in windows of at most MaxWindow samples,
// keep every sum of the windows inside a Real's range: none can overflow, and a sum that is
// not 0 is a multiple of 2^-89 (of a 40-bit number at least 2^-50; squares cannot cancel).
// Then the sums need no range check.
inline constexpr double SafeLargest = 0x1p50;
inline constexpr double SafeSmallest = 0x1p-50;
inline constexpr int MaxWindow = 1 << 20;

// Every step inlined: the lane values stay in registers through a whole fit.
#define KORVELIN_KERNEL_STEP [[gnu::always_inline]] inline

// `SumsInRange`: the recording is known to keep its sums in range (SafeLargest above).
template <lane_steps::Lanes K, bool SumsInRange> class Fit {
public:
    using D = typename K::D;
    using M = typename K::M;

    // a + b, for a sum of Reals that double holds exactly.
    KORVELIN_KERNEL_STEP D Sum(D a, D b) {
        D lo;
        const D hi = TwoSum(a, b, lo);
        Unsure(K::NotEq(lo, K::Set(0.0)));
        const D r = K::Round40(hi);
        if constexpr (!SumsInRange) {
            Stored(r);
        }
        return r;
    }

    // a b, within half a 53-bit unit of hi.
    KORVELIN_KERNEL_STEP D Product(D a, D b) { return Round(K::Mul(a, b), K::False()); }

    // a / b, within half a 53-bit unit of q.
    KORVELIN_KERNEL_STEP D Quotient(D a, D b) { return Round(K::Div(a, b), K::False()); }

    // c - (a b rounded to 64 bits).
    KORVELIN_KERNEL_STEP D SubtractRoundedProduct(D c, D a, D b) {
        const D p = K::Mul(a, b);
        D e = K::Fms(a, b, p);
        // a b = p + e; rounding e to the 64-bit grid of p's binade (ties to even, as p is
        // even there) gives the 64-bit product. Just below a power of two the grid is finer:
        // such a product is left to the x87 path.
        Unsure(K::AndNot(K::Eq(e, K::Set(0.0)), K::MantissaZero(p)));
        const D shifter = K::Mul(K::ExponentPower(p), K::Set(0x1.8p-11));
        e = K::Sub(K::Add(e, shifter), shifter);
        // x = c - p - e = hi + lo + d: s + sLo = c - p exactly, t = sLo - e within 2^-53 |t|,
        // hi + lo = s + t exactly with |lo| <= half a 53-bit unit of hi. With |t| <= |hi| / 4,
        // |d| <= 2^-55 |hi| < a quarter of a 53-bit unit: x lies within 3/4 of one from hi.
        D sLo, lo;
        const D s = TwoDifference(c, p, sLo);
        const D t = K::Sub(sLo, e);
        const D hi = TwoSum(s, t, lo);
        Unsure(K::NotLe(K::Mul(K::Abs(t), K::Set(4.0)), K::Abs(hi)));
        // x = hi exactly when lo = 0 and t was exact (sLo or e is 0, as after a cancellation,
        // where hi often has too few bits not to be a midpoint): then a midpoint is a tie.
        const D zero = K::Set(0.0);
        const M exact = K::And(K::Eq(lo, zero), K::Or(K::Eq(sLo, zero), K::Eq(e, zero)));
        return Round(hi, exact);
    }

    // c + (a b rounded to 64 bits).
    KORVELIN_KERNEL_STEP D AddRoundedProduct(D c, D a, D b) {
        return SubtractRoundedProduct(c, K::Neg(a), b);
    }

    // The fit over `width` samples from `first` (lane i starting at first + i): the stored
    // slope; Unsure() then marks the lanes that must be fitted again on the x87 path.
    KORVELIN_KERNEL_STEP D Slope(const Columns& in, int first, int width) {
        D t = K::Load(in.Times + first);
        D e = K::Load(in.Potentials + first);
        D sumTT = LoadSquare(in.Squares + first);
        D sumT = t;
        D sumE = e;
        D sumET = Product(e, t);
        if constexpr (!SumsInRange) {
            Stored(sumTT);
            Stored(sumT);
            Stored(sumE);
        }
        for (int m = first + 1; m < first + width; ++m) {
            t = K::Load(in.Times + m);
            e = K::Load(in.Potentials + m);
            sumTT = Sum(sumTT, LoadSquare(in.Squares + m));
            sumT = Sum(sumT, t);
            sumET = AddRoundedProduct(sumET, e, t);
            sumE = Sum(sumE, e);
        }
        return Eliminate(sumTT, sumT, sumET, K::Set(width), sumE);
    }

    // The lanes with a value that was not decided, or not a Real (too large, below the
    // smallest Real, or 0, which the x87 path forms as +0 whatever the signs).
    M Unsure() const {
        return K::Or(unsure_, K::Or(K::NotLe(largest_, K::Set(LargestReal)),
                                    K::Lt(smallest_, K::Set(SmallestReal))));
    }

private:
    KORVELIN_KERNEL_STEP void Unsure(M m) { unsure_ = K::Or(unsure_, m); }

    // The range of the stored values' magnitudes so far.
    KORVELIN_KERNEL_STEP void Stored(D r) {
        const D magnitude = K::Abs(r);
        largest_ = K::Max(magnitude, largest_); // a NaN keeps what was there
        smallest_ = K::Min(magnitude, smallest_);
    }

    KORVELIN_KERNEL_STEP D LoadSquare(const double* p) {
        const D square = K::Load(p);
        if constexpr (!SumsInRange) {
            Unsure(K::NotLe(K::Abs(square), K::Set(LargestReal))); // NaN: it did not fit
        }
        return square;
    }

    // The stored value of an x within 3/4 of a 53-bit unit of hi, `exact` where x = hi (a
    // midpoint then is a tie of the 40-bit rounding, as 64 bits hold hi).
    KORVELIN_KERNEL_STEP D Round(D hi, M exact) {
        Unsure(K::AndNot(exact, K::IsMidpoint(hi)));
        const D r = K::Round40(hi);
        Stored(r);
        return r;
    }

    KORVELIN_KERNEL_STEP static D TwoSum(D a, D b, D& lo) {
        return lane_steps::TwoSum<K>(a, b, lo);
    }
    KORVELIN_KERNEL_STEP static D TwoDifference(D a, D b, D& lo) {
        return lane_steps::TwoDifference<K>(a, b, lo);
    }

    // The Gauss-Jordan elimination of FitLocalSlope, step for step, with the pivot row chosen
    // lane by lane.
    KORVELIN_KERNEL_STEP D Eliminate(D s11, D s12, D s13, D s22, D s23) {
        const D s21 = s12;
        const M second = K::Le(K::Abs(s11), K::Abs(s21));
        const D p = K::Select(second, s21, s11);
        const D v2 = K::Select(second, s22, s12);
        const D v3 = K::Select(second, s23, s13);
        const D o1 = K::Select(second, s11, s21);
        const D o2 = K::Select(second, s12, s22);
        const D o3 = K::Select(second, s13, s23);
        Stored(p); // the pivot must not be 0
        const D p1 = Sum(p, K::Set(-1.0));
        const D f2 = Quotient(v2, p);
        const D r12 = SubtractRoundedProduct(v2, f2, p1);
        const D r22 = SubtractRoundedProduct(o2, f2, o1);
        const D f3 = Quotient(v3, p);
        const D r13 = SubtractRoundedProduct(v3, f3, p1);
        const D r23 = SubtractRoundedProduct(o3, f3, o1);
        const D f = Quotient(r23, r22); // r22 = 0 is out of range above
        const D slope = SubtractRoundedProduct(r13, f, r12);
        // The intercept r23 - f (r22 - 1) is only required to fit a Real: far inside the
        // range it surely does.
        const D intercept = K::Sub(r23, K::Mul(f, K::Sub(r22, K::Set(1.0))));
        Unsure(K::NotLe(K::Abs(intercept), K::Set(0x1p125)));
        return slope;
    }

    M unsure_ = K::False();
    D largest_ = K::Set(0.0);
    D smallest_ = K::Set(LargestReal);
};

#undef KORVELIN_KERNEL_STEP

// Two groups of K's lanes side by side, so that one fit works on both: a single fit is a long
// chain of dependent steps, and two independent chains keep the processor's units busy.
template <lane_steps::Lanes K> struct Pair {
    struct D {
        typename K::D A, B;
    };
    struct M {
        typename K::M A, B;
    };
    static constexpr int Width = 2 * K::Width;

#define KORVELIN_PAIR_STEP [[gnu::always_inline]] static
    KORVELIN_PAIR_STEP D Set(double x) {
        return {K::Set(x), K::Set(x)};
    }
    KORVELIN_PAIR_STEP D Load(const double* p) {
        return {K::Load(p), K::Load(p + K::Width)};
    }
    KORVELIN_PAIR_STEP void Store(double* p, D x) {
        K::Store(p, x.A);
        K::Store(p + K::Width, x.B);
    }
    KORVELIN_PAIR_STEP void StoreMask(std::uint8_t* p, M m) {
        K::StoreMask(p, m.A);
        K::StoreMask(p + K::Width, m.B);
    }
    KORVELIN_PAIR_STEP M True() {
        return {K::True(), K::True()};
    }
    KORVELIN_PAIR_STEP M False() {
        return {K::False(), K::False()};
    }
#define KORVELIN_PAIR_OF_1(R, Name)                                                                \
    KORVELIN_PAIR_STEP R Name(D a) {                                                               \
        return {K::Name(a.A), K::Name(a.B)};                                                       \
    }
#define KORVELIN_PAIR_OF_2(R, Name, T)                                                             \
    KORVELIN_PAIR_STEP R Name(T a, T b) {                                                          \
        return {K::Name(a.A, b.A), K::Name(a.B, b.B)};                                             \
    }
    KORVELIN_PAIR_OF_2(D, Add, D)
    KORVELIN_PAIR_OF_2(D, Sub, D)
    KORVELIN_PAIR_OF_2(D, Mul, D)
    KORVELIN_PAIR_OF_2(D, Div, D)
    KORVELIN_PAIR_OF_2(D, Max, D)
    KORVELIN_PAIR_OF_2(D, Min, D)
    KORVELIN_PAIR_OF_2(M, Le, D)
    KORVELIN_PAIR_OF_2(M, Lt, D)
    KORVELIN_PAIR_OF_2(M, Eq, D)
    KORVELIN_PAIR_OF_2(M, NotEq, D)
    KORVELIN_PAIR_OF_2(M, NotLe, D)
    KORVELIN_PAIR_OF_2(M, And, M)
    KORVELIN_PAIR_OF_2(M, Or, M)
    KORVELIN_PAIR_OF_2(M, AndNot, M)
    KORVELIN_PAIR_OF_1(D, Neg)
    KORVELIN_PAIR_OF_1(D, Abs)
    KORVELIN_PAIR_OF_1(D, ExponentPower)
    KORVELIN_PAIR_OF_1(M, MantissaZero)
    KORVELIN_PAIR_OF_1(M, IsMidpoint)
    KORVELIN_PAIR_OF_1(D, Round40)
#undef KORVELIN_PAIR_OF_1
#undef KORVELIN_PAIR_OF_2
    KORVELIN_PAIR_STEP D Fms(D a, D b, D c) {
        return {K::Fms(a.A, b.A, c.A), K::Fms(a.B, b.B, c.B)};
    }
    KORVELIN_PAIR_STEP D Select(M m, D a, D b) {
        return {K::Select(m.A, a.A, b.A), K::Select(m.B, a.B, b.B)};
    }
#undef KORVELIN_PAIR_STEP
};

// The stored squares of `count` times, NaN where the square does not fit a Real; `unsure`
// gets 1 where the x87 path must form it.
template <lane_steps::Lanes K>
void StoreSquares(const double* times, int count, double* squares, std::uint8_t* unsure) {
    for (int k = 0; k < count; k += K::Width) { // the last group may run into the padding
        Fit<K, false> fit;
        const typename K::D t = K::Load(times + k);
        K::Store(squares + k, fit.Product(t, t));
        K::StoreMask(unsure + k, fit.Unsure());
    }
}

// Full windows of 2 half + 1 samples for k = from .. to - 1 (in groups of K::Width; the last
// group may run past `to`, into the padding), starting at k - half.
template <lane_steps::Lanes K, bool SumsInRange>
void FitFullWindowsIn(const Columns& in, int half, int from, int to, double* slopes,
                      std::uint8_t* unsure) {
    for (int k = from; k < to; k += K::Width) {
        Fit<K, SumsInRange> fit;
        K::Store(slopes + k, fit.Slope(in, k - half, 2 * half + 1));
        K::StoreMask(unsure + k, fit.Unsure());
    }
}

template <lane_steps::Lanes K>
void FitFullWindows(const Columns& in, int half, int from, int to, double* slopes,
                    std::uint8_t* unsure, bool sumsInRange) {
    if (sumsInRange) {
        FitFullWindowsIn<K, true>(in, half, from, to, slopes, unsure);
    } else {
        FitFullWindowsIn<K, false>(in, half, from, to, slopes, unsure);
    }
}

} // namespace korvelin::slope_kernel
