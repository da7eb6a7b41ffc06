// RasterCanvas: a Canvas that draws pixel-exactly into an RGB32 QImage.
#include "graphics/raster_canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/ansi_text.h"
#include "graphics/canvas_text.h"
#include "graphics/colours.h"

namespace korvelin {
namespace {

// Turns canvas calls into direct writes to the pixels of the caller's image, leaving wide pens and
// text to a QPainter opened for that one call. Drawing is cut to ClipBox, worked out from the
// image's present size at each operation. A thin line becomes a Span, whose two limit methods
// narrow its steps to those inside the box before a loop writes them. Coordinates stay logical
// until Device maps them to device pixels. LineTo, Rectangle and SetPen share patternStep_, which
// lets a dash pattern run on through joined lines.
constexpr QRgb Opaque = 0xFF000000u;

// qRgb sets the alpha byte to 255, so these values can be stored in an RGB32 image as they are.
QRgb PixelOf(Colour colour) {
    return qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

// Whether step `i` of a line is drawn in the pen's colour (otherwise in the background's).
bool OnPattern(PenStyle style, int i) {
    // The step must not be negative, since % would then give a negative remainder; ThinLine passes
    // one already reduced to 0 up to the pattern length.
    switch (style) {
    case PenStyle::Dash:
        return i % 6 < 4; // 4 on, 2 off
    case PenStyle::Dot:
        return i % 3 == 0; // 1 on, 2 off
    default:
        return true;
    }
}

// These lengths must match the divisors in OnPattern. Solid lines get 1, not 0, because ThinLine
// takes remainders by this value.
int PatternLength(PenStyle style) {
    return style == PenStyle::Dash ? 6 : (style == PenStyle::Dot ? 3 : 1);
}

} // namespace

// A line of n steps along its major axis. Step i lies at major m0 + i * majorSign and minor
// n0 + minorSign * q(i), where q(i) = floor((2 i a + n - 1) / 2n) for a = |minor extent|:
// the nearest pixel to the ideal line, a half rounding back towards the start.
struct RasterCanvas::Span {
    // N must be above zero before Q is called, as Q divides by it. A is at most N, because the
    // major axis is the longer one.
    std::int64_t N = 0;
    std::int64_t A = 0;
    std::int64_t M0 = 0, N0 = 0;
    int MajorSign = 1, MinorSign = 1;
    bool XMajor = true;

    // For N = 4 and A = 2 the steps 0 to 3 give 0, 0, 1, 1: step 1 lies at exactly one half and
    // stays at 0.
    std::int64_t Q(std::int64_t i) const { return (2 * i * A + N - 1) / (2 * N); }

    // The steps whose major coordinate lies in [lo, hi).
    void MajorLimits(std::int64_t lo, std::int64_t hi, std::int64_t& first,
                     std::int64_t& last) const {
        // The limits only ever tighten first and last, so the calls can be chained, and first >
        // last means that nothing is visible. With M0 = 10, a falling line and [0, 8), first
        // becomes 3 and last at most 10, which are coordinates 7 down to 0.
        if (MajorSign > 0) {
            first = std::max(first, lo - M0);
            last = std::min(last, hi - 1 - M0);
        } else {
            first = std::max(first, M0 - (hi - 1));
            last = std::min(last, M0 - lo);
        }
    }

