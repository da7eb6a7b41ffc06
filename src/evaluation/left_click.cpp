// LeftButtonDown: the second-point and first-point paths and the evaluations they start.
#include "evaluation/left_click.h"

#include <optional>
#include <string>
#include <vector>

#include "document/plot_mapping.h"
#include "evaluation/averages.h"
#include "evaluation/fourier.h"
#include "evaluation/reference_table.h"

namespace korvelin {
namespace {

// Turns a click in the plot into a picked sample and starts the evaluation that goes with it.
// LeftButtonDown drops clicks that miss the plot or find no samples, then takes the second-point
// path or the first-point path. Pick indices, marks and the Picked flags stay in the document, so
// a later click can take away what an earlier one drew. The evaluations read the indices from
// there, so a pick must be stored before its evaluation starts.
void RunAverages(Document& doc, PickingView& view) {
    view.SetModeText("Average");
    const std::optional<std::string> text =
        ComputeAverages(doc, doc.FirstPickIndex, doc.SecondPickIndex);
    view.SetResultText(text.value_or(std::string()));
    view.SetModeText("");
}

void RunFourier(Document& doc, PickingView& view) {
    view.SetModeText("Fourier");
    const std::vector<std::string> texts =
        ComputeFourier(doc, doc.FirstPickIndex, doc.SecondPickIndex);
    view.SetModeText("");
    view.RedrawNow();
    for (const std::string& text : texts) {
        view.SetResultText(text);
    }
}

void PickSecondPoint(Document& doc, int x, PickingView& view) {
    // Inverting a mark a second time removes it, so this must come before SecondMark is
    // overwritten.
    if (doc.SecondPicked) {
        view.InvertPointMark(doc.SecondMark);
    }
    doc.SecondPickIndex = static_cast<std::int16_t>(PickSample(doc, x));
    doc.SecondMark = MarkFor(doc, doc.Samples[doc.SecondPickIndex]);
    view.InvertPointMark(doc.SecondMark);
    view.ShowPointValues(PointValues(doc, doc.SecondPickIndex));
    // Picking the first point's own sample again starts no evaluation, yet it still counts as a
    // second pick.
    if (doc.SecondPickIndex != doc.FirstPickIndex) {
        if (doc.GraphSettings.EvaluationOption == EvaluateAverages) {
            RunAverages(doc, view);
        } else if (doc.GraphSettings.EvaluationOption == EvaluateFourier) {
            RunFourier(doc, view);
        }
    }
    doc.SecondPicked = true;
}

void EvaluateConductance(Document& doc, PickingView& view) {
    view.SetWaitCursor(true);
    view.SetModeText(" Analysis");
    EvaluateConductanceAt(doc, doc.FirstPickIndex, view.ConductanceDrawing());
    view.SetModeText("");
    view.SetWaitCursor(false);
}

void PickFirstPoint(Document& doc, int x, bool ctrl, PickingView& view) {
    if (doc.SecondPicked) {
        view.InvertPointMark(doc.SecondMark);
    }
    doc.FirstPickIndex = static_cast<std::int16_t>(PickSample(doc, x));
    // The old cross goes whether or not it is shown: after a paint it lies at X = -1, left of
    // the frame and its clip, where inverting it changes nothing.
    view.InvertPointMark(doc.FirstMark);
    doc.FirstMark = MarkFor(doc, doc.Samples[doc.FirstPickIndex]);
    view.InvertPointMark(doc.FirstMark);
    view.ShowPointValues(PointValues(doc, doc.FirstPickIndex));
    view.SetResultText("");
    doc.FirstPicked = true;
    // The second mark was taken off above; with the flag left true, the next pick would invert it
    // back onto the plot.
    doc.SecondPicked = false;
    if (ctrl) {
        EvaluateConductance(doc, view);
    }
}

} // namespace

ConductanceEvaluation EvaluateConductanceAt(Document& doc, std::int16_t pick,
                                            ConductanceObserver& observer) {
    ConductanceEvaluation result;
    doc.AnalysisPickIndex = pick;
    result.TableBuilt = BuildReferenceTable(doc, pick);
    // The run goes ahead even when the table was not built; the caller gets both outcomes.
    result.Run = ComputeConductance(doc, observer);
    doc.CurveRestart = true;
    return result;
}

void LeftButtonDown(Document& doc, int x, int y, ClickKeys keys, PickingView& view) {
    if (doc.Samples.empty() || !InsidePlot(doc, x, y)) {
        return;
    }
    // Shift without a first point falls through to a first pick; with one, Ctrl is ignored.
    if (doc.FirstPicked && keys.Shift) {
        PickSecondPoint(doc, x, view);
    } else {
        PickFirstPoint(doc, x, keys.Ctrl, view);
    }
}

} // namespace korvelin
