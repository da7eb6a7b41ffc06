// The help viewer: one QTextBrowser window on the shipped help document.
#include "platform/help_viewer.h"

#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace korvelin {
namespace {

const QString IndexPath = QStringLiteral(":/help/index.html");

QPointer<QTextBrowser>& Window() {
    static QPointer<QTextBrowser> window;
    return window;
}

QTextBrowser* MakeWindow(QWidget* owner) {
    auto* browser = new QTextBrowser(owner);
    browser->setWindowFlag(Qt::Window); // its own window, closed with its owner
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->setOpenExternalLinks(true);
    browser->resize(920, 700); // the manual's 860-pixel pictures fit beside the scroll bar
    QObject::connect(browser, &QTextBrowser::sourceChanged, browser, [browser] {
        const QString title = browser->documentTitle();
        browser->setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
    });
    return browser;
}

} // namespace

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
