// The pictures of korvelin-batch: the plot as PNG or SVG, the report page as PDF.
#include "qt_pictures.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>
#include <QSvgGenerator>

#include <memory>

#include "platform/ansi_text.h"
#include "platform/colours.h"
#include "platform/painter_canvas.h"
#include "platform/raster_canvas.h"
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

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

bool WritePng(Document& doc, const std::filesystem::path& path, PictureSize size,
              std::string& error) {
    QImage image(size.Width, size.Height, QImage::Format_RGB32);
    if (image.isNull()) {
        error = "not enough memory for a picture of this size";
        return false;
    }
    RasterCanvas canvas(image);
    PaintClientArea(doc, canvas);
    QImageWriter writer(PathText(path), "png");
    if (!writer.write(image)) {
        error = writer.errorString().toStdString();
        return false;
    }
    return true;
}

bool WriteSvg(Document& doc, const std::filesystem::path& path, PictureSize size,
              std::string& error) {
    constexpr int ScreenDpi = 96;
    QSvgGenerator svg;
    svg.setFileName(PathText(path));
    svg.setSize(QSize(size.Width, size.Height));
    svg.setViewBox(QRect(0, 0, size.Width, size.Height));
    svg.setResolution(ScreenDpi);
    svg.setTitle(QStringLiteral("Korvelin"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        error = "cannot open the file";
        return false;
    }
    {
        PainterCanvas canvas(painter, ScreenDpi, ScreenDpi, size.Width, size.Height);
        PaintClientArea(doc, canvas);
    }
    if (!painter.end()) {
        error = "cannot finish the file";
        return false;
    }
    return true;
}

} // namespace

bool QtPictures::WritePlot(Document& doc, const std::filesystem::path& path, PictureFormat format,
                           PictureSize size, std::string& error) {
    UpdatePlotRect(doc, size.Width, size.Height);
    return format == PictureFormat::Png ? WritePng(doc, path, size, error)
                                        : WriteSvg(doc, path, size, error);
}

bool QtPictures::WriteReport(const Document& doc, std::string_view fileTitle,
                             const std::filesystem::path& path, std::string& error) {
    // The report shows the file name in the program's character set, as the window keeps it.
    const auto page = std::make_unique<Document>(doc);
    page->FileTitle.Set(
        ToAnsi(QString::fromUtf8(fileTitle.data(), static_cast<qsizetype>(fileTitle.size()))));
    return WriteReportPdf(*page, path, error);
}

} // namespace korvelin::batch
