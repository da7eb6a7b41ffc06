// The largest recording the program holds, made in code for the benchmarks: 16379 samples
// every 10 ms of a potential relaxing from -80 mV towards -20 mV with a 40 s time constant,
// with +-0.2 mV of noise from a fixed generator, and a conductance drifting between 2 and 6 nS.
#pragma once

#include <cmath>
#include <cstdint>

#include "document/document.h"

namespace korvelin::bench {

enum class WithConductance { No, Yes };

inline Document LargestRecording(WithConductance conductance) {
    Document doc;
    doc.Samples.clear();
    std::uint32_t state = 12345;
    for (int k = 0; k < MaxSamples; ++k) {
        state = state * 1664525u + 1013904223u;
        const Extended noise = (Extended(state >> 8) / (1u << 24) - 0.5L) * 0.0004L;
        const Extended t = k * 0.01L;
        const Extended e = -0.08L + 0.06L * (1 - std::exp(-t / 40)) + noise;
        const Extended g =
            conductance == WithConductance::Yes ? 4e-9L + 2e-9L * std::sin(t / 10) : 0;
        doc.Samples.push_back(Sample{Real::Make(t), Real::Make(e), Real::Make(g)});
    }
    return doc;
}

} // namespace korvelin::bench
