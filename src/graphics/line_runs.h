// Runs of line segments that join end to start, kept as the centres of the pixels they join:
// the vector canvases draw each run as one polyline instead of one line per segment.
#pragma once

#include <QPointF>
#include <vector>

namespace korvelin {

using LineRun = std::vector<QPointF>;

// The centre of pixel (x, y).
inline QPointF PixelCentre(int x, int y) {
    return {x + 0.5, y + 0.5};
}

// Appends `p` to `run`, replacing the last point when `p` carries on in its direction, so that
// a straight stretch keeps two points however many segments it was drawn in.
void ExtendRun(LineRun& run, QPointF p);

// The points of a thin (1 pixel) run as it is stroked with flat ends: it starts half a pixel
// before the centre of its first pixel and ends as far before the centre of its end point,
// which is thus left out as on the screen. A run has at least two distinct points.
LineRun ThinRunPoints(const LineRun& run);

} // namespace korvelin
