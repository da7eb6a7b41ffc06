// ScriptedCommonDialogs: answers from queues, requests recorded.
#include "widgets/scripted_common_dialogs.h"

#include <QPrinter>

#include <algorithm>

namespace korvelin {
namespace {

// Moves the oldest answer into `answer`; false when none is queued.
template <typename T> bool PopFront(std::deque<T>& queue, T& answer) {
    if (queue.empty()) {
        return false;
    }
    answer = std::move(queue.front());
    queue.pop_front();
    return true;
}

// The next answer of a queue whose nullopt cancels: true with `value` set when it confirms.
// An empty queue cancels too, counted in `unanswered`.
template <typename T>
bool Confirmed(std::deque<std::optional<T>>& queue, T& value, int& unanswered) {
    std::optional<T> answer;
    if (!PopFront(queue, answer)) {
        // Only an empty queue counts here; a queued nullopt is an answer that was asked for, so it
        // cancels below without being counted.
        ++unanswered;
        return false;
    }
    if (!answer) {
        return false;
    }
    value = std::move(*answer);
    return true;
}

} // namespace

void ScriptedCommonDialogs::QueueOpen(FileDialogResult answer) {
    openAnswers_.push_back(std::move(answer));
}
void ScriptedCommonDialogs::QueueSave(FileDialogResult answer) {
    saveAnswers_.push_back(std::move(answer));
}
void ScriptedCommonDialogs::QueueColour(std::optional<Colour> answer) {
    colourAnswers_.push_back(answer);
}
void ScriptedCommonDialogs::QueueFont(std::optional<std::pair<LogFont, Colour>> answer) {
    fontAnswers_.push_back(std::move(answer));
}
void ScriptedCommonDialogs::QueuePrint(std::optional<QString> pdfPath) {
    // The empty braces leave the orientation unset, so ConfirmPrint keeps the one the printer
    // already has. A nullopt path is queued as an entry of its own and uses up one print request.
    printAnswers_.push_back(pdfPath ? std::optional(PrintAnswer{std::move(*pdfPath), {}})
                                    : std::nullopt);
}
void ScriptedCommonDialogs::QueuePrint(QString pdfPath, QPageLayout::Orientation orientation) {
    printAnswers_.push_back(PrintAnswer{std::move(pdfPath), orientation});
}

int ScriptedCommonDialogs::Pending() const {
    // Queued cancellations count too: one open answer and one nullopt colour give 2.
    return static_cast<int>(openAnswers_.size() + saveAnswers_.size() + colourAnswers_.size() +
                            fontAnswers_.size() + printAnswers_.size());
}

// Assigning a fresh object returns every member to its initial value, so a member added later is
// covered as well. References handed out by the request getters then see empty lists.
void ScriptedCommonDialogs::Reset() {
    *this = ScriptedCommonDialogs();
}

// An unanswered file request is cancelled in the directory it started in.
FileDialogResult ScriptedCommonDialogs::Answer(std::deque<FileDialogResult>& queue,
                                               const FileDialogRequest& request) {
    FileDialogResult answer;
    if (PopFront(queue, answer)) {
        return answer;
    }
    ++unanswered_;
    FileDialogResult cancelled;
    cancelled.LastDirectory = request.InitialDirectory;
    // The filter index is kept at 1 or above: a request with 0 comes back as 1, one with 3 as 3.
    cancelled.FilterIndex = std::max(request.FilterIndex, 1);
    return cancelled;
}

FileDialogResult ScriptedCommonDialogs::OpenFile(QWidget*, const FileDialogRequest& request) {
    // Recorded before the answer is looked up, so cancelled and unanswered requests are listed
    // too.
    openRequests_.push_back(request);
    return Answer(openAnswers_, request);
}

FileDialogResult ScriptedCommonDialogs::SaveFile(QWidget*, const FileDialogRequest& request) {
    saveRequests_.push_back(request);
    return Answer(saveAnswers_, request);
}

bool ScriptedCommonDialogs::ChooseColour(QWidget*, Colour& colour,
                                         std::array<Colour, 16>& customColours) {
    // The record must come first, because a confirmed answer overwrites `colour` and the initial
    // value would be lost. The custom colours are recorded but never changed.
    colourRequests_.push_back({colour, customColours});
    return Confirmed(colourAnswers_, colour, unanswered_);
}

bool ScriptedCommonDialogs::ChooseFont(QWidget*, LogFont& font, Colour& colour) {
    fontRequests_.push_back({font, colour});
    // Both values arrive in one answer, so they are taken into a local pair first; on a cancel the
    // caller's font and colour stay untouched.
    std::pair<LogFont, Colour> choice;
    if (!Confirmed(fontAnswers_, choice, unanswered_)) {
        return false;
    }
    font = choice.first;
    colour = choice.second;
    return true;
}

bool ScriptedCommonDialogs::ConfirmPrint(QWidget*, QPrinter& printer) {
    ++printRequests_;
    // Read before the answer replaces the file name below, and kept even when the request is
    // cancelled.
    offeredPdfFile_ = printer.outputFileName();
    PrintAnswer answer;
    if (!Confirmed(printAnswers_, answer, unanswered_)) {
        return false;
    }
    // Reached only on a confirmed answer, so a cancelled request leaves the printer's settings
    // unchanged.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(answer.PdfPath);
    if (answer.Orientation) {
        printer.setPageOrientation(*answer.Orientation);
    }
    return true;
}

} // namespace korvelin
