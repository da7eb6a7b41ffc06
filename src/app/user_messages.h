// Messages shown by code: the text of the code's table entry in a modal box with the caption
// "Korvelin", one OK button and the exclamation icon.
#pragma once

#include <filesystem>
#include <string>

class QWidget;

namespace korvelin {

// Shows the message of `code` modal to `owner` and returns when the user presses OK. A code
// without a text shows nothing.
void ShowMessage(QWidget* owner, int code);

// Says that the file at `path` could not be written, and the system's reason.
void ShowCannotWrite(QWidget* owner, const std::filesystem::path& path, const std::string& reason);

} // namespace korvelin
