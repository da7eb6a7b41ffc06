// ComputeFourier: load, bit reversal, butterflies, texts.
#include "evaluation/fourier.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "evaluation/kernels/real_store.h"
#include "numeric/number_text.h"

namespace korvelin {
namespace {

using Slots = std::array<Real, 4097>; // slots 1 .. 4096

void BitReversal(Slots& slot, int n) {
    int j = 1;
    for (int i = 1; i < n; i += 2) {
        if (j > i) {
            std::swap(slot[j], slot[i]);
            std::swap(slot[j + 1], slot[i + 1]);
        }
        int m = n / 2;
        while (m >= 2 && j > m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
}

// slot = value stored as a Real.
bool Put(Slots& slot, int i, Extended value) {
    const std::optional<Real> real = Real::FromExtended(value);
    if (!real) {
        return false;
    }
    slot[i] = *real;
    return true;
}

// The butterflies of one mmax for one twiddle factor (wr, wi), over i = m, m + 2 mmax, ...
bool Butterflies(Slots& slot, int n, int mmax, int m, double wr, double wi) {
    for (int i = m; i <= n; i += 2 * mmax) {
        const int j = i + mmax;
        Extended tempr = 0;
        Extended tempi = 0;
        if (!StoreReal(wr * Extended(slot[j]) - wi * Extended(slot[j + 1]), tempr) ||
            !StoreReal(wr * Extended(slot[j + 1]) + wi * Extended(slot[j]), tempi) ||
            !Put(slot, j, Extended(slot[i]) - tempr) ||
            !Put(slot, j + 1, Extended(slot[i + 1]) - tempi) ||
            !Put(slot, i, Extended(slot[i]) + tempr) ||
            !Put(slot, i + 1, Extended(slot[i + 1]) + tempi)) {
            return false;
        }
    }
    return true;
}

bool Transform(Slots& slot, int n) {
    BitReversal(slot, n);
    for (int mmax = 2; n > mmax; mmax *= 2) {
        const double theta = 6.28318530717959L / mmax;
        // sin(theta / 2) stays in the x87 registers: storing it as a double before squaring
        // changes wpr in its last bit for several mmax, and so the transform's last digits.
        const Extended half = std::sin(0.5L * theta);
        const double wpr = -2.0L * half * half;
        const double wpi = std::sin(Extended(theta));
        double wr = 1;
        double wi = 0;
        for (int m = 1; m < mmax; m += 2) {
            if (!Butterflies(slot, n, mmax, m, wr, wi)) {
                return false;
            }
            const double previous = wr;
            wr = Extended(wr) * wpr - Extended(wi) * wpi + wr;
            wi = Extended(wi) * wpr + Extended(previous) * wpi + wi;
        }
    }
    return true;
}

} // namespace

int FourierLength(int first, int second, int count) {
    if (first < 0 || first >= count || second < 0 || second >= count) {
        return 0;
    }
    const int distance = std::abs(second - first);
    int n = 1;
    while (distance >= n) {
        n *= 2;
    }
    n = std::min(n / 2, MaxFourierLength);
    while (n > count - 1 - first) { // only when the second point lies before the first
        n /= 2;
    }
    return n;
}

std::vector<std::string> ComputeFourier(Measurement& doc, int first, int second) {
    const int n = FourierLength(first, second, static_cast<int>(doc.Length()));
    if (n == 0) {
        return {};
    }
    Slots& slot = doc.FourierBuffer;
    for (int i = 1; i <= n; ++i) {
        if (!Put(slot, i, Extended(doc.Samples[first + i].Conductance) * 1e9L)) {
            return {};
        }
    }
    for (int i = n + 1; i <= 2 * n; ++i) {
        slot[i] = Real();
    }
    if (!Transform(slot, 2 * n)) {
        return {};
    }
    std::vector<std::string> texts;
    texts.reserve(n);
    for (int i = 1; i <= n; ++i) {
        texts.push_back(ExponentText(slot[i]));
    }
    return texts;
}

} // namespace korvelin
