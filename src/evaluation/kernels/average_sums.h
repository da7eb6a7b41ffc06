// The sums of the averages: the sum of the samples' values and the sum of their squared
// deviations from the mean, each step stored as a Real. The x87 path forms each step in
// extended precision and rounds it to a Real; the double path forms the same Real with
// error-free transformations, and hands a step to the x87 path where it cannot decide it.
#pragma once

#include <cstdint>
#include <span>

#include "document/sample.h"

namespace korvelin {

// Which arithmetic forms the sums; both give the same stored values, bit for bit.
enum class AverageArithmetic { Double, X87 };

// How many steps the double path decided, and how many it left to the x87 path (a result
// too near a rounding boundary, or a difference from the mean that a double cannot hold).
struct AverageStepCounts {
    std::int64_t Fast = 0;
    std::int64_t FellBack = 0;
};

// A pair of sums, or of means, of the potentials and the conductances (Reals' values).
struct PotentialAndConductance {
    double Potential = 0;
    double Conductance = 0;
};

// One step of each sum: `sum` becomes the Real nearest to sum + value, or to squares +
// (mean - value)^2 with the difference and the square rounded to 64 bits; false, leaving it
// unspecified, when the result does not fit a Real. The arguments are Reals' values.
bool AddStoredValue(double& sum, double value, AverageArithmetic arithmetic,
                    AverageStepCounts* counts = nullptr);
bool AddStoredSquare(double& squares, double mean, double value, AverageArithmetic arithmetic,
                     AverageStepCounts* counts = nullptr);

// The two passes over every sample of `stretch`: false as soon as a sum does not fit a Real.
bool SumValues(std::span<const Sample> stretch, PotentialAndConductance& sums,
               AverageArithmetic arithmetic, AverageStepCounts* counts = nullptr);
bool SumSquaredDeviations(std::span<const Sample> stretch, PotentialAndConductance means,
                          PotentialAndConductance& squares, AverageArithmetic arithmetic,
                          AverageStepCounts* counts = nullptr);

} // namespace korvelin
