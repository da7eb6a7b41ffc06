// The plot of the main window: its rectangle, its scales, the frame with zero lines,
// partition lines and range labels, and the potential and conductance curves, all drawn
// through a Canvas.
//
// What this does not do: empty the status fields or show anything. Every paint makes the
// status values and picked points stale, so whoever calls Paint (the window's redraw) also
// empties TimeText, PotentialText, ConductanceText, SampleNumberText and ResultText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "graphics/canvas.h"
#include "numeric/real.h"

namespace korvelin {

// The three pens the window keeps for the plot and its marks, rebuilt whenever the graph
// settings change.
struct PlotPens {
    Pen Potential;   // solid, 1 pixel, StartingLineColor
    Pen Conductance; // solid, 1 pixel, ResultLineColor
    Pen Mark;        // MarkStyle, 1 pixel, MarkLineColor
};
PlotPens MakePlotPens(const GraphSettings& settings);

// The end of the last curve segment drawn, one for the whole program: the paint and the
// conductance run continue the same curve from it.
struct PlotState {
    std::int32_t PreviousX = 0;
    std::int32_t PreviousPotentialY = 0;
    std::int32_t PreviousConductanceY = 0;
};

// The filler strip that continues the tool-button row; it does not follow the window size.
inline constexpr Rect FillerStrip{480, 22, 1300, 47};

// What a paint covers: the window's client area, with the filler strip, or the plot alone as
// a figure, where the strip (a part of the window's tool-button row) is left out.
enum class PaintScope { Window, Figure };
// Curve coordinates are held within this distance of 0.
inline constexpr std::int32_t CurveCoordinateLimit = 30000;
// Range labels are padded with this many spaces on the side away from their alignment edge,
// so that a shorter label overwrites a longer one drawn before.
inline constexpr int LabelPadding = 13;

// The plot frame for a client area of `width` x `height` pixels: 70 from the left and top, 80
// from the right and 25 from the bottom, at least 100 wide at its right and 80 at its bottom.
void UpdatePlotRect(PlotView& document, int width, int height);

class CurveExtents;

// Scales, frame and both curves. The frame is drawn on the whole canvas, the curves within
// the plot rectangle; the canvas is left without a clip. A recording drawn by columns takes
// its columns' extremes from `extents`, built first where they are not built for its samples;
// without them, from extents built for this paint alone.
void Paint(Document& document, Canvas& canvas, const PlotPens& pens, PlotState& state,
           CurveExtents& extents, PaintScope scope = PaintScope::Window);
void Paint(Document& document, Canvas& canvas, const PlotPens& pens, PlotState& state,
           PaintScope scope = PaintScope::Window);

// Computes the three scales, draws the strip (in the window's scope), the frame, zero and partition
// lines and the six range labels, and forgets the picked points (their crosses are painted over).
// An axis without a valid range gets the scale 0: nothing that needs that scale is drawn.
void DrawFrame(Document& document, Canvas& canvas, PaintScope scope = PaintScope::Window);

// One step of a curve: maps the sample (each coordinate held within +-30000) and, unless
// CurveRestart is set (it is then cleared), joins the previous point to it with the potential
// pen and the conductance pen in the canvas's current draw mode. The point is always kept.
void DrawSampleSegment(Document& document, Canvas& canvas, const PlotPens& pens, PlotState& state,
                       Real time, Real potential, Real conductance);

// Whether a paint draws the curves a pixel column at a time: only a recording longer than an
// experiment data file holds is, so that every shorter one is drawn as it always was.
bool DrawsByColumns(const RecordingData& recording);

// The lowest and highest potential and conductance of every block of BlockSamples samples of
// one list of samples, so that the extremes of a column of thousands of samples come from a few
// blocks and the samples at its two ends, and a repaint reads thousands of values, not
// millions. They belong to the samples they were built from: whoever changes those samples in
// place calls Forget, and the next paint builds them afresh.
class CurveExtents {
public:
    static constexpr std::size_t BlockSamples = 128;
    struct Bounds {
        Real Low, High;
    };

    // Builds the blocks of `samples` unless they are built for this list and length already.
    void Keep(const std::vector<Sample>& samples);
    void Forget();
    // The extremes of samples [first, end) of the list they were built from; first < end.
    Bounds Potential(std::size_t first, std::size_t end) const;
    Bounds Conductance(std::size_t first, std::size_t end) const;

private:
    struct Block {
        Bounds Potential, Conductance;
    };
    template <Real Sample::*Value, Bounds Block::*Of>
    Bounds Span(std::size_t first, std::size_t end) const;

    const Sample* samples_ = nullptr;
    std::size_t count_ = 0;
    std::vector<Block> blocks_;
};

// The curves drawn one pixel column at a time: the samples go in with Add in their order, one
// after the other, and Finish draws the column still open. A column that holds one sample is
// drawn as DrawSampleSegment draws it; one that holds more gets the join from the previous
// column to its first sample and the line from its lowest to its highest value, and its last
// sample is where the join to the next column starts. So each column costs two comparisons a
// sample and a few lines, however many samples it holds.
class ColumnCurves {
public:
    ColumnCurves(Document& document, Canvas& canvas, const PlotPens& pens, PlotState& state)
        : document_(document), canvas_(canvas), pens_(pens), state_(state) {}
    ColumnCurves(const ColumnCurves&) = delete;
    ColumnCurves& operator=(const ColumnCurves&) = delete;

    void Add(std::size_t k);
    // The whole column that sample k opens, its extremes from `extents`; returns the first
    // sample beyond it.
    std::size_t AddColumn(std::size_t k, const CurveExtents& extents);
    void Finish();

private:
    // What one curve's values in the open column are: first, last, lowest, highest.
    struct Extent {
        Real First, Last, Low, High;
        void Start(Real value) { First = Last = Low = High = value; }
        void Take(Real value) {
            Last = value;
            Low = value.value() < Low.value() ? value : Low;
            High = value.value() > High.value() ? value : High;
        }
    };
    void Open(std::size_t k);
    std::size_t ColumnEnd(std::size_t k, std::int32_t x) const;
    void DrawColumn();
    void DrawCurve(std::string_view layer, const Pen& pen, std::int32_t previousY,
                   const Extent& extent, bool joined, std::int32_t (*map)(const Document&, Real));

    Document& document_;
    Canvas& canvas_;
    const PlotPens& pens_;
    PlotState& state_;
    bool open_ = false;
    std::size_t first_ = 0; // the open column's first sample
    std::size_t last_ = 0;  // its last sample so far
    std::size_t end_ = 0;   // the first sample beyond it
    std::int32_t x_ = 0;
    Extent potential_, conductance_;
};

} // namespace korvelin
