// Tests of the raster canvas: exact pixels on a 40 x 30 image.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/colours.h"
#include "graphics/raster_canvas.h"
#include "support/test_support.h"

namespace korvelin {
namespace {

using namespace test::colours;

using Pixels = std::set<std::pair<int, int>>;

// Every pixel that is not `background`.
Pixels Drawn(const QImage& image, Colour background = White) {
    Pixels drawn;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (PixelAt(image, x, y) != background) {
                // A set has no order and no repeats, so two drawings compare equal whenever they
                // cover the same pixels, however often or in whatever order each was touched.
                drawn.insert({x, y});
            }
        }
    }
    return drawn;
}

// One row as letters: p pen, b background, . white, ? anything else.
std::string Row(const QImage& image, int y, int from, int to, Colour pen, Colour background) {
    std::string row;
    for (int x = from; x < to; ++x) {
        const Colour c = PixelAt(image, x, y);
        // The pen is tested first and white last: with a white background a gap would read as b,
        // not as a dot. Column `to` itself is not read.
        row += c == pen ? 'p' : c == background ? 'b' : c == White ? '.' : '?';
    }
    return row;
}

QImage Striped() {
    return test::StripedImage(40, 30);
}

// Each case runs on a fresh image and compares the whole picture, so a stray pixel fails as surely
// as a missing one.
TEST(RasterCanvas, LinesLeaveOutTheirEndPoint) {
    struct Case {
        const char* Name;
        int X0, Y0, X1, Y1;
        Pixels Expected;
    };
    // Direction matters where a line passes halfway between two pixels: between (0, 0) and (4, 1)
    // the pixel at x 2 is in row 0 going right but in row 1 going back. In the steep case x = 10 +
    // i / 3, which rounds to 10, 10, 11, 11, 11, 12 for i = 0 to 5. A line without length has only
    // its end point and so draws nothing.
    const std::vector<Case> cases = {
        {"right", 2, 5, 6, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
        {"left", 6, 5, 2, 5, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
        {"down", 3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}}},
        {"up", 3, 4, 3, 1, {{3, 4}, {3, 3}, {3, 2}}},
        {"diagonal", 1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}},
        // y = i / 4: the half at i = 2 rounds back towards the start.
        {"shallow", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
        {"shallow back", 4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 1}, {1, 0}}},
        {"steep", 10, 10, 12, 16, {{10, 10}, {10, 11}, {11, 12}, {11, 13}, {11, 14}, {12, 15}}},
        {"no length", 7, 7, 7, 7, {}},
    };
    for (const Case& c : cases) {
        QImage image = test::FilledImage(40, 30, White);
        RasterCanvas canvas(image);
        canvas.MoveTo(c.X0, c.Y0);
        canvas.LineTo(c.X1, c.Y1);
        EXPECT_EQ(Drawn(image), c.Expected) << c.Name;
    }
}

TEST(RasterCanvas, ConsecutiveLinesMeetWithoutGapOrOverlap) {
    QImage image = Striped();
    const QImage before = image;
    RasterCanvas canvas(image);
    // Inverting makes an overlap visible: a joint drawn by two lines would be flipped back to its
    // old colour, and one drawn by neither would never change.
    canvas.SetDrawMode(DrawMode::Invert);
    canvas.MoveTo(5, 5);
    canvas.LineTo(20, 5);
    canvas.LineTo(20, 15);
    canvas.LineTo(5, 5); // back to the start, which the first line drew
    // Each corner belongs to the line that starts there. The first line covers x 5 to 19, the
    // second starts at (20, 5), the third at (20, 15), and the third leaves out (5, 5), so every
    // corner is flipped once.
    EXPECT_EQ(PixelAt(image, 5, 5), PixelAt(before, 5, 5) ^ 0xFFFFFFu);
    EXPECT_EQ(PixelAt(image, 20, 5), PixelAt(before, 20, 5) ^ 0xFFFFFFu);
    EXPECT_EQ(PixelAt(image, 20, 15), PixelAt(before, 20, 15) ^ 0xFFFFFFu);
}

