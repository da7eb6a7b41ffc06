// StoreReal and StoreRealQuickly against Real::FromExtended: the same Real, or the same
// refusal, for every input.
#include "evaluation/kernels/real_store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>

#include "numeric/real.h"

namespace korvelin {
namespace {

// StoreRealQuickly gives StoreReal's value or refusal wherever it decides, and leaves
// undecided only values whose 53-bit rounding is a 40-bit midpoint.
void ExpectQuickStoreAgrees(Extended x, bool ok, Extended stored) {
    double quick = 12345;
    switch (StoreRealQuickly(x, quick)) {
    case QuickStore::Stored:
        ASSERT_TRUE(ok) << static_cast<double>(x);
        ASSERT_EQ(quick, stored) << static_cast<double>(x);
        ASSERT_FALSE(std::signbit(quick) && quick == 0);
        break;
    case QuickStore::Unfit:
        ASSERT_FALSE(ok) << static_cast<double>(x);
        break;
    case QuickStore::Undecided:
        ASSERT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(x)) & 0x1FFF, 0x1000u);
        break;
    }
}

void ExpectSameAsReal(Extended x) {
    const std::optional<Real> real = Real::FromExtended(x);
    Extended stored = 12345;
    const bool ok = StoreReal(x, stored);
    ASSERT_EQ(ok, real.has_value()) << static_cast<double>(x);
    if (ok) {
        ASSERT_EQ(stored, Extended(*real)) << static_cast<double>(x);
        ASSERT_FALSE(std::signbit(stored) && stored == 0);
    } else {
        ASSERT_EQ(stored, 12345);
    }
    ExpectQuickStoreAgrees(x, ok, stored);
}

// x = significand x 2^(exponent - 63), significand with its leading bit set.
Extended Compose(std::uint64_t significand, int exponent, bool negative) {
    const Extended x = std::ldexp(Extended(significand), exponent - 63);
    return negative ? -x : x;
}

TEST(StoreReal, TiesNearTiesAndRandomSignificandsOverTheWholeRange) {
    std::mt19937_64 random(2024);
    constexpr std::uint64_t top = std::uint64_t{1} << 63;
    constexpr std::uint64_t half = std::uint64_t{1} << 23; // half of the last kept bit
    for (int exponent = -140; exponent <= 135; ++exponent) {
        for (int n = 0; n < 400; ++n) {
            const std::uint64_t kept = (random() | top) & ~((std::uint64_t{1} << 24) - 1);
            const bool negative = (n & 1) != 0;
            // The 40-bit tie, one 64-bit unit on either side of it, one 53-bit unit on
            // either side (a 53-bit midpoint one way), and others.
            constexpr std::uint64_t unit53 = std::uint64_t{1} << 11;
            for (const std::uint64_t low : {half, half - 1, half + 1, half - unit53, half + unit53,
                                            half - unit53 / 2, half + unit53 / 2, std::uint64_t{0},
                                            (std::uint64_t{1} << 24) - 1, random() % (half << 1)}) {
                ExpectSameAsReal(Compose(kept | low, exponent, negative));
            }
        }
        // All kept bits set: rounding up carries into the next power of two.
        ExpectSameAsReal(Compose(~std::uint64_t{0}, exponent, false));
        ExpectSameAsReal(Compose(~std::uint64_t{0} - half + 1, exponent, true));
    }
}

TEST(StoreReal, EndsOfTheRange) {
    const Extended largest = Real::MaxValue();
    for (const Extended x :
         {Extended(0), -Extended(0), largest, -largest, std::nextafter(largest, Extended(0)),
          largest * (1 + 0x1p-41L), largest * (1 + 0x1p-40L), 0x1p127L, 0x1p-128L,
          0x1p-128L * (1 - 0x1p-41L), 0x1p-128L * (1 - 0x1p-40L), 0x1p-129L,
          std::numeric_limits<Extended>::denorm_min(), std::numeric_limits<Extended>::max(),
          std::numeric_limits<Extended>::infinity(), -std::numeric_limits<Extended>::infinity(),
          std::numeric_limits<Extended>::quiet_NaN()}) {
        ExpectSameAsReal(x);
    }
}

// StoredReal gives the Real that FromExtended makes, bytes and all, for every stored value.
TEST(StoredReal, IsTheRealOfTheStoredValue) {
    std::mt19937_64 random(77);
    const auto expectSame = [](Extended x) {
        Extended stored = 0;
        if (StoreReal(x, stored)) {
            ASSERT_EQ(StoredReal(stored).ToBytes(), Real::FromExtended(x)->ToBytes())
                << static_cast<double>(x);
        }
    };
    for (int exponent = -140; exponent <= 135; ++exponent) {
        for (int n = 0; n < 100; ++n) {
            expectSame(Compose(random() | (std::uint64_t{1} << 63), exponent, (n & 1) != 0));
        }
    }
    for (const Extended x : {Extended(0), -Extended(0), Extended(Real::MaxValue()),
                             -Extended(Real::MaxValue()), 0x1p-128L, -0x1p-128L, 1.0L, -1.0L}) {
        expectSame(x);
    }
}

} // namespace
} // namespace korvelin