    // The steps whose minor coordinate lies in [lo, hi); q rises with i, so two searches do.
    void MinorLimits(std::int64_t lo, std::int64_t hi, std::int64_t& first,
                     std::int64_t& last) const {
        // A falling line swaps the two bounds. With N0 = 5 and [0, 4), q must lie between 2 and 5,
        // giving minor coordinates 3 down to 0.
        const std::int64_t qLo = MinorSign > 0 ? lo - N0 : N0 - (hi - 1);
        const std::int64_t qHi = MinorSign > 0 ? hi - 1 - N0 : N0 - lo;
        if (first > last) {
            return;
        }
        // The upper end, last + 1, is the answer when no step gets as far as qLo; the range then
        // comes out empty.
        std::int64_t a = first, b = last + 1; // first step with q >= qLo
        while (a < b) {
            const std::int64_t mid = a + (b - a) / 2;
            (Q(mid) >= qLo) ? b = mid : a = mid + 1;
        }
        const std::int64_t newFirst = a;
        // Here first - 1 stands for no step at all. The midpoint is rounded up, because a = mid
        // would otherwise repeat forever once a and b are neighbours.
        a = first - 1, b = last; // last step with q <= qHi
        while (a < b) {
            const std::int64_t mid = b - (b - a) / 2;
            (Q(mid) <= qHi) ? a = mid : b = mid - 1;
        }
        first = newFirst;
        last = a;
    }
};

// The conversion replaces the owner's image itself, since image_ is a reference. It is needed
// because the drawing code treats each scan line as an array of 32-bit QRgb values.
RasterCanvas::RasterCanvas(QImage& image, int dpi) : image_(image), dpi_(dpi > 0 ? dpi : 96) {
    if (!image_.isNull() && image_.format() != QImage::Format_RGB32) {
        image_ = image_.convertToFormat(QImage::Format_RGB32);
    }
    font_ = DefaultCanvasFont(dpi_);
}

// Products of a logical coordinate and a ratio such as 1.1 may come out just below a whole
// number; this much is added before taking the floor.
constexpr double RatioSlack = 1e-6;

// A logical column that fits only in part is dropped: 101 device pixels at ratio 1.5 give a width
// of 67.
int RasterCanvas::Width() const {
    const qreal ratio = Ratio();
    return ratio == 1 ? image_.width() : static_cast<int>(image_.width() / ratio + RatioSlack);
}
int RasterCanvas::Height() const {
    const qreal ratio = Ratio();
    return ratio == 1 ? image_.height() : static_cast<int>(image_.height() / ratio + RatioSlack);
}

// At ratio 1.5 the logical columns 0, 1, 2, 3 start at device columns 0, 1, 3, 4, so blocks are
// one or two pixels wide. floor, unlike a plain cast, also rounds negative coordinates down.
int RasterCanvas::Device(int logical) const {
    const qreal ratio = Ratio();
    return ratio == 1 ? logical : static_cast<int>(std::floor(logical * ratio + RatioSlack));
}

// The block ends where the next logical pixel begins, so neighbours neither overlap nor leave a
// gap. There is no bounds check: the caller must pass a pixel inside ClipBox.
void RasterCanvas::PutBlock(int x, int y, QRgb pixel) {
    const int right = Device(x + 1);
    for (int row = Device(y), bottom = Device(y + 1); row < bottom; ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(row));
        std::fill(line + Device(x), line + right, pixel);
    }
}

void RasterCanvas::InvertBlock(int x, int y) {
    const int left = Device(x), right = Device(x + 1);
    for (int row = Device(y), bottom = Device(y + 1); row < bottom; ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(row));
        for (int column = left; column < right; ++column) {
            // Inverting clears the alpha byte as well, so it is set again; a second inversion then
            // brings back the first colour.
            line[column] = ~line[column] | Opaque;
        }
    }
}

void RasterCanvas::SetPen(const Pen& pen) {
    pen_ = pen;
    // The pattern starts again even if the same pen is set twice.
    patternStep_ = 0;
}
void RasterCanvas::SetBrush(Colour colour) {
    brush_ = colour;
    hollow_ = false;
}
void RasterCanvas::SetHollowBrush() {
    hollow_ = true;
}
void RasterCanvas::SetBackgroundColour(Colour colour) {
    background_ = colour;
}
void RasterCanvas::SetDrawMode(DrawMode mode) {
    mode_ = mode;
}

void RasterCanvas::MoveTo(int x, int y) {
    x_ = x;
    y_ = y;
    patternStep_ = 0;
}

void RasterCanvas::LineTo(int x, int y) {
    if (pen_.Style != PenStyle::None) {
        if (pen_.Width > 1) {
            WideLine(x_, y_, x, y);
        } else {
            ThinLine(x_, y_, x, y);
        }
    }
    // The current point moves even with no pen, so the next line starts from here.
    x_ = x;
    y_ = y;
}

// The result may have its right edge at or before its left, when the clip lies off the image or is
// itself empty; callers have to allow for that.
Rect RasterCanvas::ClipBox() const {
    Rect box{0, 0, Width(), Height()};
    if (clipped_) {
        box.Left = std::max(box.Left, clip_.Left);
        box.Top = std::max(box.Top, clip_.Top);
        box.Right = std::min(box.Right, clip_.Right);
        box.Bottom = std::min(box.Bottom, clip_.Bottom);
    }
    return box;
}

// Coordinates this far out lie beyond any device; limiting them keeps the step arithmetic
// within 64 bits.
constexpr int FarOut = 1 << 28;

