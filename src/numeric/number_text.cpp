// Exact number texts. A finite Extended is M x 2^E with a 64-bit integer M; a text needs
// q = round-half-up(|x| x 10^p) for some p, which is floor((2N + D) / 2D) with N / D the exact
// fraction. The common fixed-point case fits in 128 bits; the rest uses BigUnsigned.
#include "numeric/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "numeric/big_unsigned.h"
#include "numeric/extended_bits.h"

namespace korvelin {
namespace {

using detail::BigUnsigned;
__extension__ typedef unsigned __int128 Uint128;

struct Binary {
    std::uint64_t significand; // M
    int exponent;              // E, so that |x| = M x 2^E
    bool negative;
};

Binary Decompose(Extended x) {
    const detail::ExtendedFields f = detail::FieldsOf(x);
    Binary b{};
    b.significand = f.Significand;
    b.negative = f.Negative && f.Significand != 0;
    // A denormal's exponent is that of the smallest normal; its M has no leading bit.
    b.exponent = (f.BiasedExponent == 0 ? 1 : f.BiasedExponent) - detail::ExtendedBias - 63;
    return b;
}

constexpr Uint128 PowerOfTen(int p) {
    Uint128 v = 1;
    for (int i = 0; i < p; ++i) {
        v *= 10;
    }
    return v;
}

std::string Decimal128(Uint128 v) {
    char buffer[48];
    int pos = sizeof buffer;
    do {
        buffer[--pos] = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    return std::string(buffer + pos, buffer + sizeof buffer);
}

// Decimal digits of round-half-up(M x 2^E x 10^p).
std::string ScaledDigits(const Binary& b, int p) {
    if (p >= 0 && p <= 4 && b.exponent <= 0) {
        const Uint128 n = static_cast<Uint128>(b.significand) * PowerOfTen(p);
        const int shift = -b.exponent;
        if (shift == 0) {
            return Decimal128(n);
        }
        if (shift >= 128) {
            return "0"; // n < 2^78, far below half of 2^shift
        }
        const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
        return Decimal128((n + half) >> shift);
    }
    BigUnsigned numerator(b.significand);
    BigUnsigned denominator(1);
    if (p >= 0) {
        numerator.MultiplyPowerOfTen(p);
    } else {
        denominator.MultiplyPowerOfTen(-p);
    }
    if (b.exponent >= 0) {
        numerator.ShiftLeft(b.exponent);
    } else {
        denominator.ShiftLeft(-b.exponent);
    }
    // floor((2N + D) / 2D), dividing by 2 x 2^s x 10^j in small steps.
    numerator.ShiftLeft(1);
    numerator.Add(denominator);
    numerator.ShiftRight(1 + (b.exponent < 0 ? -b.exponent : 0));
    if (p < 0) {
        numerator.DividePowerOfTen(-p);
    }
    return numerator.Decimal();
}

const char* NonFiniteText(Extended x) {
    if (std::isnan(x)) {
        return "NaN";
    }
    return x < 0 ? "-Inf" : "Inf";
}

} // namespace

std::string FixedPointText(Extended x, int decimals) {
    if (!std::isfinite(x)) {
        return NonFiniteText(x);
    }
    const Binary b = Decompose(x);
    std::string digits = ScaledDigits(b, decimals);
    if (static_cast<int>(digits.size()) <= decimals) {
        digits.insert(0, static_cast<std::size_t>(decimals + 1) - digits.size(), '0');
    }
    if (decimals > 0) {
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    if (b.negative) {
        digits.insert(0, 1, '-');
    }
    return digits;
}

namespace {

// "00" to "99", so that the digits of a number are made two at a time.
constexpr auto DigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// 10^k for k = 0 to 19.
constexpr auto TensTable = [] {
    std::array<std::uint64_t, 20> tens{};
    std::uint64_t v = 1;
    for (auto& t : tens) {
        t = v;
        v *= 10;
    }
    return tens;
}();
constexpr std::uint64_t TenTo(int k) {
    return TensTable[static_cast<std::size_t>(k)];
}

// Writes the decimal digits of v (at least one) ending just before `end`, two at a time;
// returns where they begin.
char* WriteWhole(char* end, std::uint64_t v) {
    char* p = end;
    while (v >= 100) {
        const std::size_t pair = 2 * static_cast<std::size_t>(v % 100);
        v /= 100;
        *--p = DigitPairs[pair + 1];
        *--p = DigitPairs[pair];
    }
    if (v >= 10) {
        const std::size_t pair = 2 * static_cast<std::size_t>(v);
        *--p = DigitPairs[pair + 1];
        *--p = DigitPairs[pair];
    } else {
        *--p = static_cast<char>('0' + v);
    }
    return p;
}

} // namespace

char* WriteFixedPointText(char* out, Extended x, int decimals, int width) {
    // The bits are read once, here: every further copy of an x87 value through memory costs
    // a stalled load.
    unsigned char raw[10];
    std::memcpy(raw, &x, 10);
    std::uint64_t significand = 0;
    std::memcpy(&significand, raw, 8);
    const unsigned signExponent = raw[8] | (raw[9] << 8);
    const int biased = static_cast<int>(signExponent & 0x7FFFu);
    const int exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
    // |x| below 2^63 and 10^18 x M below 2^124, so that rounding a quotient by 2^128 or more
    // gives 0; a rounded result below 2^64 then has at most 20 digits, with the point and the
    // sign 22 characters.
    if (biased == 0x7FFF || exponent > 0 || decimals < 0 || decimals > 18 ||
        width > FixedPointRoom) {
        return nullptr;
    }
    const Uint128 n = static_cast<Uint128>(significand) * TenTo(decimals);
    const int shift = -exponent;
    Uint128 q = 0;
    if (shift == 0) {
        q = n;
    } else if (shift < 128) {
        q = (n + (static_cast<Uint128>(1) << (shift - 1))) >> shift;
    }
    if (q >> 64 != 0) {
        return nullptr;
    }
    // Written in place from the right once its length is known: digits and the point, the
    // sign, the padding. (Building it elsewhere and copying it costs a stalled load.)
    auto rest = static_cast<std::uint64_t>(q);
    int digits = 1;
    while (digits < 20 && rest >= TenTo(digits)) {
        ++digits;
    }
    digits = std::max(digits, decimals + 1);
    const bool negative = (signExponent & 0x8000u) != 0 && significand != 0;
    const int length = digits + (decimals > 0 ? 1 : 0) + (negative ? 1 : 0);
    char* const end = out + std::max(length, width);
    char* p = end;
    for (int i = 0; i < decimals; ++i) {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (decimals > 0) {
        *--p = '.';
    }
    p = WriteWhole(p, rest);
    if (negative) {
        *--p = '-';
    }
    while (p > out) {
        *--p = ' ';
    }
    return end;
}

std::string ExponentText(Extended x) {
    if (!std::isfinite(x)) {
        return NonFiniteText(x);
    }
    const Binary b = Decompose(x);
    int exponent = 0;
    std::string digits = "0";
    if (b.significand != 0) {
        exponent = static_cast<int>(std::floor(std::log10(std::fabs(x))));
        for (;;) {
            digits = ScaledDigits(b, 14 - exponent);
            if (digits.size() > 15) {
                ++exponent;
            } else if (digits.size() < 15) {
                --exponent;
            } else {
                break;
            }
        }
    } else {
        digits.assign(15, '0');
    }
    std::string text;
    text.reserve(23);
    text.push_back(b.negative ? '-' : ' ');
    text.push_back(digits[0]);
    text.push_back('.');
    text.append(digits, 1, 14);
    text.push_back('E');
    text.push_back(exponent < 0 ? '-' : '+');
    const std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    text.append(4 - std::min<std::size_t>(4, e.size()), '0');
    text.append(e);
    return text;
}

} // namespace korvelin
