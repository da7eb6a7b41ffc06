// What a left click in the plot draws and shows in the main window.
#include "app/window_picking_view.h"

#include "app/main_window.h"
#include "app/point_mark.h"
#include "app/window_layout.h"
#include "document/message_texts.h"
#include "graphics/surface.h"
#include "input/busy.h"
#include "input/keyboard_state.h"
#include "results/run_notes.h"
#include "widgets/message_box.h"

namespace korvelin {

namespace {

// Turns what a click in the plot yields into status texts, crosses and a growing curve in the main
// window. Marks and curves go onto the window's client surface through canvases clipped to the
// plot rectangle, while texts go to the status fields by id. A run needs RunStarted first, then
// SampleComputed for its samples, then RunEnded, because the drawing state in runCanvas_ and
// runColumns_ exists only between the first and the last.
Rect PlotClip(const Document& doc) {
    return Rect{doc.PlotRect.Left, doc.PlotRect.Top, doc.PlotRect.Right, doc.PlotRect.Bottom};
}

} // namespace

void WindowPickingView::InvertPointMark(const PointMark& mark) {
    RasterCanvas canvas = window_.ClientSurface().Context();
    // Inverting the same pixels twice gives them back, so a second call with the same mark erases
    // the cross, provided nothing was drawn there in between.
    canvas.SetDrawMode(DrawMode::Invert);
    canvas.IntersectClip(PlotClip(window_.Doc()));
    // The qualified name is needed: a bare InvertPointMark would find this method and hide the
    // free function.
    korvelin::InvertPointMark(canvas, mark);
    window_.ClientSurface().ShowNow();
}

void WindowPickingView::ShowPointValues(const PointValueTexts& texts) {
    window_.SetStatusText(TimeText, texts.Time);
    window_.SetStatusText(PotentialText, texts.Potential);
    window_.SetStatusText(ConductanceText, texts.Conductance);
    window_.SetStatusText(SampleNumberText, texts.SampleNumber);
}

void WindowPickingView::SetResultText(std::string_view ansiText) {
    window_.SetStatusText(ResultText, ansiText);
}

void WindowPickingView::SetModeText(std::string_view text) {
    window_.SetStatusText(ModeText, text);
}

void WindowPickingView::SetWaitCursor(bool wait) {
    if (wait) {
        ShowWaitCursor();
    } else {
        ShowArrowCursor();
    }
}

void WindowPickingView::RedrawNow() {
    window_.RedrawNow();
}

void WindowPickingView::ResultShown(const ShownResult& result) {
    window_.AddResult(result);
    // The curve is computed all the same, against a table the user cannot see is stale.
    const auto* run = std::get_if<ShownConductanceRun>(&result);
    // Only a conductance run is checked for a stale table; other results are done once added.
    if (run == nullptr) {
        return;
    }
    if (const std::optional<RunNote> stale = StaleTableNote(window_.Doc(), *run)) {
        ShowMessageBox(&window_, NoteSentence(NoteText(*stale, NoteReader::Log)), MessageCaption,
                       MessageIcon::Exclamation);
    }
}

void WindowPickingView::RunStarted() {
    window_.SamplesChanged(); // the run writes the conductances
    // One canvas serves the whole run, so its clip and pen are set once. It must exist before
    // runColumns_, which is built on it.
    runCanvas_.emplace(window_.ClientSurface().Context());
    runCanvas_->IntersectClip(PlotClip(window_.Doc()));
    runCanvas_->SetPen(window_.Pens().Conductance);
    if (DrawsByColumns(window_.Doc())) {
        runColumns_.emplace(window_.Doc(), *runCanvas_, window_.Pens(), window_.CurveState());
    }
}

void WindowPickingView::SampleComputed(int k) {
    Document& doc = window_.Doc();
    if (runColumns_) {
        runColumns_->Add(static_cast<std::size_t>(k));
    } else {
        const Sample& sample = doc.Samples[static_cast<std::size_t>(k)];
        DrawSampleSegment(doc, *runCanvas_, window_.Pens(), window_.CurveState(), sample.Time,
                          sample.Potential, sample.Conductance);
    }
    KeepWindowDrawn();
}

bool WindowPickingView::StopRequested() {
    return KeyboardState::Instance().EscHeld();
}

void WindowPickingView::RunEnded() {
    if (runColumns_) {
        // The columns are finished and dropped while the canvas they were given still exists.
        runColumns_->Finish();
        runColumns_.reset();
    }
    runCanvas_.reset();
    window_.ClientSurface().ShowNow();
}

} // namespace korvelin
