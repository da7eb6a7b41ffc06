// Page setup and printing.
#include "app/main_window.h"
#include "dialogs/page_setup_dialog.h"
#include "print/print_report.h"

namespace korvelin {

void MainWindow::PageSetup(const WindowMessage&) {
    // The screen plot does not use the page settings, so nothing is redrawn.
    RunPageSetupDialog(this, document_.GraphSettings);
}

void MainWindow::PrintReport(const WindowMessage&) {
    korvelin::PrintReport(this, document_, *printDialogRec_);
}

} // namespace korvelin
