// Template dialogs: built from a template with every control kind, run modally and driven
// like a user would drive them.
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "widgets/message_box.h"
#include "widgets/template_dialog.h"

namespace korvelin {
namespace {

using test::PressKey;

// One constant template serves all the dialog tests but the one on growing labels. The order of
// the list matters as well as the geometry, because the tab order test expects that same order.
const DialogTemplate& Sample() {
    static const DialogTemplate sample{
        "SAMPLE",
        "Sample dialog",
        10,
        10,
        160,
        120,
        {
            {ControlKind::GroupBox, 110, "Kind", 4, 4, 70, 50},
            {ControlKind::RadioButton, 111, "one", 8, 14, 40, 10},
            {ControlKind::RadioButton, 112, "two", 8, 26, 40, 10},
            {ControlKind::LeftText, -1, "Name:", 80, 6, 30, 8},
            {ControlKind::Edit, 101, "", 80, 16, 40, 12, StyleAutoHScroll},
            {ControlKind::Edit, 102, "", 80, 30, 70, 40,
             StyleMultiLine | StyleAutoVScroll | StyleWantReturn},
            {ControlKind::BlackFrame, -1, "", 4, 60, 50, 20},
            {ControlKind::Icon, 120, "ICON_1", 8, 64, 10, 10},
            {ControlKind::Icon, 121, "NO_SUCH_ICON", 30, 64, 10, 10},
            {ControlKind::DefaultPushButton, 1, "&OK", 80, 90, 34, 14},
            {ControlKind::PushButton, 2, "&Cancel", 120, 90, 34, 14},
            {ControlKind::PushButton, 105, "&More", 40, 90, 34, 14},
        }};
    return sample;
}

// The rule the old dialogs were laid out by, computed here on its own.
DialogBaseUnits ExpectedUnits() {
    const QFontMetrics metrics(QApplication::font());
    // Both divisions drop their remainder. The 52 letters over 26 give twice the average width, so
    // adding 1 before halving rounds the average to the nearest pixel: a width of 340 gives 13,
    // then 14 / 2 = 7.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

TEST(DialogBaseUnits, RoundsToTheNearestPixel) {
    // Horizontal units are quarters of BaseX and vertical ones eighths of BaseY, so 7 and 14 both
    // make 1.75 pixels per unit and one table serves both directions. Halves round away from zero:
    // 2 units are 3.5 and give 4, -2 units are -3.5 and give -4.
    const DialogBaseUnits units{7, 14};
    struct Case {
        int Units, X, Y;
    } const cases[] = {{0, 0, 0},   {1, 2, 2},    {2, 4, 4},       {5, 9, 9},
                       {7, 12, 12}, {34, 60, 60}, {119, 208, 208}, {-2, -4, -4}};
    for (const Case& c : cases) {
        EXPECT_EQ(units.ToPixelsX(c.Units), c.X) << c.Units;
        EXPECT_EQ(units.ToPixelsY(c.Units), c.Y) << c.Units;
    }
    const DialogBaseUnits odd{6, 13}; // 1.5 and 1.625 pixels per unit
    // Before rounding the rectangle is 4.5, 4.875, 7.5 and 13. The two ratios differ here, so a
    // mix-up of BaseX and BaseY would show, which the equal ratios above cannot do.
    EXPECT_EQ(odd.ToPixels(3, 3, 5, 8), QRect(5, 5, 8, 13));
}

TEST(TemplateDialog, BuildsEveryControlKindAtItsPixelGeometry) {
    TemplateDialog dialog(Sample());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sample dialog"));
    const DialogBaseUnits units = ExpectedUnits();
    EXPECT_EQ(dialog.BaseUnits().BaseX, units.BaseX);
    EXPECT_EQ(dialog.BaseUnits().BaseY, units.BaseY);
    EXPECT_EQ(dialog.size(), QSize(units.ToPixelsX(160), units.ToPixelsY(120)));

    EXPECT_NE(qobject_cast<QGroupBox*>(dialog.Control(110)), nullptr);
    EXPECT_NE(qobject_cast<QRadioButton*>(dialog.Control(111)), nullptr);
    EXPECT_NE(qobject_cast<QLineEdit*>(dialog.Control(101)), nullptr);
    EXPECT_NE(qobject_cast<QPlainTextEdit*>(dialog.Control(102)), nullptr);
    auto* ok = qobject_cast<QPushButton*>(dialog.Control(1));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(qobject_cast<QPushButton*>(dialog.Control(2))->isDefault());
    EXPECT_EQ(dialog.Control(999), nullptr);
    EXPECT_EQ(dialog.Control(101)->objectName(), QStringLiteral("101"));

    EXPECT_EQ(dialog.Control(101)->geometry(), units.ToPixels(80, 16, 40, 12));
    EXPECT_EQ(ok->geometry(), units.ToPixels(80, 90, 34, 14));
    EXPECT_EQ(dialog.Control(110)->geometry(), units.ToPixels(4, 4, 70, 50));

    // Icons keep 32 x 32 pixels; a missing icon resource leaves the place empty.
    auto* icon = qobject_cast<QLabel*>(dialog.Control(120));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), QSize(32, 32));
    EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
    EXPECT_TRUE(qobject_cast<QLabel*>(dialog.Control(121))->pixmap().isNull());
}

TEST(TemplateDialog, TabOrderIsTemplateOrder) {
    TemplateDialog dialog(Sample());
    std::vector<QString> order;
    QWidget* widget = dialog.Control(111);
    // The focus chain is a ring, so without the limit of 40 steps the walk would never end if no
    // widget passed the filter. If one control were left out, the walk would come round to 111
    // again and the comparison would fail.
    for (int step = 0; step < 40 && order.size() < 7; ++step) {
        // The chain also holds widgets that Tab skips and the inner parts of compound controls
        // such as the plain text edit; the parent check leaves only the dialog's own children.
        if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->parentWidget() == &dialog) {
            order.push_back(widget->objectName());
        }
        widget = widget->nextInFocusChain();
    }
    // 105 comes last although it stands to the left of OK (x 40 against 80), which tells template
    // order from order by position.
    const std::vector<QString> expected{"111", "112", "101", "102", "1", "2", "105"};
    EXPECT_EQ(order, expected);
}

