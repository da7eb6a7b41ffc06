// Page setup and printing.
#include "app/main_window.h"

namespace korvelin {

void MainWindow::PageSetup(const WindowMessage&) {}
void MainWindow::PrintReport(const WindowMessage&) {}

} // namespace korvelin
