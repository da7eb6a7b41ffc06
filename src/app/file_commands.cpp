// The file commands: Open, Save and Save as.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "app/main_window.h"
#include "app/user_messages.h"
#include "app/window_layout.h"
#include "document/message_texts.h"
#include "files/cpt/experiment_file.h"
#include "files/text_export.h"
#include "graphics/ansi_text.h"
#include "input/busy.h"
#include "widgets/common_dialogs.h"
#include "widgets/message_box.h"

namespace korvelin {

namespace {

// The first local .cpt, .abf or .nwb file (any case) among the dropped ones, or empty.
QString DroppedRecording(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    for (const QUrl& url : data->urls()) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && (path.endsWith(QStringLiteral(".cpt"), Qt::CaseInsensitive) ||
                                HasSweepsExtension(path.toStdString()))) {
            return path;
        }
    }
    return {};
}

std::string AnsiOf(const std::string& utf8) {
    return ToAnsi(QString::fromStdString(utf8));
}

} // namespace

void MainWindow::SetFileDialogDir(const std::string& directory) {
    fileDialogDir_ = directory;
    // Kept for the next start only when the settings field holds it whole and unchanged.
    const QString path = QString::fromStdString(directory);
    const std::string ansi = ToAnsi(path);
    const bool fits =
        ansi.size() <= decltype(GraphSettings::FileDialogDir)::MaxLength && FromAnsi(ansi) == path;
    document_.GraphSettings.FileDialogDir.Set(fits ? ansi : std::string());
}

void MainWindow::OpenExperimentFile(const WindowMessage&) {
    FileDialogRequest request;
    request.FilterDescription = "Experiment data (*.cpt)";
    request.FilterPattern = "*.cpt";
    request.MoreFilters = {{"ABF recording (*.abf)", "*.abf"},
                           {"NWB file (*.nwb)", "*.nwb"},
                           {"All recordings (*.cpt; *.abf; *.nwb)", "*.cpt;*.abf;*.nwb"}};
    request.FilterIndex = 1;
    request.DefaultExtension = "cpt";
    request.InitialDirectory = fileDialogDir_;
    request.FileMustExist = true;
    const FileDialogResult chosen = Dialogs().OpenFile(this, request);
    if (chosen.Confirmed) {
        LoadRecording(chosen.Path, chosen.Title);
    }
    SetFileDialogDir(chosen.LastDirectory);
}

void MainWindow::LoadRecording(const std::filesystem::path& path, const std::string& title) {
    if (HasSweepsExtension(path)) {
        LoadSweepsRecording(path);
        return;
    }
    document_.FileTitle.Set(AnsiOf(title));
    ReadResult result = ReadResult::NoList;
    std::string reason;
    {
        WaitCursor wait;
        SetStatusText(ModeText, "  Loading");
        result = ReadExperimentFile(document_, path, reason);
        SamplesChanged();
        if (result == ReadResult::Ok) {
            setWindowTitle(FromAnsi(document_.TitleText.View()));
            recordingPath_ = path.string();
            sweeps_.reset();
            EnableSweepChannelItem();
            logProvenance_.RecordingOpened(path, document_);
        }
        SetStatusText(ModeText, "");
        RedrawNow();
    }
    ShowReadFailure(result, title, reason);
}

// As if the file had been chosen in the open dialog: the dialog then showed its folder last.
void MainWindow::OpenRecording(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error) {
        full = path;
    }
    full = full.lexically_normal();
    if (!full.has_filename() && full.has_parent_path()) {
        full = full.parent_path(); // "folder/" names the folder
    }
    LoadRecording(full, full.filename().string());
    SetFileDialogDir(full.parent_path().string());
}

// A file that gives no recording leaves an empty plot; the user is told why, since the empty
// plot would otherwise pass for an empty recording.
void MainWindow::ShowReadFailure(ReadResult result, const std::string& fileName,
                                 const std::string& reason) {
    std::string text;
    switch (result) {
    case ReadResult::Ok:
        return;
    case ReadResult::Unreadable:
        text = CannotOpenFileMessage(fileName) + "\n" + reason;
        break;
    case ReadResult::NoList:
    case ReadResult::Malformed:
        text = MalformedFileMessage(fileName);
        break;
    }
    ShowMessageBox(this, AnsiOf(text), MessageCaption, MessageIcon::Exclamation);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedRecording(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = DroppedRecording(event->mimeData());
    if (path.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // Opened once the drop is over, so that a message about the file does not hold up the
    // program it was dragged from.
    const std::filesystem::path file(path.toStdString());
    QTimer::singleShot(0, this, [this, file] { OpenRecording(file); });
}

void MainWindow::SaveExport(const WindowMessage& message) {
    if (document_.Samples.empty()) {
        return;
    }
    if (document_.ExportNamePending || exportPath_.empty()) {
        SaveExportAs(message);
        return;
    }
    WriteExportFile();
}

void MainWindow::SaveExportAs(const WindowMessage&) {
    FileDialogRequest request;
    request.FilterDescription = "Text file data    (*.txt)";
    request.FilterPattern = "*.txt";
    request.FilterIndex = document_.ExportFilterIndex;
    request.DefaultExtension = "txt";
    request.InitialName =
        sweeps_ ? ShownSweepsExportName(*sweeps_)
                : FromAnsi(ProposedExportName(document_.FileTitle.View())).toStdString();
    request.InitialDirectory = fileDialogDir_;
    request.OverwritePrompt = true;
    const FileDialogResult chosen = Dialogs().SaveFile(this, request);
    document_.ExportFilterIndex = chosen.FilterIndex;
    SetFileDialogDir(chosen.LastDirectory);
    if (!chosen.Confirmed) {
        return;
    }
    document_.FileTitle.Set(AnsiOf(chosen.Title));
    exportPath_ = chosen.Path;
    WriteExportFile();
    document_.ExportNamePending = false;
}

void MainWindow::WriteExportFile() {
    const ExportRoom room = CheckExportRoom(exportPath_, document_.Samples.size());
    if (!room.Free) {
        // A missing folder or one that may not be read is no full disk.
        ShowFileError(exportPath_, room.Reason);
        return;
    }
    if (!room.Enough) {
        ShowMessage(this, MessageDiskFull);
        return;
    }
    std::string reason;
    ExportResult result = ExportResult::Failed;
    {
        // Messages come after the wait cursor has gone, so their OK button shows the arrow.
        WaitCursor wait;
        SetStatusText(ModeText, "  Writting");
        result = WriteExport(document_, exportPath_, room.Free, reason);
        SetStatusText(ModeText, "");
    }
    switch (result) {
    case ExportResult::Written:
        RedrawNow();
        break;
    case ExportResult::DiskFull:
        ShowMessage(this, MessageDiskFull);
        break;
    case ExportResult::Failed:
        ShowFileError(exportPath_, reason);
        break;
    }
}

} // namespace korvelin
