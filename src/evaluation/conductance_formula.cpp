// The conductance formula in x87 and, for many samples, in the double-arithmetic kernels.
#include "evaluation/conductance_formula.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "evaluation/kernels/builds.h"
#include "evaluation/kernels/real_store.h"

namespace korvelin {
namespace {

// Gives each sample its stored conductance, singly in Extended or in bulk through the
// double-arithmetic kernels, whose marked samples are redone singly so that both routes agree bit
// for bit.
Extended UnroundedConductance(const ConductanceFormula& f, Extended e, Extended a, Extended s) {
    if (e == 0 || f.Resistance == 0) {
        return 0;
    }
    // Each operation rounds in Extended, so regrouping could change the last bits. s is not tested
    // here and must arrive nonzero. With I = 2, E = 4, R = 4, a = 1, s = 2: (0.5 - 0.25) x 0.5 =
    // 0.125.
    return (f.Current / e - f.Leak) * (1 - a / s);
}

} // namespace

// Leak divides by the member, so Resistance must stay declared before it.
ConductanceFormula::ConductanceFormula(Real current, Real resistance)
    : Current(current), Resistance(resistance), Leak(resistance == 0 ? 0 : 1 / Resistance) {}

double StoredConductance(const ConductanceFormula& formula, Extended e, Extended a, Extended s) {
    const Extended g = UnroundedConductance(formula, e, a, s);
    double stored = 0;
    switch (StoreRealQuickly(g, stored)) {
    case QuickStore::Stored:
        return stored;
    case QuickStore::Unfit:
        return 0;
    case QuickStore::Undecided:
        break;
    }
    Extended exact = 0;
    return StoreReal(g, exact) ? static_cast<double>(exact) : 0;
}

int StoreConductances(const ConductanceFormula& formula, std::span<const double> potentials,
                      std::span<const double> slopes, std::span<const double> references,
                      std::span<double> stored, SlopeArithmetic arithmetic) {
    const int count = static_cast<int>(stored.size());
    thread_local std::vector<std::uint8_t> unsure;
    // Every mark starts at 1, so samples no kernel handles are still formed below.
    unsure.assign(static_cast<std::size_t>(count), 1);
    // With R = 0 every G is 0, which the x87 formula gives at once.
    int full = 0;
    if (arithmetic != SlopeArithmetic::X87 && formula.Resistance != 0) {
        const double leakHigh = static_cast<double>(formula.Leak);
        // Leak's 64 bits exceed a double's 53, so it goes as a rounded head plus the remainder.
        const conductance_kernel::Constants constants{
            static_cast<double>(formula.Current), leakHigh,
            static_cast<double>(formula.Leak - Extended(leakHigh))};
        const conductance_kernel::Columns columns{potentials.data(), slopes.data(),
                                                  references.data()};
        full =
            kernels::BuildFor(arithmetic)
                .Kernels->FormConductances(constants, columns, count, stored.data(), unsure.data());
    }
    int undecided = 0;
    kernels::RedoMarked(unsure.data(), 0, count, [&](int k) {
        stored[k] = StoredConductance(formula, potentials[k], slopes[k], references[k]);
        // With count 10 and full 8, a redone sample 3 counts, while 8 and 9 do not.
        undecided += k < full ? 1 : 0;
        return true;
    });
    return undecided;
}

} // namespace korvelin
