// The plot, checked by its pixels: zero and partition lines, labels, the curves and their
// clamp, and what damaged settings or an axis without a range still draw.
#include "plot/plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <utility>

#include "files/cpt/experiment_file.h"

#include "graphics/colours.h"
#include "graphics/raster_canvas.h"
#include "interaction/plot_mapping.h"
#include "support/test_support.h"

namespace korvelin {
namespace {

constexpr Colour Grey = Rgb(128, 128, 128);
using namespace test::colours;
constexpr Colour Untouched = Rgb(1, 2, 3);

// A 380 x 325 client area: the frame runs from (70, 70) to (300, 300), 230 pixels each way,
// so ten parts are 23 pixels.
class PlotPixels : public ::testing::Test {
protected:
    PlotPixels() : image(test::FilledImage(380, 325, Untouched)), canvas(image) {
        UpdatePlotRect(doc, 380, 325);
        doc.GraphSettings.MarkStyle = MarkSolid;
    }
    void SetTime(const char* min, const char* max) {
        doc.TimeRangeText() = {FixedText<21>(min), FixedText<21>(max)};
        ASSERT_TRUE(ParseTimeRange(doc.TimeRangeText(), doc.TimeRange));
    }
    void SetPotential(const char* min, const char* max) {
        doc.PotentialRangeText() = {FixedText<21>(min), FixedText<21>(max)};
        ASSERT_TRUE(ParsePotentialRange(doc.PotentialRangeText(), doc.PotentialRange));
    }
    void PaintNow() { Paint(doc, canvas, MakePlotPens(doc.GraphSettings), state); }
    Colour At(int x, int y) const { return PixelAt(image, x, y); }
    // Columns inside the frame whose pixel in row `y` is grey.
    std::vector<int> GreyColumns(int y) const {
        std::vector<int> xs;
        for (int x = 71; x < 299; ++x) {
            if (At(x, y) == Grey) {
                xs.push_back(x);
            }
        }
        return xs;
    }
    std::vector<int> GreyRows(int x) const {
        std::vector<int> ys;
        for (int y = 71; y < 299; ++y) {
            if (At(x, y) == Grey) {
                ys.push_back(y);
            }
        }
        return ys;
    }
    int Count(Colour c) const {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                n += At(x, y) == c;
            }
        }
        return n;
    }

    Document doc;
    QImage image;
    RasterCanvas canvas;
    PlotState state;
};

TEST(PlotRect, FollowsTheClientArea) {
    const struct {
        int width, height;
        PlotRectangle rect;
    } cases[] = {
        {1300, 900, {70, 70, 1220, 875}},
        {181, 106, {70, 70, 101, 81}},
        {180, 105, {70, 70, 100, 80}},
        {10, 10, {70, 70, 100, 80}},
        {100000, 100000, {70, 70, 32767, 32767}},
    };
    for (const auto& c : cases) {
        Document d;
        UpdatePlotRect(d, c.width, c.height);
        EXPECT_EQ(d.PlotRect, c.rect) << c.width << " x " << c.height;
    }
}

TEST_F(PlotPixels, TimeRangeWithoutZeroStartsThePartitionsAtTheEdge) {
    SetTime("10", "20 s");
    PaintNow();
    EXPECT_EQ(doc.TimeScale, Real::Make(23));
    // Row 196 lies between the horizontal lines (the potential zero line is at 185).
    EXPECT_EQ(GreyColumns(196), (std::vector<int>{93, 116, 139, 162, 185, 208, 231, 254, 277}));
}

TEST_F(PlotPixels, ZeroLineInTheMiddleWithPartitionsOnBothSides) {
    SetTime("-50", "50 s");
    PaintNow();
    EXPECT_EQ(GreyColumns(196), (std::vector<int>{93, 116, 139, 162, 185, 208, 231, 254, 277}));
    // The potential axis -1 V to 1 V: its zero line at 185, partitions 23 apart around it.
    EXPECT_EQ(GreyRows(100), (std::vector<int>{93, 116, 139, 162, 185, 208, 231, 254, 277}));
    // Zero lines are solid whatever the partition style.
    doc.GraphSettings.MarkStyle = MarkDot;
    PaintNow();
    for (int y = 70; y < 300; ++y) {
        if ((y - 185) % 23 != 0) { // where no dotted partition crosses it
            ASSERT_EQ(At(185, y), Grey) << y;
        }
    }
}