TEST(TemplateDialog, LabelsGrowRatherThanCutTheirText) {
    const QString text = QStringLiteral("A label much longer than its box");
    // In units the label runs from x 30 to 38, inside a frame from 26 to 40 that ends at the
    // dialog's own edge. A label that grows to the right must therefore push out both the frame
    // and the dialog.
    static const DialogTemplate narrow{"NARROW",
                                       "",
                                       0,
                                       0,
                                       40,
                                       30,
                                       {{ControlKind::BlackFrame, -1, "", 26, 2, 14, 12},
                                        {ControlKind::LeftText, 103, "", 30, 4, 8, 8}}};
    TemplateDialog dialog(narrow);
    // The template gives the label no text, so the growth has to happen when the text is set,
    // after the dialog was built.
    dialog.SetControlText(103, text.toStdString());
    QWidget* label = dialog.Control(103);
    const QFontMetrics metrics(label->font());
    EXPECT_GE(label->width(), metrics.horizontalAdvance(text));
    EXPECT_GE(label->height(), metrics.height());
    // The frame around it and the dialog still hold it.
    const QWidget* frame = dialog.findChild<QWidget*>(QStringLiteral("-1"));
    ASSERT_NE(frame, nullptr);
    EXPECT_GT(frame->geometry().right(), label->geometry().right());
    // QRect::right() is left + width - 1, the last column inside, so a dialog width greater than
    // it means the frame's right edge is still within the dialog.
    EXPECT_GT(dialog.width(), frame->geometry().right());
}

