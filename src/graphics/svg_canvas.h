// SvgCanvas: a Canvas that writes an SVG picture a drawing program can work with.
#pragma once

#include <QFont>
#include <optional>
#include <string>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/line_runs.h"

namespace korvelin {

// Each layer (Canvas::SetLayer) becomes one group with the layer's name as its id, in the
// order the layers are first drawn on. Within a layer, every line drawn with one pen (and one
// clip) goes into a single path, consecutive segments into one run of points, so that a curve
// of thousands of samples is one object. Texts stay texts, in the font's family. Clips become
// clip paths. There are no pixels to invert: the inverting mode draws in the pen's colour and
// InvertRect draws nothing.
class SvgCanvas final : public Canvas {
public:
    SvgCanvas(int width, int height, int dpi);

    // The whole document, as UTF-8.
    std::string Document() const;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int DpiX() const override { return dpi_; }
    int DpiY() const override { return dpi_; }

    void SetPen(const Pen& pen) override;
    void SetBrush(Colour colour) override;
    void SetHollowBrush() override;
    void SetBackgroundColour(Colour colour) override;
    void SetDrawMode(DrawMode) override {}

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(const Rect& rect) override;
    void FillRect(const Rect& rect, Colour colour) override;
    void InvertRect(const Rect&) override {}

    void IntersectClip(const Rect& rect) override;
    void ResetClip() override;

    void SetFont(const LogFont& font, int heightPixels) override;
    void SetDefaultFont() override;
    void SetTextColour(Colour colour) override;
    void DrawText(const Rect& rect, std::string_view ansiText, const TextFormat& format) override;
    int AverageCharWidth() const override;

    Colour System(SystemColour which) const override;
    void SetLayer(std::string_view name) override;

private:
    // Every line of one pen, background and clip within a layer: runs of points through the
    // centres of the pixels they join.
    struct Stroke {
        Pen StrokePen;
        Colour Gaps = 0; // the background under dashes and dots
        int Clip = -1;   // index into clips_, or -1
        std::vector<LineRun> Runs;
    };
    // An element of a layer: finished markup, or the stroke that is written at the end.
    struct Element {
        std::string Markup;
        int StrokeIndex = -1;
    };
    struct Layer {
        std::string Name;
        std::vector<Element> Elements;
        std::vector<Stroke> Strokes;
    };

    Layer& CurrentLayer();
    Stroke& CurrentStroke();
    int ClipIndex(const std::optional<Rect>& clip);
    std::string ClipAttribute(int clip) const;
    void AddLine(int x0, int y0, int x1, int y1, bool newRun);
    void AddFill(const Rect& rect, Colour colour, int clip);
    std::string StrokeMarkup(const Stroke& stroke) const;
    std::string TextMarkup(QPointF baseline, const QString& text, TextAlign anchor, int clip) const;

    int width_;
    int height_;
    int dpi_;
    Pen pen_;
    Colour brush_ = Rgb(255, 255, 255);
    bool hollow_ = false;
    Colour background_ = Rgb(255, 255, 255);
    Colour textColour_ = 0;
    int x_ = 0;
    int y_ = 0;
    bool runOpen_ = false; // the next line continues the last run of the current stroke
    std::optional<Rect> clip_;
    QFont font_;
    std::vector<Rect> clips_;
    std::vector<Layer> layers_;
    std::size_t layer_ = 0;
};

} // namespace korvelin
