// The mouse in the plot: picking with the left button, zooming with the right button, and
// the double click beside an axis or in the plot.
#include <algorithm>

#include "app/main_window.h"
#include "app/window_picking_view.h"
#include "document/dialog_rules.h"
#include "graphics/surface.h"
#include "input/keyboard_state.h"
#include "interaction/left_click.h"
#include "interaction/picking.h"
#include "interaction/zoom.h"

namespace korvelin {

namespace {

// The pixels a selection covers, whichever way it was dragged.
Rect SelectionPixels(const SelectionRectangle& s) {
    // A drag from (200, 150) back to (120, 90) gives the rectangle 120, 90, 200, 150.
    return Rect{std::min(s.Left, s.Right), std::min(s.Top, s.Bottom), std::max(s.Left, s.Right),
                std::max(s.Top, s.Bottom)};
}

} // namespace

void MainWindow::LeftButtonDown(const WindowMessage& message) {
    const KeyboardState& keys = KeyboardState::Instance();
    // Taken before the current's dialog can open: the keys are the click's.
    const ClickKeys held{keys.ShiftHeld(), keys.CtrlHeld()};
    const bool evaluates = held.Ctrl && !(document_.FirstPicked && held.Shift) &&
                           !document_.Samples.empty() &&
                           InsidePlot(document_, message.X, message.Y);
    if (sweeps_ && evaluates && !TakeSweepCurrent(PickSample(document_, message.X))) {
        return;
    }
    WindowPickingView view(*this);
    korvelin::LeftButtonDown(document_, message.X, message.Y, held, view);
}

void MainWindow::RightButtonDown(const WindowMessage& message) {
    korvelin::RightButtonDown(document_, message.X, message.Y);
    RasterCanvas canvas = surface_->Context();
    // This first inversion makes the selection visible, and MouseMove relies on it when it inverts
    // the same pixels again to remove them.
    canvas.InvertRect(SelectionPixels(document_.SelectionRect));
    surface_->ShowNow();
}

void MainWindow::MouseMove(const WindowMessage& message) {
    SelectionRectangle previous;
    // False means there is no selection change to draw, so the surface is left alone.
    if (!korvelin::MouseMove(document_, message.X, message.Y, message.RightButtonHeld, previous)) {
        return;
    }
    RasterCanvas canvas = surface_->Context();
    // Inverting the old rectangle a second time restores the plot beneath it; then the new one is
    // inverted. Leaving out either step would leave stray inverted pixels behind.
    canvas.InvertRect(SelectionPixels(previous));
    canvas.InvertRect(SelectionPixels(document_.SelectionRect));
    surface_->ShowNow();
}

void MainWindow::RightButtonUp(const WindowMessage&) {
    // The core decides, with the Shift state, whether the plot must be drawn anew.
    if (korvelin::RightButtonUp(document_, KeyboardState::Instance().ShiftHeld())) {
        RedrawNow();
    }
}

// The zones are tested one by one, not as alternatives, and the results of the axis calls are not
// used. One redraw at the end covers whatever changed, and it also runs when no zone was hit.
void MainWindow::LeftButtonDoubleClick(const WindowMessage& message) {
    const DoubleClickZones zones =
        DoubleClickZonesAt(document_.PlotRect, message.X, message.Y, document_.Zoomed);
    if (zones.PotentialAxis) {
        RunPotentialAxis();
    }
    if (zones.TimeAxis) {
        RunTimeAxis();
    }
    if (zones.ConductanceAxis) {
        RunConductanceAxis();
    }
    if (zones.RestoreZoom) {
        korvelin::RestoreZoom(document_);
    }
    RedrawNow();
}

} // namespace korvelin
