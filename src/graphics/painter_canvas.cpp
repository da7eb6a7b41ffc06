// PainterCanvas: a Canvas over a QPainter on any paint device (printer, PDF, SVG, picture).
#include "graphics/painter_canvas.h"

#include <QPaintEngine>
#include <algorithm>

#include "graphics/ansi_text.h"
#include "graphics/canvas_text.h"
#include "graphics/colours.h"

namespace korvelin {
namespace {

// The on and off lengths of the patterns, in pen widths, and their period in pixels.
QList<qreal> DashesOf(PenStyle style) {
    if (style == PenStyle::Dash) {
        return {4, 2};
    }
    return {1, 2};
}

int PeriodOf(PenStyle style) {
    return style == PenStyle::Dash ? 6 : 3;
}

// Cuts `line` to `box` (Liang-Barsky). Returns false when nothing of it lies inside; `skipped`
// is the length cut off at its start, so that a pattern keeps its phase.
bool CutToBox(QLineF& line, const QRectF& box, qreal& skipped) {
    const qreal dx = line.dx();
    const qreal dy = line.dy();
    qreal enter = 0;
    qreal leave = 1;
    const qreal p[4] = {-dx, dx, -dy, dy};
    const qreal q[4] = {line.x1() - box.left(), box.right() - line.x1(), line.y1() - box.top(),
                        box.bottom() - line.y1()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) {
                return false;
            }
            continue;
        }
        const qreal t = q[i] / p[i];
        if (p[i] < 0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
    }
    if (enter >= leave) {
        return false;
    }
    const QPointF start = line.pointAt(enter);
    skipped = QLineF(line.p1(), start).length();
    line = QLineF(start, line.pointAt(leave));
    return true;
}

} // namespace

PainterCanvas::PainterCanvas(QPainter& painter, int dpiX, int dpiY, int width, int height)
    : painter_(painter), dpiX_(dpiX > 0 ? dpiX : 96), dpiY_(dpiY > 0 ? dpiY : 96), width_(width),
      height_(height) {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setClipping(false);
    font_ = DefaultCanvasFont(dpiY_);
}

PainterCanvas::~PainterCanvas() {
    DrawKeptLines();
    painter_.restore();
}

void PainterCanvas::SetPen(const Pen& pen) {
    pen_ = pen;
    patternStep_ = 0;
}
void PainterCanvas::SetBrush(Colour colour) {
    brush_ = colour;
    hollow_ = false;
}
void PainterCanvas::SetHollowBrush() {
    hollow_ = true;
}
void PainterCanvas::SetBackgroundColour(Colour colour) {
    background_ = colour;
}
void PainterCanvas::SetDrawMode(DrawMode mode) {
    if (mode != mode_) {
        DrawKeptLines();
    }
    mode_ = mode;
}

// Qt's SVG generator writes no clip paths, so lines are cut to the clip here for it.
bool PainterCanvas::CutsLinesItself() const {
    const QPaintEngine* engine = painter_.paintEngine();
    return engine != nullptr && engine->type() == QPaintEngine::SVG;
}

bool PainterCanvas::CanInvert() const {
    const QPaintEngine* engine = painter_.paintEngine();
    return engine != nullptr && engine->hasFeature(QPaintEngine::RasterOpModes);
}

void PainterCanvas::MoveTo(int x, int y) {
    x_ = x;
    y_ = y;
    patternStep_ = 0;
}

void PainterCanvas::LineTo(int x, int y) {
    if (pen_.Style != PenStyle::None && (x != x_ || y != y_)) {
        StrokeLine(x_, y_, x, y);
    }
    x_ = x;
    y_ = y;
}

