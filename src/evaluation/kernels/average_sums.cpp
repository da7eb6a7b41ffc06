// The sums of the averages in double arithmetic, with the x87 step for what it cannot decide.
//
// Each x87 step forms x, a sum rounded to 64 bits, and rounds it to a Real's 40 bits. The
// double path forms x as hi + lo (+ a small known error) with error-free transformations and
// decides the Real from hi: where x = hi, it is hi rounded to 40 bits, ties to even; where x
// lies within 0.76 of a 53-bit unit of hi and hi is no 40-bit midpoint, it is the same (see
// StoreNear, and README.md, invariant 3). Most steps need only hi: the parts that tell
// whether x = hi are formed only where hi is a midpoint or a square is large. Every operand is a
// Real, far inside a double's range, so no transformation here overflows or loses bits below the
// smallest double; a result out of a Real's range is refused, or stored as +0, just as the x87 path
// does. The state after each step is a Real in both paths, so they can take turns step by step.
#include "evaluation/kernels/average_sums.h"

#include <bit>
#include <cmath>

#include "evaluation/kernels/lane_steps.h"
#include "evaluation/kernels/real_store.h"
#include "evaluation/kernels/scalar_lanes.h"

namespace korvelin {
namespace {

#define KORVELIN_AVERAGE_STEP [[gnu::always_inline]] inline

// a + b = hi + lo exactly.
KORVELIN_AVERAGE_STEP double TwoSum(double a, double b, double& lo) {
    return lane_steps::TwoSum<kernels::ScalarLanes>(a, b, lo);
}

// a - b = hi + lo exactly.
KORVELIN_AVERAGE_STEP double TwoDifference(double a, double b, double& lo) {
    return lane_steps::TwoDifference<kernels::ScalarLanes>(a, b, lo);
}

// a^2 - p exactly, p being a^2 rounded: Dekker's product on Veltkamp's halves of a (each of
// 26 bits, so that every partial product is exact), without an fma instruction.
KORVELIN_AVERAGE_STEP double SquareError(double a, double p) {
    constexpr double split = 134217729.0; // 2^27 + 1
    const double c = a * split;
    const double high = c - (c - a);
    const double low = a - high;
    return ((high * high - p) + 2 * high * low) + low * low;
}

KORVELIN_AVERAGE_STEP bool IsPowerOfTwo(double x) {
    return (std::bit_cast<std::uint64_t>(x) & 0x000FFFFFFFFFFFFFu) == 0;
}

KORVELIN_AVERAGE_STEP double ExponentPower(double x) {
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) & 0x7FF0000000000000u);
}

// A sum of a chain of steps, with the grid of a recent step's binade 2^e: 1.5 x 2^(e + 13),
// whose unit is that binade's 40-bit unit, and the sign and exponent bits of the sums in that
// binade (Top, the bits above the significand). Binades at either end of a Real's range get
// no grid: Top is then none that a double has.
struct Accumulator {
    double Sum = 0;
    double Grid = 0;
    std::uint64_t Top = NoTop;

    static constexpr std::uint64_t NoTop = 0x1000;

    explicit Accumulator(double sum) : Sum(sum) { MoveGridTo(sum); }

    KORVELIN_AVERAGE_STEP void MoveGridTo(double x) {
        constexpr std::uint64_t lowest = 1023 - 128;  // 2^-128, the smallest Real's binade
        constexpr std::uint64_t highest = 1023 + 125; // below the largest Real's binade
        const std::uint64_t top = std::bit_cast<std::uint64_t>(x) >> 52;
        const std::uint64_t exponent = top & 0x7FF;
        const bool inside = exponent - lowest <= highest - lowest;
        Top = inside ? top : NoTop;
        Grid = ExponentPower(x) * 0x1.8p13;
    }
};

// StoreNear for the sum `near` of a chain of steps. Where it lies in the binade of the grid,
// as nearly every step's sum does, (near + grid) - grid rounds it to that binade's 40-bit
// grid, ties to even (the grid is even there): two floating-point operations on the chain of
// steps instead of moves to the integer registers and back; away from both ends of a Real's
// range that result fits. Elsewhere, and at an undecided midpoint, StoreNear decides, and the
// grid moves to the binade of its result.
KORVELIN_AVERAGE_STEP QuickStore StoreNearSum(Accumulator& sum, double near, bool exact) {
    const std::uint64_t top = std::bit_cast<std::uint64_t>(near) >> 52;
    if ((top == sum.Top) & (exact | !IsRealMidpoint(near))) [[likely]] {
        sum.Sum = (near + sum.Grid) - sum.Grid;
        return QuickStore::Stored;
    }
    const QuickStore store = StoreNear(near, exact, sum.Sum);
    sum.MoveGridTo(sum.Sum);
    return store;
}

