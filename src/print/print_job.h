// PrintJob: one print job on the chosen printer. It starts the document with a modeless abort
// dialog through which the user can cancel, keeps the program responsive while the page is
// spooled, ends the page and the document, and tells the user when the spooler fails.
#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QPrinter;
class QWidget;

namespace korvelin {

class Canvas;
class PrinterDevice;
class RecordingCanvas;
class TemplateDialog;

// One job runs at a time, so these belong to the whole program. UserAbort is set when the
// user asks to cancel and cleared when an abort dialog opens (not at the end of a job).
extern bool UserAbort;
// The abort dialog of the running job, or nullptr.
extern QWidget* AbortWindow;

// Called by the printer while it spools: lets the program handle what is waiting (the
// window repaints and takes commands, the abort dialog its buttons and keys) and returns
// false, to stop the job, once the user has asked to cancel.
bool AbortProc(Canvas* printerDC, int code);

// The message for a failed job's Status (a negative spooler code).
std::string_view SpoolerMessage(int status);

// The message shown when the chosen printer cannot be used at all.
inline constexpr std::string_view NoPrinterMessage = "Cannot open the printer";

class PrintJob {
public:
    // The job prints on `printer`, which must outlive it; its messages belong to `owner`.
    PrintJob(QWidget* owner, QPrinter& printer);
    // Opens the printer and starts the document; PrinterDC is then the page to draw on, or
    // nullptr when the printer cannot be opened (the job then fails at NextPage).
    virtual void StartDocument(std::string_view documentName);
    // Spools the page drawn on PrinterDC; a failure, now or from before, is shown.
    virtual void NextPage();
    // Ends the document, releases the printer and closes the abort dialog, in every case.
    virtual void EndDocument();
    virtual ~PrintJob();

    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    std::unique_ptr<TemplateDialog> AbortDialog;
    std::function<bool(int code)> AbortProcInstance;
    std::string DeviceName; // the printer, or "PDF"
    std::string DriverName; // "PDF" for a PDF file, else "Printer"
    std::string PortName;   // the PDF file's path, else empty
    Canvas* PrinterDC = nullptr;
    // The result of the last operation on the printer; once negative it stays so, and no
    // further operation is sent.
    std::int16_t Status = 0;

private:
    void OpenAbortDialog();
    void ShowFailure() const;
    void Release();

    QPointer<QWidget> owner_;
    QPrinter& printer_;
    std::unique_ptr<PrinterDevice> device_;
    std::unique_ptr<RecordingCanvas> page_;
};

} // namespace korvelin
