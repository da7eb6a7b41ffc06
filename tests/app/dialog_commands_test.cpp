// The dialog commands of the window: what each applies, which messages follow, and when the
// plot is redrawn and the pens are rebuilt.
#include <QTest>

#include "app/window_fixture.h"
#include "app/window_layout.h"
#include "graphics/colours.h"
#include "graphics/surface.h"
#include "support/test_support.h"
#include "widgets/message_box.h"

namespace korvelin::test {
namespace {

// Fills the dialog's edits in the order given and presses `button`.
void AnswerDialog(std::vector<std::pair<int, QString>> edits, int button) {
    // The handler runs only once the dialog opens, after this function has returned, so it holds
    // its own copies of the edits and the button. Tests call this before the Dispatch that opens
    // the dialog, because a modal dialog blocks there until something closes it.
    WhenDialogOpens([edits, button](TemplateDialog& dialog) {
        for (const auto& [id, text] : edits) {
            TypeInto(dialog, id, text);
        }
        // Comes last, since the texts must be in place when the dialog is accepted. Edits not
        // listed keep what the dialog put in them.
        PressButton(dialog, button);
    });
}

// Taking the messages also empties the log, so each call returns only those shown since the
// previous one. The caption of each message is checked on the way.
std::vector<std::string> TakenTexts() {
    std::vector<std::string> texts;
    for (const ShownMessage& m : MessageBoxLog::Taken()) {
        EXPECT_EQ(m.Caption, "Korvelin");
        texts.push_back(m.Text);
    }
    return texts;
}

// The three fields are judged one by one: "-1 k" and "2" are refused and leave 10 G and 7 in
// place, while the 5 between them is stored.
TEST_F(WindowTest, AnalysisShowsEachRefusedValueAndAppliesTheRest) {
    const auto window = ShowWindow();
    // A marker for the redraw: redrawing empties this field, so text that survives means the plot
    // was not redrawn.
    window->StatusField(ResultText)->setText("stale");
    AnswerDialog({{101, "-1 k"}, {102, "5"}, {103, "2"}}, 1);
    window->Dispatch(CommandSource::Command, CmAnalysis);
    const std::vector<std::string> expected{"Invalid value of resistance",
                                            "Invalid value of point number"};
    // Compares the order of the messages as well as their wording.
    EXPECT_EQ(TakenTexts(), expected);
    const GraphSettings& g = window->Doc().GraphSettings;
    EXPECT_EQ(g.ResistanceText.View(), "10 G");
    EXPECT_EQ(g.ReferencePoints, 5);
    EXPECT_EQ(g.AnalyticalPoints, 7);
    EXPECT_TRUE(FieldText(*window, ResultText).isEmpty()); // redrawn

    // Cancel changes nothing and does not redraw.
    window->StatusField(ResultText)->setText("kept");
    AnswerDialog({{102, "9"}}, 2);
    window->Dispatch(CommandSource::Control, CmAnalysis);
    EXPECT_EQ(window->Doc().GraphSettings.ReferencePoints, 5);
    EXPECT_EQ(FieldText(*window, ResultText), "kept");
}

TEST_F(WindowTest, ParametersRefuseOneAxisAndTakeTheOthers) {
    const auto window = ShowWindow();
    // The time end "100" lacks a unit, unlike "500 mV" and "20 nS", and the time axis is the one
    // refused. Control 105 is left alone, so the conductance range still starts at "0".
    AnswerDialog({{101, "0"}, {102, "100"}, {103, "-500"}, {104, "500 mV"}, {106, "20 nS"}}, 1);
    window->Dispatch(CommandSource::Command, CmParameters);
    EXPECT_EQ(TakenTexts(), std::vector<std::string>{"Time axis error"});
    EXPECT_EQ(window->Doc().TimeRangeText(), Texts("0", "100 s"));
    EXPECT_EQ(window->Doc().PotentialRangeText(), Texts("-500", "500 mV"));
    EXPECT_EQ(window->Doc().PotentialRange.UnitName.View(), "mV");
    EXPECT_EQ(window->Doc().ConductanceRangeText(), Texts("0", "20 nS"));

    // Cancel redraws all the same.
    window->StatusField(ResultText)->setText("stale");
    AnswerDialog({}, 2);
    window->Dispatch(CommandSource::Control, CmParameters);
    EXPECT_TRUE(FieldText(*window, ResultText).isEmpty());
}

TEST_F(WindowTest, TimeAxisWiderThanARecordingIsWorthAWord) {
    const auto window = ShowWindow(); // sampling period 0.01 s: 16000 periods are 160 s
    // Only the upper end is typed and the lower stays 0: 200 s / 0.01 s = 20000 periods, above the
    // 16000 allowed without a message.
    AnswerDialog({{102, "200 s"}}, 1);
    window->Dispatch(CommandSource::Command, CmTimeAxis);
    EXPECT_EQ(TakenTexts(),
              std::vector<std::string>{"The time axis spans more than 16000 sampling periods."});
    // The message is a remark, not a refusal: the wide range is applied.
    EXPECT_EQ(window->Doc().TimeRangeText(), Texts("0", "200 s"));
    // Cancelled, the range is still too wide and is pointed out again; within the limit
    // nothing is said.
    AnswerDialog({}, 2);
    window->Dispatch(CommandSource::Command, CmTimeAxis);
    EXPECT_EQ(TakenTexts().size(), 1u);
    // 150 s / 0.01 s = 15000 periods, within the limit.
    AnswerDialog({{102, "150 s"}}, 1);
    window->Dispatch(CommandSource::Command, CmTimeAxis);
    EXPECT_TRUE(TakenTexts().empty());
}

TEST_F(WindowTest, DescriptionShowsTheLoadedHeaderAndKeepsTheEdit) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, WriteRecording("d.cpt", SamplesOf({0.1L, 0.2L})));
    std::string shown;
    WhenDialogOpens([&shown](TemplateDialog& dialog) {
        // Read before typing, which would replace the header text being checked.
        shown = dialog.ControlText(101);
        TypeInto(dialog, 101, "Oocyte 7");
        PressButton(dialog, 1);
    });
    window->Dispatch(CommandSource::Command, CmDescription);
    EXPECT_NE(shown.find("Period: \t\t10.0 ms"), std::string::npos) << shown;
    EXPECT_EQ(window->Doc().DescriptionText.View(), "Oocyte 7");
}