// x = sum + value lies within half a unit of hi, and is hi where the sum is exact: that
// matters only where hi is a midpoint.
KORVELIN_AVERAGE_STEP QuickStore SumInDouble(Accumulator& sum, double value) {
    const double hi = sum.Sum + value;
    bool exact = false;
    if (IsRealMidpoint(hi)) [[unlikely]] {
        double lo = 0;
        TwoSum(sum.Sum, value, lo);
        exact = lo == 0;
    }
    return StoreNearSum(sum, hi, exact);
}

// x = squares + (d^2 rounded to 64 bits) exactly, or Undecided. d^2 = p + e; rounding e to
// the 64-bit grid of p's binade (ties to even, as p is even there) gives the square rounded
// to 64 bits. Just below a power of two the grid is finer: such a square is left undecided.
// Then x = hi + lo + r: s + sLo = squares + p exactly, t = sLo + e within 2^-53 |t|, hi + lo =
// s + t exactly with |lo| at most half a 53-bit unit of hi. With |t| <= |hi| / 4, |r| <= 2^-55
// |hi|, under a quarter of a unit: x is within 3/4 of one. x = hi where lo = 0 and t was
// exact, as it is where sLo or e is 0.
QuickStore SumOfSquareClosely(double squares, double d, double p, double& stored) {
    double e = SquareError(d, p);
    if ((e < 0) & IsPowerOfTwo(p)) {
        return QuickStore::Undecided;
    }
    const double shifter = ExponentPower(p) * 0x1.8p-11;
    e = (e + shifter) - shifter;
    double sLo = 0;
    const double s = TwoSum(squares, p, sLo);
    const double t = sLo + e;
    double lo = 0;
    const double hi = TwoSum(s, t, lo);
    if (!(std::fabs(t) * 4 <= std::fabs(hi))) {
        return QuickStore::Undecided;
    }
    return StoreNear(hi, (lo == 0) & ((sLo == 0) | (e == 0)), stored);
}

KORVELIN_AVERAGE_STEP QuickStore SumOfSquareInDouble(Accumulator& squares, double mean,
                                                     double value) {
    double differenceLo = 0;
    const double d = TwoDifference(mean, value, differenceLo);
    if (differenceLo != 0) { // the x87 path rounds this difference to 64 bits
        return QuickStore::Undecided;
    }
    // The square q, d^2 rounded to 64 bits, lies within 2^-53 (1 + 2^-10) p of p = d^2 rounded
    // to 53. Where p <= s / 4 (nearly every step once a few squares are summed), that is
    // hardly more than a quarter of a 53-bit unit of s, and s = squares + p rounded lies
    // within half a unit of squares + p: squares + q lies within 0.76 of a unit of s, far
    // from any midpoint that s is not. Unless s is a midpoint, its Real is the step's, and
    // the chain of steps waits only for s.
    const double p = d * d;
    const double s = squares.Sum + p;
    if ((4 * p <= s) & !IsRealMidpoint(s)) [[likely]] {
        return StoreNearSum(squares, s, false);
    }
    const QuickStore store = SumOfSquareClosely(squares.Sum, d, p, squares.Sum);
    squares.MoveGridTo(squares.Sum);
    return store;
}

bool StoreFromX87(Extended x, double& stored) {
    Extended real = 0;
    if (!StoreReal(x, real)) {
        return false;
    }
    stored = static_cast<double>(real);
    return true;
}

bool SumInX87(double& sum, double value) {
    return StoreFromX87(Extended(sum) + Extended(value), sum);
}

bool SumOfSquareInX87(double& squares, double mean, double value) {
    const Extended difference = Extended(mean) - Extended(value);
    return StoreFromX87(Extended(squares) + difference * difference, squares);
}

// The double path's step where it decides, else the x87 step, counted in `fellBack`.
KORVELIN_AVERAGE_STEP bool AddValue(Accumulator& sum, double value, bool inDouble,
                                    std::int64_t& fellBack) {
    if (inDouble) {
        const QuickStore store = SumInDouble(sum, value);
        if (store != QuickStore::Undecided) {
            return store == QuickStore::Stored;
        }
        ++fellBack;
    }
    return SumInX87(sum.Sum, value);
}

