// The print job: the printer device, the abort dialog and the spooler's messages.
#include "print/print_job.h"

#include <QCoreApplication>
#include <QPrinter>

#include "graphics/ansi_text.h"
#include "print/recording_canvas.h"
#include "printer/printer_device.h"
#include "resources/print_templates.h"
#include "widgets/message_box.h"
#include "widgets/template_dialog.h"

namespace korvelin {

bool UserAbort = false;
QWidget* AbortWindow = nullptr;

namespace {

constexpr int AbortButtonId = 102;

// How many drawing commands go to the printer between two calls of the abort procedure. On
// a PDF page a step takes about 0.3 ms and the largest recording spools in some 390 steps
// (bench/print_bench.cpp), so Cancel and repaints are answered at once.
constexpr std::size_t CommandsPerStep = 256;

// The recorded page, handed to the printer a step at a time.
class RecordedPage final : public PageSource {
public:
    explicit RecordedPage(const RecordingCanvas& page) : page_(page) {}
    bool DrawStep(Canvas& printer) override {
        next_ = page_.Replay(printer, next_, CommandsPerStep);
        return next_ < page_.Commands().size();
    }

private:
    const RecordingCanvas& page_;
    std::size_t next_ = 0;
};

} // namespace

bool AbortProc(Canvas*, int) {
    if (!UserAbort) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return !UserAbort;
}

std::string_view SpoolerMessage(int status) {
    switch (status) {
    case SpoolError:
        return "General Printer Error";
    case SpoolOutOfDisk:
        return "No disk space for spooling";
    case SpoolOutOfMemory:
        return "No memory space for spooling";
    case SpoolUserAbort:
        return "Printing Terminated by User";
    default:
        return "Printing Halted";
    }
}

PrintJob::PrintJob(QWidget* owner, QPrinter& printer) : owner_(owner), printer_(printer) {
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    DeviceName = pdf ? "PDF" : ToAnsi(printer.printerName());
    DriverName = pdf ? "PDF" : "Printer";
    PortName = pdf ? ToAnsi(printer.outputFileName()) : std::string();
}

void PrintJob::StartDocument(std::string_view documentName) {
    Status = 0;
    device_ = std::make_unique<PrinterDevice>(printer_);
    if (device_->IsOpen()) {
        const PageMetrics metrics{device_->PageWidth(), device_->PageHeight(), device_->DpiX(),
                                  device_->DpiY()};
        page_ = std::make_unique<RecordingCanvas>(metrics);
        PrinterDC = page_.get();
    }
    OpenAbortDialog();
    if (AbortDialog) {
        AbortProcInstance = [this](int code) { return AbortProc(PrinterDC, code); };
        device_->SetAbortProc(AbortProcInstance);
    }
    Status = static_cast<std::int16_t>(device_->StartDoc(documentName));
}

// Every command of the dialog (its button, Enter, Esc, the close box) asks to cancel; the
// dialog stays until the job ends.
void PrintJob::OpenAbortDialog() {
    AbortDialog = std::make_unique<TemplateDialog>(PrintAbortTemplate(), owner_.data());
    TemplateDialog& dialog = *AbortDialog;
    for (const int id : {AbortButtonId, TemplateDialog::OkId, TemplateDialog::CancelId}) {
        dialog.OnCommand(id, [] { UserAbort = true; });
    }
    dialog.ShowModeless();
    UserAbort = false;
    if (QWidget* button = dialog.Control(AbortButtonId)) {
        button->setFocus();
    }
    AbortWindow = &dialog;
}

void PrintJob::NextPage() {
    if (Status >= 0 && !page_) {
        Status = SpoolError; // no document was started
    }
    if (Status >= 0) {
        RecordedPage page(*page_);
        Status = static_cast<std::int16_t>(device_->NewFrame(page));
    }
    if (Status < 0) {
        ShowFailure();
    }
}

// A document that fails while it is being finished is reported too: the page was not
// printed, however well it spooled.
void PrintJob::EndDocument() {
    if (device_ && Status >= 0) {
        Status = static_cast<std::int16_t>(device_->EndDoc());
        if (Status < 0) {
            ShowFailure();
        }
    }
    Release();
}

PrintJob::~PrintJob() {
    Release();
}

void PrintJob::ShowFailure() const {
    ShowMessageBox(owner_.data(), SpoolerMessage(Status), "", MessageIcon::Stop);
}

// The printer is released after a failed or cancelled job as after a good one: an unfinished
// document is abandoned, so nothing partial is left behind.
void PrintJob::Release() {
    PrinterDC = nullptr;
    device_.reset();
    page_.reset();
    if (AbortDialog) {
        AbortDialog->EndDialog(TemplateDialog::CancelId);
        AbortDialog.reset();
        AbortWindow = nullptr;
    }
}

} // namespace korvelin
