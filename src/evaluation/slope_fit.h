// FitLocalSlope: the least-squares slope of potential against time over a window of samples.
#pragma once

#include <span>
#include <vector>

#include "document/sample.h"
#include "numeric/extended.h"
#include "numeric/real.h"

namespace korvelin {

// Fits E = a t + b through samples first to last (inclusive, both inside `samples`) and
// writes the slope a in volts per second. The normal equations are solved by Gauss-Jordan
// elimination with partial pivoting, in a fixed order of operations, every stored element
// rounded to a Real, so that the slope is the same to the last bit on every machine.
//
// Fails, leaving `slope` alone, when a pivot is exactly 0 (all times of the window equal,
// for one) or when a sum or an element of the elimination does not fit a Real.
bool FitLocalSlope(std::span<const Sample> samples, int first, int last, Real& slope);
// The same slope as the Extended it is stored in, for loops that keep their values so.
bool FitLocalSlope(std::span<const Sample> samples, int first, int last, Extended& slope);

// A time's square as the fit stores it before adding it; NaN for one too large for a Real,
// which then fails every fit that adds it.
Extended StoredSquare(Extended t);

// FitLocalSlope over one recording again and again, as the conductance run does: the stored
// squares of the times are formed once instead of in every window. Same slopes, bit for bit.
// The samples must outlive the fitter and keep their times.
class LocalSlopeFitter {
public:
    explicit LocalSlopeFitter(std::span<const Sample> samples); // allocates
    // The same on the stored squares of the times already formed (StoredSquare of each, as
    // doubles), which must outlive the fitter.
    LocalSlopeFitter(std::span<const Sample> samples, std::span<const double> squares);
    bool Fit(int first, int last, Extended& slope) const;

private:
    std::span<const Sample> samples_;
    std::vector<double> ownSquares_;
    std::span<const double> squares_;
};

} // namespace korvelin
