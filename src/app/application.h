// The application object "KORVELIN": it creates the main window and runs the event loop until
// the window is gone.
#pragma once

namespace korvelin {

class MainWindow;

inline constexpr char ApplicationName[] = "KORVELIN";

// Runs the program; returns its exit code, 0 once the main window has closed. A first
// argument --help or --version prints the usage or the version instead, with no window and
// no display needed (a recording of that name opens as ./--help).
int RunKorvelin(int& argc, char** argv);

// What --help prints.
const char* UsageText();

// Shows a new main window, released when it closes, for the arguments that the application
// object left. The first one, when there is one, names a recording that is opened as soon as
// the event loop runs, as File > Open would open it; any further ones are not read.
MainWindow* StartMainWindow(int argc, char** argv);

} // namespace korvelin
