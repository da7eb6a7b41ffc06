// The graph setup dialog's preview.
#include "dialogs/graph_preview.h"

#include <QPainter>

#include <cmath>

#include "graphics/raster_canvas.h"
#include "numeric/extended.h"

namespace korvelin {

namespace {

// offset * base / layoutBase, rounded to the nearest pixel; offsets are never negative.
int Scaled(int offset, int base, int layoutBase) {
    // Integer division cuts the fraction off, so half the divisor is added first. With base 7 in
    // place of 8, offset 98 gives (686 + 4) / 8 = 86, where the exact value is 85.75.
    return (offset * base + layoutBase / 2) / layoutBase;
}

} // namespace

int GraphPreviewScale::X(int layoutX) const {
    return Scaled(layoutX - GraphPreviewFrame.Left, BaseX, 8);
}
int GraphPreviewScale::Y(int layoutY) const {
    return Scaled(layoutY - GraphPreviewFrame.Top, BaseY, 16);
}
int GraphPreviewScale::Width() const {
    // The frame's right edge, counted from its left one: 234 - 136 = 98 pixels at base 8. The
    // height is 150 - 38 = 112 at base 16.
    return X(GraphPreviewFrame.Right);
}
int GraphPreviewScale::Height() const {
    return Y(GraphPreviewFrame.Bottom);
}

void DrawGraphPreview(Canvas& canvas, const GraphSetupCopy& settings, int left, int top,
                      const GraphPreviewScale& scale) {
    auto moveTo = [&](int x, int y) { canvas.MoveTo(left + scale.X(x), top + scale.Y(y)); };
    auto lineTo = [&](int x, int y) { canvas.LineTo(left + scale.X(x), top + scale.Y(y)); };

    canvas.SetDrawMode(DrawMode::Copy);
    canvas.SetBackgroundColour(settings.BackgroundColor); // the gaps of dots and dashes
    canvas.SetPen(Pen{PenStyle::Solid, 1, Rgb(0, 0, 0)});
    canvas.SetBrush(settings.BackgroundColor);
    canvas.Rectangle({left, top, left + scale.Width(), top + scale.Height()});

    canvas.SetPen(Pen{PenStyleFor(settings.MarkStyle), 1, settings.MarkLineColor});
    for (int y : {61, 83, 105, 127}) {
        moveTo(137, y);
        lineTo(233, y);
    }
    for (int x : {161, 185, 209}) {
        moveTo(x, 39);
        lineTo(x, 149);
    }

    // A sine of amplitude 30 across the frame.
    canvas.SetPen(Pen{PenStyle::Solid, 1, settings.ResultLineColor});
    moveTo(137, 105);
    for (int i = 0; i <= 96; ++i) {
        // The angle is i / 15 radians, so 96 steps reach 6.4, just over one full period. At i = 24
        // the sine of 1.6 is nearly 1 and y rounds to 30; it is subtracted from 105 because y
        // grows downwards, which puts the crest at 75.
        const Extended y = 30 * std::sin(static_cast<Extended>(i) / 15);
        lineTo(137 + i, 105 - static_cast<int>(nearest(y)));
    }

    canvas.SetPen(Pen{PenStyle::Solid, 1, settings.StartingLineColor});
    moveTo(137, 56);
    lineTo(185, 56);
    lineTo(185, 120);
    lineTo(233, 120);
}

GraphPreviewWidget::GraphPreviewWidget(QWidget* parent, const GraphPreviewScale& scale)
    : QWidget(parent), scale_(scale), image_(scale.Width(), scale.Height(), QImage::Format_RGB32) {
    setObjectName(QStringLiteral("GraphPreview"));
    setFixedSize(image_.size());
    // Mouse events pass through to whatever lies beneath the preview.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GraphPreviewWidget::Draw(const GraphSetupCopy& settings) {
    RasterCanvas canvas(image_);
    DrawGraphPreview(canvas, settings, 0, 0, scale_);
    drawn_ = true;
    ++drawCount_;
    // The picture stays in image_, so the repaint requested here, like later ones, only copies it.
    update();
}

void GraphPreviewWidget::paintEvent(QPaintEvent*) {
    // A new QImage has uninitialised pixels, so it must not be shown before the first Draw.
    if (!drawn_) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

} // namespace korvelin
