// The results log of the main window: a row for each result shown, and its window.
#include <ctime>

#include "app/main_window.h"
#include "app/results_window.h"

namespace korvelin {

void MainWindow::AddResult(const ShownResult& result) {
    ResultsLogRow row =
        MakeResultsLogRow(document_, result, ClockTimeText(std::time(nullptr)), recordingPath_);
    std::optional<SweepRead> sweep;
    // Named as korvelin-batch counts the file's sweeps, so that the row's options and its
    // sweep are the ones korvelin-batch gives.
    if (sweeps_) {
        sweep = SweepRead{
            sweeps_->Path, sweeps_->FileSweep(), sweeps_->File->ChannelOption(sweeps_->Channel),
            sweeps_->CurrentSource == "option" ? sweeps_->GivenCurrent : std::nullopt};
    }
    logProvenance_.Describe(document_, result, row, sweep);
    if (sweeps_) {
        row.Sweep = static_cast<long long>(sweeps_->FileSweep() + 1);
        row.Channel = sweeps_->ChannelName();
        if (!row.CurrentSource.empty()) {
            row.CurrentSource = sweeps_->CurrentSource;
        }
    }
    resultsWindow_->Add(std::move(row));
}

void MainWindow::ShowResultsLog(const WindowMessage&) {
    resultsWindow_->Open();
}

} // namespace korvelin
