// Tests of the keyboard state: synthesised events, deactivation and the test overrides.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "input/keyboard_state.h"

namespace korvelin {
namespace {

// Key and mouse events are built by hand and sent to a plain widget, and the shared KeyboardState
// is then asked which of Shift, Ctrl and Esc are held. Events are sent, not posted, so the state
// is up to date when the call returns. Since that state outlives each test, the fixture resets it
// at the end, both the keys and the test overrides.
void Key(QWidget& target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
         bool autoRepeat = false) {
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(&target, &event);
}

class KeyboardStateTest : public testing::Test {
protected:
    KeyboardStateTest() { widget.show(); }
    ~KeyboardStateTest() override {
        // Leaving the application makes the state forget its keys, so a test may end with keys
        // still down without affecting the next one.
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &deactivate);
        state.ClearTestOverrides();
    }
    KeyboardState& state = KeyboardState::Instance();
    QWidget widget;
};

TEST_F(KeyboardStateTest, FollowsKeyPressesAndReleases) {
    // A modifier key's own press may carry the modifiers from before it: the key counts.
    Key(widget, QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_TRUE(state.ShiftHeld());
    // The modifiers name Shift alone, so Ctrl can be known only from the key itself.
    Key(widget, QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier);
    EXPECT_TRUE(state.CtrlHeld());
    Key(widget, QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(state.EscHeld());
    Key(widget, QEvent::KeyRelease, Qt::Key_Escape, Qt::ShiftModifier | Qt::ControlModifier, true);
    EXPECT_TRUE(state.EscHeld()) << "an auto-repeat release leaves the key held";
    Key(widget, QEvent::KeyRelease, Qt::Key_Escape, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_FALSE(state.EscHeld());
    // The reverse case: the modifiers still include Shift, but the released key decides. Ctrl
    // stays held because they name it too.
    Key(widget, QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_FALSE(state.ShiftHeld());
    EXPECT_TRUE(state.CtrlHeld());
}

TEST_F(KeyboardStateTest, TakesModifiersFromEveryInputEvent) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                      Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(&widget, &press);
    EXPECT_TRUE(state.CtrlHeld());
    EXPECT_FALSE(state.ShiftHeld());
    QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), QPointF(4, 4), Qt::NoButton, Qt::NoButton,
                     Qt::ShiftModifier);
    // The move carries Shift without Ctrl, so it sets the one and clears the other, though no key
    // event was sent.
    QApplication::sendEvent(&widget, &move);
    EXPECT_TRUE(state.ShiftHeld());
    EXPECT_FALSE(state.CtrlHeld());
}

TEST_F(KeyboardStateTest, LeavingTheApplicationForgetsEveryKey) {
    // Qt announces the loss of focus in two ways, and either must be enough alone. Each pass
    // presses all three keys again.
    for (const bool byStateChange : {false, true}) {
        Key(widget, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        Key(widget, QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
        Key(widget, QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier | Qt::ControlModifier);
        if (byStateChange) {
            QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
            QApplication::sendEvent(qApp, &inactive);
        } else {
            QEvent deactivate(QEvent::ApplicationDeactivate);
            QApplication::sendEvent(qApp, &deactivate);
        }
        EXPECT_FALSE(state.ShiftHeld());
        EXPECT_FALSE(state.CtrlHeld());
        EXPECT_FALSE(state.EscHeld());
    }
}

TEST_F(KeyboardStateTest, TestOverridesWinUntilCleared) {
    Key(widget, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    // The arguments are Shift, Ctrl and Esc; an override may force a key up as well as down.
    state.SetForTest(false, true, std::nullopt);
    EXPECT_FALSE(state.ShiftHeld());
    EXPECT_TRUE(state.CtrlHeld());
    // Esc has no override and has not been pressed yet.
    EXPECT_FALSE(state.EscHeld());
    Key(widget, QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(state.EscHeld()) << "nullopt follows the real events";
    state.ClearTestOverrides();
    // The real events were followed underneath all along: Shift was never released, and Ctrl was
    // down only by override.
    EXPECT_TRUE(state.ShiftHeld());
    EXPECT_FALSE(state.CtrlHeld());
}

} // namespace
} // namespace korvelin
