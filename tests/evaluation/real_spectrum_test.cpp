// The spectrum of the conductance: the real transform of the N values after the first point.
#include "evaluation/real_spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace korvelin {
namespace {

// A constant gives its sum at k = 0 and nothing else; a sine of 3 cycles in N samples gives
// its peak at k = 3, of N / 2, imaginary; a cosine at k = N / 2 alternates its sign.
TEST(RealSpectrum, PeaksOfAConstantASineAndTheHighestFrequency) {
    constexpr int N = 64;
    const Real period = Real::Make(0.001L);
    std::vector<double> constant(N, 22.5);
    std::vector<double> sine(N);
    std::vector<double> alternating(N);
    for (int m = 0; m < N; ++m) {
        sine[m] = 10 + 4 * std::sin(2 * std::numbers::pi * 3 * m / N);
        alternating[m] = m % 2 == 0 ? 1 : -1;
    }
    const std::vector<SpectrumPoint> flat = RealSpectrum(constant, period);
    ASSERT_EQ(flat.size(), N / 2 + 1u);
    EXPECT_EQ(flat[0].Re, 22.5 * N);
    EXPECT_EQ(flat[0].Im, 0);
    EXPECT_EQ(flat[0].Magnitude, 22.5 * N);
    for (int k = 1; k <= N / 2; ++k) {
        EXPECT_NEAR(flat[k].Magnitude, 0, 1e-9) << k;
        EXPECT_EQ(flat[k].K, k);
        EXPECT_NEAR(double(*flat[k].Frequency), k / (N * 0.001), 1e-6) << k;
    }

    const std::vector<SpectrumPoint> peak = RealSpectrum(sine, period);
    EXPECT_NEAR(peak[0].Re, 10.0 * N, 1e-9);
    EXPECT_EQ(peak[0].Im, 0);
    EXPECT_NEAR(peak[3].Re, 0, 1e-9);
    EXPECT_NEAR(peak[3].Im, -4.0 * N / 2, 1e-9); // sin = (e^ix - e^-ix) / 2i
    for (int k = 1; k <= N / 2; ++k) {
        if (k != 3) {
            EXPECT_NEAR(peak[k].Magnitude, 0, 1e-9) << k;
        }
    }
    EXPECT_NEAR(RealSpectrum(alternating, period)[N / 2].Re, N, 1e-9);
}

// The transform takes the conductances after the first point: k = 0 is their sum, samples
// first + 1 .. first + N, without the first point's own.
TEST(RealSpectrum, TheZeroRowSumsTheConductancesAfterTheFirstPoint) {
    Document doc;
    for (int m = 0; m < 40; ++m) {
        doc.Samples.push_back(Sample{Real::Make(m), Real(), Real::Make((m + 1) * 1e-9L)});
    }
    const std::vector<double> values = FourierConductances(doc, 5, 21); // N = 16
    ASSERT_EQ(values.size(), 16u);
    EXPECT_NEAR(values.front(), 7, 1e-9); // sample 6, 7 nS
    const std::vector<SpectrumPoint> spectrum = RealSpectrum(values, Real::Make(1));
    EXPECT_NEAR(spectrum[0].Re,
                7 + 8 + 9 + 10 + 11 + 12 + 13 + 14 + 15 + 16 + 17 + 18 + 19 + 20 + 21 + 22, 1e-6);
}

TEST(RealSpectrum, ShortAndPeriodlessInputs) {
    EXPECT_TRUE(RealSpectrum({}, Real::Make(1)).empty());
    const std::vector<SpectrumPoint> one = RealSpectrum({7}, Real());
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Re, 7);
    EXPECT_FALSE(one[0].Frequency); // no period, no frequency
    const std::vector<SpectrumPoint> two = RealSpectrum({1, 3}, Real::Make(0.5L));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].Re, -2);
    EXPECT_EQ(two[1].Frequency, Real::Make(1));
}

} // namespace
} // namespace korvelin
