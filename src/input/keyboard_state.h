// KeyboardState: whether Shift, Ctrl or Esc is held at this moment, for handlers that ask.
#pragma once

#include <QObject>
#include <optional>

class QCoreApplication;
class QEvent;

namespace korvelin {

// An application-wide event filter follows key presses and releases and the modifiers of every
// input event; leaving the application forgets every key, since their releases go elsewhere.
// Asking the window system instead would miss synthesised events.
//
// A tap of Esc that starts and ends while a busy handler lets events through (KeepWindowDrawn)
// would be over before the handler looks; such a tap counts as held for the next EscHeld(), or
// until the next user input outside a busy handler.
class KeyboardState final : public QObject {
public:
    static KeyboardState& Instance();

    void Install(QCoreApplication& application);

    bool ShiftHeld() const;
    bool CtrlHeld() const;
    bool EscHeld() const;

    // Tests fix a key's state here; nullopt follows the real events again.
    void SetForTest(std::optional<bool> shift, std::optional<bool> ctrl, std::optional<bool> esc);
    void ClearTestOverrides();

    // For an input blocker that swallows events before this filter sees them.
    void Observe(const QEvent& event, bool whileBusy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardState() = default;
    void Reset();

    bool shift_ = false;
    bool ctrl_ = false;
    bool esc_ = false;
    mutable bool escTapped_ = false;
    std::optional<bool> testShift_;
    std::optional<bool> testCtrl_;
    std::optional<bool> testEsc_;
    QCoreApplication* installedOn_ = nullptr;
};

} // namespace korvelin
