// Fuzz target: differential, the double-arithmetic kernels (every build the processor runs)
// against the x87 arithmetic, on any Reals: the local slopes (the
// same number of fitted windows and the same slopes) and the conductance formula (the same
// stored conductances), bit for bit.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "evaluation/conductance_formula.h"
#include "evaluation/kernels/builds.h"
#include "evaluation/local_slopes.h"
#include "fuzz_check.h"
#include "slope_kernel_input.h"

namespace {

using namespace korvelin;

struct Fits {
    int Fitted = 0;
    std::vector<double> Slopes;
};

// Each build the processor runs, asked for by name.
std::vector<SlopeArithmetic> BuildsThatRun() {
    std::vector<SlopeArithmetic> runs;
    for (const kernels::Build& build : kernels::Builds()) {
        if (build.Runs) {
            runs.push_back(build.Arithmetic);
        }
    }
    return runs;
}

Fits FitAll(const std::vector<Sample>& samples, int half, SlopeArithmetic arithmetic) {
    Fits fits;
    fits.Slopes.assign(samples.size(), 0.0);
    fits.Fitted = FitLocalSlopes(samples, half, static_cast<int>(samples.size()) - 1, fits.Slopes,
                                 arithmetic);
    return fits;
}

// The formula on the input's Reals: I and R from the first sample, and for sample k the potential
// E_k, the slope a = t_k and the reference slope s = E_(k+1) (of the first sample after the last).
void CompareConductances(const std::vector<Sample>& samples) {
    if (samples.empty()) {
        return;
    }
    const ConductanceFormula formula(samples[0].Time, samples[0].Potential);
    std::vector<double> potentials, slopes, references;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        potentials.push_back(samples[k].Potential.value());
        slopes.push_back(samples[k].Time.value());
        references.push_back(samples[(k + 1) % samples.size()].Potential.value());
    }
    const auto stored = [&](SlopeArithmetic arithmetic) {
        std::vector<double> g(samples.size());
        StoreConductances(formula, potentials, slopes, references, g, arithmetic);
        return g;
    };
    const std::vector<double> x87 = stored(SlopeArithmetic::X87);
    for (const SlopeArithmetic arithmetic : BuildsThatRun()) {
        const std::vector<double> fast = stored(arithmetic);
        for (std::size_t k = 0; k < x87.size(); ++k) {
            KORVELIN_FUZZ_CHECK(std::bit_cast<std::uint64_t>(fast[k]) ==
                                std::bit_cast<std::uint64_t>(x87[k]));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::SlopeKernelInput in = fuzz::ReadSlopeKernelInput({data, size});
    const Fits x87 = FitAll(in.Samples, in.Half, SlopeArithmetic::X87);
    for (const SlopeArithmetic arithmetic : BuildsThatRun()) {
        const Fits fast = FitAll(in.Samples, in.Half, arithmetic);
        KORVELIN_FUZZ_CHECK(fast.Fitted == x87.Fitted);
        for (int k = 0; k < x87.Fitted; ++k) {
            KORVELIN_FUZZ_CHECK(std::bit_cast<std::uint64_t>(fast.Slopes[k]) ==
                                std::bit_cast<std::uint64_t>(x87.Slopes[k]));
        }
    }
    CompareConductances(in.Samples);
    return 0;
}