TEST_F(PlotPixels, NoZeroLineWhenAMinimumIsExactlyZero) {
    SetTime("0", "100 s");
    SetPotential("0", "1 V");
    PaintNow();
    // Partition lines cross the edges every 23 pixels; the edges stay black between them.
    for (int i = 70; i < 300; ++i) {
        if ((i - 70) % 23 != 0) {
            ASSERT_EQ(At(70, i), Black) << "left edge, row " << i;
            ASSERT_EQ(At(i, 299), Black) << "bottom edge, column " << i;
        }
    }
    EXPECT_EQ(GreyColumns(100).size(), 9u);
    // The horizontal partitions count from the zero at the bottom edge.
    EXPECT_EQ(GreyRows(100).front(), 93);
    EXPECT_EQ(GreyRows(100).size(), 9u);
}

TEST_F(PlotPixels, StyleNoneLeavesOnlyTheZeroLines) {
    SetTime("-50", "50 s");
    doc.GraphSettings.MarkStyle = MarkNone;
    PaintNow();
    std::set<std::pair<int, int>> grey;
    for (int y = 70; y < 300; ++y) {
        for (int x = 70; x < 300; ++x) {
            if (At(x, y) == Grey) {
                grey.insert({x, y});
            }
        }
    }
    std::set<std::pair<int, int>> zeroLines;
    for (int i = 70; i < 300; ++i) {
        zeroLines.insert({185, i});
        zeroLines.insert({i, 185});
    }
    EXPECT_EQ(grey, zeroLines);
}

TEST_F(PlotPixels, DamagedPartitionSettingsNeitherHangNorDivideByZero) {
    const struct {
        std::int16_t parts;
        std::int16_t style;
        std::size_t lines; // vertical partitions seen in row 196
    } cases[] = {
        {0, MarkSolid, 9},       // drawn as ten parts
        {-5, MarkSolid, 9},      // drawn as ten parts
        {1, MarkSolid, 0},       // one part has no inner line
        {32767, MarkSolid, 228}, // every column
    };
    SetTime("10", "20 s");
    SetPotential("0", "1 V");
    for (const auto& c : cases) {
        doc.GraphSettings.AxisParts = c.parts;
        doc.GraphSettings.MarkStyle = c.style;
        PaintNow();
        EXPECT_EQ(GreyColumns(196).size(), c.lines) << c.parts << " parts, style " << c.style;
    }
    // An unknown style draws the lines dotted.
    doc.GraphSettings.AxisParts = 10;
    doc.GraphSettings.MarkStyle = 7;
    PaintNow();
    EXPECT_GT(GreyRows(93).size(), 50u);
    EXPECT_LT(GreyRows(93).size(), 200u);
}

TEST_F(PlotPixels, PotentialCurveFromTheMapping) {
    SetTime("0", "100 s");
    // t 10 s -> x 93; E -0.5 V -> y 300 - nearest(57.5) = 242; t 20 s, E 0.5 V -> (116, 128).
    doc.Samples = {{Real::Make(10), Real::Make(-0.5L), Real()},
                   {Real::Make(20), Real::Make(0.5L), Real()}};
    PaintNow();
    EXPECT_EQ(At(93, 242), Blue);
    EXPECT_NE(At(116, 128), Blue); // the end point of a line is not drawn
    EXPECT_EQ(At(115, 131), Blue);
    EXPECT_EQ(state.PreviousX, 116);
    EXPECT_EQ(state.PreviousPotentialY, 128);
    EXPECT_TRUE(doc.CurveRestart);

    doc.Samples.resize(1); // one sample makes no curve
    PaintNow();
    EXPECT_EQ(Count(Blue), 0);
}

TEST_F(PlotPixels, FarOutConductanceIsClampedAndClipped) {
    SetTime("0", "100 s");
    // Conductance axis 0 to 10 nS: 1e-5 S is a thousand times its maximum.
    doc.Samples = {{Real::Make(40), Real(), Real()},
                   {Real::Make(40.5L), Real::Make(1e6L), Real::Make(1e-5L)}};
    PaintNow();
    EXPECT_EQ(state.PreviousConductanceY, -CurveCoordinateLimit);
    EXPECT_EQ(state.PreviousPotentialY, -CurveCoordinateLimit);
    for (int y = 70; y < 300; ++y) {
        ASSERT_EQ(At(162, y), Red) << y; // a vertical line up to the top of the frame
    }
    for (int x = 0; x < image.width(); ++x) {
        ASSERT_NE(At(x, 69), Red) << "clipped at the frame, column " << x;
    }
}

