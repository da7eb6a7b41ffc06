// The main window as the user first meets it: caption, menu, status row, buttons, keys, the
// Options check marks, Exit, About, help, and the settings file at start-up and on command.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <algorithm>
#include <map>

#include "app/main_window.h"
#include "app/user_messages.h"
#include "app/window_fixture.h"
#include "app/window_layout.h"
#include "document/settings_file.h"
#include "graphics/surface.h"
#include "input/keyboard_state.h"
#include "support/test_support.h"
#include "widgets/help_viewer.h"
#include "widgets/message_box.h"

namespace korvelin::test {
namespace {

// The menu as the user reads it: a popup title, then its items ("-" for a separator).
std::vector<std::vector<QString>> MenuTexts(const MainWindow& window) {
    // Each inner vector holds the popup's title at index 0 and its entries from index 1 on, in
    // menu order. Texts are copied unchanged, with ampersands and padding spaces, so a comparison
    // also covers mnemonics and the typed-in key names.
    std::vector<std::vector<QString>> popups;
    for (QAction* popup : window.menuBar()->actions()) {
        std::vector<QString> texts{popup->text()};
        for (QAction* item : popup->menu()->actions()) {
            texts.push_back(item->isSeparator() ? QStringLiteral("-") : item->text());
        }
        popups.push_back(texts);
    }
    return popups;
}

TEST_F(WindowTest, StartsWithItsCaptionIconAndMenu) {
    const auto window = ShowWindow();
    EXPECT_EQ(window->windowTitle(), "Korvelin");
    EXPECT_FALSE(window->windowIcon().isNull());
    // The comparison is exact: a moved ampersand, one space more before "F2", a missing separator
    // or two swapped items all fail the test.
    const std::vector<std::vector<QString>> expected{
        {"&File", "&Open              F2", "&Save               F3", "Sa&ve as ...", "-",
         "Page se&tup", "&Print               F5", "-", "&Config write", "-", "E&xit"},
        {"&Range", "&Time axis", "&Voltage axis", "&Conductance axis", "-", "&Analysis",
         "&Parameters", "&Description", "-", "S&weep and channel..."},
        {"&Options", "&Average values", "&Fourier analysis", "-", "Results &log"},
        {"&Setup", "&Graph setup"},
        {"&Help", "&Help index       F1", "&About..."},
    };
    EXPECT_EQ(MenuTexts(*window), expected);
}

// The single-letter keys show in the items' shortcut column; the File and Help items name
// their keys in their texts and show none beside them.
TEST_F(WindowTest, MenusShowTheKeysThatTheirTextsDoNotName) {
    const auto window = ShowWindow();
    // Command number to the letter expected in the shortcut column. An item that is not listed
    // here must have an empty shortcut, so a new item with a shortcut needs an entry.
    const std::map<int, QString> shown{{201, "X"},          {202, "Y"},           {203, "C"},
                                       {204, "A"},          {205, "P"},           {206, "D"},
                                       {CmResultsLog, "L"}, {CmSweepChannel, "W"}};
    for (QAction* popup : window->menuBar()->actions()) {
        for (QAction* item : popup->menu()->actions()) {
            // Items are matched by the identity of their action, not by text, which ties each
            // letter to the command number that MenuAction resolves.
            const auto command = std::find_if(shown.begin(), shown.end(), [&](const auto& c) {
                return window->MenuAction(c.first) == item;
            });
            const QString expected = command == shown.end() ? QString() : command->second;
            EXPECT_EQ(item->shortcut().toString(), expected) << item->text().toStdString();
        }
    }
}

TEST_F(WindowTest, PlacesStatusFieldsAndButtonsAtTheirPixels) {
    const auto window = ShowWindow();
    // Each rectangle is x, y, width, height. The first two fields sit at y = 3 and the others at y
    // = 4, so the row is not quite level and must be compared field by field.
    const std::vector<std::pair<int, QRect>> fields{
        {901, {10, 3, 75, 18}},  {902, {100, 3, 70, 18}}, {903, {180, 4, 70, 18}},
        {904, {260, 4, 70, 18}}, {905, {340, 4, 50, 18}}, {906, {400, 4, 230, 18}}};
    for (const auto& [id, place] : fields) {
        // The assertion ends the test before the pointer is used in the lines that follow.
        ASSERT_NE(window->StatusField(id), nullptr) << id;
        EXPECT_EQ(window->StatusField(id)->geometry(), place) << id;
        EXPECT_TRUE(window->StatusField(id)->text().isEmpty()) << id;
    }
    // Buttons are 81 pixels wide but start 80 apart, so neighbours share one column: the first
    // covers x = 0 to 80 and the second starts at 80.
    const std::vector<std::tuple<int, QString, QRect>> buttons{
        {204, "&Analysis", {0, 22, 81, 25}}, {205, "&Paramet", {80, 22, 81, 25}},
        {206, "&Descr", {160, 22, 81, 25}},  {102, "Open", {240, 22, 81, 25}},
        {103, "Save", {320, 22, 81, 25}},    {106, "Print", {400, 22, 81, 25}}};
    for (const auto& [id, caption, place] : buttons) {
        QPushButton* button = window->ToolButton(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->text(), caption);
        EXPECT_EQ(button->geometry(), place) << id;
        EXPECT_FALSE(button->isDefault());
    }
}

// Closes the next template dialog with Cancel, after checking its caption.
void CancelDialog(const QString& caption) {
    // This only sets up the answer and must be called before the action that opens the dialog. The
    // caption is captured by value because the handler runs after this function has returned.
    WhenDialogOpens([caption](TemplateDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), caption);
        PressButton(dialog, 2);
    });
}

