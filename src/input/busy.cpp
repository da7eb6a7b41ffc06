// Keeping the window drawn during long work inside a handler, and the wait cursor.
#include "input/busy.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>

#include "graphics/surface.h"
#include "input/keyboard_state.h"

namespace korvelin {
namespace {

// Lets a long-running handler process pending events while user input is swallowed, and keeps one
// wait cursor for the whole program. The timed call leads to the immediate one, which brackets the
// event processing with the Surface calls and a temporary application-wide filter. The cursor
// follows from a nesting count and a separate flag, and is shown while either asks for it. All
// this state is global and has no locking, so it belongs to the GUI thread.
constexpr qint64 PumpIntervalMs = 30;

// Stops re-entry: a handler run by the event processing that asks for another pump returns at
// once.
bool pumping = false;

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Close:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// Swallows user input while events are pumped, after letting KeyboardState see it.
class InputBlocker final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsUserInput(event->type())) {
            return QObject::eventFilter(watched, event);
        }
        // This must come before the event is swallowed. The true marks the event as seen during
        // work, so that a short tap of Esc is remembered.
        KeyboardState::Instance().Observe(*event, true);
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // keeps the key from triggering a shortcut
        }
        return true;
    }
};

QElapsedTimer& LastPump() {
    static QElapsedTimer timer;
    return timer;
}

int waitCursorDepth = 0;
bool waitCursorShown = false;
bool overrideSet = false;

void UpdateCursor() {
    if (qGuiApp == nullptr) {
        return;
    }
    const bool wanted = waitCursorDepth > 0 || waitCursorShown;
    if (wanted && !overrideSet) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else if (!wanted && overrideSet) {
        QGuiApplication::restoreOverrideCursor();
    }
    // Qt stacks override cursors, so this flag ensures one push and one matching pop, however many
    // requests overlap.
    overrideSet = wanted;
}

} // namespace

void KeepWindowDrawn() {
    QElapsedTimer& last = LastPump();
    // The timer is invalid until the first pump has ended, so the first call always goes ahead.
    if (last.isValid() && last.elapsed() < PumpIntervalMs) {
        return;
    }
    KeepWindowDrawnNow();
}

void KeepWindowDrawnNow() {
    QCoreApplication* application = QCoreApplication::instance();
    if (pumping || application == nullptr) {
        return;
    }
    pumping = true;
    Surface::BeginEventPump();
    InputBlocker blocker;
    // Qt runs the filter installed last first, so the blocker acts before application filters
    // installed earlier.
    application->installEventFilter(&blocker);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    application->removeEventFilter(&blocker);
    // Cleared before EndEventPump(), so that the work done there no longer counts as inside the
    // pump. The interval is timed from the end of event processing, so a slow pump does not make
    // the next one due at once.
    pumping = false;
    LastPump().start();
    Surface::EndEventPump();
}

bool InsideKeepWindowDrawn() {
    return pumping;
}

WaitCursor::WaitCursor() {
    ++waitCursorDepth;
    UpdateCursor();
}

WaitCursor::~WaitCursor() {
    --waitCursorDepth;
    UpdateCursor();
}

void ShowWaitCursor() {
    waitCursorShown = true;
    UpdateCursor();
}

void ShowArrowCursor() {
    waitCursorShown = false;
    UpdateCursor();
}

} // namespace korvelin
