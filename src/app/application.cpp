// The application object and its event loop.
#include "app/application.h"

#include <QApplication>
#include <QIcon>

#include "app/main_window.h"
#include "platform/keyboard_state.h"

namespace korvelin {

int RunKorvelin(int& argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ApplicationName));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/ICON_1.png")));
    // Names the installed desktop entry, so that the desktop shows the window under its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.korvelin.korvelin"));
    KeyboardState::Instance().Install(application);

    auto* window = new MainWindow;
    // Exit and the close box release the window, which ends the event loop.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    application.exec();
    return 0;
}

} // namespace korvelin