TEST(RasterCanvas, InvertingTwiceRestoresThePicture) {
    QImage image = Striped();
    // A deep copy, so that drawing on the image cannot reach the pixels kept for comparison.
    const QImage before = image.copy();
    RasterCanvas canvas(image);
    canvas.SetPen({PenStyle::Solid, 1, Red}); // the colour plays no part
    canvas.SetDrawMode(DrawMode::Invert);
    const auto cross = [&] {
        canvas.MoveTo(10, 12);
        canvas.LineTo(30, 12);
        canvas.MoveTo(20, 22);
        canvas.LineTo(20, 2);
        canvas.MoveTo(-5, -3);
        canvas.LineTo(50, 33);
        canvas.InvertRect({30, 20, 36, 26});
    };
    cross();
    EXPECT_EQ(PixelAt(image, 10, 12), PixelAt(before, 10, 12) ^ 0xFFFFFFu);
    EXPECT_EQ(PixelAt(image, 29, 12), PixelAt(before, 29, 12) ^ 0xFFFFFFu);
    // The horizontal stroke stops at x 29. The rectangle also starts at x 30, but only from row 20
    // down, so this pixel is untouched.
    EXPECT_EQ(PixelAt(image, 30, 12), PixelAt(before, 30, 12));
    // Where the two strokes of the cross meet the pixel is inverted twice.
    EXPECT_EQ(PixelAt(image, 20, 12), PixelAt(before, 20, 12));
    // The second pass touches every pixel as often as the first did, so the total is even: 1 + 1
    // along a stroke, 2 + 2 where two strokes meet.
    cross();
    EXPECT_EQ(image, before);
}

TEST(RasterCanvas, PatternsHaveBackgroundGapsAndCarryOnAcrossLines) {
    struct Case {
        PenStyle Style;
        const char* Expected; // x = 2 .. 17
    };
    // A dash is four pen pixels and two background pixels, a dot one and two. The gaps are painted
    // in the background colour, so they show as green, not as the white of the image.
    for (const Case c :
         {Case{PenStyle::Dash, "ppppbbppppbbpppp"}, Case{PenStyle::Dot, "pbbpbbpbbpbbpbbp"},
          Case{PenStyle::Solid, "pppppppppppppppp"}}) {
        QImage image = test::FilledImage(40, 30, White);
        RasterCanvas canvas(image);
        canvas.SetPen({c.Style, 1, Blue});
        canvas.SetBackgroundColour(Green);
        canvas.MoveTo(2, 3); // in one line
        canvas.LineTo(18, 3);
        canvas.MoveTo(2, 6); // in three, the middle one going on at the pattern's middle
        canvas.LineTo(7, 6);
        // The joints fall inside the pattern: x 7 is five pixels in, on the second pixel of a dash
        // gap, and x 11 is nine pixels in, on the last pixel of the second dash.
        canvas.LineTo(11, 6);
        canvas.LineTo(18, 6);
        canvas.MoveTo(2, 9); // a new start begins the pattern afresh
        canvas.LineTo(7, 9);
        // Moves to where the current point already is. The position stays the same, but the
        // pattern must still begin again.
        canvas.MoveTo(7, 9);
        canvas.LineTo(18, 9);
        // The row is read one column further than the pattern, to x 18, and the added dot demands
        // that this end point stays white.
        EXPECT_EQ(Row(image, 3, 2, 19, Blue, Green), std::string(c.Expected) + ".");
        EXPECT_EQ(Row(image, 6, 2, 19, Blue, Green), std::string(c.Expected) + ".");
        // Five pixels of the first line, then the pattern from its start: for dashes ppppb
        // followed by ppppbbppppb, cut to the 16 columns read.
        const std::string restarted = std::string(c.Expected).substr(0, 5) + c.Expected;
        EXPECT_EQ(Row(image, 9, 2, 18, Blue, Green), restarted.substr(0, 16));
    }
}

TEST(RasterCanvas, ClipLeavesOutRightAndBottomEdgesAndKeepsThePattern) {
    QImage image = test::FilledImage(40, 30, White);
    QImage whole = image.copy();
    RasterCanvas canvas(image);
    canvas.IntersectClip({5, 4, 12, 9});
    // Clips intersect and do not replace each other: the left and top edges come from the first
    // rectangle, the right and bottom edges from the second.
    canvas.IntersectClip({3, 2, 11, 8}); // the clip is now 5..10 x 4..7
    canvas.FillRect({0, 0, 40, 30}, Red);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 5 && x < 11 && y >= 4 && y < 8;
            ASSERT_EQ(PixelAt(image, x, y), inside ? Red : White) << x << "," << y;
        }
    }

    // A dashed line cut by the clip has the pixels of the same line drawn whole.
    RasterCanvas wholeCanvas(whole);
    for (RasterCanvas* c : {&canvas, &wholeCanvas}) {
        c->SetPen({PenStyle::Dash, 1, Blue});
        c->SetBackgroundColour(Green);
        // The pattern counts from the line's true start, not from the clip's edge. At x 5 the line
        // is eight pixels in, the third pixel of a dash, so the clipped part reads ppbbpp; counted
        // from the edge it would read ppppbb.
        c->MoveTo(-3, 6);
        c->LineTo(25, 6);
    }
    // Columns 4 and 11 lie just outside the clip and must still be white, which the added dots on
    // either side check.
    EXPECT_EQ(Row(image, 6, 4, 12, Blue, Green), "." + Row(whole, 6, 5, 11, Blue, Green) + ".");

    canvas.ResetClip();
    canvas.FillRect({0, 0, 2, 2}, Blue);
    EXPECT_EQ(PixelAt(image, 0, 0), Blue);
}

