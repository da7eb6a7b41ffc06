// The spectrum of the conductance after the first point, as a table shows it: the discrete
// Fourier transform of the N real conductances, for k = 0 to N / 2, with its frequencies.
// The status row's Fourier values (ComputeFourier) are another transform and stay as they are.
#pragma once

#include <optional>
#include <vector>

#include "document/document.h"

namespace korvelin {

struct SpectrumPoint {
    int K = 0;
    std::optional<Real> Frequency; // k / (N x period), in Hz; none when the period is 0
    double Re = 0;                 // nS
    double Im = 0;                 // nS
    double Magnitude = 0;          // nS
};

// The conductances ComputeFourier transforms for the points `first` and `second`: samples
// first + 1 .. first + N, in nanosiemens. Empty when N is 0.
std::vector<double> FourierConductances(const Measurement& doc, int first, int second);

// X(k) = sum over m of x(m) e^(-2 pi i k m / N), unnormalised, for k = 0 .. N / 2, by the fast
// Fourier transform of a well-kept library; the frequencies of a recording sampled every
// `period` seconds.
std::vector<SpectrumPoint> RealSpectrum(const std::vector<double>& nanosiemens, Real period);

} // namespace korvelin
