// Fuzz target: differential, the indexed conductance run (records and conductances formed
// beforehand, in double where it decides) against the run that scans the records and forms
// each conductance in Extended, on any Reals: the same end, the same count and the same
// conductances, bit for bit. The input is the slope kernel's (slope_kernel_input.h); its
// first byte also picks the current, with the length the resistance, and the pick lies midway.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "evaluation/conductance.h"
#include "evaluation/reference_table.h"
#include "fuzz_check.h"
#include "slope_kernel_input.h"

namespace {

using namespace korvelin;

constexpr std::string_view Currents[] = {"1 nA", "-3.5 pA", "2e30", "0"};
constexpr std::string_view Resistances[] = {"10 G", "1e-30", "0", "-2"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::SlopeKernelInput in = fuzz::ReadSlopeKernelInput({data, size});
    if (in.Samples.empty()) {
        return 0;
    }
    Document doc;
    doc.Samples = in.Samples;
    doc.Header.CurrentText.Set(Currents[(data[0] >> 5) & 3]);
    doc.GraphSettings.ResistanceText.Set(Resistances[(data[0] >> 7) + 2 * (size & 1)]);
    const auto points = static_cast<std::int16_t>(2 * in.Half + 1);
    doc.GraphSettings.ReferencePoints = doc.GraphSettings.AnalyticalPoints = points;
    const int pick = static_cast<int>(doc.Samples.size()) / 2;
    doc.AnalysisPickIndex = static_cast<std::int16_t>(pick);
    BuildReferenceTable(doc, pick);
    Document scanned = doc;
    SilentConductanceRun silent;
    const ConductanceRunResult fast = ComputeConductance(doc, silent);
    const ConductanceRunResult slow =
        ComputeConductance(scanned, silent, ReferenceSearch::PlainScan);
    KORVELIN_FUZZ_CHECK(fast.End == slow.End && fast.Computed == slow.Computed);
    KORVELIN_FUZZ_CHECK(doc.EvaluatedConductance.ToBytes() ==
                        scanned.EvaluatedConductance.ToBytes());
    for (std::size_t k = 0; k < doc.Samples.size(); ++k) {
        KORVELIN_FUZZ_CHECK(doc.Samples[k].Conductance.ToBytes() ==
                            scanned.Samples[k].Conductance.ToBytes());
    }
    return 0;
}
