// The graph setup preview, pixel by pixel: the frame, the grid in each mark type, the sine and
// the step, at its own layout and mapped to a smaller dialog font.
#include "dialogs/graph_preview.h"

#include <gtest/gtest.h>

#include "graphics/colours.h"
#include "graphics/raster_canvas.h"
#include "support/test_support.h"

namespace korvelin {
namespace {

constexpr Colour Paper = Rgb(255, 255, 240);
constexpr Colour Grid = Rgb(128, 128, 128);
constexpr Colour Sine = Rgb(255, 0, 0);
constexpr Colour Step = Rgb(0, 0, 255);
constexpr Colour Black = Rgb(0, 0, 0);
constexpr Colour Outside = Rgb(10, 20, 30);

GraphSetupCopy Settings(std::int16_t markStyle) {
    GraphSetupCopy s;
    s.MarkStyle = markStyle;
    s.ResultLineColor = Sine;
    s.StartingLineColor = Step;
    s.MarkLineColor = Grid;
    s.BackgroundColor = Paper;
    return s;
}

// The preview drawn at its layout position on an image of a dialog's size.
QImage Drawn(std::int16_t markStyle) {
    QImage image = test::FilledImage(260, 170, Outside);
    RasterCanvas canvas(image);
    DrawGraphPreview(canvas, Settings(markStyle), 136, 38);
    return image;
}

int CountRow(const QImage& image, int y, int x0, int x1, Colour colour) {
    int n = 0;
    for (int x = x0; x < x1; ++x) {
        n += PixelAt(image, x, y) == colour ? 1 : 0;
    }
    return n;
}

TEST(GraphPreview, DrawsFrameSineAndStepAtTheirPixels) {
    const QImage image = Drawn(MarkSolid);
    // The frame from (136, 38) to (234, 150): outline on its first and last pixels.
    EXPECT_EQ(PixelAt(image, 136, 38), Black);
    EXPECT_EQ(PixelAt(image, 233, 149), Black);
    EXPECT_EQ(PixelAt(image, 234, 150), Outside);
    EXPECT_EQ(PixelAt(image, 135, 100), Outside);
    EXPECT_EQ(PixelAt(image, 140, 45), Paper);
    // The sine: 30 sin(23/15) is 29.9, so the segment from i = 23 starts at (160, 75).
    EXPECT_EQ(PixelAt(image, 160, 75), Sine);
    EXPECT_EQ(PixelAt(image, 138, 103), Sine); // i = 1: 30 sin(1/15) = 2.0
    // The step, its last point (233, 120) left out: the frame keeps that pixel.
    EXPECT_EQ(PixelAt(image, 150, 56), Step);
    EXPECT_EQ(PixelAt(image, 185, 100), Step);
    EXPECT_EQ(PixelAt(image, 232, 120), Step);
    EXPECT_EQ(PixelAt(image, 233, 120), Black);
    // The grid: a solid row at y = 61 crossed by the step's vertical at x = 185.
    EXPECT_EQ(CountRow(image, 61, 137, 233, Grid), 95);
    EXPECT_EQ(PixelAt(image, 185, 61), Step);
    EXPECT_EQ(PixelAt(image, 161, 45), Grid);
}

TEST(GraphPreview, DrawsTheGridInTheMarkType) {
    // On row 61 (96 pixels, one of them the step's): how many are grid and how many paper.
    struct Case {
        std::int16_t Style;
        int GridMin, GridMax;
    };
    const Case cases[] = {
        {MarkSolid, 95, 95}, {MarkDash, 60, 66}, {MarkDot, 28, 33},
        {MarkNone, 0, 0},    {3, 28, 33}, // a stored style without a button draws as dots
    };
    for (const Case& c : cases) {
        const QImage image = Drawn(c.Style);
        const int grid = CountRow(image, 61, 137, 233, Grid);
        EXPECT_GE(grid, c.GridMin) << c.Style;
        EXPECT_LE(grid, c.GridMax) << c.Style;
        EXPECT_EQ(grid + CountRow(image, 61, 137, 233, Paper), 95) << c.Style;
    }
}

TEST(GraphPreview, MapsItsLayoutToASmallerFont) {
    const GraphPreviewScale scale{7, 14};
    EXPECT_EQ(scale.Width(), 86);  // 98 * 7 / 8
    EXPECT_EQ(scale.Height(), 98); // 112 * 14 / 16
    QImage image = test::FilledImage(scale.Width(), scale.Height(), Outside);
    RasterCanvas canvas(image);
    DrawGraphPreview(canvas, Settings(MarkSolid), 0, 0, scale);
    EXPECT_EQ(PixelAt(image, 0, 0), Black);
    EXPECT_EQ(PixelAt(image, 85, 97), Black);
    EXPECT_EQ(PixelAt(image, 10, scale.Y(56)), Step);
    EXPECT_EQ(PixelAt(image, 20, scale.Y(61)), Grid);
}

} // namespace
} // namespace korvelin
