// FitLocalSlopes: the local slopes of many windows of one recording at once, the same slopes
// as FitLocalSlope gives one by one, bit for bit, in a fraction of its time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/sample.h"
#include "evaluation/kernels/builds.h" // SlopeArithmetic

namespace korvelin {

// How many fits a call made, and how many of them the double arithmetic could not decide
// (a value too near a rounding boundary, or out of a Real's range) and left to the x87 fit.
// Windows cut at an end of the recording always take the x87 fit and count as neither.
struct SlopeFitCounts {
    std::int64_t Fast = 0;
    std::int64_t FellBack = 0;
};

// For k = 0 .. slopes.size() - 1, the slope over samples max(0, k - half) .. min(last, k +
// half) (as a Real's value). Returns how many leading windows were fitted: the fit of window
// k = the result failed (or every window was fitted), and the entries from there on are
// unspecified. Requires slopes.size() - 1 <= last < samples.size().
int FitLocalSlopes(std::span<const Sample> samples, int half, int last, std::span<double> slopes,
                   SlopeArithmetic arithmetic = SlopeArithmetic::Best,
                   SlopeFitCounts* counts = nullptr);

// The slopes of every window of a recording, k - half .. k + half cut at both ends, as the
// conductance run uses them: formed once, they can also serve the reference table.
struct LocalSlopes {
    int Half = 0;
    int Fitted = 0;             // windows 0 .. Fitted - 1 have their slope
    std::vector<double> Slopes; // one per sample
};
LocalSlopes FitRecordingSlopes(std::span<const Sample> samples, int half);

} // namespace korvelin
