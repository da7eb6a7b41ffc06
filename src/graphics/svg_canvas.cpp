// SvgCanvas: a Canvas that writes an SVG picture a drawing program can work with.
#include "graphics/svg_canvas.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <cmath>
#include <cstdio>

#include "graphics/ansi_text.h"
#include "graphics/canvas_text.h"
#include "graphics/line_runs.h"

namespace korvelin {
namespace {

// A coordinate with at most two decimals and no trailing zeros.
std::string Number(qreal value) {
    const double rounded = std::round(value * 100) / 100;
    // Two decimals are always printed, so the trimming below stops at the point and never eats a
    // digit before it: 100 becomes "100.00", then "100.", then "100", while 12.5 ends as "12.5".
    // The test for zero turns a negative zero, such as -0.004 rounded, into a plain "0".
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", rounded == 0 ? 0.0 : rounded);
    std::string result(text);
    while (result.back() == '0') {
        result.pop_back();
    }
    if (result.back() == '.') {
        result.pop_back();
    }
    return result;
}

// The lowest byte of a Colour is written first, as SVG's red: 0x0000FF gives "#ff0000". The buffer
// holds exactly the hash, six digits and the terminating zero.
std::string ColourText(Colour colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(colour & 0xFF),
                  static_cast<unsigned>((colour >> 8) & 0xFF),
                  static_cast<unsigned>((colour >> 16) & 0xFF));
    return text;
}

// Text for XML character data and attribute values. Characters XML cannot hold (most
// control characters) are left out rather than making the document unreadable.
std::string Escaped(const QString& text) {
    std::string result;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Tab is the one character below 0x20 that is kept; line breaks are dropped with the rest.
        if ((u < 0x20 && u != '\t') || u == 0xFFFE || u == 0xFFFF) {
            continue;
        }
        switch (u) {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '"':
            result += "&quot;";
            break;
        default:
            result += QString(c).toStdString();
        }
    }
    return result;
}

std::string Escaped(std::string_view utf8) {
    return Escaped(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

bool SamePen(const Pen& a, const Pen& b) {
    return a.Style == b.Style && a.Width == b.Width && a.Color == b.Color;
}

// Only thin pens show a pattern. A dash or dot pen wider than 1 is treated as solid everywhere: in
// choosing a stroke, in joining lines and in the markup.
bool Patterned(const Pen& pen) {
    return pen.Width <= 1 && (pen.Style == PenStyle::Dash || pen.Style == PenStyle::Dot);
}

// The path data of the runs: thin ones as they are stroked with flat ends, wide ones from
// centre to centre.
std::string PathData(const std::vector<LineRun>& runs, bool thin) {
    std::string d;
    for (const LineRun& run : runs) {
        const LineRun points = thin ? ThinRunPoints(run) : run;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Points after the second need no letter, because SVG goes on drawing lines after an
            // L: a wide run through (1,2), (5,2) and (5,8) gives "M1 2L5 2 5 8".
            d += i == 0 ? "M" : (i == 1 ? "L" : " ");
            d += Number(points[i].x()) + " " + Number(points[i].y());
        }
    }
    return d;
}

} // namespace

// The font is made from dpi_, not from the argument, so it gets the corrected value. This relies
// on dpi_ being declared before font_ in the class.
SvgCanvas::SvgCanvas(int width, int height, int dpi)
    : width_(width), height_(height), dpi_(dpi > 0 ? dpi : 96), font_(DefaultCanvasFont(dpi_)) {
    // layer_ starts at 0, so one layer must exist before anything is drawn. It has no name and
    // takes what is drawn before the first SetLayer().
    layers_.push_back(Layer{});
}

void SvgCanvas::SetPen(const Pen& pen) {
    pen_ = pen;
    // Even setting an equal pen again restarts the pattern of a dashed or dotted line.
    runOpen_ = false;
}
void SvgCanvas::SetBrush(Colour colour) {
    brush_ = colour;
    hollow_ = false;
}
void SvgCanvas::SetHollowBrush() {
    hollow_ = true;
}
void SvgCanvas::SetBackgroundColour(Colour colour) {
    background_ = colour;
}

// Going back to a known name resumes its group. Groups are written in the order they were created,
// so what is added then still lies beneath the groups created later.
void SvgCanvas::SetLayer(std::string_view name) {
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        if (layers_[i].Name == name) {
            layer_ = i;
            return;
        }
    }
    layers_.push_back(Layer{std::string(name), {}, {}});
    layer_ = layers_.size() - 1;
    runOpen_ = false;
}

