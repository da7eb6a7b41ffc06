// Tests of the raster canvas: exact pixels on a small image.
#include <gtest/gtest.h>

#include "platform/colours.h"
#include "platform/raster_canvas.h"
#include "support/test_support.h"

namespace korvelin {
namespace {

constexpr Colour White = Rgb(255, 255, 255);
constexpr Colour Black = Rgb(0, 0, 0);

TEST(RasterCanvas, LineLeavesOutItsEndPoint) {
    QImage image = test::FilledImage(40, 30, White);
    RasterCanvas canvas(image);
    canvas.MoveTo(2, 5);
    canvas.LineTo(10, 5);
    EXPECT_EQ(PixelAt(image, 2, 5), Black);
    EXPECT_EQ(PixelAt(image, 9, 5), Black);
    EXPECT_EQ(PixelAt(image, 10, 5), White);
}

} // namespace
} // namespace korvelin
