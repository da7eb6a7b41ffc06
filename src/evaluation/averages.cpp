// ComputeAverages: the two passes and the result text.
#include "evaluation/averages.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "evaluation/real_store.h"
#include "units/units.h"

namespace korvelin {
namespace {

struct Stretch {
    Extended MeanE = 0;
    Extended MeanG = 0;
    Extended DeviationE = 0;
    Extended DeviationG = 0;
};

bool Means(const Document& doc, int lo, int hi, Stretch& out) {
    Extended sumE = 0;
    Extended sumG = 0;
    for (int i = lo; i <= hi; ++i) {
        if (!StoreReal(sumE + Extended(doc.Samples[i].Potential), sumE) ||
            !StoreReal(sumG + Extended(doc.Samples[i].Conductance), sumG)) {
            return false;
        }
    }
    const int n = hi - lo + 1;
    return StoreReal(sumE / n, out.MeanE) && StoreReal(sumG / n, out.MeanG);
}

bool Deviations(const Document& doc, int lo, int hi, Stretch& out) {
    Extended squaresE = 0;
    Extended squaresG = 0;
    for (int i = lo; i <= hi; ++i) {
        const Extended de = out.MeanE - Extended(doc.Samples[i].Potential);
        const Extended dg = out.MeanG - Extended(doc.Samples[i].Conductance);
        if (!StoreReal(squaresE + de * de, squaresE) || !StoreReal(squaresG + dg * dg, squaresG)) {
            return false;
        }
    }
    const int divisor = hi - lo;
    return StoreReal(std::sqrt(squaresE / divisor), out.DeviationE) &&
           StoreReal(std::sqrt(squaresG / divisor), out.DeviationG);
}

std::string MeanAndDeviation(Extended mean, Extended deviation, const AxisRange& axis) {
    std::string text = AxisValueText(mean, axis);
    text += '\xB1';
    text += AxisValueText(deviation, axis);
    text += ' ';
    text += axis.UnitName.View();
    return text;
}

} // namespace

std::optional<AverageValues> ComputeAverageValues(const Document& doc, int first, int second) {
    const int count = static_cast<int>(doc.Samples.size());
    const int lo = std::min(first, second);
    const int hi = std::max(first, second);
    if (lo == hi || lo < 0 || hi >= count) {
        return std::nullopt;
    }
    Stretch stretch;
    if (!Means(doc, lo, hi, stretch) || !Deviations(doc, lo, hi, stretch)) {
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

std::optional<std::string> ComputeAverages(const Document& doc, int first, int second) {
    std::optional<AverageValues> values = ComputeAverageValues(doc, first, second);
    if (!values) {
        return std::nullopt;
    }
    return std::move(values->Text);
}

} // namespace korvelin
