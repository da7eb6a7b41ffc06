// ComputeAverages: mean and sample standard deviation of potential and conductance over the
// samples between two picked points.
#pragma once

#include <optional>
#include <string>

#include "document/document.h"
#include "evaluation/kernels/average_sums.h"

namespace korvelin {

// Over samples min(first, second) .. max(first, second), both included: two passes with the
// sums, the means and the deviations stored as Reals, the divisor n - 1 for the deviations.
// The text is "meanE±sdE unitE,  meanG±sdG unitG" with each number in its axis's display
// unit and decimals, in Windows ANSI ("±" is the byte 0xB1), e.g. "12.3±0.5 mV,  1.234±0.012 nS".
//
// Empty when the two indexes are equal or outside the samples, or when a sum or a result
// does not fit a Real (only absurd values in a file can do that).
std::optional<std::string> ComputeAverages(const Measurement& doc, int first, int second);

// The same evaluation with its stored values, for tables: the number of samples, the means
// and deviations in volts and siemens, and the text above. The sums in double arithmetic
// give the same values as in x87 arithmetic, bit for bit; `counts` gets their steps.
struct AverageValues {
    int Count = 0;
    Real PotentialMean;
    Real PotentialDeviation;
    Real ConductanceMean;
    Real ConductanceDeviation;
    std::string Text;
};
std::optional<AverageValues>
ComputeAverageValues(const Measurement& doc, int first, int second,
                     AverageArithmetic arithmetic = AverageArithmetic::Double,
                     AverageStepCounts* counts = nullptr);

} // namespace korvelin
