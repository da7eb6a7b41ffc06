// Tests of the window surface: when the program paints, what reaches the screen, the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <string>
#include <vector>

#include "graphics/canvas_text.h"
#include "graphics/colours.h"
#include "graphics/surface.h"
#include "support/test_support.h"

namespace korvelin {
namespace {

using namespace test::colours;
constexpr Colour Grey = Rgb(100, 100, 100);

// A surface that fills itself grey when the program paints, and logs its callbacks.
class SurfaceTest : public testing::Test {
protected:
    // The callbacks write to one shared log, so the tests can check their order as well as their
    // arguments.
    SurfaceTest() {
        // Qt holds back the resize event of a hidden widget until it is shown, so OnResize, set
        // only afterwards, still hears this first size.
        surface.resize(120, 80);
        surface.OnResize = [this](int w, int h) {
            log.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
        };
        surface.OnPaint = [this](Canvas& canvas) {
            log.push_back("paint " + std::to_string(canvas.Width()) + "x" +
                          std::to_string(canvas.Height()));
            canvas.FillRect({0, 0, canvas.Width(), canvas.Height()}, Grey);
        };
        surface.OnLeftButtonDown = [this](int x, int y) { Note("down", x, y); };
        surface.OnLeftDoubleClick = [this](int x, int y) { Note("double", x, y); };
        surface.OnRightButtonDown = [this](int x, int y) { Note("right down", x, y); };
        surface.OnRightButtonUp = [this](int x, int y) { Note("right up", x, y); };
        surface.OnMouseMove = [this](int x, int y, bool right) {
            Note(right ? "drag" : "move", x, y);
        };
        surface.OnClickActivate = [this] { log.push_back("activate"); };
    }

    void Note(const std::string& what, int x, int y) {
        log.push_back(what + " " + std::to_string(x) + "," + std::to_string(y));
    }

    // Clears the entries of the first resize and paint, so that a test sees only what it causes
    // itself.
    void ShowAndSettle() {
        surface.show();
        test::ProcessEvents();
        log.clear();
    }

    // Sends the event straight to the widget, past the window. `button` is the one that changed
    // and `held` the buttons down after it, so a release passes NoButton and a move passes
    // NoButton as `button`. The event is handled before sendEvent returns.
    void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPointF at) {
        QMouseEvent event(type, at, surface.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&surface, &event);
    }

    // A press as the window system delivers it: to the window, which finds the widget.
    void PressInWindow(QPointF at) {
        // The surface must have been shown before, since it has no window handle until its native
        // window exists. It is a top-level widget, so window and widget coordinates are the same.
        QMouseEvent event(QEvent::MouseButtonPress, at, surface.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface.windowHandle(), &event);
        QMouseEvent release(QEvent::MouseButtonRelease, at, surface.mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(surface.windowHandle(), &release);
    }

    Colour OnScreen(int x, int y) {
        // Grabs what the window shows, unlike Image(), which gives the picture the surface keeps.
        // The tests compare the two to tell drawing from showing.
        const QImage shot = surface.screen()->grabWindow(surface.winId()).toImage();
        return PixelAt(shot.convertToFormat(QImage::Format_RGB32), x, y);
    }

    Surface surface;
    std::vector<std::string> log;
};

TEST_F(SurfaceTest, ProgramPaintsOnFirstShowAndAfterEachResize) {
    surface.show();
    test::ProcessEvents();
    // The resize is reported before the paint, and each just once, so the program knows its size
    // when it draws.
    EXPECT_EQ(log, (std::vector<std::string>{"resize 120x80", "paint 120x80"}));
    EXPECT_EQ(PixelAt(surface.Image(), 119, 79), Grey);

    log.clear();
    surface.resize(150, 90);
    test::ProcessEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"resize 150x90", "paint 150x90"}));
    EXPECT_EQ(surface.Image().size(), QSize(150, 90));
    EXPECT_EQ(OnScreen(149, 89), Grey);

    log.clear();
    surface.update(); // a repaint without a new picture shows the kept image
    surface.Invalidate();
    test::ProcessEvents();
    // Only Invalidate asks the program for a new picture. The update adds no second paint, and
    // without a size change there is no resize entry.
    EXPECT_EQ(log, (std::vector<std::string>{"paint 150x90"}));
}

// The pixels outside `kept` that differ from `background`.
int PixelsOutside(const QImage& image, const QRect& kept, Colour background) {
    int stray = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The conditional applies to the whole && expression: a pixel counts as 1 when it is
            // outside the box and also differs from the background.
            stray += !kept.contains(x, y) && PixelAt(image, x, y) != background ? 1 : 0;
        }
    }
    return stray;
}

