// The printer device on Qt: a PDF document drawn into memory, or an installed printer.
#include "printer/printer_device.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QString>

#include <cerrno>
#include <system_error>

#include "graphics/ansi_text.h"
#include "graphics/painter_canvas.h"
#include "output/output_file.h"

namespace korvelin {

namespace {

// A PDF page is laid out as a 300-dpi printer prints it, so that the report's pens of one and
// two device pixels keep their weight on paper.
constexpr int PdfResolution = 300;

// One log shared by all devices. Until InjectFaults sets Active, operations are neither recorded
// nor altered.
struct DeviceLog {
    bool Active = false;
    PrinterFaults Faults;
    std::vector<std::string> Operations;
};

DeviceLog& Log() {
    static DeviceLog log;
    return log;
}

// The injected result of an operation, logging that it was asked for.
std::optional<int> Injected(const char* operation, const std::optional<int>& fault) {
    if (!Log().Active) {
        return std::nullopt;
    }
    // Logged before the operation runs, so calls that are then refused or fail appear too.
    Log().Operations.emplace_back(operation);
    return fault;
}

} // namespace

// Where the pages go. Start begins painting, Finish ends it and delivers the document,
// Abandon ends it and discards whatever can be discarded.
class PrinterDevice::Output {
public:
    virtual ~Output() = default;
    virtual bool IsOpen() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int Dpi() const = 0;
    virtual int Start(std::string_view documentName) = 0;
    // Valid only between a successful Start and the following Finish or Abandon; outside that span
    // the outputs hold no painter to refer to.
    virtual QPainter& Painter() = 0;
    virtual bool NewPage() = 0;
    virtual int Finish() = 0;
    virtual void Abandon() = 0;
};

// A PDF document, drawn into memory and written out only when it is complete: to its file
// through the program's one file writer, or handed to the caller. A failed or cancelled
// job leaves the file as it was.
class PrinterDevice::PdfOutput final : public Output {
public:
    // Either memory or path names the destination: PdfInMemory passes an empty path with a
    // pointer, the printer constructor a path with nullptr. Only page size and orientation are
    // taken from the given layout; its margins are replaced by zero.
    PdfOutput(QString path, QByteArray* memory, const QPageLayout& layout)
        : path_(std::move(path)), memory_(memory),
          layout_(layout.pageSize(), layout.orientation(), QMarginsF(), QPageLayout::Point) {
        layout_.setMode(QPageLayout::FullPageMode); // a PDF page has no unprintable border
    }
    ~PdfOutput() override { Abandon(); }

    bool IsOpen() const override {
        // Without a destination the output is not open, and StartDoc refuses with SpoolError
        // before anything is created.
        return (memory_ != nullptr || !path_.isEmpty()) && layout_.isValid();
    }
    int Width() const override { return layout_.fullRectPixels(PdfResolution).width(); }
    int Height() const override { return layout_.fullRectPixels(PdfResolution).height(); }
    int Dpi() const override { return PdfResolution; }

    int Start(std::string_view documentName) override {
        // Each object works on the one before it: the painter on the writer, the writer on the
        // buffer. Hence they are created in this order and released in reverse. Resolution, page
        // layout and title are set before begin, which starts the document.
        buffer_ = std::make_unique<QBuffer>();
        buffer_->open(QIODevice::WriteOnly);
        writer_ = std::make_unique<QPdfWriter>(buffer_.get());
        writer_->setResolution(PdfResolution);
        writer_->setPageLayout(layout_);
        writer_->setTitle(FromAnsi(documentName));
        writer_->setCreator(QStringLiteral("Korvelin"));
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(writer_.get())) {
            Abandon();
            return SpoolError;
        }
        return SpoolOk;
    }

    QPainter& Painter() override { return *painter_; }
    bool NewPage() override { return writer_->newPage(); }

