// FitLocalSlope: the least-squares slope of potential against time over a window of samples.
#pragma once

#include <span>

#include "document/sample.h"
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

} // namespace korvelin
