// Conversions between the program's Colour values and Qt's colours and image pixels.
#pragma once

#include <QColor>
#include <QImage>

#include "document/colour.h"

namespace korvelin {

QColor ToQColor(Colour colour);
Colour FromQColor(const QColor& colour);
// The colour of one pixel; a position outside the image gives black.
Colour PixelAt(const QImage& image, int x, int y);

} // namespace korvelin