TEST_F(WindowTest, GraphSetupRedrawsWithNewPensAfterOkAndAfterCancel) {
    const auto window = ShowWindow();
    OpenThroughDialog(*window, WriteRecording("g.cpt", SamplesOf({-0.5L, 0.0L, 0.5L, 0.9L})));
    const Colour green = Rgb(0, 160, 0);
    // Queued before the dialog opens, because button 108 asks for a colour while the dialog is
    // still up and takes this answer.
    ScriptedDialogs().QueueColour(green);
    WhenDialogOpens([](TemplateDialog& dialog) {
        PressButton(dialog, 108); // "Starting line": the potential curve
        PressButton(dialog, 106); // solid partition lines
        PressButton(dialog, 1);
    });
    window->Dispatch(CommandSource::Command, CmGraphSetup);
    EXPECT_EQ(window->Pens().Potential.Color, green);
    EXPECT_EQ(window->Pens().Mark.Style, PenStyle::Solid);
    int greenPixels = 0;
    const QImage& image = window->ClientSurface().Image();
    // Counts over an area of the drawn image, so the new pen must have reached the curve and not
    // just the settings. The bound of 100 leaves the exact number of pixels open.
    for (int x = 70; x < 920; ++x) {
        for (int y = 70; y < 675; ++y) {
            greenPixels += PixelAt(image, x, y) == green ? 1 : 0;
        }
    }
    EXPECT_GT(greenPixels, 100);

    // A settings value changed behind the dialog's back takes effect after Cancel too.
    window->Doc().GraphSettings.ResultLineColor = Rgb(1, 2, 3);
    AnswerDialog({}, 2);
    window->Dispatch(CommandSource::Command, CmGraphSetup);
    EXPECT_EQ(window->Pens().Conductance.Color, Rgb(1, 2, 3));
    // Cancel does not undo the colour accepted by the earlier OK.
    EXPECT_EQ(window->Pens().Potential.Color, green);
}

} // namespace
} // namespace korvelin::test
