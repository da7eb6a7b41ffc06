// The plot frame: scales, filler strip, frame, zero lines, partition lines and range labels.
#include <string>

#include "interaction/plot_mapping.h"
#include "plot/plot.h"

namespace korvelin {
namespace {

// Computes the axis scales and draws all that lies behind the curves. DrawFrame is the entry: it
// derives the scales from PlotRect and the axis ranges, fills the plot background, draws grid and
// labels over it and finally drops the picked points. The order matters, since the grid finds its
// zero lines with the scales and the background fill would cover lines drawn earlier. An axis
// without a usable range carries the scale 0, which the grid tests before it looks for a zero.
constexpr Colour Black = Rgb(0, 0, 0);

// Pixels per base unit along `extent` pixels, or 0 when the axis has no valid range or the
// quotient is too large for a Real (a range only a few Reals wide).
Real ScaleFor(int extent, const AxisRange& range) {
    if (!HasValidRange(range)) {
        return Real();
    }
    // Subtracted as Extended, so the difference is not first rounded to a Real. 500 pixels over
    // -100 to 100 give 2.5 pixels per unit.
    const Extended span = Extended(range.Max) - Extended(range.Min);
    return Real::FromExtended(Extended(extent) / span).value_or(Real());
}

// Both vertical axes share the plot height but have their own scales. The results hold only for
// the present rectangle and ranges, so a change to either needs a new run.
void ComputeScales(Document& d) {
    const PlotRectangle& r = d.PlotRect;
    d.TimeScale = ScaleFor(r.Right - r.Left, d.TimeRange);
    d.PotentialScale = ScaleFor(r.Bottom - r.Top, d.PotentialRange);
    d.ConductanceScale = ScaleFor(r.Bottom - r.Top, d.ConductanceRange);
}

// Lines at origin + nearest(i x step) while they lie before `end`, then at origin - nearest(i x
// step) while they lie after `start`; `draw` gets each position. The origin itself gets none.
template <typename DrawLine>
void DrawPartitions(std::int64_t origin, std::int64_t start, std::int64_t end, Real step,
                    DrawLine draw) {
    // A step of 0 would leave the position at the origin for ever, and the loops below would not
    // end.
    if (!(step > 0)) {
        return;
    }
    for (std::int64_t i = 1;; ++i) {
        // Multiplied afresh for each line, so rounding errors do not add up. From origin 70 with
        // step 85 and end 920 the lines fall at 155, 240 and so on to 835; the next would hit 920
        // and stops the loop.
        const std::int64_t at = origin + nearest(Extended(i) * Extended(step));
        if (at >= end) {
            break;
        }
        draw(static_cast<int>(at));
    }
    // Draws something only if the origin lies inside the plot; from the left or top edge the first
    // position is already out.
    for (std::int64_t i = 1;; ++i) {
        const std::int64_t at = origin - nearest(Extended(i) * Extended(step));
        if (at <= start) {
            break;
        }
        draw(static_cast<int>(at));
    }
}

void DrawGrid(const Document& d, Canvas& canvas) {
    canvas.SetLayer("grid");
    const PlotRectangle& r = d.PlotRect;
    const Pen zeroPen{PenStyle::Solid, 1, d.GraphSettings.MarkLineColor};
    const Pen partitionPen{PenStyleFor(UsableMarkStyle(d.GraphSettings)), 1,
                           d.GraphSettings.MarkLineColor};
    // Kept as Extended so that the divisions below keep their fraction: 505 pixels in 10 parts
    // give steps of 50.5.
    const Extended parts = UsableAxisParts(d.GraphSettings);

    // Without a scale there is no zero to find: the partitions start at the edge.
    std::int64_t xg = r.Left;
    if (d.TimeScale != 0) {
        // With a minimum of -100 and 4.25 pixels per unit, time 0 lies 425 pixels right of the
        // left edge.
        const std::int32_t x0 =
            Offset(r.Left, Extended(d.TimeRange.Min) * Extended(d.TimeScale), -1);
        // A zero exactly on an edge gets no line of its own, since the frame's outline runs there,
        // but the wider test below still takes it as the origin of the partitions.
        if (r.Left < x0 && x0 < r.Right) {
            canvas.SetPen(zeroPen);
            canvas.MoveTo(x0, r.Top);
            canvas.LineTo(x0, r.Bottom);
        }
        if (x0 >= r.Left && x0 <= r.Right) {
            xg = x0;
        }
    }
    std::int64_t yg = r.Top;
    // The horizontal zero line and the partitions follow the potential axis alone; conductance has
    // no zero line here.
    if (d.PotentialScale != 0) {
        // The sign is the opposite of the time axis, because y grows downwards: with a minimum of
        // -80 and scale 2.5, zero lies 200 pixels above the bottom.
        const std::int32_t y0 =
            Offset(r.Bottom, Extended(d.PotentialRange.Min) * Extended(d.PotentialScale), +1);
        if (r.Top < y0 && y0 < r.Bottom) {
            canvas.SetPen(zeroPen);
            canvas.MoveTo(r.Left, y0);
            canvas.LineTo(r.Right, y0);
        }
        if (y0 >= r.Top && y0 <= r.Bottom) {
            yg = y0;
        }
    }

    canvas.SetPen(partitionPen);
    // The spacing is a share of the plot's pixels, not of the axis range, so the lines need not
    // fall on round values.
    DrawPartitions(xg, r.Left, r.Right, Real::Make((r.Right - r.Left) / parts), [&](int x) {
        canvas.MoveTo(x, r.Top);
        canvas.LineTo(x, r.Bottom);
    });
    DrawPartitions(yg, r.Top, r.Bottom, Real::Make((r.Bottom - r.Top) / parts), [&](int y) {
        canvas.MoveTo(r.Left, y);
        canvas.LineTo(r.Right, y);
    });
}

void DrawLabel(Canvas& canvas, const Rect& rect, std::string_view text, TextAlign align) {
    // For a left-aligned label the 13 spaces follow the text, otherwise they precede it, so the
    // text keeps its place at the aligned edge.
    const std::string padding(LabelPadding, ' ');
    std::string label;
    if (align == TextAlign::Left) {
        label.append(text).append(padding);
    } else {
        label.append(padding).append(text);
    }
    canvas.DrawText(rect, label, TextFormat{align, false, true, 0});
}

void DrawLabels(const Document& d, Canvas& canvas) {
    const int left = d.PlotRect.Left;
    const int top = d.PlotRect.Top;
    const int right = d.PlotRect.Right;
    const int bottom = d.PlotRect.Bottom;
    canvas.SetLayer("labels");
    // Replaces the plot background colour that DrawFrame set for the gaps of the partition lines,
    // so the labels have to come after the grid.
    canvas.SetBackgroundColour(canvas.System(SystemColour::Window));
    canvas.SetDefaultFont();
    canvas.SetTextColour(Black);
    // The labels show the range texts and test no scale, so they appear even for an axis that has
    // no curve.
    const auto& time = d.TimeRangeText();
    const auto& potential = d.PotentialRangeText();
    const auto& conductance = d.ConductanceRangeText();
    DrawLabel(canvas, {left, bottom, left + 60, bottom + 20}, time.Min.View(), TextAlign::Left);
    DrawLabel(canvas, {right - 60, bottom, right, bottom + 20}, time.Max.View(), TextAlign::Right);
    // The boxes at the sides reach 10 pixels above and below the plot's edge, which centres them
    // on the height of the value they name; maxima stand at the top.
    DrawLabel(canvas, {0, bottom - 10, left - 2, bottom + 10}, potential.Min.View(),
              TextAlign::Right);
    DrawLabel(canvas, {0, top - 10, left - 2, top + 10}, potential.Max.View(), TextAlign::Right);
    DrawLabel(canvas, {right + 2, top - 10, right + 96, top + 10}, conductance.Max.View(),
              TextAlign::Left);
    DrawLabel(canvas, {right + 2, bottom - 10, right + 96, bottom + 10}, conductance.Min.View(),
              TextAlign::Left);
}

// Coordinates and flags are reset together. The value -1 lies outside the plot, whose rectangle
// starts at 70.
void ForgetPicks(PlotView& d) {
    d.FirstMark.X = -1;
    d.FirstMark.PotY = -1;
    d.SecondMark.X = -1;
    d.SecondMark.PotY = -1;
    d.FirstPicked = false;
    d.SecondPicked = false;
}

} // namespace

void DrawFrame(Document& document, Canvas& canvas, PaintScope scope) {
    // Must come first: DrawGrid and, after this call, the curves use these scales.
    ComputeScales(document);
    const PlotRectangle& r = document.PlotRect;
    // A clip left from earlier drawing could cut off the strip and the labels, which lie outside
    // the plot.
    canvas.ResetClip();
    canvas.SetDrawMode(DrawMode::Copy);
    // The gaps of dashed and dotted partition lines show the plot background.
    canvas.SetBackgroundColour(document.GraphSettings.BackgroundColor);
    // This pen outlines both the strip and the frame; DrawGrid then sets pens of its own.
    canvas.SetPen(Pen{PenStyle::Solid, 1, Black});
    if (scope == PaintScope::Window) {
        canvas.SetBrush(canvas.System(SystemColour::ButtonFace));
        canvas.Rectangle(FillerStrip);
    }
    canvas.SetLayer("frame");
    canvas.SetBrush(document.GraphSettings.BackgroundColor);
    canvas.Rectangle(Rect{r.Left, r.Top, r.Right, r.Bottom});
    DrawGrid(document, canvas);
    DrawLabels(document, canvas);
    ForgetPicks(document);
}

} // namespace korvelin
