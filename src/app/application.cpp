// The application object and its event loop.
#include "app/application.h"

#include <QApplication>
#include <QIcon>
#include <QString>
#include <QTimer>

#include <iostream>
#include <string>

#include "app/main_window.h"
#include "document/version_text.h"
#include "input/keyboard_state.h"

namespace korvelin {

MainWindow* StartMainWindow(int argc, char** argv) {
    auto* window = new MainWindow;
    // Exit and the close box release the window, which ends the event loop.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The one argument read: a recording, opened once the window is up. Qt has taken its own
    // options out of the arguments; the rest name the file by its bytes, as the system does.
    // An empty one names nothing.
    if (argc > 1 && argv[1] != nullptr && argv[1][0] != '\0') {
        const std::filesystem::path file(argv[1]);
        QTimer::singleShot(0, window, [window, file] { window->OpenRecording(file); });
    }
    return window;
}

const char* UsageText() {
    return R"(Usage: korvelin [FILE.cpt | FILE.abf]
Evaluates membrane conductance measurements: opens an experiment data file (time and
electrode potential samples with a fixed header), draws the potential against time and
evaluates it with the mouse: picked samples, the conductance curve, averages, Fourier
analysis and zoom. It exports a text file and prints a report page, to a printer or a PDF
file. F1 opens the manual.

FILE.cpt or FILE.abf, when given, is opened at the start, as File > Open would open it;
an ABF recording opens at sweep 1 of its first channel of potential.
The settings are read from korvelin.ini in the directory the program is started from, and
written there by File > Config write.

  -h, --help     this text
  --version      the version of this program
Qt's own options, such as -platform NAME or -style NAME, may come first.
See also korvelin-batch(1), which evaluates recordings without a window, and
korvelin-make-cpt(1), which makes experiment data files from tables.
)";
}

int RunKorvelin(int& argc, char** argv) {
    const std::string first = argc > 1 && argv[1] != nullptr ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::cout << UsageText();
        return 0;
    }
    if (first == "--version") {
        std::cout << VersionLine("korvelin") << '\n';
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ApplicationName));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/ICON_1.png")));
    // Names the installed desktop entry, so that the desktop shows the window under its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.korvelin.korvelin"));
    KeyboardState::Instance().Install(application);
    StartMainWindow(argc, argv);
    application.exec();
    return 0;
}

} // namespace korvelin
