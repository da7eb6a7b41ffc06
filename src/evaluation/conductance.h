// ComputeConductance: the conductance of every sample from the potential curve, the second
// stage of the Ctrl+click evaluation after BuildReferenceTable.
#pragma once

#include "document/document.h"
#include "evaluation/local_slopes.h"

namespace korvelin {

// What the caller does while a run goes on: the window draws each new segment on its surface
// and reports whether Esc is held; the batch tool and the tests do nothing or count.
class ConductanceObserver {
public:
    virtual ~ConductanceObserver() = default;
    // Once, before the first sample, after Current and Resistance have been parsed: the
    // window sets up its drawing (conductance pen, clip to PlotRect).
    virtual void RunStarted() {}
    // After sample k has its new conductance: the window draws the segments from sample
    // k - 1 to sample k (DrawSampleSegment with its time, potential and conductance).
    virtual void SampleComputed(int k) = 0;
    // Asked after every SampleComputed: true ends the run there (the window: Esc is held).
    virtual bool StopRequested() { return false; }
    // Once, on every way out of a run that started.
    virtual void RunEnded() {}
    // False for an observer that neither draws nor stops: the run then writes the samples
    // without calling SampleComputed and StopRequested.
    virtual bool FollowsEachSample() const { return true; }
};

// An observer that draws nothing and never stops.
class SilentConductanceRun final : public ConductanceObserver {
public:
    void SampleComputed(int) override {}
    bool FollowsEachSample() const override { return false; }
};

// How each sample finds its reference record: both give the same record, bit for bit; the
// plain scan is the slow reference kept for checking and measuring, and its run forms each
// sample's conductance just before the observer sees it, where the indexed run forms all of
// them first (the same values).
enum class ReferenceSearch { Indexed, PlainScan };

enum class ConductanceRunEnd {
    NotRun,    // the pick lies among the first h samples, or there are fewer than h samples
    Completed, // every sample has its new conductance
    FitFailed, // the local fit of some sample failed: it and the later ones are unchanged
    Stopped,   // the observer asked to stop: the samples after the last one computed are
               // unchanged
};

struct ConductanceRunResult {
    ConductanceRunEnd End = ConductanceRunEnd::NotRun;
    int Computed = 0; // samples 0 .. Computed - 1 have new values
    // Of the indexed run's samples up to the first failed fit: the reference searches the
    // double arithmetic could not take (see ReferenceIndex) and the conductances whose
    // rounding to a Real it could not decide; both were done in Extended instead.
    int SearchesInExtended = 0;
    int StoresInExtended = 0;
};

// For each sample k: the local slope a over samples k - h .. k + h (cut at both ends of the
// collection, h = half the analytical points), the reference slope s of the record nearest in
// potential among records 0 .. min(AnalysisPickIndex, 2000) - h (see reference_lookup.h),
// s = 0.001 when |s| < 0.001, and G = (Current / E - 1 / Resistance) x (1 - a / s), each
// step in Extended, stored as a Real in EvaluatedConductance and in the sample.
//
// Current and Resistance are parsed from CurrentText and ResistanceText at the start of a
// run; a text that does not parse keeps the previous value. s starts at 0 in every run (so
// it is 0.001 until a record qualifies) and keeps its value when no record qualifies. A
// sample whose potential is exactly 0, every sample when the resistance is 0, and a result
// too large for a Real get conductance 0: no infinity or NaN ever reaches a sample.
ConductanceRunResult ComputeConductance(Measurement& doc, ConductanceObserver& observer,
                                        ReferenceSearch search = ReferenceSearch::Indexed);
// The same run on the local slopes formed beforehand (FitRecordingSlopes of doc.Samples);
// slopes of another half or length are formed again.
ConductanceRunResult ComputeConductance(Measurement& doc, ConductanceObserver& observer,
                                        const LocalSlopes& slopes);

} // namespace korvelin
