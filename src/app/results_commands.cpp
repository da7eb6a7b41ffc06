// The results log of the main window: a row for each result shown, and its window.
#include <ctime>

#include "app/main_window.h"
#include "app/results_window.h"

namespace korvelin {

void MainWindow::AddResult(const ShownResult& result) {
    ResultsLogRow row =
        MakeResultsLogRow(document_, result, ClockTimeText(std::time(nullptr)), recordingPath_);
    std::optional<SweepRead> sweep;
    if (abf_) {
        sweep = SweepRead{abf_->Path, abf_->Sweep, abf_->ChannelOption(),
                          abf_->CurrentSource == "option" ? abf_->GivenCurrent : std::nullopt};
    }
    logProvenance_.Describe(document_, result, row, sweep);
    if (abf_) {
        row.Sweep = static_cast<long long>(abf_->Sweep + 1);
        row.Channel = abf_->ChannelName();
        if (!row.CurrentSource.empty()) {
            row.CurrentSource = abf_->CurrentSource;
        }
    }
    resultsWindow_->Add(std::move(row));
}

void MainWindow::ShowResultsLog(const WindowMessage&) {
    resultsWindow_->Open();
}

} // namespace korvelin
