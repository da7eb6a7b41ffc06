// The local slope fit and the reference table: windows, guards, failures.
#include "evaluation/reference_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "evaluation/evaluation_fixtures.h"
#include "evaluation/slope_fit.h"

namespace korvelin {
namespace {

using testing::DocumentOf;

// The least-squares slope over samples first..last in closed form, for telling windows apart.
Extended ClosedFormSlope(const Document& doc, int first, int last) {
    Extended st = 0, se = 0, stt = 0, set = 0;
    for (int m = first; m <= last; ++m) {
        const Extended t = doc.Samples[m].Time;
        const Extended e = doc.Samples[m].Potential;
        st += t;
        se += e;
        stt += t * t;
        set += t * e;
    }
    const Extended n = last - first + 1;
    return (n * set - st * se) / (n * stt - st * st);
}

// Potentials from a fixed generator, one sample a second: every window has its own slope, far
// apart from its neighbours' next to the fit's rounding (which grows with t / dt).
Document Noisy(int count) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> potential(-0.1, 0.1);
    return DocumentOf(count, [&](Extended) { return potential(random); });
}

constexpr Real Untouched = Real(); // a table starts as zeros
const Real Marker = Real::Make(-7);

void MarkTable(Document& doc) {
    for (ReferenceRecord& r : doc.ReferenceTable) {
        r = ReferenceRecord{Marker, Marker};
    }
}

TEST(FitLocalSlope, StraightLineAndFailures) {
    const Document line = DocumentOf(20, [](Extended t) { return 2 * t + 1; });
    Real slope;
    ASSERT_TRUE(FitLocalSlope(line.Samples, 3, 9, slope));
    EXPECT_NEAR(slope, 2, 1e-8); // the normal equations lose digits to cancellation

    // Times 0 and 1 s give |sum t| = sum t^2 = 1: on equal sizes the later row is the pivot.
    const Document tie = testing::DocumentWith({{0, 0.85L}, {1, 0.494L}});
    ASSERT_TRUE(FitLocalSlope(tie.Samples, 0, 1, slope));
    EXPECT_EQ(slope, Real::Make(-0.35599999999976716936L));

    // Times all 0 make the first pivot 0: the fit fails and leaves the slope alone. (Equal
    // times other than 0 leave a rounding residue as the pivot and give some slope.)
    const Document still = testing::DocumentWith({{0, 1}, {0, 2}, {0, 3}});
    slope = Marker;
    EXPECT_FALSE(FitLocalSlope(still.Samples, 0, 2, slope));
    EXPECT_EQ(slope, Marker);

    // A time whose square is beyond a Real, and windows outside the samples.
    const Document huge = testing::DocumentWith({{1e20L, 1}, {2e20L, 2}});
    EXPECT_FALSE(FitLocalSlope(huge.Samples, 0, 1, slope));
    EXPECT_FALSE(FitLocalSlope(line.Samples, -1, 3, slope));
    EXPECT_FALSE(FitLocalSlope(line.Samples, 15, 20, slope));
    EXPECT_FALSE(FitLocalSlope(line.Samples, 5, 4, slope));
    EXPECT_EQ(slope, Marker);
}

TEST(FitLocalSlope, FitterGivesTheSameBits) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1e-3, 1e-3);
    Document doc = DocumentOf(300, [&](Extended t) { return -0.07L + 1e-4L * t + noise(random); });
    doc.Samples[100].Time = doc.Samples[101].Time; // a repeated time inside some windows
    const LocalSlopeFitter fitter(doc.Samples);
    for (int first = 0; first < 290; first += 3) {
        for (int width : {2, 4, 7, 11}) {
            Real a;
            Extended b = 0;
            const bool ok = FitLocalSlope(doc.Samples, first, first + width - 1, a);
            ASSERT_EQ(fitter.Fit(first, first + width - 1, b), ok);
            EXPECT_EQ(Extended(a), b) << first << " " << width;
        }
    }
}

struct WindowCase {
    int points;
    int pick;
    int record;
    int first; // the window record `record` must be fitted over
    int last;
};

