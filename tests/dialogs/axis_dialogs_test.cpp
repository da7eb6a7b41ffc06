// The axis dialogs driven through their templates: texts in, the OK check with each axis's
// own warning, the dialog staying open, Cancel, the 20-character cut and the tab order.
#include "dialogs/axis_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/document.h"
#include "support/test_support.h"
#include "widgets/message_box.h"

namespace korvelin {
namespace {

using RunAxis = bool (*)(QWidget*, RangeTexts&, AxisRange&);

// One row for each axis dialog. Texts and Range are pointers to members of Document, so a test
// binds them to its own fresh document with (doc.*axis.Texts)() and doc.*axis.Range, and one test
// body serves each axis.
struct Axis {
    const char* Name;
    RunAxis Run;
    RangeTexts& (Document::*Texts)();
    AxisRange Document::*Range;
    const char* Warning;
    const char* Caption;
};

// The order of the rows is part of the tests: AcceptOnlyTextsThatGiveARange picks rows by index
// and chooses the units from the same index (0 time, 1 potential, otherwise conductance), and
// CutTypedTextsToTwentyCharacters relies on row 0 being time.
const Axis Axes[] = {
    {"time", RunTimeAxisDialog, &Document::TimeRangeText, &Document::TimeRange,
     "Invalid value of time", "Time axis"},
    {"potential", RunPotentialAxisDialog, &Document::PotentialRangeText, &Document::PotentialRange,
     "Invalid value of potential", "Potential axis"},
    {"conductance", RunConductanceAxisDialog, &Document::ConductanceRangeText,
     &Document::ConductanceRange, "Invalid value of conductance", "Conductance axis"},
};

// Runs the axis's dialog on `doc`, typing the two texts and pressing OK; on a warning the
// test checks it and cancels.
struct Outcome {
    bool Confirmed = false;
    std::vector<ShownMessage> Messages;
};
Outcome TypeAndConfirm(Document& doc, const Axis& axis, const QString& min, const QString& max) {
    Outcome outcome;
    // The script has to be registered before axis.Run opens the dialog. It captures by reference,
    // which holds because outcome and the texts outlive the Run call below.
    WhenDialogOpens([&](TemplateDialog& dialog) {
        TypeInto(dialog, AxisMinEdit, min);
        TypeInto(dialog, AxisMaxEdit, max);
        PressButton(dialog, TemplateDialog::OkId);
        // Taking the messages also empties the log, so what is stored here belongs to this OK and
        // does not leak into a later check.
        outcome.Messages = MessageBoxLog::Taken();
        if (dialog.isVisible()) {
            // Refused: the input is still there as typed.
            EXPECT_EQ(dialog.ControlText(AxisMaxEdit), max.toStdString());
            // A refused dialog is still open, and it has to be closed for axis.Run to return;
            // Confirmed then comes out false.
            PressButton(dialog, TemplateDialog::CancelId);
        }
    });
    outcome.Confirmed = axis.Run(nullptr, (doc.*axis.Texts)(), doc.*axis.Range);
    return outcome;
}

TEST(AxisDialogs, OpenWithTheAxisTextsAndMaximumFirstInTabOrder) {
    for (const Axis& axis : Axes) {
        Document doc;
        // This is a copy, taken because the dialog receives the document's own texts by reference.
        const RangeTexts texts = (doc.*axis.Texts)();
        WhenDialogOpens([&](TemplateDialog& dialog) {
            EXPECT_EQ(dialog.ControlText(AxisMinEdit), texts.Min.View()) << axis.Name;
            EXPECT_EQ(dialog.ControlText(AxisMaxEdit), texts.Max.View()) << axis.Name;
            // nextInFocusChain gives the immediate successor, so another widget slipped in between
            // the two edits would fail this as well.
            EXPECT_EQ(dialog.Control(AxisMaxEdit)->nextInFocusChain(), dialog.Control(AxisMinEdit))
                << axis.Name;
            PressButton(dialog, TemplateDialog::CancelId);
        });
        EXPECT_FALSE(axis.Run(nullptr, (doc.*axis.Texts)(), doc.*axis.Range));
    }
}

TEST(AxisDialogs, AcceptOnlyTextsThatGiveARange) {
    struct Case {
        int AxisIndex;
        const char* Min;
        const char* Max;
        bool Accepted;
    };
    // The minimum may lack a unit but the maximum may not: "0" with "100 s" passes, "0" with "100"
    // does not. The two units may differ ("500 ms" to "2 s"), a unit of another quantity is
    // refused ("1 s" on the potential axis), and so are equal limits ("10 nS" twice).
    const Case cases[] = {
        {0, "0", "100 s", true}, // confirmed unchanged
        {0, "0", "100", false},  {0, "500 ms", "2 s", true},   {1, "-500", "500 mV", true},
        {1, "-1", "1 s", false}, {2, "10 nS", "10 nS", false}, {2, "0", "50 pS", true},
    };
    for (const Case& c : cases) {
        const Axis& axis = Axes[c.AxisIndex];
        Document doc;
        // Texts and range are copied before the dialog runs, so that a refused case can be
        // compared with the state it started from.
        const RangeTexts before = (doc.*axis.Texts)();
        const AxisRange rangeBefore = doc.*axis.Range;

        const Outcome outcome = TypeAndConfirm(doc, axis, c.Min, c.Max);

        SCOPED_TRACE(std::string(axis.Name) + " " + c.Min + " / " + c.Max);
        EXPECT_EQ(outcome.Confirmed, c.Accepted);
        if (c.Accepted) {
            EXPECT_TRUE(outcome.Messages.empty());
            EXPECT_EQ((doc.*axis.Texts)().Min, c.Min);
            EXPECT_EQ((doc.*axis.Texts)().Max, c.Max);
            AxisRange expected;
            // The expected range comes from parsing the same two texts with the axis's units, so
            // the dialog is held to the parser and not to figures repeated here. ASSERT stops the
            // test if that parse fails, since expected would then mean nothing.
            ASSERT_TRUE(ParseRange(c.Min, c.Max,
                                   c.AxisIndex == 0   ? TimeUnits()
                                   : c.AxisIndex == 1 ? PotentialUnits()
                                                      : ConductanceUnits(),
                                   expected));
            EXPECT_EQ((doc.*axis.Range).Min, expected.Min);
            EXPECT_EQ((doc.*axis.Range).Max, expected.Max);
            EXPECT_EQ((doc.*axis.Range).UnitName, expected.UnitName.View());
        } else {
            // Comparing the whole list demands exactly one message, with the right text, caption
            // and icon together.
            const std::vector<ShownMessage> expected{
                {axis.Warning, axis.Caption, MessageIcon::Exclamation}};
            EXPECT_EQ(outcome.Messages, expected);
            EXPECT_EQ((doc.*axis.Texts)(), before);
            EXPECT_EQ((doc.*axis.Range).Max, rangeBefore.Max);
        }
    }
}

TEST(AxisDialogs, StayOpenUntilTheTextsAreMended) {
    Document doc;
    WhenDialogOpens([&](TemplateDialog& dialog) {
        // "20" has no unit and is refused; the same dialog then accepts "20 s", which shows that a
        // refusal leaves it in working order.
        TypeInto(dialog, AxisMaxEdit, "20");
        PressButton(dialog, TemplateDialog::OkId);
        ASSERT_TRUE(dialog.isVisible());
        // Taken empties the log here, so the empty log at the end of the test proves that the
        // second confirmation raised no warning.
        EXPECT_EQ(MessageBoxLog::Taken().size(), 1u);
        TypeInto(dialog, AxisMaxEdit, "20 s");
        PressKey(dialog, Qt::Key_Return); // OK is the default button
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_TRUE(RunTimeAxisDialog(nullptr, doc.TimeRangeText(), doc.TimeRange));
    EXPECT_EQ(doc.TimeRangeText().Max, "20 s");
    EXPECT_EQ(Extended(doc.TimeRange.Max), 20);
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
}

TEST(AxisDialogs, CancelAfterTypingChangesNothing) {
    Document doc;
    const RangeTexts before = doc.PotentialRangeText();
    WhenDialogOpens([](TemplateDialog& dialog) {
        // The pair is as valid as "-500" with "500 mV" above, so only Escape keeps it out of the
        // document. Had it been stored, the unit name checked below would be "mV".
        TypeInto(dialog, AxisMinEdit, "-5");
        TypeInto(dialog, AxisMaxEdit, "5 mV");
        PressKey(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(RunPotentialAxisDialog(nullptr, doc.PotentialRangeText(), doc.PotentialRange));
    EXPECT_EQ(doc.PotentialRangeText(), before);
    EXPECT_EQ(doc.PotentialRange.UnitName, "V");
}

TEST(AxisDialogs, CutTypedTextsToTwentyCharacters) {
    // The 21st character would spoil the maximum; it is dropped before the check.
    Document doc;
    // "100 s" is 5 characters and the blanks bring it to 20, which puts the "x" at position 21.
    // The blanks survive in the stored text, yet the range still parses to 100.
    const QString maximum = QStringLiteral("100 s") + QString(15, ' ') + QStringLiteral("x");
    const Outcome outcome = TypeAndConfirm(doc, Axes[0], "0", maximum);
    EXPECT_TRUE(outcome.Confirmed);
    EXPECT_EQ(doc.TimeRangeText().Max, maximum.left(20).toStdString());
    EXPECT_EQ(Extended(doc.TimeRange.Max), 100);
}

} // namespace
} // namespace korvelin
