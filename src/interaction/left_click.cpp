// LeftButtonDown: the second-point and first-point paths and the evaluations they start.
#include "interaction/left_click.h"

#include <optional>
#include <string>
#include <vector>

#include "evaluation/averages.h"
#include "evaluation/fourier.h"
#include "evaluation/real_spectrum.h"
#include "evaluation/reference_table.h"
#include "interaction/plot_mapping.h"

namespace korvelin {
namespace {

// Each evaluation returns whether it has reported what the click shows (the point's own values
// are reported otherwise).
bool RunAverages(Document& doc, PickingView& view) {
    view.SetModeText("Average");
    const std::optional<AverageValues> values =
        ComputeAverageValues(doc, doc.FirstPickIndex, doc.SecondPickIndex);
    view.SetResultText(values ? values->Text : std::string());
    view.SetModeText("");
    if (!values) {
        return false;
    }
    view.ResultShown(ShownAverages{doc.FirstPickIndex, doc.SecondPickIndex, *values});
    return true;
}

bool RunFourier(Document& doc, PickingView& view) {
    view.SetModeText("Fourier");
    const std::vector<std::string> texts =
        ComputeFourier(doc, doc.FirstPickIndex, doc.SecondPickIndex);
    view.SetModeText("");
    view.RedrawNow();
    for (const std::string& text : texts) {
        view.SetResultText(text);
    }
    // The redraw has emptied the value fields: without texts the click shows nothing.
    if (!texts.empty()) {
        const int n = static_cast<int>(texts.size());
        const auto slots = doc.FourierBuffer.begin() + 1;
        view.ResultShown(
            ShownFourier{doc.FirstPickIndex, doc.SecondPickIndex, n, texts.back(),
                         std::vector<Real>(slots, slots + 2 * n),
                         FourierConductances(doc, doc.FirstPickIndex, doc.SecondPickIndex)});
    }
    return true;
}

ShownSample ShownPick(const Document& doc, int index) {
    return ShownSample{index, doc.Samples[index], PointValues(doc, index)};
}

void PickSecondPoint(Document& doc, int x, PickingView& view) {
    if (doc.SecondPicked) {
        view.InvertPointMark(doc.SecondMark);
    }
    doc.SecondPickIndex = PickSample(doc, x);
    doc.SecondMark = MarkFor(doc, doc.Samples[doc.SecondPickIndex]);
    view.InvertPointMark(doc.SecondMark);
    const ShownSample shown = ShownPick(doc, doc.SecondPickIndex);
    view.ShowPointValues(shown.Texts);
    bool evaluated = false;
    if (doc.SecondPickIndex != doc.FirstPickIndex) {
        if (doc.GraphSettings.EvaluationOption == EvaluateAverages) {
            evaluated = RunAverages(doc, view);
        } else if (doc.GraphSettings.EvaluationOption == EvaluateFourier) {
            evaluated = RunFourier(doc, view);
        }
    }
    doc.SecondPicked = true;
    if (!evaluated) {
        view.ResultShown(shown);
    }
}

void EvaluateConductance(Document& doc, PickingView& view) {
    const int pick = doc.FirstPickIndex;
    const Sample before = doc.Samples[pick];
    view.SetWaitCursor(true);
    view.SetModeText(" Analysis");
    const ConductanceEvaluation evaluation =
        EvaluateConductanceAt(doc, doc.FirstPickIndex, view.ConductanceDrawing());
    doc.CurveRestart = true; // the next segment drawn starts a curve of its own
    view.SetModeText("");
    view.SetWaitCursor(false);
    view.ResultShown(ShownConductanceRun{pick, before, evaluation.TableBuilt, evaluation.Run});
}

void PickFirstPoint(Document& doc, int x, bool ctrl, PickingView& view) {
    if (doc.SecondPicked) {
        view.InvertPointMark(doc.SecondMark);
    }
    doc.FirstPickIndex = PickSample(doc, x);
    // The old cross goes whether or not it is shown: after a paint it lies at X = -1, left of
    // the frame and its clip, where inverting it changes nothing.
    view.InvertPointMark(doc.FirstMark);
    doc.FirstMark = MarkFor(doc, doc.Samples[doc.FirstPickIndex]);
    view.InvertPointMark(doc.FirstMark);
    const ShownSample shown = ShownPick(doc, doc.FirstPickIndex);
    view.ShowPointValues(shown.Texts);
    view.SetResultText("");
    doc.FirstPicked = true;
    doc.SecondPicked = false;
    if (ctrl) {
        EvaluateConductance(doc, view);
    } else {
        view.ResultShown(shown);
    }
}

} // namespace

ConductanceEvaluation EvaluateConductanceAt(Measurement& doc, int pick,
                                            ConductanceObserver& observer) {
    ConductanceEvaluation result;
    doc.AnalysisPickIndex = pick;
    // The run's local slopes, formed first, also give most of the table's where the reference
    // and analytical points agree.
    const LocalSlopes analytical =
        FitRecordingSlopes(doc.Samples, UsableAnalyticalPoints(doc.GraphSettings) / 2);
    result.TableBuilt = BuildReferenceTable(doc, pick, analytical);
    result.Run = ComputeConductance(doc, observer, analytical);
    return result;
}

void LeftButtonDown(Document& doc, int x, int y, ClickKeys keys, PickingView& view) {
    if (doc.Samples.empty() || !InsidePlot(doc, x, y)) {
        return;
    }
    if (doc.FirstPicked && keys.Shift) {
        PickSecondPoint(doc, x, view);
    } else {
        PickFirstPoint(doc, x, keys.Ctrl, view);
    }
}

} // namespace korvelin
