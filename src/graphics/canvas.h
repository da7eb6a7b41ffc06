// Canvas: the drawing surface the plot, the marks, the previews and the report page draw on.
// It has no window-system types, so the same painting code serves the window's surface, a
// PNG or SVG picture, the printer and a test. Coordinates are device pixels.
#pragma once

#include <cstdint>
#include <string_view>

#include "document/colour.h"
#include "document/graph_settings.h"

namespace korvelin {

enum class PenStyle { Solid, Dash, Dot, None };

struct Pen {
    PenStyle Style = PenStyle::Solid;
    int Width = 1;
    Colour Color = 0;
};

// The pen style that a stored MarkStyle stands for (0 solid, 1 dash, 2 dot, 5 none); a style
// that no dialog produces draws as the default, dots.
inline PenStyle PenStyleFor(std::int16_t markStyle) {
    switch (markStyle) {
    case MarkSolid:
        return PenStyle::Solid;
    case MarkDash:
        return PenStyle::Dash;
    case MarkNone:
        return PenStyle::None;
    default:
        return PenStyle::Dot;
    }
}

// A rectangle whose right and bottom edges lie just outside it, as clip and fill areas are.
struct Rect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class DrawMode {
    Copy,  // the pen's colour replaces the pixels
    Invert // every pixel the pen passes over is inverted; drawing twice restores
};

enum class TextAlign { Left, Right, Center };

struct TextFormat {
    TextAlign Align = TextAlign::Left;
    bool VerticalCenter = false; // with SingleLine: centred between top and bottom
    bool SingleLine = true;      // otherwise CR LF starts a new line, from the top
    int TabStopChars = 0;        // > 0: TAB advances to stops every this many average widths
};

enum class SystemColour { ButtonFace, Window, WindowText };

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int DpiX() const = 0; // pixels per inch
    virtual int DpiY() const = 0;

    virtual void SetPen(const Pen& pen) = 0;
    virtual void SetBrush(Colour colour) = 0; // solid fill of Rectangle()
    virtual void SetHollowBrush() = 0;        // Rectangle() leaves the inside alone
    // The gaps of dash and dot lines and the background of opaque text.
    virtual void SetBackgroundColour(Colour colour) = 0;
    virtual void SetDrawMode(DrawMode mode) = 0;

    virtual void MoveTo(int x, int y) = 0;
    // A line from the current point to (x, y) with the pen; (x, y) itself is not drawn and
    // becomes the current point. Dash and dot patterns carry on across consecutive calls.
    virtual void LineTo(int x, int y) = 0;
    // Outline with the pen on the pixels Left..Right-1 and Top..Bottom-1, inside with the brush.
    virtual void Rectangle(const Rect& rect) = 0;
    virtual void FillRect(const Rect& rect, Colour colour) = 0;
    virtual void InvertRect(const Rect& rect) = 0;

    // Limits all drawing to the intersection of the current clip and `rect`.
    virtual void IntersectClip(const Rect& rect) = 0;
    virtual void ResetClip() = 0;

    // Text in single-byte Windows ANSI (cp1252), in the text colour, opaque on the background
    // colour, clipped to `rect`.
    virtual void SetFont(const LogFont& font, int heightPixels) = 0;
    virtual void SetDefaultFont() = 0; // the readable default of a fresh screen surface
    virtual void SetTextColour(Colour colour) = 0;
    virtual void DrawText(const Rect& rect, std::string_view ansiText,
                          const TextFormat& format) = 0;
    virtual int AverageCharWidth() const = 0;

    virtual Colour System(SystemColour which) const = 0;

    // Names the part of the picture that what follows belongs to ("frame", "grid", "labels",
    // "potential", "conductance"). A vector picture keeps each part as one named group, so
    // that a drawing program can select it whole; a canvas of pixels has no use for it.
    virtual void SetLayer(std::string_view name) { static_cast<void>(name); }
};

} // namespace korvelin
