// ComputeConductance: local slope, reference lookup, clamp and formula, sample by sample.
#include "evaluation/conductance.h"

#include <algorithm>
#include <span>

#include "evaluation/real_store.h"
#include "evaluation/reference_lookup.h"

namespace korvelin {
namespace {

// G = (I / E - 1 / R) x (1 - a / s) in this order, with 1 / R formed once per run (the same
// value every time). E = 0 and R = 0 would divide by zero and a result beyond a Real cannot
// be stored: those samples get 0.
Real ConductanceOf(Extended current, Extended resistance, Extended leak, Extended e, Extended a,
                   Extended s) {
    if (e == 0 || resistance == 0) {
        return Real();
    }
    const Extended g = (current / e - leak) * (1 - a / s);
    Extended stored = 0;
    return StoreReal(g, stored) ? StoredReal(stored) : Real(); // as Real::FromExtended does
}

// The reference slope clamped away from 0: |s| < 0.001 V/s gives +0.001 (as a Real).
Extended ClampedSlope(Extended s, Extended smallest) {
    return (s > -0.001L && s < 0.001L) ? smallest : s;
}

// The records the lookup considers: 0 .. min(pick, 2000) - h, none when that is negative.
std::span<const ReferenceRecord> ConsideredRecords(const Document& doc, int h) {
    const int last = std::min<int>(doc.AnalysisPickIndex, ReferenceTableSize - 1) - h;
    return std::span<const ReferenceRecord>(doc.ReferenceTable)
        .first(static_cast<std::size_t>(std::max(last + 1, 0)));
}

class RunGuard {
public:
    explicit RunGuard(ConductanceObserver& observer) : observer_(observer) {
        observer_.RunStarted();
    }
    ~RunGuard() { observer_.RunEnded(); }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    ConductanceObserver& observer_;
};

// The run, on the given slopes where they are the run's own.
ConductanceRunResult Run(Document& doc, ConductanceObserver& observer, ReferenceSearch search,
                         const LocalSlopes* given) {
    const int h = UsableAnalyticalPoints(doc.GraphSettings) / 2;
    const int count = static_cast<int>(doc.Samples.size());
    ConductanceRunResult result;
    if (count < h || doc.AnalysisPickIndex < h) {
        return result;
    }
    ParseCurrent(doc.Header.CurrentText.View(), doc.Current);
    ParseResistance(doc.GraphSettings.ResistanceText.View(), doc.Resistance);

    const std::span<const ReferenceRecord> records = ConsideredRecords(doc, h);
    const ReferenceIndex index(
        search == ReferenceSearch::Indexed ? records : std::span<const ReferenceRecord>());
    // The fits depend on the times and potentials alone, which the run does not write: they
    // are all formed first. Only the carried reference slope and the stop are sequential.
    const bool ours =
        given != nullptr && given->Half == h && given->Slopes.size() == doc.Samples.size();
    const LocalSlopes own = ours ? LocalSlopes() : FitRecordingSlopes(doc.Samples, h);
    const LocalSlopes& fits = ours ? *given : own;
    const RunGuard guard(observer);
    const Extended smallestSlope = Real::Make(0.001L);
    const Extended current = doc.Current;
    const Extended resistance = doc.Resistance;
    const Extended leak = resistance == 0 ? 0 : 1 / resistance;
    Extended s = 0; // the reference slope, a Real's value: 0 at the start of every run
    for (int k = 0; k < count; ++k) {
        if (k == fits.Fitted) {
            result.End = ConductanceRunEnd::FitFailed;
            return result;
        }
        const Extended a = fits.Slopes[k];
        Sample& sample = doc.Samples[k];
        const int j = search == ReferenceSearch::Indexed
                          ? index.Find(sample.Potential)
                          : ScanReferenceRecords(records, sample.Potential);
        if (j >= 0) {
            s = records[j].Slope;
        }
        s = ClampedSlope(s, smallestSlope);
        doc.EvaluatedConductance = ConductanceOf(current, resistance, leak, sample.Potential, a, s);
        sample.Conductance = doc.EvaluatedConductance;
        result.Computed = k + 1;
        observer.SampleComputed(k);
        if (observer.StopRequested()) {
            result.End = ConductanceRunEnd::Stopped;
            return result;
        }
    }
    result.End = ConductanceRunEnd::Completed;
    return result;
}

} // namespace

ConductanceRunResult ComputeConductance(Document& doc, ConductanceObserver& observer,
                                        ReferenceSearch search) {
    return Run(doc, observer, search, nullptr);
}

ConductanceRunResult ComputeConductance(Document& doc, ConductanceObserver& observer,
                                        const LocalSlopes& slopes) {
    return Run(doc, observer, ReferenceSearch::Indexed, &slopes);
}

} // namespace korvelin