    int Finish() override {
        // Ending the painter completes the PDF in the buffer, so the bytes are taken only
        // afterwards. The QByteArray keeps the data alive once the buffer is gone.
        const bool ended = painter_->end();
        painter_.reset();
        writer_.reset();
        const QByteArray bytes = buffer_->data();
        buffer_.reset();
        if (!ended) {
            return SpoolError;
        }
        if (memory_ != nullptr) {
            *memory_ = bytes;
            return SpoolOk;
        }
        return SaveFile(bytes);
    }

    void Abandon() override {
        // After Finish or an earlier Abandon the pointers are null and this does nothing, so the
        // destructor can call it in every state. Otherwise the partial document goes away with the
        // buffer, and neither the file nor the caller's memory is written.
        if (painter_ && painter_->isActive()) {
            painter_->end();
        }
        painter_.reset();
        writer_.reset();
        buffer_.reset();
    }

private:
    int SaveFile(const QByteArray& bytes) const {
        std::string reason;
        if (WriteFileAtomically(QFile::encodeName(path_).toStdString(), bytes.constData(),
                                static_cast<std::size_t>(bytes.size()), reason)) {
            return SpoolOk;
        }
        // The writer reports its failure only as text, so a full disk or exhausted quota is
        // recognised by comparing that text with the system's own messages. The match must be
        // exact: a reason with anything added to it becomes SpoolError.
        const std::string noSpace = std::generic_category().message(ENOSPC);
        const std::string noQuota = std::generic_category().message(EDQUOT);
        return reason == noSpace || reason == noQuota ? SpoolOutOfDisk : SpoolError;
    }

    QString path_;
    QByteArray* memory_;
    QPageLayout layout_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
};

// An installed printer. Its origin is the corner of its printable area.
class PrinterDevice::NativeOutput final : public Output {
public:
    explicit NativeOutput(QPrinter& printer) : printer_(printer) {}
    ~NativeOutput() override { Abandon(); }

    bool IsOpen() const override { return printer_.isValid(); }
    int Width() const override { return printer_.width(); }
    int Height() const override { return printer_.height(); }
    int Dpi() const override { return printer_.resolution(); }

    int Start(std::string_view documentName) override {
        // Set before begin, since that is when the print job is created with its name.
        printer_.setDocName(FromAnsi(documentName));
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(&printer_)) {
            painter_.reset();
            return SpoolError;
        }
        return SpoolOk;
    }

    QPainter& Painter() override { return *painter_; }
    bool NewPage() override { return printer_.newPage(); }

    int Finish() override {
        const bool ended = painter_->end();
        painter_.reset();
        // The painter can end normally although the printer has failed, so the printer's state is
        // checked as well.
        return ended && printer_.printerState() != QPrinter::Error ? SpoolOk : SpoolError;
    }

    // Qt's print engines that cannot withdraw a begun job still deliver what was drawn.
    void Abandon() override {
        if (painter_ && painter_->isActive()) {
            // The abort must come while the job is still active; ending the painter first would
            // complete the job.
            printer_.abort();
            painter_->end();
        }
        painter_.reset();
    }

private:
    QPrinter& printer_;
    std::unique_ptr<QPainter> painter_;
};

PrinterDevice::PrinterDevice(std::unique_ptr<Output> output) : output_(std::move(output)) {}

// The output format at this moment decides the output for the device's whole life. A PDF output
// copies the file name and layout now, while a native one keeps a reference and reads the
// printer's settings when asked. The explicit conversion in the first branch gives both branches a
// common type.
PrinterDevice::PrinterDevice(QPrinter& printer)
    : PrinterDevice(printer.outputFormat() == QPrinter::PdfFormat
                        ? std::unique_ptr<Output>(std::make_unique<PdfOutput>(
                              printer.outputFileName(), nullptr, printer.pageLayout()))
                        : std::make_unique<NativeOutput>(printer)) {}

namespace {
QPageLayout A4Portrait() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}
} // namespace

