// Fuzz target: differential, the sums of the averages in double arithmetic against the x87
// arithmetic, on any Reals: each step alone and the averages of a whole stretch give the same
// refusal or the same stored values, bit for bit. The input has the slope kernel's layout;
// each record's two Reals serve as a sample's potential and conductance, the first byte as
// the first sample of the stretch.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "evaluation/averages.h"
#include "evaluation/kernels/average_sums.h"
#include "fuzz_check.h"
#include "slope_kernel_input.h"

namespace {

using namespace korvelin;

bool SameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void CheckSumStep(double sum, double value) {
    double fast = sum;
    double x87 = sum;
    const bool fastFits = AddStoredValue(fast, value, AverageArithmetic::Double);
    const bool x87Fits = AddStoredValue(x87, value, AverageArithmetic::X87);
    KORVELIN_FUZZ_CHECK(fastFits == x87Fits);
    KORVELIN_FUZZ_CHECK(!x87Fits || SameBits(fast, x87));
}

void CheckSquareStep(double squares, double mean, double value) {
    double fast = squares;
    double x87 = squares;
    const bool fastFits = AddStoredSquare(fast, mean, value, AverageArithmetic::Double);
    const bool x87Fits = AddStoredSquare(x87, mean, value, AverageArithmetic::X87);
    KORVELIN_FUZZ_CHECK(fastFits == x87Fits);
    KORVELIN_FUZZ_CHECK(!x87Fits || SameBits(fast, x87));
}

void CheckStretch(const Document& doc, int first) {
    const int last = static_cast<int>(doc.Samples.size()) - 1;
    const std::optional<AverageValues> fast =
        ComputeAverageValues(doc, first, last, AverageArithmetic::Double);
    const std::optional<AverageValues> x87 =
        ComputeAverageValues(doc, first, last, AverageArithmetic::X87);
    KORVELIN_FUZZ_CHECK(fast.has_value() == x87.has_value());
    if (fast) {
        KORVELIN_FUZZ_CHECK(fast->PotentialMean == x87->PotentialMean);
        KORVELIN_FUZZ_CHECK(fast->PotentialDeviation == x87->PotentialDeviation);
        KORVELIN_FUZZ_CHECK(fast->ConductanceMean == x87->ConductanceMean);
        KORVELIN_FUZZ_CHECK(fast->ConductanceDeviation == x87->ConductanceDeviation);
        KORVELIN_FUZZ_CHECK(fast->Text == x87->Text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::SlopeKernelInput in = fuzz::ReadSlopeKernelInput({data, size});
    Document doc;
    doc.Samples.clear();
    for (const Sample& s : in.Samples) {
        doc.Samples.push_back(Sample{Real(), s.Time, s.Potential});
    }
    const std::size_t count = doc.Samples.size();
    for (std::size_t k = 0; k + 2 < count; ++k) {
        const Sample& a = doc.Samples[k];
        const Sample& b = doc.Samples[k + 1];
        const Sample& c = doc.Samples[k + 2];
        CheckSumStep(a.Potential.value(), b.Potential.value());
        CheckSumStep(a.Conductance.value(), b.Conductance.value());
        // A sum of squares is never negative.
        CheckSquareStep(std::fabs(a.Potential.value()), b.Potential.value(), c.Potential.value());
        CheckSquareStep(std::fabs(a.Conductance.value()), b.Potential.value(),
                        c.Conductance.value());
    }
    if (count >= 2) {
        CheckStretch(doc, in.Half % static_cast<int>(count));
    }
    return 0;
}
