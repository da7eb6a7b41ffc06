// Exact number texts. A finite Extended is M x 2^E with a 64-bit integer M; a text needs
// q = round-half-up(|x| x 10^p) for some p, which is floor((2N + D) / 2D) with N / D the exact
// fraction. The common fixed-point case fits in 128 bits; the rest uses BigUnsigned.
#include "numeric/number_text.h"

#include <cmath>
#include <cstring>

#include "numeric/big_unsigned.h"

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
    unsigned char raw[sizeof(Extended)] = {};
    std::memcpy(raw, &x, 10);
    Binary b{};
    std::memcpy(&b.significand, raw, 8);
    const unsigned signExponent = raw[8] | (raw[9] << 8);
    b.negative = (signExponent & 0x8000u) != 0 && b.significand != 0;
    const int biased = static_cast<int>(signExponent & 0x7FFFu);
    // A denormal's exponent is that of the smallest normal; its M has no leading bit.
    b.exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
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
