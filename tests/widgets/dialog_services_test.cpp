// Message boxes and their log, the scripted common dialogs, the font chooser's conversions,
// the help viewer and the watchdog that closes forgotten dialogs.
#include <QCoreApplication>
#include <QPrinter>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "widgets/font_choice.h"
#include "widgets/help_viewer.h"
#include "widgets/message_box.h"
#include "widgets/scripted_common_dialogs.h"
#include "widgets/template_dialog.h"

namespace korvelin {
namespace {

// Checks the dialog layer without a user: messages go to a log instead of waiting on screen, and
// the common dialogs take their answers from queues filled beforehand. A test queues answers,
// makes the calls, then reads back the results, the recorded requests and the counters. The log,
// the installed scripted dialogs, the help window and the watchdog's settings are reached through
// global functions, so a test that changes them affects what runs after it. The remaining tests
// cover the conversion between Qt fonts and stored ones, the life of the help window, and the
// closing of modal dialogs left open.
TEST(MessageBoxLog, RecordsTextCaptionAndIcon) {
    ShowMessageBox(nullptr, "Cannot write. Full disk.", "Korvelin", MessageIcon::Exclamation);
    ShowMessageBox(nullptr, "Printing Halted", "", MessageIcon::Stop);
    const std::vector<ShownMessage> expected{
        {"Cannot write. Full disk.", "Korvelin", MessageIcon::Exclamation},
        {"Printing Halted", "Error", MessageIcon::Stop}};
    EXPECT_EQ(MessageBoxLog::Taken(), expected);
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
}

// Builds an equal request on every call with the same directory, so a recorded request can be
// compared with a fresh one.
FileDialogRequest OpenRequest(std::string directory) {
    FileDialogRequest request;
    request.FilterDescription = "Experiment data (*.cpt)";
    request.FilterPattern = "*.cpt";
    request.InitialDirectory = std::move(directory);
    request.DefaultExtension = "cpt";
    request.FileMustExist = true;
    return request;
}

TEST(ScriptedCommonDialogs, AnswersFileRequestsInOrderAndRecordsThem) {
    ScriptedCommonDialogs dialogs;
    dialogs.QueueOpen({true, "/data/a.cpt", "a.cpt", "/data", 1});
    // A cancelled answer still carries a directory, which the caller gets back.
    dialogs.QueueOpen({false, "", "", "/elsewhere", 1});
    EXPECT_EQ(dialogs.OpenFile(nullptr, OpenRequest("/data")).Path, "/data/a.cpt");
    const FileDialogResult second = dialogs.OpenFile(nullptr, OpenRequest("/data"));
    EXPECT_FALSE(second.Confirmed);
    EXPECT_EQ(second.LastDirectory, "/elsewhere");
    EXPECT_EQ(dialogs.Unanswered(), 0);

    // Unscripted: cancelled where it started, and counted.
    const FileDialogResult third = dialogs.OpenFile(nullptr, OpenRequest("/start"));
    EXPECT_FALSE(third.Confirmed);
    EXPECT_EQ(third.LastDirectory, "/start");
    EXPECT_EQ(dialogs.Unanswered(), 1);
    // The unscripted request is recorded too, hence 3. The size is asserted first because the next
    // line indexes the third entry.
    ASSERT_EQ(dialogs.OpenRequests().size(), 3u);
    EXPECT_EQ(dialogs.OpenRequests()[2], OpenRequest("/start"));
    EXPECT_TRUE(dialogs.SaveRequests().empty());
}

TEST(ScriptedCommonDialogs, ColourFontAndPrintAnswers) {
    ScriptedCommonDialogs dialogs;
    dialogs.QueueColour(Rgb(1, 2, 3));
    // An empty optional stands for a cancelled dialog; it uses up its place in the queue like any
    // other answer.
    dialogs.QueueColour(std::nullopt);
    LogFont arial;
    arial.FaceName.Set("Arial");
    dialogs.QueueFont(std::pair{arial, Rgb(0, 0, 128)});
    dialogs.QueuePrint(QStringLiteral("/tmp/report.pdf"));
    dialogs.QueuePrint(std::nullopt);
    // Pending counts over the separate queues: 2 colours, 1 font and 2 prints.
    EXPECT_EQ(dialogs.Pending(), 5);

    Colour colour = Rgb(255, 255, 255);
    std::array<Colour, 16> custom{};
    custom.fill(Rgb(255, 255, 255));
    EXPECT_TRUE(dialogs.ChooseColour(nullptr, colour, custom));
    EXPECT_EQ(colour, Rgb(1, 2, 3));
    EXPECT_FALSE(dialogs.ChooseColour(nullptr, colour, custom));
    EXPECT_EQ(colour, Rgb(1, 2, 3)); // cancelled: untouched
    ASSERT_EQ(dialogs.ColourRequests().size(), 2u);
    EXPECT_EQ(dialogs.ColourRequests()[0].Initial, Rgb(255, 255, 255));
    // The colour is passed in and out, so the second dialog starts from the first one's answer.
    EXPECT_EQ(dialogs.ColourRequests()[1].Initial, Rgb(1, 2, 3));

    LogFont font;
    Colour fontColour = 0;
    EXPECT_TRUE(dialogs.ChooseFont(nullptr, font, fontColour));
    EXPECT_EQ(font.FaceName, "Arial");
    EXPECT_EQ(fontColour, Rgb(0, 0, 128));
    // The request holds the font as it was before the answer replaced it.
    EXPECT_EQ(dialogs.FontRequests().at(0).Font, LogFont());

    QPrinter printer;
    EXPECT_TRUE(dialogs.ConfirmPrint(nullptr, printer));
    // A print answer with a path turns the printer into a PDF writer to that file, so no real
    // printer is involved.
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), QStringLiteral("/tmp/report.pdf"));
    EXPECT_FALSE(dialogs.ConfirmPrint(nullptr, printer));
    EXPECT_EQ(dialogs.PrintRequests(), 2);
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(dialogs.Unanswered(), 0);
}

