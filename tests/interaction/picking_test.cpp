// Picking and the left click: the nearest sample, the status texts, the crosses and the
// three states, the evaluations a click starts.
#include "interaction/left_click.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "evaluation/evaluation_fixtures.h"
#include "interaction/picking.h"

namespace korvelin {
namespace {

using testing::DocumentOf;
using testing::R;

// Ten samples at 0, 1, ... 9 s on a 0 to 70 s axis: pointer x = 70 + 10 t.
Document TenSamples() {
    Document doc = DocumentOf(10, [](Extended t) { return -0.05L + 0.001L * t; });
    doc.TimeRangeText() = RangeTexts{FixedText<21>("0"), FixedText<21>("70 s")};
    doc.ParseAllRanges();
    testing::SetPlot(doc);
    return doc;
}

// 100000 samples, one a second, far more than 14 halvings reach and numbered beyond 32767.
Document LongRecording() {
    Document doc = DocumentOf(100000, [](Extended) { return -0.05L; });
    doc.TimeRangeText() = RangeTexts{FixedText<21>("0"), FixedText<21>("100000 s")};
    doc.ParseAllRanges();
    testing::SetPlot(doc);
    return doc;
}

TEST(PickSample, NearestInTime) {
    const Document doc = TenSamples();
    const std::tuple<const char*, int, int> cases[] = {
        {"nearer the lower", 93, 2},
        {"nearer the upper", 97, 3},
        {"on a sample", 120, 5},
        {"tie between 1 and 2: the halvings end on 2", 85, 2},
        {"tie between 2 and 3: the halvings end on 2", 95, 2},
        {"before the first", 71, 0},
        // tp = 0.2 s: the halvings end on 1 and the lower neighbour 0 is nearer. D, the
        // distance of 1 stored as a Real, is rounded up; the pick stays on 0 and does not
        // move back to 1 by comparing 1's exact distance with its own rounded D.
        {"the lower neighbour wins over the halvings' sample", 72, 0},
        {"left of the frame", 0, 0},
        {"between the last two, nearer the last", 158, 9},
        {"beyond the last", 700, 9},
    };
    for (const auto& [what, x, expected] : cases) {
        EXPECT_EQ(PickSample(doc, x), expected) << what;
    }
    const Document one = DocumentOf(1, [](Extended) { return 0.1L; });
    EXPECT_EQ(PickSample(one, 300), 0);
}

// Samples at the given times (each stored as a Real) on a time axis from min to max, in a
// frame from x = left to x = right.
Document Recording(const std::vector<Extended>& times, const char* min, const char* max,
                   int left = 70, int right = 770) {
    Document doc;
    for (const Extended t : times) {
        doc.Samples.push_back(Sample{R(t), Real(), Real()});
    }
    doc.TimeRangeText() = RangeTexts{FixedText<21>(min), FixedText<21>(max)};
    doc.ParseAllRanges();
    testing::SetPlot(doc);
    doc.PlotRect.Left = left;
    doc.PlotRect.Right = right;
    return doc;
}

// One unit in the last place of a Real between 2^-11 and 2^-10, as 0.0007 is.
constexpr Extended Ulp = 0x1p-50L;

TEST(PickSample, SmallRecordings) {
    const Extended t = R(0.0007L);
    const struct {
        const char* what;
        Document doc;
        int x, expected;
    } cases[] = {
        // The halvings end on 2; sample 1 ties with it exactly and passes the test against
        // 2's rounded-up D, but an exact tie keeps the halvings' sample.
        {"two samples at the same time", Recording({0, t, t, 1}, "0", "1 s"), 72, 2},
        // Sample 1 lies one unit of a Real below 2 and is nearer than 2's rounded D only.
        {"the lower neighbour is farther by its last bit",
         Recording({0, t, t + Ulp, 1}, "0", "1 s"), 76, 2},
        // tp = 0.05 is stored as a Real before it is compared: a tie that keeps sample 1.
        {"the pointer time as a Real", Recording({0, 0.1L}, "0", "1 s", 0, 20), 1, 1},
        // tp = 0 equals the times of 0 and 1: the halvings go down from there and end on 0.
        {"repeated times at the pointer time", Recording({0, 0, 2, 2}, "0", "2.58 s", 0, 205), 0,
         0},
        // Samples 0 and 1 lie closer together than the rounding of D. The halvings end on 1;
        // its D, stored as a Real, rounds up past the distance of 0, so the lower neighbour
        // passes its test, is not nearer than 1, and the pick stays on 1: sample 2 is not
        // compared. With D unrounded the pick would be 2.
        {"the distance D as a Real",
         Recording({7.105427357601002e-15L, 2.842170943040401e-14L, 0.4L, 0.5L}, "-0.37", "0.79 s",
                   0, 25),
         13, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PickSample(c.doc, c.x), c.expected) << c.what;
    }
}

// The sample the 14 halvings of the pick end on, before the neighbours are compared.
int HalvingsSample(const Document& doc, Extended tp) {
    const int last = static_cast<int>(doc.Samples.size()) - 1;
    Extended position = last;
    Extended step = last;
    int direction = -1;
    int i = 0;
    for (int n = 0; n < 14; ++n) {
        step /= 2;
        position += direction * step;
        i = static_cast<int>(nearest(position));
        direction = Extended(doc.Samples[static_cast<std::size_t>(i)].Time) < tp ? +1 : -1;
    }
    return i;
}

// Across the whole frame, every pixel picks a sample no farther from the pointer than the one
// the halvings reached, and that one itself on an exact tie with it. Where the times lie far apart
// the pick is a nearest sample. Two samples within a rounding of D of each other are the exception:
// a lower neighbour that is not nearer than the halvings' sample may still pass its test against
// the rounded D, and then the pick stays on the halvings' sample without comparing the upper
// neighbour.
TEST(PickSample, EveryPixelPicksANearestSample) {
    const Extended t = R(0.0007L);
    const struct {
        Document doc;
        bool farApart;
    } recordings[] = {
        {TenSamples(), true},
        {LongRecording(), true},
        {Recording({0, t, t + Ulp, 1}, "0", "1 s"), false},
        {Recording({0, t, t, 1}, "0", "1 s"), false},
    };
    for (const auto& recording : recordings) {
        // Named apart: clang 14 lets no lambda capture a structured binding.
        const Document& doc = recording.doc;
        const bool farApart = recording.farApart;
        const PlotRectangle& r = doc.PlotRect;
        const Extended min = doc.TimeRange.Min;
        for (int x = r.Left + 1; x < r.Right; ++x) {
            const Extended tp = R(min + Extended(x - r.Left) / (r.Right - r.Left) *
                                            (Extended(doc.TimeRange.Max) - min));
            const auto distance = [&](int i) {
                return std::fabs(tp - Extended(doc.Samples[static_cast<std::size_t>(i)].Time));
            };
            Extended best = distance(0);
            for (int i = 1; i < static_cast<int>(doc.Samples.size()); ++i) {
                best = std::min(best, distance(i));
            }
            const int i = PickSample(doc, x);
            const int halvings = HalvingsSample(doc, tp);
            EXPECT_LE(distance(i), distance(halvings)) << "x = " << x << " picks " << i;
            if (distance(i) == distance(halvings)) {
                EXPECT_EQ(i, halvings) << "a tie at x = " << x;
            }
            if (farApart) {
                EXPECT_EQ(distance(i), best) << "x = " << x << " picks " << i;
            }
        }
    }
}

TEST(PickSample, TimesInAnyOrderStayInside) {
    Document doc = TenSamples();
    for (int k = 0; k < 10; ++k) {
        doc.Samples[k].Time = R((k * 7) % 10);
    }
    for (int x = -100; x < 1000; x += 13) {
        const int i = PickSample(doc, x);
        EXPECT_TRUE(i >= 0 && i < 10) << x;
    }
}

TEST(PointValues, TextsInTheDisplayUnits) {
    Document doc = TenSamples();
    doc.Samples[0].Conductance = R(2.5e-9L);
    const PointValueTexts t = PointValues(doc, 0);
    EXPECT_EQ(t.Time, "0.00 s");
    EXPECT_EQ(t.Potential, "-0.050 V");
    EXPECT_EQ(t.Conductance, "2.50 nS");
    EXPECT_EQ(t.SampleNumber, "0");
    doc.Samples[9].Potential = R(0x1p80L); // 1208925819614629174706176.000, cut to 20
    EXPECT_EQ(PointValues(doc, 9).Potential, "12089258196146291747 V");
    EXPECT_EQ(PointValues(doc, 9).SampleNumber, "9");
}

// Records what the click asks of the window. Crosses are kept as inversion counts per
// position: a cross is visible where it was inverted an odd number of times, inside the frame.
class FakeView final : public PickingView {
public:
    explicit FakeView(Document& doc) : doc_(doc) {}
    void InvertPointMark(const PointMark& m) override { ++inversions[{m.X, m.PotY, m.CondY}]; }
    void ShowPointValues(const PointValueTexts& t) override { shown.push_back(t.SampleNumber); }
    void SetResultText(std::string_view text) override { results.emplace_back(text); }
    void SetModeText(std::string_view text) override { modes.emplace_back(text); }
    void SetWaitCursor(bool wait) override { cursors.push_back(wait); }
    void RedrawNow() override {
        ++redraws;
        doc_.FirstMark.X = doc_.FirstMark.PotY = doc_.SecondMark.X = doc_.SecondMark.PotY = -1;
        doc_.FirstPicked = doc_.SecondPicked = false;
        inversions.clear(); // painted over
    }
    ConductanceObserver& ConductanceDrawing() override { return run_; }
    void ResultShown(const ShownResult& result) override { reported.push_back(result); }