// How a user ends the dialog, and the id RunModal gives for it.
struct Ending {
    const char* Name;
    // Runs on the open dialog while RunModal is waiting; it has to end the dialog, or RunModal
    // would not return.
    std::function<void(TemplateDialog&)> Act;
    int Result;
};

TEST(TemplateDialog, RunModalReturnsTheIdThatEndedIt) {
    const Ending endings[] = {
        {"OK button", [](TemplateDialog& d) { PressButton(d, 1); }, 1},
        {"Cancel button", [](TemplateDialog& d) { PressButton(d, 2); }, 2},
        {"Esc", [](TemplateDialog& d) { PressKey(d, Qt::Key_Escape); }, 2},
        {"close box", [](TemplateDialog& d) { d.close(); }, 2},
        {"Enter in an edit presses the default button",
         [](TemplateDialog& d) {
             d.Control(101)->setFocus();
             PressKey(d, Qt::Key_Return);
         },
         1},
        {"Enter on a focused button presses that button",
         [](TemplateDialog& d) {
             d.Control(2)->setFocus();
             PressKey(d, Qt::Key_Return);
         },
         2},
        {"Enter in a multi-line edit that wants returns starts a line",
         [](TemplateDialog& d) {
             // The edit has StyleWantReturn, so the line break stays in the text and is read back
             // as CR LF. Since Enter does not end the dialog here, the case presses Cancel itself.
             TypeInto(d, 102, QStringLiteral("a\nb"));
             EXPECT_TRUE(d.isVisible());
             EXPECT_EQ(d.ControlText(102), "a\r\nb");
             PressButton(d, 2);
         },
         2},
        {"a handler that ends with its own id", [](TemplateDialog& d) { PressButton(d, 105); },
         105},
    };
    for (const Ending& ending : endings) {
        TemplateDialog dialog(Sample());
        dialog.OnCommand(105, [&dialog] { dialog.EndDialog(105); });
        WhenDialogOpens(ending.Act);
        EXPECT_EQ(dialog.RunModal(), ending.Result) << ending.Name;
        EXPECT_FALSE(dialog.isVisible()) << ending.Name;
    }
}

TEST(TemplateDialog, HandlerKeepsTheDialogOpenUntilInputIsValid) {
    TemplateDialog dialog(Sample());
    dialog.SetControlText(101, "old");
    // A handler for id 1 takes the place of the plain ending: OK then closes the dialog only when
    // the handler calls EndDialog, and a return without it leaves the dialog open for another try.
    dialog.OnCommand(1, [&dialog] {
        if (dialog.ControlText(101) != "10 s") {
            ShowMessageBox(&dialog, "Invalid value of time", "Time axis", MessageIcon::Exclamation);
            return;
        }
        dialog.EndDialog(1);
    });
    bool stayedOpen = false;
    WhenDialogOpens([&](TemplateDialog& d) {
        EXPECT_EQ(d.ControlText(101), "old");
        TypeInto(d, 101, QStringLiteral("10"));
        // Enter and the later button press reach the same handler. "10" fails its test and leaves
        // the dialog visible; "10 s" passes and ends it with 1.
        PressKey(d, Qt::Key_Return);
        stayedOpen = d.isVisible();
        TypeInto(d, 101, QStringLiteral("10 s"));
        PressButton(d, 1);
    });
    EXPECT_EQ(dialog.RunModal(), 1);
    EXPECT_TRUE(stayedOpen);
    const std::vector<ShownMessage> expected{
        {"Invalid value of time", "Time axis", MessageIcon::Exclamation}};
    EXPECT_EQ(MessageBoxLog::Taken(), expected);
}

