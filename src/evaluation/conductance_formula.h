// The conductance formula of the run, G = (I / E - 1 / R) x (1 - a / s) in this order, each step
// in Extended, stored as a Real: one sample at a time in x87, and many at once in double
// arithmetic that gives the same Reals bit for bit.
#pragma once

#include <span>

#include "evaluation/local_slopes.h"
#include "numeric/extended.h"
#include "numeric/real.h"

namespace korvelin {

// What every sample of a run shares: I, R and 1 / R (formed once: the same value every time;
// 0 when R is 0).
struct ConductanceFormula {
    ConductanceFormula(Real current, Real resistance);
    Extended Current;
    Extended Resistance;
    Extended Leak;
};

// The stored G of potential E, local slope a and clamped reference slope s (Reals' values). E = 0
// and R = 0 would divide by zero: those samples get 0, as does a G beyond a Real.
double StoredConductance(const ConductanceFormula& formula, Extended e, Extended a, Extended s);

// The stored G of sample k for k = 0 .. stored.size() - 1, the same values as above; `arithmetic`
// chooses the build as for the local slopes (X87: the formula above alone). Returns how many the
// double arithmetic could not decide and left to the x87 formula; the few samples after the last
// full group of lanes take it too, and count as neither.
int StoreConductances(const ConductanceFormula& formula, std::span<const double> potentials,
                      std::span<const double> slopes, std::span<const double> references,
                      std::span<double> stored, SlopeArithmetic arithmetic = SlopeArithmetic::Best);

} // namespace korvelin
