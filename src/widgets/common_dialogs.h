// The common dialogs: choosing a file to open or save, a colour, a font with its colour, and
// confirming a print. They sit behind one interface so that tests can answer them from a
// script (scripted_common_dialogs.h) and never wait on a real modal dialog.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "document/colour.h"
#include "document/graph_settings.h"

class QPrinter;
class QWidget;

namespace korvelin {

// A further filter of an open dialog, in the same form as the first.
struct FileFilter {
    std::string Description;
    std::string Pattern;
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// Texts are UTF-8 (paths) except where noted. One filter: a description such as
// "Experiment data (*.cpt)" and its pattern ("*.cpt"; several patterns separated by ';').
struct FileDialogRequest {
    std::string FilterDescription;
    std::string FilterPattern;
    // Offered after the first filter, in this order.
    std::vector<FileFilter> MoreFilters;
    std::string InitialDirectory; // empty: the current directory
    std::string DefaultExtension; // without the dot; added to a name typed without extension
    std::string InitialName;      // the proposed file name, without directory
    int FilterIndex = 0;          // 1 = the first filter; 0 also selects the first
    bool FileMustExist = false;   // opening: only an existing file can be chosen
    bool OverwritePrompt = false; // saving: ask before an existing file is replaced
    friend bool operator==(const FileDialogRequest&, const FileDialogRequest&) = default;
};

struct FileDialogResult {
    bool Confirmed = false;
    std::string Path;          // the chosen file, absolute
    std::string Title;         // its name with extension, without directory
    std::string LastDirectory; // the directory shown when the dialog closed, confirmed or not
    int FilterIndex = 1;       // the filter selected when it closed, 1 = the first
    friend bool operator==(const FileDialogResult&, const FileDialogResult&) = default;
};

class CommonDialogs {
public:
    virtual ~CommonDialogs() = default;

    virtual FileDialogResult OpenFile(QWidget* owner, const FileDialogRequest& request) = 0;
    virtual FileDialogResult SaveFile(QWidget* owner, const FileDialogRequest& request) = 0;
    // `colour` is the initial colour and, when confirmed, the chosen one. The custom colours
    // are shown and take what the user changed in them, confirmed or not.
    virtual bool ChooseColour(QWidget* owner, Colour& colour,
                              std::array<Colour, 16>& customColours) = 0;
    // `font` and `colour` are the initial choice and, when confirmed, the chosen one. The
    // font's height is written as the negative character height in pixels at 96 dpi.
    virtual bool ChooseFont(QWidget* owner, LogFont& font, Colour& colour) = 0;
    // Lets the user confirm printing on `printer` (and choose its destination).
    virtual bool ConfirmPrint(QWidget* owner, QPrinter& printer) = 0;
};

// The dialogs the program uses: the Qt dialogs unless SetDialogs installed others.
CommonDialogs& Dialogs();
// Installs `dialogs` in place of the current ones; nullptr goes back to the Qt dialogs.
void SetDialogs(std::unique_ptr<CommonDialogs> dialogs);

// The implementation on Qt's own dialogs.
std::unique_ptr<CommonDialogs> MakeQtCommonDialogs();

} // namespace korvelin
