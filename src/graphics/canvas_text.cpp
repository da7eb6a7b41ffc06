// Fonts, text layout and system colours shared by the raster and the painter canvas.
#include "graphics/canvas_text.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/ansi_text.h"
#include "graphics/colours.h"

namespace korvelin {
namespace {

// Rounds the quotient down, where plain integer division rounds toward zero: FloorDiv(-3, 2) is -1
// - 1 = -2. Centred text that is larger than its rectangle gives such negative values. `b` must
// not be 0.
int FloorDiv(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

QStringList SplitLines(const QString& text, bool singleLine) {
    QString normal = text;
    // The pairs go first: were each CR replaced before them, a CR LF would become two breaks and
    // leave a blank line between.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QChar('\r'), QChar('\n'));
    if (singleLine) {
        // Breaks vanish without a space, so "a" CR LF "b" becomes "ab".
        normal.remove(QChar('\n'));
        return {normal};
    }
    return normal.split(QChar('\n'));
}

// One line cut at its tabs, with the start of each piece.
struct LineLayout {
    QStringList Pieces; // the text between tabs
    QList<int> Starts;  // x of each piece from the line's start
    int Width = 0;
};

// Positions count from the line's own start, so the width is known before LineStart aligns the
// line. `tabWidth` is a divisor and must be positive.
LineLayout LayOut(const QString& line, const QFontMetrics& metrics, int tabWidth) {
    LineLayout layout;
    layout.Pieces = line.split(QChar('\t'));
    int x = 0;
    for (qsizetype i = 0; i < layout.Pieces.size(); ++i) {
        if (i > 0) {
            // Moves to the next stop strictly beyond x: with stops every 40 pixels, 35 goes to 40
            // and 40 goes to 80.
            x = (x / tabWidth + 1) * tabWidth;
        }
        layout.Starts.append(x);
        x += metrics.horizontalAdvance(layout.Pieces[i]);
    }
    layout.Width = x;
    return layout;
}

int LineStart(const QRect& rect, int width, TextAlign align) {
    const int left = rect.left();
    // QRect::right() is one less than this sum; the edge needed here lies just outside the
    // rectangle.
    const int right = rect.left() + rect.width();
    switch (align) {
    case TextAlign::Right:
        return right - width;
    case TextAlign::Center:
        return FloorDiv(left + right - width, 2);
    case TextAlign::Left:
        break;
    }
    return left;
}

// Sets the em size so that ascent plus descent come to `cell` pixels: scaled once by the
// font's own proportion, then a pixel at a time, since hinted metrics do not scale linearly.
void FitCellHeight(QFont& font, int cell) {
    // Measuring changes `font` itself, which stays at the size measured last.
    const auto cellOf = [&font](int size) {
        font.setPixelSize(size);
        return QFontMetrics(font).height();
    };
    int size = cell;
    const int first = cellOf(size);
    // A height of 0 would be the divisor below; on an exact match the font already has the right
    // size.
    if (first <= 0 || first == cell) {
        return;
    }
    // With a cell of 20 that measures 24 at size 20, this gives 400 / 24, rounded to 17.
    size = std::max(1, static_cast<int>(std::lround(double(cell) * cell / first)));
    int measured = cellOf(size);
    int miss = std::abs(measured - cell);
    // Takes at most four steps and stops as soon as the neighbouring size is no closer, so a tie
    // keeps the current size.
    for (int step = 0; step < 4 && miss > 0; ++step) {
        const int next = std::max(1, size + (measured > cell ? -1 : 1));
        const int nextMeasured = cellOf(next);
        if (std::abs(nextMeasured - cell) >= miss) {
            break;
        }
        size = next;
        measured = nextMeasured;
        miss = std::abs(measured - cell);
    }
    // The last size measured may be one the loop rejected, so the chosen one is set again.
    font.setPixelSize(size);
}

// The characters of `piece` that start left of `right`. Those beyond it draw nothing through
// the clip, but a PDF would still hold them as text that its reader copies.
QString ShownPart(const TextPiece& piece, int right, const QFontMetrics& metrics) {
    const QString& text = piece.Text;
    const auto startsBeyond = [&](qsizetype k) {
        return piece.Baseline.x() + metrics.horizontalAdvance(text.left(k)) >= right;
    };
    qsizetype low = 0; // the first character that starts at `right` or beyond, by bisection
    qsizetype high = text.size();
    // Characters before `low` start left of `right`, those from `high` on do not. With a baseline
    // at 10, characters 8 wide and `right` at 30, the starts are 10, 18, 26 and 34: three are
    // kept, the third cut by the clip.
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (startsBeyond(middle)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return text.left(low);
}

} // namespace

// Starts from the default font, so an empty face name or a weight of 0 keeps the default's.
QFont CanvasFont(const LogFont& font, int heightPixels, int dpiY) {
    QFont result = DefaultCanvasFont(dpiY);
    const QString face = FromAnsi(font.FaceName.View());
    if (!face.isEmpty()) {
        result.setFamily(face);
    }
    if (font.Weight > 0) {
        result.setWeight(static_cast<QFont::Weight>(std::clamp<int>(font.Weight, 1, 1000)));
    }
    result.setItalic(font.Italic != 0);
    result.setUnderline(font.Underline != 0);
    result.setStrikeOut(font.StrikeOut != 0);
    if (heightPixels < 0) {
        result.setPixelSize(std::max(1, -heightPixels));
    } else if (heightPixels > 0) {
        // Comes after family, weight and style, since the measured height depends on them.
        FitCellHeight(result, heightPixels);
    }
    return result;
}

QFont DefaultCanvasFont(int dpiY) {
    QFont font = qGuiApp != nullptr ? QGuiApplication::font() : QFont();
    // A font sized in points reports -1 here and is converted: 9 points at 96 dpi are 12 pixels. A
    // size already in pixels is kept whatever the resolution.
    if (font.pixelSize() <= 0) {
        const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * dpiY / 72.0))));
    }
    return font;
}

