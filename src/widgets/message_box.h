// Message boxes: a modal box with a text, a caption, an icon and one OK button, and the log
// that tests read instead of seeing the box.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace korvelin {

enum class MessageIcon { Exclamation, Stop };

// Shows the box modal to `owner` (or to the application when nullptr) and returns when the user
// presses OK. Texts are Windows ANSI; an empty caption gives the default caption "Error".
void ShowMessageBox(QWidget* owner, std::string_view ansiText, std::string_view ansiCaption,
                    MessageIcon icon);

struct ShownMessage {
    std::string Text;    // ANSI, as passed
    std::string Caption; // ANSI, as shown ("Error" for an empty caption)
    MessageIcon Icon = MessageIcon::Exclamation;
    friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
};

// Once enabled, message boxes are recorded here instead of being shown, so nothing blocks.
class MessageBoxLog {
public:
    static void Enable();
    static void Disable();
    static bool Enabled();
    // The messages recorded since the last call, oldest first; the log is emptied.
    static std::vector<ShownMessage> Taken();
};

} // namespace korvelin
