// FitLocalSlope: normal equations, then Gauss-Jordan elimination with partial pivoting.
#include "evaluation/slope_fit.h"

#include <cmath>
#include <limits>

#include "evaluation/kernels/real_store.h"

namespace korvelin {
namespace {

// The normal equations with their right-hand side:
//   s11 a + s12 b = s13      (s11 = sum t^2, s12 = sum t, s13 = sum E t)
//   s21 a + s22 b = s23      (s21 = sum t,   s22 = count, s23 = sum E)
struct Rows {
    Extended s11, s12, s13;
    Extended s21, s22, s23;
};

template <class Square>
bool AddSums(std::span<const Sample> samples, int first, int last, Square square, Rows& a) {
    // s12 and s21 are the same sum formed by the same steps: it is kept once.
    Extended sumTT = 0;
    Extended sumT = 0;
    Extended sumET = 0;
    Extended sumE = 0;
    for (int m = first; m <= last; ++m) {
        const Extended t = samples[m].Time;
        const Extended e = samples[m].Potential;
        if (!StoreReal(sumTT + square(m, t), sumTT) || !StoreReal(sumT + t, sumT) ||
            !StoreReal(sumET + e * t, sumET) || !StoreReal(sumE + e, sumE)) {
            return false;
        }
    }
    a = Rows{sumTT, sumT, sumET, sumT, Extended(last - first + 1), sumE};
    return true;
}

bool InWindow(std::span<const Sample> samples, int first, int last) {
    return first >= 0 && last < static_cast<int>(samples.size()) && first <= last;
}

// Gauss-Jordan elimination with partial pivoting, written out for two rows. Column 1: the
// pivot P is the larger of |s11| and |s21|, the later row on equal sizes. The pivot row
// moves to row 1, where its first element becomes P - 1 and each further element v becomes
// v - f (P - 1) with f = v / P, which is v / P up to rounding: the row is normalised and,
// with the same f, the other row eliminated, in one pass. Column 2 repeats this on row 2.
// Every element and every f is stored as a Real; the slope ends in s13, the intercept in
// s23 (formed, and like every element required to fit a Real, though nobody reads it).
bool Eliminate(Rows& a, Extended& slope) {
    const bool second = std::fabs(a.s21) >= std::fabs(a.s11);
    const Extended p = second ? a.s21 : a.s11;
    if (p == 0) {
        return false;
    }
    const Extended v2 = second ? a.s22 : a.s12;
    const Extended v3 = second ? a.s23 : a.s13;
    const Extended o1 = second ? a.s11 : a.s21; // the other row
    const Extended o2 = second ? a.s12 : a.s22;
    const Extended o3 = second ? a.s13 : a.s23;
    Extended p1 = 0, f2 = 0, f3 = 0, r12 = 0, r13 = 0, r22 = 0, r23 = 0;
    if (!StoreReal(p - 1, p1) || !StoreReal(v2 / p, f2) || !StoreReal(v2 - f2 * p1, r12) ||
        !StoreReal(o2 - f2 * o1, r22) || !StoreReal(v3 / p, f3) || !StoreReal(v3 - f3 * p1, r13) ||
        !StoreReal(o3 - f3 * o1, r23)) {
        return false;
    }
    if (r22 == 0) {
        return false;
    }
    Extended q1 = 0, f = 0, a13 = 0, intercept = 0;
    if (!StoreReal(r22 - 1, q1) || !StoreReal(r23 / r22, f) || !StoreReal(r13 - f * r12, a13) ||
        !StoreReal(r23 - f * q1, intercept)) {
        return false;
    }
    slope = a13;
    return true;
}

} // namespace

Extended StoredSquare(Extended t) {
    Extended tt = std::numeric_limits<Extended>::quiet_NaN();
    StoreReal(t * t, tt);
    return tt;
}

bool FitLocalSlope(std::span<const Sample> samples, int first, int last, Extended& slope) {
    Rows a{};
    return InWindow(samples, first, last) &&
           AddSums(
               samples, first, last, [](int, Extended t) { return StoredSquare(t); }, a) &&
           Eliminate(a, slope);
}

bool FitLocalSlope(std::span<const Sample> samples, int first, int last, Real& slope) {
    Extended value = 0;
    if (!FitLocalSlope(samples, first, last, value)) {
        return false;
    }
    slope = Real::Make(value); // already a Real's value
    return true;
}

} // namespace korvelin

namespace korvelin {

LocalSlopeFitter::LocalSlopeFitter(std::span<const Sample> samples) : samples_(samples) {
    ownSquares_.reserve(samples.size());
    for (const Sample& s : samples) {
        ownSquares_.push_back(static_cast<double>(StoredSquare(s.Time))); // a Real, or NaN
    }
    squares_ = ownSquares_;
}

LocalSlopeFitter::LocalSlopeFitter(std::span<const Sample> samples, std::span<const double> squares)
    : samples_(samples), squares_(squares) {}

bool LocalSlopeFitter::Fit(int first, int last, Extended& slope) const {
    Rows a{};
    return InWindow(samples_, first, last) &&
           AddSums(
               samples_, first, last, [this](int m, Extended) { return Extended(squares_[m]); },
               a) &&
           Eliminate(a, slope);
}

} // namespace korvelin
