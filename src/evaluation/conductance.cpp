// ComputeConductance: local slope, reference lookup, clamp and formula, sample by sample.
#include "evaluation/conductance.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "evaluation/conductance_formula.h"
#include "evaluation/kernels/real_store.h"
#include "evaluation/reference_lookup.h"

namespace korvelin {
namespace {

// The reference slope clamped away from 0: |s| < 0.001 V/s gives +0.001 (as a Real).
Extended ClampedSlope(Extended s, Extended smallest) {
    return (s > -0.001L && s < 0.001L) ? smallest : s;
}

// The records the lookup considers: 0 .. min(pick, 2000) - h, none when that is negative.
std::span<const ReferenceRecord> ConsideredRecords(const Measurement& doc, int h) {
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

// What every run shares: the formula's constants, the records and the local slopes.
struct RunInputs {
    ConductanceFormula Formula;
    std::span<const ReferenceRecord> Records;
    const LocalSlopes* Fits = nullptr;
};

// The sequential part of a run: the stop at the first failed fit and at the observer's word.
// `conductanceOf(k)` gives sample k's stored conductance, k = 0, 1, ... in turn. The samples
// after the last one computed keep their conductances.
template <class ConductanceOf>
ConductanceRunResult Pass(Measurement& doc, ConductanceObserver& observer, const RunInputs& in,
                          ConductanceOf conductanceOf) {
    ConductanceRunResult result;
    const RunGuard guard(observer);
    const bool follows = observer.FollowsEachSample();
    const int count = static_cast<int>(doc.Length());
    for (int k = 0; k < count; ++k) {
        if (k == in.Fits->Fitted) {
            result.End = ConductanceRunEnd::FitFailed;
            return result;
        }
        doc.EvaluatedConductance = conductanceOf(k);
        doc.Samples[k].Conductance = doc.EvaluatedConductance;
        result.Computed = k + 1;
        if (follows) {
            observer.SampleComputed(k);
            if (observer.StopRequested()) {
                result.End = ConductanceRunEnd::Stopped;
                return result;
            }
        }
    }
    result.End = ConductanceRunEnd::Completed;
    return result;
}

// The reference slope of each sample in turn: that of its record, or the one before when it
// has none, clamped; 0 (so 0.001) at the start of every run.
class CarriedSlope {
public:
    explicit CarriedSlope(std::span<const ReferenceRecord> records) : records_(records) {}
    Extended Next(int record) {
        if (record >= 0) {
            s_ = records_[record].Slope;
        }
        s_ = ClampedSlope(s_, smallest_);
        return s_;
    }

private:
    std::span<const ReferenceRecord> records_;
    Extended smallest_ = Real::Make(0.001L);
    Extended s_ = 0; // a Real's value
};

// The reference run: each sample scans the records and forms its conductance in turn.
ConductanceRunResult ScanningRun(Measurement& doc, ConductanceObserver& observer,
                                 const RunInputs& in) {
    CarriedSlope slope(in.Records);
    const auto conductanceOf = [&](int k) {
        const Real e = doc.Samples[k].Potential;
        const Extended s = slope.Next(ScanReferenceRecords(in.Records, e));
        return Real::FromExact(StoredConductance(in.Formula, e, in.Fits->Slopes[k], s));
    };
    return Pass(doc, observer, in, conductanceOf);
}

// Each sample's reference slope s from the record found for it (-1: none). Clamping is
// idempotent, so s is the clamped slope of the last record found up to the sample, or the
// clamped 0: the records' clamped slopes are formed once.
void CarriedReferenceSlopes(std::span<const ReferenceRecord> records,
                            std::span<const std::int32_t> found, double* slopes) {
    thread_local std::vector<double> clampedSlopes;
    clampedSlopes.clear();
    const Extended smallestSlope = Real::Make(0.001L);
    for (const ReferenceRecord& record : records) {
        clampedSlopes.push_back(static_cast<double>(ClampedSlope(record.Slope, smallestSlope)));
    }
    double s = static_cast<double>(ClampedSlope(0, smallestSlope));
    for (std::size_t k = 0; k < found.size(); ++k) {
        s = found[k] >= 0 ? clampedSlopes[static_cast<std::size_t>(found[k])] : s;
        slopes[k] = s;
    }
}

// The indexed run: every record and conductance up to the first failed fit is formed before
// the pass, which only writes the samples and tells the observer. The columns are kept per
// thread from run to run, so that a run over many recordings does not allocate for each.
ConductanceRunResult IndexedRun(Measurement& doc, ConductanceObserver& observer,
                                const RunInputs& in) {
    const ReferenceIndex index(in.Records);
    const auto formed =
        static_cast<std::size_t>(std::min(static_cast<int>(doc.Length()), in.Fits->Fitted));
    thread_local std::vector<std::int32_t> records;
    thread_local std::vector<double> potentials, references, conductances;
    for (auto* column : {&potentials, &references, &conductances}) {
        column->resize(std::max(column->size(), formed));
    }
    records.resize(std::max(records.size(), formed));
    const int count = static_cast<int>(formed);
    const int searchesInExtended = index.FindEach(doc.Samples, count, records.data());
    CarriedReferenceSlopes(in.Records, std::span<const std::int32_t>(records).first(formed),
                           references.data());
    for (int k = 0; k < count; ++k) {
        potentials[k] = doc.Samples[k].Potential.value();
    }
    const auto first = [count](const std::vector<double>& column) {
        return std::span<const double>(column).first(static_cast<std::size_t>(count));
    };
    const int storesInExtended =
        StoreConductances(in.Formula, first(potentials), first(in.Fits->Slopes), first(references),
                          std::span<double>(conductances).first(formed));
    ConductanceRunResult result =
        Pass(doc, observer, in, [&](int k) { return Real::FromExact(conductances[k]); });
    result.SearchesInExtended = searchesInExtended;
    result.StoresInExtended = storesInExtended;
    return result;
}

// The run, on the given slopes where they are the run's own.
ConductanceRunResult Run(Measurement& doc, ConductanceObserver& observer, ReferenceSearch search,
                         const LocalSlopes* given) {
    const int h = UsableAnalyticalPoints(doc.GraphSettings) / 2;
    const int count = static_cast<int>(doc.Length());
    if (count < h || doc.AnalysisPickIndex < h) {
        return ConductanceRunResult();
    }
    ParseCurrent(doc.Header.CurrentText.View(), doc.Current);
    ParseResistance(doc.GraphSettings.ResistanceText.View(), doc.Resistance);

    // The fits depend on the times and potentials alone, which the run does not write: they
    // are all formed first. Only the carried reference slope and the stop are sequential.
    const bool ours = given != nullptr && given->Half == h && given->Slopes.size() == doc.Length();
    const LocalSlopes own = ours ? LocalSlopes() : FitRecordingSlopes(doc.Samples, h);
    const RunInputs in{ConductanceFormula(doc.Current, doc.Resistance), ConsideredRecords(doc, h),
                       ours ? given : &own};
    return search == ReferenceSearch::Indexed ? IndexedRun(doc, observer, in)
                                              : ScanningRun(doc, observer, in);
}

} // namespace

ConductanceRunResult ComputeConductance(Measurement& doc, ConductanceObserver& observer,
                                        ReferenceSearch search) {
    return Run(doc, observer, search, nullptr);
}

ConductanceRunResult ComputeConductance(Measurement& doc, ConductanceObserver& observer,
                                        const LocalSlopes& slopes) {
    return Run(doc, observer, ReferenceSearch::Indexed, &slopes);
}

} // namespace korvelin
