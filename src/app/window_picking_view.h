// WindowPickingView: what a left click in the plot draws and shows in the main window: the
// crosses on the surface, the status texts, the cursor, and the conductance curve growing
// while a Ctrl+click's run goes on.
#pragma once

#include <optional>

#include "graphics/raster_canvas.h"
#include "interaction/left_click.h"
#include "plot/plot.h"

namespace korvelin {

class MainWindow;

class WindowPickingView final : public PickingView, private ConductanceObserver {
public:
    explicit WindowPickingView(MainWindow& window) : window_(window) {}

    void InvertPointMark(const PointMark& mark) override;
    void ShowPointValues(const PointValueTexts& texts) override;
    void SetResultText(std::string_view ansiText) override;
    void SetModeText(std::string_view text) override;
    void SetWaitCursor(bool wait) override;
    void RedrawNow() override;
    ConductanceObserver& ConductanceDrawing() override { return *this; }
    void ResultShown(const ShownResult& result) override;

private:
    // The conductance run draws on one surface context clipped to the plot frame, shows its
    // progress every few tens of milliseconds and stops while Esc is held.
    void RunStarted() override;
    void SampleComputed(int k) override;
    bool StopRequested() override;
    void RunEnded() override;

    MainWindow& window_;
    std::optional<RasterCanvas> runCanvas_;
    std::optional<ColumnCurves> runColumns_; // for a recording drawn by columns
};

} // namespace korvelin
