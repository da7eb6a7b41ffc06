// ABF recordings in the window: opening one at sweep 1 of its potential channel, and moving
// from sweep to sweep with the axis ranges and the analysis settings kept.
#include <QString>

#include "app/main_window.h"
#include "app/window_layout.h"
#include "dialogs/current_dialog.h"
#include "dialogs/sweep_channel_dialog.h"
#include "document/message_texts.h"
#include "document/windows_ansi.h"
#include "files/abf/abf_file.h"
#include "files/abf/abf_recording.h"
#include "files/recording_checks.h"
#include "graphics/ansi_text.h"
#include "input/busy.h"
#include "widgets/message_box.h"

namespace korvelin {

namespace {

// Reads one sweep of an ABF recording at a time and puts it into the document that the window
// draws. Opening and sweep changes both work on a local ShownAbf and move it into abf_ only after
// a successful read, so a failed read keeps the shown recording. ShowAbfData then copies the
// result into the document, title and log, and it needs abf_ to be set already. The sweep commands
// and the dialog end in ShowAbfSweepOf, which does the range checks. Sweeps count from 0 in the
// code and from 1 in texts the user sees.
std::string AnsiOf(const std::string& utf8) {
    return ToAnsi(QString::fromStdString(utf8));
}

// The sweep of `text` (from 1), when it is a whole number from 1 to `count`.
std::optional<std::size_t> SweepNumberOf(const std::string& text, std::size_t count) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    // Text of spaces only gives npos and is refused before the subtraction matters. At most ten
    // characters may remain, so the sum below cannot overflow a 64-bit std::size_t. " 12 " has
    // first 1 and last 2 and gives 12.
    if (first == std::string::npos || last - first > 9) {
        return std::nullopt;
    }
    std::size_t number = 0;
    for (std::size_t k = first; k <= last; ++k) {
        if (text[k] < '0' || text[k] > '9') {
            return std::nullopt;
        }
        number = number * 10 + static_cast<std::size_t>(text[k] - '0');
    }
    if (number < 1 || number > count) {
        return std::nullopt;
    }
    return number;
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
        // The sweep is read only if the file opened; either step leaves its reason in `error`.
        read = OpenShownAbf(path, shown, error) && ReadShownSweep(shown, data, error);
        SetStatusText(ModeText, "");
    }
    if (!read) {
        ShowMessageBox(this, AnsiOf(error), MessageCaption, MessageIcon::Exclamation);
        return;
    }
    // Must come before ShowAbfData, which takes the names and the path from abf_. The false lets
    // the new recording bring its own axis ranges.
    abf_ = std::move(shown);
    ShowAbfData(std::move(data), false);
}

bool MainWindow::ShowAbfSweep(std::size_t sweep) {
    return abf_ && ShowAbfSweepOf(sweep, abf_->Channel);
}

// Returns true only when a new sweep was read and shown. No recording, a sweep past the end, the
// pair already shown and a failed read all give false, and only the failed read brings a message.
bool MainWindow::ShowAbfSweepOf(std::size_t sweep, std::size_t channel) {
    if (!abf_ || sweep >= abf_->SweepCount() ||
        (sweep == abf_->Sweep && channel == abf_->Channel)) {
        return false;
    }
    // A copy, so that a failed read leaves abf_ untouched; it also carries GivenCurrent, a current
    // typed earlier, over to the next sweep.
    ShownAbf next = *abf_;
    next.Sweep = sweep;
    next.Channel = channel;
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
        // The ranges in use replace those in the new header before it is applied to the document;
        // afterwards the old texts could no longer be relied on.
        data.Header.TimeRangeText = document_.TimeRangeText();
        data.Header.PotentialRangeText = document_.PotentialRangeText();
    }
    ApplyExperimentData(static_cast<Measurement&>(document_), std::move(data));
    SamplesChanged(); // the kept extremes of the curves are the last sweep's
    document_.FileTitle.Set(AnsiOf(abf_->FileName));
    document_.TitleText.Set(WindowTitleFor(AnsiOf(ShownAbfTitle(*abf_))));
    // Makes the next Save ask for a name through SaveExportAs, so the export of the previous sweep
    // is not overwritten unasked.
    document_.ExportNamePending = true;
    setWindowTitle(FromAnsi(document_.TitleText.View()));
    recordingPath_ = abf_->Path.string();
    logProvenance_.RecordingOpened(abf_->Path, document_);
    EnableSweepChannelItem();
    RedrawNow();
}