// From (0, 0) to (4, 2) this draws (0, 0), (1, 0), (2, 1) and (3, 1). Only visible steps are
// walked, however long the line is.
void RasterCanvas::ThinLine(int x0, int y0, int x1, int y1) {
    x0 = std::clamp(x0, -FarOut, FarOut), y0 = std::clamp(y0, -FarOut, FarOut);
    x1 = std::clamp(x1, -FarOut, FarOut), y1 = std::clamp(y1, -FarOut, FarOut);
    const std::int64_t dx = std::int64_t(x1) - x0;
    const std::int64_t dy = std::int64_t(y1) - y0;
    Span s;
    s.XMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const std::int64_t major = s.XMajor ? dx : dy;
    const std::int64_t minor = s.XMajor ? dy : dx;
    s.N = major < 0 ? -major : major;
    // The major extent is the larger, so zero means that both ends coincide. Returning here also
    // keeps Q from dividing by zero.
    if (s.N == 0) {
        return;
    }
    s.A = minor < 0 ? -minor : minor;
    s.M0 = s.XMajor ? x0 : y0;
    s.N0 = s.XMajor ? y0 : x0;
    s.MajorSign = major < 0 ? -1 : 1;
    s.MinorSign = minor < 0 ? -1 : 1;

    const int length = PatternLength(pen_.Style);
    const int startStep = patternStep_;
    // This comes before the clip tests so that hidden steps count too: a dashed line of 10 steps
    // begun at 0 leaves the next one at 4, whether or not it was visible.
    patternStep_ = static_cast<int>((patternStep_ + s.N) % length);

    const Rect box = ClipBox();
    if (box.Left >= box.Right || box.Top >= box.Bottom) {
        return;
    }
    // Stopping at N - 1 leaves out the end point, which a following LineTo draws as its first
    // pixel; in the inverting mode a shared pixel would otherwise be inverted twice.
    std::int64_t first = 0, last = s.N - 1;
    s.MajorLimits(s.XMajor ? box.Left : box.Top, s.XMajor ? box.Right : box.Bottom, first, last);
    s.MinorLimits(s.XMajor ? box.Top : box.Left, s.XMajor ? box.Bottom : box.Right, first, last);
    if (first > last) {
        return;
    }
    // Step along with the remainder of q's division instead of dividing at every pixel.
    std::int64_t q = s.Q(first);
    std::int64_t rest = (2 * first * s.A + s.N - 1) % (2 * s.N);
    // bits() detaches the image data if it is shared, so it is called once, before the loop. A
    // null image has an empty box and has already returned.
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    const QRgb on = PixelOf(pen_.Color), off = PixelOf(background_);
    const bool invert = mode_ == DrawMode::Invert;
    const bool blocks = Ratio() != 1;
    for (std::int64_t i = first; i <= last; ++i) {
        const auto m = s.M0 + s.MajorSign * i;
        const auto n = s.N0 + s.MinorSign * q;
        const int x = static_cast<int>(s.XMajor ? m : n), y = static_cast<int>(s.XMajor ? n : m);
        const QRgb colour =
            OnPattern(pen_.Style, static_cast<int>((startStep + i) % length)) ? on : off;
        if (blocks) {
            invert ? InvertBlock(x, y) : PutBlock(x, y, colour);
        } else {
            QRgb& pixel = reinterpret_cast<QRgb*>(bits + y * stride)[x];
            pixel = invert ? ~pixel | Opaque : colour;
        }
        // As A is at most N, the sum stays below 4N, so one subtraction is enough and q rises by
        // at most one a step.
        rest += 2 * s.A;
        if (rest >= 2 * s.N) {
            rest -= 2 * s.N;
            ++q;
        }
    }
}

void RasterCanvas::BeginPainter(QPainter& painter) const {
    const Rect box = ClipBox();
    painter.setClipRect(ToQRect(box));
    // This raster operation flips what is already there, whatever the pen's colour.
    if (mode_ == DrawMode::Invert) {
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    }
}

