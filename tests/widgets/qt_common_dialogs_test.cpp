// The common dialogs on Qt's dialogs, driven as a user would fill them.
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "support/test_support.h"
#include "widgets/common_dialogs.h"

namespace korvelin {
namespace {

// Runs `fill` on the modal dialog that opens next, then accepts or rejects it.
template <typename Dialog> void WhenModalOpens(std::function<void(Dialog&)> fill, bool accept) {
    // Must be called before the dialog is opened, because opening blocks. The timer waits for the
    // next event loop, which is the one the modal dialog runs, so `fill` finds it already open.
    // `fill` is copied since this function has returned by then; locals of the test may be
    // captured by reference, as the blocking call keeps them alive.
    QTimer::singleShot(0, [fill, accept] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no modal dialog of the expected kind";
            return;
        }
        fill(*dialog);
        QDialog& asDialog = *dialog; // accept() is protected in some dialog classes
        // The call is virtual, so the dialog's own accept() still runs, with its checks and its
        // handling of the typed name.
        accept ? asDialog.accept() : asDialog.reject();
    });
}

// Finds the name field by the object name Qt gives it in its own file dialog, which a native
// dialog would not offer. A failed ASSERT leaves only this helper; the dialog is still accepted or
// rejected afterwards.
void TypeFileName(QFileDialog& dialog, const QString& name) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
}

// The description holds a run of spaces and already names its pattern, which the filter check
// relies on. The initial name differs from the one typed later, so a result of run1.txt would show
// that the typing had no effect.
FileDialogRequest ExportRequest(const QString& directory) {
    FileDialogRequest request;
    request.FilterDescription = "Text file data    (*.txt)";
    request.FilterPattern = "*.txt";
    request.InitialDirectory = directory.toStdString();
    request.DefaultExtension = "txt";
    request.InitialName = "run1.txt";
    request.OverwritePrompt = true;
    return request;
}

TEST(QtCommonDialogs, SaveGivesPathTitleDirectoryAndFilter) {
    const QTemporaryDir directory;
    const auto dialogs = MakeQtCommonDialogs();
    // The expected paths are built from the absolute form of the directory, with forward slashes
    // as Qt writes them.
    const std::string root = QDir(directory.path()).absolutePath().toStdString();

    QStringList filters;
    WhenModalOpens<QFileDialog>(
        [&filters](QFileDialog& d) {
            filters = d.nameFilters();
            TypeFileName(d, QStringLiteral("result")); // the default extension is added
        },
        true);
    const FileDialogResult saved = dialogs->SaveFile(nullptr, ExportRequest(directory.path()));
    // Shown as it stands, its patterns not repeated; Qt's dialog collapses runs of spaces.
    EXPECT_EQ(filters, QStringList{QStringLiteral("Text file data (*.txt)")});
    EXPECT_TRUE(saved.Confirmed);
    EXPECT_EQ(saved.Path, root + "/result.txt");
    EXPECT_EQ(saved.Title, "result.txt");
    EXPECT_EQ(saved.LastDirectory, root);
    // Filters count from 1, so the only one is 1, not 0.
    EXPECT_EQ(saved.FilterIndex, 1);

    // Cancelled after moving elsewhere: the directory shown last comes back.
    ASSERT_TRUE(QDir(directory.path()).mkdir(QStringLiteral("sub")));
    // The directory is changed through the dialog itself and then rejected: the path must come
    // back empty, but the place visited must not be lost.
    WhenModalOpens<QFileDialog>(
        [&](QFileDialog& d) { d.setDirectory(directory.filePath(QStringLiteral("sub"))); }, false);
    const FileDialogResult cancelled = dialogs->SaveFile(nullptr, ExportRequest(directory.path()));
    EXPECT_FALSE(cancelled.Confirmed);
    EXPECT_EQ(cancelled.Path, "");
    EXPECT_EQ(cancelled.LastDirectory, root + "/sub");
}

TEST(QtCommonDialogs, OpenOffersOnlyExistingFiles) {
    const QTemporaryDir directory;
    // The file has to exist before the dialog opens, as a dialog for existing files does not
    // accept a name it cannot find.
    std::ofstream(directory.filePath(QStringLiteral("a.cpt")).toStdString()) << "x";
    FileDialogRequest request;
    request.FilterDescription = "Experiment data (*.cpt)";
    request.FilterPattern = "*.cpt";
    request.InitialDirectory = directory.path().toStdString();
    request.DefaultExtension = "cpt";
    request.FileMustExist = true;
    const auto dialogs = MakeQtCommonDialogs();

    // Starts with a mode other than the expected one, so the check cannot pass unless the lambda
    // has run.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    WhenModalOpens<QFileDialog>(
        [&mode](QFileDialog& d) {
            mode = d.fileMode();
            // Typed without its extension: "a" becomes a.cpt through the default extension and
            // then matches the file made above.
            TypeFileName(d, QStringLiteral("a"));
        },
        true);
    const FileDialogResult opened = dialogs->OpenFile(nullptr, request);
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_TRUE(opened.Confirmed);
    EXPECT_EQ(opened.Title, "a.cpt");
}

