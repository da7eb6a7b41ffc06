// Zoom to a selection: the rectangle, the new range texts, a second zoom and the restore.
#include "interaction/zoom.h"

#include <gtest/gtest.h>

#include "evaluation/evaluation_fixtures.h"

namespace korvelin {

void PrintTo(const RangeTexts& t, std::ostream* os) {
    *os << '"' << t.Min.View() << "\" \"" << t.Max.View() << '"';
}

namespace {

// The default axes (0 to 100 s, -1 to 1 V, 0 to 10 nS) on a 700 x 400 frame at (70, 70).
Document Plot() {
    Document doc;
    testing::SetPlot(doc);
    return doc;
}

bool Drag(Document& doc, int x0, int y0, int x1, int y1, bool shift) {
    RightButtonDown(doc, x0, y0);
    SelectionRectangle previous;
    MouseMove(doc, x1, y1, true, previous);
    return RightButtonUp(doc, shift);
}

RangeTexts Texts(const char* min, const char* max) {
    return RangeTexts{FixedText<21>(min), FixedText<21>(max)};
}

TEST(Zoom, TimeAndConductance) {
    Document doc = Plot();
    RightButtonDown(doc, 170, 170);
    EXPECT_TRUE(doc.Selecting);
    SelectionRectangle previous;
    ASSERT_TRUE(MouseMove(doc, 370, 370, true, previous));
    EXPECT_EQ(previous.Right, 170); // what the window inverts away
    EXPECT_EQ(doc.SelectionRect.Right, 370);
    EXPECT_FALSE(MouseMove(doc, 400, 400, false, previous)); // right button not held
    ASSERT_TRUE(RightButtonUp(doc, false));

    // t1 = 100 x 100 / 700 = 14.2857..., t2 = 100 x 300 / 700 = 42.857..., in 1 decimal.
    EXPECT_EQ(doc.TimeRangeText(), Texts("14.3", "42.9 s"));
    EXPECT_EQ(doc.TimeRange.Decimals, 2);
    EXPECT_EQ(doc.ConductanceRangeText(), Texts("2.50", "7.50 nS"));
    EXPECT_EQ(doc.PotentialRangeText(), Texts("-1", "1 V"));
    EXPECT_EQ(doc.ConductanceRange.Max, Real::Make(7.5L * Extended(Real::Make(1e-9L))));
    EXPECT_FALSE(doc.Selecting);
    EXPECT_TRUE(doc.Zoomed);
}

TEST(Zoom, ShiftChoosesThePotentialAxis) {
    Document doc = Plot();
    ASSERT_TRUE(Drag(doc, 170, 170, 370, 370, true));
    EXPECT_EQ(doc.PotentialRangeText(), Texts("-0.500", "0.500 V"));
    EXPECT_EQ(doc.ConductanceRangeText(), Texts("0", "10 nS"));
    EXPECT_EQ(doc.TimeRangeText(), Texts("14.3", "42.9 s"));
}

TEST(Zoom, SecondZoomThenRestore) {
    Document doc = Plot();
    ASSERT_TRUE(Drag(doc, 170, 170, 370, 370, false));
    ASSERT_TRUE(Drag(doc, 70, 270, 420, 470, false)); // the left half, the lower half
    EXPECT_EQ(doc.TimeRangeText(), Texts("14.30", "28.60 s"));
    EXPECT_EQ(doc.ConductanceRangeText(), Texts("2.500", "5.000 nS")); // 3 decimals for 7.5
    ASSERT_TRUE(RestoreZoom(doc));
    EXPECT_EQ(doc.TimeRangeText(), Texts("0", "100 s"));
    EXPECT_EQ(doc.ConductanceRangeText(), Texts("0", "10 nS"));
    EXPECT_EQ(doc.TimeRange.Max, Real::Make(100));
    EXPECT_EQ(doc.TimeRange.Decimals, 1);
    EXPECT_FALSE(doc.Zoomed);
    EXPECT_FALSE(RestoreZoom(doc)); // nothing left to restore
}

TEST(Zoom, EmptySelectionsDoNotZoom) {
    Document doc = Plot();
    RightButtonDown(doc, 300, 300);
    EXPECT_FALSE(RightButtonUp(doc, false));            // no movement
    EXPECT_FALSE(Drag(doc, 300, 300, 500, 300, false)); // no height
    RightButtonDown(doc, 10, 10);                       // beside the frame, released without moving
    EXPECT_FALSE(RightButtonUp(doc, false));
    EXPECT_FALSE(RightButtonUp(doc, false)); // not selecting
    SelectionRectangle previous;
    EXPECT_FALSE(MouseMove(doc, 400, 400, true, previous));
    EXPECT_FALSE(doc.Zoomed);
    EXPECT_EQ(doc.TimeRangeText(), Texts("0", "100 s"));
}

TEST(Zoom, DraggedBeyondTheFrameUpwards) {
    Document doc = Plot();
    ASSERT_TRUE(Drag(doc, 420, 100, 2000, -50, false));
    EXPECT_EQ(doc.SelectionRect.Right, 770);
    EXPECT_EQ(doc.SelectionRect.Bottom, 70);
    EXPECT_EQ(doc.TimeRangeText(), Texts("50.0", "100.0 s"));
    EXPECT_EQ(doc.ConductanceRangeText(), Texts("10.00", "9.25 nS")); // runs downwards
}

// New time texts from a drag across the whole height of a frame at x = 70.
TEST(Zoom, NewTimeTexts) {
    const struct {
        const char* what;
        RangeTexts before;
        int width, from, to;
        RangeTexts after;
    } cases[] = {
        // t1 = 1/400 s is stored as a Real, which lies above 0.0025 (the x87 quotient lies
        // below it), and 3 decimals round it up.
        {"each value stored as a Real", Texts("0", "1 s"), 400, 71, 370, Texts("0.003", "0.750 s")},
        // "100000000000000000 s" has exactly 20 characters and still fits its text.
        {"a maximum text of 20 characters", Texts("0", "1e17 s"), 700, 420, 770,
         Texts("50000000000000000", "100000000000000000 s")},
        // "-4949999999996919808" (-4.95e18 as a Real) has exactly 20 characters too.
        {"a minimum text of 20 characters", Texts("-1e19", "1e17 s"), 700, 420, 770,
         Texts("-4949999999996919808", "100000000000000000 s")},
        {"a maximum text of 21 characters is refused", Texts("0", "1e19 s"), 700, 420, 770,
         Texts("0", "1e19 s")},
    };
    for (const auto& c : cases) {
        Document doc = Plot();
        doc.PlotRect.Right = static_cast<std::int16_t>(doc.PlotRect.Left + c.width);
        doc.TimeRangeText() = c.before;
        doc.ParseAllRanges();
        ASSERT_TRUE(Drag(doc, c.from, 70, c.to, 470, false)) << c.what;
        EXPECT_EQ(doc.TimeRangeText(), c.after) << c.what;
    }
}

TEST(Zoom, AxisWhoseTextsComeOutEqualKeepsItsRange) {
    Document doc = Plot();
    doc.TimeRangeText() = Texts("1000", "1001 s"); // 0 decimals: 1 pixel is 1/700 s
    doc.ParseAllRanges();
    const AxisRange before = doc.TimeRange;
    ASSERT_TRUE(Drag(doc, 170, 170, 171, 370, false));
    EXPECT_EQ(doc.TimeRangeText(), Texts("1000", "1001 s"));
    EXPECT_EQ(doc.TimeRange.Min, before.Min);
    EXPECT_EQ(doc.TimeRange.Max, before.Max);
    EXPECT_EQ(doc.ConductanceRangeText(), Texts("2.50", "7.50 nS"));
    ASSERT_TRUE(RestoreZoom(doc));
    EXPECT_EQ(doc.ConductanceRangeText(), Texts("0", "10 nS"));
}

} // namespace
} // namespace korvelin
