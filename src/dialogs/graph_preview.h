// The graph setup dialog's preview: a small plot in the chosen mark type and colours, drawn in
// pixels, and the widget that shows it in the dialog.
#pragma once

#include <QImage>
#include <QWidget>

#include "document/dialog_rules.h"
#include "platform/canvas.h"

namespace korvelin {

// The preview's frame in pixels; everything else is drawn inside it.
inline constexpr Rect GraphPreviewFrame{136, 38, 234, 150};

// Draws the preview with its frame's top-left corner at (left, top): the frame in the
// background colour, the partition grid in the mark type and mark-line colour, a sine in the
// result-line colour and a step in the starting-line colour.
void DrawGraphPreview(Canvas& canvas, const GraphSetupCopy& settings, int left, int top);

// A child of the dialog covering the preview's frame. It shows nothing until Draw is called
// the first time; after that it shows the picture last drawn.
class GraphPreviewWidget final : public QWidget {
public:
    explicit GraphPreviewWidget(QWidget* parent);

    void Draw(const GraphSetupCopy& settings);
    bool Drawn() const { return drawn_; }
    const QImage& Image() const { return image_; }
    int DrawCount() const { return drawCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    bool drawn_ = false;
    int drawCount_ = 0;
};

} // namespace korvelin
