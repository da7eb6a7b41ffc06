// Keeping the window drawn during long work inside a handler, and the wait cursor.
#pragma once

namespace korvelin {

// At most every 30 ms: shows the surfaces and processes all pending events, while an input
// blocker swallows mouse, key and close events to the program's windows. Key events still
// reach KeyboardState, so Esc can stop the work.
void KeepWindowDrawn();
// The same at once, whatever the time since the last call.
void KeepWindowDrawnNow();
// True while KeepWindowDrawn processes events.
bool InsideKeepWindowDrawn();

// The wait cursor while alive; nests.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The wait cursor until ShowArrowCursor(); the calls do not nest.
void ShowWaitCursor();
void ShowArrowCursor();

} // namespace korvelin