// Thin lines have flat ends and start half a pixel before the centre of their first pixel,
// ending as far before the centre of the end point, which is thus left out as on the screen;
// wide ones are solid with round ends. Patterned lines lay their gaps in the background
// colour first, then the pattern over them from where the last line ended.
void PainterCanvas::StrokeLine(int x0, int y0, int x1, int y1) {
    if (x0 == x1 && y0 == y1) {
        return; // a line that ends where it starts covers no pixel
    }
    if (KeepsBack()) {
        KeepBack(x0, y0, x1, y1);
        return;
    }
    DrawKeptLines();
    const QLineF centres(x0 + 0.5, y0 + 0.5, x1 + 0.5, y1 + 0.5);
    const QPointF back = (centres.p2() - centres.p1()) / centres.length() * 0.5;
    QLineF line = pen_.Width > 1 ? centres : QLineF(centres.p1() - back, centres.p2() - back);
    qreal skipped = 0;
    if (clip_ && CutsLinesItself() && !CutToBox(line, *clip_, skipped)) {
        AdvancePattern(x0, y0, x1, y1);
        return;
    }
    const bool invert = mode_ == DrawMode::Invert && CanInvert();
    painter_.save();
    if (invert) {
        painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
    }
    const QColor colour = ToQColor(pen_.Color);
    if (pen_.Width > 1) {
        painter_.setPen(QPen(colour, pen_.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter_.drawLine(line);
    } else if (pen_.Style == PenStyle::Solid || invert) {
        painter_.setPen(QPen(colour, 1, Qt::SolidLine, Qt::FlatCap));
        painter_.drawLine(line);
    } else {
        painter_.setPen(QPen(ToQColor(background_), 1, Qt::SolidLine, Qt::FlatCap));
        painter_.drawLine(line);
        QPen pattern(colour, 1, Qt::CustomDashLine, Qt::FlatCap);
        pattern.setDashPattern(DashesOf(pen_.Style));
        pattern.setDashOffset(patternStep_ + skipped);
        painter_.setPen(pattern);
        painter_.drawLine(line);
    }
    painter_.restore();
    AdvancePattern(x0, y0, x1, y1);
}

// Solid lines in the copying mode, except where the lines are cut to the clip one by one.
bool PainterCanvas::KeepsBack() const {
    const bool solid = pen_.Style == PenStyle::Solid || pen_.Width > 1;
    const bool copies = mode_ == DrawMode::Copy || !CanInvert();
    return solid && copies && !(clip_ && CutsLinesItself());
}

void PainterCanvas::KeepBack(int x0, int y0, int x1, int y1) {
    // Only the latest run of the pen can go on: the search stays as short as the list of pens.
    const QPointF start = PixelCentre(x0, y0);
    for (auto run = kept_.rbegin(); run != kept_.rend(); ++run) {
        if (run->RunPen.Width == pen_.Width && run->RunPen.Color == pen_.Color) {
            if (run->Centres.back() == start) {
                ExtendRun(run->Centres, PixelCentre(x1, y1));
                return;
            }
            break;
        }
    }
    kept_.push_back(KeptRun{pen_, {start, PixelCentre(x1, y1)}});
}

void PainterCanvas::DrawKeptLines() {
    if (kept_.empty()) {
        return;
    }
    painter_.save();
    for (const KeptRun& run : kept_) {
        const QColor colour = ToQColor(run.RunPen.Color);
        if (run.RunPen.Width > 1) {
            painter_.setPen(
                QPen(colour, run.RunPen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter_.drawPolyline(run.Centres.data(), static_cast<int>(run.Centres.size()));
        } else {
            const LineRun points = ThinRunPoints(run.Centres);
            painter_.setPen(QPen(colour, 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            painter_.drawPolyline(points.data(), static_cast<int>(points.size()));
        }
    }
    painter_.restore();
    kept_.clear();
}

void PainterCanvas::AdvancePattern(int x0, int y0, int x1, int y1) {
    if (pen_.Style == PenStyle::Dash || pen_.Style == PenStyle::Dot) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        patternStep_ = (patternStep_ + steps) % PeriodOf(pen_.Style);
    }
}

void PainterCanvas::Rectangle(const Rect& rect) {
    DrawKeptLines();
    const Rect r = Normalised(rect);
    if (r.Right <= r.Left || r.Bottom <= r.Top) {
        return;
    }
    if (!hollow_) {
        painter_.fillRect(ToQRect(r), ToQColor(brush_));
    }
    if (pen_.Style == PenStyle::None) {
        return;
    }
    const int savedX = x_, savedY = y_, savedStep = patternStep_;
    patternStep_ = 0;
    StrokeLine(r.Left, r.Top, r.Right - 1, r.Top);
    StrokeLine(r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1);
    StrokeLine(r.Right - 1, r.Bottom - 1, r.Left, r.Bottom - 1);
    StrokeLine(r.Left, r.Bottom - 1, r.Left, r.Top);
    x_ = savedX, y_ = savedY, patternStep_ = savedStep;
}

void PainterCanvas::FillRect(const Rect& rect, Colour colour) {
    DrawKeptLines();
    painter_.fillRect(ToQRect(Normalised(rect)), ToQColor(colour));
}

void PainterCanvas::InvertRect(const Rect& rect) {
    DrawKeptLines();
    if (!CanInvert()) {
        return; // a vector device has no pixels to invert
    }
    painter_.save();
    painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter_.fillRect(ToQRect(Normalised(rect)), Qt::black);
    painter_.restore();
}

void PainterCanvas::IntersectClip(const Rect& rect) {
    DrawKeptLines();
    const QRect r = ToQRect(Normalised(rect));
    painter_.setClipRect(r, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    const QRectF box(r);
    clip_ = clip_ ? clip_->intersected(box) : box;
}

void PainterCanvas::ResetClip() {
    DrawKeptLines();
    painter_.setClipping(false);
    clip_.reset();
}

void PainterCanvas::SetFont(const LogFont& font, int heightPixels) {
    font_ = CanvasFont(font, heightPixels, dpiY_);
}
void PainterCanvas::SetDefaultFont() {
    font_ = DefaultCanvasFont(dpiY_);
}
void PainterCanvas::SetTextColour(Colour colour) {
    textColour_ = colour;
}

void PainterCanvas::DrawText(const Rect& rect, std::string_view ansiText,
                             const TextFormat& format) {
    DrawKeptLines();
    const QRect r = ToQRect(Normalised(rect));
    painter_.save();
    painter_.setClipRect(r, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    DrawCanvasText(painter_, r, FromAnsi(ansiText), format, font_, ToQColor(textColour_),
                   ToQColor(background_));
    painter_.restore();
}

int PainterCanvas::AverageCharWidth() const {
    return AverageWidth(font_);
}

Colour PainterCanvas::System(SystemColour which) const {
    return SystemColourValue(which);
}

} // namespace korvelin
