// The pictures of korvelin-batch, drawn into memory: the plot as PNG or SVG, the report page
// as PDF.
#include "qt_pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>

#include <memory>

#include "graphics/ansi_text.h"
#include "graphics/colours.h"
#include "graphics/raster_canvas.h"
#include "graphics/svg_canvas.h"
#include "plot/plot.h"
#include "print/report_pdf.h"

namespace korvelin::batch {
namespace {

// The window's client area: white, as the window's surface starts, then the plot's paint.
// The status row and the tool buttons are controls of their own and not part of it.
void PaintClientArea(Document& doc, Canvas& canvas) {
    canvas.FillRect(Rect{0, 0, canvas.Width(), canvas.Height()}, Rgb(255, 255, 255));
    PlotState state;
    Paint(doc, canvas, MakePlotPens(doc.GraphSettings), state, PaintScope::Figure);
}

std::string BytesOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

bool DrawPng(Document& doc, PictureSize size, std::string& bytes, std::string& error) {
    QImage image(size.Width, size.Height, QImage::Format_RGB32);
    if (image.isNull()) {
        error = "not enough memory for a picture of this size";
        return false;
    }
    RasterCanvas canvas(image);
    PaintClientArea(doc, canvas);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        error = writer.errorString().toStdString();
        return false;
    }
    bytes = BytesOf(png);
    return true;
}

bool DrawSvg(Document& doc, PictureSize size, std::string& bytes) {
    constexpr int ScreenDpi = 96;
    SvgCanvas canvas(size.Width, size.Height, ScreenDpi);
    PaintClientArea(doc, canvas);
    bytes = canvas.Document();
    return true;
}

} // namespace

// The picture's own window: the measurement with a plot view and session of their own, as a
// window that has just opened the recording paints it. A paint sets the plot rectangle,
// scales and curve state afresh and forgets the picks, so nothing of another view matters.
std::unique_ptr<Document> PictureDocument(const Measurement& measurement) {
    auto document = std::make_unique<Document>();
    static_cast<Measurement&>(*document) = measurement;
    return document;
}

bool QtPictures::DrawPlot(const Measurement& measurement, PictureFormat format, PictureSize size,
                          std::string& bytes, std::string& error) {
    const std::unique_ptr<Document> doc = PictureDocument(measurement);
    UpdatePlotRect(*doc, size.Width, size.Height);
    return format == PictureFormat::Png ? DrawPng(*doc, size, bytes, error)
                                        : DrawSvg(*doc, size, bytes);
}

bool QtPictures::DrawReport(const Measurement& measurement, std::string_view fileTitle,
                            std::string& bytes, std::string& error) {
    // The report shows the file name in the program's character set, as the window keeps it.
    const std::unique_ptr<Document> page = PictureDocument(measurement);
    page->FileTitle.Set(
        ToAnsi(QString::fromUtf8(fileTitle.data(), static_cast<qsizetype>(fileTitle.size()))));
    return DrawReportPdf(*page, bytes, error);
}

} // namespace korvelin::batch
