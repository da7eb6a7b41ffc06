// Reading PDF files back with the poppler tools.
#include "print/print_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace korvelin::test {

namespace {

// Blocks until the tool ends, then returns its standard output. A tool that cannot start, takes
// over 30 seconds or exits with a nonzero code gives an empty string, which the callers parse like
// any other output.
QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

bool HavePdfTools() {
    for (const char* tool : {"pdftoppm", "pdfinfo", "pdftotext"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            return false;
        }
    }
    return true;
}

std::vector<PdfWord> PdfWords(const QString& path) {
    // The range ends at page 1, and the final "-" sends the result to standard output, where Run
    // collects it.
    const QString boxes =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-l"),
                                          QStringLiteral("1"), path, QStringLiteral("-")});
    // Captures left edge, right edge and text, in that order; empty output has no matches and so
    // gives an empty list.
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    std::vector<PdfWord> words;
    for (const QRegularExpressionMatch& m : word.globalMatch(boxes)) {
        words.push_back(
            {m.captured(3).toStdString(), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

int PdfPageCount(const QString& path) {
    const QString info = Run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QImage RenderPdf(const QString& path, int dpi) {
    const QString prefix = path + QStringLiteral(".render");
    // With -singlefile no page number joins the name: report.pdf becomes report.pdf.render.png,
    // which is loaded below.
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), path, prefix});
    QImage image(prefix + QStringLiteral(".png"));
    // A null image stays null through the conversion, so callers can still test isNull().
    return image.convertToFormat(QImage::Format_RGB32);
}

std::string FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An existing but empty file gives the same result.
        return {};
    }
    return file.readAll().toStdString();
}

} // namespace korvelin::test
