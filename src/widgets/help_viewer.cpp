// The help viewer: one QTextBrowser window on the shipped help document.
#include "widgets/help_viewer.h"

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

namespace korvelin {
namespace {

const QString IndexPath = QStringLiteral(":/help/index.html");

QPointer<QTextBrowser>& Window() {
    static QPointer<QTextBrowser> window;
    return window;
}

// Large enough for the manual's 860-pixel pictures beside the scroll bar, but never larger
// than nine tenths of the screen the program is on.
QSize HelpWindowSize(const QWidget* owner) {
    const QSize wanted(920, 700);
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return wanted;
    }
    const QSize room = screen->availableGeometry().size() * 9 / 10;
    return wanted.boundedTo(room);
}

QTextBrowser* MakeWindow(QWidget* owner) {
    auto* browser = new QTextBrowser(owner);
    browser->setWindowFlag(Qt::Window); // its own window, closed with its owner
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->setOpenExternalLinks(true);
    browser->resize(HelpWindowSize(owner));
    CloseWithEscAndCtrlW(browser);
    QObject::connect(browser, &QTextBrowser::sourceChanged, browser, [browser] {
        const QString title = browser->documentTitle();
        browser->setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
    });
    return browser;
}

} // namespace

void CloseWithEscAndCtrlW(QWidget* window) {
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(QStringLiteral("Ctrl+W"))}) {
        auto* close = new QShortcut(key, window);
        close->setContext(Qt::WindowShortcut);
        QObject::connect(close, &QShortcut::activated, window, &QWidget::close);
    }
}

void OpenHelpIndex(QWidget* owner) {
    if (!Window()) {
        Window() = MakeWindow(owner);
    }
    QTextBrowser* browser = Window();
    if (QFile::exists(IndexPath)) {
        browser->setSource(QUrl(QStringLiteral("qrc") + IndexPath));
    } else {
        browser->setWindowTitle(QStringLiteral("Help"));
        browser->setPlainText(QStringLiteral("The help document is missing from this program."));
    }
    browser->show();
    browser->raise();
    browser->activateWindow();
}

QWidget* HelpWindow() {
    return Window();
}

} // namespace korvelin
