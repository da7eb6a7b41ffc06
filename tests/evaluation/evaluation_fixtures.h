// Small documents for the evaluation tests, built from times and potentials.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "document/document.h"
#include "numeric/real.h"

namespace korvelin::testing {

inline Real R(Extended v) {
    return Real::Make(v);
}

// A document holding the given (time, potential) samples, conductance 0.
inline Document DocumentWith(const std::vector<std::pair<Extended, Extended>>& samples) {
    Document doc;
    for (const auto& [t, e] : samples) {
        doc.Samples.push_back(Sample{R(t), R(e), Real()});
    }
    return doc;
}

// Samples at t = 0, 1, 2, ... s with potential f(t).
template <class F> Document DocumentOf(int count, F potential) {
    Document doc;
    for (int k = 0; k < count; ++k) {
        doc.Samples.push_back(Sample{R(k), R(potential(Extended(k))), Real()});
    }
    return doc;
}

// The plot of a 700 x 400 frame at (70, 70) with the scales a paint of it computes.
inline void SetPlot(Document& doc) {
    doc.PlotRect = PlotRectangle{70, 70, 770, 470};
    const auto scale = [](int pixels, const AxisRange& axis) {
        return R(Extended(pixels) / (Extended(axis.Max) - Extended(axis.Min)));
    };
    doc.TimeScale = scale(700, doc.TimeRange);
    doc.PotentialScale = scale(400, doc.PotentialRange);
    doc.ConductanceScale = scale(400, doc.ConductanceRange);
}

} // namespace korvelin::testing
