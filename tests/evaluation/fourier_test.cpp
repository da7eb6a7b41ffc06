// Fourier analysis: the length, the load, the transform and the texts.
#include "evaluation/fourier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

#include "evaluation/evaluation_fixtures.h"

namespace korvelin {
namespace {

using testing::DocumentOf;
using testing::R;

TEST(FourierLength, FromTheDistance) {
    const struct {
        int first, second, count, expected;
    } cases[] = {
        {10, 11, 5000, 1},
        {10, 15, 5000, 4},
        {0, 4096, 5000, 2048},
        {100, 3100, 5000, 2048},
        {0, 2047, 5000, 1024},
        {7, 9, 5000, 2},
        {10, 10, 5000, 0},
        {10, 5000, 5000, 0}, // equal points, a point outside
        // The second point before the first: only the samples that follow the first count.
        {20, 2, 23, 2},
        {4990, 10, 5000, 8},
        {22, 2, 23, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FourierLength(c.first, c.second, c.count), c.expected)
            << c.first << " " << c.second << " " << c.count;
    }
}

TEST(ComputeFourier, TwoEqualValuesWithTheUpperHalfCleared) {
    // Both loaded samples 2.5 nS, slots 3 and 4 zero (whatever they held): all four slots
    // become 2.5, F(0) = F(1) = 2.5 + 2.5i, and the field ends showing 2.5.
    Document doc = DocumentOf(6, [](Extended) { return 0.1L; });
    doc.Samples[2].Conductance = doc.Samples[3].Conductance = R(2.5e-9L);
    doc.FourierBuffer.fill(R(7));
    const std::vector<std::string> texts = ComputeFourier(doc, 1, 3);
    EXPECT_EQ(texts,
              (std::vector<std::string>{" 2.50000000000000E+0000", " 2.50000000000000E+0000"}));
    for (int slot = 1; slot <= 4; ++slot) {
        EXPECT_EQ(doc.FourierBuffer[slot], R(2.5L)) << slot;
    }
    EXPECT_EQ(doc.FourierBuffer[5], R(7)); // only slots 1 to 2N are touched
}

TEST(ComputeFourier, OneValuePassesUnchanged) {
    Document doc = DocumentOf(6, [](Extended) { return 0.1L; });
    doc.Samples[4].Conductance = R(-0.0625e-9L);
    EXPECT_EQ(ComputeFourier(doc, 3, 2), std::vector<std::string>{"-6.25000000000000E-0002"});
}

// Against the sum F(k) = sum z(m) e^(+2 pi i k m / N) in long double, over N = 64 points
// whose real parts are the loaded values and imaginary parts the next ones.
TEST(ComputeFourier, MatchesTheDiscreteSum) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> nanosiemens(-5, 5);
    Document doc = DocumentOf(80, [](Extended) { return 0.1L; });
    for (Sample& s : doc.Samples) {
        s.Conductance = R(nanosiemens(random) * 1e-9L);
    }
    constexpr int n = 64;
    std::vector<std::complex<long double>> z(n);
    for (int m = 0; m < n / 2; ++m) {
        z[m] = {Extended(R(Extended(doc.Samples[6 + 2 * m].Conductance) * 1e9L)),
                Extended(R(Extended(doc.Samples[7 + 2 * m].Conductance) * 1e9L))};
    }
    const std::vector<std::string> texts = ComputeFourier(doc, 5, 5 + n + 3);
    ASSERT_EQ(texts.size(), std::size_t{n});
    const long double pi = std::acos(-1.0L);
    for (int k = 0; k < n; ++k) {
        std::complex<long double> f = 0;
        for (int m = 0; m < n; ++m) {
            f += z[m] * std::polar(1.0L, 2 * pi * k * m / n);
        }
        EXPECT_NEAR(doc.FourierBuffer[2 * k + 1], f.real(), 1e-9) << k;
        EXPECT_NEAR(doc.FourierBuffer[2 * k + 2], f.imag(), 1e-9) << k;
    }
    for (const std::string& text : texts) {
        EXPECT_EQ(text.size(), 23u);
        EXPECT_TRUE(text[0] == ' ' || text[0] == '-');
        EXPECT_EQ(text[17], 'E');
    }
}

// Eight conductances found by a search of random stretches: with sin(theta / 2) rounded to a
// double before it is squared, wpr of mmax = 4 is one bit off and slot 7 ends in ...554
// instead of ...918. The other slots agree either way.
TEST(ComputeFourier, TwiddleFactorRoundedOnceFromExtended) {
    const Extended nanosiemens[] = {-1.3945L, 0.032L,   -0.0705L, -1.0705L,
                                    -4.2985L, -0.0045L, 0.4025L,  3.8745L};
    Document doc = DocumentOf(9, [](Extended) { return 0.1L; });
    for (int k = 0; k < 8; ++k) {
        doc.Samples[k + 1].Conductance = R(nanosiemens[k] * 1e-9L);
    }
    EXPECT_EQ(ComputeFourier(doc, 0, 8),
              (std::vector<std::string>{"-5.36100000000442E+0000", " 2.83150000000387E+0000",
                                        "-3.70718892195146E+0000", "-7.52838358162262E+0000",
                                        " 7.84900000000198E+0000", "-4.36499999999796E-0001",
                                        "-3.04726590694918E+0000", " 8.06190248433268E+0000"}));
}

TEST(ComputeFourier, NothingWhenAValueIsBeyondAReal) {
    Document doc = DocumentOf(6, [](Extended) { return 0.1L; });
    doc.Samples[2].Conductance = R(1e38L); // 1e47 nS
    EXPECT_TRUE(ComputeFourier(doc, 1, 3).empty());
    EXPECT_TRUE(ComputeFourier(doc, 5, 1).empty()); // no sample follows the first point
}

} // namespace
} // namespace korvelin