SvgCanvas::Layer& SvgCanvas::CurrentLayer() {
    return layers_[layer_];
}

// Equal clips share one entry. The index is also the number in the clip path's id and is stored in
// strokes and markup, so entries must never be removed or reordered. No clip gives -1, which
// ClipAttribute() turns into no attribute at all.
int SvgCanvas::ClipIndex(const std::optional<Rect>& clip) {
    if (!clip) {
        return -1;
    }
    for (std::size_t i = 0; i < clips_.size(); ++i) {
        if (clips_[i] == *clip) {
            return static_cast<int>(i);
        }
    }
    clips_.push_back(*clip);
    return static_cast<int>(clips_.size() - 1);
}

std::string SvgCanvas::ClipAttribute(int clip) const {
    return clip < 0 ? std::string() : " clip-path=\"url(#clip" + std::to_string(clip) + ")\"";
}

SvgCanvas::Stroke& SvgCanvas::CurrentStroke() {
    Layer& layer = CurrentLayer();
    const int clip = ClipIndex(clip_);
    for (Stroke& stroke : layer.Strokes) {
        // The background colour matters only where gaps show it, so solid lines share a stroke
        // whatever the background was when they were drawn.
        if (SamePen(stroke.StrokePen, pen_) && stroke.Clip == clip &&
            (!Patterned(pen_) || stroke.Gaps == background_)) {
            return stroke;
        }
    }
    layer.Strokes.push_back(Stroke{pen_, background_, clip, {}});
    // The element fixes the stroke's place in the drawing order at its first line. Lines that join
    // the stroke later are written at that same place. The index stays valid because strokes are
    // only ever appended.
    layer.Elements.push_back(Element{{}, static_cast<int>(layer.Strokes.size() - 1)});
    return layer.Strokes.back();
}

void SvgCanvas::MoveTo(int x, int y) {
    x_ = x;
    y_ = y;
    runOpen_ = false;
}

void SvgCanvas::LineTo(int x, int y) {
    // Without a pen, or with no distance to cover, only the current position is updated.
    if (pen_.Style != PenStyle::None && (x != x_ || y != y_)) {
        // A solid line may join any run that ends where it starts; a pattern restarts after
        // a move, so a patterned line joins only the line drawn just before it.
        AddLine(x_, y_, x, y, Patterned(pen_) && !runOpen_);
        runOpen_ = true;
    }
    x_ = x;
    y_ = y;
}

void SvgCanvas::AddLine(int x0, int y0, int x1, int y1, bool newRun) {
    if (x0 == x1 && y0 == y1) {
        return; // a line that ends where it starts covers no pixel
    }
    Stroke& stroke = CurrentStroke();
    const QPointF start = PixelCentre(x0, y0);
    // Only the stroke's last run is compared. With a solid pen, lines from (0,0) to (10,0) and on
    // to (10,5) make one run, and a later line from (0,0) opens a second one. The test for no runs
    // must come before back() is used.
    if (newRun || stroke.Runs.empty() || stroke.Runs.back().back() != start) {
        stroke.Runs.push_back({start});
    }
    ExtendRun(stroke.Runs.back(), PixelCentre(x1, y1));
}

void SvgCanvas::Rectangle(const Rect& rect) {
    // The rectangle's right and bottom edges are exclusive. With left 10, top 20, right 15 and
    // bottom 24 the fill is 5 by 4 pixels, and the outline runs through columns 10 and 14 and rows
    // 20 and 23.
    const Rect r = Normalised(rect);
    if (r.Right <= r.Left || r.Bottom <= r.Top) {
        return;
    }
    if (!hollow_) {
        AddFill(r, brush_, ClipIndex(clip_));
    }
    if (pen_.Style == PenStyle::None) {
        return;
    }
    // Each side starts its pattern afresh, as four lines would.
    AddLine(r.Left, r.Top, r.Right - 1, r.Top, true);
    AddLine(r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1, true);
    AddLine(r.Right - 1, r.Bottom - 1, r.Left, r.Bottom - 1, true);
    AddLine(r.Left, r.Bottom - 1, r.Left, r.Top, true);
    // The current position has not moved, so a patterned LineTo() that follows must not continue
    // the outline's last side.
    runOpen_ = false;
}

void SvgCanvas::FillRect(const Rect& rect, Colour colour) {
    const Rect r = Normalised(rect);
    if (r.Right > r.Left && r.Bottom > r.Top) {
        AddFill(r, colour, ClipIndex(clip_));
    }
}

