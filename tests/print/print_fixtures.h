// Shared pieces of the print tests: a recording with a few hundred samples, a PDF printer in
// a temporary directory, and the rendering of a PDF file into an image.
#pragma once

#include <QImage>
#include <QPrinter>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

#include "document/document.h"

namespace korvelin::test {

// A recording over the default ranges: a potential sweep from -0.8 V to 0.8 V and a
// conductance from 0 to 8 nS, long enough that its page spools in many steps.
inline Document RecordedDocument(int samples = 2000) {
    Document d;
    d.FileTitle.Set("SWEEP.CPT");
    d.DescriptionText.Set("Date: 12.03.1993\r\nName: Sweep");
    d.GraphSettings.PrintLineColor = Rgb(0, 0, 255);
    for (int i = 0; i < samples; ++i) {
        const Extended t = 100.0L * i / samples;
        const Extended e = -0.8L + 1.6L * i / samples;
        const Extended g = 8e-9L * i / samples + 1e-9L * std::sin(static_cast<double>(t));
        d.Samples.push_back({Real::Make(t), Real::Make(e), Real::Make(std::fabs(g))});
    }
    return d;
}

class PdfTarget {
public:
    QString Path(const QString& name = QStringLiteral("report.pdf")) const {
        return dir_.filePath(name);
    }
    QPrinter& Printer() {
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(Path());
        return printer_;
    }

private:
    QTemporaryDir dir_;
    QPrinter printer_{QPrinter::HighResolution};
};

// The number of pages pdfinfo finds, or -1 when it cannot read the file.
int PdfPageCount(const QString& path);
// The first page rendered by pdftoppm at `dpi`; a null image when that fails.
QImage RenderPdf(const QString& path, int dpi);
// A word of the first page as pdftotext reads it, which is what a reader copies from the
// PDF, with its left and right edge in points from the page's left edge.
struct PdfWord {
    std::string Text;
    double Left = 0;
    double Right = 0;
};
std::vector<PdfWord> PdfWords(const QString& path);
// Whether the poppler tools are there to read PDF files.
bool HavePdfTools();

// The file's bytes, or an empty text when it does not exist.
std::string FileBytes(const QString& path);

} // namespace korvelin::test
