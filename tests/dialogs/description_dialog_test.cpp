// The description dialog: ANSI texts with CR LF lines shown and given back unchanged, the
// 1000-character cut on OK, and Cancel.
#include "dialogs/description_dialog.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include <string>

#include "support/test_support.h"

namespace korvelin {
namespace {

QString EditText(TemplateDialog& dialog) {
    return static_cast<QPlainTextEdit*>(dialog.Control(DescriptionEdit))->toPlainText();
}

TEST(DescriptionDialog, ShowsAnsiLinesAndGivesThemBackUnchanged) {
    // "±" and "µ" are the single bytes 0xB1 and 0xB5.
    const std::string text = "Name: probe \xB1 5\r\nOperator: \xB5ller\r\n\r\nCurrent: 1 uA";
    FixedText<1001> description(text);
    WhenDialogOpens([](TemplateDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Measurement description");
        EXPECT_EQ(EditText(dialog), QString::fromUtf8("Name: probe \u00B1 5\nOperator: "
                                                      "\u00B5ller\n\nCurrent: 1 uA"));
        PressButton(dialog, TemplateDialog::OkId);
    });
    EXPECT_TRUE(RunDescriptionDialog(nullptr, description));
    EXPECT_EQ(description, text);
}

TEST(DescriptionDialog, EnterStartsANewLineAndOkStoresIt) {
    FixedText<1001> description;
    WhenDialogOpens([](TemplateDialog& dialog) {
        EXPECT_TRUE(EditText(dialog).isEmpty());
        TypeInto(dialog, DescriptionEdit, QString::fromUtf8("first\nsecond \u00B1"));
        EXPECT_TRUE(dialog.isVisible()); // Enter belongs to the edit
        PressButton(dialog, TemplateDialog::OkId);
    });
    EXPECT_TRUE(RunDescriptionDialog(nullptr, description));
    EXPECT_EQ(description, "first\r\nsecond \xB1");
}

TEST(DescriptionDialog, OkKeepsTheFirstThousandCharacters) {
    FixedText<1001> description("short");
    const std::string longText = std::string(998, 'a') + "\r\nbcd";
    WhenDialogOpens([&](TemplateDialog& dialog) {
        dialog.SetControlText(DescriptionEdit, longText); // as if pasted
        PressButton(dialog, TemplateDialog::OkId);
    });
    EXPECT_TRUE(RunDescriptionDialog(nullptr, description));
    EXPECT_EQ(description, longText.substr(0, 1000));
}

TEST(DescriptionDialog, CancelKeepsTheText) {
    FixedText<1001> description("Date: 1.2.1994");
    WhenDialogOpens([](TemplateDialog& dialog) {
        TypeInto(dialog, DescriptionEdit, "something else");
        PressButton(dialog, TemplateDialog::CancelId);
    });
    EXPECT_FALSE(RunDescriptionDialog(nullptr, description));
    EXPECT_EQ(description, "Date: 1.2.1994");
}

} // namespace
} // namespace korvelin