KORVELIN_AVERAGE_STEP bool AddSquare(Accumulator& squares, double mean, double value, bool inDouble,
                                     std::int64_t& fellBack) {
    if (inDouble) {
        const QuickStore store = SumOfSquareInDouble(squares, mean, value);
        if (store != QuickStore::Undecided) {
            return store == QuickStore::Stored;
        }
        ++fellBack;
    }
    return SumOfSquareInX87(squares.Sum, mean, value);
}

void Count(AverageStepCounts* counts, bool inDouble, std::int64_t steps, std::int64_t fellBack) {
    if (counts != nullptr && inDouble) {
        counts->Fast += steps - fellBack;
        counts->FellBack += fellBack;
    }
}

// Both sums over the stretch, `add(potential, conductance, sample, fellBack)` making one
// step of each. The sums are kept in locals through the loop: stored through a reference,
// they could alias the samples, and each step would wait for a store and a load.
template <class Add>
KORVELIN_AVERAGE_STEP bool SumOver(std::span<const Sample> stretch, PotentialAndConductance& sums,
                                   bool inDouble, AverageStepCounts* counts, Add add) {
    Accumulator potential(sums.Potential);
    Accumulator conductance(sums.Conductance);
    std::int64_t fellBack = 0;
    std::int64_t steps = 0;
    bool fits = true;
    for (const Sample& sample : stretch) {
        steps += 2;
        if (!add(potential, conductance, sample, fellBack)) {
            fits = false;
            break;
        }
    }
    Count(counts, inDouble, steps, fellBack);
    sums = {potential.Sum, conductance.Sum};
    return fits;
}

template <bool InDouble>
bool SumValuesIn(std::span<const Sample> stretch, PotentialAndConductance& sums,
                 AverageStepCounts* counts) {
    return SumOver(stretch, sums, InDouble, counts,
                   [](Accumulator& potential, Accumulator& conductance, const Sample& sample,
                      std::int64_t& fellBack) {
                       return AddValue(potential, sample.Potential.value(), InDouble, fellBack) &&
                              AddValue(conductance, sample.Conductance.value(), InDouble, fellBack);
                   });
}

template <bool InDouble>
bool SumSquaresIn(std::span<const Sample> stretch, PotentialAndConductance means,
                  PotentialAndConductance& squares, AverageStepCounts* counts) {
    return SumOver(stretch, squares, InDouble, counts,
                   [means](Accumulator& potential, Accumulator& conductance, const Sample& sample,
                           std::int64_t& fellBack) {
                       return AddSquare(potential, means.Potential, sample.Potential.value(),
                                        InDouble, fellBack) &&
                              AddSquare(conductance, means.Conductance, sample.Conductance.value(),
                                        InDouble, fellBack);
                   });
}

#undef KORVELIN_AVERAGE_STEP

} // namespace

bool AddStoredValue(double& sum, double value, AverageArithmetic arithmetic,
                    AverageStepCounts* counts) {
    const bool inDouble = arithmetic == AverageArithmetic::Double;
    std::int64_t fellBack = 0;
    Accumulator accumulator(sum);
    const bool fits = AddValue(accumulator, value, inDouble, fellBack);
    sum = accumulator.Sum;
    Count(counts, inDouble, 1, fellBack);
    return fits;
}

bool AddStoredSquare(double& squares, double mean, double value, AverageArithmetic arithmetic,
                     AverageStepCounts* counts) {
    const bool inDouble = arithmetic == AverageArithmetic::Double;
    std::int64_t fellBack = 0;
    Accumulator accumulator(squares);
    const bool fits = AddSquare(accumulator, mean, value, inDouble, fellBack);
    squares = accumulator.Sum;
    Count(counts, inDouble, 1, fellBack);
    return fits;
}

bool SumValues(std::span<const Sample> stretch, PotentialAndConductance& sums,
               AverageArithmetic arithmetic, AverageStepCounts* counts) {
    return arithmetic == AverageArithmetic::Double ? SumValuesIn<true>(stretch, sums, counts)
                                                   : SumValuesIn<false>(stretch, sums, counts);
}

bool SumSquaredDeviations(std::span<const Sample> stretch, PotentialAndConductance means,
                          PotentialAndConductance& squares, AverageArithmetic arithmetic,
                          AverageStepCounts* counts) {
    return arithmetic == AverageArithmetic::Double
               ? SumSquaresIn<true>(stretch, means, squares, counts)
               : SumSquaresIn<false>(stretch, means, squares, counts);
}

} // namespace korvelin
