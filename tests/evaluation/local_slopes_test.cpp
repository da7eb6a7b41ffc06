// FitLocalSlopes: the double arithmetic, in each of its builds by name, against the x87 fit, bit
// for bit, on edge cases and on more than a million random windows.
#include "evaluation/local_slopes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "evaluation/conductance.h"
#include "evaluation/reference_table.h"
#include "evaluation/slope_fit.h"
#include "kernels/each_build.h"

namespace korvelin {
namespace {

struct Fits {
    int Fitted = 0;
    std::vector<double> Slopes;
};

Fits FitAll(const std::vector<Sample>& samples, int half, SlopeArithmetic arithmetic,
            SlopeFitCounts* counts = nullptr) {
    Fits fits;
    fits.Slopes.assign(samples.size(), 0.0);
    fits.Fitted = FitLocalSlopes(samples, half, static_cast<int>(samples.size()) - 1, fits.Slopes,
                                 arithmetic, counts);
    return fits;
}

// The build asked for gives the x87 fit's count of fitted windows and every slope's bits.
// Returns the x87 result.
Fits ExpectSameAsX87(const std::vector<Sample>& samples, int half, SlopeArithmetic arithmetic,
                     const std::string& what, SlopeFitCounts* counts = nullptr) {
    const Fits x87 = FitAll(samples, half, SlopeArithmetic::X87);
    const Fits fast = FitAll(samples, half, arithmetic, counts);
    EXPECT_EQ(fast.Fitted, x87.Fitted) << what;
    for (int k = 0; k < std::min(fast.Fitted, x87.Fitted); ++k) {
        if (std::bit_cast<std::uint64_t>(fast.Slopes[k]) !=
            std::bit_cast<std::uint64_t>(x87.Slopes[k])) {
            ADD_FAILURE() << what << ", window " << k << ": " << fast.Slopes[k] << " instead of "
                          << x87.Slopes[k];
            break;
        }
    }
    return x87;
}

std::vector<Sample> SamplesOf(const std::vector<std::pair<Extended, Extended>>& points) {
    std::vector<Sample> samples;
    for (const auto& [t, e] : points) {
        samples.push_back(Sample{Real::Make(t), Real::Make(e), Real()});
    }
    return samples;
}

template <class F> std::vector<Sample> Recording(int count, F point) {
    std::vector<std::pair<Extended, Extended>> points;
    for (int k = 0; k < count; ++k) {
        points.push_back(point(k));
    }
    return SamplesOf(points);
}

// The largest Real and its neighbours below, and the smallest.
const Extended Largest = Real::MaxValue();
constexpr Extended Smallest = 0x1p-128L;

struct EdgeCase {
    const char* Name;
    std::vector<Sample> Samples;
    int Half;
    int Fitted; // windows fitted before the first failure; -1: not checked
};

// Potentials -2^126, 2^126, 2^126, -2^126 at samples 10 to 13, at times 0.5, 1, -0.5, 0 (so that
// no partial sum of E t leaves the range); with `largeTime`, sample 25 at 2^60 s.
std::vector<Sample> OutOfRangeAndBack(int count, bool largeTime) {
    return Recording(count, [=](int k) {
        const Extended times[] = {0.5L, 1, -0.5L, 0};
        const Extended potentials[] = {-0x1p126L, 0x1p126L, 0x1p126L, -0x1p126L};
        if (k >= 10 && k < 14) {
            return std::pair<Extended, Extended>(times[k - 10], potentials[k - 10]);
        }
        return std::pair<Extended, Extended>(largeTime && k == 25 ? 0x1p60L : k % 3 - 1,
                                             (k % 3) * 0.5L);
    });
}

std::vector<EdgeCase> EdgeCases() {
    const auto line = [](Extended t0, Extended dt, Extended e0, Extended de) {
        return [=](int k) { return std::pair<Extended, Extended>(t0 + k * dt, e0 + k * de); };
    };
    return {
        // Potentials a binade apart with their last bits set: sums on exact ties of the
        // 40-bit rounding, both ways.
        {"ties",
         Recording(64,
                   [](int k) {
                       const Extended bits = (k * 12345 % 1024) * 0x1p-39L;
                       return std::pair<Extended, Extended>(k * 0.5L,
                                                            (k % 2 ? 2 : -1) * (1 + bits));
                   }),
         3, 64},
        // Values one 40-bit unit off such ties.
        {"near ties",
         Recording(64,
                   [](int k) {
                       return std::pair<Extended, Extended>(
                           0.75L + k * 0x1p-39L + 0x1p-40L + ((k % 3) - 1) * 0x1p-41L,
                           -0.5L - k * 0x1p-40L + ((k % 5) - 2) * 0x1p-41L);
                   }),
         5, 64},
        {"small integers",
         Recording(80, [](int k) { return std::pair<Extended, Extended>(k, (k * 7919) % 13 - 6); }),
         4, 80},
        {"zero potentials", Recording(40, line(0, 0.5L, 0, 0)), 3, 40},
        {"negative zero",
         Recording(40, [](int k) { return std::pair<Extended, Extended>(k * 0.25L, -0.0L); }), 2,
         40},
        {"all times zero: no pivot", Recording(20, line(0, 0, 1, 0.5L)), 3, 0},
        // Equal times from sample 10 on: the second pivot vanishes in the first window that
        // has only them.
        {"equal times",
         Recording(
             30,
             [](int k) { return std::pair<Extended, Extended>(k < 10 ? k + 2 : 1, k * 0.01L); }),
         2, 12},
        {"smallest Reals",
         Recording(40,
                   [](int k) {
                       return std::pair<Extended, Extended>(Smallest * (k + 1), Smallest * (k % 4));
                   }),
         3, 40},
        {"times near the largest Real",
         Recording(30,
                   [](int k) {
                       return std::pair<Extended, Extended>(k < 20 ? k : Largest / (k - 18), 1);
                   }),
         2, 18},
        // Potentials whose sum overflows a Real from sample 15 on.
        {"overflowing sums",
         Recording(30,
                   [](int k) { return std::pair<Extended, Extended>(k, k < 15 ? 1 : Largest); }),
         1, 14},
        {"largest potentials",
         Recording(30,
                   [=](int k) {
                       return std::pair<Extended, Extended>(k * 0x1p-20L,
                                                            (k % 2 ? 1 : -1) * Largest / 64);
                   }),
         3, 0}, // the first quotient of the elimination overflows
        {"wide exponents",
         Recording(200,
                   [](int k) {
                       return std::pair<Extended, Extended>(
                           std::ldexp(1.0L + k * 0x1p-30L, k / 2 - 50),
                           std::ldexp(k % 2 ? 1.0L : -1.0L, 60 - k));
                   }),
         6, 200},
        // E t just below 1 (1 - 2^-64, finer than the 64-bit grid of 1's binade) after a
        // product of 1 + 2^-39: the sum nearly cancels, and the low bits of the product decide.
        {"product just below a power of two",
         Recording(31,
                   [](int k) {
                       const std::pair<Extended, Extended> three[] = {
                           {4, 0}, {1, 1 + 0x1p-39L}, {1 + 0x1p-32L, -(1 - 0x1p-32L)}};
                       return three[k % 3];
                   }),
         1, 31},
        // Times in {0, -1}: |sum t^2| = |sum t| in every window, and the later row is the pivot.
        {"equal pivot candidates",
         Recording(40,
                   [](int k) {
                       return std::pair<Extended, Extended>(k % 3 == 1 ? 0 : -1,
                                                            (k * 37 % 11) * 0.125L - 0.5L);
                   }),
         2, 40},
        // Times and potentials about 2^-64, some just below: their squares and products lie
        // below the smallest Real and are stored as 0, in the full windows and the cut ones.
        {"squares below the smallest Real",
         Recording(40,
                   [](int k) {
                       const Extended t = 0x1p-64L * (1 + ((k * 7) % 9 - 4) * 0x1p-12L);
                       const Extended e = 0x1p-64L * (1 + ((k * 5) % 7 - 3) * 0x1p-10L);
                       return std::pair<Extended, Extended>(t, k % 2 ? e : -e);
                   }),
         3, 40},
        // Potentials of 2^126, the rest far inside the range: the sum of potentials of window
        // 12 leaves a Real's range and comes back (2^126 + 2^126 - 2^126, its other sums in
        // range), where the x87 fit fails; the windows before it fit.
        {"sum of potentials out of range and back", OutOfRangeAndBack(30, false), 1, 12},
        // The same with a time outside the range that keeps every sum in range as well.
        {"sum of potentials out of range and back, a large time", OutOfRangeAndBack(30, true), 1,
         12},
        {"one sample", Recording(1, line(1, 1, 1, 1)), 0, 0},
        {"cut windows only", Recording(6, line(0.5L, 0.25L, -0.07L, 0.001L)), 4, 6},
        {"windows of one sample", Recording(10, line(0, 1, 0, 1)), 0, 0},
    };
}

class FitLocalSlopesIn : public kernels::EachBuild {};
KORVELIN_FOR_EACH_BUILD(FitLocalSlopesIn);

TEST_P(FitLocalSlopesIn, EdgeCasesGiveTheX87Slopes) {
    for (const EdgeCase& c : EdgeCases()) {
        const Fits x87 = ExpectSameAsX87(c.Samples, c.Half, Arithmetic(), c.Name);
        if (c.Fitted >= 0) {
            EXPECT_EQ(x87.Fitted, c.Fitted) << c.Name;
        }
    }
}

// A window that fails stops the fits there, whichever arithmetic finds it: windows of one
// sample have no pivot, and every window fails; a cut window at the end fails alone.
TEST_P(FitLocalSlopesIn, StopsAtTheFirstFailedWindow) {
    EXPECT_EQ(FitAll(Recording(10, [](int k) { return std::pair<Extended, Extended>(k, k); }), 0,
                     Arithmetic())
                  .Fitted,
              0);
    const auto tail = Recording(
        30, [](int k) { return std::pair<Extended, Extended>(k < 28 ? k : 1, 0.001L * k); });
    // Window 29 holds samples 28 and 29 alone, at equal times.
    EXPECT_EQ(ExpectSameAsX87(tail, 1, Arithmetic(), "equal times at the end").Fitted, 29);
}

// The table built from the run's own slopes, and the run on them, are the ones built and run
// alone: with equal and with different points, and with a fit that fails inside the shared
// records, among the cut ones at the table's end, or only in the run.
TEST(FitLocalSlopes, SharedSlopesGiveTheSameTableAndRun) {
    const auto noisy = [](int count, int badFrom, int badTo) {
        Document doc;
        std::mt19937 random(3);
        std::uniform_real_distribution<double> noise(-2e-4, 2e-4);
        for (int k = 0; k < count; ++k) {
            const bool equal = k >= badFrom && k < badTo; // equal times: the pivot vanishes
            doc.Samples.push_back(Sample{Real::Make(equal ? 1 : k * 0.01L),
                                         Real::Make(-0.07L + 1e-4L * k + noise(random)), Real()});
        }
        doc.Header.CurrentText.Set("1 nA");
        return doc;
    };
    struct Case {
        const char* Name;
        Document Doc;
        int ReferencePoints, AnalyticalPoints, Pick;
        bool TableBuilt;
        ConductanceRunEnd End;
    };
    using enum ConductanceRunEnd;
    const Case cases[] = {
        {"equal points", noisy(3000, -1, -1), 7, 7, 2500, true, Completed},
        {"different points", noisy(3000, -1, -1), 11, 7, 2500, true, Completed},
        {"pick inside the table", noisy(3000, -1, -1), 9, 9, 1200, true, Completed},
        {"failure in the shared records", noisy(3000, 500, 520), 7, 7, 2500, false, FitFailed},
        {"failure in the cut records", noisy(3000, 1997, 2010), 7, 7, 2500, false, FitFailed},
        {"failure in the run only", noisy(3000, 2600, 2620), 7, 7, 2500, true, FitFailed},
    };
    for (const Case& c : cases) {
        Document alone = c.Doc;
        alone.GraphSettings.ReferencePoints = static_cast<std::int16_t>(c.ReferencePoints);
        alone.GraphSettings.AnalyticalPoints = static_cast<std::int16_t>(c.AnalyticalPoints);
        alone.AnalysisPickIndex = static_cast<std::int16_t>(c.Pick);
        Document shared = alone;
        const LocalSlopes slopes = FitRecordingSlopes(shared.Samples, c.AnalyticalPoints / 2);
        EXPECT_EQ(BuildReferenceTable(shared, c.Pick, slopes), c.TableBuilt) << c.Name;
        EXPECT_EQ(BuildReferenceTable(alone, c.Pick), c.TableBuilt) << c.Name;
        for (std::size_t k = 0; k < alone.ReferenceTable.size(); ++k) {
            ASSERT_EQ(shared.ReferenceTable[k].Potential, alone.ReferenceTable[k].Potential);
            ASSERT_EQ(shared.ReferenceTable[k].Slope, alone.ReferenceTable[k].Slope)
                << c.Name << ", record " << k;
        }
        SilentConductanceRun silent;
        const ConductanceRunResult a = ComputeConductance(shared, silent, slopes);
        const ConductanceRunResult b = ComputeConductance(alone, silent);
        EXPECT_EQ(a.End, c.End) << c.Name;
        EXPECT_EQ(b.End, c.End) << c.Name;
        EXPECT_EQ(a.Computed, b.Computed) << c.Name;
        for (std::size_t k = 0; k < alone.Samples.size(); ++k) {
            ASSERT_EQ(shared.Samples[k].Conductance, alone.Samples[k].Conductance)
                << c.Name << ", sample " << k;
        }
    }
}

// Recordings of many kinds with windows of 0 to 20 samples either side: more than a million
// windows in all, each slope compared bit for bit.
class RandomRecordings {
public:
    explicit RandomRecordings(unsigned seed) : random_(seed) {}