TEST(BuildReferenceTable, Windows) {
    const WindowCase cases[] = {
        {7, 10, 0, 0, 3},
        {7, 10, 1, 0, 4},
        {7, 10, 5, 2, 8},
        {7, 10, 8, 5, 10},
        {7, 10, 10, 7, 10}, // the pick and the 3 before it
        {8, 10, 0, 0, 4},
        {8, 10, 5, 1, 9},
        {8, 10, 10, 6, 10},
        {7, 5000, 1000, 997, 1003},
        {7, 5000, 1998, 1995, 2000},
        {7, 5000, 2000, 1997, 2000},
    };
    for (const WindowCase& c : cases) {
        Document doc = Noisy(c.pick + 20);
        doc.GraphSettings.ReferencePoints = static_cast<std::int16_t>(c.points);
        MarkTable(doc);
        ASSERT_TRUE(BuildReferenceTable(doc, c.pick));
        const ReferenceRecord& r = doc.ReferenceTable[c.record];
        EXPECT_EQ(r.Potential, doc.Samples[c.record].Potential);
        const Extended expected = ClosedFormSlope(doc, c.first, c.last);
        EXPECT_NEAR(r.Slope, expected, 1e-6L)
            << c.points << " points, pick " << c.pick << ", record " << c.record;
        const int n = std::min(c.pick, 2000);
        if (n < ReferenceTableSize - 1) {
            EXPECT_EQ(doc.ReferenceTable[n + 1].Slope, Marker);
        }
    }
}

TEST(BuildReferenceTable, TwoVoltsPerSecond) {
    Document doc = DocumentOf(40, [](Extended t) { return 2 * t + 1; });
    ASSERT_TRUE(BuildReferenceTable(doc, 30));
    for (int k = 0; k <= 30; ++k) {
        EXPECT_EQ(doc.ReferenceTable[k].Potential, doc.Samples[k].Potential);
        EXPECT_NEAR(doc.ReferenceTable[k].Slope, 2, 1e-8) << k;
    }
}

TEST(BuildReferenceTable, PickTooNearEitherEndChangesNothing) {
    Document doc = Noisy(20);
    EXPECT_EQ(doc.ReferenceTable[0].Slope, Untouched);
    MarkTable(doc);
    for (int pick : {-1, 0, 2, 18, 19, 25}) { // h = 3: picks 3 to 17 qualify
        EXPECT_FALSE(BuildReferenceTable(doc, pick)) << pick;
        EXPECT_EQ(doc.ReferenceTable[0].Potential, Marker) << pick;
    }
    EXPECT_TRUE(BuildReferenceTable(doc, 17));
    EXPECT_TRUE(BuildReferenceTable(doc, 3));
}

TEST(BuildReferenceTable, FailedFitEndsTheBuild) {
    // From sample 4 on every time is 0: the window of record 7 (samples 4 to 10) is the first
    // whose times are all 0.
    Document doc = Noisy(20);
    for (int k = 4; k < 20; ++k) {
        doc.Samples[k].Time = Real();
    }
    MarkTable(doc);
    EXPECT_FALSE(BuildReferenceTable(doc, 15));
    EXPECT_NE(doc.ReferenceTable[6].Slope, Marker);
    EXPECT_EQ(doc.ReferenceTable[7].Potential, doc.Samples[7].Potential);
    EXPECT_EQ(doc.ReferenceTable[7].Slope, Marker);
    EXPECT_EQ(doc.ReferenceTable[8].Potential, Marker);
}

TEST(BuildReferenceTable, DamagedPointsUseTheDefault) {
    Document doc = Noisy(20);
    doc.GraphSettings.ReferencePoints = -5; // only a damaged settings file holds this
    MarkTable(doc);
    EXPECT_FALSE(BuildReferenceTable(doc, 2)); // h = 3, as for 7 points
    ASSERT_TRUE(BuildReferenceTable(doc, 10));
    EXPECT_NEAR(doc.ReferenceTable[5].Slope, ClosedFormSlope(doc, 2, 8), 1e-9);
}

} // namespace
} // namespace korvelin