// The device keeps a pointer to bytes, which must therefore outlive it; the array is assigned only
// when EndDoc succeeds.
std::unique_ptr<PrinterDevice> PrinterDevice::PdfInMemory(QByteArray& bytes) {
    return std::unique_ptr<PrinterDevice>(
        new PrinterDevice(std::make_unique<PdfOutput>(QString(), &bytes, A4Portrait())));
}

PrinterDevice::~PrinterDevice() {
    if (started_) {
        output_->Abandon();
    }
}

bool PrinterDevice::IsOpen() const {
    return output_->IsOpen();
}
int PrinterDevice::PageWidth() const {
    return output_->Width();
}
int PrinterDevice::PageHeight() const {
    return output_->Height();
}
int PrinterDevice::DpiX() const {
    return output_->Dpi();
}
int PrinterDevice::DpiY() const {
    return output_->Dpi();
}

void PrinterDevice::SetAbortProc(AbortProcedure procedure) {
    // An empty procedure turns the cancel check in NewFrame off.
    abort_ = std::move(procedure);
}

int PrinterDevice::StartDoc(std::string_view documentName) {
    const std::optional<int> fault = Injected("StartDoc", Log().Faults.StartDoc);
    // A negative injected result stands in for the whole operation: nothing is started, so a later
    // NewFrame finds started_ false. Any other injected value lets the real work run and replaces
    // only a successful result. With 5 injected, a good start returns 5 but a failed one still
    // returns its own error.
    if (fault && *fault < 0) {
        return *fault;
    }
    // A second StartDoc during a document is refused and leaves the running one as it is.
    if (started_ || !IsOpen()) {
        return SpoolError;
    }
    const int result = output_->Start(documentName);
    started_ = result > 0;
    pages_ = 0;
    return fault && started_ ? *fault : result;
}

int PrinterDevice::NewFrame(PageSource& page) {
    const std::optional<int> fault = Injected("NewFrame", Log().Faults.NewFrame);
    if (fault && *fault < 0) {
        return *fault;
    }
    if (!started_) {
        return SpoolError;
    }
    // Beginning the painter has already opened the first page, so a new one is requested only from
    // the second frame on: with pages_ at 0 the call is skipped, with 1 it is made.
    if (pages_ > 0 && !output_->NewPage()) {
        return SpoolError;
    }
    ++pages_;
    const int dpi = output_->Dpi();
    PainterCanvas canvas(output_->Painter(), dpi, dpi, output_->Width(), output_->Height());
    // The abort procedure is asked before each step, the first included, so a source of three
    // steps gives three chances to cancel. Smaller steps make the program respond sooner. On
    // cancelling, started_ stays true, and unless EndDoc is called the destructor abandons the
    // document.
    do {
        if (abort_ && !abort_(0)) {
            return SpoolAppAbort;
        }
    } while (page.DrawStep(canvas));
    return fault ? *fault : SpoolOk;
}

int PrinterDevice::EndDoc() {
    const std::optional<int> fault = Injected("EndDoc", Log().Faults.EndDoc);
    // An injected failure returns with started_ still set, so the document is not delivered and
    // the destructor discards it.
    if (fault && *fault < 0) {
        return *fault;
    }
    if (!started_) {
        return SpoolError;
    }
    // Cleared before Finish, whatever its result: the document cannot be ended twice, and a new
    // StartDoc is possible afterwards.
    started_ = false;
    const int result = output_->Finish();
    return fault && result > 0 ? *fault : result;
}

void PrinterDeviceLog::InjectFaults(const PrinterFaults& faults) {
    // Replaces all earlier faults but keeps the operations logged so far.
    Log().Active = true;
    Log().Faults = faults;
}

void PrinterDeviceLog::ClearFaults() {
    // Also drops the logged operations and stops logging, so TakeOperations has to be called first
    // if they are wanted.
    Log() = DeviceLog();
}

std::vector<std::string> PrinterDeviceLog::TakeOperations() {
    std::vector<std::string> taken;
    // The swap leaves the log empty, so each operation is handed out once.
    taken.swap(Log().Operations);
    return taken;
}

} // namespace korvelin