// The colour is queued through one accessor and taken through the other, which works only if both
// reach the same object. The call also uses up the answer, leaving none behind for a later test.
TEST(ScriptedCommonDialogs, TheTestMainInstallsThem) {
    ScriptedDialogs().QueueColour(Rgb(9, 9, 9));
    Colour colour = 0;
    std::array<Colour, 16> custom{};
    EXPECT_TRUE(Dialogs().ChooseColour(nullptr, colour, custom));
    EXPECT_EQ(colour, Rgb(9, 9, 9));
}

// A chosen font is stored as the old chooser stored it: the negative character height in
// pixels at 96 dpi, so settings files keep meaning what they meant.
TEST(FontChoice, StoresHeightWeightAndFace) {
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(12);
    chosen.setBold(true);
    chosen.setItalic(true);
    LogFont font;
    font.Escapement = 7;
    StoreChosenFont(chosen, font);
    // 12 points at 96 dpi are 12 * 96 / 72 = 16 pixels, negative because it is a character height.
    EXPECT_EQ(font.Height, -16);
    EXPECT_EQ(font.Weight, 700);
    EXPECT_EQ(font.Italic, 1);
    EXPECT_EQ(font.Underline, 0);
    EXPECT_EQ(font.FaceName, "DejaVu Serif");
    EXPECT_EQ(font.Escapement, 7); // not the chooser's business

    const QFont shown = ScreenFontOf(font);
    // The way back: 16 * 72 / 96 = 12 points.
    EXPECT_DOUBLE_EQ(shown.pointSizeF(), 12.0);
    EXPECT_EQ(shown.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(shown.bold() && shown.italic());

    LogFont defaults; // height 12: a cell height, so a smaller character than 12 pixels
    // 12 pixels of character height would be 12 * 72 / 96 = 9 points; a cell also includes the
    // internal leading, so the result must lie below 9. The lower bound catches a height that
    // shrinks too far.
    EXPECT_LT(ScreenFontOf(defaults).pointSizeF(), 9.0);
    EXPECT_GT(ScreenFontOf(defaults).pointSizeF(), 6.0);
}

TEST(HelpViewer, OpensTheIndexOnceAndRaisesItAgain) {
    OpenHelpIndex(nullptr);
    auto* first = qobject_cast<QTextBrowser*>(HelpWindow());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->source(), QUrl(QStringLiteral("qrc:/help/index.html")));
    EXPECT_FALSE(first->toPlainText().isEmpty());
    // Moves to another page, so that the next call has to return to the index as well as reuse the
    // window.
    first->setSource(QUrl(QStringLiteral("qrc:/help/window.html")));
    OpenHelpIndex(nullptr);
    EXPECT_EQ(HelpWindow(), first);
    EXPECT_EQ(first->source(), QUrl(QStringLiteral("qrc:/help/index.html")));
    first->close();
    test::ProcessEvents();
    // Deferred deletions are not carried out by processing events outside an event loop, so they
    // are sent explicitly; until then the closed window could still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(HelpWindow(), nullptr);
}

TEST(Watchdog, ClosesAForgottenModalDialog) {
    static const DialogTemplate lonely{"LONELY",
                                       "Nobody presses a button",
                                       0,
                                       0,
                                       60,
                                       30,
                                       {{ControlKind::DefaultPushButton, 1, "&OK", 4, 4, 30, 14}}};
    test::SetDialogTimeout(std::chrono::milliseconds(200));
    // Announces one forgotten dialog in advance; the message box further down needs an
    // announcement of its own.
    test::ExpectForgottenDialog();
    TemplateDialog dialog(lonely);
    dialog.OnCommand(2, [] {}); // even a dialog that refuses Cancel is closed
    // The empty handler for command 2 does not end the dialog, yet the run returns 2, the result
    // of a cancel.
    EXPECT_EQ(dialog.RunModal(), 2);

    // A real message box would wait for OK as well.
    MessageBoxLog::Disable();
    test::ExpectForgottenDialog();
    ShowMessageBox(nullptr, "Shown for real", "Test", MessageIcon::Stop);
    // Switched back on, or message boxes in later tests would open for real and wait.
    MessageBoxLog::Enable();
    // One template dialog and one message box.
    EXPECT_EQ(test::ForgottenDialogsClosed(), 2);
}

} // namespace
} // namespace korvelin
