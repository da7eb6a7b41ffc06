// The application object "KORVELIN": it creates the main window and runs the event loop until
// the window is gone.
#pragma once

namespace korvelin {

inline constexpr char ApplicationName[] = "KORVELIN";

// Runs the program; returns its exit code, 0 once the main window has closed.
int RunKorvelin(int& argc, char** argv);

} // namespace korvelin