    int VisibleCrosses() const {
        int n = 0;
        for (const auto& [mark, count] : inversions) {
            n += std::get<0>(mark) > doc_.PlotRect.Left && count % 2 == 1;
        }
        return n;
    }

    std::map<std::tuple<int, int, int>, int> inversions;
    std::vector<std::string> shown, results, modes;
    std::vector<bool> cursors;
    std::vector<ShownResult> reported;
    int redraws = 0;

private:
    class Counting final : public ConductanceObserver {
    public:
        void SampleComputed(int) override {}
    };
    Document& doc_;
    Counting run_;
};

constexpr ClickKeys Plain{};
constexpr ClickKeys Shift{true, false};
constexpr ClickKeys Ctrl{false, true};
constexpr ClickKeys CtrlShift{true, true};

TEST(LeftButtonDown, OutsideTheFrameOrWithoutSamplesNothingHappens) {
    Document doc = TenSamples();
    FakeView view(doc);
    for (const auto& [x, y] : {std::pair{70, 200}, {770, 200}, {300, 70}, {300, 470}, {10, 10}}) {
        LeftButtonDown(doc, x, y, Plain, view);
    }
    Document empty;
    testing::SetPlot(empty);
    LeftButtonDown(empty, 300, 200, Ctrl, view);
    EXPECT_TRUE(view.inversions.empty() && view.shown.empty() && view.modes.empty());
    EXPECT_FALSE(doc.FirstPicked);
}

TEST(LeftButtonDown, FirstAndSecondPoints) {
    Document doc = TenSamples();
    doc.GraphSettings.EvaluationOption = 0; // evaluate nothing: only the marks matter here
    FakeView view(doc);

    LeftButtonDown(doc, 100, 200, Shift, view); // Shift without a first point: a plain click
    EXPECT_TRUE(doc.FirstPicked);
    EXPECT_EQ(doc.FirstPickIndex, 3);
    EXPECT_EQ(view.VisibleCrosses(), 1);
    EXPECT_EQ(view.results, std::vector<std::string>{""});

    LeftButtonDown(doc, 150, 200, Shift, view);
    EXPECT_EQ(doc.SecondPickIndex, 8);
    EXPECT_TRUE(doc.SecondPicked);
    EXPECT_EQ(view.VisibleCrosses(), 2);
    LeftButtonDown(doc, 140, 200, Shift, view); // moves the second cross
    EXPECT_EQ(doc.SecondPickIndex, 7);
    EXPECT_EQ(view.VisibleCrosses(), 2);

    // The first point's own sample: its cross is inverted again and vanishes.
    LeftButtonDown(doc, 100, 200, Shift, view);
    EXPECT_EQ(view.VisibleCrosses(), 0);
    // A plain click inverts that place twice more and shows only the new first cross.
    LeftButtonDown(doc, 120, 200, Plain, view);
    EXPECT_EQ(view.VisibleCrosses(), 1);
    const std::tuple<int, int, int> first{120, doc.FirstMark.PotY, doc.FirstMark.CondY};
    EXPECT_EQ(view.inversions[first], 1);
    EXPECT_FALSE(doc.SecondPicked);
    EXPECT_EQ(view.shown, (std::vector<std::string>{"3", "8", "7", "3", "5"}));
}

TEST(LeftButtonDown, AveragesOnASecondPoint) {
    Document doc = TenSamples();
    FakeView view(doc);
    LeftButtonDown(doc, 100, 200, Plain, view);
    LeftButtonDown(doc, 100, 200, Shift, view); // the same sample: no evaluation
    EXPECT_EQ(view.modes.size(), 0u);
    LeftButtonDown(doc, 120, 200, Shift, view);
    EXPECT_EQ(view.modes, (std::vector<std::string>{"Average", ""}));
    EXPECT_EQ(view.results.back(), "-0.046\xB1"
                                   "0.001 V,  0.00\xB1"
                                   "0.00 nS");
}

TEST(LeftButtonDown, FourierRedrawsAndEndsOnTheLastSlot) {
    Document doc = TenSamples();
    doc.GraphSettings.EvaluationOption = EvaluateFourier;
    for (int k = 0; k < 10; ++k) {
        doc.Samples[k].Conductance = R(k * 1e-9L);
    }
    FakeView view(doc);
    LeftButtonDown(doc, 80, 200, Plain, view);  // sample 1
    LeftButtonDown(doc, 100, 200, Shift, view); // sample 3: N = 2
    EXPECT_EQ(view.modes, (std::vector<std::string>{"Fourier", ""}));
    EXPECT_EQ(view.redraws, 1);
    ASSERT_EQ(view.results.size(), 3u); // "" from the first click, then slots 1 and 2
    // Slots 1 and 2 hold samples 2 and 3, slots 3 and 4 zero: F(0) = F(1) = 2 + 3i.
    EXPECT_EQ(view.results[1], " 2.00000000000000E+0000");
    EXPECT_EQ(view.results[2], " 3.00000000000000E+0000");
    EXPECT_FALSE(doc.FirstPicked); // the redraw forgot the points
    EXPECT_TRUE(doc.SecondPicked);
    LeftButtonDown(doc, 120, 200, Shift, view); // so this is a plain click
    EXPECT_EQ(doc.FirstPickIndex, 5);
}

TEST(LeftButtonDown, CtrlClickEvaluates) {
    Document doc = DocumentOf(60, [](Extended t) { return 0.02L + 0.0002L * t; });
    doc.TimeRangeText() = RangeTexts{FixedText<21>("0"), FixedText<21>("70 s")};
    doc.ParseAllRanges();
    testing::SetPlot(doc);
    FakeView view(doc);
    LeftButtonDown(doc, 270, 200, CtrlShift, view); // no first point: Ctrl counts
    EXPECT_EQ(doc.AnalysisPickIndex, 20);
    EXPECT_EQ(view.modes, (std::vector<std::string>{" Analysis", ""}));
    EXPECT_EQ(view.cursors, (std::vector<bool>{true, false}));
    EXPECT_NE(doc.Samples[50].Conductance, Real());
    EXPECT_TRUE(doc.CurveRestart);

    // Ctrl+Shift with a first point picks a second point and evaluates nothing.
    view.modes.clear();
    doc.GraphSettings.EvaluationOption = 0;
    LeftButtonDown(doc, 300, 200, CtrlShift, view);
    EXPECT_TRUE(view.modes.empty());
    EXPECT_EQ(doc.SecondPickIndex, 23);

    // A Ctrl+click among the first h samples computes nothing, with the same texts.
    doc.Samples[50].Conductance = Real();
    LeftButtonDown(doc, 80, 200, Ctrl, view);
    EXPECT_EQ(view.modes, (std::vector<std::string>{" Analysis", ""}));
    EXPECT_EQ(doc.Samples[50].Conductance, Real());
}

// Every click that shows something reports it once, after it is shown, as what it showed.
TEST(LeftButtonDown, EachClickReportsWhatItShowed) {
    Document doc = DocumentOf(60, [](Extended t) { return 0.02L + 0.0002L * t; });
    doc.TimeRangeText() = RangeTexts{FixedText<21>("0"), FixedText<21>("70 s")};
    doc.ParseAllRanges();
    testing::SetPlot(doc);
    FakeView view(doc);

    LeftButtonDown(doc, 100, 200, Plain, view); // sample 3
    LeftButtonDown(doc, 100, 200, Shift, view); // the same sample: only its values
    doc.GraphSettings.EvaluationOption = EvaluateAverages;
    LeftButtonDown(doc, 150, 200, Shift, view); // samples 3 .. 8
    const std::string averagesText = view.results.back();
    doc.GraphSettings.EvaluationOption = EvaluateFourier;
    LeftButtonDown(doc, 80, 200, Plain, view);  // sample 1
    LeftButtonDown(doc, 120, 200, Shift, view); // sample 5: N = 4
    const std::string fourierLast = view.results.back();
    const Real slot4 = doc.FourierBuffer[4];
    doc.GraphSettings.EvaluationOption = 0;
    LeftButtonDown(doc, 80, 200, Plain, view);
    LeftButtonDown(doc, 120, 200, Shift, view); // no evaluation: the second point's values
    LeftButtonDown(doc, 270, 200, Ctrl, view);  // sample 20
    LeftButtonDown(doc, 80, 200, Ctrl, view);   // among the first h: not run
    LeftButtonDown(doc, 10, 10, Ctrl, view);    // outside the frame: nothing

    ASSERT_EQ(view.reported.size(), 9u);
    const auto& sample = std::get<ShownSample>(view.reported[0]);
    EXPECT_EQ(sample.Index, 3);
    EXPECT_EQ(sample.Values.Time, doc.Samples[3].Time);
    EXPECT_EQ(sample.Texts.SampleNumber, "3");
    EXPECT_EQ(std::get<ShownSample>(view.reported[1]).Index, 3);
    const auto& averages = std::get<ShownAverages>(view.reported[2]);
    EXPECT_EQ(std::tie(averages.First, averages.Second, averages.Values.Count),
              std::make_tuple(3, 8, 6));
    EXPECT_EQ(averages.Values.Text, averagesText);
    EXPECT_EQ(std::get<ShownSample>(view.reported[3]).Index, 1);
    const auto& fourier = std::get<ShownFourier>(view.reported[4]);
    EXPECT_EQ(std::tie(fourier.First, fourier.Second, fourier.N), std::make_tuple(1, 5, 4));
    EXPECT_EQ(fourier.LastText, fourierLast);
    ASSERT_EQ(fourier.Spectrum.size(), 8u);
    EXPECT_EQ(fourier.Spectrum[3], slot4);
    EXPECT_EQ(std::get<ShownSample>(view.reported[6]).Index, 5);
    const auto& run = std::get<ShownConductanceRun>(view.reported[7]);
    EXPECT_EQ(run.Pick, 20);
    EXPECT_EQ(run.PickValues.Potential, doc.Samples[20].Potential);
    EXPECT_TRUE(run.TableBuilt);
    EXPECT_EQ(run.Run.End, ConductanceRunEnd::Completed);
    EXPECT_EQ(run.Run.Computed, 60);
    EXPECT_EQ(std::get<ShownConductanceRun>(view.reported[8]).Run.End, ConductanceRunEnd::NotRun);

    // A Fourier analysis with no sample after the first point redraws and shows nothing.
    doc.GraphSettings.EvaluationOption = EvaluateFourier;
    LeftButtonDown(doc, 660, 200, Plain, view); // sample 59, the last
    LeftButtonDown(doc, 600, 200, Shift, view);
    EXPECT_EQ(view.reported.size(), 10u);
    EXPECT_EQ(std::get<ShownSample>(view.reported.back()).Index, 59);
}

} // namespace
} // namespace korvelin
