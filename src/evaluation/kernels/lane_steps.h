// The lane type every kernel is written on, as a concept, and the error-free sums on it: the
// rounded sum and its exact error as a second double.
#pragma once

#include <concepts>
#include <cstdint>

namespace korvelin::lane_steps {

// Width doubles at a time (D) and a mask of them (M), with the operations the kernels use.
// Each arithmetic operation rounds once, as IEEE double does, except Fms (a b - c), which
// rounds once in all. See README.md in this folder for what a new lane type must keep.
template <class K>
concept Lanes = requires(typename K::D d, typename K::M m, const double* in, double* out,
                         std::uint8_t* marks, double x) {
    { K::Width } -> std::convertible_to<int>;
    { K::Set(x) } -> std::same_as<typename K::D>;
    { K::Load(in) } -> std::same_as<typename K::D>;
    K::Store(out, d);
    K::StoreMask(marks, m);
    { K::True() } -> std::same_as<typename K::M>;
    { K::False() } -> std::same_as<typename K::M>;
    { K::Add(d, d) } -> std::same_as<typename K::D>;
    { K::Sub(d, d) } -> std::same_as<typename K::D>;
    { K::Mul(d, d) } -> std::same_as<typename K::D>;
    { K::Div(d, d) } -> std::same_as<typename K::D>;
    { K::Max(d, d) } -> std::same_as<typename K::D>; // the second where either is NaN
    { K::Min(d, d) } -> std::same_as<typename K::D>;
    { K::Fms(d, d, d) } -> std::same_as<typename K::D>;
    { K::Neg(d) } -> std::same_as<typename K::D>;
    { K::Abs(d) } -> std::same_as<typename K::D>;
    { K::ExponentPower(d) } -> std::same_as<typename K::D>; // the bits of x's exponent alone
    { K::Round40(d) } -> std::same_as<typename K::D>;       // to 40 bits, ties to even
    { K::Le(d, d) } -> std::same_as<typename K::M>;
    { K::Lt(d, d) } -> std::same_as<typename K::M>;
    { K::Eq(d, d) } -> std::same_as<typename K::M>;
    { K::NotEq(d, d) } -> std::same_as<typename K::M>; // true where either is NaN
    { K::NotLe(d, d) } -> std::same_as<typename K::M>; // true where either is NaN
    { K::MantissaZero(d) } -> std::same_as<typename K::M>;
    { K::IsMidpoint(d) } -> std::same_as<typename K::M>; // halfway between two 40-bit numbers
    { K::And(m, m) } -> std::same_as<typename K::M>;
    { K::Or(m, m) } -> std::same_as<typename K::M>;
    { K::AndNot(m, m) } -> std::same_as<typename K::M>;    // the second and not the first
    { K::Select(m, d, d) } -> std::same_as<typename K::D>; // the first where m, else the second
};

// a + b = hi + lo exactly.
template <Lanes K>
[[gnu::always_inline]] inline typename K::D TwoSum(typename K::D a, typename K::D b,
                                                   typename K::D& lo) {
    const typename K::D hi = K::Add(a, b);
    const typename K::D b1 = K::Sub(hi, a);
    lo = K::Add(K::Sub(a, K::Sub(hi, b1)), K::Sub(b, b1));
    return hi;
}

// a - b = hi + lo exactly.
template <Lanes K>
[[gnu::always_inline]] inline typename K::D TwoDifference(typename K::D a, typename K::D b,
                                                          typename K::D& lo) {
    const typename K::D hi = K::Sub(a, b);
    const typename K::D b1 = K::Sub(a, hi); // b as far as hi has it
    lo = K::Sub(K::Sub(a, K::Add(hi, b1)), K::Sub(b, b1));
    return hi;
}

} // namespace korvelin::lane_steps
