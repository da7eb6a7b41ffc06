// Helpers shared by the tests that need Qt.
#include "support/test_support.h"

#include <QCoreApplication>

#include "platform/colours.h"

namespace korvelin::test {

QImage FilledImage(int width, int height, Colour colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(ToQColor(colour));
    return image;
}

void ProcessEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace korvelin::test