TEST(QtCommonDialogs, ColourKeepsCustomColoursAndTheChoice) {
    const auto dialogs = MakeQtCommonDialogs();
    Colour colour = Rgb(10, 20, 30);
    std::array<Colour, 16> custom{};
    custom.fill(Rgb(255, 255, 255));
    // One entry differs from the white ones, to show that the caller's custom colours survive the
    // round trip at their own index.
    custom[3] = Rgb(1, 2, 3);
    QColor shown;
    WhenModalOpens<QColorDialog>(
        [&shown](QColorDialog& d) {
            shown = d.currentColor();
            // Qt keeps custom colours in one static table, not in the dialog, so the change
            // reaches the caller only if the table is copied back into `custom` afterwards.
            QColorDialog::setCustomColor(5, QColor(7, 8, 9)); // the user adds a custom colour
            d.setCurrentColor(QColor(200, 100, 50));
        },
        true);
    EXPECT_TRUE(dialogs->ChooseColour(nullptr, colour, custom));
    EXPECT_EQ(shown, QColor(10, 20, 30));
    EXPECT_EQ(colour, Rgb(200, 100, 50));
    EXPECT_EQ(custom[3], Rgb(1, 2, 3));
    EXPECT_EQ(custom[5], Rgb(7, 8, 9));
    EXPECT_EQ(custom[0], Rgb(255, 255, 255));

    // Black is chosen and then rejected, so the colour must stay at the one accepted before.
    WhenModalOpens<QColorDialog>([](QColorDialog& d) { d.setCurrentColor(Qt::black); }, false);
    EXPECT_FALSE(dialogs->ChooseColour(nullptr, colour, custom));
    EXPECT_EQ(colour, Rgb(200, 100, 50));
}

TEST(QtCommonDialogs, FontWithColour) {
    const auto dialogs = MakeQtCommonDialogs();
    LogFont font;
    Colour colour = Rgb(0, 0, 0);
    // The chooser is a plain QDialog around a font panel and a colour list, so it is caught by the
    // base class and its parts are looked up by type.
    WhenModalOpens<QDialog>(
        [](QDialog& d) {
            auto* fonts = d.findChild<QFontDialog*>();
            auto* colours = d.findChild<QComboBox*>();
            ASSERT_TRUE(fonts && colours);
            QFont serif(QStringLiteral("DejaVu Serif"));
            serif.setPointSize(15);
            fonts->setCurrentFont(serif);
            colours->setCurrentIndex(colours->findText(QStringLiteral("Navy")));
        },
        true);
    EXPECT_TRUE(dialogs->ChooseFont(nullptr, font, colour));
    EXPECT_EQ(font.FaceName, "DejaVu Serif");
    // 15 points at 96 dpi are 15 * 96 / 72 = 20 pixels, stored as a negative character height.
    EXPECT_EQ(font.Height, -20);
    EXPECT_EQ(colour, Rgb(0, 0, 128));

    const LogFont before = font;
    // Nothing is filled in, only cancelled; the font from the first round must come back
    // unchanged.
    WhenModalOpens<QDialog>([](QDialog&) {}, false);
    EXPECT_FALSE(dialogs->ChooseFont(nullptr, font, colour));
    EXPECT_EQ(font, before);
}

// Esc and Enter in the embedded font panel end the whole chooser, not only the panel: from the
// family list (whose Enter the panel takes itself) and from the size edit (which lets it pass).
TEST(QtCommonDialogs, FontPanelKeysEndTheChooser) {
    struct Case {
        Qt::Key Key;
        bool InSizeEdit;
        bool Accepted;
    };
    const auto dialogs = MakeQtCommonDialogs();
    for (const Case c : {Case{Qt::Key_Escape, false, false}, Case{Qt::Key_Escape, true, false},
                         Case{Qt::Key_Return, false, true}, Case{Qt::Key_Return, true, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "key " << c.Key << (c.InSizeEdit ? " in the size edit" : " in the list"));
        bool stillOpen = false;
        // WhenModalOpens does not fit here, since it would end the dialog itself; the key alone
        // has to do so. `stillOpen` may be captured by reference because ChooseFont blocks until
        // the chooser has ended.
        QTimer::singleShot(0, [c, &stillOpen] {
            auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* fonts = chooser != nullptr ? chooser->findChild<QFontDialog*>() : nullptr;
            if (fonts == nullptr) {
                ADD_FAILURE() << "no font chooser";
                return;
            }
            QFont serif(QStringLiteral("DejaVu Serif"));
            serif.setPointSize(15);
            // Gives Enter a font to store and puts 15 into the size edit, by which that edit is
            // found below.
            fonts->setCurrentFont(serif);
            QWidget* target = fonts->findChild<QListView*>();
            if (c.InSizeEdit) {
                const auto edits = fonts->findChildren<QLineEdit*>();
                // The panel has several line edits, so the one for the size is told apart by its
                // text, the 15 points set above.
                const auto size = std::find_if(edits.begin(), edits.end(), [](QLineEdit* e) {
                    return e->text() == QStringLiteral("15");
                });
                target = size != edits.end() ? *size : nullptr;
            }
            if (target == nullptr) {
                ADD_FAILURE() << "no list or size edit in the font panel";
                // Ends the chooser although the case has failed, or ChooseFont would not return
                // and the other cases would not run.
                chooser->reject();
                return;
            }
            target->setFocus(Qt::OtherFocusReason);
            QKeyEvent press(QEvent::KeyPress, c.Key, Qt::NoModifier);
            // sendEvent delivers at once, so the key has been handled when the next line looks at
            // the chooser.
            QCoreApplication::sendEvent(target, &press);
            stillOpen = chooser->isVisible();
            // A chooser the key did not close is rejected here so that the test can go on.
            if (stillOpen) {
                chooser->reject();
            }
        });
        LogFont font;
        Colour colour = Rgb(0, 0, 0);
        EXPECT_EQ(dialogs->ChooseFont(nullptr, font, colour), c.Accepted);
        // For the Esc cases this is the check that counts: a chooser closed by the fallback also
        // returns false, just as a cancelled one does.
        EXPECT_FALSE(stillOpen);
        if (c.Accepted) {
            EXPECT_EQ(font.FaceName, "DejaVu Serif");
        } else {
            EXPECT_EQ(font, LogFont()); // cancelled: untouched
        }
    }
}

} // namespace
} // namespace korvelin
