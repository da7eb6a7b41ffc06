// The report page as a PDF document through the printer device, with no one to ask: in
// memory, or written to its file.
#include "print/report_pdf.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include <optional>

#include "output/output_file.h"
#include "print/print_report.h"
#include "print/recording_canvas.h"
#include "print/report_page.h"
#include "printer/printer_device.h"

namespace korvelin {

namespace {

// Drawing text needs a GUI application for its fonts; a program without one (a batch tool)
// gets an offscreen one while the file is written.
class OffscreenApplication {
public:
    OffscreenApplication() {
        // Only a program with no application at all gets one here; an existing one is left alone,
        // even if it is a plain QCoreApplication that cannot draw text. Usable then returns false,
        // because the cast to QGuiApplication yields null.
        if (QCoreApplication::instance() == nullptr) {
            app_.emplace(argc_, argv_);
        }
    }
    bool Usable() const { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

private:
    // QGuiApplication keeps references to argc and argv, so both must live as long as it does.
    // Being declared before app_, they are destroyed after it.
    int argc_ = 3;
    char name_[9] = "korvelin";
    char option_[10] = "-platform";
    char platform_[10] = "offscreen";
    char* argv_[4] = {name_, option_, platform_, nullptr};
    std::optional<QGuiApplication> app_;
};

class WholePage final : public PageSource {
public:
    explicit WholePage(const RecordingCanvas& page) : page_(page) {}
    bool DrawStep(Canvas& printer) override {
        page_.ReplayAll(printer);
        return false;
    }

private:
    const RecordingCanvas& page_;
};

std::string Failure(int code) {
    switch (code) {
    case SpoolOutOfDisk:
        return "no disk space for the document";
    case SpoolOutOfMemory:
        return "no memory for the document";
    default:
        return "cannot draw the document";
    }
}

} // namespace

bool DrawReportPdf(const Document& document, std::string& bytes, std::string& error) {
    // Declared first so that it is destroyed last, after the device and its painter.
    const OffscreenApplication application;
    if (!application.Usable()) {
        error = "writing a PDF needs a GUI application";
        return false;
    }
    QByteArray pdf;
    const std::unique_ptr<PrinterDevice> device = PrinterDevice::PdfInMemory(pdf);
    int result = device->StartDoc(ReportDocumentName);
    if (result >= 0) {
        // The recording takes the device's own size and resolution, so the layout is computed in
        // the units it is replayed in.
        RecordingCanvas page(
            {device->PageWidth(), device->PageHeight(), device->DpiX(), device->DpiY()});
        DrawReportPage(page, document);
        WholePage whole(page);
        result = device->NewFrame(whole);
    }
    // After a failed step the document is not ended; the device's destructor then discards it.
    // EndDoc is what fills pdf.
    if (result >= 0) {
        result = device->EndDoc();
    }
    if (result < 0) {
        error = Failure(result);
        return false;
    }
    // Reached only on success, so a failure leaves the caller's bytes untouched.
    bytes.assign(pdf.constData(), static_cast<std::size_t>(pdf.size()));
    return true;
}

bool WriteReportPdf(const Document& document, const std::filesystem::path& path,
                    std::string& error) {
    std::string bytes;
    if (!DrawReportPdf(document, bytes, error)) {
        return false;
    }
    std::string reason;
    if (!WriteFileAtomically(path, bytes.data(), bytes.size(), reason)) {
        error = "cannot write " + path.string() + ": " + reason;
        return false;
    }
    return true;
}

} // namespace korvelin