// One row of the key table. An empty DialogCaption means that no template dialog gets an answer
// prepared for this key.
struct KeyCase {
    Qt::Key Key;
    int Command;           // what the key runs
    QString DialogCaption; // the template dialog it opens, if any
};

TEST_F(WindowTest, PlainKeysRunTheirCommands) {
    const auto window = ShowWindow();
    std::vector<std::pair<CommandSource, int>> dispatched;
    // The hook records every dispatch together with its source, so the test can tell a command
    // from a control notification as well as check the number.
    window->OnDispatch = [&](CommandSource source, int number) {
        dispatched.emplace_back(source, number);
    };
    // Some commands have two keys: X and T both run 201, Y and V run 202, C and G run 203. The
    // dialog caption can differ from the menu text, as "Potential axis" does for the item "Voltage
    // axis".
    const std::vector<KeyCase> cases{
        {Qt::Key_A, 204, "Analysis parameters"},
        {Qt::Key_P, 205, "Parameters"},
        {Qt::Key_D, 206, "Measurement description"},
        {Qt::Key_X, 201, "Time axis"},
        {Qt::Key_T, 201, "Time axis"},
        {Qt::Key_Y, 202, "Potential axis"},
        {Qt::Key_V, 202, "Potential axis"},
        {Qt::Key_C, 203, "Conductance axis"},
        {Qt::Key_G, 203, "Conductance axis"},
        {Qt::Key_F2, 102, ""},
        {Qt::Key_F3, 103, ""},
        {Qt::Key_F1, 501, ""}, // last: the help window takes the activation
    };
    for (const KeyCase& c : cases) {
        // A closed dialog or the help window may have taken the activation; the keys belong
        // to the main window while it is active.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Cleared for each key, so that front() below belongs to this key and not to an earlier
        // one.
        dispatched.clear();
        if (!c.DialogCaption.isEmpty()) {
            // The answer has to be ready before the key is sent, since the command that the key
            // runs opens the dialog.
            CancelDialog(c.DialogCaption);
        }
        if (c.Command == CmOpen) {
            // A default answer, with none of the fields that OpenThroughDialog fills in. It gives
            // the scripted dialog something to return when F2 runs Open.
            ScriptedDialogs().QueueOpen(FileDialogResult{});
        }
        if (c.Command == CmPrint) {
            ScriptedDialogs().QueuePrint(std::nullopt);
        }
        QTest::keyClick(window.get(), c.Key);
        ProcessEvents();
        ASSERT_FALSE(dispatched.empty()) << c.Command;
        // Only the first dispatch is compared, because a command may pass itself on and add
        // further entries. For A the first entry must be Command 204, whatever comes after it.
        EXPECT_EQ(dispatched.front(), std::make_pair(CommandSource::Command, c.Command));
    }
    // F1 was the last key, so its help window is still open. It is closed here so that it does not
    // stay open after this test.
    ASSERT_NE(HelpWindow(), nullptr);
    HelpWindow()->close();
}

// Sends three keys with a modifier and then one without. The plain F3 at the end shows that the
// hook does record, so the lack of other entries means something.
TEST_F(WindowTest, KeysWithShiftOrCtrlAreNotAccelerators) {
    const auto window = ShowWindow();
    std::vector<std::pair<CommandSource, int>> dispatched;
    window->OnDispatch = [&](CommandSource source, int number) {
        dispatched.emplace_back(source, number);
    };
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ShiftModifier);
    QTest::keyClick(window.get(), Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_F3, Qt::AltModifier);
    QTest::keyClick(window.get(), Qt::Key_F3); // Save with nothing loaded: does nothing
    ProcessEvents();
    // The whole list is compared: had Shift+A, Ctrl+X or Alt+F3 run a command, there would be more
    // than this one entry.
    const std::vector<std::pair<CommandSource, int>> expected{{CommandSource::Command, 103}};
    EXPECT_EQ(dispatched, expected);
}