// The coordinates are pixel edges, without the shift to pixel centres that lines get, so the fill
// covers whole pixels. The markup is finished here: later changes of colour or clip do not affect
// it, and the index -1 tells Document() to copy it as it is.
void SvgCanvas::AddFill(const Rect& r, Colour colour, int clip) {
    CurrentLayer().Elements.push_back(Element{
        "<rect x=\"" + std::to_string(r.Left) + "\" y=\"" + std::to_string(r.Top) + "\" width=\"" +
            std::to_string(r.Right - r.Left) + "\" height=\"" + std::to_string(r.Bottom - r.Top) +
            "\" fill=\"" + ColourText(colour) + "\"" + ClipAttribute(clip) + "/>\n",
        -1});
}

void SvgCanvas::IntersectClip(const Rect& rect) {
    const Rect r = Normalised(rect);
    if (!clip_) {
        clip_ = r;
        return;
    }
    // The clip can only shrink until ResetClip(). Right and bottom are held at or beyond left and
    // top, so that rectangles that do not meet give an empty clip instead of a negative size:
    // columns 0 to 10 with 20 to 30 give left 20 and right 20.
    clip_ = Rect{std::max(clip_->Left, r.Left), std::max(clip_->Top, r.Top),
                 std::max(std::max(clip_->Left, r.Left), std::min(clip_->Right, r.Right)),
                 std::max(std::max(clip_->Top, r.Top), std::min(clip_->Bottom, r.Bottom))};
}

void SvgCanvas::ResetClip() {
    clip_.reset();
}

void SvgCanvas::SetFont(const LogFont& font, int heightPixels) {
    font_ = CanvasFont(font, heightPixels, dpi_);
}
void SvgCanvas::SetDefaultFont() {
    font_ = DefaultCanvasFont(dpi_);
}
void SvgCanvas::SetTextColour(Colour colour) {
    textColour_ = colour;
}

void SvgCanvas::DrawText(const Rect& rect, std::string_view ansiText, const TextFormat& format) {
    const Rect r = Normalised(rect);
    // The text's rectangle narrows the clip for this call only. The index is taken while the
    // narrowed clip is in place, then the caller's clip is put back and the index is passed on by
    // hand.
    const std::optional<Rect> saved = clip_;
    IntersectClip(r);
    const int clip = ClipIndex(clip_);
    clip_ = saved;
    const QFontMetrics metrics(font_);
    for (const TextLine& line : LayOutCanvasText(ToQRect(r), FromAnsi(ansiText), format, metrics)) {
        const QRect& b = line.Background;
        // The far edges are computed from the width and height because QRect's own right() and
        // bottom() lie one pixel short of the exclusive edges a Rect has.
        AddFill(Rect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()}, background_,
                clip);
        // A line without tabs keeps its alignment, so that the text stays in place in the
        // reader's own font metrics and when it is edited.
        const TextAlign anchor = line.Pieces.size() == 1 ? format.Align : TextAlign::Left;
        for (const TextPiece& piece : line.Pieces) {
            // The spaces that pad a piece become its position, so that the text holds only
            // what is read.
            const QString trimmed = piece.Text.trimmed();
            if (trimmed.isEmpty()) {
                // A blank piece leaves only the background that was filled for its line.
                continue;
            }
            // The first visible character's index equals the number of leading spaces. For "  12 "
            // it is 2, so start lies after the two spaces and end after "  12"; the trailing space
            // counts for neither.
            const qsizetype leading = piece.Text.indexOf(trimmed.front());
            const int start =
                piece.Baseline.x() + metrics.horizontalAdvance(piece.Text.left(leading));
            const int end = piece.Baseline.x() +
                            metrics.horizontalAdvance(piece.Text.left(leading + trimmed.size()));
            // The position must match the anchor written by TextMarkup(): the start, end or middle
            // of the visible text. Dividing by 2.0 keeps a half pixel, so 10 and 15 give 12.5.
            const qreal x = anchor == TextAlign::Left    ? start
                            : anchor == TextAlign::Right ? end
                                                         : (start + end) / 2.0;
            CurrentLayer().Elements.push_back(
                Element{TextMarkup(QPointF(x, piece.Baseline.y()), trimmed, anchor, clip), -1});
        }
    }
}

