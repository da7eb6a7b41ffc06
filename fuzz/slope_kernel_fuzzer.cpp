// Fuzz target: differential, the local slopes of the double arithmetic (the vector builds the
// processor has, and the portable one) against the x87 fit, on any Reals: the same number of
// fitted windows and the same slopes, bit for bit.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "evaluation/local_slopes.h"
#include "fuzz_check.h"
#include "slope_kernel_input.h"

namespace {

using namespace korvelin;

struct Fits {
    int Fitted = 0;
    std::vector<double> Slopes;
};

Fits FitAll(const std::vector<Sample>& samples, int half, SlopeArithmetic arithmetic) {
    Fits fits;
    fits.Slopes.assign(samples.size(), 0.0);
    fits.Fitted = FitLocalSlopes(samples, half, static_cast<int>(samples.size()) - 1, fits.Slopes,
                                 arithmetic);
    return fits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::SlopeKernelInput in = fuzz::ReadSlopeKernelInput({data, size});
    const Fits x87 = FitAll(in.Samples, in.Half, SlopeArithmetic::X87);
    for (const SlopeArithmetic arithmetic :
         {SlopeArithmetic::Best, SlopeArithmetic::Avx2, SlopeArithmetic::Portable}) {
        const Fits fast = FitAll(in.Samples, in.Half, arithmetic);
        KORVELIN_FUZZ_CHECK(fast.Fitted == x87.Fitted);
        for (int k = 0; k < x87.Fitted; ++k) {
            KORVELIN_FUZZ_CHECK(std::bit_cast<std::uint64_t>(fast.Slopes[k]) ==
                                std::bit_cast<std::uint64_t>(x87.Slopes[k]));
        }
    }
    return 0;
}
