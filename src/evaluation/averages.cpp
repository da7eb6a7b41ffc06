// ComputeAverages: the two passes and the result text.
#include "evaluation/averages.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>

#include "evaluation/kernels/real_store.h"
#include "units/units.h"

namespace korvelin {
namespace {

// Evaluates potential and conductance over the samples between two indexes, in two passes that
// share a Stretch. ComputeAverageValues orders and checks the indexes, then Means fills the means,
// and Deviations, which reads them, must come after it. A failure in either pass ends the
// evaluation with no result. Otherwise the numbers are stored as Reals and also formatted as text,
// which is all that ComputeAverages hands on.
struct Stretch {
    Extended MeanE = 0;
    Extended MeanG = 0;
    Extended DeviationE = 0;
    Extended DeviationG = 0;
};

// The sums in the arithmetic chosen; the divisions and square roots, once a call, in x87.
bool Means(std::span<const Sample> samples, AverageArithmetic arithmetic, Stretch& out,
           AverageStepCounts* counts) {
    PotentialAndConductance sums;
    if (!SumValues(samples, sums, arithmetic, counts)) {
        return false;
    }
    const auto n = static_cast<int>(samples.size());
    return StoreReal(Extended(sums.Potential) / n, out.MeanE) &&
           StoreReal(Extended(sums.Conductance) / n, out.MeanG);
}

bool Deviations(std::span<const Sample> samples, AverageArithmetic arithmetic, Stretch& out,
                AverageStepCounts* counts) {
    // These are the means as Means stored them, so the squares are taken about the stored values,
    // not about unrounded quotients.
    const PotentialAndConductance means{static_cast<double>(out.MeanE),
                                        static_cast<double>(out.MeanG)};
    PotentialAndConductance squares;
    if (!SumSquaredDeviations(samples, means, squares, arithmetic, counts)) {
        return false;
    }
    // At least 1, because ComputeAverageValues refuses equal indexes. With three samples and
    // squares summing to 8, the deviation is sqrt(8 / 2) = 2.
    const int divisor = static_cast<int>(samples.size()) - 1;
    return StoreReal(std::sqrt(Extended(squares.Potential) / divisor), out.DeviationE) &&
           StoreReal(std::sqrt(Extended(squares.Conductance) / divisor), out.DeviationG);
}

std::string MeanAndDeviation(Extended mean, Extended deviation, const AxisRange& axis) {
    std::string text = AxisValueText(mean, axis);
    // One cp1252 byte, so the text is not valid UTF-8 until it is converted.
    text += '\xB1';
    text += AxisValueText(deviation, axis);
    text += ' ';
    text += axis.UnitName.View();
    return text;
}

} // namespace

std::optional<AverageValues> ComputeAverageValues(const Measurement& doc, int first, int second,
                                                  AverageArithmetic arithmetic,
                                                  AverageStepCounts* counts) {
    const int count = static_cast<int>(doc.Length());
    const int lo = std::min(first, second);
    const int hi = std::max(first, second);
    // A single sample would make the divisor of the deviations 0, so equal indexes are refused
    // along with those outside the samples.
    if (lo == hi || lo < 0 || hi >= count) {
        return std::nullopt;
    }
    Stretch stretch;
    // Both ends count: picks 7 and 3 give lo = 3 and hi = 7, hence five samples starting at index
    // 3.
    const auto stretchSamples =
        std::span<const Sample>(doc.Samples)
            .subspan(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo + 1));
    // The short circuit matters: Deviations runs only once the means in the stretch are valid.
    if (!Means(stretchSamples, arithmetic, stretch, counts) ||
        !Deviations(stretchSamples, arithmetic, stretch, counts)) {
        return std::nullopt;
    }
    AverageValues values;
    values.Count = hi - lo + 1;
    values.PotentialMean = Real::Make(stretch.MeanE);
    values.PotentialDeviation = Real::Make(stretch.DeviationE);
    values.ConductanceMean = Real::Make(stretch.MeanG);
    values.ConductanceDeviation = Real::Make(stretch.DeviationG);
    values.Text = MeanAndDeviation(stretch.MeanE, stretch.DeviationE, doc.PotentialRange) + ",  " +
                  MeanAndDeviation(stretch.MeanG, stretch.DeviationG, doc.ConductanceRange);
    return values;
}

std::optional<std::string> ComputeAverages(const Measurement& doc, int first, int second) {
    std::optional<AverageValues> values = ComputeAverageValues(doc, first, second);
    if (!values) {
        return std::nullopt;
    }
    // A member of a local is not moved implicitly on return, so without std::move the string would
    // be copied.
    return std::move(values->Text);
}

} // namespace korvelin
