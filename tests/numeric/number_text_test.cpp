// Exact number texts: nearest last digit, exact halves up in magnitude, signs, and nearest().
#include "numeric/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "numeric/real.h"

namespace korvelin {
namespace {

// An exact zero gets no minus even when its sign bit is set, while -0.00001 keeps one. The last
// case scales the Real nearest 0.01, so the product lies slightly above 10 and one decimal hides
// the difference.
TEST(FixedPointText, Cases) {
    struct Case {
        Extended value;
        int decimals;
        const char* text;
    } cases[] = {
        {0, 2, "0.00"},
        {100, 1, "100.0"},
        {12.5L, 0, "13"},       // exact half goes up
        {-12.5L, 0, "-13"},     // and up in magnitude
        {0.125L, 2, "0.13"},    // exact binary half
        {2.675L, 2, "2.67"},    // the long double lies just below 2.675
        {-0.00001L, 1, "-0.0"}, // minus stays although the digits are zero
        {-0.0L, 1, "0.0"},
        {12.5L, 1, "12.5"},
        {1e20L, 0, "100000000000000000000"},
        {123456789.0L, 4, "123456789.0000"},
        {Extended(Real::Make(0.01L)) * 1000, 1, "10.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FixedPointText(c.value, c.decimals), c.text) << static_cast<double>(c.value);
    }
}

// 2^100 has 31 digits, more than a 64-bit integer can hold, and all of them must be exact. The
// last case, 0.5 without decimals, is a half that goes up to 1.
TEST(FixedPointText, HugeAndTinyValues) {
    EXPECT_EQ(FixedPointText(std::ldexp(1.0L, 100), 0), "1267650600228229401496703205376");
    EXPECT_EQ(FixedPointText(std::ldexp(1.0L, -200), 4), "0.0000");
    EXPECT_EQ(FixedPointText(-std::ldexp(1.0L, -200), 4), "-0.0000");
    EXPECT_EQ(FixedPointText(std::ldexp(1.0L, -1), 0), "1");
}

// The bulk writer must write the very texts of FixedPointText, also around its limits
// (halves, 2^63, tiny values, the largest decimals), and refuse what it cannot write.
TEST(FixedPointText, BulkWriterWritesTheSameTexts) {
    std::vector<Extended> values = {0.0L,
                                    -0.0L,
                                    0.5L,
                                    -0.5L,
                                    12.5L,
                                    0.125L,
                                    2.675L,
                                    -0.00001L,
                                    0.0049999999999999999L,
                                    9.2233720368547758e18L,
                                    1e-30L,
                                    1e-4000L,
                                    3e-4940L};
    // The fixed seed gives the same values in each run. It must not be zero, since shifts and xors
    // of zero stay zero.
    std::uint64_t state = 88172645463325252u;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The exponent runs from -60 to 29 and the mantissa lies in [0, 1), so magnitudes stay
        // below 2^29, about 5.4e8. With 18 decimals such a value can still outgrow 64 bits and
        // reach the refusal below.
        const int exponent = static_cast<int>(state % 90) - 60;
        const Extended mantissa = Extended(state >> 11) / Extended(1ull << 53);
        values.push_back((state & 1 ? -1 : 1) * std::ldexp(mantissa, exponent));
        values.push_back(std::round(mantissa * 100000) / 1000 + 0.0005L); // near halves
    }
    char out[FixedPointRoom];
    for (const Extended v : values) {
        for (const int decimals : {0, 1, 2, 4, 5, 18}) {
            const std::string text = FixedPointText(v, decimals);
            // Left padding to width 8: "0.00" gets four spaces. The min keeps the unsigned
            // subtraction from wrapping for longer texts such as "123456789.0000".
            const std::string padded = std::string(8 - std::min<std::size_t>(8, text.size()), ' ');
            const char* end = WriteFixedPointText(out, v, decimals, 8);
            if (end == nullptr) { // only where the scaled value needs more than 64 bits
                // The bound sits a little under 2^64, about 1.845e19, which leaves room for
                // rounding in pow and the product. Refusing a smaller value fails the test.
                ASSERT_GE(std::fabs(v) * std::pow(10.0L, decimals), 1.8e19L);
                continue;
            }
            // The returned pointer marks the end of the text, so the length is taken from it and
            // not from a terminating zero.
            ASSERT_EQ(std::string(out, static_cast<std::size_t>(end - out)), padded + text)
                << static_cast<double>(v) << " with " << decimals;
        }
    }
    // With 2 decimals even the first value, 2^63 - 0.5, scales to about 9.2e20, beyond 64 bits.
    for (const Extended v :
         {9.2233720368547758075e18L, 1e30L, 1e4000L, Extended(INFINITY), Extended(NAN)}) {
        EXPECT_EQ(WriteFixedPointText(out, v, 2), nullptr) << static_cast<double>(v);
    }
    // One step past each limit: 18 decimals still work above, and the width is refused although
    // "1.00" itself is short.
    EXPECT_EQ(WriteFixedPointText(out, 1, 19), nullptr);
    EXPECT_EQ(WriteFixedPointText(out, 1, 2, FixedPointRoom + 1), nullptr);
}

TEST(ExponentText, Cases) {
    struct Case {
        Extended value;
        const char* text;
    } cases[] = {
        {2.5L, " 2.50000000000000E+0000"},
        {-2.5L, "-2.50000000000000E+0000"},
        {0, " 0.00000000000000E+0000"},
        {1e-9L, " 1.00000000000000E-0009"},
        {12345.0L, " 1.23450000000000E+0004"},
        {9.9999999999999996L, " 1.00000000000000E+0001"},         // rounds into the next decade
        {Extended(Real::Make(0.01L)), " 1.00000000000051E-0002"}, // the Real nearest 0.01
        {1e38L, " 1.00000000000000E+0038"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExponentText(c.value), c.text) << static_cast<double>(c.value);
    }
}

// Halves go to the even neighbour here, unlike in FixedPointText, which turns 12.5 into 13.
TEST(Nearest, HalvesToEvenAndSaturates) {
    EXPECT_EQ(nearest(0.5L), 0);
    EXPECT_EQ(nearest(1.5L), 2);
    EXPECT_EQ(nearest(2.5L), 2);
    EXPECT_EQ(nearest(-2.5L), -2);
    EXPECT_EQ(nearest(-3.5L), -4);
    EXPECT_EQ(nearest(1e30L), INT64_MAX);
    EXPECT_EQ(nearest(NAN), 0);
    EXPECT_EQ(nearest32(1e12L), INT32_MAX);
    EXPECT_EQ(nearest32(-1e12L), INT32_MIN);
}

} // namespace
} // namespace korvelin
