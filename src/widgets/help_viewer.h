// The help viewer: a window showing the help document the application ships in its resources
// (qrc:/help/index.html), opened at its index.
#pragma once

class QWidget;

namespace korvelin {

// Opens the help window over `owner` at the index page; when it is already open, brings the
// same window to the front at the index. Esc and Ctrl+W close it.
void OpenHelpIndex(QWidget* owner);

// The help window while it is open, or nullptr (for tests).
QWidget* HelpWindow();

// Esc and Ctrl+W close `window`, as they close a reading window elsewhere on the desktop.
void CloseWithEscAndCtrlW(QWidget* window);

} // namespace korvelin
