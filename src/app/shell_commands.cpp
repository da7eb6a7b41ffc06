// The window's own handlers: exit, forwarding, the Options menu, help, about, the settings
// file, size changes and activation.
#include <QAction>
#include <QString>

#include "app/main_window.h"
#include "app/user_messages.h"
#include "document/settings_file.h"
#include "graphics/ansi_text.h"
#include "resources/main_resources.h"
#include "widgets/help_viewer.h"
#include "widgets/message_box.h"
#include "widgets/template_dialog.h"

namespace korvelin {

// Short handlers that mostly pass work on to the rest of the window. Button clicks go back through
// Dispatch as commands, the two evaluation choices meet in SetEvaluationOption, and size changes
// go to the document's plot rectangle. Help, About and the settings write redraw the window once
// their call returns.
void MainWindow::Exit(const WindowMessage&) {
    // Nothing is asked and nothing is saved: the settings are written only by Config write.
    close();
}

// Sends on the stored forwardMessage_, not the message received, and names Control as the source.
// The open, save and print handlers differ on both points: they pass their own message and
// dispatch as Command.
void MainWindow::ForwardToAnalysisButton(const WindowMessage&) {
    Dispatch(CommandSource::Control, CmAnalysis, forwardMessage_);
}

void MainWindow::ForwardToDescriptionButton(const WindowMessage&) {
    Dispatch(CommandSource::Control, CmDescription, forwardMessage_);
}

void MainWindow::ForwardToParametersButton(const WindowMessage&) {
    Dispatch(CommandSource::Control, CmParameters, forwardMessage_);
}

void MainWindow::OpenButtonClicked(const WindowMessage& message) {
    Dispatch(CommandSource::Command, CmOpen, message);
}

void MainWindow::SaveButtonClicked(const WindowMessage& message) {
    Dispatch(CommandSource::Command, CmSave, message);
}

void MainWindow::PrintButtonClicked(const WindowMessage& message) {
    Dispatch(CommandSource::Command, CmPrint, message);
}

// Sets both check marks from the one value, so the menu follows the document: with
// EvaluateFourier, CmAverageValues is unticked and CmFourierAnalysis ticked.
void MainWindow::SetEvaluationOption(std::int16_t option) {
    document_.GraphSettings.EvaluationOption = option;
    menuActions_[CmAverageValues]->setChecked(option == EvaluateAverages);
    menuActions_[CmFourierAnalysis]->setChecked(option == EvaluateFourier);
}

void MainWindow::ChooseAverageValues(const WindowMessage&) {
    SetEvaluationOption(EvaluateAverages);
}

void MainWindow::ChooseFourierAnalysis(const WindowMessage&) {
    SetEvaluationOption(EvaluateFourier);
}

void MainWindow::HelpIndex(const WindowMessage&) {
    OpenHelpIndex(this);
    RedrawNow();
}

void MainWindow::About(const WindowMessage&) {
    TemplateDialog dialog(AboutTemplate(), this);
    dialog.RunModal();
    RedrawNow();
}

void MainWindow::WriteSettingsFile(const WindowMessage&) {
    std::string reason;
    // A successful write says nothing; only a failure shows a message, with the path and the
    // reason.
    if (!WriteSettings(document_, reason)) {
        ShowFileError(SettingsPath(document_), reason);
    }
    RedrawNow();
}

void MainWindow::ShowFileError(const std::filesystem::path& path, const std::string& reason) {
    ShowCannotWrite(this, path, reason);
}

void MainWindow::SizeChanged(const WindowMessage& message) {
    UpdatePlotRect(document_, message.Width, message.Height);
}

void MainWindow::Activated(const WindowMessage& message) {
    // Activation by other means than a click leaves the picture as it is.
    if (message.ClickActivated) {
        RedrawNow();
    }
}

} // namespace korvelin