std::string SvgCanvas::TextMarkup(QPointF baseline, const QString& text, TextAlign anchor,
                                  int clip) const {
    // A QFont sized in points reports a pixel size of -1, so the points are converted at the
    // canvas resolution: 9 points at 96 dpi are 12 pixels.
    const qreal size = font_.pixelSize() > 0 ? font_.pixelSize() : font_.pointSizeF() * dpi_ / 72;
    std::string markup = "<text x=\"" + Number(baseline.x()) + "\" y=\"" + Number(baseline.y()) +
                         "\" font-family=\"" + Escaped(QFontInfo(font_).family().toStdString()) +
                         "\" font-size=\"" + Number(size) + "\" fill=\"" + ColourText(textColour_) +
                         "\"";
    if (anchor != TextAlign::Left) {
        markup += anchor == TextAlign::Right ? " text-anchor=\"end\"" : " text-anchor=\"middle\"";
    }
    if (font_.weight() != QFont::Normal) {
        markup += " font-weight=\"" + std::to_string(font_.weight()) + "\"";
    }
    if (font_.italic()) {
        markup += " font-style=\"italic\"";
    }
    if (font_.underline() || font_.strikeOut()) {
        markup += std::string(" text-decoration=\"") + (font_.underline() ? "underline" : "") +
                  (font_.underline() && font_.strikeOut() ? " " : "") +
                  (font_.strikeOut() ? "line-through" : "") + "\"";
    }
    // Without xml:space, a reader would collapse several spaces inside the text into one.
    return markup + " xml:space=\"preserve\"" + ClipAttribute(clip) + ">" + Escaped(text) +
           "</text>\n";
}

int SvgCanvas::AverageCharWidth() const {
    return AverageWidth(font_);
}

Colour SvgCanvas::System(SystemColour which) const {
    return SystemColourValue(which);
}

std::string SvgCanvas::StrokeMarkup(const Stroke& stroke) const {
    const Pen& pen = stroke.StrokePen;
    const bool thin = pen.Width <= 1;
    const std::string d = PathData(stroke.Runs, thin);
    // Both paths of a patterned stroke are built from this one string, so their geometry is the
    // same. A pen of width 0 is drawn 1 wide.
    const std::string common = "<path d=\"" + d + "\" fill=\"none\" stroke-width=\"" +
                               std::to_string(std::max(1, pen.Width)) + "\"" +
                               ClipAttribute(stroke.Clip) +
                               (thin ? " stroke-linecap=\"butt\" stroke-linejoin=\"round\""
                                     : " stroke-linecap=\"round\" stroke-linejoin=\"round\"");
    if (!Patterned(pen)) {
        return common + " stroke=\"" + ColourText(pen.Color) + "\"/>\n";
    }
    // The gaps in the background colour, then the pattern over them.
    const char* dashes = pen.Style == PenStyle::Dash ? "4 2" : "1 2";
    return common + " stroke=\"" + ColourText(stroke.Gaps) + "\"/>\n" + common + " stroke=\"" +
           ColourText(pen.Color) + "\" stroke-dasharray=\"" + dashes + "\"/>\n";
}

std::string SvgCanvas::Document() const {
    // The picture's size is given in millimetres and its contents in pixels through the viewBox,
    // so it keeps its physical size: 960 pixels at 96 dpi give "254mm".
    const auto millimetres = [this](int pixels) { return Number(pixels * 25.4 / dpi_) + "mm"; };
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      millimetres(width_) + "\" height=\"" + millimetres(height_) +
                      "\" viewBox=\"0 0 " + std::to_string(width_) + " " + std::to_string(height_) +
                      "\">\n<title>Korvelin</title>\n";
    if (!clips_.empty()) {
        svg += "<defs>\n";
        for (std::size_t i = 0; i < clips_.size(); ++i) {
            const Rect& c = clips_[i];
            svg += "<clipPath id=\"clip" + std::to_string(i) + "\"><rect x=\"" +
                   std::to_string(c.Left) + "\" y=\"" + std::to_string(c.Top) + "\" width=\"" +
                   std::to_string(c.Right - c.Left) + "\" height=\"" +
                   std::to_string(c.Bottom - c.Top) + "\"/></clipPath>\n";
        }
        svg += "</defs>\n";
    }
    for (const Layer& layer : layers_) {
        // Layers that were selected but never drawn on leave no group, and neither does the
        // unnamed first layer when it is unused.
        if (layer.Elements.empty()) {
            continue;
        }
        svg += layer.Name.empty() ? "<g>\n" : "<g id=\"" + Escaped(layer.Name) + "\">\n";
        for (const Element& element : layer.Elements) {
            // A stroke is turned into markup only here, since any later line may still join it.
            // Nothing is changed by this, so drawing can go on afterwards and the document can be
            // written again.
            svg += element.StrokeIndex < 0 ? element.Markup
                                           : StrokeMarkup(layer.Strokes[element.StrokeIndex]);
        }
        svg += "</g>\n";
    }
    return svg + "</svg>\n";
}

} // namespace korvelin
