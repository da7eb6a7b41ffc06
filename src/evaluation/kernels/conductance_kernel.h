// The conductance formula in double arithmetic, lane by lane, giving the stored value of the
// x87 formula bit for bit or saying that it cannot. Included only through entries.h, by the
// build files, each with its own lane type (see slope_kernel.h).
//
// The x87 formula rounds five times to 64 bits: q1 = I / E, d1 = q1 - L (L = 1 / R as x87
// formed it), q2 = a / s, d2 = 1 - q2, g = d1 d2; then g is rounded to a Real's 40 bits. Here
// D1 = I / E - L and D2 = 1 - a / s are formed to about 100 bits (a quotient's remainder by
// fma, sums by TwoSum), and their product G with them. With u = 2^-64 and X = (|I / E| + |D1|)
// (|a / s| + |D2|), the five roundings keep g within 4 u X of G (3 u X and terms of u^2 X), and
// G's own error is far below u X. So where no 40-bit midpoint lies within that distance (and
// the double rounding of G, widened a little) of G, g rounds to the same Real as G does. A
// value that cannot be decided that way, 0 (E = 0, or a / s = 1), or one near the end of a
// Real's range marks the lane unsure; the caller forms it with the x87 formula.
#pragma once

#include <cstdint>

#include "evaluation/kernels/lane_steps.h"

namespace korvelin::conductance_kernel {

// What every sample of a run shares: the current I (a Real) and 1 / R as x87 formed it, as a
// sum of two doubles (exact: the 64 bits of the Extended fit in two).
struct Constants {
    double Current;
    double LeakHigh;
    double LeakLow;
};

// Each sample's potential E, local slope a and clamped reference slope s (all Reals).
struct Columns {
    const double* Potentials;
    const double* Slopes;
    const double* References;
};

template <lane_steps::Lanes K> struct Formula {
    using D = typename K::D;
    using M = typename K::M;

    // a / b as q + c, within 2^-104 |a / b|: a - q b is exact (q is the rounded quotient).
    [[gnu::always_inline]] static D Quotient(D a, D b, D& c) {
        const D q = K::Div(a, b);
        c = K::Div(K::Neg(K::Fms(q, b, a)), b);
        return q;
    }

    // (qHigh + qLow) - (mHigh + mLow) as hi + lo, within 2^-102 (|q| + |m|).
    [[gnu::always_inline]] static D Difference(D qHigh, D qLow, D mHigh, D mLow, D& lo) {
        D error;
        const D s = lane_steps::TwoDifference<K>(qHigh, mHigh, error);
        const D t = K::Sub(K::Add(error, qLow), mLow);
        return lane_steps::TwoSum<K>(s, t, lo);
    }

    // The stored conductance of the lanes; `unsure` marks those left to the x87 formula.
    [[gnu::always_inline]] static D Stored(const Constants& c, D e, D a, D s, M& unsure) {
        D c1, c2, l1, l2;
        const D q1 = Quotient(K::Set(c.Current), e, c1);
        const D d1 = Difference(q1, c1, K::Set(c.LeakHigh), K::Set(c.LeakLow), l1);
        const D q2 = Quotient(a, s, c2);
        const D d2 = Difference(K::Set(1.0), K::Set(0.0), q2, c2, l2);
        const D g = K::Mul(d1, d2);
        const D gLow = K::Add(K::Fms(d1, d2, g), K::Add(K::Mul(d1, l2), K::Mul(l1, d2)));
        const D bound = K::Mul(K::Set(0x1p-62), K::Mul(K::Add(K::Abs(q1), K::Abs(d1)),
                                                       K::Add(K::Abs(q2), K::Abs(d2))));
        const D width = K::Add(K::Add(bound, K::Abs(gLow)), K::Mul(K::Abs(g), K::Set(0x1p-51)));
        const D low = K::Sub(g, width);
        const D high = K::Add(g, width);
        const D rounded = K::Round40(low);
        const M undecided = K::Or(K::NotEq(rounded, K::Round40(high)),
                                  K::Or(K::IsMidpoint(low), K::IsMidpoint(high)));
        const D magnitude = K::Abs(g);
        const M outOfRange =
            K::Or(K::NotLe(magnitude, K::Set(0x1p120)), K::Lt(magnitude, K::Set(0x1p-120)));
        // G is exactly 0 where E = 0 (the formula's own 0) or a = s (1 - a / s = 0), and the
        // x87 formula stores +0 whatever the signs.
        const M zero = K::Or(K::Eq(e, K::Set(0.0)), K::Eq(a, s));
        unsure = K::AndNot(zero, K::Or(undecided, outOfRange));
        return K::Select(zero, K::Set(0.0), rounded);
    }
};

// Conductances of the samples in full groups of lanes from 0; returns how many that is.
template <lane_steps::Lanes K>
int FormConductances(const Constants& c, const Columns& in, int count, double* stored,
                     std::uint8_t* unsure) {
    const int full = count - count % K::Width;
    for (int k = 0; k < full; k += K::Width) {
        typename K::M notDecided;
        K::Store(stored + k,
                 Formula<K>::Stored(c, K::Load(in.Potentials + k), K::Load(in.Slopes + k),
                                    K::Load(in.References + k), notDecided));
        K::StoreMask(unsure + k, notDecided);
    }
    return full;
}

} // namespace korvelin::conductance_kernel