void MainWindow::EnableSweepChannelItem() {
    menuActions_[CmSweepChannel]->setEnabled(abf_.has_value());
}

// Needs a recording in abf_, which is not checked here. A current already given by the user wins
// over the protocol's, and false means that the dialog was cancelled, with no answer stored.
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
        // Two cases arrive here: the protocol has no current, and current.Why tells the reason, or
        // it has one that SetCurrentText refused, and `error` does.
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
            // The next round of the dialog shows why the entry was refused.
            reason = error;
        }
        abf_->GivenCurrent = AnsiToUtf8(answer);
    }
    SetCurrentText("Current", *abf_->GivenCurrent, field, error);
    abf_->CurrentSource = "option";
    return true;
}

// After the last sweep the number equals SweepCount() and ShowAbfSweepOf refuses it, so the view
// stays where it is.
void MainWindow::NextSweep(const WindowMessage&) {
    if (abf_) {
        ShowAbfSweep(abf_->Sweep + 1);
    }
}

void MainWindow::PreviousSweep(const WindowMessage&) {
    // Sweep is unsigned: 0 - 1 would wrap round to the largest value.
    if (abf_ && abf_->Sweep > 0) {
        ShowAbfSweep(abf_->Sweep - 1);
    }
}

void MainWindow::FirstSweep(const WindowMessage&) {
    ShowAbfSweep(0);
}

void MainWindow::LastSweep(const WindowMessage&) {
    // The check comes first because SweepCount() is read through abf_; FirstSweep can leave it to
    // ShowAbfSweep.
    if (abf_) {
        ShowAbfSweep(abf_->SweepCount() - 1);
    }
}

// The key W reaches here without a recording too, so the greyed item's refusal is said.
void MainWindow::ChooseSweepAndChannel(const WindowMessage&) {
    if (!abf_) {
        ShowMessageBox(this,
                       "The sweep and the channel are chosen in an ABF recording; none is shown.",
                       MessageCaption, MessageIcon::Exclamation);
        return;
    }
    const std::vector<std::size_t> channels = PotentialAbfChannels(abf_->Layout);
    std::vector<std::string> names;
    // A position in `channels`, not a channel number. With potential channels 0 and 2 and channel
    // 2 shown, choice becomes 1, and channels[1] gives 2 back at the end.
    std::size_t choice = 0;
    for (std::size_t k = 0; k < channels.size(); ++k) {
        names.push_back(AnsiOf(AbfChannelName(abf_->Layout, channels[k]) + " (" +
                               abf_->Layout.Channels[channels[k]].Unit + ")"));
        if (channels[k] == abf_->Channel) {
            choice = k;
        }
    }
    std::string sweepText = std::to_string(abf_->Sweep + 1);
    std::optional<std::size_t> sweep;
    // sweepText and choice live outside the loop, so a refused sweep number does not reset them;
    // Cancel leaves the shown sweep alone.
    while (!sweep) {
        if (!RunSweepChannelDialog(this, abf_->SweepCount(), names, sweepText, choice)) {
            return;
        }
        sweep = SweepNumberOf(sweepText, abf_->SweepCount());
        if (!sweep) {
            ShowMessageBox(this,
                           "The sweep must be a whole number from 1 to " +
                               std::to_string(abf_->SweepCount()) + ".",
                           MessageCaption, MessageIcon::Exclamation);
        }
    }
    // Back to counting from 0. Confirming the dialog unchanged reads nothing, as ShowAbfSweepOf
    // refuses the pair already shown.
    ShowAbfSweepOf(*sweep - 1, channels[choice]);
}

} // namespace korvelin
