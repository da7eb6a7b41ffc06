// Tests of the window surface at 200 %: the kept image has the screen's resolution, the program
// draws on it in logical pixels, and the screen shows it without scaling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>

#include "graphics/colours.h"
#include "graphics/surface.h"
#include "support/test_support.h"

namespace korvelin {
namespace {

constexpr Colour Grey = Rgb(100, 100, 100);
using namespace test::colours;

class SurfaceHiDpi : public testing::Test {
protected:
    SurfaceHiDpi() {
        surface.resize(120, 80);
        surface.OnPaint = [this](Canvas& canvas) {
            paintedSize = QSize(canvas.Width(), canvas.Height());
            canvas.FillRect({0, 0, canvas.Width(), canvas.Height()}, Grey);
            canvas.MoveTo(10, 30);
            canvas.LineTo(60, 40);
            canvas.SetBackgroundColour(Rgb(255, 255, 255));
            canvas.DrawText({10, 50, 110, 70}, "10 nS", {});
        };
        surface.show();
        test::ProcessEvents();
    }

    // What the widget puts on the screen, at the screen's resolution.
    QImage OnScreen() { return surface.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    Surface surface;
    QSize paintedSize;
};

TEST_F(SurfaceHiDpi, ImageHasTheScreensResolutionAndTheProgramLogicalPixels) {
    ASSERT_EQ(surface.devicePixelRatioF(), 2);
    EXPECT_EQ(paintedSize, QSize(120, 80));
    EXPECT_EQ(surface.Image().size(), QSize(240, 160));
    // The line's first logical pixel is the block (20, 60) .. (21, 61).
    for (const auto& [x, y] : {std::pair{20, 60}, {21, 60}, {20, 61}, {21, 61}}) {
        EXPECT_EQ(PixelAt(surface.Image(), x, y), Black) << x << "," << y;
    }
    EXPECT_EQ(PixelAt(surface.Image(), 19, 60), Grey);

    surface.resize(150, 90);
    test::ProcessEvents();
    EXPECT_EQ(paintedSize, QSize(150, 90));
    EXPECT_EQ(surface.Image().size(), QSize(300, 180));
}

TEST_F(SurfaceHiDpi, ScreenShowsTheImagePixelForPixel) {
    const QImage shot = OnScreen();
    ASSERT_EQ(shot.size(), surface.Image().size());
    EXPECT_TRUE(shot == surface.Image().convertToFormat(QImage::Format_RGB32));

    // Drawn straight on the surface and shown at once, as the marks are.
    RasterCanvas canvas = surface.Context();
    canvas.SetDrawMode(DrawMode::Invert);
    canvas.InvertRect({30, 10, 50, 20});
    surface.ShowNow();
    EXPECT_EQ(PixelAt(OnScreen(), 60, 20), PixelAt(surface.Image(), 60, 20));
    EXPECT_NE(PixelAt(OnScreen(), 60, 20), Grey);
}

} // namespace
} // namespace korvelin

// The surface follows the screen's device pixel ratio, so this test runs Qt at 200 %.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
