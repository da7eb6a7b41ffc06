// PainterCanvas: a Canvas over a QPainter on any paint device (printer, PDF, SVG, picture).
#pragma once

#include <QRectF>
#include <optional>

#include <QFont>
#include <QPainter>

#include "graphics/canvas.h"
#include "graphics/line_runs.h"

namespace korvelin {

// The device's pixels are the canvas's coordinates; the painter is expected to carry no
// transformation. The canvas saves the painter's state when it is made and restores it when it
// goes away. The inverting mode works where the device supports raster operations (images);
// on vector devices lines are drawn in the pen's colour instead.
//
// Solid lines are kept back and drawn as one polyline per pen and run of joined segments, a
// curve of thousands of samples as one object in a PDF: they go out before anything else is
// drawn, before the clip changes, and when the canvas goes away. The curves of different pens
// so kept are drawn one after the other, in the order they were begun.
class PainterCanvas final : public Canvas {
public:
    PainterCanvas(QPainter& painter, int dpiX, int dpiY, int width, int height);
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int DpiX() const override { return dpiX_; }
    int DpiY() const override { return dpiY_; }

    void SetPen(const Pen& pen) override;
    void SetBrush(Colour colour) override;
    void SetHollowBrush() override;
    void SetBackgroundColour(Colour colour) override;
    void SetDrawMode(DrawMode mode) override;

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(const Rect& rect) override;
    void FillRect(const Rect& rect, Colour colour) override;
    void InvertRect(const Rect& rect) override;

    void IntersectClip(const Rect& rect) override;
    void ResetClip() override;

    void SetFont(const LogFont& font, int heightPixels) override;
    void SetDefaultFont() override;
    void SetTextColour(Colour colour) override;
    void DrawText(const Rect& rect, std::string_view ansiText, const TextFormat& format) override;
    int AverageCharWidth() const override;

    Colour System(SystemColour which) const override;

private:
    bool CanInvert() const;
    bool CutsLinesItself() const;
    void StrokeLine(int x0, int y0, int x1, int y1);
    void AdvancePattern(int x0, int y0, int x1, int y1);
    bool KeepsBack() const;
    void KeepBack(int x0, int y0, int x1, int y1);
    void DrawKeptLines();

    struct KeptRun {
        Pen RunPen;
        LineRun Centres;
    };

    QPainter& painter_;
    int dpiX_;
    int dpiY_;
    int width_;
    int height_;
    Pen pen_;
    Colour brush_ = Rgb(255, 255, 255);
    bool hollow_ = false;
    Colour background_ = Rgb(255, 255, 255);
    Colour textColour_ = 0;
    DrawMode mode_ = DrawMode::Copy;
    int x_ = 0;
    int y_ = 0;
    int patternStep_ = 0;
    std::optional<QRectF> clip_; // the clip in force, for devices that ignore the painter's
    QFont font_;
    std::vector<KeptRun> kept_;
};

} // namespace korvelin
