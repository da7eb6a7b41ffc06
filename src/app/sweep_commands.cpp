// Recordings of several sweeps in the window, ABF and NWB files: opening one at the first sweep
// of the channel it opens at, and moving from sweep to sweep with the axis ranges and the
// analysis settings kept.
#include <QString>

#include "app/main_window.h"
#include "app/window_layout.h"
#include "dialogs/current_dialog.h"
#include "dialogs/sweep_channel_dialog.h"
#include "document/message_texts.h"
#include "document/windows_ansi.h"
#include "files/recording_checks.h"
#include "graphics/ansi_text.h"
#include "input/busy.h"
#include "widgets/message_box.h"

namespace korvelin {

namespace {

// Opens recordings of several sweeps, moves between their sweeps and settles the measuring
// current. LoadSweepsRecording and ShowSweepOf read into locals first and replace sweeps_ only on
// success; then ShowSweepData brings document, caption and log provenance into line. The step
// commands and the chooser all go through ShowSweepOf. TakeSweepCurrent decides between the file's
// current and the user's, and asks through AskSweepCurrent when there is neither. Texts from the
// recording are UTF-8, so AnsiOf converts them for captions and messages.
std::string AnsiOf(const std::string& utf8) {
    return ToAnsi(QString::fromStdString(utf8));
}

// The sweep of `text` (from 1), when it is a whole number from 1 to `count`.
std::optional<std::size_t> SweepNumberOf(const std::string& text, std::size_t count) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    // Allows at most ten characters between the outer spaces, so the number built below cannot
    // overflow a 64-bit size_t. Text that is empty or all spaces stops at the first test.
    if (first == std::string::npos || last - first > 9) {
        return std::nullopt;
    }
    std::size_t number = 0;
    // " 12 " runs from k = 1 to 2 and gives 1, then 1 * 10 + 2 = 12. A sign, a point or an inner
    // space is refused.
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
void MainWindow::LoadSweepsRecording(const std::filesystem::path& path) {
    ShownSweeps shown;
    ExperimentData data;
    std::string error;
    bool read = false;
    {
        // The block ends the wait cursor before a message box can open.
        WaitCursor wait;
        SetStatusText(ModeText, "  Loading");
        // The sweep is read only if the file opened; `error` comes from whichever step failed.
        read = OpenShownSweeps(path, shown, error) && ReadShownSweep(shown, data, error);
        SetStatusText(ModeText, "");
    }
    if (!read) {
        ShowMessageBox(this, AnsiOf(error), MessageCaption, MessageIcon::Exclamation);
        return;
    }
    sweeps_ = std::move(shown);
    ShowSweepData(std::move(data), false);
}

// Without a recording this is false, and sweeps_ is not dereferenced.
bool MainWindow::ShowSweep(std::size_t sweep) {
    return sweeps_ && ShowSweepOf(sweep, sweeps_->Channel);
}

// Returns false without a message for a sweep past the channel's end or the one already shown, so
// callers may step too far.
bool MainWindow::ShowSweepOf(std::size_t sweep, std::size_t channel) {
    if (!sweeps_ || sweep >= sweeps_->File->SweepCount(channel) ||
        (sweep == sweeps_->Sweep && channel == sweeps_->Channel)) {
        return false;
    }
    // The copy shares the open file and carries the current the user gave to the next sweep. If
    // the read fails, sweeps_ still describes the sweep on the screen.
    ShownSweeps next = *sweeps_;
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
    sweeps_ = std::move(next);
    ShowSweepData(std::move(data), true);
    return true;
}

// sweeps_ must already name the new sweep: the caption, the path and the hash are taken from it.
void MainWindow::ShowSweepData(ExperimentData&& data, bool keepRanges) {
    if (keepRanges) {
        // The ranges must be copied before ApplyExperimentData, which replaces the document's data
        // with this one.
        data.Header.TimeRangeText = document_.TimeRangeText();
        data.Header.PotentialRangeText = document_.PotentialRangeText();
    }
    ApplyExperimentData(static_cast<Measurement&>(document_), std::move(data));
    SamplesChanged(); // the kept extremes of the curves are the last sweep's
    document_.FileTitle.Set(AnsiOf(sweeps_->FileName));
    document_.TitleText.Set(WindowTitleFor(AnsiOf(ShownSweepsTitle(*sweeps_))));
    document_.ExportNamePending = true;
    setWindowTitle(FromAnsi(document_.TitleText.View()));
    recordingPath_ = sweeps_->Path.string();
    // A file read whole passes on the hash of those bytes; otherwise the provenance gets the path.
    if (const std::optional<std::string> read = sweeps_->File->Sha256()) {
        logProvenance_.RecordingOpened(*read, document_);
    } else {
        logProvenance_.RecordingOpened(sweeps_->Path, document_);
    }
    EnableSweepChannelItem();
    RedrawNow();
}

void MainWindow::EnableSweepChannelItem() {
    menuActions_[CmSweepChannel]->setEnabled(sweeps_.has_value());
}

// Needs sweeps_ with its sweep read. Where GivenCurrentFirst holds, as for ABF, a current the user
// gave wins outright; for NWB the file is asked first at the sample `index`. Returns false only
// when the user has to be asked and cancels.
bool MainWindow::TakeSweepCurrent(int index) {
    FixedText<21>& field = document_.Header.CurrentText;
    std::string error;
    if (!sweeps_->GivenCurrent || !sweeps_->File->GivenCurrentFirst()) {
        const FileCurrent current = sweeps_->Reading->CurrentAt(static_cast<std::size_t>(index));
        if (current.Is == FileCurrent::Kind::InHeader ||
            (current.Is == FileCurrent::Kind::Text &&
             SetCurrentText("Current", current.Text, field, error))) {
            sweeps_->CurrentSource = current.Source;
            return true;
        }
        // Reached when the file gives no current or its text was refused. An earlier answer is
        // then used without asking again.
        if (!sweeps_->GivenCurrent) {
            const std::string why = current.Is == FileCurrent::Kind::Text ? error : current.Reason;
            if (!AskSweepCurrent(current.Lacking + ": " + why + ".")) {
                return false;
            }
        }
    }
    // This text passed CheckCurrentText in AskSweepCurrent before it was kept.
    SetCurrentText("Current", *sweeps_->GivenCurrent, field, error);
    sweeps_->CurrentSource = "option";
    return true;
}

// Asks until the text is accepted or the dialog is cancelled. After a refusal the dialog shows
// that error in place of the first reason. Cancelling leaves GivenCurrent as it was.
bool MainWindow::AskSweepCurrent(std::string reason) {
    std::string answer;
    std::string error;
    for (;;) {
        if (!RunCurrentDialog(this, AnsiOf(reason), answer)) {
            return false;
        }
        if (CheckCurrentText("Current", AnsiToUtf8(answer), error)) {
            break;
        }
        reason = error;
    }
    sweeps_->GivenCurrent = AnsiToUtf8(answer);
    return true;
}

// At the last sweep the number equals the count, which ShowSweepOf turns down.
void MainWindow::NextSweep(const WindowMessage&) {
    if (sweeps_) {
        ShowSweep(sweeps_->Sweep + 1);
    }
}

void MainWindow::PreviousSweep(const WindowMessage&) {
    // Sweep is unsigned, so subtracting 1 at 0 would wrap round to a huge number.
    if (sweeps_ && sweeps_->Sweep > 0) {
        ShowSweep(sweeps_->Sweep - 1);
    }
}

void MainWindow::FirstSweep(const WindowMessage&) {
    ShowSweep(0);
}

// Unlike FirstSweep, this reads sweeps_ itself to find the count, so it has to test it first.
void MainWindow::LastSweep(const WindowMessage&) {
    if (sweeps_) {
        ShowSweep(sweeps_->SweepCount() - 1);
    }
}

// The key W reaches here without a recording too, so the greyed item's refusal is said.
void MainWindow::ChooseSweepAndChannel(const WindowMessage&) {
    if (!sweeps_) {
        ShowMessageBox(this,
                       "The sweep and the channel are chosen in an ABF recording or an NWB file; "
                       "none is shown.",
                       MessageCaption, MessageIcon::Exclamation);
        return;
    }
    const std::vector<std::size_t> channels = sweeps_->File->Channels();
    std::vector<std::string> names;
    // A position in `channels`, not a channel number: with channels {1, 3} and channel 3 shown, it
    // is 1.
    std::size_t choice = 0;
    for (std::size_t k = 0; k < channels.size(); ++k) {
        names.push_back(AnsiOf(sweeps_->File->ChannelLabel(channels[k])));
        if (channels[k] == sweeps_->Channel) {
            choice = k;
        }
    }
    std::string sweepText = std::to_string(sweeps_->Sweep + 1);
    std::optional<std::size_t> sweep;
    // sweepText and choice live outside the loop, so after a refused number the dialog is given
    // the user's entries again.
    while (!sweep) {
        if (!RunSweepChannelDialog(this, sweeps_->SweepCount(), names, sweepText, choice)) {
            return;
        }
        // Each channel's own sweeps: an NWB file's electrodes may have different numbers.
        const std::size_t count = sweeps_->File->SweepCount(channels[choice]);
        sweep = SweepNumberOf(sweepText, count);
        if (!sweep) {
            ShowMessageBox(
                this, "The sweep must be a whole number from 1 to " + std::to_string(count) + ".",
                MessageCaption, MessageIcon::Exclamation);
        }
    }
    // The dialog counts from 1, ShowSweepOf from 0. Confirming the sweep and channel already shown
    // changes nothing.
    ShowSweepOf(*sweep - 1, channels[choice]);
}

} // namespace korvelin