TEST(TemplateDialog, EscRunsACancelHandlerThatMayKeepTheDialogOpen) {
    TemplateDialog dialog(Sample());
    int cancels = 0;
    // Counts and does not call EndDialog, so neither Esc nor the close box may hide the dialog;
    // each runs the handler once, hence the 2 below.
    dialog.OnCommand(2, [&cancels] { ++cancels; });
    dialog.ShowModeless();
    test::ProcessEvents();
    ASSERT_TRUE(dialog.isVisible());
    PressKey(dialog, Qt::Key_Escape);
    dialog.close();
    EXPECT_EQ(cancels, 2);
    EXPECT_TRUE(dialog.isVisible());
    dialog.EndDialog(2);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(TemplateDialog, EndDialogBeforeRunningEndsAtOnce) {
    TemplateDialog dialog(Sample());
    // The result is kept until RunModal, which returns it at once. Nothing here would end a dialog
    // that did open, so a lost result would leave the test waiting.
    dialog.EndDialog(7);
    EXPECT_EQ(dialog.RunModal(), 7);
}

TEST(TemplateDialog, RadioButtonsAreCheckedByTheirHandler) {
    TemplateDialog dialog(Sample());
    std::vector<int> clicked;
    dialog.OnCommand(111, [&] { clicked.push_back(111); });
    dialog.CheckRadio(112);
    PressButton(dialog, 111);
    EXPECT_EQ(clicked, std::vector<int>{111});
    EXPECT_FALSE(dialog.IsChecked(111)); // the click alone checks nothing
    EXPECT_TRUE(dialog.IsChecked(112));
    dialog.CheckRadio(111);
    EXPECT_TRUE(dialog.IsChecked(111));
    EXPECT_FALSE(dialog.IsChecked(112));
    PressButton(dialog, 112); // no handler: it checks itself, and only itself
    EXPECT_TRUE(dialog.IsChecked(112));
    EXPECT_FALSE(dialog.IsChecked(111));
    dialog.UncheckAllRadios();
    EXPECT_FALSE(dialog.IsChecked(111) || dialog.IsChecked(112));
}

TEST(TemplateDialog, EditsKeepTheirLimitAndAnsiText) {
    TemplateDialog dialog(Sample());
    dialog.SetMaxLength(101, 20);
    TypeInto(dialog, 101, QStringLiteral("123456789012345678901234"));
    EXPECT_EQ(dialog.ControlText(101), "12345678901234567890");

    // A line end counts as two characters of a multi-line edit's limit.
    dialog.SetMaxLength(102, 10);
    // abcd takes 4 of the 10 and the line end 2, which leaves room for 4 more: efgh stays and ijk
    // is dropped.
    TypeInto(dialog, 102, QStringLiteral("abcd\nefghijk"));
    EXPECT_EQ(dialog.ControlText(102), "abcd\r\nefgh");

    dialog.SetMaxLength(102, 1000);
    dialog.SetControlText(102, "line 1\r\nline\t2\r\n\r\nend");
    EXPECT_EQ(dialog.ControlText(102), "line 1\r\nline\t2\r\n\r\nend");

    // cp1252 both ways: the plus-minus sign is 0xB1, the euro sign 0x80; others become '?'.
    dialog.SetControlText(101, "\xB1"
                               "5 mV");
    EXPECT_EQ(dialog.Control(101)->property("text").toString(), QStringLiteral(u"\u00B15 mV"));
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the 5
    // would join the B1.
    EXPECT_EQ(dialog.ControlText(101), "\xB1"
                                       "5 mV");
    TypeInto(dialog, 101, QStringLiteral(u"\u20AC \u03A9"));
    EXPECT_EQ(dialog.ControlText(101), "\x80 ?");
    EXPECT_EQ(dialog.ControlText(999), "");
}

TEST(TemplateDialog, OpenHookSeesModelessDialogs) {
    TemplateDialog dialog(Sample());
    QString seen;
    WhenDialogOpens([&seen](TemplateDialog& d) { seen = d.windowTitle(); });
    dialog.ShowModeless();
    // Lets the pending events run, by which time the hook must have been called.
    test::ProcessEvents();
    EXPECT_EQ(seen, QStringLiteral("Sample dialog"));
    dialog.EndDialog(2);
}

} // namespace
} // namespace korvelin
