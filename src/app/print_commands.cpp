// Page setup and printing.
#include <QDir>
#include <QFileInfo>

#include "app/main_window.h"
#include "dialogs/page_setup_dialog.h"
#include "graphics/ansi_text.h"
#include "print/print_report.h"

namespace korvelin {

void MainWindow::PageSetup(const WindowMessage&) {
    // The screen plot does not use the page settings, so nothing is redrawn.
    RunPageSetupDialog(this, document_.GraphSettings);
}

// A report printed to a file is proposed the recording's name, in the folder the file
// dialogs show: relaxation.cpt gives relaxation.pdf.
void MainWindow::PrintReport(const WindowMessage&) {
    const QString title = FromAnsi(document_.FileTitle.View());
    if (!title.isEmpty()) {
        const QString folder = QString::fromStdString(
            fileDialogDir_.empty() ? document_.StartDirectory : fileDialogDir_);
        printDialogRec_->ProposePdfFile(
            QDir(folder).filePath(QFileInfo(title).completeBaseName() + QStringLiteral(".pdf")));
    }
    korvelin::PrintReport(this, document_, *printDialogRec_);
}

} // namespace korvelin