// Wide pens are solid with round ends, whatever their style.
void RasterCanvas::WideLine(int x0, int y0, int x1, int y1) {
    if (image_.isNull()) {
        return;
    }
    QPainter painter(&image_);
    BeginPainter(painter);
    painter.setPen(
        QPen(ToQColor(pen_.Color), pen_.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (x0 == x1 && y0 == y1) {
        return; // a line of no length draws nothing, as with thin pens
    }
    // The half moves the line from the pixels' corners to their centres.
    painter.drawLine(QPointF(x0 + 0.5, y0 + 0.5), QPointF(x1 + 0.5, y1 + 0.5));
}

void RasterCanvas::Rectangle(const Rect& rect) {
    const Rect r = Normalised(rect);
    if (r.Right <= r.Left || r.Bottom <= r.Top) {
        return;
    }
    const bool outline = pen_.Style != PenStyle::None;
    if (!hollow_) {
        // A thin outline keeps its own pixels out of the fill: for columns 0 to 4 the fill covers
        // 1 to 3. An inverting outline thus inverts what was there before, not the brush colour.
        const Rect inside = (outline && pen_.Width <= 1)
                                ? Rect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}
                                : r;
        FillRect(inside, brush_);
    }
    if (!outline) {
        return;
    }
    // ThinLine advances patternStep_, so the state is put back afterwards and a later LineTo
    // carries on as if no rectangle had come between.
    const int savedX = x_, savedY = y_, savedStep = patternStep_;
    if (pen_.Width > 1) {
        WideLine(r.Left, r.Top, r.Right - 1, r.Top);
        WideLine(r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1);
        WideLine(r.Right - 1, r.Bottom - 1, r.Left, r.Bottom - 1);
        WideLine(r.Left, r.Bottom - 1, r.Left, r.Top);
    } else if (r.Right - r.Left == 1 || r.Bottom - r.Top == 1) {
        // Four sides would cross the same pixels twice here, and inverting twice shows nothing.
        // One line is drawn instead, to the excluded edge because its end point is left out.
        patternStep_ = 0;
        ThinLine(r.Left, r.Top, r.Right - r.Left == 1 ? r.Left : r.Right,
                 r.Right - r.Left == 1 ? r.Bottom : r.Top);
    } else {
        // Each side leaves out its end, which is where the next side starts: every pixel once.
        patternStep_ = 0;
        // A 5 by 4 rectangle takes 4 + 3 + 4 + 3 = 14 pixels. The pattern is not reset between
        // sides, so dashes run on round the corners.
        ThinLine(r.Left, r.Top, r.Right - 1, r.Top);
        ThinLine(r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1);
        ThinLine(r.Right - 1, r.Bottom - 1, r.Left, r.Bottom - 1);
        ThinLine(r.Left, r.Bottom - 1, r.Left, r.Top);
    }
    x_ = savedX, y_ = savedY, patternStep_ = savedStep;
}

void RasterCanvas::FillRect(const Rect& rect, Colour colour) {
    const Rect r = Normalised(rect);
    const Rect box = ClipBox();
    const int left = std::max(r.Left, box.Left), right = std::min(r.Right, box.Right);
    const int top = std::max(r.Top, box.Top), bottom = std::min(r.Bottom, box.Bottom);
    const QRgb pixel = PixelOf(colour);
    // The max turns a rectangle outside the clip into an empty span, as std::fill must not get an
    // end before its start. The draw mode plays no part in fills.
    const int deviceLeft = Device(left), deviceRight = Device(std::max(right, left));
    for (int y = Device(top), end = Device(std::max(bottom, top)); y < end; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        std::fill(row + deviceLeft, row + deviceRight, pixel);
    }
}

// Each device pixel is inverted once, so a second call with the same rectangle and clip restores
// the picture.
void RasterCanvas::InvertRect(const Rect& rect) {
    const Rect r = Normalised(rect);
    const Rect box = ClipBox();
    const int left = std::max(r.Left, box.Left), right = std::min(r.Right, box.Right);
    const int top = std::max(r.Top, box.Top), bottom = std::min(r.Bottom, box.Bottom);
    const int deviceLeft = Device(left), deviceRight = Device(std::max(right, left));
    for (int y = Device(top), end = Device(std::max(bottom, top)); y < end; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = deviceLeft; x < deviceRight; ++x) {
            row[x] = ~row[x] | Opaque;
        }
    }
}

void RasterCanvas::IntersectClip(const Rect& rect) {
    const Rect r = Normalised(rect);
    if (!clipped_) {
        // The first rectangle is kept as given, not cut to the image; ClipBox does that at each
        // use. Later ones can only narrow it, and disjoint ones leave it with crossed edges, which
        // counts as empty.
        clip_ = r;
        clipped_ = true;
        return;
    }
    clip_.Left = std::max(clip_.Left, r.Left);
    clip_.Top = std::max(clip_.Top, r.Top);
    clip_.Right = std::min(clip_.Right, r.Right);
    clip_.Bottom = std::min(clip_.Bottom, r.Bottom);
}

void RasterCanvas::ResetClip() {
    // clip_ keeps its old value but is not read until the next IntersectClip overwrites it.
    clipped_ = false;
}

void RasterCanvas::SetFont(const LogFont& font, int heightPixels) {
    font_ = CanvasFont(font, heightPixels, dpi_);
}
void RasterCanvas::SetDefaultFont() {
    font_ = DefaultCanvasFont(dpi_);
}
void RasterCanvas::SetTextColour(Colour colour) {
    textColour_ = colour;
}

void RasterCanvas::DrawText(const Rect& rect, std::string_view ansiText, const TextFormat& format) {
    if (image_.isNull()) {
        return;
    }
    QPainter painter(&image_);
    // Text is cut off at both the canvas's clip and its own rectangle; without IntersectClip the
    // second call would replace the first. BeginPainter is not used, so the inverting mode does
    // not affect text.
    painter.setClipRect(ToQRect(ClipBox()));
    painter.setClipRect(ToQRect(Normalised(rect)), Qt::IntersectClip);
    DrawCanvasText(painter, ToQRect(Normalised(rect)), FromAnsi(ansiText), format, font_,
                   ToQColor(textColour_), ToQColor(background_));
}

int RasterCanvas::AverageCharWidth() const {
    return AverageWidth(font_);
}

Colour RasterCanvas::System(SystemColour which) const {
    return SystemColourValue(which);
}

} // namespace korvelin
