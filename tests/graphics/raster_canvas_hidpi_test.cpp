// Tests of the raster canvas on images with a device pixel ratio above 1: lines, fills and
// inversions land on logical pixels, each the block of device pixels under it; text uses the
// image's own resolution.
#include <gtest/gtest.h>

#include "graphics/colours.h"
#include "graphics/raster_canvas.h"
#include "support/test_support.h"

namespace korvelin {
namespace {

using namespace test::colours;

// Every kind of pixel-exact drawing: slopes, patterns carried across lines, the clip,
// rectangles, fills and inversions.
void DrawEverything(Canvas& canvas) {
    canvas.SetBackgroundColour(Green);
    canvas.MoveTo(1, 1);
    canvas.LineTo(30, 4);  // shallow
    canvas.LineTo(27, 28); // steep, going on from the shallow one
    canvas.SetPen({PenStyle::Dash, 1, Blue});
    canvas.MoveTo(2, 20);
    canvas.LineTo(12, 20);
    canvas.LineTo(25, 25);
    canvas.SetPen({PenStyle::Dot, 1, Red});
    canvas.MoveTo(38, 0);
    canvas.LineTo(20, 29);
    canvas.SetPen({PenStyle::Solid, 1, Black});
    canvas.SetBrush(Red);
    canvas.Rectangle({5, 6, 14, 12});
    canvas.IntersectClip({15, 8, 35, 18});
    canvas.MoveTo(-30000, 10);
    canvas.LineTo(30000, 13);
    canvas.FillRect({30, 0, 40, 30}, Blue);
    canvas.ResetClip();
    canvas.InvertRect({0, 14, 8, 19});
}

void InvertCross(Canvas& canvas) {
    canvas.SetDrawMode(DrawMode::Invert);
    canvas.MoveTo(3, 15);
    canvas.LineTo(37, 15);
    canvas.MoveTo(20, 2);
    canvas.LineTo(20, 27);
    canvas.MoveTo(-5, -3);
    canvas.LineTo(50, 33);
    canvas.InvertRect({22, 17, 31, 24});
}

TEST(RasterCanvasHiDpi, LogicalPixelsBecomeWholeBlocks) {
    for (const int ratio : {2, 3}) {
        SCOPED_TRACE(ratio);
        QImage logical = test::StripedImage(40, 30);
        QImage device = test::BlownUp(logical, ratio);
        RasterCanvas logicalCanvas(logical);
        RasterCanvas deviceCanvas(device);
        EXPECT_EQ(deviceCanvas.Width(), 40);
        EXPECT_EQ(deviceCanvas.Height(), 30);
        DrawEverything(logicalCanvas);
        DrawEverything(deviceCanvas);
        EXPECT_TRUE(device == test::BlownUp(logical, ratio));

        // The inverting marks restore the picture exactly, at every device pixel.
        const QImage before = device.copy();
        InvertCross(logicalCanvas);
        InvertCross(deviceCanvas);
        EXPECT_TRUE(device == test::BlownUp(logical, ratio));
        InvertCross(deviceCanvas);
        EXPECT_TRUE(device == before);
    }
}

// At 150 % the blocks are one and two device pixels wide by turns; none is left out.
TEST(RasterCanvasHiDpi, FractionalRatioCoversEveryDevicePixel) {
    QImage image = test::FilledImage(60, 45, White);
    image.setDevicePixelRatio(1.5);
    RasterCanvas canvas(image);
    EXPECT_EQ(canvas.Width(), 40);
    EXPECT_EQ(canvas.Height(), 30);
    canvas.FillRect({0, 0, 40, 30}, Red);
    EXPECT_EQ(test::FilledImage(60, 45, Red), image);

    canvas.MoveTo(0, 10);
    canvas.LineTo(40, 10);
    for (int x = 0; x < 60; ++x) {
        ASSERT_EQ(PixelAt(image, x, 15), Black) << x; // logical row 10 starts at 15
        ASSERT_EQ(PixelAt(image, x, 14), Red) << x;
    }
    const QImage before = image.copy();
    InvertCross(canvas);
    EXPECT_FALSE(image == before);
    InvertCross(canvas);
    EXPECT_TRUE(image == before);
}

// Counts the 2 x 2 blocks whose four pixels are not all alike: detail finer than a logical pixel.
int FineBlocks(const QImage& image) {
    int fine = 0;
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            fine += image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p ||
                    image.pixel(x + 1, y + 1) != p;
        }
    }
    return fine;
}

TEST(RasterCanvasHiDpi, TextIsDrawnAtDeviceResolutionWithinItsRectangle) {
    QImage image = test::FilledImage(240, 60, White);
    image.setDevicePixelRatio(2);
    RasterCanvas canvas(image);
    canvas.SetBackgroundColour(Green);
    canvas.DrawText({10, 5, 110, 25}, "-60 mV 10 nS", {TextAlign::Left, false, true, 0});
    EXPECT_GT(FineBlocks(image), 20);
    EXPECT_EQ(PixelAt(image, 20, 10), Green); // the opaque background starts at the rectangle
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 240; ++x) {
            const bool inside = x >= 20 && x < 220 && y >= 10 && y < 50;
            if (!inside) {
                ASSERT_EQ(PixelAt(image, x, y), White) << x << "," << y;
            }
        }
    }
}

} // namespace
} // namespace korvelin
