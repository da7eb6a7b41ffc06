// The Print command: the print dialog, then the report page as one print job on the printer
// chosen there.
#pragma once

#include <QString>
#include <memory>
#include <string_view>

#include "document/document.h"

class QPrinter;
class QWidget;

namespace korvelin {

inline constexpr std::string_view ReportDocumentName = "Halvessa";

// What the print dialog chose, kept from one Print command to the next: the printer with its
// settings (the system's default printer until the user picks another, or a PDF file).
// The main window owns one.
class PrintDialogRec {
public:
    PrintDialogRec();
    ~PrintDialogRec();
    PrintDialogRec(const PrintDialogRec&) = delete;
    PrintDialogRec& operator=(const PrintDialogRec&) = delete;

    QPrinter& Printer(); // made on first use

    // The PDF file the print dialog offers when the user prints to a file: `path`, unless the
    // user chose another file there, which is then kept. The chosen printer stays chosen.
    void ProposePdfFile(const QString& path);

private:
    std::unique_ptr<QPrinter> printer_;
    QString proposed_; // the last proposal, while the printer still holds it
};

// Asks for the printer and prints the report page of `document` there. While the page spools
// the window stays responsive; a Print command given meanwhile is ignored, since one job runs
// at a time. The Document is not changed.
void PrintReport(QWidget* owner, const Document& document, PrintDialogRec& record);

} // namespace korvelin
