// The common dialogs on Qt's own dialogs, and the choice of which implementation runs.
#include "widgets/common_dialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

#include "graphics/colours.h"
#include "widgets/font_choice.h"

namespace korvelin {
namespace {

// Runs the program's file, colour, font and print dialogs on Qt and holds the one implementation
// in use. Dialogs() creates the Qt implementation when this pointer is empty, so it appears on
// first use and again after SetDialogs(nullptr). Opening and saving share RunFileDialog, which
// turns the request into a QFileDialog and its final state into a result; fonts go to
// RunFontDialog. Each call blocks until the user closes the dialog.
std::unique_ptr<CommonDialogs>& Installed() {
    static std::unique_ptr<CommonDialogs> dialogs;
    return dialogs;
}

// Qt's form of a filter is "description (pattern pattern)". A description that already ends
// with its patterns in parentheses is shown as it stands.
QString NameFilter(const FileFilter& filter) {
    // "*.cpt; *.dat" becomes "*.cpt *.dat"; blank pieces, as after a trailing ';', are left out.
    QStringList patterns;
    for (const QString& pattern : QString::fromStdString(filter.Pattern).split(u';')) {
        if (!pattern.trimmed().isEmpty()) {
            patterns.append(pattern.trimmed());
        }
    }
    // A filter without patterns shows all files instead of none.
    if (patterns.isEmpty()) {
        patterns.append(QStringLiteral("*"));
    }
    const QString joined = patterns.join(u' ');
    const QString description = QString::fromStdString(filter.Description);
    // "Experiment data (*.cpt)" with the pattern "*.cpt" is returned unchanged, whereas
    // "Experiment data" gets " (*.cpt)" added.
    if (description.endsWith(QStringLiteral("(%1)").arg(joined))) {
        return description;
    }
    // The outer trim removes the leading space that an empty description would leave before the
    // parenthesis.
    return QStringLiteral("%1 (%2)").arg(description.trimmed(), joined).trimmed();
}

// An empty, missing or non-directory path falls back to the current directory.
QString StartDirectory(const std::string& initial) {
    const QString directory = QFile::decodeName(QByteArray::fromStdString(initial));
    return !directory.isEmpty() && QFileInfo(directory).isDir() ? directory : QDir::currentPath();
}

// Uses Qt's file name encoding, the counterpart of decodeName above, so a returned directory can
// be passed in again as the next start directory.
std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

enum class FileDialogKind { Open, Save };

FileDialogResult RunFileDialog(QWidget* owner, const FileDialogRequest& request,
                               FileDialogKind kind) {
    QFileDialog dialog(owner, QString(), StartDirectory(request.InitialDirectory));
    // Set before the other properties, because Qt expects the choice between native and own dialog
    // to be made first.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QString filter = NameFilter({request.FilterDescription, request.FilterPattern});
    // The request's main filter comes first and the others follow in order; FilterIndex in the
    // result counts positions in this list.
    QStringList filters{filter};
    for (const FileFilter& more : request.MoreFilters) {
        filters.append(NameFilter(more));
    }
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filter);
    dialog.setDefaultSuffix(QString::fromStdString(request.DefaultExtension));
    if (kind == FileDialogKind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.FileMustExist ? QFileDialog::ExistingFile
                                                 : QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt's option is the negative of the request's: it is switched on when no overwrite
        // question is wanted.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.OverwritePrompt);
    }
    if (!request.InitialName.empty()) {
        dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(request.InitialName)));
    }
    FileDialogResult result;
    result.Confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // indexOf counts from 0 and gives -1 for an unknown filter, so adding 1 and taking at least 1
    // yields the first filter in that case. It is read before the branch below, so a cancelled
    // dialog reports its filter too.
    result.FilterIndex = std::max(
        1, static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1);
    // After a cancel, Path and Title stay empty, but the directory the user had moved to is still
    // reported.
    if (!result.Confirmed) {
        result.LastDirectory = PathBytes(dialog.directory().absolutePath());
        return result;
    }
    // Only the first selected file counts. LastDirectory is taken from the file itself, so it
    // matches Path even if a name with a directory was typed.
    const QFileInfo chosen(dialog.selectedFiles().constFirst());
    result.Path = PathBytes(chosen.absoluteFilePath());
    result.Title = PathBytes(chosen.fileName());
    result.LastDirectory = PathBytes(chosen.absolutePath());
    return result;
}

class QtCommonDialogs final : public CommonDialogs {
public:
    FileDialogResult OpenFile(QWidget* owner, const FileDialogRequest& request) override {
        return RunFileDialog(owner, request, FileDialogKind::Open);
    }

    FileDialogResult SaveFile(QWidget* owner, const FileDialogRequest& request) override {
        return RunFileDialog(owner, request, FileDialogKind::Save);
    }

    bool ChooseColour(QWidget* owner, Colour& colour,
                      std::array<Colour, 16>& customColours) override {
        // Limits both loops to the slots that Qt and the 16-element array have in common.
        const int custom = std::min(QColorDialog::customCount(), 16);
        for (int i = 0; i < custom; ++i) {
            // Qt keeps custom colours for the whole application, not per dialog, so they are
            // loaded before the dialog is built and read back after it closes.
            QColorDialog::setCustomColor(i, ToQColor(customColours[i]));
        }
        QColorDialog dialog(ToQColor(colour), owner);
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        const bool confirmed = dialog.exec() == QDialog::Accepted;
        for (int i = 0; i < custom; ++i) {
            customColours[i] = FromQColor(QColorDialog::customColor(i));
        }
        // A cancelled dialog leaves `colour` as the caller passed it.
        if (confirmed) {
            colour = FromQColor(dialog.selectedColor());
        }
        return confirmed;
    }

    bool ChooseFont(QWidget* owner, LogFont& font, Colour& colour) override {
        return RunFontDialog(owner, font, colour);
    }

    bool ConfirmPrint(QWidget* owner, QPrinter& printer) override {
        QPrintDialog dialog(&printer, owner);
        // One page is printed: there are no pages or selections to choose.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        return dialog.exec() == QDialog::Accepted;
    }
};

} // namespace

std::unique_ptr<CommonDialogs> MakeQtCommonDialogs() {
    return std::make_unique<QtCommonDialogs>();
}

CommonDialogs& Dialogs() {
    if (!Installed()) {
        Installed() = MakeQtCommonDialogs();
    }
    return *Installed();
}

// The previous implementation is destroyed here, so a reference obtained from Dialogs() must not
// be used after this call, nor may the call come while one of its dialogs is open.
void SetDialogs(std::unique_ptr<CommonDialogs> dialogs) {
    Installed() = std::move(dialogs);
}

} // namespace korvelin
