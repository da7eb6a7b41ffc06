// The graph setup dialog's preview: a small plot in the chosen mark type and colours, and the
// widget that shows it in the dialog.
#pragma once

#include <QImage>
#include <QWidget>

#include "document/dialog_rules.h"
#include "graphics/canvas.h"

namespace korvelin {

// The preview is laid out in the pixels of a dialog whose font has base units 8 and 16, that
// is two pixels per dialog unit: its frame runs from (136, 38) to (234, 150) there, in the left
// part of the "Colors" box. A dialog with another font maps these pixels by its own base units,
// so the preview keeps its place in the box; lines stay one pixel wide.
struct GraphPreviewScale {
    int BaseX = 8;
    int BaseY = 16;

    // A layout pixel, counted from the frame's top-left corner, in the dialog's pixels.
    int X(int layoutX) const;
    int Y(int layoutY) const;
    int Width() const; // of the whole preview, its frame included
    int Height() const;
};

inline constexpr Rect GraphPreviewFrame{136, 38, 234, 150}; // in layout pixels

// Draws the preview with its frame's top-left corner at (left, top): the frame in the
// background colour, the partition grid in the mark type and mark-line colour, a sine in the
// result-line colour and a step in the starting-line colour.
void DrawGraphPreview(Canvas& canvas, const GraphSetupCopy& settings, int left, int top,
                      const GraphPreviewScale& scale = {});

// A child of the dialog covering the preview. It shows nothing until Draw is called the first
// time; after that it shows the picture last drawn.
class GraphPreviewWidget final : public QWidget {
public:
    GraphPreviewWidget(QWidget* parent, const GraphPreviewScale& scale);

    void Draw(const GraphSetupCopy& settings);
    bool Drawn() const { return drawn_; }
    const QImage& Image() const { return image_; }
    int DrawCount() const { return drawCount_; }
    const GraphPreviewScale& Scale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GraphPreviewScale scale_;
    QImage image_;
    bool drawn_ = false;
    int drawCount_ = 0;
};

} // namespace korvelin
