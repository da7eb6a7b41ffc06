// The description dialog: ANSI texts with CR LF lines shown and given back unchanged, the
// 1000-character cut on OK, and Cancel.
#include "dialogs/description_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>

#include <string>

#include "support/test_support.h"

namespace korvelin {
namespace {

// The cast is unchecked and relies on the template giving DescriptionEdit a plain text edit. The
// text comes back with a single line feed between lines, whatever line ends the description has.
QString EditText(TemplateDialog& dialog) {
    return static_cast<QPlainTextEdit*>(dialog.Control(DescriptionEdit))->toPlainText();
}

TEST(DescriptionDialog, ShowsAnsiLinesAndGivesThemBackUnchanged) {
    // "±" and "µ" are the single bytes 0xB1 and 0xB5.
    const std::string text = "Name: probe \xB1 5\r\nOperator: \xB5ller\r\n\r\nCurrent: 1 uA";
    // The hex escapes above end at the first character that is no hex digit, here the blank and
    // the l. A digit or a letter from a to f directly after one would become part of it.
    FixedText<1001> description(text);
    WhenDialogOpens([](TemplateDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Measurement description");
        // On screen each CR LF is one line break, the empty line is kept, and the two ANSI bytes
        // appear as their Unicode characters.
        EXPECT_EQ(EditText(dialog), QString::fromUtf8("Name: probe \u00B1 5\nOperator: "
                                                      "\u00B5ller\n\nCurrent: 1 uA"));
        PressButton(dialog, TemplateDialog::OkId);
    });
    EXPECT_TRUE(RunDescriptionDialog(nullptr, description));
    // Compared as bytes: OK must turn line feeds back into CR LF and the two characters back into
    // 0xB1 and 0xB5.
    EXPECT_EQ(description, text);
}

TEST(DescriptionDialog, EnterStartsANewLineAndOkStoresIt) {
    FixedText<1001> description;
    WhenDialogOpens([](TemplateDialog& dialog) {
        EXPECT_TRUE(EditText(dialog).isEmpty());
        // The line feed in the typed text is entered as the Enter key, which would close the
        // dialog if a button took it.
        TypeInto(dialog, DescriptionEdit, QString::fromUtf8("first\nsecond \u00B1"));
        EXPECT_TRUE(dialog.isVisible()); // Enter belongs to the edit
        PressButton(dialog, TemplateDialog::OkId);
    });
    EXPECT_TRUE(RunDescriptionDialog(nullptr, description));
    EXPECT_EQ(description, "first\r\nsecond \xB1");
}

TEST(DescriptionDialog, OkKeepsTheFirstThousandCharacters) {
    FixedText<1001> description("short");
    // 998 letters and the CR LF make exactly 1000, so "bcd" is what must go. If the line end
    // counted as one character, the b would survive.
    const std::string longText = std::string(998, 'a') + "\r\nbcd";
    WhenDialogOpens([&](TemplateDialog& dialog) {
        // Sets the text directly instead of typing it, so the edit can hold more than 1000
        // characters and the cut falls to OK.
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

TEST(DescriptionDialog, TabStopsLieEveryEightAverageCharacterWidths) {
    FixedText<1001> description("Operator: \tA\r\n\tB");
    WhenDialogOpens([](TemplateDialog& dialog) {
        auto* edit = static_cast<QPlainTextEdit*>(dialog.Control(DescriptionEdit));
        // Computed from the edit's own font, since the width depends on the font in use: a BaseX
        // of 8 would give a stop of 64 pixels.
        const int stop = 8 * DialogBaseUnits::Of(edit->font()).BaseX;
        EXPECT_EQ(edit->tabStopDistance(), stop);
        // The text after a tab starts at the next stop, as laid out on the screen.
        const QTextBlock second = edit->document()->lastBlock();
        // The last line begins with the tab, so positions 0 and 1 lie on either side of it. Their
        // difference is the tab's width, free of any margin at the left.
        const QTextLine line = second.layout()->lineAt(0);
        // Layout positions are fractional, hence the tolerance of half a pixel.
        EXPECT_NEAR(line.cursorToX(1) - line.cursorToX(0), stop, 0.5);
        PressButton(dialog, TemplateDialog::CancelId);
    });
    EXPECT_FALSE(RunDescriptionDialog(nullptr, description));
}

TEST(DescriptionDialog, NeitherButtonIsTheDefault) {
    FixedText<1001> description;
    WhenDialogOpens([](TemplateDialog& dialog) {
        // Both properties matter: an auto-default push button becomes the default of its dialog as
        // soon as it gets the focus, even when it was not the default at first.
        for (const int id : {TemplateDialog::OkId, TemplateDialog::CancelId}) {
            auto* button = qobject_cast<QPushButton*>(dialog.Control(id));
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(button->isDefault()) << id;
            EXPECT_FALSE(button->autoDefault()) << id;
        }
        // Tabbing onto Cancel makes it no default either; Enter there still presses it.
        dialog.Control(DescriptionEdit)->setFocus(Qt::OtherFocusReason);
        // Tab leaves the edit and goes to Cancel first, not to OK.
        PressKey(dialog, Qt::Key_Tab);
        // Must hold before the cast in the next line, which does not check that the focused widget
        // is a button.
        ASSERT_EQ(dialog.focusWidget(), dialog.Control(TemplateDialog::CancelId));
        EXPECT_FALSE(static_cast<QPushButton*>(dialog.focusWidget())->isDefault());
        // Return goes to the focused Cancel button. The false result below shows that it was this
        // button and not OK that closed the dialog.
        PressKey(dialog, Qt::Key_Return);
    });
    EXPECT_FALSE(RunDescriptionDialog(nullptr, description));
}

TEST(DescriptionDialog, CtrlTabTypesATabAndTabMovesTheFocus) {
    FixedText<1001> description("ab");
    WhenDialogOpens([](TemplateDialog& dialog) {
        auto* edit = static_cast<QPlainTextEdit*>(dialog.Control(DescriptionEdit));
        edit->setFocus(Qt::OtherFocusReason);
        // Puts the cursor behind "ab", so that the tab is added at the end of the text.
        edit->moveCursor(QTextCursor::End);
        PressKey(dialog, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(dialog.focusWidget(), edit);
        // Without Ctrl the key moves the focus and leaves the text alone; the stored result has
        // one tab, not two.
        PressKey(dialog, Qt::Key_Tab);
        EXPECT_EQ(dialog.focusWidget(), dialog.Control(TemplateDialog::CancelId));
        PressButton(dialog, TemplateDialog::OkId);
    });
    EXPECT_TRUE(RunDescriptionDialog(nullptr, description));
    EXPECT_EQ(description, "ab\t");
}

} // namespace
} // namespace korvelin
