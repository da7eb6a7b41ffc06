// RasterCanvas: a Canvas that draws pixel-exactly into an RGB32 QImage.
#pragma once

#include <QFont>
#include <QImage>

#include "graphics/canvas.h"

class QPainter;

namespace korvelin {

// Pen lines of width 1 are drawn by our own line stepper, so that the pixels are the ones the
// program expects: the end point is left out, the inverting mode inverts each pixel once, the
// dash and dot patterns carry on from one LineTo to the next with their gaps in the background
// colour, and the clip rectangle leaves out its right and bottom edges. In the inverting mode
// every pixel of a line is inverted, its gaps too. Text, fills and wide pens go through
// QPainter; wide pens are solid with round ends, whatever their style. The canvas holds the image
// by reference and reads its size afresh for every operation, so the owner may resize the image
// between calls.
//
// An image with a device pixel ratio above 1 is drawn in logical pixels: every coordinate, the
// size and the clip are logical, and each logical pixel that a line, a fill or an inversion
// touches is the block of device pixels under it, so the pixel rules hold exactly as on an image
// of ratio 1. Text and wide pens are drawn by QPainter at the image's own resolution.
class RasterCanvas final : public Canvas {
public:
    explicit RasterCanvas(QImage& image, int dpi = 96);

    int Width() const override;
    int Height() const override;
    int DpiX() const override { return dpi_; }
    int DpiY() const override { return dpi_; }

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
    struct Span; // the visible part of one line, in steps along its major axis

    Rect ClipBox() const; // the clip rectangle within the image, in logical pixels
    qreal Ratio() const { return image_.devicePixelRatio(); }
    int Device(int logical) const; // the first device pixel of a logical row or column
    void PutBlock(int x, int y, QRgb pixel);
    void InvertBlock(int x, int y);
    void ThinLine(int x0, int y0, int x1, int y1);
    void WideLine(int x0, int y0, int x1, int y1);
    void BeginPainter(QPainter& painter) const; // clip and raster mode of this canvas

    QImage& image_;
    int dpi_;
    Pen pen_;
    Colour brush_ = Rgb(255, 255, 255);
    bool hollow_ = false;
    Colour background_ = Rgb(255, 255, 255);
    Colour textColour_ = 0;
    DrawMode mode_ = DrawMode::Copy;
    int x_ = 0;
    int y_ = 0;
    int patternStep_ = 0; // position in the dash or dot pattern where the next line starts
    bool clipped_ = false;
    Rect clip_;
    QFont font_;
};

} // namespace korvelin
