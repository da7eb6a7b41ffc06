// KeyboardState: whether Shift, Ctrl or Esc is held at this moment, for handlers that ask.
#include "input/keyboard_state.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputEvent>
#include <QKeyEvent>

namespace korvelin {
namespace {

// Tracks three keys by watching events instead of querying the system. Events arrive through the
// application filter, or from an input blocker that calls Observe() itself; both update the same
// flags, which the query methods read unless a test value is set. Install() must run before the
// filter sees anything, and it starts with all keys up. Asking for Esc also uses up a remembered
// tap, so that query changes state.
bool IsKeyEvent(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease ||
           type == QEvent::ShortcutOverride;
}

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

} // namespace

KeyboardState& KeyboardState::Instance() {
    static KeyboardState* state = new KeyboardState(); // lives as long as the program
    return *state;
}

void KeyboardState::Install(QCoreApplication& application) {
    if (installedOn_ == &application) {
        return;
    }
    if (installedOn_ != nullptr) {
        installedOn_->removeEventFilter(this);
    }
    application.installEventFilter(this);
    installedOn_ = &application;
    // Forgets the application when it is destroyed, so that a later Install() does not call into a
    // dead object.
    QObject::connect(&application, &QObject::destroyed, this, [this] { installedOn_ = nullptr; });
    Reset();
}

bool KeyboardState::ShiftHeld() const {
    return testShift_.value_or(shift_);
}
bool KeyboardState::CtrlHeld() const {
    return testCtrl_.value_or(ctrl_);
}

bool KeyboardState::EscHeld() const {
    // A test value is returned before the remembered tap is touched, so the tap survives the
    // override.
    if (testEsc_.has_value()) {
        return *testEsc_;
    }
    const bool tapped = escTapped_;
    // A tap counts once: after a press and release during work, the first call returns true and
    // the next one false, unless the key is down again.
    escTapped_ = false;
    return esc_ || tapped;
}

void KeyboardState::SetForTest(std::optional<bool> shift, std::optional<bool> ctrl,
                               std::optional<bool> esc) {
    testShift_ = shift;
    testCtrl_ = ctrl;
    testEsc_ = esc;
}

void KeyboardState::ClearTestOverrides() {
    SetForTest(std::nullopt, std::nullopt, std::nullopt);
}

// Values set by a test are kept; only what came from real events is cleared.
void KeyboardState::Reset() {
    shift_ = false;
    ctrl_ = false;
    esc_ = false;
    escTapped_ = false;
}

void KeyboardState::Observe(const QEvent& event, bool whileBusy) {
    const QEvent::Type type = event.type();
    if (type == QEvent::ApplicationDeactivate ||
        (type == QEvent::ApplicationStateChange &&
         static_cast<const QApplicationStateChangeEvent&>(event).applicationState() !=
             Qt::ApplicationActive)) {
        Reset();
        return;
    }
    if (!event.isInputEvent()) {
        return;
    }
    if (!whileBusy && IsUserInput(type)) {
        escTapped_ = false; // a new command starts: an old tap no longer counts
    }
    const auto& input = static_cast<const QInputEvent&>(event);
    // Every input event, even a mouse move, refreshes both flags, which corrects them if a key's
    // release was never seen.
    shift_ = input.modifiers().testFlag(Qt::ShiftModifier);
    ctrl_ = input.modifiers().testFlag(Qt::ControlModifier);
    if (!IsKeyEvent(type)) {
        return;
    }
    // The modifiers of a modifier key's own event may tell the state before it: the key wins.
    const auto& key = static_cast<const QKeyEvent&>(event);
    // ShortcutOverride counts as a press, so a key is noticed even if no KeyPress follows.
    const bool down = type != QEvent::KeyRelease;
    if (!down && key.isAutoRepeat()) {
        return; // the key is still held
    }
    switch (key.key()) {
    case Qt::Key_Shift:
        shift_ = down;
        break;
    case Qt::Key_Control:
        ctrl_ = down;
        break;
    case Qt::Key_Escape:
        esc_ = down;
        // Once set, the tap outlasts the release, which clears only esc_. Outside busy work a
        // press sets esc_ alone.
        escTapped_ = escTapped_ || (down && whileBusy);
        break;
    default:
        break;
    }
}

bool KeyboardState::eventFilter(QObject* watched, QEvent* event) {
    // The filter only watches; the event goes on to its receiver.
    Observe(*event, false);
    return QObject::eventFilter(watched, event);
}

} // namespace korvelin
