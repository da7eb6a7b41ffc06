// The application object and its event loop.
#include "app/application.h"

#include <QApplication>
#include <QIcon>
#include <QString>
#include <QTimer>

#include "app/main_window.h"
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

int RunKorvelin(int& argc, char** argv) {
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
