// Tests of the painter canvas: the same straight lines as the screen, and vector output.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>

#include "graphics/colours.h"
#include "graphics/painter_canvas.h"
#include "graphics/raster_canvas.h"
#include "support/test_support.h"

namespace korvelin {
namespace {

using namespace test::colours;

// The frame, grid and fills of a plot, as drawn by the plot on either canvas.
void DrawFrame(Canvas& canvas) {
    canvas.SetBrush(Rgb(250, 250, 200));
    canvas.Rectangle({3, 2, 35, 27});
    canvas.SetBackgroundColour(Green);
    // The clip covers x 3 to 34 and y 2 to 26, while the lines below run from x 1 to 38 and from y
    // 29 to 0, so both canvases must cut them at either end.
    canvas.IntersectClip({3, 2, 35, 27});
    for (const PenStyle style : {PenStyle::Solid, PenStyle::Dash, PenStyle::Dot}) {
        const int y = 6 + 5 * static_cast<int>(style);
        canvas.SetPen({style, 1, Blue});
        canvas.MoveTo(1, y);
        canvas.LineTo(20, y);
        // Goes on from x 20 without a new MoveTo, so a dash or dot pattern has to cross the joint
        // in the same phase on both canvases.
        canvas.LineTo(38, y);
        canvas.MoveTo(8 + 6 * static_cast<int>(style), 29);
        canvas.LineTo(8 + 6 * static_cast<int>(style), 0);
    }
    // Needed before the red fill: its columns 36 to 39 lie right of the clip, and nothing of it
    // would show.
    canvas.ResetClip();
    canvas.FillRect({36, 0, 40, 4}, Red);
}

TEST(PainterCanvas, StraightLinesRectanglesAndClipMatchTheRasterCanvas) {
    QImage raster = test::FilledImage(40, 30, White);
    RasterCanvas rasterCanvas(raster);
    DrawFrame(rasterCanvas);

    QImage painted = test::FilledImage(40, 30, White);
    {
        // The inner block ends the painting before the pixels are compared. The canvas is declared
        // after the painter, so it is destroyed first, while the painter still exists.
        QPainter painter(&painted);
        PainterCanvas canvas(painter, 96, 96, 40, 30);
        DrawFrame(canvas);
    }
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(PixelAt(painted, x, y), PixelAt(raster, x, y)) << x << "," << y;
        }
    }
}

TEST(PainterCanvas, InvertsOnImagesAndRestoresThePainter) {
    QImage image = test::FilledImage(40, 30, White);
    QPainter painter(&image);
    // A pen set by the caller; the check after the inner block shows that the canvas has put it
    // back by the time it is destroyed.
    painter.setPen(QColor(1, 2, 3));
    {
        PainterCanvas canvas(painter, 96, 96, 40, 30);
        canvas.SetDrawMode(DrawMode::Invert);
        canvas.MoveTo(2, 5);
        canvas.LineTo(10, 5);
        canvas.InvertRect({20, 20, 22, 22});
        EXPECT_EQ(canvas.Width(), 40);
    }
    EXPECT_EQ(painter.pen().color(), QColor(1, 2, 3));
    painter.end();
    EXPECT_EQ(PixelAt(image, 2, 5), Rgb(0, 0, 0));
    EXPECT_EQ(PixelAt(image, 9, 5), Rgb(0, 0, 0));
    // The line from x 2 to 10 leaves out its end point, so x 9 is the last inverted pixel.
    EXPECT_EQ(PixelAt(image, 10, 5), White);
    EXPECT_EQ(PixelAt(image, 21, 21), Rgb(0, 0, 0));
}

TEST(PainterCanvas, DrawsOnVectorDevices) {
    QBuffer svg;
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    generator.setSize(QSize(400, 300));
    generator.setResolution(300);
    {
        // The generator completes the SVG document when painting ends, so the painter must be gone
        // before the buffer is read.
        QPainter painter(&generator);
        PainterCanvas canvas(painter, 300, 300, 400, 300);
        DrawFrame(canvas);
        canvas.SetDrawMode(DrawMode::Invert); // no pixels to invert: drawn plainly
        canvas.SetPen({PenStyle::Solid, 2, Red});
        canvas.MoveTo(10, 10);
        canvas.LineTo(100, 100);
        canvas.InvertRect({0, 0, 50, 50});
        canvas.DrawText({10, 200, 390, 290}, "Korvelin \xB1", {TextAlign::Center, true, true, 0});
    }
    const QByteArray text = svg.data();
    EXPECT_TRUE(text.contains("<svg"));
    EXPECT_TRUE(text.contains("Korvelin \xC2\xB1")) << "the ANSI text arrives as UTF-8";
}

} // namespace
} // namespace korvelin
