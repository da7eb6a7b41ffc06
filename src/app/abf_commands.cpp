// ABF recordings in the window: opening one at sweep 1 of its potential channel, and moving
// from sweep to sweep with the axis ranges and the analysis settings kept.
#include <QString>

#include "app/main_window.h"
#include "app/window_layout.h"
#include "dialogs/current_dialog.h"
#include "document/message_texts.h"
#include "document/windows_ansi.h"
#include "files/recording_checks.h"
#include "graphics/ansi_text.h"
#include "input/busy.h"
#include "widgets/message_box.h"

namespace korvelin {

namespace {

std::string AnsiOf(const std::string& utf8) {
    return ToAnsi(QString::fromStdString(utf8));
}

} // namespace

// A file that cannot be shown leaves the window as it was: its recording, caption and title.
void MainWindow::LoadAbfRecording(const std::filesystem::path& path) {
    ShownAbf shown;
    ExperimentData data;
    std::string error;
    bool read = false;
    {
        WaitCursor wait;
        SetStatusText(ModeText, "  Loading");
        read = OpenShownAbf(path, shown, error) && ReadShownSweep(shown, data, error);
        SetStatusText(ModeText, "");
    }
    if (!read) {
        ShowMessageBox(this, AnsiOf(error), MessageCaption, MessageIcon::Exclamation);
        return;
    }
    abf_ = std::move(shown);
    ShowAbfData(std::move(data), false);
}

bool MainWindow::ShowAbfSweep(std::size_t sweep) {
    if (!abf_ || sweep >= abf_->SweepCount() || sweep == abf_->Sweep) {
        return false;
    }
    ShownAbf next = *abf_;
    next.Sweep = sweep;
    ExperimentData data;
    std::string error;
    bool read = false;
    {
        WaitCursor wait;
        SetStatusText(ModeText, "  Loading");
        read = ReadShownSweep(next, data, error);
        SetStatusText(ModeText, "");
    }
    if (!read) {
        ShowMessageBox(this, AnsiOf(error), MessageCaption, MessageIcon::Exclamation);
        return false;
    }
    abf_ = std::move(next);
    ShowAbfData(std::move(data), true);
    return true;
}

void MainWindow::ShowAbfData(ExperimentData&& data, bool keepRanges) {
    if (keepRanges) {
        data.Header.TimeRangeText = document_.TimeRangeText();
        data.Header.PotentialRangeText = document_.PotentialRangeText();
    }
    ApplyExperimentData(static_cast<Measurement&>(document_), std::move(data));
    SamplesChanged(); // the kept extremes of the curves are the last sweep's
    document_.FileTitle.Set(AnsiOf(abf_->FileName));
    document_.TitleText.Set(WindowTitleFor(AnsiOf(ShownAbfTitle(*abf_))));
    document_.ExportNamePending = true;
    setWindowTitle(FromAnsi(document_.TitleText.View()));
    recordingPath_ = abf_->Path.string();
    logProvenance_.RecordingOpened(abf_->Path, document_);
    RedrawNow();
}

bool MainWindow::TakeAbfCurrent(int index) {
    FixedText<21>& field = document_.Header.CurrentText;
    std::string error;
    if (!abf_->GivenCurrent) {
        const AbfProtocolCurrent current =
            abf_->Reading->ProtocolCurrent(abf_->Sweep, static_cast<std::size_t>(index));
        if (current.Amperes && SetCurrentText("Current", current.Text, field, error)) {
            abf_->CurrentSource = "protocol";
            return true;
        }
        std::string reason = "The protocol of " + abf_->FileName +
                             " gives no measuring current for this sweep: " +
                             (current.Amperes ? error : current.Why) + ".";
        std::string answer;
        for (;;) {
            if (!RunCurrentDialog(this, AnsiOf(reason), answer)) {
                return false;
            }
            if (CheckCurrentText("Current", AnsiToUtf8(answer), error)) {
                break;
            }
            reason = error;
        }
        abf_->GivenCurrent = AnsiToUtf8(answer);
    }
    SetCurrentText("Current", *abf_->GivenCurrent, field, error);
    abf_->CurrentSource = "option";
    return true;
}

void MainWindow::NextSweep(const WindowMessage&) {
    if (abf_) {
        ShowAbfSweep(abf_->Sweep + 1);
    }
}

void MainWindow::PreviousSweep(const WindowMessage&) {
    if (abf_ && abf_->Sweep > 0) {
        ShowAbfSweep(abf_->Sweep - 1);
    }
}

void MainWindow::FirstSweep(const WindowMessage&) {
    ShowAbfSweep(0);
}

void MainWindow::LastSweep(const WindowMessage&) {
    if (abf_) {
        ShowAbfSweep(abf_->SweepCount() - 1);
    }
}

} // namespace korvelin
