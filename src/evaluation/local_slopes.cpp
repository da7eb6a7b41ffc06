// FitLocalSlopes: the double-arithmetic kernel over the full windows, the x87 fit for the
// cut windows at both ends and for every window the kernel leaves undecided.
#include "evaluation/local_slopes.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "evaluation/slope_fit.h"

namespace korvelin {
namespace {

// Room past the last value for a group of lanes that starts on it.
constexpr int Padding = kernels::WidestGroup;

// The columns the kernel reads and writes, kept per thread from call to call so that a run
// over many recordings does not allocate (nor touch new pages) for each.
struct Workspace {
    std::vector<double> Times, Potentials, Squares, Slopes;
    std::vector<std::uint8_t> Unsure;

    void Resize(int count, int windows) {
        const auto columns = static_cast<std::size_t>(count + Padding);
        const auto results = static_cast<std::size_t>(windows + Padding);
        for (std::vector<double>* column : {&Times, &Potentials, &Squares}) {
            column->resize(std::max(column->size(), columns), 1.0);
        }
        Slopes.resize(std::max(Slopes.size(), results));
        Unsure.resize(std::max(Unsure.size(), std::max(columns, results)));
    }
    slope_kernel::Columns View() const { return {Times.data(), Potentials.data(), Squares.data()}; }
};

// Whether the magnitude whose bits these are is 0 or lies in [SafeSmallest, SafeLargest]: the
// bits of magnitudes are in the order of their values (a NaN's lie above them all).
bool OutsideSafeRange(std::uint64_t magnitudeBits) {
    constexpr auto smallest = std::bit_cast<std::uint64_t>(slope_kernel::SafeSmallest);
    constexpr auto largest = std::bit_cast<std::uint64_t>(slope_kernel::SafeLargest);
    return magnitudeBits > largest || (magnitudeBits != 0 && magnitudeBits < smallest);
}

// Copies the times and potentials of samples 0 .. count - 1 and forms the stored squares;
// returns whether every time and potential is 0 or of a size that keeps the sums in range.
bool FillColumns(std::span<const Sample> samples, int count, const kernels::Entries& build,
                 Workspace& w) {
    constexpr std::uint64_t magnitude = ~(std::uint64_t{1} << 63);
    bool outside = false;
    for (int m = 0; m < count; ++m) {
        const double t = samples[m].Time.value();
        const double e = samples[m].Potential.value();
        w.Times[m] = t;
        w.Potentials[m] = e;
        outside |= OutsideSafeRange(std::bit_cast<std::uint64_t>(t) & magnitude);
        outside |= OutsideSafeRange(std::bit_cast<std::uint64_t>(e) & magnitude);
    }
    build.StoreSquares(w.Times.data(), count, w.Squares.data(), w.Unsure.data());
    kernels::RedoMarked(w.Unsure.data(), 0, count, [&](int m) {
        w.Squares[m] = static_cast<double>(StoredSquare(w.Times[m])); // NaN stays NaN
        return true;
    });
    return !outside;
}

int FitWithX87(std::span<const Sample> samples, int half, int last, std::span<double> slopes) {
    const LocalSlopeFitter fitter(samples);
    for (int k = 0; k < static_cast<int>(slopes.size()); ++k) {
        Extended slope = 0;
        if (!fitter.Fit(std::max(0, k - half), std::min(last, k + half), slope)) {
            return k;
        }
        slopes[k] = static_cast<double>(slope);
    }
    return static_cast<int>(slopes.size());
}

} // namespace

int FitLocalSlopes(std::span<const Sample> samples, int half, int last, std::span<double> slopes,
                   SlopeArithmetic arithmetic, SlopeFitCounts* counts) {
    if (arithmetic == SlopeArithmetic::X87) {
        return FitWithX87(samples, half, last, slopes);
    }
    const int windows = static_cast<int>(slopes.size());
    const int count = last + 1; // the samples any window reaches
    const kernels::Entries& build = *kernels::BuildFor(arithmetic).Kernels;
    thread_local Workspace w;
    w.Resize(count, windows);
    const bool sumsInRange =
        FillColumns(samples, count, build, w) && 2 * half + 1 <= slope_kernel::MaxWindow;

    // Full windows k = half .. last - half; the groups of lanes may write past `to`.
    const int from = std::min(half, windows);
    const int to = std::max(from, std::min(windows, last - half + 1));
    build.FitFullWindows(w.View(), half, from, to, w.Slopes.data(), w.Unsure.data(), sumsInRange);
    std::copy(w.Slopes.begin() + from, w.Slopes.begin() + to, slopes.begin() + from);

    const LocalSlopeFitter fitter(samples, std::span<const double>(w.Squares).first(count));
    SlopeFitCounts made;
    made.Fast = to - from;
    // In window order, so that the first window whose fit fails ends the run: the cut windows
    // at the start, the full ones the kernel left undecided, the cut ones at the end.
    int fitted = windows;
    const auto fitOrStop = [&](int k) {
        Extended slope = 0;
        if (!fitter.Fit(std::max(0, k - half), std::min(last, k + half), slope)) {
            fitted = k;
            return false;
        }
        slopes[k] = static_cast<double>(slope);
        return true;
    };
    const auto fitEach = [&](int first, int end) {
        for (int k = first; k < end; ++k) {
            if (!fitOrStop(k)) {
                return false;
            }
        }
        return true;
    };
    const auto fitUndecided = [&](int k) {
        --made.Fast;
        ++made.FellBack;
        return fitOrStop(k);
    };
    if (fitEach(0, from) && kernels::RedoMarked(w.Unsure.data(), from, to, fitUndecided)) {
        fitEach(to, windows);
    }
    if (counts != nullptr) {
        *counts = made;
    }
    return fitted;
}

LocalSlopes FitRecordingSlopes(std::span<const Sample> samples, int half) {
    LocalSlopes fits;
    fits.Half = half;
    fits.Slopes.resize(samples.size());
    fits.Fitted = FitLocalSlopes(samples, half, static_cast<int>(samples.size()) - 1, fits.Slopes);
    return fits;
}

} // namespace korvelin