// The curves of `doc` as a paint draws them a pixel column at a time.
void PaintByColumns(Document& doc, Canvas& canvas, PlotState& state) {
    const PlotPens pens = MakePlotPens(doc.GraphSettings);
    DrawFrame(doc, canvas);
    const PlotRectangle& r = doc.PlotRect;
    canvas.IntersectClip(Rect{r.Left, r.Top, r.Right, r.Bottom});
    ColumnCurves columns(doc, canvas, pens, state);
    for (std::size_t k = 0; k < doc.Length(); ++k) {
        columns.Add(k);
    }
    columns.Finish();
    canvas.ResetClip();
}

// Where no column holds more than one sample, drawing by columns gives the picture of one
// segment a sample, pixel for pixel: the test vectors and the example, on a plot wide enough.
TEST(PlotColumns, DrawEachRecordingOfOneSampleAColumnAsSegmentsDo) {
    const std::filesystem::path fixtures(KORVELIN_FIXTURES);
    std::vector<std::filesystem::path> recordings{fixtures / ".." / ".." / "examples" /
                                                  "relaxation.cpt"};
    for (const auto& entry : std::filesystem::directory_iterator(fixtures / "vectors")) {
        if (entry.path().extension() == ".cpt") {
            recordings.push_back(entry.path());
        }
    }
    for (const auto& path : recordings) {
        SCOPED_TRACE(path.filename().string());
        Document doc;
        ASSERT_EQ(ReadExperimentFile(doc, path), ReadResult::Ok);
        for (std::size_t k = 0; k < doc.Length(); ++k) { // a conductance curve as well
            doc.Samples[k].Conductance = Real::Make(Extended(k % 97) * 1e-10L);
        }
        const int width = static_cast<int>(doc.Length()) + 200;
        UpdatePlotRect(doc, width, 400);
        QImage bySegments = test::FilledImage(width, 400, Untouched);
        QImage byColumns = bySegments;
        RasterCanvas segments(bySegments);
        PlotState segmentState;
        Paint(doc, segments, MakePlotPens(doc.GraphSettings), segmentState);
        std::set<std::int32_t> columns;
        for (const Sample& s : doc.Samples) {
            columns.insert(MapTime(doc, s.Time));
        }
        ASSERT_EQ(columns.size(), doc.Length()) << "a column holds more than one sample";
        RasterCanvas canvas(byColumns);
        PlotState columnState;
        PaintByColumns(doc, canvas, columnState);
        EXPECT_TRUE(bySegments == byColumns);
        EXPECT_EQ(columnState.PreviousX, segmentState.PreviousX);
        EXPECT_EQ(columnState.PreviousPotentialY, segmentState.PreviousPotentialY);
    }
}

// A column of many samples shows all of them, from the lowest to the highest, joined to its
// neighbours; and a paint of a recording longer than a file holds draws it so.
TEST_F(PlotPixels, AColumnOfManySamplesSpansItsLowestToItsHighest) {
    SetTime("0", "100 s");
    SetPotential("-1 V", "1 V");
    const int count = MaxSamples + 1000;
    doc.Samples.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) { // +-0.5 V in turn, 100 s long
        doc.Samples[k] = {Real::Make(Extended(k) * 100 / count),
                          Real::Make(k % 2 == 0 ? -0.5L : 0.5L), Real()};
    }
    ASSERT_TRUE(DrawsByColumns(doc));
    PaintNow();
    // -0.5 V at y 242 and +0.5 V at y 127 (of 70 .. 300), in every column of the curve.
    for (int x = 71; x < 299; ++x) {
        for (const int y : {242, 185, 128}) {
            ASSERT_EQ(At(x, y), Blue) << x << ", " << y;
        }
        ASSERT_NE(At(x, 243), Blue) << x;
        ASSERT_NE(At(x, 126), Blue) << x;
    }
}

