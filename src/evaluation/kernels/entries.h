// The entry points of one build of the kernels, the slope fit (slope_kernel.h) and the
// conductance formula (conductance_kernel.h), as each instruction-set file makes them from
// its lane type. Those files include this header and nothing with inline functions of its
// own (see README.md); builds.h lists the builds and chooses one.
#pragma once

#include <cstdint>

#include "evaluation/kernels/conductance_kernel.h"
#include "evaluation/kernels/lane_steps.h"
#include "evaluation/kernels/slope_kernel.h"

namespace korvelin::kernels {

// The widest group of lanes a build works on at once (two groups of AVX-512 lanes side by
// side): every column holds that many values past the last one used.
inline constexpr int WidestGroup = 16;

// Each kernel takes full groups of lanes and marks, a byte per value, what it left undecided.
struct Entries {
    // The stored squares of `count` times, NaN where the square does not fit a Real.
    void (*StoreSquares)(const double* times, int count, double* squares, std::uint8_t* unsure);
    // The slopes of the full windows of 2 half + 1 samples centred on from .. to - 1.
    void (*FitFullWindows)(const slope_kernel::Columns& in, int half, int from, int to,
                           double* slopes, std::uint8_t* unsure, bool sumsInRange);
    // The conductances of the full groups among samples 0 .. count - 1; returns how many
    // samples they hold.
    int (*FormConductances)(const conductance_kernel::Constants& c,
                            const conductance_kernel::Columns& in, int count, double* stored,
                            std::uint8_t* unsure);
};

// The kernels on lane type K, the slope fit on SlopeLanes (K, or K in pairs).
template <lane_steps::Lanes K, lane_steps::Lanes SlopeLanes = K> constexpr Entries EntriesOf() {
    static_assert(K::Width <= WidestGroup && SlopeLanes::Width <= WidestGroup);
    return {slope_kernel::StoreSquares<K>, slope_kernel::FitFullWindows<SlopeLanes>,
            conductance_kernel::FormConductances<K>};
}

} // namespace korvelin::kernels
