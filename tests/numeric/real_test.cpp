// Real: bytes of known values, rounding to nearest with ties to even, underflow and overflow.
#include "numeric/real.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvelin {
namespace {

// Fills the bytes from the front and leaves the rest zero. The list must not be longer than
// Real::Bytes.
Real::Bytes B(std::initializer_list<int> v) {
    Real::Bytes b{};
    int i = 0;
    for (int x : v) {
        b[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(x);
    }
    return b;
}

// The first byte is the binary exponent plus 129, and the top bit of the last byte is the sign.
// The leading 1 of the mantissa is not stored: 24 is 1.5 x 2^4, so the first byte is 4 + 129 =
// 0x85 and the half appears as 0x40 in the last.
TEST(Real, KnownBytes) {
    struct Case {
        Extended value;
        Real::Bytes bytes;
    } cases[] = {
        {0.01L, B({0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23})},
        {16, B({0x85, 0, 0, 0, 0, 0})},
        {24, B({0x85, 0, 0, 0, 0, 0x40})},
        {2, B({0x82, 0, 0, 0, 0, 0})},
        {1, B({0x81, 0, 0, 0, 0, 0})},
        {-1, B({0x81, 0, 0, 0, 0, 0x80})},
        {0, B({0, 0, 0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        const Real r = Real::Make(c.value);
        EXPECT_EQ(r.ToBytes(), c.bytes) << static_cast<double>(c.value);
        EXPECT_EQ(Real::FromBytes(c.bytes), r);
    }
}

TEST(Real, RoundsToNearestTiesToEven) {
    const Extended ulp = std::ldexp(1.0L, -39);                  // spacing of Reals in [1, 2)
    EXPECT_EQ(Real::Make(1 + ulp / 2).value(), 1.0L);            // tie, even is 1
    EXPECT_EQ(Real::Make(1 + 3 * ulp / 2).value(), 1 + 2 * ulp); // tie, even is 1 + 2ulp
    EXPECT_EQ(Real::Make(1 + ulp / 2 + ulp / 1024).value(), 1 + ulp);
    EXPECT_EQ(Real::Make(2 - ulp / 4).value(), 2.0L); // carries into the exponent
}

// Exponent byte 1 means 2^-128, the smallest magnitude, because byte 0 belongs to zero. Byte 0xFF
// means 2^126, so 2^127 has no byte left.
TEST(Real, UnderflowGivesZeroAndOverflowIsRefused) {
    EXPECT_EQ(Real::Make(std::ldexp(1.0L, -129)).value(), 0.0L);
    EXPECT_EQ(Real::Make(std::ldexp(1.0L, -128)).value(), std::ldexp(1.0L, -128));
    EXPECT_FALSE(Real::FromExtended(std::ldexp(1.0L, 127)).has_value());
    EXPECT_FALSE(Real::FromExtended(NAN).has_value());
    EXPECT_TRUE(Real::FromExtended(Real::MaxValue().value()).has_value());
    EXPECT_EQ(Real::MaxValue().ToBytes(), B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
}

// The exponent starts at 1 because 0 belongs to zero. The second check passes through the long
// double, which must hold all 40 mantissa bits exactly.
TEST(Real, EveryByteImageRoundTrips) {
    for (int e = 1; e < 256; e += 7) {
        const Real::Bytes b = B({e, 0x12, 0x34, 0x56, 0x78, 0x9A});
        EXPECT_EQ(Real::FromBytes(b).ToBytes(), b);
        EXPECT_EQ(Real::Make(Real::FromBytes(b).value()).ToBytes(), b);
    }
}

} // namespace
} // namespace korvelin