// A paint takes each column's extremes from the blocks it keeps, and draws what adding its
// samples one by one draws: columns of many samples and of one, blocks cut by a column's
// edges, samples beyond the plot on both sides, a zoom on the same extents, and samples
// changed in place once the extents are forgotten.
TEST_F(PlotPixels, PaintFromKeptExtremesDrawsAsAddingEverySampleDoes) {
    SetPotential("-1 V", "1 V");
    const std::size_t count = 200000;
    doc.Samples.resize(count);
    std::uint32_t seed = 7;
    for (std::size_t k = 0; k < count; ++k) {
        seed = seed * 1664525u + 1013904223u;
        // Denser towards the end, so that the columns hold ever more samples; a saw tooth
        // whose drops fall anywhere in a column, and a noisy conductance.
        const long double t = 100 * std::sqrt(Extended(k) / count);
        doc.Samples[k] = {Real::Make(t), Real::Make(Extended(k % 997) / 997 - 0.5L),
                          Real::Make(Extended(seed >> 8) / (1u << 24) * 1e-8L)};
    }
    ASSERT_TRUE(DrawsByColumns(doc));
    CurveExtents extents;
    const auto expectSamePicture = [&] {
        QImage kept = test::FilledImage(image.width(), image.height(), Untouched);
        QImage added = kept;
        RasterCanvas keptCanvas(kept);
        RasterCanvas addedCanvas(added);
        PlotState keptState;
        PlotState addedState;
        Paint(doc, keptCanvas, MakePlotPens(doc.GraphSettings), keptState, extents);
        PaintByColumns(doc, addedCanvas, addedState);
        EXPECT_TRUE(kept == added);
        EXPECT_EQ(keptState.PreviousX, addedState.PreviousX);
        EXPECT_EQ(keptState.PreviousPotentialY, addedState.PreviousPotentialY);
        EXPECT_EQ(keptState.PreviousConductanceY, addedState.PreviousConductanceY);
    };
    const std::pair<const char*, const char*> zooms[] = {
        {"0", "100 s"}, {"30", "31 s"}, {"-20", "99.5 s"}};
    for (const auto& [from, to] : zooms) {
        SCOPED_TRACE(std::string(from) + " to " + to);
        SetTime(from, to);
        expectSamePicture();
    }
    for (std::size_t k = 0; k < count; k += 3) {
        doc.Samples[k].Conductance = Real::Make(9e-9L);
    }
    extents.Forget();
    expectSamePicture();
}

TEST_F(PlotPixels, AxisWithoutRangeDrawsFrameAndLabelsButNoCurve) {
    SetTime("-50", "50 s");
    doc.Samples = {{Real::Make(-20), Real::Make(-0.5L), Real::Make(2e-9L)},
                   {Real::Make(20), Real::Make(0.5L), Real::Make(8e-9L)}};
    doc.PotentialRange = AxisRange{};
    PaintNow();
    EXPECT_EQ(doc.PotentialScale, Real());
    EXPECT_EQ(Count(Blue), 0);
    EXPECT_GT(Count(Red), 30);
    EXPECT_EQ(GreyRows(100).front(), 93); // no zero line: partitions from the top edge
    EXPECT_EQ(GreyRows(100).size(), 9u);

    doc.TimeRange = AxisRange{};
    PaintNow();
    EXPECT_EQ(Count(Blue) + Count(Red), 0);
    EXPECT_EQ(GreyColumns(100).size(), 9u);
    EXPECT_EQ(At(70, 100), Black);
    EXPECT_NE(At(20, 300), Untouched); // the potential minimum label is still drawn
}

TEST_F(PlotPixels, PaintForgetsThePickedPoints) {
    doc.FirstMark = {100, 120, 130};
    doc.SecondMark = {110, 125, 135};
    doc.FirstPicked = doc.SecondPicked = true;
    PaintNow();
    EXPECT_EQ(doc.FirstMark.X, -1);
    EXPECT_EQ(doc.FirstMark.PotY, -1);
    EXPECT_EQ(doc.SecondMark.X, -1);
    EXPECT_EQ(doc.SecondMark.PotY, -1);
    EXPECT_FALSE(doc.FirstPicked || doc.SecondPicked);
}

// A shorter label replaces a longer one without erasing: the padding paints over it.
TEST_F(PlotPixels, LabelsArePaddedOnTheSideAwayFromTheirEdge) {
    QImage fresh = test::FilledImage(380, 325, Untouched);
    RasterCanvas freshCanvas(fresh);
    SetTime("0", "5 s");
    Paint(doc, freshCanvas, MakePlotPens(doc.GraphSettings), state);

    // Time maximum, right-aligned in (240, 300) to (300, 320).
    const auto sameLabel = [&] {
        for (int y = 300; y < 320; ++y) {
            for (int x = 240; x < 300; ++x) {
                if (At(x, y) != PixelAt(fresh, x, y)) {
                    return false;
                }
            }
        }
        return true;
    };
    SetTime("0", "100000 s");
    PaintNow();
    ASSERT_FALSE(sameLabel());
    SetTime("0", "5 s");
    PaintNow();
    EXPECT_TRUE(sameLabel());

    // The text itself sits at the alignment edge: the maximum at the right, the minimum at
    // the left edge of its rectangle.
    const Colour window = canvas.System(SystemColour::Window);
    const auto inkIn = [&](int left, int right) {
        int ink = 0;
        for (int y = 300; y < 320; ++y) {
            for (int x = left; x < right; ++x) {
                ink += At(x, y) != window && At(x, y) != Untouched;
            }
        }
        return ink;
    };
    EXPECT_EQ(inkIn(240, 270), 0);
    EXPECT_GT(inkIn(280, 300), 5);
    EXPECT_GT(inkIn(70, 80), 3);
}

