// Runs of line segments that join end to start, for the vector canvases.
#include "graphics/line_runs.h"

#include <QLineF>

namespace korvelin {
namespace {

// A point half a pixel from `from` towards `towards`.
QPointF HalfPixelToward(QPointF from, QPointF towards) {
    return from + (towards - from) / QLineF(from, towards).length() * 0.5;
}

} // namespace

void ExtendRun(LineRun& run, QPointF p) {
    const std::size_t n = run.size();
    if (n >= 2) {
        const QPointF a = run[n - 2];
        const QPointF b = run[n - 1];
        const qreal cross = (b.x() - a.x()) * (p.y() - b.y()) - (b.y() - a.y()) * (p.x() - b.x());
        const qreal dot = (b.x() - a.x()) * (p.x() - b.x()) + (b.y() - a.y()) * (p.y() - b.y());
        if (cross == 0 && dot > 0) {
            run[n - 1] = p;
            return;
        }
    }
    run.push_back(p);
}

LineRun ThinRunPoints(const LineRun& run) {
    LineRun points = run;
    const std::size_t n = run.size();
    if (n < 2) {
        return points;
    }
    points[0] = run[0] - (HalfPixelToward(run[0], run[1]) - run[0]);
    points[n - 1] = HalfPixelToward(run[n - 1], run[n - 2]);
    return points;
}

} // namespace korvelin
