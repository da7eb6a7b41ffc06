// LeftButtonDown: the plain click, Shift+click and Ctrl+click in the plot, in their order of
// steps, with the drawing and the status row left to a PickingView.
#pragma once

#include <cstdint>
#include <string_view>

#include "document/document.h"
#include "evaluation/conductance.h"
#include "interaction/picking.h"
#include "interaction/shown_result.h"

namespace korvelin {

// What the window does for a click. The core decides what is picked, which crosses are
// inverted and which evaluation runs; the view draws and shows.
class PickingView {
public:
    virtual ~PickingView() = default;
    // Draws the cross of `mark` in the inverting mode, clipped to PlotRect (right and bottom
    // edges excluded): 20-pixel strokes around (X, PotY), 12-pixel ones around (X, CondY).
    // Drawing the same mark twice restores the surface.
    virtual void InvertPointMark(const PointMark& mark) = 0;
    virtual void ShowPointValues(const PointValueTexts& texts) = 0;
    virtual void SetResultText(std::string_view ansiText) = 0; // Windows ANSI: "±" is 0xB1
    virtual void SetModeText(std::string_view text) = 0;
    virtual void SetWaitCursor(bool wait) = 0; // the wait cursor, or back to the arrow
    // Repaints the whole plot at once; the paint forgets the picked points (both marks at
    // X = PotY = -1, FirstPicked and SecondPicked cleared) and empties the value fields.
    virtual void RedrawNow() = 0;
    // The observer of a Ctrl+click's conductance run: draws each new segment, reports Esc.
    virtual ConductanceObserver& ConductanceDrawing() = 0;
    // Once per click that showed a result, after everything of it is shown: a sample, the
    // averages, a Fourier analysis, or a Ctrl+click's run. Nothing by default.
    virtual void ResultShown(const ShownResult&) {}
};

struct ClickKeys {
    bool Shift = false; // held at the moment the handler runs
    bool Ctrl = false;
};

// What a Ctrl+click computes once its point is picked: AnalysisPickIndex becomes `pick`, the
// reference table is built at it and the conductance of every sample follows (whatever the
// table build did). The window then sets CurveRestart for the next segment.
struct ConductanceEvaluation {
    bool TableBuilt = false;
    ConductanceRunResult Run;
};
ConductanceEvaluation EvaluateConductanceAt(Measurement& doc, int pick,
                                            ConductanceObserver& observer);

// The left button went down at (x, y) in client pixels. Nothing happens for an empty
// document or a point not strictly inside the frame. With a first point marked and Shift
// held, the click picks the second point and, when it differs from the first, runs the
// evaluation of EvaluationOption (averages or Fourier; another value runs none). Otherwise
// it picks the first point, and with Ctrl held then builds the reference table at it and
// computes the conductance (a Ctrl+Shift+click with a first point is a second pick).
void LeftButtonDown(Document& doc, int x, int y, ClickKeys keys, PickingView& view);

} // namespace korvelin
