// BigUnsigned: the few unsigned big-integer operations the exact number texts need.
#pragma once

#include <cstdint>
#include <string>

namespace korvelin::detail {

// Room for every finite x87 value times a power of ten that a number text can ask for.
// The limbs are left uninitialised beyond `size`, so a value costs only what it uses.
class BigUnsigned {
public:
    explicit BigUnsigned(std::uint64_t v = 0);

    void MultiplySmall(std::uint32_t factor);
    void MultiplyPowerOfTen(int exponent);
    void ShiftLeft(int bits);
    void Add(const BigUnsigned& other);
    std::uint32_t DivideSmall(std::uint32_t divisor); // returns the remainder
    void DividePowerOfTen(int exponent);              // floor division
    void ShiftRight(int bits);                        // floor division by 2^bits
    bool IsZero() const { return size_ == 0; }
    bool LessThan(std::uint64_t v) const;
    std::string Decimal() const;

private:
    void Trim();

    static constexpr int Capacity = 1100;
    std::uint32_t limbs_[Capacity];
    int size_ = 0;
};

} // namespace korvelin::detail
