// korvelin-batch-pictures: korvelin-batch with the pictures, which need Qt. korvelin-batch
// hands runs with --plot or --report over to it; it behaves exactly as korvelin-batch.
#include <QGuiApplication>
#include <QtGlobal>
#include <iostream>
#include <optional>
#include <string>

#include "batch_options.h"
#include "batch_run.h"
#include "qt_pictures.h"
#include "recording_runs.h"

namespace {

// Standard error carries one line for a failed run and nothing else, so Qt's notes about its
// environment (such as a missing runtime directory) are dropped; its errors are kept.
void KeepQtErrorsOnly(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::cerr << "korvelin-batch: " << message.toStdString() << '\n';
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace korvelin;
    using namespace korvelin::batch;
    BatchOptions options;
    if (const std::optional<int> status = StartCommandLine(argc, argv, options)) {
        return *status;
    }
    // Pictures are drawn into files, never shown: no display is needed unless the caller
    // chose a platform. Qt sees only the program name, so that no argument of ours (such as
    // a file called "-reverse") is taken for one of its options.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qInstallMessageHandler(KeepQtErrorsOnly);
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    QtPictures pictures;
    return RunCommand(options, &pictures, std::cout, std::cerr);
}