    std::vector<Sample> Next(int count, int kind) {
        switch (kind % 4) {
        case 0:
            return Smooth(count);
        case 1:
            return FewBits(count);
        case 2:
            return WideExponents(count);
        default:
            return Steps(count);
        }
    }

private:
    Extended Uniform(Extended low, Extended high) {
        return low + (high - low) * std::uniform_real_distribution<double>(0, 1)(random_);
    }
    int Integer(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    // A recording as the instruments make them: a time step, a relaxation and noise.
    std::vector<Sample> Smooth(int count) {
        const Extended dt = std::pow(10.0L, Uniform(-4, 1));
        const Extended t0 = Integer(0, 1) * Uniform(-1000, 1000) * dt;
        const Extended scale = std::pow(10.0L, Uniform(-6, 1));
        const Extended tau = Uniform(10, 1000) * dt;
        const Extended noise = Uniform(0, 0.05L) * scale;
        return Recording(count, [&](int k) {
            const Extended t = t0 + k * dt;
            const Extended e =
                -scale + scale * (1 - std::exp(-(t - t0) / tau)) + noise * Uniform(-1, 1);
            return std::pair<Extended, Extended>(t, e);
        });
    }

    // Values with a few significant bits: many sums and products exact, on or next to ties.
    std::vector<Sample> FewBits(int count) {
        const int bits = Integer(1, 12);
        const int timeShift = Integer(-10, 4);
        const int potentialShift = Integer(-20, 4);
        return Recording(count, [&](int k) {
            const Extended t = std::ldexp(Extended(k + Integer(0, 2)), timeShift);
            const Extended e =
                std::ldexp(Extended(Integer(-(1 << bits), 1 << bits)), potentialShift);
            return std::pair<Extended, Extended>(t, e);
        });
    }

    // Magnitudes over much of a Real's range, both signs, times not ordered.
    std::vector<Sample> WideExponents(int count) {
        return Recording(count, [&](int) {
            const Extended t =
                std::ldexp(Uniform(1, 2), Integer(-62, 62)) * (Integer(0, 1) ? 1 : -1);
            const Extended e =
                std::ldexp(Uniform(1, 2), Integer(-62, 62)) * (Integer(0, 1) ? 1 : -1);
            return std::pair<Extended, Extended>(t, e);
        });
    }

    // Plateaus and jumps: potentials repeat, and some windows fit a line exactly.
    std::vector<Sample> Steps(int count) {
        const Extended dt = std::ldexp(1.0L, Integer(-12, 0)) * Uniform(1, 2);
        Extended e = Uniform(-0.1L, 0.1L);
        return Recording(count, [&](int k) {
            if (Integer(0, 40) == 0) {
                e = Uniform(-0.1L, 0.1L);
            }
            return std::pair<Extended, Extended>(k * dt, e);
        });
    }

    std::mt19937_64 random_;
};

TEST_P(FitLocalSlopesIn, MillionRandomWindowsGiveTheX87Slopes) {
    RandomRecordings recordings(20260101);
    std::mt19937 halves(7);
    long windows = 0;
    SlopeFitCounts total;
    for (int r = 0; windows < 1'100'000; ++r) {
        const std::vector<Sample> samples = recordings.Next(1000, r);
        const int half = std::uniform_int_distribution<int>(0, 20)(halves);
        SlopeFitCounts counts;
        ExpectSameAsX87(samples, half, Arithmetic(), "recording " + std::to_string(r), &counts);
        if (HasFailure()) {
            return;
        }
        windows += static_cast<long>(samples.size());
        total.Fast += counts.Fast;
        total.FellBack += counts.FellBack;
    }
    // Reported, not required: the share of full windows the x87 fit had to form again.
    RecordProperty("fell_back", std::to_string(total.FellBack) + " of " +
                                    std::to_string(total.Fast + total.FellBack));
}

} // namespace
} // namespace korvelin
