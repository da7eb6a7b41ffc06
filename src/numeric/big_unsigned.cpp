// BigUnsigned: schoolbook arithmetic on 32-bit limbs, least significant first.
#include "numeric/big_unsigned.h"

#include <algorithm>
#include <cassert>

namespace korvelin::detail {

// Keeps an unsigned integer in a fixed array of limbs and changes it in place. The top limb in use
// is nonzero and zero has size_ 0; IsZero, LessThan and Decimal rely on this, so steps that may
// leave zero limbs on top end in Trim. Powers of ten are applied as chains of the small multiply
// or divide. Staying within Capacity is a precondition that the growing steps assert.
BigUnsigned::BigUnsigned(std::uint64_t v) {
    while (v != 0) {
        limbs_[size_++] = static_cast<std::uint32_t>(v);
        v >>= 32;
    }
}

void BigUnsigned::Trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) {
        --size_;
    }
}

void BigUnsigned::MultiplySmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
        // Cannot overflow: (2^32 - 1)^2 plus a carry of at most 2^32 - 1 stays below 2^64.
        const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
        limbs_[i] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) {
        assert(size_ < Capacity);
        limbs_[size_++] = static_cast<std::uint32_t>(carry);
    }
    Trim();
}

void BigUnsigned::MultiplyPowerOfTen(int exponent) {
    // Nine is the most digits a 32-bit factor can take at once. An exponent of 20 multiplies by
    // 10^9 twice, then by powers[2]. A negative exponent would index before the table.
    for (; exponent >= 9; exponent -= 9) {
        MultiplySmall(1000000000u);
    }
    static constexpr std::uint32_t powers[] = {1,      10,      100,      1000,     10000,
                                               100000, 1000000, 10000000, 100000000};
    MultiplySmall(powers[exponent]);
}

void BigUnsigned::ShiftLeft(int bits) {
    if (size_ == 0 || bits == 0) {
        return;
    }
    const int limbShift = bits / 32;
    const int bitShift = bits % 32;
    assert(size_ + limbShift + 1 <= Capacity);
    // The extra limb receives the bits pushed out of the top one; it must be cleared because limbs
    // past size_ are uninitialised.
    limbs_[size_] = 0;
    // Runs from the top down so that each source limb is read before it is overwritten. A shift of
    // 40 moves limbs up by 1 and bits by 8.
    for (int i = size_; i >= 0; --i) {
        std::uint32_t v = limbs_[i] << bitShift;
        // With bitShift 0 the other shift would be by 32, which is undefined for a 32-bit value.
        if (bitShift != 0 && i > 0) {
            v |= limbs_[i - 1] >> (32 - bitShift);
        }
        limbs_[i + limbShift] = v;
    }
    std::fill(limbs_, limbs_ + limbShift, 0u);
    size_ += limbShift + 1;
    Trim();
}

void BigUnsigned::ShiftRight(int bits) {
    const int limbShift = bits / 32;
    const int bitShift = bits % 32;
    if (limbShift >= size_) {
        size_ = 0;
        return;
    }
    const int newSize = size_ - limbShift;
    // Runs upwards, since here the sources lie at or above the limb being written.
    for (int i = 0; i < newSize; ++i) {
        std::uint32_t v = limbs_[i + limbShift] >> bitShift;
        if (bitShift != 0 && i + limbShift + 1 < size_) {
            v |= limbs_[i + limbShift + 1] << (32 - bitShift);
        }
        limbs_[i] = v;
    }
    size_ = newSize;
    Trim();
}

void BigUnsigned::Add(const BigUnsigned& other) {
    const int n = std::max(size_, other.size_);
    std::uint64_t carry = 0;
    for (int i = 0; i < n; ++i) {
        const std::uint64_t a = i < size_ ? limbs_[i] : 0;
        const std::uint64_t b = i < other.size_ ? other.limbs_[i] : 0;
        const std::uint64_t sum = a + b + carry;
        limbs_[i] = static_cast<std::uint32_t>(sum);
        carry = sum >> 32;
    }
    // No Trim is needed: a top limb that wraps to 0 leaves a carry, which becomes the new top
    // limb.
    size_ = n;
    if (carry != 0) {
        assert(size_ < Capacity);
        limbs_[size_++] = static_cast<std::uint32_t>(carry);
    }
}

std::uint32_t BigUnsigned::DivideSmall(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = size_ - 1; i >= 0; --i) {
        const std::uint64_t current = (remainder << 32) | limbs_[i];
        // The remainder is below the divisor, so the quotient fits in 32 bits. The divisor must
        // not be 0.
        limbs_[i] = static_cast<std::uint32_t>(current / divisor);
        remainder = current % divisor;
    }
    Trim();
    return static_cast<std::uint32_t>(remainder);
}

void BigUnsigned::DividePowerOfTen(int exponent) {
    // Flooring in stages gives the same result as one floor division by the whole power, so the
    // remainders can be dropped.
    for (; exponent >= 9; exponent -= 9) {
        DivideSmall(1000000000u);
    }
    static constexpr std::uint32_t powers[] = {1,      10,      100,      1000,     10000,
                                               100000, 1000000, 10000000, 100000000};
    DivideSmall(powers[exponent]);
}

bool BigUnsigned::LessThan(std::uint64_t v) const {
    // More than two limbs with a nonzero top one means at least 2^64, beyond any v.
    if (size_ > 2) {
        return false;
    }
    std::uint64_t mine = 0;
    for (int i = size_ - 1; i >= 0; --i) {
        mine = (mine << 32) | limbs_[i];
    }
    return mine < v;
}

std::string BigUnsigned::Decimal() const {
    if (size_ == 0) {
        return "0";
    }
    BigUnsigned rest = *this;
    std::string reversed;
    while (!rest.IsZero()) {
        std::uint32_t chunk = rest.DivideSmall(1000000000u);
        for (int i = 0; i < 9; ++i) {
            reversed.push_back(static_cast<char>('0' + chunk % 10));
            chunk /= 10;
            // Lower chunks keep their leading zeros; only the topmost stops early. 5000000012
            // gives chunk 12, padded to nine digits, then 5 alone.
            if (rest.IsZero() && chunk == 0) {
                break;
            }
        }
    }
    return {reversed.rbegin(), reversed.rend()};
}

} // namespace korvelin::detail
