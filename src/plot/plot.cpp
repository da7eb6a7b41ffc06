// The plot: its rectangle, its pens, the paint and the curve segments.
#include "plot/plot.h"

#include <algorithm>

#include "interaction/plot_mapping.h"

namespace korvelin {
namespace {

std::int16_t ClampToInt16(int v) {
    return static_cast<std::int16_t>(std::clamp(v, INT16_MIN, INT16_MAX));
}

std::int32_t ClampCurve(std::int32_t v) {
    return std::clamp(v, -CurveCoordinateLimit, CurveCoordinateLimit);
}

} // namespace

PlotPens MakePlotPens(const GraphSettings& settings) {
    return PlotPens{
        Pen{PenStyle::Solid, 1, settings.StartingLineColor},
        Pen{PenStyle::Solid, 1, settings.ResultLineColor},
        Pen{PenStyleFor(UsableMarkStyle(settings)), 1, settings.MarkLineColor},
    };
}

void UpdatePlotRect(PlotView& document, int width, int height) {
    PlotRectangle& r = document.PlotRect;
    r.Left = 70;
    r.Top = 70;
    r.Right = ClampToInt16(std::max(width - 80, 100));
    r.Bottom = ClampToInt16(std::max(height - 25, 80));
}

void Paint(Document& document, Canvas& canvas, const PlotPens& pens, PlotState& state,
           PaintScope scope) {
    document.CurveRestart = true;
    DrawFrame(document, canvas, scope);
    const PlotRectangle& r = document.PlotRect;
    canvas.IntersectClip(Rect{r.Left, r.Top, r.Right, r.Bottom});
    for (const Sample& s : document.Samples) {
        DrawSampleSegment(document, canvas, pens, state, s.Time, s.Potential, s.Conductance);
    }
    document.CurveRestart = true;
    canvas.ResetClip();
}

void DrawSampleSegment(Document& document, Canvas& canvas, const PlotPens& pens, PlotState& state,
                       Real time, Real potential, Real conductance) {
    const std::int32_t x = ClampCurve(MapTime(document, time));
    const std::int32_t potentialY = ClampCurve(MapPotential(document, potential));
    const std::int32_t conductanceY = ClampCurve(MapConductance(document, conductance));
    if (document.CurveRestart) {
        document.CurveRestart = false;
    } else if (document.TimeScale != 0) {
        // An axis without a scale (its range never parsed) has no curve.
        if (document.PotentialScale != 0) {
            canvas.SetLayer("potential");
            canvas.SetPen(pens.Potential);
            canvas.MoveTo(state.PreviousX, state.PreviousPotentialY);
            canvas.LineTo(x, potentialY);
        }
        if (document.ConductanceScale != 0) {
            canvas.SetLayer("conductance");
            canvas.SetPen(pens.Conductance);
            canvas.MoveTo(state.PreviousX, state.PreviousConductanceY);
            canvas.LineTo(x, conductanceY);
        }
    }
    state.PreviousX = x;
    state.PreviousPotentialY = potentialY;
    state.PreviousConductanceY = conductanceY;
}

} // namespace korvelin