TEST_F(WindowTest, RangeMenuItemsAndToolButtonsRunTheSameHandlers) {
    const auto window = ShowWindow();
    std::vector<std::pair<CommandSource, int>> dispatched;
    window->OnDispatch = [&](CommandSource source, int number) {
        dispatched.emplace_back(source, number);
    };
    using S = CommandSource;
    // One prepared answer serves one dialog, so it is set up again before the button opens the
    // same dialog a second time.
    CancelDialog("Analysis parameters");
    window->MenuAction(204)->trigger();
    CancelDialog("Analysis parameters");
    window->ToolButton(204)->click();
    ScriptedDialogs().QueueOpen(FileDialogResult{});
    window->ToolButton(102)->click();
    // The two routes meet from opposite sides. The menu item arrives as Command 204 and goes on as
    // Control 204, where the button enters directly. The Open button arrives as Control 102 and
    // goes on as Command 102, where the menu and F2 enter.
    const std::vector<std::pair<S, int>> expected{{S::Command, 204},
                                                  {S::Control, 204},
                                                  {S::Control, 204},
                                                  {S::Control, 102},
                                                  {S::Command, 102}};
    EXPECT_EQ(dispatched, expected);
}

TEST_F(WindowTest, OptionsMenuMovesItsCheckMark) {
    const auto window = ShowWindow();
    QAction* averages = window->MenuAction(301);
    QAction* fourier = window->MenuAction(302);
    EXPECT_TRUE(averages->isChecked());
    EXPECT_FALSE(fourier->isChecked());
    // The second pass triggers an item that is already checked. A plain checkable action would
    // switch itself off then; here the mark must stay, as in a choice of one out of two.
    for (int repeat = 0; repeat < 2; ++repeat) {
        fourier->trigger();
        EXPECT_FALSE(averages->isChecked());
        EXPECT_TRUE(fourier->isChecked());
        // The document stores the command number of the chosen item itself, not an index.
        EXPECT_EQ(window->Doc().GraphSettings.EvaluationOption, 302);
    }
    averages->trigger();
    EXPECT_TRUE(averages->isChecked());
    EXPECT_FALSE(fourier->isChecked());
    EXPECT_EQ(window->Doc().GraphSettings.EvaluationOption, 301);
}

TEST_F(WindowTest, SettingsFileSetsTheOptionsCheckMarkAtStartUp) {
    // 7 belongs to neither item: both must then be unchecked, while the document still keeps the 7
    // as it was read.
    for (const std::int16_t option : {301, 302, 7}) {
        GraphSettings settings;
        settings.EvaluationOption = option;
        const SettingsImage image = EncodeSettings(ExperimentHeader::Defaults(), settings);
        // The file must exist before ShowWindow, because the settings are read at start-up. The
        // window of each pass is destroyed at the end of the loop body, so the next pass starts
        // with a new one.
        WriteFile(SettingsFileName, {image.begin(), image.end()});
        const auto window = ShowWindow();
        EXPECT_EQ(window->MenuAction(301)->isChecked(), option == 301) << option;
        EXPECT_EQ(window->MenuAction(302)->isChecked(), option == 302) << option;
        EXPECT_EQ(window->Doc().GraphSettings.EvaluationOption, option);
    }
}

TEST_F(WindowTest, ExitClosesAtOnceAndSavesNothing) {
    // The program releases its window when it closes, which ends the event loop.
    QPointer<MainWindow> window = ShowWindow().release();
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A loaded recording and a changed option give the program something that it could save or ask
    // about, so the silence checked below is not just that of an empty window.
    OpenThroughDialog(*window, WriteRecording("a.cpt", SamplesOf({0.1L, 0.2L, 0.3L})));
    window->MenuAction(302)->trigger();
    window->MenuAction(108)->trigger();
    // Closing only posts the deletion. Qt holds such events back until control returns to the
    // event loop, which does not happen inside a test, so they are delivered explicitly here, for
    // all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // No message box means that Exit asked nothing, and the missing settings file means that the
    // change to option 302 was not written on the way out.
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
    EXPECT_FALSE(std::filesystem::exists(Directory() / SettingsFileName));
}