TEST(RasterCanvas, LinesFarOutsideAreClippedExactly) {
    QImage image = test::FilledImage(40, 30, White);
    RasterCanvas canvas(image);
    canvas.MoveTo(-30000, 15);
    canvas.LineTo(30000, 15);
    canvas.MoveTo(20, -30000);
    canvas.LineTo(20, 10);
    canvas.MoveTo(-30000, -30000); // the diagonal through (0, 0)
    canvas.LineTo(30000, 30000);
    // The distance between these ends is 2^32 - 1, more than an int can hold. The line runs over
    // the same diagonal again, so the expected pixels stay the same.
    canvas.MoveTo(INT_MIN, INT_MIN); // no overflow at the ends of the range
    canvas.LineTo(INT_MAX, INT_MAX);
    Pixels expected;
    for (int x = 0; x < 40; ++x) {
        expected.insert({x, 15});
    }
    // Row 10 is missing because the vertical line ends there and leaves out its end point.
    for (int y = 0; y < 10; ++y) {
        expected.insert({20, y});
    }
    for (int i = 0; i < 30; ++i) {
        expected.insert({i, i});
    }
    EXPECT_EQ(Drawn(image), expected);
}

TEST(RasterCanvas, RectangleHasPenOutlineAndBrushInside) {
    QImage image = test::FilledImage(40, 30, White);
    RasterCanvas canvas(image);
    canvas.SetBrush(Red);
    // Set before the rectangles and used after them: the LineTo below starts from here only if
    // Rectangle leaves the current point alone.
    canvas.MoveTo(30, 20);
    canvas.Rectangle({2, 3, 8, 7});
    canvas.SetHollowBrush();
    canvas.Rectangle({20, 3, 24, 6});
    canvas.LineTo(30, 25); // the current point stayed where it was
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inRect = x >= 2 && x < 8 && y >= 3 && y < 7;
            // The right and bottom edges of the rectangle are exclusive, so {2, 3, 8, 7} has its
            // outline on columns 2 and 7 and rows 3 and 6, all within the rectangle.
            const bool edge = inRect && (x == 2 || x == 7 || y == 3 || y == 6);
            ASSERT_EQ(PixelAt(image, x, y), edge ? Black : inRect ? Red : White) << x << "," << y;
        }
    }
    // With the hollow brush the inside keeps the white of the image, though the red brush was set
    // before.
    EXPECT_EQ(PixelAt(image, 21, 4), White);
    EXPECT_EQ(PixelAt(image, 23, 5), Black);
    EXPECT_EQ(PixelAt(image, 24, 5), White);
    EXPECT_EQ(PixelAt(image, 30, 22), Black);
}

TEST(RasterCanvas, InvertedRectangleOutlineTouchesEachPixelOnce) {
    QImage image = Striped();
    const QImage before = image.copy();
    RasterCanvas canvas(image);
    canvas.SetHollowBrush();
    canvas.SetDrawMode(DrawMode::Invert);
    canvas.Rectangle({4, 4, 9, 8});
    // The left and right sides fall on the same column, 12. Drawn as two separate sides, they
    // would invert it twice and leave no trace.
    canvas.Rectangle({12, 4, 13, 9}); // one pixel wide
    // Mostly corners, where two sides meet and a pixel could be inverted twice, with one pixel
    // from the middle of a side and both ends of the narrow rectangle.
    for (const auto& [x, y] : Pixels{{4, 4}, {8, 4}, {8, 7}, {4, 7}, {6, 4}, {12, 4}, {12, 8}}) {
        EXPECT_EQ(PixelAt(image, x, y), PixelAt(before, x, y) ^ 0xFFFFFFu) << x << "," << y;
    }
    EXPECT_EQ(PixelAt(image, 6, 5), PixelAt(before, 6, 5));
    EXPECT_EQ(PixelAt(image, 12, 9), PixelAt(before, 12, 9));
}