TEST_F(SurfaceTest, EverySizeChangeErasesTheOldPictureBeforeThePaint) {
    // A paint that covers only a box in the middle, so that an old box lies outside a new one.
    const auto middleBox = [this] {
        // Reads the surface's size at each call, so the paint callback and the check after a
        // resize work out the same box.
        return QRect(surface.width() / 2, surface.height() / 2, 10, 10);
    };
    surface.OnPaint = [middleBox](Canvas& canvas) {
        const QRect box = middleBox();
        // QRect's right() and bottom() are the last pixels inside, while FillRect leaves out its
        // right and bottom edges, hence the + 1. At 120 x 80 the box is x 60 to 69, filled up to
        // 70.
        canvas.FillRect({box.left(), box.top(), box.right() + 1, box.bottom() + 1}, Red);
    };
    ShowAndSettle();
    const Colour background = SystemColourValue(SystemColour::Window);
    // The sizes grow both ways, shrink both ways, grow in height only, then grow in width while
    // shrinking in height. From 120 x 80 to 150 x 90 the box moves from x 60 to x 75, so an old
    // picture left in place would show red in columns 60 to 74.
    for (const QSize size : {QSize(150, 90), QSize(100, 60), QSize(100, 75), QSize(130, 60)}) {
        surface.resize(size);
        test::ProcessEvents();
        EXPECT_EQ(PixelsOutside(surface.Image(), middleBox(), background), 0)
            << size.width() << "x" << size.height();
        // Without this check a surface that was erased but never painted would pass.
        EXPECT_EQ(PixelAt(surface.Image(), size.width() / 2, size.height() / 2), Red);
    }
}

TEST_F(SurfaceTest, DrawingShownAtOnceAndKeptAcrossOtherRepaints) {
    ShowAndSettle();
    RasterCanvas canvas = surface.Context();
    canvas.FillRect({10, 10, 20, 20}, Red);
    surface.ShowNow();
    EXPECT_EQ(OnScreen(15, 15), Red); // without the event loop

    surface.update();
    surface.repaint();
    test::ProcessEvents();
    // The program was not asked to paint. Had it been, its grey fill would have covered the red
    // square.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(PixelAt(surface.Image(), 15, 15), Red);
    EXPECT_EQ(OnScreen(15, 15), Red);
}

TEST_F(SurfaceTest, ContextStartsFresh) {
    ShowAndSettle();
    {
        // Each setting left behind here would show in the second context: the clip would leave (7,
        // 5) grey, inverting would turn it to 155, 155, 155, and the pen would make it red.
        RasterCanvas first = surface.Context();
        first.IntersectClip({0, 0, 1, 1});
        first.SetDrawMode(DrawMode::Invert);
        first.SetPen({PenStyle::Solid, 1, Red});
    }
    RasterCanvas second = surface.Context();
    second.MoveTo(5, 5);
    second.LineTo(9, 5);
    EXPECT_EQ(PixelAt(surface.Image(), 7, 5), Rgb(0, 0, 0));
}

TEST_F(SurfaceTest, MouseEventsReachTheProgramInClientPixels) {
    ShowAndSettle();
    QApplication::setActiveWindow(&surface);
    // Keeps activation out of the log, so that the expected list holds mouse entries only.
    surface.OnClickActivate = nullptr;
    Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {12, 7});
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {12, 7});
    Send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {12, 7});
    Send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {30, 40});
    // Fractions are cut off, not rounded: 35.7 is reported as 35.
    Send(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {35.7, 44.2});
    Send(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {500, 44}); // outside: not heard
    Send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {36, 45});
    Send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {37, 46});
    // The release of the left button has no entry, and neither has the move to x 500, beyond the
    // 120 pixel wide surface, although the right button was held.
    EXPECT_EQ(log, (std::vector<std::string>{"down 12,7", "double 12,7", "right down 30,40",
                                             "drag 35,44", "right up 36,45", "move 37,46"}));
}

TEST_F(SurfaceTest, ClickOnAnInactiveWindowActivatesItFirst) {
    ShowAndSettle();
    QWidget other;
    other.show();
    // Gives another window the focus first, so that the press below meets an inactive surface.
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(surface.isActiveWindow());
    PressInWindow({12, 7});
    EXPECT_EQ(log, (std::vector<std::string>{"activate", "down 12,7"}));

    // The window became active just now; the press that did it counts once only.
    log.clear();
    // Here the window is already active when the press arrives, as when the window system
    // activates it before delivering the click. The first press must still report the activation,
    // and the second must not report it again.
    QApplication::setActiveWindow(&surface);
    PressInWindow({3, 4});
    PressInWindow({5, 6});
    EXPECT_EQ(log, (std::vector<std::string>{"activate", "down 3,4", "down 5,6"}));
}

} // namespace
} // namespace korvelin