TEST_F(WindowTest, ConfigWriteWithoutSettingsFileWritesTheDefaultRecord) {
    const auto window = ShowWindow();
    window->MenuAction(107)->trigger();
    // The test directory starts empty, so the window came up with defaults. The file is compared
    // byte for byte with a freshly encoded default record, which covers its length too.
    const SettingsImage defaults =
        EncodeSettings(ExperimentHeader::Defaults(), GraphSettings::Defaults());
    EXPECT_EQ(ReadFile(Directory() / SettingsFileName),
              std::vector<std::uint8_t>(defaults.begin(), defaults.end()));
    EXPECT_TRUE(MessageBoxLog::Taken().empty());
}

TEST_F(WindowTest, ConfigWriteKeepsTheLoadedHeaderAndChoicesForTheNextStart) {
    {
        // The inner block destroys the first window before the second is made, so what the second
        // one knows can only come from the settings file.
        const auto window = ShowWindow();
        // The range 10 to 20 s differs from the fixture's usual 0 to 100 s, so it can be
        // recognised after the restart.
        OpenThroughDialog(*window, WriteRecording("b.cpt", SamplesOf({0.5L, 0.6L}), "10", "20 s"));
        window->MenuAction(302)->trigger();
        window->MenuAction(107)->trigger();
    }
    const auto next = ShowWindow();
    EXPECT_EQ(next->Doc().TimeRangeText(), Texts("10", "20 s"));
    // The numeric limit must agree with the stored text: "10" has to come back as the number 10,
    // not only as characters.
    EXPECT_EQ(next->Doc().TimeRange.Min, Real::Make(10));
    // The settings carry the header and the choices but not the measured values, so the new window
    // starts without samples.
    EXPECT_TRUE(next->Doc().Samples.empty());
    EXPECT_TRUE(next->MenuAction(302)->isChecked());
}

TEST_F(WindowTest, ConfigWriteFailureNamesTheFileAndTheReason) {
    const auto window = ShowWindow();
    // Nothing creates the subdirectory "gone", so the file in it cannot be opened for writing. The
    // directory is changed after start-up and therefore affects only the write.
    window->Doc().StartDirectory = (Directory() / "gone").string();
    window->MenuAction(107)->trigger();
    const std::vector<ShownMessage> shown = MessageBoxLog::Taken();
    // The size is asserted first because the checks below index the first message.
    ASSERT_EQ(shown.size(), 1u);
    // Only the end of the path is searched for, since the part before it is the temporary
    // directory, which differs from run to run.
    EXPECT_NE(shown[0].Text.find("gone/korvelin.ini"), std::string::npos) << shown[0].Text;
    EXPECT_NE(shown[0].Text.find("No such file or directory"), std::string::npos);
    EXPECT_EQ(shown[0].Caption, "Korvelin");
}

// Four calls but two expected messages: 4 and 15 have a text, while 99 and 0 have none and must
// show no box at all.
TEST(UserMessages, ShowTheTableTextWithTheProgramCaption) {
    ShowMessage(nullptr, 4);
    ShowMessage(nullptr, 15);
    ShowMessage(nullptr, 99);
    ShowMessage(nullptr, 0);
    const std::vector<ShownMessage> expected{
        {"Cannot write. Full disk.", "Korvelin", MessageIcon::Exclamation},
        {"Invalid value of point number", "Korvelin", MessageIcon::Exclamation}};
    EXPECT_EQ(MessageBoxLog::Taken(), expected);
}

TEST_F(WindowTest, AboutShowsItsDialogAndRedraws) {
    const auto window = ShowWindow();
    // The leftover text makes the redraw visible: the field can only be empty at the end if the
    // About command cleared it.
    window->StatusField(ResultText)->setText("stale");
    // Prepared before the trigger below, which opens the dialog. Button 1 is OK, and its caption
    // is compared with the ampersand.
    WhenDialogOpens([](TemplateDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Korvelin");
        EXPECT_EQ(dialog.ControlText(1), "&OK");
        PressButton(dialog, 1);
    });
    window->MenuAction(502)->trigger();
    EXPECT_TRUE(FieldText(*window, ResultText).isEmpty());
}

TEST_F(WindowTest, HelpOpensTheIndexOfOurManual) {
    const auto window = ShowWindow();
    window->MenuAction(501)->trigger();
    // The cast gives null both when no help window is open and when it is a widget of another
    // class, so one assertion covers both.
    auto* browser = qobject_cast<QTextBrowser*>(HelpWindow());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->documentTitle(), "Korvelin help");
    // The contents come first, the picture of the window after them.
    QFile index(QStringLiteral(":/help/index.html"));
    // A path starting with ":/" names a Qt resource built into the program, so the test needs no
    // help files on disk.
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QByteArray html = index.readAll();
    EXPECT_LT(html.indexOf("<ul>"), html.indexOf("<img"));
    HelpWindow()->close();
}

