// FitLocalSlopes: the double-arithmetic kernel over the full windows, the x87 fit for the
// cut windows at both ends and for every window the kernel leaves undecided.
#include "evaluation/local_slopes.h"

#include <algorithm>
#include <cmath>

#include "evaluation/slope_fit.h"
#include "evaluation/slope_kernel_entry.h"

namespace korvelin {
namespace {

// Room past the last value for a group of lanes that starts on it.
constexpr int Padding = slope_kernel::WidestGroup;

struct KernelBuild {
    void (*StoreSquares)(const double*, int, double*, std::uint8_t*);
    void (*FitFullWindows)(const slope_kernel::Columns&, int, int, int, double*, std::uint8_t*,
                           bool);
};

KernelBuild BuildFor(SlopeArithmetic arithmetic) {
    static const bool avx2 = slope_kernel::HasAvx2();
    static const bool avx512 = slope_kernel::HasAvx512();
    if (arithmetic == SlopeArithmetic::Best && avx512) {
        return {slope_kernel::StoreSquaresAvx512, slope_kernel::FitFullWindowsAvx512};
    }
    if ((arithmetic == SlopeArithmetic::Best || arithmetic == SlopeArithmetic::Avx2) && avx2) {
        return {slope_kernel::StoreSquaresAvx2, slope_kernel::FitFullWindowsAvx2};
    }
    return {slope_kernel::StoreSquaresPortable, slope_kernel::FitFullWindowsPortable};
}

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

// Copies the times and potentials of samples 0 .. count - 1 and forms the stored squares;
// returns whether every time and potential is 0 or of a size that keeps the sums in range.
bool FillColumns(std::span<const Sample> samples, int count, const KernelBuild& build,
                 Workspace& w) {
    double largest = 0;
    double smallest = slope_kernel::SafeSmallest; // of the magnitudes that are not 0
    for (int m = 0; m < count; ++m) {
        const double t = samples[m].Time.value();
        const double e = samples[m].Potential.value();
        w.Times[m] = t;
        w.Potentials[m] = e;
        const double magnitudeT = std::fabs(t);
        const double magnitudeE = std::fabs(e);
        largest = std::max(largest, std::max(magnitudeT, magnitudeE));
        smallest = std::min(smallest, magnitudeT == 0 ? smallest : magnitudeT);
        smallest = std::min(smallest, magnitudeE == 0 ? smallest : magnitudeE);
    }
    build.StoreSquares(w.Times.data(), count, w.Squares.data(), w.Unsure.data());
    for (int m = 0; m < count; ++m) {
        if (w.Unsure[m] != 0) {
            w.Squares[m] = static_cast<double>(StoredSquare(w.Times[m])); // NaN stays NaN
        }
    }
    return largest <= slope_kernel::SafeLargest && smallest >= slope_kernel::SafeSmallest;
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
    const KernelBuild build = BuildFor(arithmetic);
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
    const auto x87 = [&](int k) {
        Extended slope = 0;
        if (!fitter.Fit(std::max(0, k - half), std::min(last, k + half), slope)) {
            return false;
        }
        slopes[k] = static_cast<double>(slope);
        return true;
    };
    int fitted = windows;
    for (int k = 0; k < windows; ++k) {
        const bool full = k >= from && k < to;
        if (full && w.Unsure[k] == 0) {
            continue;
        }
        if (full) {
            --made.Fast;
            ++made.FellBack;
        }
        if (!x87(k)) {
            fitted = k;
            break;
        }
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
