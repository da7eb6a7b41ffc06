// ScriptedCommonDialogs: common dialogs that answer from queues filled by a test and record
// every request they receive, so a test drives file, colour, font and print choices without a
// modal dialog.
#pragma once

#include <QPageLayout>
#include <QString>

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "widgets/common_dialogs.h"

namespace korvelin {

class ScriptedCommonDialogs final : public CommonDialogs {
public:
    struct ColourRequest {
        Colour Initial = 0;
        std::array<Colour, 16> CustomColours{};
    };
    struct FontRequest {
        LogFont Font;
        Colour FontColour = 0;
    };

    // Answers, used in the order queued. A request whose queue is empty is cancelled and
    // counted in Unanswered().
    void QueueOpen(FileDialogResult answer);
    void QueueSave(FileDialogResult answer);
    void QueueColour(std::optional<Colour> answer);                   // nullopt: cancel
    void QueueFont(std::optional<std::pair<LogFont, Colour>> answer); // nullopt: cancel
    // A path prints to that PDF file (ConfirmPrint sets the printer up and returns true);
    // nullopt cancels.
    void QueuePrint(std::optional<QString> pdfPath);
    // Prints to that PDF file with the dialog's orientation set to `orientation`.
    void QueuePrint(QString pdfPath, QPageLayout::Orientation orientation);

    // The requests received, oldest first.
    const std::vector<FileDialogRequest>& OpenRequests() const { return openRequests_; }
    const std::vector<FileDialogRequest>& SaveRequests() const { return saveRequests_; }
    const std::vector<ColourRequest>& ColourRequests() const { return colourRequests_; }
    const std::vector<FontRequest>& FontRequests() const { return fontRequests_; }
    int PrintRequests() const { return printRequests_; }
    // The PDF file the last print dialog would have offered.
    const QString& OfferedPdfFile() const { return offeredPdfFile_; }

    int Unanswered() const { return unanswered_; }
    // Answers queued but not yet asked for.
    int Pending() const;
    // Forgets queued answers, records and the count of unanswered requests.
    void Reset();

    FileDialogResult OpenFile(QWidget* owner, const FileDialogRequest& request) override;
    FileDialogResult SaveFile(QWidget* owner, const FileDialogRequest& request) override;
    bool ChooseColour(QWidget* owner, Colour& colour,
                      std::array<Colour, 16>& customColours) override;
    bool ChooseFont(QWidget* owner, LogFont& font, Colour& colour) override;
    bool ConfirmPrint(QWidget* owner, QPrinter& printer) override;

private:
    struct PrintAnswer {
        QString PdfPath;
        std::optional<QPageLayout::Orientation> Orientation; // none: left as it was
    };
    FileDialogResult Answer(std::deque<FileDialogResult>& queue, const FileDialogRequest& request);

    std::deque<FileDialogResult> openAnswers_, saveAnswers_;
    std::deque<std::optional<Colour>> colourAnswers_;
    std::deque<std::optional<std::pair<LogFont, Colour>>> fontAnswers_;
    std::deque<std::optional<PrintAnswer>> printAnswers_;
    std::vector<FileDialogRequest> openRequests_, saveRequests_;
    std::vector<ColourRequest> colourRequests_;
    std::vector<FontRequest> fontRequests_;
    int printRequests_ = 0;
    QString offeredPdfFile_;
    int unanswered_ = 0;
};

} // namespace korvelin
