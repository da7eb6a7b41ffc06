// The Print command.
#include "print/print_report.h"

#include <QPrinter>

#include "print/print_job.h"
#include "print/report_page.h"
#include "widgets/common_dialogs.h"
#include "widgets/message_box.h"

namespace korvelin {

PrintDialogRec::PrintDialogRec() = default;
PrintDialogRec::~PrintDialogRec() = default;

QPrinter& PrintDialogRec::Printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return *printer_;
}

void PrintDialogRec::ProposePdfFile(const QString& path) {
    QPrinter& printer = Printer();
    if (!printer.outputFileName().isEmpty() && printer.outputFileName() != proposed_) {
        return;
    }
    // Naming the file makes the printer a PDF printer; the printer chosen before stays.
    const QPrinter::OutputFormat format = printer.outputFormat();
    printer.setOutputFileName(path);
    printer.setOutputFormat(format);
    proposed_ = path;
}

void PrintReport(QWidget* owner, const Document& document, PrintDialogRec& record) {
    static bool printing = false;
    if (printing) {
        return;
    }
    printing = true;
    struct Done {
        ~Done() { printing = false; }
    } done;

    QPrinter& printer = record.Printer();
    if (!Dialogs().ConfirmPrint(owner, printer)) {
        return;
    }
    // The page is laid out for portrait paper: a landscape page would cut off the bottom of
    // the frame. The dialog's orientation is not used, on paper or in a PDF file.
    printer.setPageOrientation(QPageLayout::Portrait);
    PrintJob job(owner, printer);
    job.StartDocument(ReportDocumentName);
    if (job.PrinterDC == nullptr) {
        // Nothing can be drawn: say so once, instead of the spooler's general error.
        ShowMessageBox(owner, NoPrinterMessage, "", MessageIcon::Stop);
        job.EndDocument();
        return;
    }
    DrawReportPage(*job.PrinterDC, document);
    job.NextPage();
    job.EndDocument();
}

} // namespace korvelin
