// PrinterDevice: the printer a job runs on. It gives the page's size and resolution, starts
// a document, takes a finished page and draws it onto the printer a step at a time (asking
// the abort procedure between steps whether to go on), ends the document, and reports the
// spooler's result codes. A PDF file is one of its printers.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QByteArray;
class QPrinter;
class QString;

namespace korvelin {

class Canvas;

// Results of the device's operations: a positive value is success, these are failures.
enum SpoolerCode : int {
    SpoolOk = 1,
    SpoolError = -1,       // the printer or the file could not be used
    SpoolAppAbort = -2,    // the abort procedure stopped the job
    SpoolUserAbort = -3,   // the job was cancelled outside the program
    SpoolOutOfDisk = -4,   // no disk space for the spooled page
    SpoolOutOfMemory = -5, // no memory for the spooled page
};

// A page waiting to be printed, drawn onto the printer in parts.
class PageSource {
public:
    virtual ~PageSource() = default;
    // Draws the next part of the page; returns false once the whole page is drawn.
    virtual bool DrawStep(Canvas& printer) = 0;
};

// Called before each step of a page: true lets printing go on. The argument is 0 (no
// condition of the spooler to report).
using AbortProcedure = std::function<bool(int code)>;

class PrinterDevice {
public:
    // The printer chosen for the job (or its PDF file); it must outlive the device.
    explicit PrinterDevice(QPrinter& printer);
    // A PDF document of A4 pages, kept in `bytes` when the document ends (which must outlive
    // the device), for printing without a print dialog.
    static std::unique_ptr<PrinterDevice> PdfInMemory(QByteArray& bytes);
    // A document that was not ended is abandoned: nothing of it reaches a printer, and a PDF
    // file is left as it was before the job (no partial file).
    ~PrinterDevice();
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;

    // Whether there is a printer to draw on: an installed printer, or a PDF file name.
    bool IsOpen() const;
    // The page in device pixels and the device's resolution.
    int PageWidth() const;
    int PageHeight() const;
    int DpiX() const;
    int DpiY() const;

    void SetAbortProc(AbortProcedure procedure);

    int StartDoc(std::string_view documentName);
    // Draws `page` onto the printer, step by step, and ends the page.
    int NewFrame(PageSource& page);
    int EndDoc();

private:
    class Output;
    class PdfOutput;
    class NativeOutput;
    explicit PrinterDevice(std::unique_ptr<Output> output);

    std::unique_ptr<Output> output_;
    AbortProcedure abort_;
    bool started_ = false;
    int pages_ = 0;
};

// Test support: results to give in place of the printer's own, and the operations the
// devices were asked for ("StartDoc", "NewFrame", "EndDoc"), so that a test can make a job
// fail at any point without a failing printer. A negative result is returned instead of
// doing the operation; another one is returned after doing it successfully.
struct PrinterFaults {
    std::optional<int> StartDoc;
    std::optional<int> NewFrame;
    std::optional<int> EndDoc;
};

class PrinterDeviceLog {
public:
    // Also starts the log of operations (an empty PrinterFaults only logs).
    static void InjectFaults(const PrinterFaults& faults);
    // Stops injecting and logging.
    static void ClearFaults();
    // The operations asked for since the last call, oldest first; the log is emptied.
    static std::vector<std::string> TakeOperations();
};

} // namespace korvelin
