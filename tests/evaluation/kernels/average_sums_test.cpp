// The sums of the averages in double arithmetic against the x87 arithmetic: the same stored
// value, or the same refusal, at every step and for whole stretches.
#include "evaluation/kernels/average_sums.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "evaluation/averages.h"
#include "evaluation/kernels/real_store.h"

namespace korvelin {
namespace {

constexpr double Largest = static_cast<double>(RealLargest);
constexpr double Smallest = static_cast<double>(RealSmallest);

std::uint64_t Bits(double x) {
    return std::bit_cast<std::uint64_t>(x);
}

struct StepResult {
    bool Fits = false;
    double Stored = 0;
    std::int64_t FellBack = 0;
};

StepResult SumStep(double sum, double value, AverageArithmetic arithmetic) {
    AverageStepCounts counts;
    StepResult r;
    r.Fits = AddStoredValue(sum, value, arithmetic, &counts);
    r.Stored = sum;
    r.FellBack = counts.FellBack;
    return r;
}

StepResult SquareStep(double squares, double mean, double value, AverageArithmetic arithmetic) {
    AverageStepCounts counts;
    StepResult r;
    r.Fits = AddStoredSquare(squares, mean, value, arithmetic, &counts);
    r.Stored = squares;
    r.FellBack = counts.FellBack;
    return r;
}

// The double step gives the x87 step's refusal, or its stored value to the bit (so +0, never
// -0); returns how many steps fell back.
std::int64_t ExpectSameStep(const StepResult& fast, const StepResult& x87) {
    EXPECT_EQ(fast.Fits, x87.Fits);
    if (fast.Fits && x87.Fits) {
        EXPECT_EQ(Bits(fast.Stored), Bits(x87.Stored)) << fast.Stored << " " << x87.Stored;
    }
    return fast.FellBack;
}

std::int64_t ExpectSameSum(double sum, double value) {
    return ExpectSameStep(SumStep(sum, value, AverageArithmetic::Double),
                          SumStep(sum, value, AverageArithmetic::X87));
}

std::int64_t ExpectSameSquare(double squares, double mean, double value) {
    return ExpectSameStep(SquareStep(squares, mean, value, AverageArithmetic::Double),
                          SquareStep(squares, mean, value, AverageArithmetic::X87));
}

TEST(AverageSums, SumStepsAtTiesNearTiesAndBothEnds) {
    struct Case {
        const char* What;
        double Sum, Value;
        bool FallsBack;
    };
    const Case cases[] = {
        {"exact tie, to even below", 1, 0x1p-40, false},
        {"exact tie, to even above", 1 + 0x1p-39, 0x1p-40, false},
        {"just above a tie, beyond 64 bits", 1, 0x1p-40 + 0x1p-79, true},
        {"just below a tie, beyond 64 bits", 1, 0x1p-40 - 0x1p-80, true},
        {"just above a tie, within 64 bits", 1, 0x1p-40 + 0x1p-62, true},
        {"cancellation to 0", 0.3, -0.3, false},
        {"-0 plus -0 is +0", -0.0, -0.0, false},
        {"0 plus -0", 0, -0.0, false},
        {"cancellation below the smallest Real", Smallest * (1 + 0x1p-39), -Smallest, false},
        {"the smallest Real stays", 0, Smallest, false},
        {"overflow of the sum", Largest, Largest, false},
        {"a tie above the largest Real", Largest, 0x1p86, false},
        {"just below that tie", Largest, 0x1p86 - 0x1p47, true},
        {"mixed signs, wide exponents", 0x1.23456789ap100, -0x1.fedcba987p-100, false},
        {"a small sum and a large value", 0x1.5p-120, -0x1.8p120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(ExpectSameSum(c.Sum, c.Value), c.FallsBack ? 1 : 0);
    }
    // Stored as the x87 path stores them: ties to even, and the double rounding at 64 bits.
    EXPECT_EQ(SumStep(1, 0x1p-40, AverageArithmetic::Double).Stored, 1);
    EXPECT_EQ(SumStep(1, 0x1p-40 + 0x1p-79, AverageArithmetic::Double).Stored, 1);
    EXPECT_EQ(SumStep(1, 0x1p-40 + 0x1p-62, AverageArithmetic::Double).Stored, 1 + 0x1p-39);
    EXPECT_EQ(Bits(SumStep(-0.0, -0.0, AverageArithmetic::Double).Stored), 0u);
}

TEST(AverageSums, SquareStepsAtTiesNearTiesAndBothEnds) {
    struct Case {
        const char* What;
        double Squares, Mean, Value;
        bool FallsBack;
    };
    const Case cases[] = {
        {"no deviation", 0.25, 0.1, 0.1, false},
        {"the first square", 0, 0.1, 0.3, false},
        {"a square as large as the sum", 0x1p-20, 0x1p-10, 0, false},
        {"exact tie of the sum", 1, 0x1p-20, 0, false},
        {"near-tie: the square's 64-bit rounding decides", 1, 0x1p-20 + 0x1p-59, 0, true},
        {"a difference beyond 53 bits", 1, 1, 0x1p-60, true},
        {"a difference of 53 bits", 0, 1, -0x1p-52, false},
        {"a square beyond 53 bits rounded at 64", 0, 1 + 0x1p-39, 0, false},
        {"a square below the smallest Real", 0, Smallest, 0, false},
        {"a tiny square added to 1", 1, Smallest, 0, false},
        {"overflow of the square", 0, 0x1p100, -0x1p100, false},
        {"overflow of the sum", Largest, 0x1p63, 0, false},
        {"negative mean and value", 2.5, -0x1.3p-5, -0x1.7p-5, false},
        // A deviation of 40 bits, whose square needs 80: the sum lies within a unit of a
        // 40-bit midpoint, and only the square's exact error puts it on the right side.
        {"a wide square next to a midpoint", 0x1.fd41632dd6p-25, 0x1.f32e89baecp+0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(ExpectSameSquare(c.Squares, c.Mean, c.Value), c.FallsBack ? 1 : 0);
    }
}

// A random Real: 40 random significant bits, an exponent in [lowest, highest], either sign.
double RandomReal(std::mt19937_64& random, int lowest, int highest) {
    const std::uint64_t significand = (random() >> 25) | (std::uint64_t{1} << 39);
    const int exponent = std::uniform_int_distribution<int>(lowest, highest)(random);
    const double x = std::ldexp(static_cast<double>(significand), exponent - 39);
    return (random() & 1) != 0 ? -x : x;
}

// The Real nearest to x, as the x87 path stores it (x within a Real's range).
double NearestReal(double x) {
    Extended stored = 0;
    return StoreReal(x, stored) ? static_cast<double>(stored) : 0;
}

// Values a few 40-bit units of `value` from one that takes `sum` to a 40-bit midpoint, so
// that the sum lands on a midpoint, next to one or exactly between two.
double NearMidpoint(std::mt19937_64& random, double sum, double value) {
    const double target = NearestReal(sum + value);
    if (target == 0) {
        return value;
    }
    const double midpoint = target + std::ldexp(1.0, std::ilogb(target) - 40);
    const double toMidpoint = NearestReal(midpoint - sum);
    if (toMidpoint == 0) {
        return value;
    }
    const int exponent = std::ilogb(toMidpoint) - 39;
    const auto units = std::uniform_int_distribution<int>(-2, 2)(random);
    return NearestReal(toMidpoint + std::ldexp(units, exponent));
}

TEST(AverageSums, RandomStepsAgreeWithTheX87Path) {
    std::mt19937_64 random(22);
    std::int64_t fellBack = 0;
    for (int k = 0; k < 600000; ++k) { // 1.2 million steps
        // Exponents from the whole range, close to each other, and sums landing at midpoints.
        const int spread = k % 3 == 0 ? 254 : 30;
        const int base = std::uniform_int_distribution<int>(-128, 126 - spread)(random);
        const double sum = RandomReal(random, base, base + spread);
        double value = RandomReal(random, base, base + spread);
        if (k % 3 == 2) {
            value = NearMidpoint(random, sum, value);
        }
        fellBack += ExpectSameSum(sum, value);

        // Squares: values near the mean, a sum of squares near their size, and sums of
        // squares that land at midpoints.
        const double mean = RandomReal(random, base, base + spread);
        const double deviation = RandomReal(random, base - 40, base + 2);
        const double sample = NearestReal(mean + deviation);
        const double d = mean - sample;
        const int squareExponent = d == 0 ? -140 : std::ilogb(d * d);
        double squares = std::fabs(RandomReal(random, squareExponent, squareExponent + 12));
        if (k % 3 == 2 && squareExponent < 120) {
            squares = std::fabs(NearMidpoint(random, d * d, squares));
        }
        fellBack += ExpectSameSquare(std::fabs(NearestReal(squares)), mean, sample);
        if (::testing::Test::HasFailure()) {
            FAIL() << "step " << k << ": sum " << sum << " + " << value << "; squares " << squares
                   << " mean " << mean << " value " << sample;
        }
    }
    EXPECT_GT(fellBack, 0); // the near-midpoint cases reach the x87 steps
}

// The whole averages of a stretch: the same stored values and text in both arithmetics.
void ExpectSameAverages(const Document& doc, int first, int second) {
    const auto fast = ComputeAverageValues(doc, first, second, AverageArithmetic::Double);
    const auto x87 = ComputeAverageValues(doc, first, second, AverageArithmetic::X87);
    ASSERT_EQ(fast.has_value(), x87.has_value());
    if (fast) {
        EXPECT_EQ(fast->PotentialMean, x87->PotentialMean);
        EXPECT_EQ(fast->PotentialDeviation, x87->PotentialDeviation);
        EXPECT_EQ(fast->ConductanceMean, x87->ConductanceMean);
        EXPECT_EQ(fast->ConductanceDeviation, x87->ConductanceDeviation);
        EXPECT_EQ(fast->Text, x87->Text);
    }
}

TEST(AverageSums, WholeStretchesAgreeWithTheX87Path) {
    std::mt19937_64 random(2026);
    // Recorded-like stretches (potentials near -50 mV with noise, conductances of nS or 0),
    // stretches of wide exponents, and stretches whose sums overflow.
    const auto stretch = [&](int kind) {
        Document doc;
        for (int k = 0; k < 2000; ++k) {
            double e = 0;
            double g = 0;
            if (kind == 0) {
                e = NearestReal(-0.05 + 0.0004 * RandomReal(random, -1, -1));
                g = k % 7 == 0 ? 0 : std::fabs(RandomReal(random, -31, -28));
            } else if (kind == 1) {
                e = RandomReal(random, -128, 60);
                g = RandomReal(random, -60, -40);
            } else {
                e = std::fabs(RandomReal(random, 110, 126));
                g = RandomReal(random, 50, 70);
            }
            doc.Samples.push_back(Sample{Real(), Real::FromExact(e), Real::FromExact(g)});
        }
        return doc;
    };
    for (int kind = 0; kind < 3; ++kind) {
        const Document doc = stretch(kind);
        for (const auto& [first, second] : {std::pair{0, 1999}, {1999, 1000}, {5, 6}}) {
            SCOPED_TRACE(::testing::Message()
                         << "kind " << kind << ", " << first << ".." << second);
            ExpectSameAverages(doc, first, second);
        }
    }
    // A step left to x87 in the middle of a stretch, the double steps going on after it.
    Document turns;
    for (const double e : {1.0, 0x1p-40 + 0x1p-79, 0.5, -0x1p-41, 0.25}) {
        turns.Samples.push_back(Sample{Real(), Real::FromExact(e), Real::FromExact(e / 4)});
    }
    ExpectSameAverages(turns, 0, 4);
    AverageStepCounts turnCounts;
    ASSERT_TRUE(ComputeAverageValues(turns, 0, 4, AverageArithmetic::Double, &turnCounts));
    EXPECT_GE(turnCounts.FellBack, 1);

    AverageStepCounts counts;
    ASSERT_TRUE(ComputeAverageValues(stretch(0), 0, 1999, AverageArithmetic::Double, &counts));
    EXPECT_EQ(counts.Fast + counts.FellBack, 4 * 2000);
    EXPECT_EQ(ComputeAverageValues(stretch(2), 0, 1999), std::nullopt);
}

} // namespace
} // namespace korvelin
