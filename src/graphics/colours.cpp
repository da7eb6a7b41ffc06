// Conversions between the program's Colour values and Qt's colours and image pixels.
#include "graphics/colours.h"

namespace korvelin {

QColor ToQColor(Colour colour) {
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

Colour FromQColor(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return Rgb(static_cast<unsigned>(rgb.red()), static_cast<unsigned>(rgb.green()),
               static_cast<unsigned>(rgb.blue()));
}

Colour PixelAt(const QImage& image, int x, int y) {
    if (!image.valid(x, y)) {
        return 0;
    }
    const QRgb pixel = image.pixel(x, y);
    return Rgb(static_cast<unsigned>(qRed(pixel)), static_cast<unsigned>(qGreen(pixel)),
               static_cast<unsigned>(qBlue(pixel)));
}

} // namespace korvelin
