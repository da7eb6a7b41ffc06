// The conductance run: the formula, its decided cases, the guards, and how a run ends.
#include "evaluation/conductance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "evaluation/evaluation_fixtures.h"
#include "evaluation/reference_table.h"

namespace korvelin {
namespace {

using testing::DocumentOf;
using testing::R;

const Real Old = Real::Make(-1e-3L); // a conductance no run computes here

void MarkConductances(Document& doc) {
    for (Sample& s : doc.Samples) {
        s.Conductance = Old;
    }
}

// Counts what the run tells its observer and asks to stop after sample `stopAfter`.
class Recorder final : public ConductanceObserver {
public:
    explicit Recorder(int stopAfter = -1) : stopAfter_(stopAfter) {}
    void RunStarted() override { ++started; }
    void SampleComputed(int k) override { computed.push_back(k); }
    bool StopRequested() override { return computed.back() == stopAfter_; }
    void RunEnded() override { ++ended; }
    int started = 0;
    int ended = 0;
    std::vector<int> computed;

private:
    int stopAfter_;
};

ConductanceRunResult Evaluate(Document& doc, int pick, ConductanceObserver& observer) {
    doc.AnalysisPickIndex = static_cast<std::int16_t>(pick);
    BuildReferenceTable(doc, pick);
    return ComputeConductance(doc, observer);
}

TEST(ComputeConductance, WorkedExample) {
    // 1 uA, 10 G, E = 0.1 V, a = 0.005 V/s, s = 0.01 V/s: G = (1e-5 - 1e-10) x 0.5.
    // Three points each: the reference stretch 0..2 rises by 0.01 V/s through 0.1 V at sample
    // 1; samples 10..12 rise by 0.005 V/s through the same 0.1 V at sample 11.
    Document doc = DocumentOf(14, [](Extended t) {
        return t <= 2 ? 0.09L + 0.01L * t : t < 9 ? 0.5L : 0.1L + 0.005L * (t - 11);
    });
    doc.GraphSettings.ReferencePoints = doc.GraphSettings.AnalyticalPoints = 3;
    Recorder recorder;
    ASSERT_EQ(Evaluate(doc, 2, recorder).End, ConductanceRunEnd::Completed);
    EXPECT_EQ(doc.Current, R(1e-6L));
    EXPECT_EQ(doc.Resistance, R(1e10L));
    EXPECT_NEAR(doc.Samples[11].Conductance, 4.99995e-6, 1e-14); // the fits round
    EXPECT_EQ(doc.EvaluatedConductance, doc.Samples[13].Conductance);
    EXPECT_EQ(recorder.started, 1);
    EXPECT_EQ(recorder.ended, 1);
    EXPECT_EQ(recorder.computed.size(), 14u);
}

TEST(ComputeConductance, ReferenceSamplesGetExactlyZero) {
    // Same points for both fits, a pick below 2000, distinct potentials, slopes above
    // 0.001 V/s: each sample up to J = pick - h finds its own record, and a / s = 1.
    Document doc = DocumentOf(60, [](Extended t) { return 0.01L + 0.002L * t + 1e-4L * t * t; });
    SilentConductanceRun silent;
    ASSERT_EQ(Evaluate(doc, 40, silent).End, ConductanceRunEnd::Completed);
    for (int k = 0; k <= 37; ++k) {
        EXPECT_EQ(doc.Samples[k].Conductance, Real()) << k;
    }
    EXPECT_NE(doc.Samples[39].Conductance, Real()); // its two windows differ
}

TEST(ComputeConductance, ConstantReferenceClampsTheSlope) {
    // Every record's slope is 0, so every sample uses s = 0.001 V/s; after the stretch the
    // potential rises by 0.0005 V/s, so there a / s = 0.5.
    Document doc =
        DocumentOf(40, [](Extended t) { return t < 20 ? 0.05L : 0.05L + 0.0005L * (t - 20); });
    SilentConductanceRun silent;
    ASSERT_EQ(Evaluate(doc, 12, silent).End, ConductanceRunEnd::Completed);
    const Extended current = R(1e-6L), resistance = R(1e10L);
    EXPECT_NEAR(doc.Samples[5].Conductance, current / 0.05L - 1 / resistance, 1e-13);
    const Extended e30 = doc.Samples[30].Potential;
    EXPECT_NEAR(doc.Samples[30].Conductance, (current / e30 - 1 / resistance) * 0.5L, 1e-12);
}

TEST(ComputeConductance, EmptyTableStartsFromTheSmallestSlope) {
    // A table never built holds zeros, which never qualify: s stays 0 and is clamped to
    // 0.001 for every sample, and the result does not depend on any earlier run.
    Document doc = DocumentOf(20, [](Extended t) { return 0.02L + 0.0002L * t; });
    doc.AnalysisPickIndex = 10;
    SilentConductanceRun silent;
    ComputeConductance(doc, silent);
    const Real first = doc.Samples[7].Conductance;
    EXPECT_NEAR(first, (R(1e-6L) / Extended(doc.Samples[7].Potential) - 1e-10L) * 0.8L, 1e-12);
    Evaluate(doc, 10, silent); // a built table in between
    doc.ReferenceTable = {};
    ComputeConductance(doc, silent);
    EXPECT_EQ(doc.Samples[7].Conductance, first);
}

TEST(ComputeConductance, ZeroPotentialZeroResistanceAndOverflowGiveZero) {
    Document doc = DocumentOf(20, [](Extended t) { return t == 9 ? 0 : 0.01L + 0.001L * t; });
    SilentConductanceRun silent;
    Evaluate(doc, 10, silent);
    EXPECT_EQ(doc.Samples[9].Conductance, Real());
    EXPECT_NE(doc.Samples[8].Conductance, Real());
    EXPECT_NE(doc.Samples[10].Conductance, Real());

    doc.GraphSettings.ResistanceText.Set("0 k");
    ASSERT_EQ(Evaluate(doc, 10, silent).End, ConductanceRunEnd::Completed);
    for (const Sample& s : doc.Samples) {
        EXPECT_EQ(s.Conductance, Real());
    }

    // I / E far beyond a Real: 1e30 A over 2^-120 V.
    Document tiny = DocumentOf(20, [](Extended t) { return 0x1p-120L * (1 + t); });
    tiny.Header.CurrentText.Set("1e30 A");
    ASSERT_EQ(Evaluate(tiny, 10, silent).End, ConductanceRunEnd::Completed);
    for (const Sample& s : tiny.Samples) {
        EXPECT_EQ(s.Conductance, Real());
    }
}

TEST(ComputeConductance, EndsOfARun) {
    Document doc = DocumentOf(30, [](Extended t) { return 0.02L + 0.0002L * t; });
    MarkConductances(doc);

    // Esc after sample 10: samples 0..10 are new, the rest keep their values.
    Recorder stop(10);
    const ConductanceRunResult stopped = Evaluate(doc, 20, stop);
    EXPECT_EQ(stopped.End, ConductanceRunEnd::Stopped);
    EXPECT_EQ(stopped.Computed, 11);
    EXPECT_NE(doc.Samples[10].Conductance, Old);
    EXPECT_EQ(doc.Samples[11].Conductance, Old);
    EXPECT_EQ(stop.ended, 1);

    // A local fit that fails (times all 0 in the window of sample 18) ends the run there.
    MarkConductances(doc);
    for (int k = 15; k < 30; ++k) {
        doc.Samples[k].Time = Real();
    }
    Recorder failing;
    const ConductanceRunResult failed = Evaluate(doc, 12, failing);
    EXPECT_EQ(failed.End, ConductanceRunEnd::FitFailed);
    EXPECT_EQ(failed.Computed, 18);
    EXPECT_NE(doc.Samples[17].Conductance, Old);
    EXPECT_EQ(doc.Samples[18].Conductance, Old);
    EXPECT_EQ(failing.ended, 1);
}

TEST(ComputeConductance, PickAmongTheFirstSamplesDoesNothing) {
    Document doc = DocumentOf(30, [](Extended t) { return 0.02L + 0.0002L * t; });
    MarkConductances(doc);
    doc.Header.CurrentText.Set("5 nA");
    Recorder recorder;
    EXPECT_EQ(Evaluate(doc, 2, recorder).End, ConductanceRunEnd::NotRun); // h = 3
    EXPECT_EQ(doc.Samples[0].Conductance, Old);
    EXPECT_EQ(doc.Current, Real()); // not even parsed
    EXPECT_EQ(recorder.started + recorder.ended, 0);

    Document few = DocumentOf(2, [](Extended) { return 0.1L; });
    EXPECT_EQ(Evaluate(few, 5, recorder).End, ConductanceRunEnd::NotRun);
}

TEST(ComputeConductance, LookupEndsHalfTheAnalyticalPointsBeforeThePickOrSample2000) {
    // Rising potentials, so the last record considered is the nearest one for a late sample.
    // Records after it never count, even holding that sample's own potential.
    const struct {
        int count, pick, analyticalPoints, last;
    } cases[] = {{60, 40, 7, 37}, {5100, 5000, 7, 1997}, {5100, 5000, 9, 1996}};
    for (const auto& c : cases) {
        Document doc = DocumentOf(c.count, [](Extended t) { return 0.01L + 1e-5L * t; });
        doc.GraphSettings.AnalyticalPoints = static_cast<std::int16_t>(c.analyticalPoints);
        doc.AnalysisPickIndex = static_cast<std::int16_t>(c.pick);
        for (int j = 0; j < ReferenceTableSize; ++j) {
            doc.ReferenceTable[j] = {doc.Samples[std::min(j, c.count - 1)].Potential, R(0.002L)};
        }
        const int target = c.count - 10;
        const Real own = doc.Samples[target].Potential;
        SilentConductanceRun silent;
        ComputeConductance(doc, silent);
        const Real plain = doc.Samples[target].Conductance;

        for (int j = c.last + 1; j <= std::min(c.pick, ReferenceTableSize - 1); ++j) {
            doc.ReferenceTable[j] = {own, R(7)};
        }
        ComputeConductance(doc, silent);
        EXPECT_EQ(doc.Samples[target].Conductance, plain) << c.pick << " " << c.last;

        doc.ReferenceTable[c.last] = {own, R(7)};
        ComputeConductance(doc, silent);
        EXPECT_NE(doc.Samples[target].Conductance, plain) << c.pick << " " << c.last;
    }
}

TEST(ComputeConductance, UnparsableTextsKeepThePreviousValues) {
    Document doc = DocumentOf(30, [](Extended t) { return 0.02L + 0.0002L * t; });
    SilentConductanceRun silent;
    Evaluate(doc, 20, silent);
    doc.Header.CurrentText.Set("1"); // no unit
    doc.GraphSettings.ResistanceText.Set("-5 k");
    Evaluate(doc, 20, silent);
    EXPECT_EQ(doc.Current, R(1e-6L));
    EXPECT_EQ(doc.Resistance, R(1e10L));
}

// The index gives the plain scan's values, bit for bit, on whole runs: a noisy relaxation
// with plateaus of repeated potentials, picked beyond sample 2000.
TEST(ComputeConductance, IndexedRunEqualsPlainScan) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> step(-3, 3);
    int level = 0;
    Document doc = DocumentOf(2600, [&](Extended t) {
        level += step(random);
        return -0.06L + 0.00001L * t + 0.0001L * level;
    });
    for (int points : {3, 7, 12}) {
        doc.GraphSettings.ReferencePoints = doc.GraphSettings.AnalyticalPoints =
            static_cast<std::int16_t>(points);
        doc.AnalysisPickIndex = 2300;
        BuildReferenceTable(doc, 2300);
        Document plain = doc;
        SilentConductanceRun silent;
        ComputeConductance(doc, silent, ReferenceSearch::Indexed);
        ComputeConductance(plain, silent, ReferenceSearch::PlainScan);
        for (std::size_t k = 0; k < doc.Samples.size(); ++k) {
            ASSERT_EQ(doc.Samples[k].Conductance, plain.Samples[k].Conductance) << k;
        }
    }
}

// The same on a million samples of random recordings of every shape the run must get right:
// noisy relaxations, curves through 0 V (where the search of the records leaves double),
// coarse steps that repeat potentials, tiny potentials, with currents and resistances of
// both signs and sizes, and a resistance of 0.
TEST(ComputeConductance, IndexedRunEqualsPlainScanOnAMillionRandomSamples) {
    std::mt19937_64 random(17);
    const auto uniform = [&](Extended lo, Extended hi) {
        return lo + (hi - lo) * Extended(random() >> 11) / 0x1p53L;
    };
    const char* currents[] = {"1 nA", "-250 pA", "3.3 uA", "7e-13", "0"};
    const char* resistances[] = {"10 G", "500 M", "2.2 k", "0", "1e-3"};
    std::int64_t compared = 0;
    int searchesInExtended = 0;
    for (int recording = 0; recording < 200; ++recording) {
        const int kind = recording % 4;
        const Extended offset = uniform(-0.1L, 0.1L);
        const Extended slope = uniform(-1e-4L, 1e-4L);
        const Extended noise = std::ldexp(Extended(1), -static_cast<int>(random() % 30));
        Document doc = DocumentOf(5000, [&](Extended t) {
            const Extended wobble = uniform(-noise, noise);
            switch (kind) {
            case 0:
                return offset + 0.03L * (1 - std::exp(-t / 900)) + wobble;
            case 1:
                return slope * (t - 2500) + wobble; // through 0 V
            case 2:
                return std::round((offset + slope * t) / 0.0005L) * 0.0005L; // repeats
            default:
                return 1e-30L * (offset + wobble);
            }
        });
        doc.Header.CurrentText.Set(currents[recording % 5]);
        doc.GraphSettings.ResistanceText.Set(resistances[(recording / 5) % 5]);
        const int points = 3 + static_cast<int>(random() % 20);
        doc.GraphSettings.ReferencePoints = doc.GraphSettings.AnalyticalPoints =
            static_cast<std::int16_t>(points);
        const int pick = points + static_cast<int>(random() % 150);
        doc.AnalysisPickIndex = static_cast<std::int16_t>(pick);
        BuildReferenceTable(doc, pick);
        Document plain = doc;
        SilentConductanceRun silent;
        const ConductanceRunResult indexed = ComputeConductance(doc, silent);
        const ConductanceRunResult scanned =
            ComputeConductance(plain, silent, ReferenceSearch::PlainScan);
        ASSERT_EQ(indexed.End, scanned.End) << recording;
        ASSERT_EQ(indexed.Computed, scanned.Computed) << recording;
        ASSERT_EQ(doc.EvaluatedConductance.ToBytes(), plain.EvaluatedConductance.ToBytes());
        for (std::size_t k = 0; k < doc.Samples.size(); ++k) {
            ASSERT_EQ(doc.Samples[k].Conductance.ToBytes(), plain.Samples[k].Conductance.ToBytes())
                << "recording " << recording << ", sample " << k;
        }
        compared += static_cast<std::int64_t>(doc.Samples.size());
        searchesInExtended += indexed.SearchesInExtended;
    }
    EXPECT_EQ(compared, 1000000);
    EXPECT_GT(searchesInExtended, 0); // the search in Extended was taken too
}

} // namespace
} // namespace korvelin
