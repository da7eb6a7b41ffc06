// The Analysis and Parameters dialogs driven through their templates: the texts they open
// with, the 20-character edits, OK and Cancel, and what the rules then make of the texts.
#include "dialogs/analysis_dialogs.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace korvelin {
namespace {

// Runs the Analysis dialog on the Document's texts, typing the three given texts and pressing
// OK; returns the codes that applying them gives.
std::vector<int> AnalysisWith(Document& doc, const QString& resistance, const QString& reference,
                              const QString& analytical) {
    // The record holds a copy of the document's texts, so the dialog edits the copy and the
    // document can change only in ApplyAnalysis.
    AnalysisTexts record = AnalysisTextsFrom(doc);
    // The script has to be in place before the dialog runs, because RunAnalysisDialog returns only
    // once the script has closed the dialog.
    WhenDialogOpens([&](TemplateDialog& dialog) {
        TypeInto(dialog, 101, resistance);
        TypeInto(dialog, 102, reference);
        TypeInto(dialog, 103, analytical);
        PressButton(dialog, TemplateDialog::OkId);
    });
    // OK succeeds even for texts such as "3x" or an empty one: the dialog does not judge its
    // input, and the refusals come from ApplyAnalysis as message codes.
    EXPECT_TRUE(RunAnalysisDialog(nullptr, record));
    return ApplyAnalysis(doc, record);
}

TEST(AnalysisDialog, OpensWithTheDocumentsValues) {
    Document doc;
    AnalysisTexts record = AnalysisTextsFrom(doc);
    WhenDialogOpens([](TemplateDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Analysis parameters");
        EXPECT_EQ(dialog.ControlText(101), "10 G");
        EXPECT_EQ(dialog.ControlText(102), "7");
        EXPECT_EQ(dialog.ControlText(103), "7");
        PressButton(dialog, TemplateDialog::OkId);
    });
    ASSERT_TRUE(RunAnalysisDialog(nullptr, record));
    // A second default document serves as the reference: sending the opening texts through the
    // dialog and back must leave the settings equal to fresh ones.
    const Document untouched;
    EXPECT_TRUE(ApplyAnalysis(doc, record).empty());
    EXPECT_EQ(doc.GraphSettings, untouched.GraphSettings);
}

TEST(AnalysisDialog, AppliesTheValidValuesAndReportsTheOthers) {
    Document doc;
    // The fields are applied one by one, so a bad one does not hold back its neighbours. "-1 k"
    // and "2" are refused and keep 10 G and 7, while the "5" between them is stored. The codes
    // come in the order of the fields.
    EXPECT_EQ(AnalysisWith(doc, "-1 k", "5", "2"),
              (std::vector<int>{MessageInvalidResistance, MessageInvalidPointNumber}));
    EXPECT_EQ(doc.GraphSettings.ResistanceText, "10 G");
    EXPECT_EQ(doc.GraphSettings.ReferencePoints, 5);
    EXPECT_EQ(doc.GraphSettings.AnalyticalPoints, 7);

    // This run starts from what the first one left, so the refused reference text keeps 5, not the
    // initial 7. "3x" is not read as 3, an empty text is no number either, and the two refusals
    // give the same code twice.
    EXPECT_EQ(AnalysisWith(doc, "2 Mohm", "3x", ""),
              (std::vector<int>{MessageInvalidPointNumber, MessageInvalidPointNumber}));
    EXPECT_EQ(doc.GraphSettings.ResistanceText, "2 Mohm");
    // The stored number follows the text: 2 with the prefix M is 2 times 10^6.
    EXPECT_EQ(Extended(doc.Resistance), 2e6L);
    EXPECT_EQ(doc.GraphSettings.ReferencePoints, 5);
}

TEST(AnalysisDialog, CancelKeepsTheRecord) {
    Document doc;
    AnalysisTexts record = AnalysisTextsFrom(doc);
    WhenDialogOpens([](TemplateDialog& dialog) {
        TypeInto(dialog, 101, "1 k");
        TypeInto(dialog, 102, "9");
        PressButton(dialog, TemplateDialog::CancelId);
    });
    EXPECT_FALSE(RunAnalysisDialog(nullptr, record));
    // Typed texts stay in the controls until OK, so after Cancel the record still has the values
    // it was opened with.
    EXPECT_EQ(record.Resistance, "10 G");
    EXPECT_EQ(record.ReferencePoints, "7");
}

TEST(AnalysisDialog, EditsTakeAtMostTwentyCharacters) {
    Document doc;
    AnalysisTexts record = AnalysisTextsFrom(doc);
    WhenDialogOpens([](TemplateDialog& dialog) {
        // Of the 24 characters typed, the last four are dropped in the edit itself, before OK is
        // pressed.
        for (int id : {101, 102, 103}) {
            TypeInto(dialog, id, "123456789012345678901234");
            EXPECT_EQ(dialog.ControlText(id), "12345678901234567890") << id;
        }
        PressButton(dialog, TemplateDialog::OkId);
    });
    ASSERT_TRUE(RunAnalysisDialog(nullptr, record));
    // The cut text arrives in the record whole. It is not applied to the document, so whether it
    // is a valid number of points plays no part here.
    EXPECT_EQ(record.ReferencePoints, "12345678901234567890");
}

TEST(ParametersDialog, AppliesTheAxesThatParseAndReportsTheOthers) {
    Document doc;
    // A copy of the range from before the dialog, to compare with after the time axis has been
    // refused.
    const AxisRange time = doc.TimeRange;
    ParametersTexts record = ParametersTextsFrom(doc);
    WhenDialogOpens([](TemplateDialog& dialog) {
        EXPECT_EQ(dialog.ControlText(101), "0");
        EXPECT_EQ(dialog.ControlText(102), "100 s");
        EXPECT_EQ(dialog.ControlText(103), "-1");
        EXPECT_EQ(dialog.ControlText(104), "1 V");
        EXPECT_EQ(dialog.ControlText(105), "0");
        EXPECT_EQ(dialog.ControlText(106), "10 nS");
        // The maximum must carry a unit: "100" without one spoils the time axis. The potential
        // axis shows that the minimum may go without, as -500 takes its unit from "500 mV".
        TypeInto(dialog, 102, "100");
        TypeInto(dialog, 103, "-500");
        TypeInto(dialog, 104, "500 mV");
        TypeInto(dialog, 106, "2 nS");
        // Return stands in for a press of OK, so this also checks that OK is the default button.
        PressKey(dialog, Qt::Key_Return);
    });
    ASSERT_TRUE(RunParametersDialog(nullptr, record));
    // The axes are judged separately. The time axis gives the one code and keeps both its text and
    // its range, while the potential and conductance axes take their new values.
    EXPECT_EQ(ApplyParameters(doc, record), std::vector<int>{MessageTimeAxisError});
    EXPECT_EQ(doc.TimeRangeText().Max, "100 s");
    EXPECT_EQ(doc.TimeRange.Max, time.Max);
    EXPECT_EQ(doc.PotentialRangeText().Min, "-500");
    EXPECT_EQ(doc.PotentialRange.UnitName, "mV");
    EXPECT_EQ(doc.ConductanceRangeText().Max, "2 nS");
}

TEST(ParametersDialog, CancelKeepsTheRecordAndEditsAreLimited) {
    Document doc;
    ParametersTexts record = ParametersTextsFrom(doc);
    WhenDialogOpens([](TemplateDialog& dialog) {
        // The six edits are the minimum and maximum of the three axes. Each gets 22 characters and
        // must keep 20.
        for (int id = 101; id <= 106; ++id) {
            TypeInto(dialog, id, "1234567890123456789012");
            EXPECT_EQ(dialog.ControlText(id).size(), 20u) << id;
        }
        PressButton(dialog, TemplateDialog::CancelId);
    });
    EXPECT_FALSE(RunParametersDialog(nullptr, record));
    // The document was not given the record, so its texts are still the ones the record was filled
    // from.
    EXPECT_EQ(record.Time, doc.TimeRangeText());
    EXPECT_EQ(record.Conductance, doc.ConductanceRangeText());
}

} // namespace
} // namespace korvelin