TEST(PlotStrip, ContinuesTheButtonRow) {
    QImage image = test::FilledImage(1300, 900, Untouched);
    RasterCanvas canvas(image);
    Document doc;
    UpdatePlotRect(doc, 1300, 900);
    DrawFrame(doc, canvas);
    EXPECT_EQ(PixelAt(image, 480, 22), Black);
    EXPECT_EQ(PixelAt(image, 1299, 46), Black);
    EXPECT_EQ(PixelAt(image, 800, 30), canvas.System(SystemColour::ButtonFace));
    EXPECT_EQ(PixelAt(image, 479, 30), Untouched);
    EXPECT_EQ(PixelAt(image, 800, 47), Untouched);
    EXPECT_EQ(PixelAt(image, 600, 500), doc.GraphSettings.BackgroundColor);
}

TEST(PlotStrip, FigureLeavesOutOnlyTheStrip) {
    Document doc;
    doc.Samples = {{Real::Make(0), Real::Make(-0.05), Real()},
                   {Real::Make(90), Real::Make(0.05), Real()}};
    UpdatePlotRect(doc, 1300, 900);
    QImage window = test::FilledImage(1300, 900, Untouched);
    QImage figure = window.copy();
    for (auto [image, scope] :
         {std::pair{&window, PaintScope::Window}, {&figure, PaintScope::Figure}}) {
        RasterCanvas canvas(*image);
        PlotState state;
        Paint(doc, canvas, MakePlotPens(doc.GraphSettings), state, scope);
    }
    int differing = 0;
    for (int y = 0; y < 900; ++y) {
        for (int x = 0; x < 1300; ++x) {
            const bool inStrip = x >= FillerStrip.Left && x < FillerStrip.Right &&
                                 y >= FillerStrip.Top && y < FillerStrip.Bottom;
            if (inStrip) {
                ASSERT_EQ(PixelAt(figure, x, y), Untouched) << x << "," << y;
            } else {
                differing += PixelAt(figure, x, y) != PixelAt(window, x, y);
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

// At 200 % everything but the six range labels is the 100 % paint with each pixel doubled; the
// labels have detail finer than a logical pixel.
TEST(PlotHiDpi, LinesStayOnLogicalPixelsAndLabelsAreSharp) {
    Document doc;
    doc.Samples = {{Real::Make(0), Real::Make(-0.05), Real()},
                   {Real::Make(37), Real::Make(0.02), Real()},
                   {Real::Make(90), Real::Make(0.05), Real()}};
    UpdatePlotRect(doc, 500, 300);
    QImage logical = test::FilledImage(500, 300, Untouched);
    QImage device = test::BlownUp(logical, 2);
    for (QImage* image : {&logical, &device}) {
        RasterCanvas canvas(*image);
        PlotState state;
        Paint(doc, canvas, MakePlotPens(doc.GraphSettings), state);
    }
    const QImage expected = test::BlownUp(logical, 2);
    const PlotRectangle& r = doc.PlotRect;
    const Rect labels[] = {{r.Left, r.Bottom, r.Left + 60, r.Bottom + 20},
                           {r.Right - 60, r.Bottom, r.Right, r.Bottom + 20},
                           {0, r.Bottom - 10, r.Left - 2, r.Bottom + 10},
                           {0, r.Top - 10, r.Left - 2, r.Top + 10},
                           {r.Right + 2, r.Top - 10, r.Right + 96, r.Top + 10},
                           {r.Right + 2, r.Bottom - 10, r.Right + 96, r.Bottom + 10}};
    const auto inLabel = [&](int x, int y) {
        for (const Rect& l : labels) {
            if (x >= l.Left && x < l.Right && y >= l.Top && y < l.Bottom) {
                return true;
            }
        }
        return false;
    };
    int differing = 0;
    int fine = 0;
    for (int y = 0; y < 600; y += 2) {
        for (int x = 0; x < 1000; x += 2) {
            const Colour p = PixelAt(device, x, y);
            const bool uniform = PixelAt(device, x + 1, y) == p && PixelAt(device, x, y + 1) == p &&
                                 PixelAt(device, x + 1, y + 1) == p;
            if (inLabel(x / 2, y / 2)) {
                fine += !uniform;
            } else {
                differing += !uniform || p != PixelAt(expected, x, y);
            }
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(fine, 30);
}

} // namespace
} // namespace korvelin
