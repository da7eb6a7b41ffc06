// StoreConductances: the double arithmetic, in each of its builds by name, against the x87
// formula, bit for bit, on edge cases and on more than a million random samples.
#include "evaluation/conductance_formula.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "evaluation/kernels/real_store.h"
#include "kernels/each_build.h"

namespace korvelin {
namespace {

double RealOf(Extended x) {
    return Real::Make(x).value();
}

struct Columns {
    std::vector<double> Potentials, Slopes, References;
    void Add(Extended e, Extended a, Extended s) {
        Potentials.push_back(RealOf(e));
        Slopes.push_back(RealOf(a));
        References.push_back(RealOf(s));
    }
};

// The build asked for gives the x87 formula's bits for every sample; returns how many it left
// to the x87 formula.
int ExpectSameAsX87(const ConductanceFormula& formula, const Columns& in,
                    SlopeArithmetic arithmetic, const std::string& what) {
    const auto run = [&](SlopeArithmetic chosen, int& undecided) {
        std::vector<double> stored(in.Potentials.size(), -1.0);
        undecided =
            StoreConductances(formula, in.Potentials, in.Slopes, in.References, stored, chosen);
        return stored;
    };
    int all = 0;
    int undecided = 0;
    const std::vector<double> x87 = run(SlopeArithmetic::X87, all);
    const std::vector<double> fast = run(arithmetic, undecided);
    for (std::size_t k = 0; k < x87.size(); ++k) {
        if (std::bit_cast<std::uint64_t>(fast[k]) != std::bit_cast<std::uint64_t>(x87[k])) {
            ADD_FAILURE() << what << ", sample " << k << ": E " << in.Potentials[k] << " a "
                          << in.Slopes[k] << " s " << in.References[k] << " gives " << fast[k]
                          << " for " << x87[k];
            break;
        }
    }
    return undecided;
}

// The formula step by step in Extended and stored as a Real, 0 where it divides by 0 or does
// not fit a Real.
double StoredInX87(const ConductanceFormula& f, Extended e, Extended a, Extended s) {
    Extended stored = 0;
    if (e == 0 || f.Resistance == 0 ||
        !StoreReal((f.Current / e - 1 / f.Resistance) * (1 - a / s), stored)) {
        return 0;
    }
    return static_cast<double>(stored);
}

// Each case sixteen times over, so that every lane of every build takes it.
Columns Repeated(std::initializer_list<std::array<Extended, 3>> cases) {
    Columns in;
    for (int lane = 0; lane < 16; ++lane) {
        for (const auto& [e, a, s] : cases) {
            in.Add(e, a, s);
        }
    }
    return in;
}

class StoreConductancesIn : public kernels::EachBuild {};
KORVELIN_FOR_EACH_BUILD(StoreConductancesIn);

TEST_P(StoreConductancesIn, EdgeCasesGiveTheX87Conductances) {
    struct Case {
        const char* What;
        Extended Current, Resistance;
        std::initializer_list<std::array<Extended, 3>> Samples;
    };
    const Extended justAbove1 = 1 + 0x1p-39L;
    const Case cases[] = {
        {"a = s and a = -s", 1e-9L, 1e8L, {{-0.05L, 0.01L, 0.01L}, {-0.05L, -0.01L, 0.01L}}},
        {"E = 0 and -0", 1e-9L, 1e8L, {{0.0L, 0.01L, 0.02L}, {-0.0L, 0.01L, 0.02L}}},
        {"R = 0", 1e-9L, 0, {{-0.05L, 0.01L, 0.02L}, {0.03L, -0.5L, 0.001L}}},
        {"I = 0", 0, 1e8L, {{-0.05L, 0.01L, 0.02L}}},
        {"I / E = 1 / R exactly", 1, 2, {{2, 0.25L, 0.5L}}},
        // D1 = 1 + 2^-40, halfway between two Reals: a tie, and the 64-bit rounding of a
        // value just below or above it that lands on it.
        {"a tie", justAbove1, 0x1p40L, {{1, 0, 1}, {1, 0x1p-30L, 0x1p30L}}},
        {"near ties", justAbove1, 0x1p40L * (1 - 0x1p-39L), {{1, 0, 1}, {-1, 0, 1}}},
        {"near ties above", justAbove1, 0x1p40L * (1 + 0x1p-39L), {{1, 0, 1}, {1, 3, 7}}},
        {"1 - a / s cancels", 1e-9L, 1e8L, {{-0.05L, 0.01L * (1 + 0x1p-39L), 0.01L}}},
        {"a / s far from 1", 1e-9L, 1e8L, {{-0.05L, 1e30L, 0.001L}, {-0.05L, 1e-30L, -1e30L}}},
        {"beyond a Real", 1e38L, 1e8L, {{1e-38L, 0.5L, 0.001L}, {1e-38L, 1e30L, 0.001L}}},
        {"below a Real", 1e-38L, 1e38L, {{1e38L, 0.5L, 0.001L}, {1e38L, 1 - 0x1p-39L, 1}}},
        {"the largest Reals", 1.7e38L, 1.7e38L, {{1.7e38L, 1.7e38L, 1.7e38L}}},
        {"the smallest Reals", 0x1p-128L, 0x1p-128L, {{0x1p-128L, 0x1p-128L, 0x1p-128L}}},
        // G = (2^-148 - 2^-126) x 0.125, between 2^-130 and 2^-128: below the smallest Real.
        {"just below the smallest Real", 0x1p-128L, 0x1p126L, {{0x1p20L, 0.875L, 1}}},
    };
    for (const Case& c : cases) {
        const ConductanceFormula formula(Real::Make(c.Current), Real::Make(c.Resistance));
        ExpectSameAsX87(formula, Repeated(c.Samples), Arithmetic(), c.What);
        for (const auto& [e, a, s] : c.Samples) {
            EXPECT_EQ(StoredConductance(formula, RealOf(e), RealOf(a), RealOf(s)),
                      StoredInX87(formula, RealOf(e), RealOf(a), RealOf(s)))
                << c.What;
        }
    }
}

// Random samples of every shape: potentials, slopes and currents of both signs across wide
// ranges of size, slopes close to their reference (1 - a / s cancels), currents close to
// E / R (I / E - 1 / R cancels) and resistances of every size.
TEST_P(StoreConductancesIn, MillionRandomSamplesGiveTheX87Conductances) {
    std::mt19937_64 random(29);
    const auto uniform = [&](Extended lo, Extended hi) {
        return lo + (hi - lo) * Extended(random() >> 11) / 0x1p53L;
    };
    const auto wide = [&](int spread) {
        const Extended sign = (random() & 1) != 0 ? -1 : 1;
        return sign *
               std::ldexp(uniform(1, 2), static_cast<int>(random() % (2 * spread + 1)) - spread);
    };
    std::int64_t compared = 0;
    std::int64_t undecided = 0;
    for (int run = 0; run < 250; ++run) {
        const Extended resistance = std::ldexp(uniform(1, 2), static_cast<int>(random() % 80) - 10);
        const Extended e0 = wide(8);
        const bool leakCancels = run % 3 == 0;
        const Extended current =
            leakCancels ? e0 / resistance * (1 + wide(20) * 0x1p-30L) : wide(40);
        const ConductanceFormula formula(Real::Make(current), Real::Make(resistance));
        Columns in;
        for (int k = 0; k < 4001; ++k) {
            const Extended e =
                leakCancels ? e0 * (1 + std::ldexp(uniform(-1, 1), -(k % 40))) : wide(30);
            const Extended s = wide(20);
            const Extended a =
                k % 4 == 0 ? s * (1 + std::ldexp(uniform(-1, 1), -(k % 45))) : wide(20);
            in.Add(e, a, s);
        }
        undecided += ExpectSameAsX87(formula, in, Arithmetic(), "run " + std::to_string(run));
        compared += static_cast<std::int64_t>(in.Potentials.size());
    }
    EXPECT_GT(compared, 1'000'000);
    // The stress data cancels and lies near the ends of a Real's range far more often than
    // recordings do; still most samples are decided in double, so that path is what is tested.
    EXPECT_LT(undecided, compared / 2);
}

} // namespace
} // namespace korvelin
