// Error-free sums for the double-arithmetic kernels, on any of their lane types: the rounded
// sum and its exact error as a second double.
#pragma once

namespace korvelin::lane_steps {

// a + b = hi + lo exactly.
template <class K>
[[gnu::always_inline]] inline typename K::D TwoSum(typename K::D a, typename K::D b,
                                                   typename K::D& lo) {
    const typename K::D hi = K::Add(a, b);
    const typename K::D b1 = K::Sub(hi, a);
    lo = K::Add(K::Sub(a, K::Sub(hi, b1)), K::Sub(b, b1));
    return hi;
}

// a - b = hi + lo exactly.
template <class K>
[[gnu::always_inline]] inline typename K::D TwoDifference(typename K::D a, typename K::D b,
                                                          typename K::D& lo) {
    const typename K::D hi = K::Sub(a, b);
    const typename K::D b1 = K::Sub(a, hi); // b as far as hi has it
    lo = K::Sub(K::Sub(a, K::Add(hi, b1)), K::Sub(b, b1));
    return hi;
}

} // namespace korvelin::lane_steps