int AverageWidth(const QFont& font) {
    return QFontMetrics(font).averageCharWidth();
}

std::vector<TextLine> LayOutCanvasText(const QRect& rect, const QString& text,
                                       const TextFormat& format, const QFontMetrics& metrics) {
    std::vector<TextLine> lines;
    if (text.isEmpty() || rect.isEmpty()) {
        return lines;
    }
    const int stops = format.TabStopChars > 0 ? format.TabStopChars : 8;
    // Both lower bounds keep the tab width above 0, as LayOut divides by it.
    const int tabWidth = std::max(1, stops * std::max(1, metrics.averageCharWidth()));
    const int lineHeight = metrics.height();
    int y = rect.top();
    if (format.SingleLine && format.VerticalCenter) {
        // Top 10, height 20 and a line height of 14 give (40 - 14) / 2 = 13. A line taller than
        // the rectangle starts above its top.
        y = FloorDiv(rect.top() + rect.top() + rect.height() - lineHeight, 2);
    }
    for (const QString& line : SplitLines(text, format.SingleLine)) {
        // A line that starts inside but ends below the bottom is still placed; the clip cuts it.
        if (y >= rect.top() + rect.height()) {
            break;
        }
        const LineLayout layout = LayOut(line, metrics, tabWidth);
        const int x = LineStart(rect, layout.Width, format.Align);
        TextLine placed{QRect(x, y, layout.Width, lineHeight), {}};
        for (qsizetype i = 0; i < layout.Pieces.size(); ++i) {
            placed.Pieces.push_back(
                {QPoint(x + layout.Starts[i], y + metrics.ascent()), layout.Pieces[i]});
        }
        lines.push_back(std::move(placed));
        y += lineHeight;
    }
    return lines;
}

// Leaves its font and pen set on the painter, so a caller that needs the old ones saves and
// restores around the call.
void DrawCanvasText(QPainter& painter, const QRect& rect, const QString& text,
                    const TextFormat& format, const QFont& font, QColor textColour,
                    QColor background) {
    if (text.isEmpty() || rect.isEmpty()) {
        return;
    }
    painter.setFont(font);
    painter.setPen(textColour);
    // Measured for the painter's own device, whose resolution may differ from the screen's.
    const QFontMetrics metrics(font, painter.device());
    const int right = rect.left() + rect.width();
    for (const TextLine& line : LayOutCanvasText(rect, text, format, metrics)) {
        // The fill spans the whole line, tab gaps included, and comes before the pieces so that it
        // does not cover them.
        painter.fillRect(line.Background, background);
        for (const TextPiece& piece : line.Pieces) {
            const QString shown = ShownPart(piece, right, metrics);
            if (!shown.isEmpty()) {
                painter.drawText(piece.Baseline, shown);
            }
        }
    }
}

Colour SystemColourValue(SystemColour which) {
    const QPalette palette = qGuiApp != nullptr ? QGuiApplication::palette() : QPalette();
    switch (which) {
    case SystemColour::ButtonFace:
        // The Active group is named outright, so the colour does not depend on which window has
        // the focus.
        return FromQColor(palette.color(QPalette::Active, QPalette::Button));
    case SystemColour::Window:
        return FromQColor(palette.color(QPalette::Active, QPalette::Base));
    case SystemColour::WindowText:
        return FromQColor(palette.color(QPalette::Active, QPalette::Text));
    }
    return 0;
}

Rect Normalised(const Rect& rect) {
    return {std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom),
            std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom)};
}

// QRect takes a width, so the outer edge needs no correction: Left 2 and Right 5 cover the pixels
// 2 to 4.
QRect ToQRect(const Rect& rect) {
    return QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

} // namespace korvelin
