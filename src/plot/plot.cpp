// The plot: its rectangle, its pens, the paint and the curve segments.
#include "plot/plot.h"

#include <algorithm>

#include "interaction/plot_mapping.h"

namespace korvelin {
namespace {

// Draws the two curves over the frame and sets the plot rectangle. Paint lets DrawFrame compute
// the scales, clips to the rectangle and then takes one of two paths: sample by sample through
// DrawSampleSegment, or, for long recordings, through ColumnCurves, which folds a pixel column
// into a few lines using the extremes from CurveExtents. Both paths share CurveRestart, which says
// that the next point has no predecessor, and PlotState, which holds the point the next line
// starts from. Samples can be mapped only after DrawFrame has set the scales for the current
// rectangle.
std::int16_t ClampToInt16(int v) {
    return static_cast<std::int16_t>(std::clamp(v, INT16_MIN, INT16_MAX));
}

// Each coordinate is held on its own, so 45000 becomes 30000 and a line to such a far point
// changes its slope.
std::int32_t ClampCurve(std::int32_t v) {
    return std::clamp(v, -CurveCoordinateLimit, CurveCoordinateLimit);
}

} // namespace

PlotPens MakePlotPens(const GraphSettings& settings) {
    // The pens are given by position, in the member order Potential, Conductance, Mark; two
    // swapped entries would still compile.
    return PlotPens{
        Pen{PenStyle::Solid, 1, settings.StartingLineColor},
        Pen{PenStyle::Solid, 1, settings.ResultLineColor},
        Pen{PenStyleFor(UsableMarkStyle(settings)), 1, settings.MarkLineColor},
    };
}

// A client area of 1000 x 600 gives Right 920 and Bottom 575; a tiny one still gives 100 and 80,
// so the plot keeps a positive width and height. The scales still fit the old rectangle until
// DrawFrame runs again.
void UpdatePlotRect(PlotView& document, int width, int height) {
    PlotRectangle& r = document.PlotRect;
    r.Left = 70;
    r.Top = 70;
    r.Right = ClampToInt16(std::max(width - 80, 100));
    r.Bottom = ClampToInt16(std::max(height - 25, 80));
}

void Paint(Document& document, Canvas& canvas, const PlotPens& pens, PlotState& state,
           PaintScope scope) {
    // These extents start empty and end with the call, so a recording drawn by columns has all its
    // blocks built again on each such paint.
    CurveExtents extents;
    Paint(document, canvas, pens, state, extents, scope);
}

void Paint(Document& document, Canvas& canvas, const PlotPens& pens, PlotState& state,
           CurveExtents& extents, PaintScope scope) {
    // Without this the first sample would be joined to the point that an earlier paint left in
    // PlotState.
    document.CurveRestart = true;
    DrawFrame(document, canvas, scope);
    const PlotRectangle& r = document.PlotRect;
    // Clipped only now, because the strip and the labels of DrawFrame lie outside the rectangle.
    canvas.IntersectClip(Rect{r.Left, r.Top, r.Right, r.Bottom});
    if (DrawsByColumns(document)) {
        // Must come before the first AddColumn, which reads the samples and blocks remembered
        // here.
        extents.Keep(document.Samples);
        ColumnCurves columns(document, canvas, pens, state);
        for (std::size_t k = 0; k < document.Length();) {
            // The returned index is at least k + 1, so the loop ends.
            k = columns.AddColumn(k, extents);
        }
        // AddColumn draws the column before its own, so the last one is still waiting here.
        columns.Finish();
    } else {
        for (const Sample& s : document.Samples) {
            DrawSampleSegment(document, canvas, pens, state, s.Time, s.Potential, s.Conductance);
        }
    }
    // The next segment drawn after the paint starts a new curve instead of continuing from the
    // last sample.
    document.CurveRestart = true;
    canvas.ResetClip();
}

void DrawSampleSegment(Document& document, Canvas& canvas, const PlotPens& pens, PlotState& state,
                       Real time, Real potential, Real conductance) {
    const std::int32_t x = ClampCurve(MapTime(document, time));
    const std::int32_t potentialY = ClampCurve(MapPotential(document, potential));
    const std::int32_t conductanceY = ClampCurve(MapConductance(document, conductance));
    // The first point after a restart draws nothing and is only remembered below, as the start of
    // the next segment.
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
    // Stored after both curves are drawn, since both start from the same old PreviousX.
    state.PreviousX = x;
    state.PreviousPotentialY = potentialY;
    state.PreviousConductanceY = conductanceY;
}

bool DrawsByColumns(const RecordingData& recording) {
    // A recording of exactly MaxSamples samples still goes sample by sample.
    return recording.Length() > static_cast<std::size_t>(MaxSamples);
}

void CurveExtents::Keep(const std::vector<Sample>& samples) {
    // Compares only address and length, which makes a repaint cheap but cannot notice values
    // changed in place.
    if (samples_ == samples.data() && count_ == samples.size()) {
        return;
    }
    blocks_.clear();
    // Rounded up for a short last block: 300 samples need (300 + 127) / 128 = 3 blocks, the last
    // with 44 samples.
    blocks_.reserve((samples.size() + BlockSamples - 1) / BlockSamples);
    for (std::size_t first = 0; first < samples.size(); first += BlockSamples) {
        const Sample& s = samples[first];
        Block block{{s.Potential, s.Potential}, {s.Conductance, s.Conductance}};
        const std::size_t end = std::min(samples.size(), first + BlockSamples);
        for (std::size_t k = first + 1; k < end; ++k) {
            const double potential = samples[k].Potential.value();
            const double conductance = samples[k].Conductance.value();
            // Low and High start equal, so a value below Low cannot also be above High and one
            // branch is enough.
            if (potential < block.Potential.Low.value()) {
                block.Potential.Low = samples[k].Potential;
            } else if (potential > block.Potential.High.value()) {
                block.Potential.High = samples[k].Potential;
            }
            if (conductance < block.Conductance.Low.value()) {
                block.Conductance.Low = samples[k].Conductance;
            } else if (conductance > block.Conductance.High.value()) {
                block.Conductance.High = samples[k].Conductance;
            }
        }
        blocks_.push_back(block);
    }
    // The list is only pointed to, not owned; it must stay alive and in place while extremes are
    // asked for.
    samples_ = samples.data();
    count_ = samples.size();
}

// After this no extremes may be asked for until Keep has run again, as Span would read through the
// null pointer.
void CurveExtents::Forget() {
    samples_ = nullptr;
    count_ = 0;
    blocks_.clear();
}

CurveExtents::Bounds CurveExtents::Potential(std::size_t first, std::size_t end) const {
    // The two member pointers must name the same quantity, one in the sample and one in the block.
    return Span<&Sample::Potential, &Block::Potential>(first, end);
}

CurveExtents::Bounds CurveExtents::Conductance(std::size_t first, std::size_t end) const {
    return Span<&Sample::Conductance, &Block::Conductance>(first, end);
}

// The samples before the first whole block and after the last are taken one by one.
template <Real Sample::*Value, CurveExtents::Bounds CurveExtents::Block::*Of>
CurveExtents::Bounds CurveExtents::Span(std::size_t first, std::size_t end) const {
    // For samples 100 to 599 (end 600), 101 to 127 are read singly, blocks 1 to 3 cover 128 to
    // 511, and 512 to 599 are read singly again. A range inside one block, such as 130 to 139,
    // never gets past the first loop.
    Bounds bounds{samples_[first].*Value, samples_[first].*Value};
    const auto take = [&bounds](const Bounds& more) {
        if (more.Low.value() < bounds.Low.value()) {
            bounds.Low = more.Low;
        }
        if (more.High.value() > bounds.High.value()) {
            bounds.High = more.High;
        }
    };
    // The first sample is already in the bounds, so a range starting at a block boundary reads
    // that whole block singly.
    std::size_t k = first + 1;
    for (; k < end && k % BlockSamples != 0; ++k) {
        take({samples_[k].*Value, samples_[k].*Value});
    }
    // A block counts only if it ends within the range; otherwise values of later columns would
    // slip in.
    for (; k + BlockSamples <= end; k += BlockSamples) {
        take(blocks_[k / BlockSamples].*Of);
    }
    for (; k < end; ++k) {
        take({samples_[k].*Value, samples_[k].*Value});
    }
    return bounds;
}

void ColumnCurves::Add(std::size_t k) {
    const Sample& s = document_.Samples[k];
    // The open_ test is needed because end_ keeps its old value after Finish.
    if (open_ && k < end_) {
        last_ = k;
        potential_.Take(s.Potential);
        conductance_.Take(s.Conductance);
        return;
    }
    // Finish has to come first: Open overwrites the indices, x_ and values of the column still to
    // be drawn.
    Finish();
    Open(k);
}

std::size_t ColumnCurves::AddColumn(std::size_t k, const CurveExtents& extents) {
    Finish();
    Open(k);
    // Open has set end_ and both First values; the rest is filled in here without visiting every
    // sample. The column stays open until the next AddColumn or Finish draws it.
    last_ = end_ - 1;
    const Sample& s = document_.Samples[last_];
    const CurveExtents::Bounds potential = extents.Potential(k, end_);
    const CurveExtents::Bounds conductance = extents.Conductance(k, end_);
    potential_ = {potential_.First, s.Potential, potential.Low, potential.High};
    conductance_ = {conductance_.First, s.Conductance, conductance.Low, conductance.High};
    return end_;
}

void ColumnCurves::Open(std::size_t k) {
    const Sample& s = document_.Samples[k];
    open_ = true;
    first_ = last_ = k;
    x_ = ClampCurve(MapTime(document_, s.Time));
    // Needs x_ from the line above, as the column is the run of samples that map to it.
    end_ = ColumnEnd(k, x_);
    potential_.Start(s.Potential);
    conductance_.Start(s.Conductance);
}

void ColumnCurves::Finish() {
    // Lets Add and AddColumn call this before any column exists, and makes a second call harmless.
    if (!open_) {
        return;
    }
    open_ = false;
    if (first_ == last_) {
        const Sample& s = document_.Samples[first_];
        DrawSampleSegment(document_, canvas_, pens_, state_, s.Time, s.Potential, s.Conductance);
    } else {
        DrawColumn();
    }
}

// The times never go backwards and the mapping keeps their order, so the samples of one column
// follow each other: the end is found by doubling the distance, then halving it.
std::size_t ColumnCurves::ColumnEnd(std::size_t k, std::int32_t x) const {
    const std::size_t count = document_.Length();
    const auto inColumn = [&](std::size_t j) {
        return ClampCurve(MapTime(document_, document_.Samples[j].Time)) == x;
    };
    std::size_t inside = k; // a sample known to lie in the column
    std::size_t step = 1;
    // Comparing with the remaining distance keeps the index below count. For a column of samples
    // 1000 to 1009 in a long recording, 1001, 1003 and 1007 lie inside and 1015 does not; the
    // halving then tries 1011, 1009 and 1010, and returns 1010.
    while (step < count - inside && inColumn(inside + step)) {
        inside += step;
        step *= 2;
    }
    // May equal count, which is never read: the middle is always below beyond.
    std::size_t beyond = std::min(count, inside + step); // the first not known to lie in it
    while (beyond - inside > 1) {
        const std::size_t middle = inside + (beyond - inside) / 2;
        (inColumn(middle) ? inside : beyond) = middle;
    }
    return beyond;
}

void ColumnCurves::DrawColumn() {
    // Read before the flag is cleared, so that the first column after a restart gets its vertical
    // line but no join.
    const bool joined = !document_.CurveRestart;
    document_.CurveRestart = false;
    if (document_.TimeScale != 0) {
        if (document_.PotentialScale != 0) {
            DrawCurve("potential", pens_.Potential, state_.PreviousPotentialY, potential_, joined,
                      MapPotential);
        }
        if (document_.ConductanceScale != 0) {
            DrawCurve("conductance", pens_.Conductance, state_.PreviousConductanceY, conductance_,
                      joined, MapConductance);
        }
    }
    // Updated last, because DrawCurve takes the start of both joins from PreviousX.
    state_.PreviousX = x_;
    state_.PreviousPotentialY = ClampCurve(MapPotential(document_, potential_.Last));
    state_.PreviousConductanceY = ClampCurve(MapConductance(document_, conductance_.Last));
}

void ColumnCurves::DrawCurve(std::string_view layer, const Pen& pen, std::int32_t previousY,
                             const Extent& extent, bool joined,
                             std::int32_t (*map)(const Document&, Real)) {
    canvas_.SetLayer(layer);
    canvas_.SetPen(pen);
    if (joined) {
        canvas_.MoveTo(state_.PreviousX, previousY);
        canvas_.LineTo(x_, ClampCurve(map(document_, extent.First)));
    }
    // The screen's y grows downwards, so the lowest value usually has the larger y; min and max
    // below put the ends in order.
    const std::int32_t low = ClampCurve(map(document_, extent.Low));
    const std::int32_t high = ClampCurve(map(document_, extent.High));
    // A line leaves out its end: the one beyond the column's last pixel.
    canvas_.MoveTo(x_, std::min(low, high));
    // With y from 250 to 300 the line runs to 301 and colours 250 to 300; a flat column at 250
    // still gets its one pixel.
    canvas_.LineTo(x_, std::max(low, high) + 1);
}

} // namespace korvelin
