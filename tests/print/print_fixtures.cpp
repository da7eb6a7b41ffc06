// Reading PDF files back with the poppler tools.
#include "print/print_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace korvelin::test {

namespace {

// Blocks until the program ends and gives its standard output. A program that cannot start, runs
// past 30 seconds or exits with a nonzero code gives an empty text.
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
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

int PdfPageCount(const QString& path) {
    const QString info = Run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // A failed run leaves `info` empty, so it ends here as -1 too.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QImage RenderPdf(const QString& path, int dpi) {
    const QString prefix = path + QStringLiteral(".render");
    // With -singlefile no page number is added to the prefix, so report.pdf is rendered to
    // report.pdf.render.png, the name loaded below.
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), path, prefix});
    QImage image(prefix + QStringLiteral(".png"));
    // One pixel format for the callers' colour checks; a null image stays null.
    return image.convertToFormat(QImage::Format_RGB32);
}

std::string FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().toStdString();
}

} // namespace korvelin::test
