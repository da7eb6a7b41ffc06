// The graph setup dialog's preview.
#include "dialogs/graph_preview.h"

#include <QPainter>

#include <cmath>

#include "numeric/extended.h"
#include "platform/raster_canvas.h"

namespace korvelin {

void DrawGraphPreview(Canvas& canvas, const GraphSetupCopy& settings, int left, int top) {
    // Offsets from the frame's own pixel position to where it is drawn.
    const int dx = left - GraphPreviewFrame.Left;
    const int dy = top - GraphPreviewFrame.Top;
    auto line = [&](int x0, int y0, int x1, int y1) {
        canvas.MoveTo(x0 + dx, y0 + dy);
        canvas.LineTo(x1 + dx, y1 + dy);
    };

    canvas.SetDrawMode(DrawMode::Copy);
    canvas.SetBackgroundColour(settings.BackgroundColor); // the gaps of dots and dashes
    canvas.SetPen(Pen{PenStyle::Solid, 1, Rgb(0, 0, 0)});
    canvas.SetBrush(settings.BackgroundColor);
    canvas.Rectangle({GraphPreviewFrame.Left + dx, GraphPreviewFrame.Top + dy,
                      GraphPreviewFrame.Right + dx, GraphPreviewFrame.Bottom + dy});

    canvas.SetPen(Pen{PenStyleFor(settings.MarkStyle), 1, settings.MarkLineColor});
    for (int y : {61, 83, 105, 127}) {
        line(137, y, 233, y);
    }
    for (int x : {161, 185, 209}) {
        line(x, 39, x, 149);
    }

    canvas.SetPen(Pen{PenStyle::Solid, 1, settings.ResultLineColor});
    canvas.MoveTo(137 + dx, 105 + dy);
    for (int i = 0; i <= 96; ++i) {
        const Extended y = 30 * std::sin(static_cast<Extended>(i) / 15);
        canvas.LineTo(137 + i + dx, 105 - static_cast<int>(nearest(y)) + dy);
    }

    canvas.SetPen(Pen{PenStyle::Solid, 1, settings.StartingLineColor});
    canvas.MoveTo(137 + dx, 56 + dy);
    canvas.LineTo(185 + dx, 56 + dy);
    canvas.LineTo(185 + dx, 120 + dy);
    canvas.LineTo(233 + dx, 120 + dy);
}

GraphPreviewWidget::GraphPreviewWidget(QWidget* parent)
    : QWidget(parent),
      image_(GraphPreviewFrame.Right - GraphPreviewFrame.Left,
             GraphPreviewFrame.Bottom - GraphPreviewFrame.Top, QImage::Format_RGB32) {
    setObjectName(QStringLiteral("GraphPreview"));
    setFixedSize(image_.size());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GraphPreviewWidget::Draw(const GraphSetupCopy& settings) {
    RasterCanvas canvas(image_);
    DrawGraphPreview(canvas, settings, 0, 0);
    drawn_ = true;
    ++drawCount_;
    update();
}

void GraphPreviewWidget::paintEvent(QPaintEvent*) {
    if (!drawn_) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

} // namespace korvelin
