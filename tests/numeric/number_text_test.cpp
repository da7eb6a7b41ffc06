// Exact number texts: nearest last digit, exact halves up in magnitude, signs, and nearest().
#include "numeric/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/real.h"

namespace korvelin {
namespace {

TEST(FixedPointText, Cases) {
    struct Case {
        Extended value;
        int decimals;
        const char* text;
    } cases[] = {
        {0, 2, "0.00"},
        {100, 1, "100.0"},
        {12.5L, 0, "13"},      // exact half goes up
        {-12.5L, 0, "-13"},    // and up in magnitude
        {0.125L, 2, "0.13"},   // exact binary half
        {2.675L, 2, "2.67"},   // the long double lies just below 2.675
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

TEST(FixedPointText, HugeAndTinyValues) {
    EXPECT_EQ(FixedPointText(std::ldexp(1.0L, 100), 0), "1267650600228229401496703205376");
    EXPECT_EQ(FixedPointText(std::ldexp(1.0L, -200), 4), "0.0000");
    EXPECT_EQ(FixedPointText(-std::ldexp(1.0L, -200), 4), "-0.0000");
    EXPECT_EQ(FixedPointText(std::ldexp(1.0L, -1), 0), "1");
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
        {9.9999999999999996L, " 1.00000000000000E+0001"}, // rounds into the next decade
        {Extended(Real::Make(0.01L)), " 1.00000000000051E-0002"}, // the Real nearest 0.01
        {1e38L, " 1.00000000000000E+0038"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExponentText(c.value), c.text) << static_cast<double>(c.value);
    }
}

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
