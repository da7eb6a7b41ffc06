// Fonts, text layout and system colours shared by the raster, the painter and the SVG canvas.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

#include "graphics/canvas.h"

class QFontMetrics;
class QPainter;

namespace korvelin {

// A font from a stored font description. A positive height is the height of the character
// cell (ascent and descent), a negative one that of the characters alone; 0 keeps the size
// of the default font.
QFont CanvasFont(const LogFont& font, int heightPixels, int dpiY);
// The default font of a fresh surface: the application's font at the given resolution.
QFont DefaultCanvasFont(int dpiY);
int AverageWidth(const QFont& font);

// One piece of text between tabs, placed at its baseline.
struct TextPiece {
    QPoint Baseline;
    QString Text;
};
// One line of text: the area its background fills and its pieces.
struct TextLine {
    QRect Background;
    std::vector<TextPiece> Pieces;
};
// Where DrawCanvasText puts each line and piece of `text` in `rect`.
std::vector<TextLine> LayOutCanvasText(const QRect& rect, const QString& text,
                                       const TextFormat& format, const QFontMetrics& metrics);

// Draws text opaque in `rect` (already in the painter's clip) as a fresh device context's
// DrawText would: tabs to stops every TabStopChars average widths (8 when not given), lines
// at CR LF when not single-line, and the background filled behind each line's text. The
// characters that start beyond the right edge of `rect` are left out, so that a PDF holds as
// text only what its page shows.
void DrawCanvasText(QPainter& painter, const QRect& rect, const QString& text,
                    const TextFormat& format, const QFont& font, QColor textColour,
                    QColor background);

Colour SystemColourValue(SystemColour which);

// The rectangle with its ends in order; the right and bottom edges lie outside it.
Rect Normalised(const Rect& rect);
QRect ToQRect(const Rect& rect); // of a normalised rectangle

} // namespace korvelin