TEST_F(WindowTest, TheManualClosesWithEscAndCtrlW) {
    const auto window = ShowWindow();
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence("Ctrl+W")}) {
        window->MenuAction(501)->trigger();
        QWidget* help = HelpWindow();
        ASSERT_NE(help, nullptr);
        // The wait ensures that the help window is the active one before the key is sent, since
        // shortcuts act in the active window.
        ASSERT_TRUE(QTest::qWaitFor([help] { return QApplication::activeWindow() == help; }));
        QTest::keySequence(help, key);
        // Visibility has to be checked before the deferred deletion runs below; after that the
        // pointer may no longer be used.
        EXPECT_FALSE(help->isVisible()) << key.toString().toStdString();
        test::ProcessEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The closed window must also be forgotten, so that the menu command in the next pass
        // opens a new one.
        EXPECT_EQ(HelpWindow(), nullptr) << key.toString().toStdString();
    }
}

// Every page of the manual is reachable from the index, and every link leads to a page and,
// where it names one, an anchor of that page.
TEST(HelpDocument, LinksLeadToPagesAndAnchorsThatExist) {
    // Each href in double quotes counts as a link inside the manual, so a link to an outside
    // address would fail as a missing page.
    const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    const QStringList pages = QDir(QStringLiteral(":/help")).entryList({"*.html"});
    ASSERT_TRUE(pages.contains("index.html"));
    // The index is entered beforehand because it is the starting page and need not be the target
    // of a link.
    QSet<QString> linkedPages{"index.html"};
    for (const QString& page : pages) {
        QFile file(":/help/" + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& m : link.globalMatch(text)) {
            // "page.html#x" splits into "page.html" and "x". "#x" gives an empty first part, which
            // stands for the page that holds the link.
            const QStringList parts = m.captured(1).split('#');
            const QString target = parts[0].isEmpty() ? page : parts[0];
            linkedPages.insert(target);
            QFile linked(":/help/" + target);
            ASSERT_TRUE(linked.open(QIODevice::ReadOnly))
                << page.toStdString() << " -> " << target.toStdString();
            if (parts.size() > 1) {
                // Anchors are recognised only in the form name="x", so a target marked with an id
                // attribute would not be found.
                const QString anchor = QStringLiteral("name=\"%1\"").arg(parts[1]);
                EXPECT_TRUE(QString::fromUtf8(linked.readAll()).contains(anchor))
                    << page.toStdString() << " -> " << m.captured(1).toStdString();
            }
        }
    }
    // Targets are gathered from all pages, not from the index alone. A page that no link names is
    // missing from the set and makes the comparison fail.
    EXPECT_EQ(linkedPages, QSet<QString>(pages.begin(), pages.end()));
}

TEST_F(WindowTest, ClickActivationRepaintsAndForgetsThePicks) {
    const auto window = ShowWindow();
    window->StatusField(TimeText)->setText("1.0 s");
    window->StatusField(ModeText)->setText("kept");
    window->Doc().FirstPicked = true;
    // The surface's callback is called directly, without a mouse event. It must clear the time
    // field and the first pick but leave the mode field alone.
    window->ClientSurface().OnClickActivate();
    EXPECT_TRUE(FieldText(*window, TimeText).isEmpty());
    EXPECT_EQ(FieldText(*window, ModeText), "kept");
    EXPECT_FALSE(window->Doc().FirstPicked);
}

TEST_F(WindowTest, SizeChangeMovesThePlotFrame) {
    const auto window = ShowWindow();
    // With a client area of 1000 x 700 the frame starts at 70, 70 and ends 80 pixels before the
    // right edge (920) and 25 before the bottom (675).
    EXPECT_EQ(window->Doc().PlotRect, (PlotRectangle{70, 70, 920, 675}));
    window->resize(window->size() - window->ClientSurface().size() + QSize(150, 90));
    ProcessEvents();
    // The same margins would put the right edge at 150 - 80 = 70 and the bottom at 90 - 25 = 65,
    // leaving no frame. The expected one keeps a width of 30 and a height of 10 instead.
    EXPECT_EQ(window->Doc().PlotRect, (PlotRectangle{70, 70, 100, 80}));
}

} // namespace
} // namespace korvelin::test
