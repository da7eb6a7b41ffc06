// Tests of the busy pump: input is swallowed but Esc is heard, waits are bounded, cursors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>

#include "graphics/surface.h"
#include "input/busy.h"
#include "input/keyboard_state.h"
#include "support/test_support.h"

namespace korvelin {
namespace {

// Both events are queued, not sent, so they wait for whichever event loop runs next: the pump
// under test or test::ProcessEvents. Qt deletes posted events itself, hence the plain new.
void PostClick(QWidget& target, QPointF at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QApplication::postEvent(&target,
                                new QMouseEvent(type, at, target.mapToGlobal(at), Qt::LeftButton,
                                                Qt::LeftButton, Qt::NoModifier));
    }
}

void PostKey(QWidget& target, QEvent::Type type, int key) {
    QApplication::postEvent(&target, new QKeyEvent(type, key, Qt::NoModifier));
}

class BusyTest : public testing::Test {
protected:
    BusyTest() {
        surface.resize(60, 40);
        surface.OnLeftButtonDown = [this](int, int) { ++clicks; };
        surface.show();
        // Delivers the events of showing the window now, before a test installs its own handlers
        // or counts anything.
        test::ProcessEvents();
        QApplication::setActiveWindow(&surface);
    }
    Surface surface;
    int clicks = 0;
};

TEST_F(BusyTest, SwallowsClicksAndClosingButHearsEsc) {
    PostClick(surface, {10, 10});
    QApplication::postEvent(&surface, new QCloseEvent());
    PostKey(surface, QEvent::KeyPress, Qt::Key_Escape);
    PostKey(surface, QEvent::KeyRelease, Qt::Key_Escape);
    KeepWindowDrawnNow();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(surface.isVisible());
    // The tap was over before the handler looked; it counts once.
    EXPECT_TRUE(KeyboardState::Instance().EscHeld());
    EXPECT_FALSE(KeyboardState::Instance().EscHeld());

    PostClick(surface, {10, 10}); // outside the pump the program hears clicks again
    test::ProcessEvents();
    EXPECT_EQ(clicks, 1);
}

// EscHeld is not asked before the click, since asking would itself use up the tap; here it must be
// the click handled outside the pump that clears it.
TEST_F(BusyTest, AnEscTapDuringThePumpIsForgottenAtTheNextCommand) {
    PostKey(surface, QEvent::KeyPress, Qt::Key_Escape);
    PostKey(surface, QEvent::KeyRelease, Qt::Key_Escape);
    KeepWindowDrawnNow();
    PostClick(surface, {10, 10});
    test::ProcessEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(KeyboardState::Instance().EscHeld());
}

TEST_F(BusyTest, PumpsAtMostEveryThirtyMilliseconds) {
    int ticks = 0;
    // A zero timer fires only once events are processed, so ticks shows whether a call really
    // pumped.
    const auto post = [&] { QTimer::singleShot(0, &surface, [&] { ++ticks; }); };
    post();
    KeepWindowDrawnNow();
    EXPECT_EQ(ticks, 1);
    post();
    KeepWindowDrawn();
    EXPECT_EQ(ticks, 1) << "too soon after the last pump";
    // Passes the 30 ms limit. The timer posted before the refused call is still pending, so ticks
    // goes from 1 to 2 without another post.
    QThread::msleep(35);
    KeepWindowDrawn();
    EXPECT_EQ(ticks, 2);
}

TEST_F(BusyTest, ResizeAndRepaintWaitUntilTheHandlerIsOver) {
    std::vector<std::string> log;
    surface.OnResize = [&](int w, int h) {
        log.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
    };
    surface.OnPaint = [&](Canvas&) { log.push_back("paint"); };
    // The timer makes the resize happen inside the pump; called directly, it would come before it.
    QTimer::singleShot(0, &surface, [&] { surface.resize(70, 50); });
    KeepWindowDrawnNow();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(surface.Image().size(), QSize(70, 50));
    // Without this wait the next call could return without pumping, and the empty log would prove
    // nothing.
    QThread::msleep(35);
    KeepWindowDrawn(); // a later pump of the same handler still holds them back
    EXPECT_TRUE(log.empty());
    test::ProcessEvents();
    // The exact comparison also checks that two pumps leave one resize and one paint, in that
    // order.
    EXPECT_EQ(log, (std::vector<std::string>{"resize 70x50", "paint"}));
}

TEST(Cursor, WaitCursorNestsAndPlainCallsDoNot) {
    // Override cursors belong to the whole application, so one left behind elsewhere would spoil
    // the checks below.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        WaitCursor outer;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        { WaitCursor inner; }
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ShowWaitCursor();
    ShowWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // One call undoes both ShowWaitCursor calls, so the second did not stack another cursor.
    ShowArrowCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // With no cursor left to restore, a further call changes nothing.
    ShowArrowCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace korvelin
