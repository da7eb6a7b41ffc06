// The commands that run dialogs: the axis ranges, Analysis, Parameters, Description and graph
// setup. The dialogs collect texts; the dialog rules check and store them.
#include "app/main_window.h"
#include "app/user_messages.h"
#include "dialogs/analysis_dialogs.h"
#include "dialogs/axis_dialogs.h"
#include "dialogs/description_dialog.h"
#include "dialogs/graph_setup_dialog.h"
#include "document/dialog_rules.h"

namespace korvelin {

void MainWindow::ShowMessages(const std::vector<int>& codes) {
    for (const int code : codes) {
        ShowMessage(this, code);
    }
}

bool MainWindow::RunTimeAxis() {
    return RunTimeAxisDialog(this, document_.TimeRangeText(), document_.TimeRange);
}

bool MainWindow::RunPotentialAxis() {
    return RunPotentialAxisDialog(this, document_.PotentialRangeText(), document_.PotentialRange);
}

bool MainWindow::RunConductanceAxis() {
    return RunConductanceAxisDialog(this, document_.ConductanceRangeText(),
                                    document_.ConductanceRange);
}

void MainWindow::TimeAxis(const WindowMessage&) {
    // A time range wider than a recording can hold is worth a word after every visit to the
    // time axis dialog, so that a range kept by Cancel is pointed out as well.
    RunTimeAxis();
    if (TimeAxisSpansTooManyPeriods(document_)) {
        ShowMessage(this, MessageTooManyPeriods);
    }
    RedrawNow();
}

void MainWindow::PotentialAxis(const WindowMessage&) {
    RunPotentialAxis();
    RedrawNow();
}

void MainWindow::ConductanceAxis(const WindowMessage&) {
    RunConductanceAxis();
    RedrawNow();
}

void MainWindow::Analysis(const WindowMessage&) {
    AnalysisTexts record = AnalysisTextsFrom(document_);
    if (!RunAnalysisDialog(this, record)) {
        return;
    }
    ShowMessages(ApplyAnalysis(document_, record));
    RedrawNow();
}

void MainWindow::Parameters(const WindowMessage&) {
    ParametersTexts record = ParametersTextsFrom(document_);
    if (RunParametersDialog(this, record)) {
        ShowMessages(ApplyParameters(document_, record));
    }
    RedrawNow();
}

void MainWindow::Description(const WindowMessage&) {
    RunDescriptionDialog(this, document_.DescriptionText);
    RedrawNow();
}

void MainWindow::GraphSetup(const WindowMessage&) {
    RunGraphSetupDialog(this, document_.GraphSettings);
    RebuildPens();
    RedrawNow();
}

} // namespace korvelin
