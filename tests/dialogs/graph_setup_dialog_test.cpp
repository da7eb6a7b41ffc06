// The graph setup dialog driven through its template: what it opens with, the delayed and
// repeated preview, the mark type buttons, the colour chooser, the partition check, OK and
// Cancel.
#include "dialogs/graph_setup_dialog.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "dialogs/graph_preview.h"
#include "graphics/colours.h"
#include "support/test_support.h"
#include "widgets/message_box.h"

namespace korvelin {
namespace {

// The preview is looked up by object name, not by a control number like the other controls. The
// cast also rejects a widget of another class with that name. The reference is good only while the
// dialog lives, because the preview is its child.
GraphPreviewWidget& Preview(TemplateDialog& dialog) {
    auto* preview = dynamic_cast<GraphPreviewWidget*>(
        dialog.findChild<QWidget*>(QStringLiteral("GraphPreview")));
    EXPECT_NE(preview, nullptr);
    return *preview;
}

// Lets the event loop run until the preview has been drawn, at most two seconds.
bool WaitForPreview(GraphPreviewWidget& preview) {
    QElapsedTimer clock;
    clock.start();
    // The preview's timer can fire only while events are processed, so the loop has to pump them;
    // a plain sleep would never see a drawing. The limit keeps a preview that is not drawn from
    // hanging the test, and the caller asserts on the result.
    while (!preview.Drawn() && clock.elapsed() < 2000) {
        test::ProcessEvents();
    }
    return preview.Drawn();
}

// Returns a list and not a single id, so that a comparison also catches two buttons checked at
// once, or none. The ids come out in ascending order.
std::vector<int> CheckedButtons(TemplateDialog& dialog) {
    std::vector<int> checked;
    for (int id = 103; id <= 106; ++id) {
        if (dialog.IsChecked(id)) {
            checked.push_back(id);
        }
    }
    return checked;
}

// A pixel on the first horizontal grid line that no other line crosses.
Colour GridPixel(const GraphPreviewWidget& preview) {
    // 137 and 61 are coordinates of the preview's own layout, which Scale converts to pixels for
    // the dialog's font. The frame's left edge is at 136, so 137 is the first pixel inside it, and
    // on a dotted line the first dot.
    return PixelAt(preview.Image(), preview.Scale().X(137), preview.Scale().Y(61));
}

TEST(GraphSetupDialog, OpensWithTheSettingsAndDrawsThePreviewHalfASecondLater) {
    GraphSettings settings;
    QElapsedTimer clock;
    // The clock is captured by reference and started only further down; by the time the dialog
    // opens and this body runs, it is going.
    WhenDialogOpens([&clock](TemplateDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Graph setup");
        EXPECT_EQ(dialog.ControlText(AxisPartsEdit), "10");
        EXPECT_EQ(CheckedButtons(dialog), std::vector<int>{104});
        GraphPreviewWidget& preview = Preview(dialog);
        // On a slow machine opening the dialog may itself take longer than the delay. The preview
        // may then rightly be drawn already, so the check is made only while the clock leaves a
        // margin of 100 ms before the half second.
        if (clock.elapsed() < 400) {
            EXPECT_FALSE(preview.Drawn());
        }
        ASSERT_TRUE(WaitForPreview(preview));
        // The clock started before the dialog's timer did, so it can only read more than the
        // timer's own delay; a smaller reading means the preview was drawn too early.
        EXPECT_GE(clock.elapsed(), 500);
        EXPECT_EQ(preview.DrawCount(), 1);
        const QImage& image = preview.Image();
        EXPECT_EQ(PixelAt(image, 0, 0), Rgb(0, 0, 0));
        EXPECT_EQ(PixelAt(image, 3, 3), Rgb(255, 255, 255));
        EXPECT_EQ(GridPixel(preview), Rgb(128, 128, 128)); // the first dot of the row
        // The preview lies inside the "Colors" box, left of the colour buttons.
        const QRect box = dialog.Control(111)->geometry();
        EXPECT_TRUE(box.contains(preview.geometry())) << box.x() << "," << box.y();
        EXPECT_LT(preview.geometry().right(), dialog.Control(ResultLineButton)->x());
        PressButton(dialog, TemplateDialog::OkId);
    });
    const GraphSettings before = settings;
    clock.start(); // before the dialog exists, so before its timer starts
    EXPECT_TRUE(RunGraphSetupDialog(nullptr, settings));
    // OK without any edit has to write back the same values, so reading the settings into the
    // controls and storing them again loses nothing.
    EXPECT_EQ(settings, before);
}

TEST(GraphSetupDialog, MarkTypeButtonsCheckThemselvesAndRedrawThePreview) {
    GraphSettings settings;
    WhenDialogOpens([](TemplateDialog& dialog) {
        GraphPreviewWidget& preview = Preview(dialog);
        PressButton(dialog, MarkSolidButton);
        // The dialog opens with 104 checked, so this also shows that pressing one button clears
        // the one before it.
        EXPECT_EQ(CheckedButtons(dialog), std::vector<int>{106});
        EXPECT_EQ(preview.DrawCount(), 1); // drawn at once, without waiting for the timer
        PressButton(dialog, MarkNoneButton);
        EXPECT_EQ(CheckedButtons(dialog), std::vector<int>{103});
        EXPECT_EQ(preview.DrawCount(), 2);
        // With no lines the same pixel shows the background, which is white by default.
        EXPECT_EQ(GridPixel(preview), Rgb(255, 255, 255)); // no partition lines
        PressButton(dialog, TemplateDialog::OkId);
    });
    EXPECT_TRUE(RunGraphSetupDialog(nullptr, settings));
    EXPECT_EQ(settings.MarkStyle, MarkNone);
}

TEST(GraphSetupDialog, RefusesPartitionsOutsideTwoTo255) {
    GraphSettings settings;
    settings.MarkStyle = 3; // no button stands for it
    const GraphSettings before = settings;
    WhenDialogOpens([](TemplateDialog& dialog) {
        // A stored style without a button leaves the whole group unchecked; no button is checked
        // in its place.
        EXPECT_TRUE(CheckedButtons(dialog).empty());
        // 1 and 256 are the nearest values outside the accepted 2 to 255, "ten" is not a number,
        // and the empty text clears the edit.
        for (const char* parts : {"1", "256", "ten", ""}) {
            TypeInto(dialog, AxisPartsEdit, parts);
            PressButton(dialog, TemplateDialog::OkId);
            const std::vector<ShownMessage> expected{
                {"Invalid value of parts", "Graph setup", MessageIcon::Exclamation}};
            // Taken empties the log on each pass, so each press is compared with exactly one
            // warning of its own.
            EXPECT_EQ(MessageBoxLog::Taken(), expected) << parts;
            EXPECT_TRUE(dialog.isVisible()) << parts;
        }
        PressButton(dialog, TemplateDialog::CancelId);
    });
    EXPECT_FALSE(RunGraphSetupDialog(nullptr, settings));
    EXPECT_EQ(settings, before);
}

TEST(GraphSetupDialog, StoresAValidPartitionAndKeepsAnUnknownStyle) {
    GraphSettings settings;
    settings.MarkStyle = 3;
    WhenDialogOpens([](TemplateDialog& dialog) {
        // 255 is the upper limit and still accepted. OK is confirmed by the Return key here.
        TypeInto(dialog, AxisPartsEdit, "255");
        PressKey(dialog, Qt::Key_Return);
    });
    EXPECT_TRUE(RunGraphSetupDialog(nullptr, settings));
    EXPECT_EQ(settings.AxisParts, 255);
    // With no button checked there is no choice to store, so OK leaves the 3 alone and does not
    // replace it with one of the four button styles.
    EXPECT_EQ(settings.MarkStyle, 3);
}

TEST(GraphSetupDialog, ColoursChosenReachTheSettingsOnlyOnOk) {
    for (const bool confirm : {false, true}) {
        GraphSettings settings;
        // A recognisable entry among the custom colours, to show further down that the chooser is
        // offered the ones from the settings.
        settings.CustomColors[3] = Rgb(1, 2, 3);
        // The answers are used up in the order they are queued, so these three must match the
        // order of the button presses in the script below.
        ScriptedDialogs().QueueColour(Rgb(0, 200, 0));  // result line
        ScriptedDialogs().QueueColour(std::nullopt);    // background: the chooser cancelled
        ScriptedDialogs().QueueColour(Rgb(50, 60, 70)); // mark line
        WhenDialogOpens([confirm](TemplateDialog& dialog) {
            GraphPreviewWidget& preview = Preview(dialog);
            PressButton(dialog, ResultLineButton);
            EXPECT_EQ(preview.DrawCount(), 1);
            PressButton(dialog, BackgroundButton);
            EXPECT_EQ(preview.DrawCount(), 2); // drawn after a cancelled chooser too
            PressButton(dialog, MarkLineButton);
            // The cancelled chooser left the background white, while the mark line on the next
            // line already shows its new colour: the preview draws the working copy before
            // anything is confirmed.
            EXPECT_EQ(PixelAt(preview.Image(), 3, 3), Rgb(255, 255, 255));
            EXPECT_EQ(GridPixel(preview), Rgb(50, 60, 70));
            PressButton(dialog, confirm ? TemplateDialog::OkId : TemplateDialog::CancelId);
        });
        EXPECT_EQ(RunGraphSetupDialog(nullptr, settings), confirm);

        const auto& requests = ScriptedDialogs().ColourRequests();
        // ASSERT guards the indexing below. The count also shows that the cancelled chooser was
        // recorded as a request.
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[0].Initial, Rgb(255, 0, 0));
        EXPECT_EQ(requests[1].Initial, Rgb(255, 255, 255));
        EXPECT_EQ(requests[0].CustomColours[3], Rgb(1, 2, 3));
        // After Cancel the defaults must still be there; after OK, the chosen colours.
        EXPECT_EQ(settings.ResultLineColor, confirm ? Rgb(0, 200, 0) : Rgb(255, 0, 0));
        EXPECT_EQ(settings.MarkLineColor, confirm ? Rgb(50, 60, 70) : Rgb(128, 128, 128));
        EXPECT_EQ(settings.BackgroundColor, Rgb(255, 255, 255));
        // Clears the recorded requests before the second pass, which again expects exactly three.
        // It comes last because requests refers to them.
        ScriptedDialogs().Reset();
    }
}

} // namespace
} // namespace korvelin
