// The spectrum of the conductance, by Eigen's FFT (its own kissfft-derived transform, in
// double precision; header-only, MPL-2.0).
#include "evaluation/real_spectrum.h"

#include <cmath>
#include <complex>

#include <unsupported/Eigen/FFT>

#include "evaluation/fourier.h"

namespace korvelin {

// Gathers the conductances that follow the first point and turns them into spectrum points.
// FourierConductances supplies the values in nanosiemens, and RealSpectrum transforms them and
// pairs each bin with its frequency. An empty list gives an empty spectrum.
std::vector<double> FourierConductances(const Measurement& doc, int first, int second) {
    const int n = FourierLength(first, second, static_cast<int>(doc.Length()));
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        // Scaled in Extended and narrowed to double only afterwards.
        values.push_back(static_cast<double>(
            Extended(doc.Samples[static_cast<std::size_t>(first + i)].Conductance) * 1e9L));
    }
    return values;
}

std::vector<SpectrumPoint> RealSpectrum(const std::vector<double>& nanosiemens, Real period) {
    if (nanosiemens.empty()) {
        return {};
    }
    std::vector<std::complex<double>> transform;
    if (nanosiemens.size() == 1) {
        transform.emplace_back(nanosiemens.front(), 0); // the transform of one value is itself
    } else {
        Eigen::FFT<double> fft;
        // For real input the upper bins are conjugates of the lower ones, so only the lower half
        // is formed.
        fft.SetFlag(Eigen::FFT<double>::HalfSpectrum);
        fft.fwd(transform, nanosiemens);
    }
    const auto n = static_cast<Extended>(nanosiemens.size());
    const Extended span = n * Extended(period);
    std::vector<SpectrumPoint> points;
    // Integer division: 5 values give k = 0 to 2, 8 values give k = 0 to 4.
    const std::size_t half = nanosiemens.size() / 2;
    for (std::size_t k = 0; k <= half && k < transform.size(); ++k) {
        SpectrumPoint point;
        point.K = static_cast<int>(k);
        // With 4 values and a period of 0.5, span is 2 and k = 1 gets 0.5 Hz.
        if (span != 0) {
            point.Frequency = Real::FromExtended(static_cast<Extended>(k) / span);
        }
        point.Re = transform[k].real();
        point.Im = transform[k].imag();
        point.Magnitude = std::abs(transform[k]);
        points.push_back(point);
    }
    return points;
}

} // namespace korvelin
