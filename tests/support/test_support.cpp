// Helpers shared by the tests that need Qt.
#include "support/test_support.h"

#include <QCoreApplication>

#include "graphics/colours.h"

namespace korvelin::test {

// The QImage constructor leaves its pixels uninitialised, so fill() must set them all before
// anyone reads the image.
QImage FilledImage(int width, int height, Colour colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(ToQColor(colour));
    return image;
}

QImage StripedImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A step right adds 6 to red and a step down adds 8 to green. qRgb keeps the low 8
            // bits, so x = 43 gives 258, stored as 2, which still differs from its neighbour's
            // 252.
            image.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) % 256));
        }
    }
    return image;
}

QImage BlownUp(const QImage& image, int ratio) {
    QImage blown(image.width() * ratio, image.height() * ratio, QImage::Format_RGB32);
    for (int y = 0; y < blown.height(); ++y) {
        for (int x = 0; x < blown.width(); ++x) {
            // Integer division picks the source pixel: at ratio 2, columns 0 and 1 both read
            // column 0.
            blown.setPixel(x, y, image.pixel(x / ratio, y / ratio));
        }
    }
    blown.setDevicePixelRatio(ratio);
    return blown;
}

void ProcessEvents() {
    // Handling one event can post another, so several passes are made; the fixed number keeps the
    // call finite when events keep coming.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace korvelin::test