TEST(RasterCanvas, InvertRectCoversLeftToRightMinusOneInEitherOrder) {
    // The second rectangle has its corners swapped and must cover the same pixels, x 3 to 5 and y
    // 4 to 7.
    for (const Rect r : {Rect{3, 4, 6, 8}, Rect{6, 8, 3, 4}}) {
        QImage image = Striped();
        const QImage before = image.copy();
        RasterCanvas canvas(image);
        canvas.InvertRect(r);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= 3 && x < 6 && y >= 4 && y < 8;
                const Colour old = PixelAt(before, x, y);
                ASSERT_EQ(PixelAt(image, x, y), inside ? old ^ 0xFFFFFFu : old) << x << "," << y;
            }
        }
    }
}

TEST(RasterCanvas, WidePensDrawThickLines) {
    QImage image = test::FilledImage(40, 30, White);
    RasterCanvas canvas(image, 300);
    canvas.SetPen({PenStyle::Solid, 3, Blue});
    canvas.MoveTo(5, 10);
    canvas.LineTo(30, 10);
    // A pen of width 3 is centred on the line, so row 10 takes one row on either side. Column 15
    // is well away from both ends of the line.
    for (int y = 9; y <= 11; ++y) {
        EXPECT_EQ(PixelAt(image, 15, y), Blue) << y;
    }
    EXPECT_EQ(PixelAt(image, 15, 7), White);
    EXPECT_EQ(PixelAt(image, 15, 13), White);
    EXPECT_EQ(canvas.DpiY(), 300);
}

TEST(RasterCanvas, TextIsOpaqueClippedAndAligned) {
    QImage image = test::FilledImage(40, 30, White);
    RasterCanvas canvas(image);
    canvas.SetBackgroundColour(Green);
    // Spaces have no ink, so a green pixel can come only from the opaque background.
    canvas.DrawText({4, 2, 36, 28}, "       ", {});
    EXPECT_EQ(PixelAt(image, 4, 3), Green); // behind the spaces
    EXPECT_EQ(PixelAt(image, 3, 3), White); // left of the rectangle
    EXPECT_EQ(PixelAt(image, 4, 1), White); // above it

    // Right-aligned ink ends near the right edge, and nothing passes it.
    QImage right = test::FilledImage(40, 30, White);
    RasterCanvas rightCanvas(right);
    // A white background on a white image leaves only the ink for Drawn to find.
    rightCanvas.SetBackgroundColour(White);
    rightCanvas.DrawText({0, 0, 30, 20}, "WWWWWWWW", {TextAlign::Right, false, true, 0});
    // Starts below any column, so that text without ink fails the check for 25.
    int rightmost = -1;
    for (const auto& [x, y] : Drawn(right)) {
        rightmost = std::max(rightmost, x);
    }
    EXPECT_GE(rightmost, 25);
    EXPECT_LT(rightmost, 30);
    EXPECT_EQ(PixelAt(right, 0, 25), White);
}

TEST(RasterCanvas, TabsGoToStopsOfAverageWidths) {
    QImage image = test::FilledImage(200, 30, White);
    RasterCanvas canvas(image);
    const int stop = 10 * canvas.AverageCharWidth();
    // Makes sure the stop lies well inside the 200 pixel image, so that the letter after the tab
    // has room to show.
    ASSERT_LT(stop, 150);
    canvas.DrawText({0, 0, 200, 30}, "\tI", {TextAlign::Left, false, false, 10});
    // Starts beyond the image, so that a missing letter fails the upper bound.
    int leftmost = 1000;
    for (const auto& [x, y] : Drawn(image)) {
        leftmost = std::min(leftmost, x);
    }
    EXPECT_GE(leftmost, stop);
    EXPECT_LT(leftmost, stop + canvas.AverageCharWidth());
}

TEST(RasterCanvas, TakesOtherImageFormatsAndEmptyImages) {
    QImage mono(10, 10, QImage::Format_Grayscale8);
    mono.fill(255);
    RasterCanvas canvas(mono);
    // The canvas converts the caller's image in place, so its format has changed once the canvas
    // exists.
    EXPECT_EQ(mono.format(), QImage::Format_RGB32);
    canvas.MoveTo(0, 0);
    canvas.LineTo(5, 0);
    EXPECT_EQ(PixelAt(mono, 4, 0), Black);

    QImage empty;
    // An image without pixels is accepted too: each drawing call has to return without touching
    // memory, and the width is 0.
    RasterCanvas none(empty);
    none.MoveTo(0, 0);
    none.LineTo(5, 5);
    none.Rectangle({0, 0, 5, 5});
    none.InvertRect({0, 0, 5, 5});
    none.DrawText({0, 0, 5, 5}, "x", {});
    EXPECT_EQ(none.Width(), 0);
}

} // namespace
} // namespace korvelin
